/*
 * Gives the site scripts their browser launch, pauses that end early on cancellation, and a
 * maximised window. The launch function is guarded by a mutex and the pause percentage is atomic,
 * so both can be changed while workers run.
 */
#include "govsites/SiteRun.h"

#include "framework/Threads.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace telvaran {

namespace {

std::mutex gLaunchLock;
std::function<TBrowserLaunch()> gLaunch;
std::atomic<int> gPausePercent{100};

bool WorkerStopped() {
    TThreadEx* worker = TThreadEx::Current();
    return worker && !worker->CheckPoint();
}

} // namespace

TBrowserLaunch SiteBrowserLaunch() {
    std::lock_guard lock(gLaunchLock);
    // gLaunch runs with the lock held, so it must not call either launch function here.
    return gLaunch ? gLaunch() : TBrowserLaunch::FromInstallConfig(TBrowserMode::Visible);
}

void SetSiteBrowserLaunch(std::function<TBrowserLaunch()> Launch) {
    std::lock_guard lock(gLaunchLock);
    gLaunch = std::move(Launch);
}

bool SitePause(int Ms, bool Scaled) {
    // Multiplied in 64 bits: 3000 ms at 50 percent gives 1500.
    const qint64 length = Scaled ? qint64(Ms) * gPausePercent.load() / 100 : Ms;
    QElapsedTimer elapsed;
    elapsed.start();
    // Tested before the time, so even a pause of length 0 reports a cancelled worker.
    while (!WorkerStopped()) {
        const qint64 left = length - elapsed.elapsed();
        if (left <= 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 20)));
    }
    return false;
}

void SetSitePausePercent(int Percent) { gPausePercent = std::max(0, Percent); }

void ShowMaximized(TBrowserSession& Browser) {
    if (!Browser.UseFrame({}))
        return;
    try {
        Browser.Client()->MaximizeWindow();
    } catch (const WebDriverError&) {
        // Headless or without a window manager: nothing to maximise in.
    }
}

} // namespace telvaran
