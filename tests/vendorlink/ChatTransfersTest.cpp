/*
 * Exercises ChatTransfers against a local FTP server whose root is one temporary folder, while a
 * second folder plays the local disk. A test queues entries with QueueUpload and QueueDownload,
 * starts them with GetPutFiles, mostly through runAll, and spins the Qt event loop until Finished
 * arrives. Heard records the signals in order, and the assertions compare that record with the
 * files found on both sides. Uploads land in the folder named by the own GUID, downloads come from
 * the one named by the assistant's. Two plain tests at the end cover the folding of names and the
 * server settings.
 */
#include "vendorlink/ChatTransfers.h"

#include "framework/StringConversions.h"
#include "platform/DataProtection.h"
#include "platform/InstallConfig.h"
#include "support/FtpTestServer.h"
#include "support/TempDir.h"
#include "support/qt/EventWait.h"

#include <QDateTime>
#include <QFileInfo>

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using test::FtpTestServer;
using test::SpinEventsUntil;
using test::TempDir;
using namespace Qt::StringLiterals;

// The braces belong to the value: own() and assistant() use the whole text as the folder name
// below the server's root.
const QString kOwnGuid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
const QString kAssistGuid = QStringLiteral("{0E984725-C51C-4BF4-9960-E1C80E27ABA0}");
// 2024-03-05 06:07:09 UTC.
constexpr int64_t kStamp = 1709618829;

// A repeatable pattern, so that a shifted or cut copy does not compare equal: index 0 gives 0,
// index 1 gives 989 and so 0xDD, index 2 gives 1979 and so 0xBB. The product is unsigned, so a
// large size could at worst wrap.
std::string Bytes(size_t size) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7919) >> 3);
    return data;
}

