/*
 * Tests running jobs on worker threads: RunThread starts a TThreadEx and, when asked to wait,
 * keeps dispatching the main thread's events until the job ends. TThreadMgr lists the workers, and
 * LastThread gives the newest one until it is freed or cleared. A finished worker is freed through
 * the event loop, so tests watch it with a QPointer and spin events until that turns null. Jobs
 * capture test locals by reference, so a test must see its worker end before it returns.
 */
#include "framework/Threads.h"

#include "support/qt/EventWait.h"

#include <QCoreApplication>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace telvaran {
namespace {

using test::SpinEventsUntil;

// Worker-side wait for a flag set by the test; the limit only turns a hang into a failure.
bool SpinUntil(const std::atomic<bool>& Flag) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Flag.load()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Queued even when called from the main thread itself, so the call runs only when that thread next
// dispatches events, which in these tests happens inside a RunThread wait.
void PostToMainLoop(std::function<void()> Call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(Call), Qt::QueuedConnection);
}

TEST(RunThreadTest, WaitingDispatchesQueuedEventsAndReturnsAfterTheJob) {
    std::atomic<bool> queuedRan{false};
    bool sawQueued = false;
    QThread* jobThread = nullptr;
    TThreadEx* current = nullptr;
    PostToMainLoop([&] { queuedRan = true; });

    // The job can only end once the main thread has dispatched the queued call during the wait.
    TThreadEx* worker = RunThread(
        [&] {
            jobThread = QThread::currentThread();
            current = TThreadEx::Current();
            // False here means the wait did not dispatch events and the limit ran out.
            sawQueued = SpinUntil(queuedRan);
        },
        true);

    // The plain locals can be read now because the worker that wrote them has finished. The raw
    // worker pointer holds only until events are dispatched again, as that may free it.
    EXPECT_TRUE(sawQueued);
    EXPECT_TRUE(worker->isFinished());
    EXPECT_EQ(current, worker);
    EXPECT_NE(jobThread, QThread::currentThread());
    // Current() belongs to the calling thread, and the main thread is no worker.
    EXPECT_EQ(TThreadEx::Current(), nullptr);
    EXPECT_TRUE(worker->IsTerminated());
    EXPECT_TRUE(worker->WaitForThread());
}

// A second command arrives while the first waits: the inner wait runs inside the outer one.
TEST(RunThreadTest, NestedWaitOuterWorkerOutlivesInner) {
    std::atomic<bool> releaseOuter{false};
    std::atomic<bool> outerDone{false}, innerDone{false};
    bool innerReturned = false;
    bool outerDoneWhenInnerReturned = true;
    TThreadEx* innerWorker = nullptr;

    // Runs inside the outer wait, which begins further down, and starts a second wait there. The
    // inner job ends first; its RunThread must return although the outer worker is still busy.
    PostToMainLoop([&] {
        innerWorker = RunThread([&] { innerDone = true; }, true);
        innerReturned = true;
        // Copied at this moment, since outerDone turns true later; the check below needs the value
        // from when the inner wait ended.
        outerDoneWhenInnerReturned = outerDone;
        EXPECT_EQ(LastThread(), innerWorker);
        // Only after the inner wait has ended does the outer job get its go-ahead.
        PostToMainLoop([&] { releaseOuter = true; });
    });
    TThreadEx* outerWorker = RunThread(
        [&] {
            SpinUntil(releaseOuter);
            outerDone = true;
        },
        true);

    EXPECT_TRUE(innerReturned);
    EXPECT_TRUE(innerDone);
    EXPECT_FALSE(outerDoneWhenInnerReturned);
    EXPECT_TRUE(outerDone);
    EXPECT_TRUE(outerWorker->isFinished());
}

