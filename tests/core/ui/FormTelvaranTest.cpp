/*
 * Exercises the tray window and the options dialog on a temporary program folder: the resident
 * role that stays and asks before closing, the runner role that takes its orders from the
 * arguments and ends by itself, the menu rules, the weekly backup and the messages from other
 * processes. form() builds a fresh module and then a window on it, after which tests turn the
 * event loop until the expected state appears. Commands and backups are replaced through the
 * hooks. Hooks, overrides, drive map and balloons are process-wide, so the fixture clears them on
 * both sides of a test.
 */
#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/ui/DialogTelvaranOptions.h"
#include "core/ui/FormTelvaran.h"
#include "core/Overrides.h"
#include "platform/CopyData.h"
#include "core/RunningCommands.h"
#include "core/StartupRules.h"
#include "framework/ui/ExitAction.h"
#include "framework/ui/FormRoot.h"
#include "framework/ui/TrayIcon.h"
#include "framework/ProcessList.h"
#include "framework/DataModuleCommon.h"
#include "platform/DriveMap.h"
#include "platform/Registry.h"
#include "platform/TerminalSettings.h"
#include "support/Ports.h"
#include "support/TempDir.h"
#include "support/qt/InstallConfigGuard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// A program folder on drive C: with configured settings, a private registry and unattended
// dialogs; the hooks are reset around every test.
class FormTelvaranTest : public ::testing::Test {
protected:
    void SetUp() override {
        // D: has Zent but no ZentBri, and neither drive has ZentYedek or WinBrimsel; the menu and
        // options tests count on exactly this.
        for (const char* folder : {"C/Zent", "C/ZentBri", "D/Zent", "registry", "config"})
            std::filesystem::create_directories(fDir / folder);
        DriveMap map;
        map.set('C', (fDir / "C").string());
        map.set('D', (fDir / "D").string());
        DriveMap::setActive(map);
        fDir.write("C/Zent/Telvaran.001", "[Settings]\r\nMinutes=5\r\n");
        // The network-wide exit stays on loopback, on a port of this test's own.
        fDir.write("C/Zent/Telvaran.Conf", "[Network]\nExitBind=127.0.0.1\nExitBroadcast=127.0.0.1\nExitPort=" +
                                               std::to_string(telvaran::test::freeUdpPort()) + "\n");
        fInstall.load(fDir / "C/Zent");
        Overrides::setTerminalNo({});
        Overrides::setSiblingFolder({});
        Hooks() = CoreHooks();
        // A balloon left by an earlier test would be counted here and would hold up a runner that
        // waits for its balloons.
        TDataModuleCommon::instance().ExpireBalloonHint();
    }
    void TearDown() override {
        TDataModuleCommon::instance().ExpireBalloonHint();
        Hooks() = CoreHooks();
        DriveMap::setActive(DriveMap());
        Overrides::setTerminalNo({});
        Overrides::setSiblingFolder({});
    }

    static IdentityContext programContext() {
        IdentityContext context;
        context.programFile = QStringLiteral("C:\\Zent\\Telvaran");
        return context;
    }

    // Replaces the module each time, so the window of an earlier call must be gone before the next
    // one. Where a test drops the result, the window lives only until the end of that statement.
    std::unique_ptr<TFormTelvaran> form(const QStringList& arguments = {}) {
        fModule = std::make_unique<TDataModuleCommonTelvaran>(programContext());
        return std::make_unique<TFormTelvaran>(*fModule, StartArguments(arguments));
    }

    bool enabled(const TFormTelvaran& tray, TrayItem item) const { return tray.action(item)->isEnabled(); }

    // Runs the event loop until `done` or a generous limit.
    static bool waitFor(const std::function<bool()>& done) {
        // At most 400 turns of 25 ms, about ten seconds. The condition is read once more at the
        // end, so the caller gets the final state.
        for (int i = 0; i < 400 && !done(); ++i)
            QTest::qWait(25);
        return done();
    }

