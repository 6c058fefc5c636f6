// Ending the program while a command's job runs: every way of ending goes the same way: the job is
// stopped at its check point, nothing further of the command file starts, nobody is asked, and the
// main thread waits on events instead of spinning.
#include "support/qt/DispatcherFixture.h"
#include "core/ui/FormTelvaran.h"
#include "core/ui/TerminationWatch.h"
#include "framework/Closing.h"
#include "framework/Threads.h"
#include "framework/WaitWindow.h"
#include "framework/ui/FormWait.h"
#include "platform/CopyData.h"
#include "support/Ports.h"
#include "support/qt/InstallConfigGuard.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <mutex>
#include <thread>

using namespace telvaran;
using telvaran::test::DispatcherFixture;
using telvaran::test::EnvGuard;

namespace {

// The clock counts only the calling thread's processor time, so both readings must be taken on the
// main thread. Time spent waiting for events adds next to nothing, while a busy loop adds about a
// second per second.
double mainThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Ends a job that nobody stopped, so that a broken closing fails the test instead of hanging it.
class Watchdog {
public:
    // The thread starts in the constructor and sleeps on the condition. wait_for returns the
    // predicate's value, so it is false only when 20 seconds passed without the destructor setting
    // fStopped. The rescue then runs on this thread with the mutex held, which means that the
    // destructor waits for it to finish.
    explicit Watchdog(std::function<void()> rescue)
        : fThread([this, rescue = std::move(rescue)] {
              std::unique_lock lock(fMutex);
              if (!fDone.wait_for(lock, std::chrono::seconds(20), [this] { return fStopped; })) {
                  fFired = true;
                  rescue();
              }
          }) {}
    ~Watchdog() {
        {
            // The flag is set under the mutex so that the thread cannot miss it between testing
            // the predicate and going to sleep.
            std::lock_guard lock(fMutex);
            fStopped = true;
        }
        fDone.notify_all();
        fThread.join();
    }
    bool fired() const { return fFired; }

private:
    std::mutex fMutex;
    std::condition_variable fDone;
    bool fStopped = false;
    std::atomic<bool> fFired{false};
    // Declared last because the thread starts during construction and uses the members above,
    // which must exist by then.
    std::thread fThread;
};

class ClosingTest : public DispatcherFixture {
protected:
    void SetUp() override {
        DispatcherFixture::SetUp();
        std::filesystem::create_directories(fDir / "run");
        // The XDG rules ask for a runtime folder that only its owner can enter.
        std::filesystem::permissions(fDir / "run", std::filesystem::perms::owner_all);
        fDir.write("C/Zent/Telvaran.001", "[Settings]\r\nMinutes=180\r\n");
        fDir.write("C/Zent/Telvaran.Conf", "[Network]\nExitBind=127.0.0.1\nExitBroadcast=127.0.0.1\nExitPort=" +
                                               std::to_string(telvaran::test::freeUdpPort()) + "\n");
        // Loaded after the file is written, so that the loopback addresses and the free port are
        // in force before a tray window is created.
        fInstall.load(fDir / "C/Zent");
    }
    void TearDown() override {
        // The closing state is shared by the process; left set, it would make the next test begin
        // as a program that is already ending.
        ProgramClosing::ResetForTests();
        DispatcherFixture::TearDown();
    }

    QStringList dialogs() const {
        QStringList result;
        for (const QString& line : QString::fromStdString(fDir.read("notify.log")).split(u'\n', Qt::SkipEmptyParts))
            if (line.contains(QLatin1String("\tdialog\t")))
                result << line;
        return result;
    }

