// The assistance link attached to the tray window as the program attaches it: announced at start,
// repaired by the window's Timer3, announced again after the options, left when the program ends,
// and "CommandTerminate" ending the program without a question while other windows are open.
#include "vendorlink/AssistanceLink.h"

#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/Overrides.h"
#include "core/ui/FormTelvaran.h"
#include "framework/Closing.h"
#include "framework/DataModuleCommon.h"
#include "peers/AssistanceTestServer.h"
#include "platform/DriveMap.h"
#include "support/Ports.h"
#include "support/TempDir.h"
#include "support/qt/EventWait.h"
#include "support/qt/InstallConfigGuard.h"
#include "support/qt/NotifyLog.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

using namespace telvaran;
using namespace Qt::StringLiterals;
using telvaran::test::AssistanceTestServer;
using telvaran::test::EnvGuard;
using telvaran::test::SpinEventsUntil;
using telvaran::test::TempDir;

namespace {

// Runs the tray window and its assistance link against a local test server and judges them by the
// texts that server receives. SetUp writes a small installation on a mapped C drive, loads it,
// then creates the common module and the link; the tests start the tray themselves through
// StartTray. Server connections are numbered from 0 in order of arrival, so a reconnect shows up
// as a new index. The GUID here is put on the module and has to come back in the announcements.
const QString Guid = u"{0A1B2C3D-0000-4000-8000-00000000ABCD}"_s;

// The link and the tray both receive fModule by reference, so it has to outlive them; TearDown
// destroys those two and leaves the module to the member destructors.
class AssistanceLinkTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"C/Zent", "registry", "config"})
            std::filesystem::create_directories(fDir / folder);
        DriveMap map;
        map.set('C', (fDir / "C").string());
        DriveMap::setActive(map);
        fDir.write("C/Zent/Telvaran.001", "[Settings]\r\nMinutes=180\r\n");
        fDir.write("C/Zent/Lisans.Set", "1234\r\n");
        // fServer is a member and already exists here, so its port can go into the file, which has
        // to be complete before fInstall.load reads it. Loopback addresses and a free exit port
        // keep the traffic on this machine.
        fDir.write("C/Zent/Telvaran.Conf", "[Network]\nExitBind=127.0.0.1\nExitBroadcast=127.0.0.1\nExitPort=" +
                                               std::to_string(test::freeUdpPort()) +
                                               "\n[Assistance]\nHost=127.0.0.1\nPort=" +
                                               std::to_string(fServer.Port()) + "\n");
        fInstall.load(fDir / "C/Zent");
        Overrides::setTerminalNo(u"001"_s);
        // Hooks are global, so they start from the defaults; a reset after InstallAssistanceLink
        // would drop anything the link had put there.
        Hooks() = CoreHooks();
        IdentityContext context;
        context.programFile = u"C:\\Zent\\Telvaran"_s;
        fModule = std::make_unique<TDataModuleCommonTelvaran>(context);
        fModule->GUId = QUuid::fromString(Guid);
        fLink = InstallAssistanceLink(*fModule, nullptr);
    }
    void TearDown() override {
        // The tray goes before the link, the reverse of their creation. The closing state, hooks,
        // drive map and terminal number are global and would otherwise carry over into the next
        // test.
        fTray.reset();
        delete fLink;
        ProgramClosing::ResetForTests();
        TDataModuleCommon::instance().ExpireBalloonHint();
        Hooks() = CoreHooks();
        DriveMap::setActive(DriveMap());
        Overrides::setTerminalNo({});
    }
    // The resident role, which asks the user before it closes.
    void StartTray() {
        fTray = std::make_unique<TFormTelvaran>(*fModule, StartArguments(QStringList()));
        ASSERT_TRUE(fTray->AskForTerminate);
    }
    static bool IsPresent(const QString& text) {
        // The 1234 matches the text written to Lisans.Set, and the last field is the state: 2 for
        // a normal presence, 0 after the options were saved. The fields in between are not
        // compared.
        return text.startsWith(u"AddClient|"_s + Guid + u"|1234|1|"_s) && text.endsWith(u"|1|2|"_s);
    }
    QStringList Dialogs() const { return test::NotifyLogDialogs(fDir / "notify.log"); }

    TempDir fDir;
    EnvGuard fRegistry{"TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str()};
    EnvGuard fConfig{"XDG_CONFIG_HOME", (fDir / "config").c_str()};
    EnvGuard fAppDir{"TELVARAN_APPDIR", (fDir / "C/Zent").c_str()};
    EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    EnvGuard fDialogs{"TELVARAN_DIALOGS", "yes"};
    EnvGuard fNoDisplay{"DISPLAY", nullptr};
    test::InstallConfigGuard fInstall;
    AssistanceTestServer fServer;
    std::unique_ptr<TDataModuleCommonTelvaran> fModule;
    AssistanceLink* fLink = nullptr;
    std::unique_ptr<TFormTelvaran> fTray;
};

