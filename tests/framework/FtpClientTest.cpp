/*
 * Runs the FTP client against a local test server and compares what it reports with the files on
 * both sides. The fixture fills the served folder, home, and starts the server; each fixture test
 * then makes its own client from settings(), which carries the server's current port. Downloads
 * land in the folder local, and uploads start there. Beyond plain transfers, the tests cover size
 * bounds, progress calls, aborting from the callback or another thread, and reuse of the client
 * after a failure. The last test checks the listing parser on its own.
 */
#include "framework/FtpClient.h"

#include "FtpListing.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using test::Find;
using test::FtpTestServer;
using test::TempDir;

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home.path() / "UpDates" / "alt klasör");
        // These bytes count in later tests: 5 + 2 + 6 + 2 = 15, line ends included.
        home.write("UpDates/CRC.Ini", "[CRC]\r\nHbr=12\r\n");
        home.write("UpDates/alt klasör/Şubat notları.txt", "notlar");
        home.write("kök.bin", std::string(3000, 'x'));
        server = std::make_unique<FtpTestServer>(home.path().string());
        ASSERT_TRUE(server->running());
    }

    // The password is a parameter so that a test can have its login refused. The port comes from
    // the server as it is now, so settings taken before a restart may point to the wrong port.
    FtpSettings settings(const std::string& password = "secret") const {
        FtpSettings result;
        result.Host = "127.0.0.1";
        result.Port = server->port();
        result.User = "tester";
        result.Password = password;
        result.ConnectTimeoutSecs = 5;
        result.ResponseTimeoutSecs = 10;
        return result;
    }

    // Builds the same bytes for the same size on every call, with no random source. Byte i is the
    // low eight bits of (i * 7919) >> 3: byte 1 is 7919 >> 3 = 989, which leaves 221. Only i *
    // 7919 modulo 2048 matters, so the pattern repeats every 2048 bytes, and a block shifted by
    // less than that shows up in a comparison.
    static std::string BigData(size_t size) {
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>((i * 7919) >> 3);
        return data;
    }

    // Declared before the server, so the folder is destroyed after it and outlives the serving.
    TempDir home;
    TempDir local;
    std::unique_ptr<FtpTestServer> server;
};

TEST_F(FtpClientTest, ListsFoldersWithTypesAndSizes) {
    FtpClient client(settings());
    ASSERT_TRUE(client.connect()) << client.errorText();
    // The empty path stands for the login folder.
    auto root = client.list("");
    ASSERT_TRUE(root);
    // Exactly the two entries made in SetUp; the folder itself and its parent must not appear.
    ASSERT_EQ(root->size(), 2u);
    ASSERT_NE(Find(*root, "UpDates"), nullptr);
    EXPECT_TRUE(Find(*root, "UpDates")->IsFolder);
    ASSERT_NE(Find(*root, "kök.bin"), nullptr);
    EXPECT_EQ(Find(*root, "kök.bin")->Size, 3000);
    EXPECT_FALSE(Find(*root, "kök.bin")->IsFolder);

    auto sub = client.list("UpDates/alt klasör");
    ASSERT_TRUE(sub);
    ASSERT_EQ(sub->size(), 1u);
    EXPECT_EQ(sub->front().Name, "Şubat notları.txt");
    EXPECT_EQ(sub->front().Size, 6);
}

TEST_F(FtpClientTest, ListsNamesOnlyWhenTheServerLacksMlsd) {
    // The first server is gone before the second one starts. The client's settings are read after
    // that, since the new server may have another port.
    server.reset();
    server = std::make_unique<FtpTestServer>(home.path().string(), "tester", "secret", false);
    ASSERT_TRUE(server->running());
    FtpClient client(settings());
    auto listing = client.list("UpDates");
    ASSERT_TRUE(listing) << client.errorText();
    ASSERT_EQ(listing->size(), 2u);
    ASSERT_NE(Find(*listing, "CRC.Ini"), nullptr);
    // A listing of bare names carries no sizes, and -1 marks a size as unknown, as distinct from
    // an empty file's 0. Asking for the single file still gives its 15 bytes.
    EXPECT_EQ(Find(*listing, "CRC.Ini")->Size, -1);
    EXPECT_EQ(client.fileSize("UpDates/CRC.Ini"), 15);
}

