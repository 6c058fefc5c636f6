#include "framework/Threads.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QPointer>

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

void TThreadMgr::StopAll() {
    QList<QPointer<QThread>> threads;
    {
        QMutexLocker lock(&fLock);
        for (QThread* thread : fThreadList)
            threads.append(thread);
    }
    for (const QPointer<QThread>& thread : threads) {
        if (!thread)
            continue;
        thread->requestInterruption();
        thread->quit(); // threads that run an event loop
        if (auto* worker = qobject_cast<TThreadEx*>(thread.data())) {
            worker->CleanUp();
            if (!thread)
                continue;
            worker->MarkTerminated(); // also wakes a job paused at a check point
        }
        if (thread != QThread::currentThread())
            thread->wait();
    }
}

TThreadEx* LastThread() {
    return gLastThread.load();
}

void ClearLastThread() {
    gLastThread.store(nullptr);
}

TThreadEx* RunThread(TThreadEx::TJob Job, bool WaitForThread) {
    auto* worker = new TThreadEx(std::move(Job), WaitForThread);
    gLastThread.store(worker);
    if (!WaitForThread) {
        worker->start();
        return worker;
    }
    // Keeps the worker alive for the whole wait, even if it ends inside a nested wait.
    worker->Hold();
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // exec() may also end because the application quits; the caller's data must outlive the
    // job, so the wait goes on until the job has returned.
    while (!worker->isFinished())
        loop.exec();
    worker->Release();
    return worker;
}

} // namespace telvaran
