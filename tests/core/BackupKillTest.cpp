// A backup archive renewed over and over and killed with SIGKILL at random moments is the archive of
// the last finished backup or of the one under way, whole; the temporary file a killed backup leaves
// beside it goes with the next backup, so they never pile up.
#include "core/FolderArchiver.h"
#include "support/KillLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

// Content of state n: its number, then bytes that compress poorly so the archive takes a while.
std::string content(int state) {
    std::string text = "durum " + std::to_string(state) + "\n";
    std::mt19937 letters{static_cast<unsigned>(state)};
    for (int i = 0; i < 400000; ++i)
        text += char('a' + letters() % 26);
    return text;
}

std::optional<std::string> archivedFile(const fs::path& archive, const char* name) {
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za)
        return std::nullopt;
    std::optional<std::string> data;
    zip_stat_t st;
    if (zip_stat(za, name, 0, &st) == 0)
        if (zip_file_t* f = zip_fopen(za, name, 0)) {
            std::string bytes(st.size, '\0');
            if (zip_fread(f, bytes.data(), st.size) == zip_int64_t(st.size))
                data = std::move(bytes);
            zip_fclose(f);
        }
    zip_discard(za);
    return data;
}

TEST(BackupKill, ArchiveIsTheLastBackupOrTheOneUnderWay) {
    test::TempDir dir;
    const fs::path source = dir / "Veri";
    const fs::path archive = dir / "Yedek.zip";
    fs::create_directories(source);
    const auto fileTime = fs::last_write_time(dir.path());
    // Each state gets a later modification time, so the archive renews the file every time.
    const auto writeSource = [&](int state) {
        const fs::path file = dir.write("Veri/defter.txt", content(state));
        fs::last_write_time(file, fileTime + std::chrono::seconds(10 * (state + 1)));
        dir.write("Veri/sabit.txt", "değişmez");
    };
    writeSource(0);
    const QString archiveText = QString::fromStdString(archive.string());
    const QString sourceText = QString::fromStdString(source.string());
    ASSERT_TRUE(ArchiveFolder(archiveText, sourceText, {}).ok);

    const auto write = [&](int state) {
        writeSource(state);
        return ArchiveFolder(archiveText, sourceText, {}).ok;
    };
    // libzip's temporary files beside the archive.
    const auto leftovers = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            count += name.size() == archive.filename().string().size() + 7 &&
                     name.rfind(archive.filename().string() + ".", 0) == 0;
        }
        return count;
    };
    int mostLeftovers = 0;
    const auto read = [&]() -> std::optional<int> {
        mostLeftovers = std::max(mostLeftovers, leftovers());
        if (archivedFile(archive, "sabit.txt") != "değişmez")
            return std::nullopt;
        const auto data = archivedFile(archive, "defter.txt");
        if (!data || data->rfind("durum ", 0) != 0)
            return std::nullopt;
        const int state = std::stoi(data->substr(6));
        return *data == content(state) ? std::optional<int>(state) : std::nullopt;
    };
    test::ExpectOldOrNewAfterKills(40, 0, write, read, 150000);
    // At most the one of the backup just killed.
    EXPECT_LE(mostLeftovers, 1);
    ASSERT_TRUE(ArchiveFolder(archiveText, sourceText, {}).ok);
    EXPECT_EQ(leftovers(), 0);
}

} // namespace
} // namespace telvaran
