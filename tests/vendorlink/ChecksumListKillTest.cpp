// The update checksum list after a kill -9 at any moment of taking the server's list over: the
// old list or the new one, whole, with the failed module's recorded checksum kept.
#include "platform/AtomicFile.h"
#include "support/KillLoop.h"
#include "support/TempDir.h"
#include "vendorlink/UpdateDownload.h"

#include <gtest/gtest.h>

#include <string>

namespace telvaran {
namespace {

constexpr int kModules = 300;
constexpr int kFailedChecksum = 777;

// The server's list of one state: every module at the state's number, the failed one too.
std::string publishedList(int state) {
    std::string list = "[CRC]\r\n";
    for (int m = 0; m < kModules; ++m)
        list += "M" + std::to_string(m) + "=" + std::to_string(state) + "\r\n";
    return list + "Kayip=" + std::to_string(state) + "\r\n";
}

// The state of the recorded list; nullopt when it is torn, missing or lost the failed module's value.
std::optional<int> recordedState(const UpdateSetup& setup) {
    std::optional<int> state;
    int modules = 0;
    bool failedKept = false;
    for (const auto& [code, value] : ReadChecksums(setup.crcFile())) {
        if (code == QStringLiteral("Kayip")) {
            failedKept = value == kFailedChecksum;
            continue;
        }
        if (state && *state != value)
            return std::nullopt;
        state = int(value);
        ++modules;
    }
    return modules == kModules && failedKept ? state : std::nullopt;
}

TEST(ChecksumListKill, RecordedListIsOldOrNewAfterKill) {
    test::TempDir dir;
    UpdateSetup setup;
    setup.ProgramFile = (dir / "Telvaran").string();
    std::string first = publishedList(0);
    first.replace(first.find("Kayip=0"), 7, "Kayip=" + std::to_string(kFailedChecksum));
    ASSERT_TRUE(writeFileAtomically(setup.crcFile(), first));
    ASSERT_EQ(recordedState(setup), 0);

    const auto write = [&setup](int state) {
        // As a check leaves it: the download is whole under its own name, then taken over.
        return writeFileAtomically(setup.crcNewFile(), publishedList(state)) &&
               TakeOverChecksums(setup, {QStringLiteral("Kayip")});
    };
    test::ExpectOldOrNewAfterKills(60, 0, write, [&setup] { return recordedState(setup); }, 30000);
}

TEST(ChecksumListKill, TakeOverKeepsFailedModulesAndRemovesTheDownload) {
    test::TempDir dir;
    UpdateSetup setup;
    setup.ProgramFile = (dir / "Telvaran").string();
    ASSERT_TRUE(writeFileAtomically(setup.crcFile(), "[CRC]\r\nHbr=1\r\nbil=2\r\n"));
    ASSERT_TRUE(writeFileAtomically(setup.crcNewFile(), "[CRC]\r\nHbr=10\r\nBil=20\r\nYeni=30\r\n"));
    ASSERT_TRUE(TakeOverChecksums(setup, {QStringLiteral("Bil")}));
    const std::vector<std::pair<QString, int64_t>> expected{
        {QStringLiteral("Hbr"), 10}, {QStringLiteral("Yeni"), 30}, {QStringLiteral("Bil"), 2}};
    EXPECT_EQ(ReadChecksums(setup.crcFile()), expected);
    EXPECT_FALSE(std::filesystem::exists(setup.crcNewFile()));
    // Nothing downloaded: the recorded list stays.
    EXPECT_FALSE(TakeOverChecksums(setup, {}));
    EXPECT_EQ(ReadChecksums(setup.crcFile()), expected);
}

} // namespace
} // namespace telvaran