// Sets access and modification time together. ASSERT needs a void function and leaves just this
// helper when it fails; the calling test goes on with the failure recorded.
void SetTime(const fs::path& file, int64_t seconds) {
    struct utimbuf times {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(::utime(file.c_str(), &times), 0) << file;
}

// A failed stat gives -1, so a missing file cannot pass for one stamped with kStamp.
int64_t TimeOf(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : -1;
}

// A missing folder gives the same empty list as an empty one; a test that must tell them apart
// asks fs::exists as well. The sort is needed because directory_iterator promises no order.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What one chat's transfers told the window, in order.
struct Heard {
    // The lambdas hold this and name no context object, so they run directly in the emitting
    // thread and stay connected as long as the sender lives. A Heard must therefore keep its
    // address while signals can still arrive.
    explicit Heard(ChatTransfers& transfers) {
        QObject::connect(&transfers, &ChatTransfers::ProgressShown, [this](qint64 max, const QString& text) {
            shown.emplace_back(max, text);
        });
        QObject::connect(&transfers, &ChatTransfers::ProgressChanged, [this](qint64 done) { progress.push_back(done); });
        QObject::connect(&transfers, &ChatTransfers::ProgressHidden, [this] { ++hidden; });
        QObject::connect(&transfers, &ChatTransfers::Uploaded, [this](const QString& path) { uploaded << path; });
        QObject::connect(&transfers, &ChatTransfers::Downloaded, [this](const QString& path) { downloaded << path; });
        QObject::connect(&transfers, &ChatTransfers::SendFileToAssist, [this](const QString& name) { sent << name; });
        QObject::connect(&transfers, &ChatTransfers::TransferFailed, [this](const QString& text) { failed << text; });
        QObject::connect(&transfers, &ChatTransfers::Finished, [this] { ++finished; });
    }
    // One entry for each transfer that really moves data: its size and the folded name. An upload
    // that is skipped adds nothing here.
    std::vector<std::pair<qint64, QString>> shown;
    // Byte counts of successive transfers follow each other in this one list, so it can be
    // expected to be sorted just in a test with a single transfer.
    std::vector<qint64> progress;
    int hidden = 0;
    // uploaded and downloaded hold full local paths, sent holds the bare folded name as stored on
    // the server.
    QStringList uploaded, downloaded, sent, failed;
    int finished = 0;
};

class ChatTransfersTest : public ::testing::Test {
protected:
    // Each test starts with an unthrottled server; those that need a slow one call start() again
    // with their own options.
    void SetUp() override { start({}); }

    // May be called again inside a test: files already in home stay, but the new server has its
    // own port, so chat() and settings() belong after it.
    void start(FtpTestServer::Options options) {
        options.ActiveOnly = true; // the chats' server is used in active mode only
        // Destroys the old server first; the assignment alone would build the new one while the
        // old one still served the same folder.
        server.reset();
        server = std::make_unique<FtpTestServer>(home.path().string(), options);
        ASSERT_TRUE(server->running());
    }

    // Reads the port from the server as it is now, so a test that wants the settings of a stopped
    // server takes them before stopping it.
    FtpSettings settings() const {
        FtpSettings result;
        result.Host = "127.0.0.1";
        result.Port = server->port();
        result.User = "tester";
        result.Password = "secret";
        result.Active = true;
        result.ConnectTimeoutSecs = 5;
        result.ResponseTimeoutSecs = 10;
        return result;
    }

    // An empty Host stands for "the current server". The downloads folder is passed as a path and
    // not created here, which lets tests see who makes it.
    std::unique_ptr<ChatTransfers> chat(FtpSettings ftp = {}) {
        if (ftp.Host.empty())
            ftp = settings();
        return std::make_unique<ChatTransfers>(kAssistGuid, kOwnGuid, ftp, downloads());
    }
    QString downloads() const { return qstr((local.path() / "app" / "DownLoads").string()); }
    fs::path downloadsPath() const { return local.path() / "app" / "DownLoads"; }
    // With the default empty name the result is the folder itself, with a trailing separator.
    fs::path own(const std::string& name = {}) const { return home.path() / str(kOwnGuid) / name; }
    fs::path assistant(const std::string& name = {}) const { return home.path() / str(kAssistGuid) / name; }

    // Waits for the finished count to rise above its value at the start, so one Heard can serve
    // several runs. Finished is awaited even when the server cannot be reached or a file is
    // refused.
    static void runAll(ChatTransfers& transfers, Heard& heard) {
        const int before = heard.finished;
        transfers.GetPutFiles();
        ASSERT_TRUE(SpinEventsUntil([&] { return heard.finished > before; }));
        EXPECT_FALSE(transfers.Running());
    }

    // Both folders are declared before the server and so destroyed after it: the server goes while
    // its root still exists.
    TempDir home;
    TempDir local;
    std::unique_ptr<FtpTestServer> server;
};

// Follows one upload from queue to server: "Çizelge Ğüşıö İŞ.xls" is stored as "Cizelge Gusio
// IS.xls", with its bytes and modification time unchanged.
TEST_F(ChatTransfersTest, UploadGoesIntoTheInstallationsFolderUnderAFoldedNameWithTheLocalTime) {
    const std::string data = Bytes(300000);
    const auto source = local.write("Çizelge Ğüşıö İŞ.xls", data);
    SetTime(source, kStamp);
    auto transfers = chat();
    Heard heard(*transfers);
    transfers->QueueUpload(qstr(source.string()));
    // A queue entry is one text: a digit for the direction, 0 for an upload and 1 for a download,
    // followed directly by the path or name.
    EXPECT_EQ(transfers->FileList(), QStringList{u"0"_s + qstr(source.string())});
    runAll(*transfers, heard);

    EXPECT_EQ(Names(home.path()), std::vector<std::string>{str(kOwnGuid)}) << "created with its braces";
    EXPECT_EQ(Names(own()), std::vector<std::string>{"Cizelge Gusio IS.xls"});
    EXPECT_EQ(test::readFileBytes(own("Cizelge Gusio IS.xls")), data);
    EXPECT_EQ(TimeOf(own("Cizelge Gusio IS.xls")), kStamp);
    ASSERT_EQ(heard.shown.size(), 1u);
    EXPECT_EQ(heard.shown[0], std::make_pair(qint64(300000), QStringLiteral("Cizelge Gusio IS.xls")));
    ASSERT_FALSE(heard.progress.empty());
    // Progress counts bytes from the start of the file, not per block, so the last value is the
    // full 300000 and the values do not fall.
    EXPECT_EQ(heard.progress.back(), 300000);
    EXPECT_TRUE(std::is_sorted(heard.progress.begin(), heard.progress.end()));
    EXPECT_EQ(heard.sent, QStringList{u"Cizelge Gusio IS.xls"_s});
    EXPECT_EQ(heard.uploaded, QStringList{qstr(source.string())});
    EXPECT_TRUE(heard.failed.isEmpty()) << heard.failed.join(u'\n').toStdString();
    EXPECT_GE(heard.hidden, 1);
    EXPECT_TRUE(transfers->FileList().isEmpty());
    EXPECT_FALSE(transfers->Working());
}

// The file already there is announced again without being sent; any difference sends it anew.
TEST_F(ChatTransfersTest, UploadIsSkippedOnlyWhenSizeAndTimeBothMatch) {
    // remote and remoteTime describe the file already on the server; sent tells whether the upload
    // has to replace it.
    struct Case {
        const char* name;
        std::string remote;
        int64_t remoteTime;
        bool sent;
    };
    const std::string data = "ocak bordrosu";
    // data is 13 bytes long. The second file has 14 with the same time; the third has 13 other
    // bytes one second later, so time alone reveals it. In the first case the contents are equal,
    // and just the count of shown transfers tells a skip from a resend.
    const std::vector<Case> cases = {
        {"same size and time", data, kStamp, false},
        {"other size", data + "!", kStamp, true},
        {"same size, other time", std::string(data.size(), 'x'), kStamp + 1, true},
    };
    const auto source = local.write("bordro.txt", data);
    SetTime(source, kStamp);
    fs::create_directories(own());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home.write(str(kOwnGuid) + "/bordro.txt", c.remote);
        // Has to follow the write, which gives the file the current time.
        SetTime(own("bordro.txt"), c.remoteTime);
        auto transfers = chat();
        Heard heard(*transfers);
        transfers->QueueUpload(qstr(source.string()));
        runAll(*transfers, heard);
        EXPECT_EQ(heard.shown.size(), c.sent ? 1u : 0u);
        EXPECT_EQ(home.read(str(kOwnGuid) + "/bordro.txt"), c.sent ? data : c.remote);
        // Holds in all three cases: a skipped file had this time already, and a sent one receives
        // the local time after the data.
        EXPECT_EQ(TimeOf(own("bordro.txt")), kStamp);
        EXPECT_EQ(heard.sent, QStringList{u"bordro.txt"_s});
        EXPECT_EQ(heard.uploaded, QStringList{qstr(source.string())});
    }
}