    TempDir fDir;
    EnvGuard fRegistry{"TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str()};
    EnvGuard fConfig{"XDG_CONFIG_HOME", (fDir / "config").c_str()};
    EnvGuard fDialogs{"TELVARAN_DIALOGS", "yes"};
    EnvGuard fAppDir{"TELVARAN_APPDIR", (fDir / "C/Zent").c_str()};
    EnvGuard fNoDisplay{"DISPLAY", nullptr}; // keep the session's hot keys out of the tests
    test::InstallConfigGuard fInstall;
    std::unique_ptr<TDataModuleCommonTelvaran> fModule;
};

TEST_F(FormTelvaranTest, ResidentRoleAsksBeforeClosingAndSetsTheNewsInterval) {
    auto tray = form();
    EXPECT_FALSE(tray->Creating);
    EXPECT_TRUE(tray->AskForTerminate);
    // Minutes=5 from the fixture's settings file becomes 300000 ms.
    EXPECT_EQ(tray->Timer1->interval(), 5 * 60 * 1000);
    EXPECT_TRUE(tray->Timer1->isActive());
    EXPECT_FALSE(tray->Timer2->isActive());
    auto* balloons = qobject_cast<TTrayIcon*>(TDataModuleCommon::instance().TrayIcon());
    ASSERT_NE(balloons, nullptr);
    // Balloons must come from the same icon the window shows, not from a second one.
    EXPECT_EQ(balloons->Icon(), tray->TrayIcon());

    // From here the exit question is answered No, so the close request is turned down and the
    // window stays.
    EnvGuard no("TELVARAN_DIALOGS", "no");
    EXPECT_FALSE(tray->RequestClose());
    EXPECT_FALSE(tray->IsClosing());
}

// The timer takes the stored value within the range the options dialog offers.
TEST_F(FormTelvaranTest, NewsIntervalOutOfRangeFallsToTheNearestEnd) {
    const struct {
        const char* stored;
        int minutes;
    } cases[] = {{"0", 1}, {"-5", 1}, {"480", 480}, {"999", 480}};
    // The bounds are 1 and 480 minutes: 0 and -5 become 60000 ms, 999 becomes 28800000 ms, and 480
    // itself is kept.
    for (const auto& c : cases) {
        fDir.write("C/Zent/Telvaran.001", std::string("[Settings]\r\nMinutes=") + c.stored + "\r\n");
        auto tray = form();
        EXPECT_EQ(tray->Timer1->interval(), c.minutes * 60 * 1000) << c.stored;
    }
}

TEST_F(FormTelvaranTest, WeeklyBackupOnTheFirstStartOfATuesday) {
    const QDate tuesday(2026, 12, 15);
    SetCurrentDateForTests(tuesday);
    // The Tuesday one week earlier, written as day.month.year, so this week's backup is still due.
    fDir.write("C/Zent/Telvaran.001", "[Settings]\r\nLastTuesday=08.12.2026\r\n");
    std::vector<BackupKind> backups;
    int balloonsBefore = -1;
    // Notes the kinds in order instead of backing up, and how many balloons were up at that
    // moment. The initial -1 tells a hook that was never called from one called with no balloon.
    Hooks().RunBackup = [&](BackupKind kind) {
        backups.push_back(kind);
        balloonsBefore = TDataModuleCommon::instance().BalloonHintCount();
    };
    form();
    EXPECT_EQ(backups, (std::vector<BackupKind>{BackupKind::Zent, BackupKind::ZentBri}));
    EXPECT_EQ(balloonsBefore, 0) << "before the greeting";
    // Creating the window also stores today's date, which is what stops the second start below.
    EXPECT_EQ(TerminalSettings((fDir / "C/Zent/Telvaran.001").string()).lastTuesday(),
              std::chrono::year_month_day(std::chrono::year(2026), std::chrono::December, std::chrono::day(15)));

    backups.clear();
    form();
    EXPECT_TRUE(backups.empty()) << "once a day";
    SetCurrentDateForTests(tuesday.addDays(1));
    form();
    EXPECT_TRUE(backups.empty()) << "only on Tuesdays";
    // The null date is passed so that the fixed day is not carried into later tests.
    SetCurrentDateForTests(QDate());
}

TEST_F(FormTelvaranTest, CloseWithoutAskingEndsAtOnce) {
    // Any question would be answered No and keep the window open, so closing shows that none
    // counted.
    EnvGuard no("TELVARAN_DIALOGS", "no");
    auto tray = form();
    tray->CloseWithoutAsking();
    EXPECT_TRUE(tray->IsClosing());
    EXPECT_FALSE(tray->Timer1->isActive());
    // The singleton outlives the window and must not keep a pointer to its icon.
    EXPECT_EQ(TDataModuleCommon::instance().TrayIcon(), nullptr);
}

TEST_F(FormTelvaranTest, MenuRulesFollowRunningCommandsAndModalWindows) {
    auto tray = form();
    tray->UpdateActions(true);
    EXPECT_TRUE(enabled(*tray, TrayItem::ApplicationExit));
    EXPECT_TRUE(enabled(*tray, TrayItem::TrayZIPZent));
    EXPECT_TRUE(enabled(*tray, TrayItem::TrayZIPZentBri));
    EXPECT_FALSE(enabled(*tray, TrayItem::TrayZIPZentBriSQL)) << "no WinBrimsel folder";
    EXPECT_FALSE(enabled(*tray, TrayItem::TrayZIPOpenFolder)) << "no ZentYedek folder";
    // The label ends with the time of the last backup; with no archive it says that none was made.
    EXPECT_TRUE(tray->action(TrayItem::TrayZIPZent)->text().endsWith(QStringLiteral("(Son Yedekleme: Yedeklenmemiş)")));

    {
        // A running command blocks the exit item and its own menu item, while the other backup
        // stays available.
        RunningCommandGuard running(QStringLiteral("CmdZIPZent"));
        tray->UpdateActions();
        EXPECT_FALSE(enabled(*tray, TrayItem::ApplicationExit));
        EXPECT_FALSE(enabled(*tray, TrayItem::TrayZIPZent));
        EXPECT_TRUE(enabled(*tray, TrayItem::TrayZIPZentBri));
    }
    tray->UpdateActions();
    EXPECT_TRUE(enabled(*tray, TrayItem::ApplicationExit));

    QDialog modal;
    modal.setModal(true);
    modal.show();
    // The window becomes the active modal one only through the event loop, so the rules are not
    // asked before that.
    ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    tray->UpdateActions();
    EXPECT_FALSE(enabled(*tray, TrayItem::ApplicationExit));
    modal.hide();
    tray->UpdateActions();
    EXPECT_TRUE(enabled(*tray, TrayItem::ApplicationExit));

    // An immediate close outranks the running command: the exit item stays enabled although the
    // guard below holds one.
    tray->CloseImmediately = true;
    RunningCommandGuard running(QStringLiteral("CmdGIBEBeyanname"));
    tray->UpdateActions();
    EXPECT_TRUE(enabled(*tray, TrayItem::ApplicationExit));
}

TEST_F(FormTelvaranTest, AnyWindowsExitActionClosesTheProgramUnderTheTraysRules) {
    auto tray = form();
    EXPECT_TRUE(tray->ProcessList()->Active());
    EXPECT_FALSE(tray->ProcessList()->Processes().RunningProcesses().empty());
    // The pointer turns null when the window is deleted, which is how the end of the test sees it
    // go.
    QPointer<TFormRoot> window = new TFormRoot;
    window->SetUseIniFile(false);
    window->show();
    QAction* exit = ExitAction(window);
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isEnabled());