TEST_F(FtpClientTest, MissingFolderOrFileFails) {
    FtpClient client(settings());
    EXPECT_FALSE(client.list("Yok"));
    EXPECT_FALSE(client.fileSize("UpDates/Yok.ZIP"));
    const auto target = local / "Yok.ZIP";
    EXPECT_FALSE(client.download("UpDates/Yok.ZIP", target.string()));
    // A failed download must not create the target, not even as an empty file.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(local.path())) << "no side file is left";
    // The session survives a failed request.
    EXPECT_TRUE(client.list("UpDates"));
}

TEST_F(FtpClientTest, RefusedLoginAndClosedPortFail) {
    FtpClient refused(settings("wrong"));
    EXPECT_FALSE(refused.connect());
    EXPECT_FALSE(refused.errorText().empty());

    // Taken while the server still runs, so that the port is one that was really in use and is
    // closed by the next line.
    FtpSettings closed = settings();
    server->stop();
    FtpClient unreachable(closed);
    EXPECT_FALSE(unreachable.connect());
    // A listing connects by itself when needed, so it has to report the failure too and not rely
    // on an earlier connect().
    EXPECT_FALSE(unreachable.list("UpDates"));
}

TEST_F(FtpClientTest, DownloadReplacesTheLocalFileWithTheServersBytes) {
    // The 17 extra bytes make the size 3145745, so the last block is a partial one and a lost
    // remainder would show.
    const std::string data = BigData(3 * 1024 * 1024 + 17);
    home.write("UpDates/ZentHbr.ZIP", data);
    const auto target = local.write("ZentHbr.ZIP", "old content");
    FtpClient client(settings());
    std::vector<int64_t> done;
    client.setProgress([&](int64_t now, int64_t) { done.push_back(now); });
    ASSERT_TRUE(client.download("UpDates/ZentHbr.ZIP", target.string())) << client.errorText();
    EXPECT_EQ(test::readFileBytes(target), data);
    ASSERT_FALSE(done.empty());
    // Progress may repeat a value but never go back, and its last call must give the full size.
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), static_cast<int64_t>(data.size()));

    // Names with spaces and Turkish letters are escaped in the URL.
    const auto notes = local / "notlar.txt";
    ASSERT_TRUE(client.download("UpDates/alt klasör/Şubat notları.txt", notes.string()));
    EXPECT_EQ(test::readFileBytes(notes), "notlar");
}

