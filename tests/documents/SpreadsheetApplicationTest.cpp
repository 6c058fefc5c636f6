/*
 * Starts real office processes through SpreadsheetApplication and checks which of them end, which
 * stay and which pipe is used. The tests look from outside: at the processes of the private
 * profile, the pipe name file and the socket that name leads to. The OfficeLifetime tests share
 * one profile folder, so the fixture kills what a test left running before the next one starts. A
 * dead run is played by a second copy of this program, and a foreign user by a forked child that
 * listens on a socket.
 */
#include "documents/SpreadsheetApplication.h"

#include "OfficeTestSupport.h"
#include "documents/SpreadsheetWorkbook.h"
#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telvaran {
namespace {

// An exited child stays a zombie until it is reaped, and kill(pid, 0) still succeeds on a zombie,
// so waitpid comes first. For a process that is not our child waitpid just fails. Only ESRCH
// counts as gone, because EPERM would mean that the process exists under another user.
bool processGone(pid_t pid) {
    ::waitpid(pid, nullptr, WNOHANG);
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A file that cannot be opened reads as an empty string, which isPipeName then rejects.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

bool isPipeName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^telvaran-[0-9a-f]{32}$"));
    return pattern.match(name).hasMatch();
}

// Uses lstat, so a symbolic link would show its own mode instead of its target's. A missing file
// gives 0, which cannot pass for 0600.
unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A socket that another user listens on, made in a child process that has become that user.
// Each connection it accepts is counted.
class ForeignListener {
public:
    // Returns null when there is no other user, the path does not fit a socket address or the
    // child cannot switch user or listen. The child reports "L" once it listens, and the parent
    // blocks until then, so a returned listener already accepts connections.
    static std::unique_ptr<ForeignListener> Start(const QString& path) {
        const auto other = test::otherUser();
        if (!other)
            return nullptr;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // The >= leaves room for the terminating zero, which the zero-filled address already
        // holds.
        if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
            return nullptr;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        int report[2];
        // Close-on-exec keeps the office processes started later from inheriting the report pipe.
        // The forked child still has its write end, since it never calls exec.
        if (::pipe2(report, O_CLOEXEC) != 0)
            return nullptr;
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only plain system calls from here on: the parent has threads.
            ::close(report[0]);
            // The user id goes last: after setuid the child no longer has the right to change its
            // groups or group id.
            if (::setgroups(0, nullptr) != 0 || ::setgid(other->gid) != 0 || ::setuid(other->uid) != 0)
                ::_exit(1);
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (listener < 0 ||
                ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(listener, 8) != 0)
                ::_exit(2);
            if (::write(report[1], "L", 1) != 1)
                ::_exit(3);
            // Has no way out of its own; the destructor's SIGKILL ends it.
            for (;;) {
                const int connection = ::accept(listener, nullptr, nullptr);
                if (connection >= 0) {
                    [[maybe_unused]] const auto written = ::write(report[1], "C", 1);
                    ::close(connection);
                }
            }
        }
        ::close(report[1]);
        // Built before the handshake is checked, so that on failure its destructor reaps the child
        // and closes the read end.
        auto listener = std::unique_ptr<ForeignListener>(new ForeignListener(pid, report[0], name));
        char ready = 0;
        // If the child exits early, its write end closes and read returns 0 instead of waiting
        // forever. That works only because the parent has closed its own copy of the write end.
        if (pid < 0 || ::read(report[0], &ready, 1) != 1 || ready != 'L')
            return nullptr;
        return listener;
    }
    ~ForeignListener() {
        // After a failed fork the pid is -1, and kill(-1) would signal every process this user may
        // signal.
        if (fPid > 0) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
        ::close(fReport);
        ::unlink(fPath.constData());
    }
    // Drains the pipe without blocking: read returns -1 once it is empty. The bytes are consumed,
    // so a second call counts only the connections made since the first.
    int Connections() {
        ::fcntl(fReport, F_SETFL, O_NONBLOCK);
        int count = 0;
        char byte = 0;
        while (::read(fReport, &byte, 1) == 1)
            count += byte == 'C';
        return count;
    }

private:
    ForeignListener(pid_t pid, int report, QByteArray path)
        : fPid(pid), fReport(report), fPath(std::move(path)) {}
    pid_t fPid;
    // Read end of the pipe: one "L", taken by Start, then a "C" for each accepted connection.
    int fReport;
    QByteArray fPath;
};

// Each test changes its own copy of the options, but the profile folder is the same for all.
// TearDown also runs after a failed ASSERT, so an aborted test leaves no office behind for the
// next.
class OfficeLifetime : public ::testing::Test {
protected:
    void TearDown() override { test::KillOffice(options); }
    OfficeOptions options = test::TestOfficeOptions();
};

