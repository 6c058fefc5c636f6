// The page operations against the stand-in site in headless Chromium. One browser serves the
// suite (a start costs seconds); tests that end or cancel a browser start their own.
#include "BrowserCleanup.h"
#include "BrowserTestLaunch.h"
#include "BrowserTestSite.h"

#include "framework/DataModuleCommon.h"
#include "govsites/BrowserSession.h"
#include "govsites/GovSitesTexts.h"
#include "framework/StringConversions.h"
#include "support/TempDir.h"
#include "support/qt/NotifyLog.h"
#include "support/qt/TestTrayIcon.h"

#include <QThread>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

using test::BrowserTestSite;

using test::TestLaunch;

// Turns a hang into a failure; the waits under test have their own limits where it matters.
constexpr int kLimitMs = 30000;

class BrowserSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sSite = new BrowserTestSite;
        sSession = new TBrowserSession(TestLaunch(), [] { return false; });
        sOpened = sSession->OpenBrowser();
    }
    static void TearDownTestSuite() {
        delete sSession;
        sSession = nullptr;
        delete sSite;
        sSite = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(sSite->running());
        ASSERT_TRUE(sOpened);
        TDataModuleCommon::instance().SetTrayIcon(&fIcon);
        TDataModuleCommon::instance().ShowTrayIcon();
    }
    void TearDown() override {
        TDataModuleCommon::instance().ExpireBalloonHint();
        TDataModuleCommon::instance().SetTrayIcon(nullptr);
    }

    static TBrowserSession& Session() { return *sSession; }
    static QString Url(const QString& path) { return sSite->url(path); }
    static bool Load(const QString& path) { return Session().Navigate2(Url(path)) && Session().WaitForBrowser(); }
    static QString Text(const TBrowserElement& element) { return Session().Property(element, u"textContent"_s).toString(); }
    static QString Script(const QString& script, const TBrowserFrame& frame = {}) {
        return Session().ExecuteScript(frame, script).toString();
    }
    QStringList Balloons() const { return test::NotifyLogBalloons(fDir / "notify.log"); }

    static inline BrowserTestSite* sSite = nullptr;
    static inline TBrowserSession* sSession = nullptr;
    static inline bool sOpened = false;
    test::TempDir fDir;
    test::EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    test::TestTrayIcon fIcon;
};

// The login of a site script: fields set by name, the empty value leaves the site's own, the site's
// javascript: address submits the form, and the browser keeps the cookie of the answer.
TEST_F(BrowserSessionTest, FormFieldsAreSetAndAJavaScriptAddressSubmitsThem) {
    const auto logins = [] {
        QList<test::SiteRequest> posts;
        for (const test::SiteRequest& request : sSite->requests(u"/login"_s))
            if (request.Method == u"POST"_s)
                posts << request;
        return posts;
    };
    const qsizetype before = logins().size();
    ASSERT_TRUE(Load(u"/login.html"_s));
    ASSERT_TRUE(Session().SelectForm(u"loginForm"_s, true));
    EXPECT_TRUE(Session().SetFormField(u"username"_s, u"ayşe öztürk"_s, false, u"KullaniciKodu"_s));
    EXPECT_TRUE(Session().SetFormField(u"password"_s, u"gizli&1=2"_s, true, u"Sifre"_s));
    EXPECT_TRUE(Session().SetFormField(u"donem"_s, QString(), false, u"Donem"_s));
    EXPECT_EQ(Script(u"return document.forms.loginForm.donem.value;"_s), u"2026/11"_s);

    ASSERT_TRUE(Session().Navigate2(u"javascript:girisYap()"_s));
    ASSERT_TRUE(Session().WaitForBrowser());
    EXPECT_FALSE(Session().FindElementById(u"sayfa-1"_s, kLimitMs).IsNull());
    const QList<test::SiteRequest> posts = logins();
    ASSERT_EQ(posts.size(), before + 1);
    EXPECT_EQ(posts.last().Body, "username=ay%C5%9Fe+%C3%B6zt%C3%BCrk&password=gizli%261%3D2&donem=2026%2F11");
    const QList<test::SiteRequest> results = sSite->requests(u"/results?page=1"_s);
    ASSERT_FALSE(results.isEmpty());
    EXPECT_EQ(results.last().Cookie, u"sid=oturum42"_s);
    EXPECT_EQ(Balloons(), QStringList());
}

