#include "framework/Threads.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QPointer>
#include <QTimer>

namespace telvaran {

namespace {

std::atomic<TThreadEx*> gLastThread{nullptr};
thread_local TThreadEx* tCurrent = nullptr;

} // namespace

TThreadEx::TThreadEx(TJob Job, bool WaitForThread, QObject* Parent)
    : QThread(Parent), fJob(std::move(Job)), fWaitForThread(WaitForThread) {
    // Queued to this object's own thread: the worker is freed where it was made.
    connect(this, &QThread::finished, this, &TThreadEx::OnFinished);
    TThreadMgr::instance().AddThread(this);
}

TThreadEx::~TThreadEx() {
    if (isRunning()) { // freed by force (a parent going away): never leave the job running
        MarkTerminated();
        wait();
    }
    TThreadMgr::instance().ReMoveThread(this);
    TThreadEx* self = this;
    gLastThread.compare_exchange_strong(self, nullptr);
}

void TThreadEx::SetOnCleanUp(TCleanUp Handler) {
    std::lock_guard lock(fLock);
    fOnCleanUp = std::move(Handler);
}

void TThreadEx::CleanUp() {
    if (fCleanUpDone.exchange(true))
        return;
    TCleanUp handler;
    {
        std::lock_guard lock(fLock);
        handler = fOnCleanUp;
    }
    if (handler)
        handler(*this);
}

void TThreadEx::MarkTerminated() {
    {
        std::lock_guard lock(fLock);
        fTerminated = true;
    }
    fChanged.notify_all();
}

bool TThreadEx::IsTerminated() const {
    std::lock_guard lock(fLock);
    return fTerminated;
}

void TThreadEx::RequestPause() {
    std::lock_guard lock(fLock);
    fPaused = true;
}

void TThreadEx::Resume() {
    {
        std::lock_guard lock(fLock);
        fPaused = false;
    }
    fChanged.notify_all();
}

bool TThreadEx::PauseRequested() const {
    std::lock_guard lock(fLock);
    return fPaused;
}

bool TThreadEx::CheckPoint() {
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return !fPaused || fTerminated; });
    return !fTerminated;
}

TThreadEx* TThreadEx::Current() {
    return tCurrent;
}

void TThreadEx::Hold() {
    ++fHolds;
}

void TThreadEx::Release() {
    --fHolds;
    FreeWhenUnused();
}

void TThreadEx::run() {
    tCurrent = this;
    if (!IsTerminated()) {
        try {
            Execute();
        } catch (...) {
            // A job handles its own errors; one that escapes must not take the program down.
        }
        CleanUp();
        MarkTerminated();
    }
    tCurrent = nullptr;
}

void TThreadEx::Execute() {
    if (fJob)
        fJob();
}

void TThreadEx::OnFinished() {
    fEnded = true;
    FreeWhenUnused();
}

void TThreadEx::FreeWhenUnused() {
    if (fEnded && fHolds == 0)
        deleteLater();
}

TThreadMgr& TThreadMgr::instance() {
    static TThreadMgr mgr;
    return mgr;
}

void TThreadMgr::AddThread(QThread* Thread) {
    QMutexLocker lock(&fLock);
    if (Thread && !fThreadList.contains(Thread))
        fThreadList.append(Thread);
}

void TThreadMgr::ReMoveThread(QThread* Thread) {
    QMutexLocker lock(&fLock);
    fThreadList.removeAll(Thread);
}

bool TThreadMgr::Contains(QThread* Thread) const {
    QMutexLocker lock(&fLock);
    return fThreadList.contains(Thread);
}

int TThreadMgr::Count() const {
    QMutexLocker lock(&fLock);
    return static_cast<int>(fThreadList.size());
}

namespace {

QList<QPointer<QThread>> listedThreads(const QList<QThread*>& list) {
    QList<QPointer<QThread>> threads;
    for (QThread* thread : list)
        threads.append(thread);
    return threads;
}

} // namespace

void TThreadMgr::CancelAll() {
    QList<QPointer<QThread>> threads;
    {
        QMutexLocker lock(&fLock);
        threads = listedThreads(fThreadList);
    }
    for (const QPointer<QThread>& thread : threads) {
        if (!thread)
            continue;
        thread->requestInterruption();
        thread->quit(); // threads that run an event loop
        if (auto* worker = qobject_cast<TThreadEx*>(thread.data())) {
            worker->CleanUp();
            if (thread)
                worker->MarkTerminated(); // also wakes a job paused at a check point
        }
    }
}

QStringList TThreadMgr::StopAll(std::chrono::milliseconds Limit) {
    CancelAll();
    QList<QPointer<QThread>> threads;
    {
        QMutexLocker lock(&fLock);
        threads = listedThreads(fThreadList);
    }
    const auto running = [&threads] {
        for (const QPointer<QThread>& thread : threads)
            if (thread && thread != QThread::currentThread() && thread->isRunning())
                return true;
        return false;
    };
    if (running()) {
        // An event loop, not a blocking wait: a job may be waiting for the main thread to answer.
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        for (const QPointer<QThread>& thread : threads)
            if (thread)
                QObject::connect(thread.data(), &QThread::finished, &loop, [&loop, &running, thread] {
                    // Sent just before the thread is done; it is done a moment later.
                    if (thread)
                        thread->wait();
                    if (!running())
                        loop.quit();
                });
        limit.start(Limit);
        if (running())
            loop.exec();
    }
    QStringList stuck;
    for (const QPointer<QThread>& thread : threads) {
        if (!thread || thread == QThread::currentThread())
            continue;
        if (thread->isRunning())
            stuck.append(thread->objectName().isEmpty() ? QString::fromLatin1(thread->metaObject()->className())
                                                        : thread->objectName());
    }
    return stuck;
}

TThreadEx* LastThread() {
    return gLastThread.load();
}

void ClearLastThread() {
    gLastThread.store(nullptr);
}

void StartAndWait(TThreadEx* worker) {
    // Keeps the worker alive for the whole wait, even if it ends inside a nested wait.
    worker->Hold();
    QEventLoop loop;
    bool ended = false;
    QObject::connect(worker, &QThread::finished, &loop, [&loop, &ended] {
        ended = true;
        loop.quit();
    });
    worker->start();
    // exec() may also end because the application quits, and then returns at once each time; the
    // caller's data must outlive the job, so the wait goes on, blocking until events arrive.
    while (!ended)
        if (loop.exec() != 0 && !ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker->wait(); // finished is sent just before the thread is done
    worker->Release();
}

TThreadEx* RunThread(TThreadEx::TJob Job, bool WaitForThread) {
    auto* worker = new TThreadEx(std::move(Job), WaitForThread);
    gLastThread.store(worker);
    if (!WaitForThread) {
        worker->start();
        return worker;
    }
    StartAndWait(worker);
    return worker;
}

} // namespace telvaran
