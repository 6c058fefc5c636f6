#pragma once

#include <QList>
#include <QStringList>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace telvaran {

// A worker thread for one job. It registers itself with TThreadMgr when made, removes itself when
// freed, and frees itself (deleteLater on the thread that made it, normally the main thread) once
// its thread has ended and nobody waits on it any more.
//
// The job captures the caller's data (usually by reference). The caller keeps that data alive until
// the job has returned; RunThread with waiting guarantees it, because it returns only after the
// worker's thread has ended.
//
// Jobs look at the pause and terminated marks at their check points:
//     while (moreWork) { if (!TThreadEx::Current()->CheckPoint()) return; ... }
class TThreadEx : public QThread {
    Q_OBJECT
public:
    using TJob = std::function<void()>;
    using TCleanUp = std::function<void(TThreadEx&)>;

    // Made without running; start() runs it. Make it on a thread with an event loop, or it
    // never frees itself.
    explicit TThreadEx(TJob Job, bool WaitForThread = false, QObject* Parent = nullptr);
    ~TThreadEx() override;

    bool WaitForThread() const { return fWaitForThread; }

    // The clean-up handler runs exactly once per worker: after the job, or at a cancel or at
    // program end, whichever comes first. A job may install it from its own thread.
    void SetOnCleanUp(TCleanUp Handler);
    void CleanUp();
    bool CleanUpDone() const { return fCleanUpDone.load(); }

    // Terminated: the job ended, or was cancelled and must return at its next check point.
    void MarkTerminated();
    bool IsTerminated() const;

    // Pause requests are honoured at check points only.
    void RequestPause();
    void Resume();
    bool PauseRequested() const;
    // Blocks while a pause is requested; false once the worker is terminated (the job returns).
    bool CheckPoint();

    // The worker whose job runs on the calling thread, or null.
    static TThreadEx* Current();

    // A starter that waits keeps the worker alive between Hold and Release (main thread only).
    void Hold();
    void Release();

protected:
    void run() override;
    // The job; subclasses of other modules may override it instead of passing one.
    virtual void Execute();

private:
    void OnFinished();
    void FreeWhenUnused();

    TJob fJob;
    const bool fWaitForThread;

    mutable std::mutex fLock;
    std::condition_variable fChanged;
    TCleanUp fOnCleanUp;
    bool fPaused = false;
    bool fTerminated = false;

    std::atomic<bool> fCleanUpDone{false};
    int fHolds = 0;      // main thread only
    bool fEnded = false; // main thread only: the finished signal has arrived
};

// The process-wide list of live workers. Workers of other modules register here too (any
// QThread); StopAll ends them at program end.
class TThreadMgr {
public:
    static TThreadMgr& instance();

    void AddThread(QThread* Thread); // ignored when already listed
    void ReMoveThread(QThread* Thread);
    bool Contains(QThread* Thread) const;
    int Count() const;

    // For each listed worker: request stop (interruption, event-loop quit), run its clean-up and
    // mark it terminated (TThreadEx). Does not wait. Main thread.
    void CancelAll();
    // CancelAll, then waits for the workers' threads to end, at most `Limit` in all, serving the
    // main thread's events meanwhile (a job may be waiting for an answer from it). Returns the names
    // (object name, else class name) of the workers still running after the limit. Main thread; a
    // registered thread must leave the list before it is destroyed.
    QStringList StopAll(std::chrono::milliseconds Limit = std::chrono::seconds(10));

private:
    TThreadMgr() = default;
    mutable QMutex fLock;
    QList<QThread*> fThreadList;
};

// The worker most recently started by RunThread; null once that worker is freed or HideWait ran.
// The wait window's cancel acts on it. A job that installs its clean-up uses TThreadEx::Current()
// instead: a nested RunThread may have started a newer worker meanwhile.
TThreadEx* LastThread();
void ClearLastThread();

// Runs the job on a new worker, which becomes the last worker. Without waiting, returns at once
// (the worker frees itself when it ends; keep a QPointer to use it later). With waiting, runs a
// nested event loop until the job has returned, so windows, timers and further commands keep
// working; such waits may nest. Main thread only. Returns the worker; after a wait it may be freed
// as soon as control returns to an event loop.
TThreadEx* RunThread(TThreadEx::TJob Job, bool WaitForThread);

// Starts a worker made by the caller (a TThreadEx subclass) and waits for it as RunThread does,
// in a nested event loop. The worker may be freed as soon as control returns to an event loop.
void StartAndWait(TThreadEx* Worker);

} // namespace telvaran