// A javascript: address with percent-escapes runs the decoded code in the page, which stays.
TEST_F(BrowserSessionTest, AJavaScriptAddressIsDecodedAndRunInThePage) {
    ASSERT_TRUE(Load(u"/token.html"_s));
    ASSERT_TRUE(Session().Navigate2(u"javascript:document.title%3D'y%C3%BCkleme%20tamam'"_s));
    EXPECT_EQ(Script(u"return document.title;"_s), u"yükleme tamam"_s);
    EXPECT_EQ(Script(u"return location.pathname;"_s), u"/token.html"_s);
    // A script error of the page is a failed navigation, not a crash of the run.
    EXPECT_FALSE(Session().Navigate2(u"javascript:tanimsizFonksiyon()"_s));
    EXPECT_TRUE(Session().WaitForBrowser());
}

// A field or form the page does not have is retried for the window and then reported by its caption.
TEST_F(BrowserSessionTest, AMissingFormOrFieldIsReportedAfterTheRetryWindow) {
    ASSERT_TRUE(Load(u"/login.html"_s));
    Session().SetRetryWindowMs(300);
    EXPECT_FALSE(Session().SelectForm(u"yokForm"_s, false));
    ASSERT_TRUE(Session().SelectForm(u"loginForm"_s, false));
    EXPECT_FALSE(Session().SetFormField(u"vergiNo"_s, u"123"_s, false, u"VergiNo"_s));
    Session().SetRetryWindowMs(10000);
    EXPECT_EQ(Balloons(), (QStringList{u"error|Hata|"_s + text(govsites_texts::FormNotSelected),
                                       u"error|Hata|VergiNo sahasına değer ataması yapılamadı !"_s}));
}

TEST_F(BrowserSessionTest, ReadPageTokenGivesTheTokensValueOrNothing) {
    ASSERT_TRUE(Load(u"/token.html"_s));
    EXPECT_EQ(Session().ReadPageToken(), u"t0k-3n%2B"_s);
    ASSERT_TRUE(Load(u"/login.html"_s));
    EXPECT_EQ(Session().ReadPageToken(), QString());
}

// An element that only a frame inside a frame holds is found, in its frame, and can be read.
TEST_F(BrowserSessionTest, AnElementHeldByAFrameIsFoundInItsFrame) {
    ASSERT_TRUE(Load(u"/frames.html"_s));
    const TBrowserElement deep = Session().FindElementById(u"deepTarget"_s, kLimitMs);
    ASSERT_FALSE(deep.IsNull());
    EXPECT_EQ(deep.Frame, (TBrowserFrame{1, 0}));
    EXPECT_EQ(Session().Property(deep, u"value"_s).toString(), u"1234567890"_s);
    const TBrowserElement byTitle = Session().FindElementByTitle(u"Vergi No"_s, kLimitMs);
    EXPECT_EQ(byTitle.Frame, (TBrowserFrame{1, 0}));
    const TBrowserElement menu = Session().FindElementByTitle(u"Beyanname Listesi"_s, kLimitMs);
    EXPECT_EQ(menu.Frame, (TBrowserFrame{0}));
    // Titles compare exactly.
    EXPECT_TRUE(Session().FindElementByTitle(u"vergi no"_s, 200).IsNull());

    const auto main = Session().FrameBrowser({}, 1);
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(Script(u"return document.getElementById('mainText').textContent;"_s, *main), u"ana"_s);
    const auto inner = Session().FrameBrowser(*main, 0);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(Script(u"return location.pathname;"_s, *inner), u"/deep.html"_s);
    EXPECT_FALSE(Session().FrameBrowser({}, 2).has_value());
    EXPECT_FALSE(Session().FrameBrowser(*inner, 0).has_value());
}