    EnvGuard fRuntime{"XDG_RUNTIME_DIR", (fDir / "run").c_str()};
    EnvGuard fAppDir{"TELVARAN_APPDIR", (fDir / "C/Zent").c_str()};
    EnvGuard fDialogs{"TELVARAN_DIALOGS", "yes"}; // a question would be answered Yes, and logged
    EnvGuard fNoDisplay{"DISPLAY", nullptr};
};

void sendCode(std::uint32_t code) {
    bool found = false;
    // The answer is not looked at: the test judges the message by whether the program ends.
    SendCopyData(code, {}, found);
}

TEST_F(ClosingTest, EveryExitStopsTheRunningJobWithoutAskingOrSpinning) {
    const struct {
        const char* name;
        std::function<void()> trigger; // from another thread, as the outside world does it
    } triggers[] = {
        {"launcher close (code 0)", [] { sendCode(CopyData::Close); }},
        {"network exit (code 8)", [] { sendCode(CopyData::NetworkExit); }},
        {"SIGTERM", [] { ::kill(::getpid(), SIGTERM); }},
    };
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        ProgramClosing::ResetForTests();
        fCalls.clear();
        std::atomic<bool> jobStarted{false}, sawCancel{false};
        std::atomic<TThreadEx*> job{nullptr};
        // Stands in for a command with a long job: it shows the wait window, starts a worker and
        // stays in RunThread until the worker is done.
        record(QStringLiteral("CmdGIBEBeyanname"), [&](CommandContext&) {
            ShowWait(QStringLiteral("Bekleyiniz"), QString(), false);
            RunThread(
                [&] {
                    TThreadEx* self = TThreadEx::Current();
                    job = self;
                    self->RequestPause(); // held at its check point until stopped
                    // Set only after the pause was requested, so the trigger cannot arrive before
                    // the job is bound to stop at its check point.
                    jobStarted = true;
                    // CheckPoint() holds the job while it is paused and returns false once it has
                    // been told to stop.
                    sawCancel = !self->CheckPoint();
                },
                true);
            HideWait();
        });
        // The second section exists to show that it is not started after the first one was
        // stopped.
        record(QStringLiteral("CmdSGKVizite"));
        commandFile("[GIBEBeyanname]\r\n[SGKVizite]\r\n");

        auto tray = std::make_unique<TFormTelvaran>(*fModule, StartArguments(QStringList()));
        ProcessMessageServer server(*tray);
        ASSERT_TRUE(server.listen());
        CloseOnTermination(*tray);
        ASSERT_TRUE(tray->AskForTerminate) << "a resident copy, which asks when the user closes it";

        // Runs on the watchdog's thread, so the job is released directly but quit() is queued to
        // the main thread, where the event loop belongs.
        Watchdog watchdog([&job] {
            if (TThreadEx* stuck = job.load())
                stuck->MarkTerminated();
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        });
        std::thread sender;
        int wakeUps = 0;
        double cpuAtTrigger = 0;
        QMetaObject::Connection counting;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The trigger waits for the job to run, and joinable() keeps a second sender from
            // being started.
            if (!jobStarted || sender.joinable())
                return;
            poll.stop();
            // Counting and the processor reading begin just before the trigger, so the cost of
            // starting up is left out of the limits below.
            counting = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                        [&wakeUps] { ++wakeUps; });
            cpuAtTrigger = mainThreadCpuSeconds();
            sender = std::thread(trigger.trigger);
        });
        poll.start(10);
        // Run from inside exec(), so the command waits in a nested loop while the application's
        // own loop is active, as in the real program.
        QTimer::singleShot(0, [] { Hooks().ExecuteCommands(); });
        QApplication::exec();
        const double cpu = mainThreadCpuSeconds() - cpuAtTrigger;
        QObject::disconnect(counting);
        // If the watchdog ended the round before the job began, no sender was started and there is
        // nothing to join.
        if (sender.joinable())
            sender.join();

        EXPECT_FALSE(watchdog.fired()) << "the program ended only because the job was ended by force";
        EXPECT_TRUE(tray->IsClosing());
        EXPECT_TRUE(sawCancel) << "the job was told to stop";
        EXPECT_EQ(fCalls, QStringList{QStringLiteral("CmdGIBEBeyanname GIBEBeyanname")}) << "no further section";
        EXPECT_TRUE(dialogs().isEmpty()) << dialogs().join(u'\n').toStdString();
        // A wide margin: waiting on events wakes the loop a few times, whereas polling would pass
        // the limit soon.
        EXPECT_LT(wakeUps, 1000) << "the main thread waited on events";
        EXPECT_LT(cpu, 2.0) << "the main thread did not spin";
        EXPECT_FALSE(FormWait()) << "the wait window is gone";
        EXPECT_TRUE(RunningCommands::isEmpty());
        tray.reset();
        // The handler refers to variables of this round, so it must be gone before they are
        // destroyed.
        UnregisterCommandHandler(QStringLiteral("CmdGIBEBeyanname"));
        UnregisterCommandHandler(QStringLiteral("CmdSGKVizite"));
    }
}

} // namespace