// Covers the name looked up on the server, a link standing in the target's place, the permissions
// of the result and a file that does not exist.
TEST_F(ChatTransfersTest, DownloadReplacesTheLocalFileWithAPrivateCopy) {
    const std::string data = Bytes(200000);
    fs::create_directories(assistant());
    // Both spellings exist on the server. The requested name is folded before the lookup, so
    // "Kılavuz.pdf" fetches the file stored as "Kilavuz.pdf" and not this one.
    home.write(str(kAssistGuid) + "/Kılavuz.pdf", "not this one");
    home.write(str(kAssistGuid) + "/Kilavuz.pdf", data);
    fs::create_directories(downloadsPath());
    const auto outside = local.write("outside.txt", "keep me");
    // A download that opened the existing path for writing would follow this link and overwrite
    // outside.txt; the link itself must be replaced.
    fs::create_symlink(outside, downloadsPath() / "Kilavuz.pdf");
    auto transfers = chat();
    Heard heard(*transfers);
    transfers->QueueDownload(QStringLiteral("Kılavuz.pdf"));
    transfers->QueueDownload(QStringLiteral("Yok.pdf"));
    runAll(*transfers, heard);

    const auto target = downloadsPath() / "Kilavuz.pdf";
    EXPECT_EQ(heard.downloaded, QStringList{qstr(target.string())});
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(test::readFileBytes(target), data);
    EXPECT_EQ(local.read("outside.txt"), "keep me");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(heard.shown.size(), 1u);
    EXPECT_EQ(heard.shown[0], std::make_pair(qint64(200000), QStringLiteral("Kilavuz.pdf")));
    // The file that is not listed is passed over without a word.
    EXPECT_TRUE(heard.failed.isEmpty()) << heard.failed.join(u'\n').toStdString();
    // Also shows that no temporary file is left beside the finished one.
    EXPECT_EQ(Names(downloadsPath()), std::vector<std::string>{"Kilavuz.pdf"});
    EXPECT_TRUE(heard.sent.isEmpty());
    EXPECT_FALSE(fs::exists(own())) << "a download creates no folder on the server";
}