TEST_F(OfficeLifetime, StartsItsOwnOfficeAndEndsItWhenDone) {
    pid_t started = 0;
    {
        SpreadsheetApplication application(options);
        ASSERT_TRUE(application.Start());
        // Kept outside the block because the process is checked after the application object is
        // gone.
        started = application.StartedPid();
        EXPECT_GT(started, 0);
        // Its pipe is a socket of ours under a name nobody could guess.
        const QString name = readText(options.pipeNameFile);
        EXPECT_TRUE(isPipeName(name)) << name.toStdString();
        const QFileInfo socket(OfficePipeSocket(name));
        EXPECT_TRUE(socket.exists());
        EXPECT_EQ(socket.ownerId(), ::getuid());
        EXPECT_FALSE(OfficeProcessesOfProfile(options.profileFolder).empty());
        auto workbook = application.NewWorkbook({}, true);
        ASSERT_TRUE(workbook);
        EXPECT_EQ(workbook->SheetCount(), 1);
    }
    // The block's end destroyed the workbook first and then the application, whose destructor has
    // to end the office it started.
    EXPECT_TRUE(OfficeProcessesOfProfile(options.profileFolder).empty());
    EXPECT_TRUE(processGone(started));
    // The pipe name file outlives the office, and only its owner may read or write it.
    EXPECT_EQ(modeOf(options.pipeNameFile), 0600u);
    EXPECT_TRUE(isPipeName(readText(options.pipeNameFile))) << readText(options.pipeNameFile).toStdString();
    // The headless first-start state was recorded, so later starts skip the self-tests.
    QFile settings(options.profileFolder + QStringLiteral("/user/registrymodifications.xcu"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("ooSetupLastVersion"));
}

TEST_F(OfficeLifetime, NeverEndsAVisibleOfficeHoldingAHandedOverWorkbook) {
    // Without a display the office draws nowhere, but it runs as the visible kind.
    test::EnvGuard noDisplay("DISPLAY", nullptr);
    options.visible = true;
    {
        SpreadsheetApplication application(options);
        ASSERT_TRUE(application.Start());
        auto workbook = application.NewWorkbook({}, true);
        ASSERT_TRUE(workbook);
        // From here on the workbook belongs to the user, so the application's destructor must
        // leave the office running.
        application.HandOver(*workbook);
    }
    ASSERT_FALSE(OfficeProcessesOfProfile(options.profileFolder).empty());
    {
        // A later run attaches to it instead of starting a second office, and leaves it running.
        SpreadsheetApplication second(options);
        ASSERT_TRUE(second.Start());
        // A pid of 0 means that Start attached to a running office instead of launching one.
        EXPECT_EQ(second.StartedPid(), 0);
        // This workbook is not handed over, yet closing it must not take down the office that
        // still holds the first one.
        auto own = second.NewWorkbook({}, true);
        ASSERT_TRUE(own);
    }
    EXPECT_FALSE(OfficeProcessesOfProfile(options.profileFolder).empty());
}

// Run in a child copy of this test program by the test below: dies holding a workbook.
TEST(OfficeLifetimeHelper, DiesHoldingAWorkbook) {
    // Both variables are set only by the parent test, so in a normal run of the suite this test
    // skips itself.
    const char* profile = std::getenv("TELVARAN_TEST_DEAD_RUN_PROFILE");
    const char* pipe = std::getenv("TELVARAN_TEST_DEAD_RUN_PIPE");
    if (!profile || !pipe)
        GTEST_SKIP() << "only as the child of AHeadlessOfficeLeftByADeadRunIsEndedByTheNextRun";
    OfficeOptions options;
    options.profileFolder = QString::fromLocal8Bit(profile);
    options.pipeNameFile = QString::fromLocal8Bit(pipe);
    auto* application = new SpreadsheetApplication(options); // never ended: the run dies
    // release() detaches the workbook from its owner, so no destructor closes it. Together with
    // _Exit, which runs no static destructors or exit handlers, this leaves the office as a killed
    // program would.
    if (!application->Start() || !application->NewWorkbook({}, true).release())
        std::_Exit(1);
    std::_Exit(0);
}

TEST_F(OfficeLifetime, AHeadlessOfficeLeftByADeadRunIsEndedByTheNextRun) {
    {
        // The guards have to be in place before the child starts, because it inherits the
        // environment at that moment.
        test::EnvGuard profile("TELVARAN_TEST_DEAD_RUN_PROFILE",
                               options.profileFolder.toLocal8Bit().constData());
        test::EnvGuard pipe("TELVARAN_TEST_DEAD_RUN_PIPE", options.pipeNameFile.toLocal8Bit().constData());
        QProcess child;
        // Names the running test binary itself, so the helper needs no separate program or known
        // path.
        child.start(QStringLiteral("/proc/self/exe"),
                    {QStringLiteral("--gtest_filter=OfficeLifetimeHelper.*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    }
    // The headless office has to outlive the child, or the rest of the test would prove nothing.
    ASSERT_FALSE(OfficeProcessesOfProfile(options.profileFolder).empty());
    {
        SpreadsheetApplication next(options);
        ASSERT_TRUE(next.Start());
        // The run attaches to the leftover office, yet ends it afterwards: unlike the visible
        // office above, it holds nothing handed over to a user.
        EXPECT_EQ(next.StartedPid(), 0);
    }
    EXPECT_TRUE(OfficeProcessesOfProfile(options.profileFolder).empty());
}

TEST_F(OfficeLifetime, RecoversFromAKilledOfficeAndItsStaleFiles) {
    {
        SpreadsheetApplication application(options);
        ASSERT_TRUE(application.Start());
        auto workbook = application.NewWorkbook({}, true);
        ASSERT_TRUE(workbook);
        application.HandOver(*workbook);
    }
    test::KillOffice(options); // a crash: pipe socket and lock stay behind
    SpreadsheetApplication application(options);
    ASSERT_TRUE(application.Start());
    // A pid above 0 shows that a new office was launched rather than the stale socket being taken
    // for a live one.
    EXPECT_GT(application.StartedPid(), 0);
    EXPECT_TRUE(application.NewWorkbook({}, true));
    // Called explicitly because the object is still in scope when the processes are checked.
    application.Finish();
    EXPECT_TRUE(OfficeProcessesOfProfile(options.profileFolder).empty());
}

// Another user who learnt the pipe name (from the office's command line) and listens at its socket
// first would get the workbook's cells and the save path.
TEST_F(OfficeLifetime, AnotherUsersSocketAtThePipeIsNeverUsed) {
    // Random, so test runs side by side do not meet at one socket.
    const QString planted = QStringLiteral("telvaran-%1%2")
                                .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'))
                                .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
    // The folder may not exist yet when this test runs first or alone.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(options.pipeNameFile).absolutePath()));
    {
        QFile file(options.pipeNameFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(planted.toLatin1());
    }
    // The listener has to be up before Start, so that the planted name leads to a socket that
    // answers.
    const auto listener = ForeignListener::Start(OfficePipeSocket(planted));
    if (!listener)
        GTEST_SKIP() << "needs root to listen as another user";
    SpreadsheetApplication application(options);
    ASSERT_TRUE(application.Start());
    EXPECT_GT(application.StartedPid(), 0) << "an office of its own";
    EXPECT_TRUE(application.NewWorkbook({}, true));
    const QString name = readText(options.pipeNameFile);
    EXPECT_TRUE(isPipeName(name) && name != planted) << name.toStdString();
    application.Finish();
    // Read after Finish to cover the whole run. Zero means that the socket was not even connected
    // to, not merely dropped after a first contact.
    EXPECT_EQ(listener->Connections(), 0);
    EXPECT_TRUE(QFileInfo::exists(OfficePipeSocket(planted)))
        << "another user's socket is not ours to remove";
}

TEST_F(OfficeLifetime, AnOfficeThatFailsToStartReportsFalse) {
    options.program = QStringLiteral("/bin/false");
    SpreadsheetApplication application(options);
    EXPECT_FALSE(application.Start());
    EXPECT_FALSE(application.Running());
}

TEST_F(OfficeLifetime, AnOfficeThatNeverAnswersIsKilledAfterTheTimeOut) {
    test::TempDir folder;
    // The shell writes its own pid, and exec keeps that pid for sleep, so the number in the file
    // names the very process that has to be gone.
    const std::string pidFile = (folder / "pid").string();
    const auto script =
        folder.write("hung-office.sh", "#!/bin/sh\necho $$ > " + pidFile + "\nexec sleep 300\n");
    QFile::setPermissions(QString::fromStdString(script.string()),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    options.program = QString::fromStdString(script.string());
    // Replaces the 90 seconds of the shared options, as this test waits out the full time.
    options.connectTimeoutMs = 1500;
    SpreadsheetApplication application(options);
    EXPECT_FALSE(application.Start());
    const pid_t pid = static_cast<pid_t>(std::stoi(folder.read("pid")));
    EXPECT_TRUE(processGone(pid));
}

TEST_F(OfficeLifetime, OpeningAMissingWorkbookVisiblyLeavesNoOffice) {
    EXPECT_EQ(OpenWorkbookVisible(QStringLiteral("/nonexistent/telvaran-test.xls"), options),
              OpenWorkbookResult::OpenFailed);
    EXPECT_TRUE(OfficeProcessesOfProfile(options.profileFolder).empty());
}

TEST_F(OfficeLifetime, OpeningWithAnOfficeThatCannotStartSaysSo) {
    options.program = QStringLiteral("/bin/false");
    // The path exists, so a missing document cannot be the cause and the result has to blame the
    // office.
    EXPECT_EQ(OpenWorkbookVisible(QStringLiteral("/tmp"), options), OpenWorkbookResult::OfficeFailed);
}

} // namespace
} // namespace telvaran