    {
        RunningCommandGuard running(QStringLiteral("CmdZIPZent"));
        tray->UpdateActions();
        EXPECT_FALSE(exit->isEnabled()) << "not while a command runs, as the tray's own item";
        window->close(); // a close request that reaches the tray anyway changes nothing
        EXPECT_FALSE(tray->close());
        EXPECT_FALSE(tray->IsClosing());
    }
    // The first window was closed above, so a new one is needed, and its exit action must be
    // fetched again.
    window = new TFormRoot;
    window->SetUseIniFile(false);
    window->show();
    exit = ExitAction(window);
    tray->UpdateActions();
    ASSERT_TRUE(exit->isEnabled());
    {
        // The same action is triggered twice: answered No it changes nothing, and after this block
        // the fixture's "yes" lets it close the program.
        EnvGuard no("TELVARAN_DIALOGS", "no");
        exit->trigger();
        EXPECT_FALSE(tray->IsClosing()) << "the user said no to the question";
    }
    exit->trigger();
    EXPECT_TRUE(tray->IsClosing());
    EXPECT_FALSE(tray->ProcessList()->Active()) << "the process list stops with the window";
    // Waited for, because the window is deleted from the event loop and not at once.
    EXPECT_TRUE(waitFor([&] { return window.isNull(); })) << "the other windows close with it";
}