TEST_F(ChatTransfersTest, DownloadsFolderIsMadeForThisUserOnly) {
    fs::create_directories(assistant());
    home.write(str(kAssistGuid) + "/a.txt", "a");
    auto transfers = chat();
    Heard heard(*transfers);
    transfers->QueueDownload(QStringLiteral("a.txt"));
    runAll(*transfers, heard);
    struct stat info {};
    ASSERT_EQ(::stat(downloadsPath().c_str(), &info), 0);
    // The folder did not exist before the run, so this is the mode ChatTransfers gave it: 0700,
    // access for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(local.read("app/DownLoads/a.txt"), "a");

    // A downloads folder that is a link to elsewhere is not used.
    TempDir elsewhere;
    // The real folder from the first run has to go first, since create_symlink fails on an
    // existing path.
    fs::remove_all(downloadsPath());
    fs::create_symlink(elsewhere.path(), downloadsPath());
    transfers->QueueDownload(QStringLiteral("a.txt"));
    runAll(*transfers, heard);
    EXPECT_TRUE(Names(elsewhere.path()).empty());
    // heard spans both runs, so the single failure also shows that the first run reported none.
    EXPECT_EQ(heard.failed.size(), 1);
}

// Whatever the assistant's side names, the file lands directly in the downloads folder.
TEST_F(ChatTransfersTest, HostileFileNamesStayInsideTheDownloadsFolder) {
    fs::create_directories(assistant());
    home.write(str(kAssistGuid) + "/evil.txt", "evil");
    home.write(str(kAssistGuid) + "/..evil", "dots");
    // The second member is the name expected in the downloads folder, or nullptr when the name
    // must be refused. Slash and backslash both separate, so "..\..\evil.txt" comes down to
    // "evil.txt", while "..evil" is an ordinary name that merely begins with dots. What ends in
    // "." or "..", is empty or holds a line break is refused; passed on to FTP, the text after
    // that break would be a command of its own.
    const std::vector<std::pair<QString, const char*>> cases = {
        {QStringLiteral("../evil.txt"), "evil.txt"},
        {QStringLiteral("..\\..\\evil.txt"), "evil.txt"},
        {QStringLiteral("a/../../evil.txt"), "evil.txt"},
        {QStringLiteral("C:..\\evil.txt"), "evil.txt"},
        {QStringLiteral("/etc/evil.txt"), "evil.txt"},
        {QStringLiteral("..evil"), "..evil"},
        {QStringLiteral(".."), nullptr},
        {QStringLiteral("../.."), nullptr},
        {QStringLiteral("x/."), nullptr},
        {QString(), nullptr},
        {QStringLiteral("evil.txt\r\nDELE evil.txt"), nullptr},
    };
    for (const auto& [name, landed] : cases) {
        SCOPED_TRACE(name.toStdString());
        // An empty folder for each case, so that a file landed in an earlier one cannot satisfy or
        // spoil the next check.
        fs::remove_all(downloadsPath());
        fs::create_directories(downloadsPath());
        auto transfers = chat();
        Heard heard(*transfers);
        transfers->QueueDownload(name);
        runAll(*transfers, heard);
        if (landed) {
            EXPECT_EQ(Names(downloadsPath()), std::vector<std::string>{landed});
            EXPECT_EQ(heard.downloaded, QStringList{qstr((downloadsPath() / landed).string())});
        } else {
            EXPECT_TRUE(Names(downloadsPath()).empty());
            EXPECT_EQ(heard.failed.size(), 1) << "a refused name is reported";
        }
        EXPECT_EQ(Names(local.path()), std::vector<std::string>{"app"}) << "nothing beside the program";
        EXPECT_EQ(Names(local.path() / "app"), std::vector<std::string>{"DownLoads"});
        // Still there after the name carrying a DELE command, so that command did not reach the
        // server.
        EXPECT_TRUE(fs::exists(assistant("evil.txt")));
    }

    // An assistant "GUID" that is a path leads nowhere.
    auto transfers = std::make_unique<ChatTransfers>(QStringLiteral("../") + kAssistGuid, kOwnGuid, settings(),
                                                     downloads());
    Heard heard(*transfers);
    fs::remove_all(downloadsPath());
    transfers->QueueDownload(QStringLiteral("evil.txt"));
    runAll(*transfers, heard);
    EXPECT_TRUE(heard.downloaded.isEmpty());
    // Passes whether the folder was made and left empty or not made at all.
    EXPECT_TRUE(Names(downloadsPath()).empty());
}

