// The security-code step on a real browser: the captcha page is shown before the prompt opens and
// the prompt's reload shows it again in the run's window.
#include "BrowserTestLaunch.h"
#include "BrowserTestSite.h"

#include "framework/Threads.h"
#include "govsites/BrowserSecurityCode.h"
#include "govsites/BrowserSession.h"
#include "govsites/SecurityCode.h"
#include "support/qt/EventWait.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

TEST(BrowserSecurityCode, TheCaptchaPageIsShownFirstAndReloadedOnRequest) {
    test::BrowserTestSite site;
    ASSERT_TRUE(site.running());
    TBrowserSession session(test::TestLaunch(), [] { return false; });
    ASSERT_TRUE(session.OpenBrowser());
    const QString captcha = site.url(u"/token.html?resim=1"_s);
    const auto shown = [&] { return site.requests(u"/token.html?resim=1"_s).size(); };

    qsizetype shownWhenAsked = 0;
    bool reloaded = false;
    SetSecurityCodePrompt([&](TSecurityCodeRequest& request) {
        shownWhenAsked = shown();
        request.ReloadCaptcha();
        reloaded = test::SpinEventsUntil([&] { return shown() == 2; });
        return u"9XK2"_s;
    });
    QString code;
    // The run's worker asks; the browser is used from that thread only meanwhile.
    RunThread([&] { code = AskSecurityCode(session, 1, captcha); }, true);
    SetSecurityCodePrompt({});

    EXPECT_EQ(shownWhenAsked, 1);
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(code, u"9XK2"_s);
    EXPECT_EQ(session.ExecuteScript({}, u"return location.href;"_s).toString(), captcha);
}

} // namespace
} // namespace telvaran
