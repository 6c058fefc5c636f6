/*
 * Runs the FTP client in active mode against a local test server that serves a temporary folder.
 * The fixture fills that folder and starts the server; the tests build clients from its settings
 * and check both the client's answers and the files on disk under home. Files to be sent or
 * received live in a second folder, local. The last test needs no server and hands listing text
 * straight to the parser.
 */
#include "framework/FtpClient.h"

#include "FtpListing.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using test::Find;
using test::FtpTestServer;
using test::TempDir;

// 2024-03-05 06:07:09 UTC: an odd second, so a time rounded to even seconds shows.
constexpr int64_t kStamp = 1709618829;

// Gives -1 when stat fails, which differs from kStamp, so a missing file fails that comparison
// instead of passing unnoticed.
int64_t ModifiedOf(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : -1;
}

// The server refuses the passive commands, so every transfer here proves the active mode.
class FtpClientActiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home.path() / "{A1}");
        home.write("{A1}/fatura.xml", "<fatura/>");
        // Ages the file by 24 * 400 = 9600 hours, so a listing that gave the current time instead
        // of the file's own would not match.
        fs::last_write_time(home.path() / "{A1}/fatura.xml",
                            fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
        FtpTestServer::Options options;
        options.ActiveOnly = true;
        server = std::make_unique<FtpTestServer>(home.path().string(), options);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // server that did not start.
        ASSERT_TRUE(server->running());
    }

    // Reads the port from the server object, so it can be called only once SetUp has created it.
    FtpSettings settings(bool active = true) const {
        FtpSettings result;
        result.Host = "127.0.0.1";
        result.Port = server->port();
        result.User = "tester";
        result.Password = "secret";
        result.Active = active;
        result.ConnectTimeoutSecs = 5;
        result.ResponseTimeoutSecs = 10;
        return result;
    }

    // Members are destroyed in reverse order: the server goes first, while the folder it serves
    // still exists.
    TempDir home;
    TempDir local;
    std::unique_ptr<FtpTestServer> server;
};

TEST_F(FtpClientActiveTest, PassiveClientGetsNoDataFromAnActiveOnlyServer) {
    // If this listing worked, the server would be offering passive transfers and the other tests
    // would say nothing about active mode.
    FtpClient passive(settings(false));
    EXPECT_FALSE(passive.list("{A1}"));
    FtpClient active(settings());
    EXPECT_TRUE(active.list("{A1}")) << active.errorText();
}

TEST_F(FtpClientActiveTest, ListingGivesSizeAndTimeOfEachFile) {
    FtpClient client(settings());
    ASSERT_TRUE(client.connect()) << client.errorText();
    auto listing = client.list("{A1}");
    ASSERT_TRUE(listing) << client.errorText();
    ASSERT_EQ(listing->size(), 1u);
    EXPECT_EQ(listing->front().Name, "fatura.xml");
    EXPECT_EQ(listing->front().Size, 9);
    ASSERT_TRUE(listing->front().Modified);
    EXPECT_EQ(*listing->front().Modified, ModifiedOf(home.path() / "{A1}/fatura.xml"));
    EXPECT_EQ(client.fileTime("{A1}/fatura.xml"), ModifiedOf(home.path() / "{A1}/fatura.xml"));
    EXPECT_FALSE(client.fileTime("{A1}/yok.xml"));
}