// At 128 KiB per second the 16 MiB file would need 128 seconds, so the abort falls in the middle
// of it. Abort ends just the current file; the queue moves on to the next.
TEST_F(ChatTransfersTest, AbortedUploadLeavesNoFileOnTheServerAndTheQueueGoesOn) {
    start({.UploadBytesPerSecond = 128 * 1024});
    const auto big = local.write("büyük.bin", Bytes(16 * 1024 * 1024));
    const auto small = local.write("küçük.txt", "küçük");
    auto transfers = chat();
    Heard heard(*transfers);
    QObject::connect(transfers.get(), &ChatTransfers::ProgressChanged, [&](qint64 done) {
        // Heard adds an entry to shown for each file, so a size of 1 means the first is still
        // running; without this test the small file would be aborted too. A positive count makes
        // sure that data has already moved.
        if (done > 0 && heard.shown.size() == 1)
            transfers->Abort();
    });
    transfers->QueueUpload(qstr(big.string()));
    transfers->QueueUpload(qstr(small.string()));
    runAll(*transfers, heard);

    EXPECT_EQ(Names(own()), std::vector<std::string>{"kucuk.txt"});
    EXPECT_EQ(heard.sent, QStringList{u"kucuk.txt"_s}) << "the aborted file is not announced";
    EXPECT_EQ(heard.uploaded, QStringList{qstr(small.string())});
    EXPECT_EQ(heard.shown.size(), 2u);
    // An abort is not reported as a failure.
    EXPECT_TRUE(heard.failed.isEmpty()) << heard.failed.join(u'\n').toStdString();
}

// The same abort in the other direction: the partial file must vanish from the local folder, and
// the small one still arrives.
TEST_F(ChatTransfersTest, AbortedDownloadLeavesNoLocalFile) {
    start({.DownloadBytesPerSecond = 128 * 1024});
    fs::create_directories(assistant());
    home.write(str(kAssistGuid) + "/big.bin", Bytes(16 * 1024 * 1024));
    home.write(str(kAssistGuid) + "/small.txt", "small");
    auto transfers = chat();
    Heard heard(*transfers);
    QObject::connect(transfers.get(), &ChatTransfers::ProgressChanged, [&](qint64 done) {
        if (done > 0 && heard.shown.size() == 1)
            transfers->Abort();
    });
    transfers->QueueDownload(QStringLiteral("big.bin"));
    transfers->QueueDownload(QStringLiteral("small.txt"));
    runAll(*transfers, heard);

    EXPECT_EQ(Names(downloadsPath()), std::vector<std::string>{"small.txt"});
    EXPECT_EQ(heard.downloaded, QStringList{qstr((downloadsPath() / "small.txt").string())});
}

TEST_F(ChatTransfersTest, UnreachableServerKeepsTheQueueForTheNextStart) {
    // Taken while the server runs, so it holds a port on which nothing listens after stop().
    FtpSettings closed = settings();
    server->stop();
    const auto source = local.write("a.txt", "a");
    auto transfers = chat(closed);
    Heard heard(*transfers);
    transfers->QueueUpload(qstr(source.string()));
    transfers->QueueDownload(QStringLiteral("b.txt"));
    runAll(*transfers, heard);
    // Both entries stay, in their order and with their direction digits.
    const QStringList kept{u"0"_s + qstr(source.string()), QStringLiteral("1b.txt")};
    EXPECT_EQ(transfers->FileList(), kept);
    // One message for the failed connection, not one for each of the two waiting entries.
    EXPECT_EQ(heard.failed.size(), 1);
    EXPECT_TRUE(heard.sent.isEmpty());

    // The next start tries again with the whole queue.
    transfers->QueueUpload(qstr(source.string()));
    runAll(*transfers, heard);
    // Two kept entries and the new one make three: the same path queued twice is not merged.
    EXPECT_EQ(transfers->FileList().size(), 3);
    EXPECT_EQ(heard.finished, 2);
}