TEST_F(FormTelvaranTest, WindowItemsWithoutTheirModuleSayNotAvailable) {
    auto tray = form();
    // No Open hook is set yet; the click must be harmless and leave the program running.
    tray->action(TrayItem::TrayDownLoads)->trigger();
    EXPECT_FALSE(tray->IsClosing());
    // Starts as a different item, so finding TrayDownLoads afterwards proves that the hook was
    // called.
    TrayItem opened = TrayItem::ApplicationExit;
    Hooks().Windows[TrayItem::TrayDownLoads].Open = [&] { opened = TrayItem::TrayDownLoads; };
    tray->action(TrayItem::TrayDownLoads)->trigger();
    EXPECT_EQ(opened, TrayItem::TrayDownLoads);
}

TEST_F(FormTelvaranTest, RunnerRoleTakesTheHandOverRunsTheCommandsAndEnds) {
    int runs = 0;
    // The checks sit inside the hook because the terminal and folder from the arguments must be in
    // force before the commands run. The folder arrives as " D:\Zent " and must have lost its
    // blanks.
    Hooks().ExecuteCommands = [&] {
        ++runs;
        EXPECT_EQ(Overrides::terminalNo(), QStringLiteral("005"));
        EXPECT_EQ(Overrides::siblingFolder(), QStringLiteral("D:\\Zent"));
    };
    // A different number is stored first, so reading "005" later shows that the argument replaced
    // it.
    Registry(RegistryRoot::CurrentUser).writeString("\\SoftWare\\Telvaran", "TerminalNo", "001");
    auto tray = form({QStringLiteral("-X"), QStringLiteral("005"), QStringLiteral(" D:\\Zent ")});
    EXPECT_FALSE(tray->AskForTerminate);
    EXPECT_EQ(Registry(RegistryRoot::CurrentUser).readString("\\SoftWare\\Telvaran", "TerminalNo"), "005");
    ASSERT_TRUE(waitFor([&] { return tray->IsClosing(); }));
    EXPECT_EQ(runs, 1);
}

TEST_F(FormTelvaranTest, RunnerWaitsForItsBalloons) {
    // The runner waits inside its own event loop; the check runs from that loop too.
    std::unique_ptr<TFormTelvaran> tray;
    bool openWhileBalloonShows = false;
    Hooks().ExecuteCommands = [&] {
        TDataModuleCommon::instance().ShowBalloonHint(QStringLiteral("Hata"), QStringLiteral("x"), 20,
                                                      TBalloonIconType::bitError);
        // Looks after 200 ms, when the commands are done but the balloon is still up: the window
        // must be open. Ending the balloon then lets the runner finish, so without that call the
        // wait below would run out.
        QTimer::singleShot(200, [&] {
            openWhileBalloonShows = !tray->IsClosing() && TDataModuleCommon::instance().BalloonHintCount() == 1;
            TDataModuleCommon::instance().ExpireBalloonHint();
        });
    };
    tray = form({QStringLiteral("-B"), QStringLiteral("001"), QStringLiteral("C:\\Zent")});
    ASSERT_TRUE(waitFor([&] { return tray->IsClosing(); }));
    EXPECT_TRUE(openWhileBalloonShows);
}

TEST_F(FormTelvaranTest, KillAllSendsTheNetworkExitWithoutAskingAndEnds) {
    // With No as the answer, any question on the way would stop the exit.
    EnvGuard no("TELVARAN_DIALOGS", "no");
    auto tray = form({QStringLiteral("-KillAll")});
    ASSERT_TRUE(waitFor([&] { return tray->IsClosing(); }));
    EXPECT_TRUE(tray->DontAsk);
}

