/*
 * Loads the captcha page in the session's window and then asks the user for the code, passing the
 * loader along so that the page can be shown again.
 */
#include "govsites/BrowserSecurityCode.h"

#include "govsites/BrowserSession.h"
#include "govsites/SecurityCode.h"

namespace telvaran {

QString AskSecurityCode(TBrowserSession& Browser, int Kind, const QString& CaptchaAddress) {
    // The parameter hides the function of the same name, hence the qualified call.
    const QString address = CaptchaAddress.isEmpty() ? telvaran::CaptchaAddress(Kind) : CaptchaAddress;
    const auto show = [&Browser](const QString& Address) {
        if (!Address.isEmpty() && Browser.Navigate2(Address))
            Browser.WaitForBrowser();
    };
    show(address);
    if (Browser.Cancelled())
        return {};
    return AskSecurityCode(TSecurityCodeAsk{Kind, address, show});
}

} // namespace telvaran