TEST_F(FtpClientActiveTest, FolderUploadTimeAndDeleteWorkRelativeToTheLoginFolder) {
    FtpClient client(settings());
    ASSERT_TRUE(client.makeFolder("{B2}")) << client.errorText();
    EXPECT_TRUE(fs::is_directory(home.path() / "{B2}"));
    EXPECT_FALSE(client.makeFolder("{B2}")) << "an existing folder is refused";
    ASSERT_TRUE(client.makeFolder("{B2}/alt klasör")) << client.errorText();
    EXPECT_TRUE(fs::is_directory(home.path() / "{B2}/alt klasör"));

    // Leave the connection in another folder first: the commands must not run where it was left.
    ASSERT_TRUE(client.list("{A1}"));
    // The old file has 37 bytes and the new one 4, so an upload that wrote over it without
    // truncating would leave a tail behind.
    home.write("{B2}/Çizelge şubat.xls", "older upload, longer than the new one");
    const auto source = local.write("Çizelge şubat.xls", "yeni");
    ASSERT_TRUE(client.upload(source.string(), "{B2}/Çizelge şubat.xls")) << client.errorText();
    EXPECT_EQ(home.read("{B2}/Çizelge şubat.xls"), "yeni");
    ASSERT_TRUE(client.setFileTime("{B2}/Çizelge şubat.xls", kStamp)) << client.errorText();
    EXPECT_EQ(ModifiedOf(home.path() / "{B2}/Çizelge şubat.xls"), kStamp);
    auto listing = client.list("{B2}");
    ASSERT_TRUE(listing);
    const FtpEntry* stored = Find(*listing, "Çizelge şubat.xls");
    ASSERT_NE(stored, nullptr);
    // An entry without a time compares unequal to kStamp, so this line also proves that a time was
    // given.
    EXPECT_EQ(stored->Modified, kStamp);
    EXPECT_EQ(stored->Size, 4);
    EXPECT_TRUE(fs::exists(home.path() / "{A1}/fatura.xml"));

    // Puts the connection in {A1} again; a delete of the bare name run there would not reach the
    // file in {B2}.
    ASSERT_TRUE(client.list("{A1}"));
    ASSERT_TRUE(client.remove("{B2}/Çizelge şubat.xls")) << client.errorText();
    EXPECT_FALSE(fs::exists(home.path() / "{B2}/Çizelge şubat.xls"));
    EXPECT_TRUE(fs::exists(home.path() / "{A1}/fatura.xml")) << "nothing of the folder left before is touched";
    EXPECT_FALSE(client.remove("{B2}/Çizelge şubat.xls")) << "a missing file is an error";
    EXPECT_FALSE(client.setFileTime("{B2}/yok.xls", kStamp));
    // The session survives the refused commands.
    EXPECT_TRUE(client.list("{B2}")) << client.errorText();
}

TEST_F(FtpClientActiveTest, NamesThatWouldStartAnotherCommandAreRefused) {
    FtpClient client(settings());
    home.write("{A1}/kurban.txt", "x");
    // A line end closes an FTP command, so this name sent as it stands would reach the server as
    // two commands, the second being DELE kurban.txt.
    EXPECT_FALSE(client.remove("{A1}/a\r\nDELE kurban.txt"));
    // A line feed without a carriage return is enough for the refusal.
    EXPECT_FALSE(client.makeFolder("{A1}/b\nMKD c"));
    EXPECT_TRUE(fs::exists(home.path() / "{A1}/kurban.txt"));
    EXPECT_FALSE(fs::exists(home.path() / "{A1}/c"));
}

TEST_F(FtpClientActiveTest, PrivateDownloadIsReadableByTheUserOnly) {
    // The mask holds for the whole process. With 022 an ordinary new file gets 0666 & ~022 = 0644.
    // Both results are kept in variables so that the old mask is back before the first ASSERT can
    // leave the test.
    const mode_t oldMask = ::umask(022);
    FtpClient client(settings());
    const auto shared = local / "shared.xml";
    const auto own = local / "own.xml";
    const bool sharedOk = client.download("{A1}/fatura.xml", shared.string());
    const bool ownOk = client.download("{A1}/fatura.xml", own.string(), 0, true);
    ::umask(oldMask);
    ASSERT_TRUE(sharedOk && ownOk) << client.errorText();
    struct stat info {};
    ASSERT_EQ(::stat(own.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(shared.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(local.read("own.xml"), "<fatura/>");
}

TEST(FtpMlsdTimes, ModifyIsReadAsUtcSeconds) {
    const auto entries = ParseMlsd("type=file;size=1;modify=20240305060709; a\r\n"
                                   "type=file;size=1;modify=20240305060709.123; b\r\n"
                                   "type=file;size=1;modify=2024030506; c\r\n"
                                   "type=file;size=1;modify=20241305060709; d\r\n"
                                   "type=file;size=1; e\r\n");
    // A time that cannot be read costs the entry only its time: all five lines are still listed.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].Modified, kStamp);
    // The fraction .123 is dropped, not rounded or refused.
    EXPECT_EQ(entries[1].Modified, kStamp);
    // Ten digits stop at the hour, which is too short for a time; the next entry has the full
    // length but names month 13.
    EXPECT_FALSE(entries[2].Modified);
    EXPECT_FALSE(entries[3].Modified);
    EXPECT_FALSE(entries[4].Modified);
}

} // namespace
} // namespace telvaran