// At 256 KiB per second the 512 KiB file takes about two seconds, so the second entry is added
// while the worker is still busy.
TEST_F(ChatTransfersTest, EntryQueuedWhileRunningIsTakenByTheSameWorker) {
    start({.UploadBytesPerSecond = 256 * 1024});
    const auto first = local.write("first.bin", Bytes(512 * 1024));
    const auto second = local.write("second.txt", "second");
    auto transfers = chat();
    Heard heard(*transfers);
    // The manager is shared by the process, so the test compares with the count found here and
    // does not expect a fixed number.
    const int workersBefore = TThreadMgr::instance().Count();
    // Stays -1 if the slot below does not run, which then fails the check against workersBefore +
    // 1.
    int workersAfterSecond = -1;
    QObject::connect(transfers.get(), &ChatTransfers::ProgressShown, [&](qint64, const QString& name) {
        // The second file raises ProgressShown as well; without this return it would queue itself
        // again each time.
        if (name != u"first.bin")
            return;
        EXPECT_TRUE(transfers->Running());
        transfers->QueueUpload(qstr(second.string()));
        transfers->GetPutFiles();
        workersAfterSecond = TThreadMgr::instance().Count();
    });
    transfers->QueueUpload(qstr(first.string()));
    runAll(*transfers, heard);

    EXPECT_EQ(workersAfterSecond, workersBefore + 1) << "no second worker was made";
    EXPECT_EQ(heard.sent, (QStringList{u"first.bin"_s, u"second.txt"_s}));
    // One worker took both files, so Finished came once, after the second.
    EXPECT_EQ(heard.finished, 1);
    EXPECT_EQ(home.read(str(kOwnGuid) + "/second.txt"), "second");
    EXPECT_TRUE(transfers->FileList().isEmpty());
}

// A chat closed in the middle of an upload stops its worker and cleans up after it.
TEST_F(ChatTransfersTest, ClosingTheChatStopsTheRunningTransfer) {
    // Slow enough that the 16 MiB upload cannot end before the chat is closed.
    start({.UploadBytesPerSecond = 128 * 1024});
    const auto big = local.write("big.bin", Bytes(16 * 1024 * 1024));
    const int workersBefore = TThreadMgr::instance().Count();
    auto transfers = chat();
    bool started = false;
    QObject::connect(transfers.get(), &ChatTransfers::ProgressChanged, [&](qint64 done) { started = done > 0; });
    transfers->QueueUpload(qstr(big.string()));
    transfers->GetPutFiles();
    ASSERT_TRUE(SpinEventsUntil([&] { return started; }));
    transfers.reset();
    // The worker is awaited before the server's folder is read, because its cleanup may still be
    // going on when reset() returns.
    ASSERT_TRUE(SpinEventsUntil([&] { return TThreadMgr::instance().Count() == workersBefore; }));
    EXPECT_TRUE(Names(own()).empty()) << "the partial upload was deleted";
}

TEST(ChatStoredName, KeepsTheBaseNameWithTurkishLettersFolded) {
    // An empty result means that no usable name remains: "a/" has nothing after its separator, and
    // a tab is a control character. "..." is kept, as it is neither "." nor "..".
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/home/ofis/Çağrı Şöför İĞÜ.pdf"), QStringLiteral("Cagri Sofor IGU.pdf")},
        {QStringLiteral("C:\\Belgeler\\ılık.txt"), QStringLiteral("ilik.txt")},
        {QStringLiteral("..."), QStringLiteral("...")},
        {QStringLiteral("a/"), QString()},
        {QStringLiteral("a\tb"), QString()},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ChatStoredName(input), expected) << input.toStdString();
}

TEST(ChatTransferServer, IsTheTransferServerInActiveModeWithItsPasswordInClear) {
    TempDir keys;
    // In place before protect() and until ChatTransferServer has returned, so both see the same
    // temporary registry folder.
    test::EnvGuard registry("TELVARAN_REGISTRY_DIR", keys.path().c_str());
    InstallConfig config;
    config.Transfer.Host = "ftp.example.test";
    config.Transfer.Port = 2121;
    config.Transfer.User = "zent";
    config.Transfer.Password = DataProtection::protect("gizli parola");
    const FtpSettings ftp = ChatTransferServer(config);
    // The configuration above sets no mode, so the active mode comes from ChatTransferServer
    // itself.
    EXPECT_TRUE(ftp.Active);
    EXPECT_EQ(ftp.Host, "ftp.example.test");
    EXPECT_EQ(ftp.Port, 2121);
    EXPECT_EQ(ftp.User, "zent");
    EXPECT_EQ(ftp.Password, "gizli parola");
}

} // namespace
} // namespace telvaran