// The outer worker ends while the inner wait still runs; the outer wait must not miss its end.
TEST(RunThreadTest, NestedWaitOuterWorkerEndsFirst) {
    std::atomic<bool> innerStarted{false}, releaseInner{false};
    bool innerReturned = false;
    bool outerFinishedWhenInnerReturned = false;
    QPointer<TThreadEx> outer;

    // Order of events: the outer wait runs this call, the inner job sets innerStarted, the outer
    // job ends, its finished signal sets releaseInner, and only then can the inner job end. The
    // outer wait's end therefore arrives while the inner wait is running.
    PostToMainLoop([&] {
        // The inner worker does not exist yet, so the newest one is the outer.
        outer = LastThread();
        // Queued after the outer wait's own quit, so the inner job ends only once that has arrived.
        QObject::connect(outer, &QThread::finished, QCoreApplication::instance(),
                         [&] { releaseInner = true; });
        RunThread(
            [&] {
                innerStarted = true;
                SpinUntil(releaseInner);
            },
            true);
        innerReturned = true;
        // Tests the pointer before using it, so a worker freed too early shows up as a failure and
        // not as a crash.
        outerFinishedWhenInnerReturned = outer && outer->isFinished();
    });
    RunThread([&] { SpinUntil(innerStarted); }, true);

    EXPECT_TRUE(innerReturned);
    EXPECT_TRUE(releaseInner);
    EXPECT_TRUE(outerFinishedWhenInnerReturned);
}

TEST(RunThreadTest, WithoutWaitingReturnsAtOnceAndWorkerFreesItself) {
    std::atomic<bool> release{false}, done{false};
    QPointer<TThreadEx> worker = RunThread(
        [&] {
            SpinUntil(release);
            done = true;
        },
        false);

    ASSERT_TRUE(worker);
    EXPECT_FALSE(done);
    // The job cannot have ended, because release is set further down by this same thread; the
    // answer for a running worker is false.
    EXPECT_FALSE(worker->WaitForThread());
    EXPECT_EQ(LastThread(), worker.data());
    EXPECT_TRUE(TThreadMgr::instance().Contains(worker.data()));
    // The QPointer turns null when the worker is freed, so its address is kept for the last check.
    // It serves only for comparison and must not be dereferenced after that.
    QThread* raw = worker.data();

    release = true;
    // Spinning is needed for more than the job's end: the freeing itself depends on the main
    // thread dispatching events.
    ASSERT_TRUE(SpinEventsUntil([&] { return worker.isNull(); }));
    EXPECT_TRUE(done);
    EXPECT_EQ(LastThread(), nullptr);
    EXPECT_FALSE(TThreadMgr::instance().Contains(raw));
}

TEST(RunThreadTest, WaitedWorkerIsFreedAfterTheWaitAndLastReferenceCleared) {
    QPointer<TThreadEx> worker = RunThread([] {}, true);
    ASSERT_TRUE(worker); // the starter's hold kept it alive through the wait
    EXPECT_EQ(LastThread(), worker.data());
    ASSERT_TRUE(SpinEventsUntil([&] { return worker.isNull(); }));
    EXPECT_EQ(LastThread(), nullptr);
}

TEST(RunThreadTest, LastReferenceOfANewerWorkerSurvivesFreeingAnOlderOne) {
    std::atomic<bool> release{false};
    // Both jobs wait on one flag, so they overlap and may be freed in either order. LastThread
    // moves to the newer worker as soon as that is started.
    QPointer<TThreadEx> older = RunThread([&] { SpinUntil(release); }, false);
    QPointer<TThreadEx> newer = RunThread([&] { SpinUntil(release); }, false);
    EXPECT_EQ(LastThread(), newer.data());
    release = true;
    ASSERT_TRUE(SpinEventsUntil([&] { return older.isNull() && newer.isNull(); }));
    EXPECT_EQ(LastThread(), nullptr);
}

TEST(RunThreadTest, ClearLastThreadDropsTheReferenceOnly) {
    std::atomic<bool> release{false};
    QPointer<TThreadEx> worker = RunThread([&] { SpinUntil(release); }, false);
    ClearLastThread();
    EXPECT_EQ(LastThread(), nullptr);
    // The worker itself is untouched and still has to be released and freed below.
    EXPECT_TRUE(worker);
    release = true;
    ASSERT_TRUE(SpinEventsUntil([&] { return worker.isNull(); }));
}

TEST(RunThreadTest, EscapingExceptionEndsTheJobAndStillCleansUp) {
    int cleanUps = 0;
    TThreadEx* worker = RunThread(
        [&] {
            TThreadEx::Current()->SetOnCleanUp([&](TThreadEx&) { ++cleanUps; });
            // An exception that left a thread's function would end the whole process, so the
            // worker has to catch it and still run the clean-up.
            throw std::runtime_error("job failed");
        },
        true);
    EXPECT_TRUE(worker->isFinished());
    EXPECT_EQ(cleanUps, 1);
}

