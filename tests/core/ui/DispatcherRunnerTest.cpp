/*
 * Tests when a runner copy of the tray program may end if another run is handed to it while its
 * own commands are still going. The first command of the outer run sends the hand-over from a
 * second thread and keeps the event loop turning, so the dispatcher is entered again inside that
 * command. The order of the recorded calls shows how the two runs interleave, and the tray must
 * still be open when the inner one returns.
 */
#include "support/qt/DispatcherFixture.h"
#include "core/ui/FormTelvaran.h"
#include "platform/CopyData.h"
#include "support/Ports.h"
#include "support/qt/InstallConfigGuard.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

using namespace telvaran;
using telvaran::test::DispatcherFixture;
using telvaran::test::EnvGuard;

namespace {

// A runner-role tray window over the real dispatcher; the launcher's hand-over comes through the
// window's socket from another thread, as the launcher sends it.
class DispatcherRunnerTest : public DispatcherFixture {
protected:
    void SetUp() override {
        DispatcherFixture::SetUp();
        std::filesystem::create_directories(fDir / "run");
        std::filesystem::permissions(fDir / "run", std::filesystem::perms::owner_all);
        fDir.write("C/Zent/Telvaran.Conf",
                   "[Network]\nExitBind=127.0.0.1\nExitBroadcast=127.0.0.1\nExitPort=" +
                       std::to_string(telvaran::test::freeUdpPort()) + "\n");
        fInstall.load(fDir / "C/Zent");
    }

    // Sends a waiting hand-over while the event loop runs; true when the window answered.
    static bool handOverAndWait() {
        RunRecord record;
        record.TerminalNo = "001";
        record.Folder = "C:\\Zent";
        record.Wait = true;
        std::atomic<bool> done{false};
        bool found = false;
        // SendCopyData waits for the window's answer, which the main thread gives from its event
        // loop. Sent from the main thread, it would block the thread that has to answer.
        std::thread sender([&] {
            SendCopyData(7, record.encode(), found);
            done = true;
        });
        // Up to 400 turns of 25 ms, about ten seconds.
        for (int i = 0; i < 400 && !done; ++i)
            QTest::qWait(25);
        // Joining first makes the sender's write to found visible here; found itself is not
        // atomic.
        sender.join();
        return found;
    }

    EnvGuard fRuntime{"XDG_RUNTIME_DIR", (fDir / "run").c_str()};
};

TEST_F(DispatcherRunnerTest, RunnerEndsOnlyAfterItsOutermostRun) {
    // Declared before the handler because the handler looks at the window, which is created later.
    std::unique_ptr<TFormTelvaran> tray;
    bool answered = false, closingAfterNestedRun = true;
    record(QStringLiteral("CmdGIBEBeyanname"), [&](CommandContext&) {
        // Lets only the first call send a hand-over, so a command started twice could not nest
        // without end.
        if (fCalls.size() > 1)
            return;
        answered = handOverAndWait();
        closingAfterNestedRun = tray->IsClosing();
    });
    record(QStringLiteral("CmdSGKVizite"));
    commandFile("[GIBEBeyanname]\r\n[SGKVizite]\r\n");

    tray = std::make_unique<TFormTelvaran>(
        *fModule, StartArguments({QStringLiteral("-X"), QStringLiteral("001"), QStringLiteral("C:\\Zent")}));
    ProcessMessageServer server(*tray);
    ASSERT_TRUE(server.listen());
    // The runner waits for its balloons before it ends; let them go as soon as they show.
    QTimer expire;
    QObject::connect(&expire, &QTimer::timeout, [] { TDataModuleCommon::instance().ExpireBalloonHint(); });
    expire.start(20);
    for (int i = 0; i < 400 && !tray->IsClosing(); ++i)
        QTest::qWait(25);

    EXPECT_TRUE(answered);
    EXPECT_FALSE(closingAfterNestedRun);
    EXPECT_TRUE(tray->IsClosing());
    // The inner run skips GIBEBeyanname, which is still running, and runs SGKVizite; then the
    // outer run goes on to its own SGKVizite. That gives one call of the first and two of the
    // second.
    EXPECT_EQ(fCalls, (QStringList{QStringLiteral("CmdGIBEBeyanname GIBEBeyanname"),
                                   QStringLiteral("CmdSGKVizite SGKVizite"),
                                   QStringLiteral("CmdSGKVizite SGKVizite")}));
    EXPECT_EQ(balloons(), QStringList{error(QStringLiteral("[GIBEBeyanname] komutu şu anda çalışıyor !"))});
    EXPECT_FALSE(DispatcherBusy());
}

} // namespace