TEST_F(FormTelvaranTest, NetworkExitAsksThenEveryCopyClosesOnTheDatagram) {
    auto tray = form();
    {
        EnvGuard no("TELVARAN_DIALOGS", "no");
        tray->action(TrayItem::TrayApplicationExitAll)->trigger();
        // Leaves time for a datagram to come back, so one sent by mistake would be noticed.
        QTest::qWait(200);
        EXPECT_FALSE(tray->IsClosing()) << "no answer, nothing sent";
    }
    // Our own broadcast closes us too, without the exit question, even with a command running.
    RunningCommandGuard running(QStringLiteral("CmdGIBEBeyanname"));
    // The fixture's "yes" applies again, so the question is answered and the datagram is sent.
    tray->action(TrayItem::TrayApplicationExitAll)->trigger();
    ASSERT_TRUE(waitFor([&] { return tray->IsClosing(); }));
    EXPECT_TRUE(tray->CloseImmediately);
}

// The launcher's messages through the real socket, sent from another thread as the launcher would.
class FormTelvaranMessagesTest : public FormTelvaranTest {
protected:
    // Returns the window's answer, or -1 if none was stored. The window answers from the main
    // thread's loop, so the message goes out on a second thread while waitFor keeps that loop
    // turning; the join makes result and found readable here.
    int send(std::uint32_t code, const std::string& record = {}) {
        std::atomic<bool> done{false};
        int result = -1;
        bool found = false;
        std::thread sender([&] {
            result = SendCopyData(code, record, found);
            done = true;
        });
        waitFor([&] { return done.load(); });
        sender.join();
        EXPECT_TRUE(found);
        return result;
    }
    static std::string runRecord(const char* terminal, const char* folder, bool wait) {
        RunRecord record;
        record.TerminalNo = terminal;
        record.Folder = folder;
        record.Wait = wait;
        return record.encode();
    }
    EnvGuard fRuntime{"XDG_RUNTIME_DIR", (fDir / "run").c_str()};
};

TEST_F(FormTelvaranMessagesTest, RunWithoutWaitingIsScheduledWithWaitingRunsInside) {
    std::filesystem::create_directories(fDir / "run");
    std::filesystem::permissions(fDir / "run", std::filesystem::perms::owner_all);
    auto tray = form();
    ProcessMessageServer server(*tray);
    ASSERT_TRUE(server.listen());
    std::vector<QString> runs;
    Hooks().ExecuteCommands = [&] { runs.push_back(Overrides::siblingFolder()); };

    // Without Wait the answer comes first and the run is left to Timer2, so the list is still
    // empty. The terminal number and folder are already taken over by then.
    EXPECT_EQ(send(7, runRecord("005", "  D:\\Zent ", false)), 0);
    EXPECT_TRUE(runs.empty()) << "answered before the run";
    EXPECT_TRUE(tray->Timer2->isActive());
    EXPECT_EQ(Overrides::terminalNo(), QStringLiteral("005"));
    EXPECT_EQ(Registry(RegistryRoot::CurrentUser).readString("\\SoftWare\\Telvaran", "TerminalNo"), "005");
    ASSERT_TRUE(waitFor([&] { return !runs.empty(); }));
    EXPECT_EQ(runs.front(), QStringLiteral("D:\\Zent"));
    EXPECT_FALSE(fModule->WaitForProcess);

    // With Wait the sender is held until the commands are done, so the second run must be in the
    // list as soon as send() returns.
    EXPECT_EQ(send(7, runRecord("006", "C:\\Zent", true)), 0);
    ASSERT_EQ(runs.size(), 2u) << "answered after the run";
    EXPECT_TRUE(fModule->WaitForProcess);
    EXPECT_FALSE(tray->IsClosing()) << "a resident copy stays";

    EXPECT_EQ(send(4, WaitRecord{"", "", 50, 0}.encode()), 0) << "no wait window: nothing";
    EXPECT_EQ(send(9), 0);
    EXPECT_FALSE(tray->IsClosing());

    // The answer No would keep the window open if code 0 led to the question.
    EnvGuard no("TELVARAN_DIALOGS", "no");
    EXPECT_EQ(send(0), 0);
    EXPECT_TRUE(tray->IsClosing()) << "closed without the question";
}