TEST(ThreadExTest, CleanUpRunsOnceAtTheEndAndGetsItsWorker) {
    int cleanUps = 0;
    TThreadEx* sender = nullptr;
    TThreadEx* worker = RunThread(
        [&] {
            // Set from within the job, before it ends, so the handler is in place when the worker
            // cleans up.
            TThreadEx::Current()->SetOnCleanUp([&](TThreadEx& w) {
                ++cleanUps;
                sender = &w;
            });
        },
        true);
    EXPECT_EQ(cleanUps, 1);
    EXPECT_EQ(sender, worker);
    EXPECT_TRUE(worker->CleanUpDone());
    worker->CleanUp(); // a late cancel or program end finds it done
    EXPECT_EQ(cleanUps, 1);
}

TEST(ThreadExTest, CancelledJobReturnsAtItsCheckPointAndCleanUpRunsOnce) {
    // Atomic, because the clean-up may be run by this thread's CleanUp() call as well as by the
    // worker at its end.
    std::atomic<int> cleanUps{0};
    std::atomic<bool> started{false};
    std::atomic<bool> stoppedAtCheckPoint{false};
    QPointer<TThreadEx> worker = RunThread(
        [&] {
            TThreadEx::Current()->SetOnCleanUp([&](TThreadEx&) { ++cleanUps; });
            started = true;
            while (TThreadEx::Current()->CheckPoint())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stoppedAtCheckPoint = true;
        },
        false);
    // Waits until the handler is set; a CleanUp() before that would find nothing to run.
    ASSERT_TRUE(SpinEventsUntil([&] { return started.load(); }));

    // What the wait window does on "Yes".
    worker->RequestPause();
    worker->CleanUp();
    // Marked before Resume, so that the job wakes to a CheckPoint that returns false and leaves
    // its loop. Resumed unmarked, it could run on after its clean-up.
    worker->MarkTerminated();
    worker->Resume();

    ASSERT_TRUE(SpinEventsUntil([&] { return worker.isNull(); }));
    EXPECT_TRUE(stoppedAtCheckPoint);
    // The worker's own end must not repeat the clean-up that was called from here.
    EXPECT_EQ(cleanUps, 1);
}

struct PauseCase {
    const char* name;
    bool terminate; // end the pause by cancelling instead of resuming
    bool expectedCheckPoint;
};

class CheckPointTest : public ::testing::TestWithParam<PauseCase> {};

TEST_P(CheckPointTest, PausedJobWaitsAtCheckPoint) {
    std::atomic<bool> reached{false}, passed{false}, result{false};
    // Built by hand instead of through RunThread, so that the pause can be requested before the
    // thread starts and the first check point is sure to meet it.
    auto* worker = new TThreadEx([&] {
        reached = true;
        result = TThreadEx::Current()->CheckPoint();
        passed = true;
    });
    QPointer<TThreadEx> guard(worker);
    worker->RequestPause();
    EXPECT_TRUE(worker->PauseRequested());
    worker->start();
    ASSERT_TRUE(SpinEventsUntil([&] { return reached.load(); }));
    test::FlushPostedEvents();
    EXPECT_FALSE(passed); // held at the check point while the pause is on

    // Either way ends the pause; what differs is CheckPoint's answer, true after Resume and false
    // after MarkTerminated, which tells the job whether to go on.
    if (GetParam().terminate)
        worker->MarkTerminated();
    else
        worker->Resume();
    ASSERT_TRUE(SpinEventsUntil([&] { return guard.isNull(); }));
    EXPECT_TRUE(passed);
    EXPECT_EQ(result.load(), GetParam().expectedCheckPoint);
}

