#include "documents/SpreadsheetApplication.h"

#include "OfficeTestSupport.h"
#include "documents/SpreadsheetWorkbook.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace telvaran {
namespace {

bool processGone(pid_t pid) {
    ::waitpid(pid, nullptr, WNOHANG);
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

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
        started = application.StartedPid();
        EXPECT_GT(started, 0);
        EXPECT_FALSE(OfficeProcessesOfProfile(options.profileFolder).empty());
        auto workbook = application.NewWorkbook({}, true);
        ASSERT_TRUE(workbook);
        EXPECT_EQ(workbook->SheetCount(), 1);
    }
    EXPECT_TRUE(OfficeProcessesOfProfile(options.profileFolder).empty());
    EXPECT_TRUE(processGone(started));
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
        application.HandOver(*workbook);
    }
    ASSERT_FALSE(OfficeProcessesOfProfile(options.profileFolder).empty());
    {
        // A later run attaches to it instead of starting a second office, and leaves it running.
        SpreadsheetApplication second(options);
        ASSERT_TRUE(second.Start());
        EXPECT_EQ(second.StartedPid(), 0);
        auto own = second.NewWorkbook({}, true);
        ASSERT_TRUE(own);
    }
    EXPECT_FALSE(OfficeProcessesOfProfile(options.profileFolder).empty());
}

// Run in a child copy of this test program by the test below: dies holding a workbook.
TEST(OfficeLifetimeHelper, DiesHoldingAWorkbook) {
    const char* profile = std::getenv("TELVARAN_TEST_DEAD_RUN_PROFILE");
    const char* pipe = std::getenv("TELVARAN_TEST_DEAD_RUN_PIPE");
    if (!profile || !pipe)
        GTEST_SKIP() << "only as the child of AHeadlessOfficeLeftByADeadRunIsEndedByTheNextRun";
    OfficeOptions options;
    options.profileFolder = QString::fromLocal8Bit(profile);
    options.pipeName = QString::fromLocal8Bit(pipe);
    auto* application = new SpreadsheetApplication(options); // never ended: the run dies
    if (!application->Start() || !application->NewWorkbook({}, true).release())
        std::_Exit(1);
    std::_Exit(0);
}

TEST_F(OfficeLifetime, AHeadlessOfficeLeftByADeadRunIsEndedByTheNextRun) {
    {
        test::EnvGuard profile("TELVARAN_TEST_DEAD_RUN_PROFILE",
                               options.profileFolder.toLocal8Bit().constData());
        test::EnvGuard pipe("TELVARAN_TEST_DEAD_RUN_PIPE", options.pipeName.toLocal8Bit().constData());
        QProcess child;
        child.start(QStringLiteral("/proc/self/exe"),
                    {QStringLiteral("--gtest_filter=OfficeLifetimeHelper.*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    }
    ASSERT_FALSE(OfficeProcessesOfProfile(options.profileFolder).empty());
    {
        SpreadsheetApplication next(options);
        ASSERT_TRUE(next.Start());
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
    EXPECT_GT(application.StartedPid(), 0);
    EXPECT_TRUE(application.NewWorkbook({}, true));
    application.Finish();
    EXPECT_TRUE(OfficeProcessesOfProfile(options.profileFolder).empty());
}

TEST_F(OfficeLifetime, AnOfficeThatFailsToStartReportsFalse) {
    options.program = QStringLiteral("/bin/false");
    SpreadsheetApplication application(options);
    EXPECT_FALSE(application.Start());
    EXPECT_FALSE(application.Running());
}

TEST_F(OfficeLifetime, AnOfficeThatNeverAnswersIsKilledAfterTheTimeOut) {
    test::TempDir folder;
    const std::string pidFile = (folder / "pid").string();
    const auto script =
        folder.write("hung-office.sh", "#!/bin/sh\necho $$ > " + pidFile + "\nexec sleep 300\n");
    QFile::setPermissions(QString::fromStdString(script.string()),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    options.program = QString::fromStdString(script.string());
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
    EXPECT_EQ(OpenWorkbookVisible(QStringLiteral("/tmp"), options), OpenWorkbookResult::OfficeFailed);
}

} // namespace
} // namespace telvaran
