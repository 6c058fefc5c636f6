// Printing the file manager's rows through a real print server: a private cupsd on loopback
// (tests/peers/cups_peer.py) whose queues copy each job into a file.
#include "declarations/FileManagerRowActions.h"

#include "framework/Shell.h"
#include "support/ReadyServerProcess.h"
#include "support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

// One server for the suite: the print library keeps the first server address it reads.
class PrintServer : public ::testing::Test {
protected:
    // Runs once, before the suite's first test, and gives up quietly: a missing cupsd, a non-root
    // user or a failed start leaves sServer null or not running. SetUp then turns that state into
    // a skip or a failure for the test at hand.
    static void SetUpTestSuite() {
        if (::access("/usr/sbin/cupsd", X_OK) != 0 || ::geteuid() != 0)
            return;
        sServerDir = new test::TempDir;
        sServer = new test::ReadyServerProcess;
        if (!sServer->start({test::kDebianPython, std::string(TELVARAN_SOURCE_DIR) + "/tests/peers/cups_peer.py",
                             (sServerDir->path() / "cups").string()}))
            return;
        // The port is known once the server has started, so the address can be set no earlier. It
        // must still be in place before the first print call.
        const std::string address = "127.0.0.1:" + std::to_string(sServer->port());
        sCupsServer = new test::EnvGuard("CUPS_SERVER", address.c_str());
    }
    static void TearDownTestSuite() {
        // The reverse of the set-up order: the server goes before the directory its script was
        // given. After an early return some pointers are still null, and deleting null does
        // nothing.
        delete sCupsServer;
        delete sServer;
        delete sServerDir;
        sCupsServer = nullptr;
        sServer = nullptr;
        sServerDir = nullptr;
    }

    void SetUp() override {
        if (::access("/usr/sbin/cupsd", X_OK) != 0)
            GTEST_SKIP() << "cupsd is not installed (scripts/install-deps.sh installs cups-daemon)";
        if (::geteuid() != 0)
            GTEST_SKIP() << "the private cupsd runs its copying backend as root";
        // With cupsd and root both present, a server that did not come up is a failure, not a
        // skip.
        ASSERT_TRUE(sServer && sServer->running());
    }

    // The jobs the queue received, by job id; waits (bounded) until there are Count of them.
    std::map<std::string, std::string> jobs(const std::string& queue, std::size_t Count) const {
        std::map<std::string, std::string> found;
        // Up to 400 rounds with a 50 ms pause, so about 20 seconds. On a timeout the caller gets
        // what was found so far and must check the size.
        for (int i = 0; i < 400 && found.size() < Count; ++i) {
            found.clear();
            // With the error code, an "out" folder that does not exist yet reads as empty instead
            // of throwing.
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(sServerDir->path() / "cups" / "out", ec)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind(queue + "-", 0) == 0 && name.find(".part") == std::string::npos &&
                    !fSeen.count(name))
                    found[name] = test::readFileBytes(entry.path());
            }
            if (found.size() < Count)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Marked after the loop: marking during a round would hide those files from the next one,
        // and the count might not be reached.
        for (const auto& [name, bytes] : found)
            fSeen.insert(name);
        return found;
    }

    static test::TempDir* sServerDir;
    static test::ReadyServerProcess* sServer;
    static test::EnvGuard* sCupsServer;
    // Names already handed out, so a second call for the same queue returns later jobs. Mutable
    // because jobs() is const.
    mutable std::set<std::string> fSeen;
    test::TempDir fFiles;
};

test::TempDir* PrintServer::sServerDir = nullptr;
test::ReadyServerProcess* PrintServer::sServer = nullptr;
test::EnvGuard* PrintServer::sCupsServer = nullptr;

TEST_F(PrintServer, PrintersWithTheDefault) {
    // Neither a list position nor -1, so a call that leaves the index unwritten is noticed.
    int defaultIndex = -2;
    EXPECT_EQ(PrinterNames(&defaultIndex), (QStringList{QStringLiteral("ofis"), QStringLiteral("pdf")}));
    EXPECT_EQ(defaultIndex, 1);
}

TEST_F(PrintServer, TheActionRowsExistingFilesGoToTheChosenPrinter) {
    const fs::path a = fFiles.write("KDV1_1111111111_012018-012018-B.PDF", "%PDF-1.4 bir\n");
    const fs::path b = fFiles.write("MUH_1111111111_012018-012018-T.PDF", "%PDF-1.4 iki\n");
    TSenderFileList list;
    // The middle file is never written: three ticked rows, two prints.
    for (const fs::path& file : {a, fFiles / "yok-B.PDF", b}) {
        TSenderFile row;
        row.Secim = true;
        row.DosyaAdi = QString::fromStdString(file.string());
        list.Rows.append(row);
    }
    list.Current = 0;
    EXPECT_EQ(PrintDeclarations(list, 0), 2);
    for (const TSenderFile& row : list.Rows)
        EXPECT_FALSE(row.Secim);
    // Compared by content, without relying on the order of the jobs.
    std::multiset<std::string> printed;
    for (const auto& [name, bytes] : jobs("ofis", 2))
        printed.insert(bytes);
    EXPECT_EQ(printed, (std::multiset<std::string>{"%PDF-1.4 bir\n", "%PDF-1.4 iki\n"}));

    // Nothing ticked: the current row, on the default printer.
    list.Current = 2;
    EXPECT_EQ(PrintDeclarations(list, -1), 1);
    const auto onDefault = jobs("pdf", 1);
    ASSERT_EQ(onDefault.size(), 1u);
    EXPECT_EQ(onDefault.begin()->second, "%PDF-1.4 iki\n");
    // A printer the server does not have prints nothing.
    EXPECT_EQ(PrintDeclarations(list, 5), 0);
}

} // namespace
} // namespace telvaran