INSTANTIATE_TEST_SUITE_P(EndOfPause, CheckPointTest,
                         ::testing::Values(PauseCase{"Resumed", false, true},
                                           PauseCase{"Cancelled", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThreadExTest, WorkerTerminatedBeforeStartDoesNotRunItsJob) {
    bool ran = false;
    int cleanUps = 0;
    auto* worker = new TThreadEx([&] { ran = true; });
    worker->SetOnCleanUp([&](TThreadEx&) { ++cleanUps; });
    QPointer<TThreadEx> guard(worker);
    worker->MarkTerminated();
    // Still started, because the worker is freed after its thread ends. The thread skips the job,
    // and with no job run the clean-up is not called either.
    worker->start();
    ASSERT_TRUE(SpinEventsUntil([&] { return guard.isNull(); }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(cleanUps, 0);
}

TEST(ThreadMgrTest, AddingTwiceListsOnce) {
    QThread plain;
    auto& mgr = TThreadMgr::instance();
    // The manager is shared by the whole process, so the count is compared with its value before
    // the test and not with zero.
    const int before = mgr.Count();
    mgr.AddThread(&plain);
    mgr.AddThread(&plain);
    EXPECT_EQ(mgr.Count(), before + 1);
    // One removal must be enough after two additions. It also has to happen before the local
    // thread object goes out of scope, or the list would keep a dead pointer.
    mgr.ReMoveThread(&plain);
    EXPECT_FALSE(mgr.Contains(&plain));
    EXPECT_EQ(mgr.Count(), before);
}

TEST(ThreadMgrTest, WorkerListedFromCreationUntilFreed) {
    // Listed by its construction alone: neither RunThread nor AddThread is called here.
    auto* worker = new TThreadEx([] {});
    QPointer<TThreadEx> guard(worker);
    EXPECT_TRUE(TThreadMgr::instance().Contains(worker));
    worker->start();
    ASSERT_TRUE(SpinEventsUntil([&] { return guard.isNull(); }));
    EXPECT_FALSE(TThreadMgr::instance().Contains(worker));
}

// Covers three kinds of worker at once: one paused at a check point, one that ends only through
// its clean-up, and a plain QThread that has neither.
TEST(ThreadMgrTest, StopAllEndsEveryListedWorker) {
    auto& mgr = TThreadMgr::instance();

    // Paused at a check point: StopAll's terminated mark must wake it.
    std::atomic<int> pausedCleanUps{0};
    std::atomic<bool> pausedStarted{false}, pausedReturned{false};
    QPointer<TThreadEx> paused = RunThread(
        [&] {
            TThreadEx::Current()->SetOnCleanUp([&](TThreadEx&) { ++pausedCleanUps; });
            pausedStarted = true;
            while (TThreadEx::Current()->CheckPoint())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pausedReturned = true;
        },
        false);
    ASSERT_TRUE(SpinEventsUntil([&] { return pausedStarted.load(); }));
    // Requested once the job is in its loop, so its next CheckPoint holds it there.
    paused->RequestPause();

    // Ignores check points and returns only once its clean-up has run: StopAll waits for it.
    std::atomic<bool> stubbornStarted{false}, stubbornReleased{false}, stubbornReturned{false};
    QPointer<TThreadEx> stubborn = RunThread(
        [&] {
            // The clean-up is what lets this job go, so StopAll has to run it before waiting for
            // the thread; the other way round the wait would last until SpinUntil gives up.
            TThreadEx::Current()->SetOnCleanUp([&](TThreadEx&) { stubbornReleased = true; });
            stubbornStarted = true;
            SpinUntil(stubbornReleased);
            stubbornReturned = true;
        },
        false);
    ASSERT_TRUE(SpinEventsUntil([&] { return stubbornStarted.load(); }));

    // A worker of another module with an event loop of its own.
    QThread plain;
    // A QThread without a run() of its own sits in an event loop and ends only when told to quit.
    plain.start();
    mgr.AddThread(&plain);

    mgr.StopAll();

    // Checked without spinning events first: the jobs must have returned by the time StopAll does.
    EXPECT_TRUE(pausedReturned);
    EXPECT_EQ(pausedCleanUps, 1);
    EXPECT_TRUE(stubbornReturned);
    EXPECT_TRUE(plain.isFinished());
    EXPECT_TRUE(!paused || paused->IsTerminated()) << "freed once ended, or marked";
    // The object lives on the stack and is not freed by the manager, so it is taken off the list
    // by hand before it goes.
    mgr.ReMoveThread(&plain);

    // StopAll ends the threads, but freeing the workers may still need the event loop. The count
    // is checked again afterwards to show that this brings no second clean-up.
    ASSERT_TRUE(SpinEventsUntil([&] { return paused.isNull() && stubborn.isNull(); }));
    EXPECT_EQ(pausedCleanUps, 1);
}

} // namespace
} // namespace telvaran