// The local folder is often the shared program folder: whatever another user planted at the side
// file's old fixed name must not receive the server's bytes.
TEST_F(FtpClientTest, DownloadGoesThroughANewPrivateSideFileNeverThroughAPlantedLink) {
    const std::string data = BigData(3 * 1024 * 1024 + 17);
    home.write("UpDates/CRC.Ini", data);
    // The link below points to this file, so anything written through the link would replace this
    // text.
    const auto profile = local.write("profile", "export PATH\n");
    fs::create_symlink(profile, local / "Telvaran.CRC.New.part");
    const auto target = local / "Telvaran.CRC.New";
    // Fixes the mode expected for the finished file at 0666 & ~022 = 0644, whatever mask the tests
    // were started with.
    const mode_t oldMask = ::umask(022);
    FtpClient client(settings());
    std::vector<std::string> sideFiles;
    client.setProgress([&](int64_t now, int64_t) {
        // Looks at the folder just once, at the first call that reports received bytes, because
        // the side file exists only during the transfer.
        if (now == 0 || !sideFiles.empty())
            return;
        for (const auto& entry : fs::directory_iterator(local.path())) {
            const std::string name = entry.path().filename().string();
            // The final dot in the prefix leaves out the target itself, and the symlink check
            // leaves out the planted link, so only the client's own side file is recorded.
            if (name.rfind("Telvaran.CRC.New.", 0) == 0 && !entry.is_symlink()) {
                struct stat info {};
                ::lstat(entry.path().c_str(), &info);
                // The mode is written in decimal: 0600 octal is 6 * 64 = 384.
                sideFiles.push_back(name + " " + std::to_string(info.st_mode & 0777));
            }
        }
    });
    const bool ok = client.download("UpDates/CRC.Ini", target.string());
    ::umask(oldMask);
    ASSERT_TRUE(ok) << client.errorText();
    EXPECT_EQ(local.read("profile"), "export PATH\n");
    EXPECT_EQ(test::readFileBytes(target), data);
    ASSERT_EQ(sideFiles.size(), 1u);
    // The parts are the prefix with 17 characters, a varying part of 16, ".part" with 5 and " 384"
    // with 4, 42 in all.
    EXPECT_EQ(sideFiles[0].size(), std::string("Telvaran.CRC.New.").size() + 16 + 5 + 4) << sideFiles[0];
    EXPECT_EQ(sideFiles[0].substr(sideFiles[0].size() - 9), ".part 384") << "private (0600) while written";
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "the finished file has the usual mode";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(local.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The side file is gone and the planted link is still there, neither used nor removed.
    // Capitals sort before small letters, which puts "profile" last.
    EXPECT_EQ(left, (std::vector<std::string>{"Telvaran.CRC.New", "Telvaran.CRC.New.part", "profile"}));
}

TEST_F(FtpClientTest, BoundedListingsAndDownloadsStopAtTheirBound) {
    const std::string data = BigData(1024 * 1024);
    home.write("UpDates/ZentHbr.ZIP", data);
    // The names have 12 characters each, so 200 of them take at least 2400 bytes and exceed both
    // listing limits below in either form.
    for (int i = 0; i < 200; ++i)
        home.write("UpDates/" + std::to_string(10000000 + i) + ".Txt", "x");
    const auto target = local.write("ZentHbr.ZIP", "old content");
    FtpClient client(settings());

    // A file exactly at the bound arrives; one byte less of bound and it fails, keeping the old file.
    ASSERT_TRUE(client.download("UpDates/ZentHbr.ZIP", target.string(), 1024 * 1024)) << client.errorText();
    EXPECT_FALSE(client.tooLarge());
    EXPECT_EQ(test::readFileBytes(target), data);
    // Puts the old text back, since the download that succeeded has replaced it.
    local.write("ZentHbr.ZIP", "old content");
    EXPECT_FALSE(client.download("UpDates/ZentHbr.ZIP", target.string(), 1024 * 1024 - 1));
    EXPECT_TRUE(client.tooLarge());
    EXPECT_EQ(test::readFileBytes(target), "old content");
    EXPECT_FALSE(fs::exists(target.string() + ".part"));

    // A listing past its bound fails in either listing form; the session stays usable.
    client.setListingLimit(2000);
    EXPECT_FALSE(client.list("UpDates"));
    EXPECT_TRUE(client.tooLarge());
    auto root = client.list("");
    ASSERT_TRUE(root) << client.errorText();
    // The flag tells of the latest request only: the root listing fits into 2000 bytes and clears
    // it.
    EXPECT_FALSE(client.tooLarge());
    // Zero lifts the limit.
    client.setListingLimit(0);
    auto all = client.list("UpDates");
    ASSERT_TRUE(all) << client.errorText();
    // The 200 small files plus CRC.Ini, ZentHbr.ZIP and the subfolder.
    EXPECT_EQ(all->size(), 203u);

    server.reset();
    server = std::make_unique<FtpTestServer>(home.path().string(), "tester", "secret", false);
    ASSERT_TRUE(server->running());
    FtpClient names(settings());
    names.setListingLimit(1000);
    EXPECT_FALSE(names.list("UpDates"));
    EXPECT_TRUE(names.tooLarge());
}

TEST_F(FtpClientTest, UploadReplacesTheRemoteFileAndReportsProgress) {
    fs::create_directories(home.path() / "Nfos");
    home.write("Nfos/Telvaran.ZIP", "older upload");
    const std::string data = BigData(2 * 1024 * 1024 + 5);
    const auto source = local.write("Telvaran.ZIP", data);
    FtpClient client(settings());
    std::vector<std::pair<int64_t, int64_t>> calls;
    client.setProgress([&](int64_t now, int64_t total) { calls.emplace_back(now, total); });
    ASSERT_TRUE(client.upload(source.string(), "Nfos/Telvaran.ZIP")) << client.errorText();
    EXPECT_EQ(home.read("Nfos/Telvaran.ZIP"), data);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().first, static_cast<int64_t>(data.size()));
    // The total has to be the size of the source file, so that a caller can work out a percentage.
    EXPECT_EQ(calls.back().second, static_cast<int64_t>(data.size()));

    // No folder is created on the way: the target folder must exist.
    EXPECT_FALSE(client.upload(source.string(), "Yok/Telvaran.ZIP"));
    EXPECT_FALSE(fs::exists(home.path() / "Yok"));
    EXPECT_FALSE(client.upload((local / "missing").string(), "Nfos/x"));
}