// The time-out rule: an empty text and time-out 0 give null without looking, a bound ends the search,
// an element that comes within the bound is found.
TEST_F(BrowserSessionTest, FindElementByIdKeepsItsTimeOutRule) {
    ASSERT_TRUE(Load(u"/late.html?ms=400"_s));
    struct Case {
        const char* Name;
        QString Id;
        int TimeoutMs;
        bool Found;
    } cases[] = {
        {"empty id", QString(), kLimitMs, false},
        {"time-out 0, element to come", u"late"_s, 0, false},
        {"bounded, never there", u"yok"_s, 300, false},
        {"bounded, comes in time", u"late"_s, kLimitMs, true},
        {"time-out 0, element there", u"late"_s, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!Session().FindElementById(c.Id, c.TimeoutMs).IsNull(), c.Found) << c.Name;
}

// A POST navigation sends exactly the bytes given, with their content type and the browser's
// cookie, and the answer becomes the page.
TEST_F(BrowserSessionTest, APostNavigationSendsTheBodyAsGiven) {
    // A login by POST: the site's redirect is followed and its cookie kept.
    ASSERT_TRUE(Load(u"/login.html"_s));
    ASSERT_TRUE(Session().Navigate2(Url(u"/login"_s), "username=a&password=b", QString()));
    ASSERT_TRUE(Session().WaitForBrowser());
    EXPECT_FALSE(Session().FindElementById(u"sayfa-1"_s, kLimitMs).IsNull());
    struct Case {
        const char* Name;
        QByteArray Body;
        QString Headers;
        QString ContentType;
    } cases[] = {
        {"url-encoded UTF-8", "ad=%C5%9Eahin+Ltd&vkn=1234567890&not=a%26b%3Dc&bos=",
         u"Content-Type: application/x-www-form-urlencoded\r\n"_s, u"application/x-www-form-urlencoded"_s},
        {"url-encoded Windows-1254", "ad=%DEahin+%D0+%FD", QString(), u"application/x-www-form-urlencoded"_s},
        {"XML", "<?xml version=\"1.0\"?><a>\xC5\x9E" "ahin &amp; O\xC4\x9Fullar\xC4\xB1</a>",
         u"Content-Type: text/xml; charset=utf-8"_s, u"text/xml; charset=utf-8"_s},
    };
    for (const Case& c : cases) {
        const qsizetype before = sSite->requests(u"/echo"_s).size();
        ASSERT_TRUE(Session().Navigate2(Url(u"/echo?t=1"_s), c.Body, c.Headers)) << c.Name;
        ASSERT_TRUE(Session().WaitForBrowser()) << c.Name;
        const TBrowserElement echoed = Session().FindElementById(u"echoed"_s, kLimitMs);
        ASSERT_FALSE(echoed.IsNull()) << c.Name;
        const QList<test::SiteRequest> posts = sSite->requests(u"/echo"_s);
        ASSERT_EQ(posts.size(), before + 1) << c.Name;
        EXPECT_EQ(posts.last().Method, u"POST"_s) << c.Name;
        EXPECT_EQ(posts.last().Body, c.Body) << c.Name;
        EXPECT_EQ(posts.last().ContentType, c.ContentType) << c.Name;
        EXPECT_EQ(posts.last().Cookie, u"sid=oturum42"_s) << c.Name;
    }
}

// A second window is found by its address with another query string; letter case matters; the
// current window stays as it was.
TEST_F(BrowserSessionTest, FindIEWindowFindsASecondWindowByItsAddressWithoutQuery) {
    ASSERT_TRUE(Load(u"/opener.html"_s));
    const QString main = Session().MainWindow();
    const TBrowserElement link = Session().FindElementById(u"ac"_s, kLimitMs);
    ASSERT_TRUE(Session().Click(link, false));
    QString popup;
    for (int i = 0; i < 400 && popup.isEmpty(); ++i) {
        popup = Session().FindIEWindow(Url(u"/popup.html?baska=1"_s));
        if (popup.isEmpty())
            QThread::msleep(25);
    }
    ASSERT_FALSE(popup.isEmpty());
    EXPECT_NE(popup, main);
    EXPECT_EQ(Session().FindIEWindow(Url(u"/opener.html"_s)), main);
    EXPECT_EQ(Session().FindIEWindow(Url(u"/Popup.html?ref=123&t=now"_s)), QString());
    EXPECT_EQ(Session().FindIEWindow(Url(u"/yok.html"_s)), QString());
    EXPECT_EQ(Script(u"return location.pathname;"_s), u"/opener.html"_s);

    // The found window becomes the one the script drives, and back.
    ASSERT_TRUE(Session().UseWindow(popup));
    EXPECT_EQ(Text(Session().FindElementById(u"popupText"_s, kLimitMs)), u"açılan pencere"_s);
    Session().Client()->CloseWindow();
    ASSERT_TRUE(Session().UseWindow(main));
    EXPECT_EQ(Session().FindIEWindow(Url(u"/popup.html"_s)), QString());
}

// The scratch window is a window of the same browser, used once and closed; the main window goes on.
TEST_F(BrowserSessionTest, TheScratchBrowserIsAWindowOfItsOwnClosedAfterUse) {
    ASSERT_TRUE(Load(u"/token.html"_s));
    const QStringList before = Session().Client()->WindowHandles();
    ASSERT_TRUE(Session().OpenScratchBrowser());
    EXPECT_TRUE(Session().WaitForScratchBrowser());
    EXPECT_EQ(Session().Client()->WindowHandles().size(), before.size() + 1);
    Session().QuitScratchBrowser();
    EXPECT_EQ(Session().Client()->WindowHandles(), before);
    EXPECT_TRUE(Session().WaitForBrowser());
    EXPECT_EQ(Session().ReadPageToken(), u"t0k-3n%2B"_s);
}

// The next page is reached through the enabled button only; the disabled one of the last page is
// not clicked.
TEST_F(BrowserSessionTest, GoToNextPageFollowsTheEnabledButtonUntilTheLastPage) {
    ASSERT_TRUE(Load(u"/results?page=1&last=2"_s));
    ASSERT_TRUE(Session().GoToNextPage());
    EXPECT_FALSE(Session().FindElementById(u"sayfa-2"_s, kLimitMs).IsNull());
    EXPECT_FALSE(Session().GoToNextPage());
    EXPECT_TRUE(sSite->requests(u"/results?page=3"_s).isEmpty());
    EXPECT_FALSE(Session().FindElementById(u"sayfa-2"_s, kLimitMs).IsNull());
}

// The button of the page just left does not end the wait for the next page, even when the page
// leaves only a while after the click.
TEST_F(BrowserSessionTest, GoToNextPageWaitsForTheNextPageNotTheOneLeft) {
    ASSERT_TRUE(Load(u"/results?page=1&last=3&delay=600"_s));
    ASSERT_TRUE(Session().GoToNextPage());
    EXPECT_EQ(Script(u"return location.search;"_s).section(u'&', 0, 0), u"?page=2"_s);
}

// After a click that changes the page in place, elements that were there before do not count for
// the next wait; once it has found its element, the page counts as a whole again.
TEST_F(BrowserSessionTest, AMarkerOfThePreviousStepDoesNotEndTheNextWait) {
    ASSERT_TRUE(Load(u"/inplace.html?delay=300"_s));
    const TBrowserElement old = Session().FindElementById(u"durum"_s, kLimitMs);
    ASSERT_EQ(Text(old), u"eski"_s);
    ASSERT_TRUE(Session().Click(Session().FindElementById(u"degistir"_s, kLimitMs)));
    EXPECT_EQ(Text(Session().FindElementById(u"durum"_s, kLimitMs)), u"yeni"_s);
    EXPECT_FALSE(Session().FindElementById(u"degistir"_s, 0 + kLimitMs).IsNull());
}

// The driver answers only under its secret prefix: a local process that guesses the port gets nothing.
TEST_F(BrowserSessionTest, TheDriverAnswersOnlyUnderItsSecretPrefix) {
    ASSERT_NE(Session().Client(), nullptr);
    const QString base = QString::fromStdString(Session().DriverBase());
    const QString prefix = base.section(u'/', 3);
    ASSERT_GE(prefix.size(), 32);
    WebDriverClient guess(base.section(u'/', 0, 2).toStdString());
    EXPECT_FALSE(guess.Ready());
    EXPECT_THROW(guess.Command("GET", u"/sessions"_s, {}, true), WebDriverError);
    WebDriverClient own(base.toStdString());
    EXPECT_TRUE(own.Ready());
}

// -- Browsers of their own --------------------------------------------------------------------

bool ProcessGone(qint64 pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// A wait without time limit ends at once when the run is cancelled, and so does every later wait.
TEST(BrowserSessionCancel, AWaitWithoutLimitEndsWhenTheRunIsCancelled) {
    BrowserTestSite site;
    ASSERT_TRUE(site.running());
    std::atomic<bool> cancel{false};
    TBrowserSession session(TestLaunch(), [&cancel] { return cancel.load(); });
    ASSERT_TRUE(session.OpenBrowser());
    ASSERT_TRUE(session.Navigate2(site.url(u"/login.html"_s)));
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const TBrowserElement found = session.FindElementById(u"hicGelmeyecek"_s, -1);
    canceller.join();
    EXPECT_TRUE(found.IsNull());
    EXPECT_TRUE(session.Cancelled());
    EXPECT_FALSE(session.WaitForBrowser());
    EXPECT_TRUE(session.FindElementByTitle(u"Giris"_s, -1).IsNull());
    EXPECT_FALSE(session.SelectForm(u"loginForm"_s, false));
}

// A cancel while the page itself is still loading ends the load's wait too.
TEST(BrowserSessionCancel, ACancelEndsAPageLoadInProgress) {
    BrowserTestSite site;
    ASSERT_TRUE(site.running());
    std::atomic<bool> cancel{false};
    TBrowserSession session(TestLaunch(), [&cancel] { return cancel.load(); });
    ASSERT_TRUE(session.OpenBrowser());
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    EXPECT_FALSE(session.Navigate2(site.url(u"/slow?ms=60000"_s)) && session.WaitForBrowser());
    canceller.join();
    EXPECT_TRUE(session.Cancelled());
}

// A headless run ends its browser and removes its folder; a visible run leaves the browser and
// its folder, which a later run removes once that browser has gone.
TEST(BrowserSessionEnd, AHeadlessRunEndsEverythingAVisibleRunLeavesTheBrowser) {
    qint64 headlessPid = 0;
    {
        TBrowserSession session(TestLaunch(), [] { return false; });
        ASSERT_TRUE(session.OpenBrowser());
        headlessPid = session.BrowserPid();
        ASSERT_GT(headlessPid, 0);
        EXPECT_EQ(test::BrowserRunFolders(test::BrowserTestTemp()).size(), 1);
    }
    EXPECT_TRUE(ProcessGone(headlessPid));
    EXPECT_EQ(test::BrowserRunFolders(test::BrowserTestTemp()), QStringList());

    qint64 visiblePid = 0;
    {
        TBrowserSession session(TestLaunch(TBrowserMode::Visible), [] { return false; });
        ASSERT_TRUE(session.OpenBrowser());
        visiblePid = session.BrowserPid();
    }
    ASSERT_GT(visiblePid, 0);
    EXPECT_FALSE(ProcessGone(visiblePid)) << "the user's browser was closed";
    const QStringList left = test::BrowserRunFolders(test::BrowserTestTemp());
    EXPECT_EQ(left.size(), 1);
    BrowserRunFolder::RemoveStale();
    EXPECT_EQ(test::BrowserRunFolders(test::BrowserTestTemp()), left) << "a folder in use was removed";

    // The user closes the browser.
    kill(static_cast<pid_t>(visiblePid), SIGTERM);
    for (int i = 0; i < 400 && !ProcessGone(visiblePid); ++i)
        QThread::msleep(25);
    test::KillProcessesMentioning(test::BrowserTestTemp());
    BrowserRunFolder::RemoveStale();
    EXPECT_EQ(test::BrowserRunFolders(test::BrowserTestTemp()), QStringList());
}

// A browser that cannot be started is reported as the balloon of the run.
TEST(BrowserSessionEnd, ABrowserThatCannotStartIsReported) {
    test::TempDir dir;
    test::EnvGuard notify{"TELVARAN_NOTIFY_LOG", (dir / "notify.log").c_str()};
    test::TestTrayIcon icon;
    TDataModuleCommon::instance().SetTrayIcon(&icon);
    TDataModuleCommon::instance().ShowTrayIcon();
    TBrowserLaunch launch = TestLaunch();
    launch.Browser = (dir / "yok-tarayici").string();
    {
        TBrowserSession session(launch, [] { return false; });
        EXPECT_FALSE(session.OpenBrowser());
        EXPECT_FALSE(session.WaitForBrowser());
        EXPECT_TRUE(session.FindElementById(u"x"_s, -1).IsNull());
    }
    TDataModuleCommon::instance().ExpireBalloonHint();
    TDataModuleCommon::instance().SetTrayIcon(nullptr);
    EXPECT_EQ(test::NotifyLogBalloons(dir / "notify.log"),
              QStringList{u"error|Hata|"_s + text(govsites_texts::BrowserNotOpened)});
    EXPECT_EQ(test::BrowserRunFolders(test::BrowserTestTemp()), QStringList());
}

} // namespace
} // namespace telvaran
