#pragma once

#include <QString>

namespace telvaran {

class TBrowserSession;

// The security-code step of a site login: the run's main window shows the kind's captcha page (or
// the address given), then the user is asked (SecurityCode.h); "Yenile" and F5 load that page
// again in the same window. Returns the code; empty when none was given or the run was cancelled,
// and the script ends.
QString AskSecurityCode(TBrowserSession& Browser, int Kind, const QString& CaptchaAddress = {});

} // namespace telvaran