TEST_F(FtpClientTest, AbortStopsATransferAndTheClientStaysUsable) {
    fs::create_directories(home.path() / "Nfos");
    // With 64 MiB, much of the file is still to be sent when the first bytes are reported, so the
    // abort hits a running transfer.
    const auto source = local.write("big.bin", BigData(64 * 1024 * 1024));
    FtpClient client(settings());
    client.setProgress([&](int64_t now, int64_t) {
        if (now > 0)
            client.abort();
    });
    EXPECT_FALSE(client.upload(source.string(), "Nfos/big.bin"));
    EXPECT_TRUE(client.aborted());

    // The abort flag is cleared and the callback removed before the client is used again, as the
    // callback would abort once more at the next reported bytes.
    client.clearAbort();
    client.setProgress(nullptr);
    auto listing = client.list("Nfos");
    ASSERT_TRUE(listing) << client.errorText();
    EXPECT_FALSE(client.aborted());
}

TEST_F(FtpClientTest, AbortFromAnotherThreadStopsADownload) {
    home.write("big.bin", BigData(64 * 1024 * 1024));
    FtpClient client(settings());
    // Written by the progress callback and read by the waiting thread, hence atomic.
    std::atomic<bool> started{false};
    client.setProgress([&](int64_t now, int64_t) {
        if (now > 0)
            started = true;
    });
    std::thread canceller([&] {
        while (!started)
            std::this_thread::yield();
        client.abort();
    });
    const auto target = local / "big.bin";
    const bool ok = client.download("big.bin", target.string());
    // Joined before the checks, so the other thread no longer touches the client or the flag when
    // the test ends.
    canceller.join();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(client.aborted());
    // A stopped download leaves nothing under the target name that could pass for a complete file.
    EXPECT_FALSE(fs::exists(target));
}

TEST(FtpMlsd, ParsesFactsAndNamesWithSpaces) {
    const auto entries = ParseMlsd("type=cdir;modify=20240101000000; .\r\n"
                                   "type=pdir; ..\r\n"
                                   "type=file;size=42;modify=20240101000000; a b;c.txt\r\n"
                                   "Type=DIR;Modify=20240101000000; Nfos\r\n"
                                   "type=file;size=bad; odd\r\n"
                                   "garbage\r\n");
    // Of the six lines, the entries for the folder itself and its parent and the line without
    // facts are dropped.
    ASSERT_EQ(entries.size(), 3u);
    // The first space ends the facts; later spaces and semicolons belong to the name.
    EXPECT_EQ(entries[0].Name, "a b;c.txt");
    EXPECT_EQ(entries[0].Size, 42);
    // Fact names and values are matched without regard to case: Type=DIR is a folder.
    EXPECT_TRUE(entries[1].IsFolder);
    EXPECT_EQ(entries[1].Name, "Nfos");
    // An unreadable size keeps the entry and gives -1.
    EXPECT_EQ(entries[2].Size, -1);
}

} // namespace
} // namespace telvaran