// The options dialog over the same folder: drives C: (Zent, ZentBri) and D: (Zent).
TEST_F(FormTelvaranTest, OptionsDialogDrivesAndSaving) {
    // The setting holds a whole path; the dialog reduces it to its drive, D:\, and saving writes
    // only that back.
    fDir.write("C/Zent/Telvaran.001", "[Settings]\r\nSourceDriveZent=D:\\Data\\Zent\r\nMinutes=45\r\n");
    Identity identity(programContext());
    TDialogTelvaranOptions dialog(identity, false);
    // Both drives have a Zent folder, so both are offered.
    EXPECT_EQ(dialog.cxComboBoxSrcDriveZent->count(), 2);
    EXPECT_EQ(dialog.cxComboBoxSrcDriveZent->currentText(), QStringLiteral("D:\\"));
    EXPECT_EQ(dialog.cxComboBoxSrcDriveZentBri->currentText(), QStringLiteral("C:\\"));
    EXPECT_EQ(dialog.cxComboBoxDstDrive->currentText(), QStringLiteral("C:\\"));
    // Without a Lisans.Set file the field stays hidden. isVisibleTo() is used because the dialog
    // itself is not shown yet.
    EXPECT_FALSE(dialog.cxTextEditDescription->isVisibleTo(&dialog));

    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F9);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Read back from disk, so this checks what was saved and not what the dialog holds.
    const TerminalSettings settings((fDir / "C/Zent/Telvaran.001").string());
    EXPECT_TRUE(settings.isConfigured());
    EXPECT_EQ(settings.sourceDriveZent(), "D:\\");
    EXPECT_EQ(settings.minutes(), 45);
}

TEST_F(FormTelvaranTest, FirstRunOptionsCannotBeCancelled) {
    Identity identity(programContext());
    // The second argument selects the first-run form, which can only be left by saving.
    TDialogTelvaranOptions dialog(identity, true);
    dialog.show();
    EXPECT_FALSE(dialog.ButtonCancel->isVisible());
    dialog.close();
    EXPECT_TRUE(dialog.isVisible()) << "the close box does nothing";
    QTest::keyClick(&dialog, Qt::Key_F10);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // With no cancel button, Escape accepts, and so the program is left with a configured settings
    // file.
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Escape finds only the save button";
    EXPECT_TRUE(TerminalSettings((fDir / "C/Zent/Telvaran.001").string()).isConfigured());
}

TEST_F(FormTelvaranTest, OfficeNameIsCasedWhileTyping) {
    // The presence of this file makes the description field visible.
    fDir.write("C/Zent/Lisans.Set", "1\r\n");
    Identity identity(programContext());
    TDialogTelvaranOptions dialog(identity, false);
    dialog.show();
    ASSERT_TRUE(dialog.cxTextEditDescription->isVisible());
    dialog.cxTextEditDescription->clear();
    dialog.cxTextEditDescription->setFocus();
    QTest::keyClicks(dialog.cxTextEditDescription, QStringLiteral("ahmet kaya"));
    // The last word is put in capitals and the word before it gets a capital first letter; the
    // length does not change, so the caret ends at 10.
    EXPECT_EQ(dialog.cxTextEditDescription->text(), QStringLiteral("Ahmet KAYA"));
    EXPECT_EQ(dialog.cxTextEditDescription->cursorPosition(), 10);
    // Typing in the middle keeps the caret where it was.
    dialog.cxTextEditDescription->setCursorPosition(5);
    dialog.cxTextEditDescription->insert(QStringLiteral(" şükrü"));
    // The six inserted characters move the caret from 5 to 11. The new middle word stays as it was
    // entered, and the last one keeps its capitals.
    EXPECT_EQ(dialog.cxTextEditDescription->text(), QStringLiteral("Ahmet şükrü KAYA"));
    EXPECT_EQ(dialog.cxTextEditDescription->cursorPosition(), 11);
}

} // namespace
