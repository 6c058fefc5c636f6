// What the framework does once the program is closing: questions answer themselves with their
// refusal, the wait window goes without its question, workers are stopped within a limit while the
// main thread keeps serving them, and a wait that outlives the event loop does not spin. Also the
// held unattended mode, released by SIGUSR1.
#include "framework/Closing.h"
#include "framework/DialogHold.h"
#include "framework/TaskDialog.h"
#include "framework/Threads.h"
#include "framework/WaitWindow.h"
#include "framework/ui/FormWait.h"

#include "support/TempDir.h"
#include "support/qt/EventWait.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <thread>

namespace telvaran {
namespace {

using test::SpinEventsUntil;

double MainThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class ClosingFrameworkTest : public ::testing::Test {
protected:
    void TearDown() override { ProgramClosing::ResetForTests(); }

    std::string notifyLog() const { return fDir.read("notify.log"); }

    test::TempDir fDir;
    test::EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    test::EnvGuard fDialogs{"TELVARAN_DIALOGS", "yes"};
};

TEST_F(ClosingFrameworkTest, QuestionsAnswerWithTheirRefusalUnseenAndUnlogged) {
    using enum TTaskButton;
    const struct {
        TTaskButtons buttons;
        TTaskButton defaultButton;
        TTaskButton answer;
    } cases[] = {
        {{tbYes, tbNo}, tbYes, tbNo},
        {{tbOk, tbCancel}, tbOk, tbCancel},
        {{tbAbort, tbReTry, tbIgnore}, tbReTry, tbAbort},
        {{tbYes, tbNo, tbCancel}, tbYes, tbCancel},
        {{tbOk}, tbOk, tbOk},
    };
    ProgramClosing::Begin();
    for (const auto& c : cases) {
        TTaskDialogEx dialog;
        dialog.SetTitle(QStringLiteral("Devam edilsin mi ?"));
        dialog.SetButtons(c.buttons);
        dialog.SetDefaultButton(c.defaultButton);
        EXPECT_EQ(dialog.Execute(), c.answer);
    }
    EXPECT_EQ(notifyLog(), "") << "nothing was asked of anybody";
}

TEST_F(ClosingFrameworkTest, WaitWindowClosesWithoutItsQuestionAndStopsItsJob) {
    std::atomic<bool> started{false}, sawStop{false};
    ShowWait(QStringLiteral("Lütfen bekleyiniz..."), QStringLiteral("İş sürüyor"));
    QPointer<TFormWait> window = FormWait();
    QPointer<TThreadEx> worker = RunThread(
        [&] {
            started = true;
            while (TThreadEx::Current()->CheckPoint())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawStop = true;
        },
        false);
    ASSERT_TRUE(SpinEventsUntil([&] { return started.load(); }));
    ProgramClosing::Begin();
    ASSERT_TRUE(window);
    window->close();
    EXPECT_TRUE(SpinEventsUntil([&] { return sawStop.load() && window.isNull(); }));
    EXPECT_EQ(notifyLog(), "") << "no cancel question";
    HideWait();
}

TEST_F(ClosingFrameworkTest, StopAllServesQuestionsAndNamesWorkersThatWillNotStop) {
    // Stops at its check point, but first asks the main thread something: a blocking wait for the
    // workers would never let that answer come.
    std::atomic<bool> askerStarted{false}, askerAnswered{false};
    RunThread(
        [&] {
            askerStarted = true;
            while (TThreadEx::Current()->CheckPoint())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&] { askerAnswered = true; }, Qt::BlockingQueuedConnection);
        },
        false);
    // Ignores every stop until the test lets it go.
    std::atomic<bool> stubbornStarted{false}, letGo{false};
    QPointer<TThreadEx> stubborn = RunThread(
        [&] {
            stubbornStarted = true;
            while (!letGo)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        false);
    stubborn->setObjectName(QStringLiteral("Inatçı iş"));
    ASSERT_TRUE(SpinEventsUntil([&] { return askerStarted && stubbornStarted; }));

    const QStringList stuck = TThreadMgr::instance().StopAll(std::chrono::milliseconds(300));
    EXPECT_TRUE(askerAnswered);
    EXPECT_EQ(stuck, QStringList{QStringLiteral("Inatçı iş")});

    letGo = true;
    EXPECT_TRUE(SpinEventsUntil([&] { return stubborn.isNull(); }));
}

// Once the application has quit, every nested exec() returns at once: the wait for a job must then
// block on events rather than loop.
TEST_F(ClosingFrameworkTest, WaitingForAJobAfterTheApplicationQuitDoesNotSpin) {
    std::atomic<bool> release{false}, jobEnded{false};
    int wakeUps = 0;
    double cpuAtQuit = 0;
    QMetaObject::Connection counting;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QCoreApplication::quit();
            cpuAtQuit = MainThreadCpuSeconds();
            counting = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                        [&wakeUps] { ++wakeUps; });
            std::thread([&release] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                release = true;
            }).detach();
        });
        RunThread(
            [&] {
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                jobEnded = true;
            },
            true);
    });
    QApplication::exec();
    const double cpu = MainThreadCpuSeconds() - cpuAtQuit;
    QObject::disconnect(counting);
    EXPECT_TRUE(jobEnded) << "the wait lasted until the job returned";
    EXPECT_LT(wakeUps, 100) << "no event loop turning over and over";
    EXPECT_LT(cpu, 0.25) << "no loop around an exec() that returns at once";
}

TEST(DialogHold, HeldQuestionsWaitForTheReleaseThenTakeTheDefault) {
    test::TempDir dir;
    test::EnvGuard notify("TELVARAN_NOTIFY_LOG", (dir / "notify.log").c_str());
    test::EnvGuard hold("TELVARAN_DIALOGS", "hold");
    InstallDialogRelease();
    ASSERT_TRUE(DialogsHeldMode());
    std::atomic<bool> released{false};
    QTimer::singleShot(200, [&released] {
        released = true;
        ::raise(SIGUSR1);
    });
    TTaskDialogEx dialog;
    dialog.SetTitle(QStringLiteral("Yedeklensin mi ?"));
    dialog.SetButtons({TTaskButton::tbYes, TTaskButton::tbNo});
    dialog.SetDefaultButton(TTaskButton::tbNo);
    EXPECT_EQ(dialog.Execute(), TTaskButton::tbNo);
    EXPECT_TRUE(released) << "answered only after the release";
    EXPECT_NE(dir.read("notify.log").find("Yedeklensin mi ?\t\tNo"), std::string::npos);

    // Released for good: later questions answer at once.
    EXPECT_EQ(dialog.Execute(), TTaskButton::tbNo);
}

} // namespace
} // namespace telvaran
