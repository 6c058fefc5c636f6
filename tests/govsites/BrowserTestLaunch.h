#pragma once

// How the browser tests start their browser: headless unless asked otherwise, no proxy, no name
// look-ups: a test browser speaks to 127.0.0.1 only.
#include "govsites/BrowserSession.h"

namespace telvaran::test {

inline TBrowserLaunch TestLaunch(TBrowserMode Mode = TBrowserMode::Headless) {
    TBrowserLaunch launch;
    launch.Mode = Mode;
    launch.Browser = "chromium";
    launch.WebDriver = "chromedriver";
    launch.ExtraArguments = {QStringLiteral("--no-proxy-server"),
                             QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1")};
    if (Mode != TBrowserMode::Headless)
        launch.ExtraArguments << QStringLiteral("--headless=new");
    return launch;
}

} // namespace telvaran::test
