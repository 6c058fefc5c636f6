#pragma once

// What the site scripts share around their browser: which browser a run starts, the fixed pauses
// that give a site's own scripts time, and the maximised window.
#include "govsites/BrowserSession.h"

#include <functional>

namespace telvaran {

// The browser of a site command: the installation's programs, a window left open for the user.
// Tests give their own (headless); an empty function restores the installation's.
TBrowserLaunch SiteBrowserLaunch();
void SetSiteBrowserLaunch(std::function<TBrowserLaunch()> Launch);

// Waits Ms milliseconds on the calling worker, scaled as below unless it is a poll interval;
// false as soon as the worker is cancelled.
bool SitePause(int Ms, bool Scaled = true);
// Tests run the scripts' pauses at a percentage of their length (100 by default).
void SetSitePausePercent(int Percent);

// Shows the run's main window maximised; a browser without a window manager stays as it is.
void ShowMaximized(TBrowserSession& Browser);

} // namespace telvaran