TEST_F(AssistanceLinkTrayTest, AnnouncedAtStartRepairedByTimer3AndAgainAfterTheOptions) {
    ASSERT_NO_FATAL_FAILURE(StartTray());
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.Connections() == 1 && !fServer.At(0).Texts.isEmpty(); }));
    EXPECT_TRUE(IsPresent(fServer.At(0).Texts.front())) << fServer.At(0).Texts.front().toStdString();
    // Changing the interval does not start a stopped timer, so the tray must have started Timer3
    // by itself.
    ASSERT_TRUE(fTray->Timer3->isActive());

    fTray->Timer3->setInterval(50);
    // A keep-alive on the healthy connection comes first; after the drop, a later tick has to
    // notice the loss and connect again.
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.At(0).KeepAlives >= 1; }));
    fServer.Drop();
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.Connections() == 2 && !fServer.At(1).Texts.isEmpty(); }));
    EXPECT_TRUE(IsPresent(fServer.At(1).Texts.front()));

    // The options are saved (unattended: as offered): the workstation is announced with state 0.
    fTray->Execute(TrayItem::TrayOptions);
    // Connection 1 already holds its presence text, so a second text there is the new
    // announcement, made without another reconnect.
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.At(1).Texts.size() == 2; }));
    EXPECT_TRUE(fServer.At(1).Texts.back().startsWith(u"AddClient|"_s + Guid + u"|1234|1|"_s));
    EXPECT_TRUE(fServer.At(1).Texts.back().endsWith(u"|1|0|"_s)) << fServer.At(1).Texts.back().toStdString();
}

TEST_F(AssistanceLinkTrayTest, CommandTerminateEndsTheProgramWithoutAQuestionWhileWindowsAreOpen) {
    EnvGuard refuse("TELVARAN_DIALOGS", "no"); // a question would keep the program open
    ASSERT_NO_FATAL_FAILURE(StartTray());
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.Connections() == 1 && !fServer.At(0).Texts.isEmpty(); }));

    QWidget other;
    other.show();
    QDialog modal;
    bool safetyFired = false;
    // Zero timers wait for a running loop: the outer one fires in QApplication::exec, the inner
    // one is queued before modal.exec blocks and so fires inside the dialog's loop.
    QTimer::singleShot(0, [&] {
        // The order arrives while a modal window runs its own loop.
        QTimer::singleShot(0, [&] {
            fServer.Send(u"SendCommandToClient|{A}|Ayşe|CommandTerminate"_s);
        });
        modal.exec();
    });
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        safetyFired = true;
        QCoreApplication::quit();
    });
    // Without this limit a program that ignores the order would hang the test; quitting after 20
    // seconds turns that into a failure.
    safety.start(20000);
    QApplication::exec();

    EXPECT_FALSE(safetyFired) << "the program did not end";
    EXPECT_TRUE(fTray->IsClosing());
    EXPECT_TRUE(fTray->CloseImmediately);
    EXPECT_FALSE(fTray->AskForTerminate);
    EXPECT_EQ(modal.result(), QDialog::Rejected);
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(Dialogs().isEmpty()) << Dialogs().join(u'\n').toStdString();
    // The server was left before the connection closed.
    ASSERT_TRUE(SpinEventsUntil([&] { return fServer.At(0).Closed; }));
    EXPECT_EQ(fServer.At(0).Texts.back(), u"ReMoveClient|"_s + Guid);
}

} // namespace
