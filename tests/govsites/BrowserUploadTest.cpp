// The browser upload against the stand-in site in headless Chromium: the site must receive exactly
// the bytes the multipart builder makes, with the browser's cookie, and the answer must show in the
// target frame.
#include "BrowserTestLaunch.h"
#include "BrowserTestSite.h"

#include "framework/Multipart.h"
#include "govsites/BrowserSession.h"
#include "govsites/BrowserUpload.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

// Bounds each search for the answer, so an upload whose answer does not show fails the test
// instead of hanging it.
constexpr int kLimitMs = 30000;

// The tests share one site and one logged-in browser, while each has a temporary folder and upload
// files of its own. The site's request log grows over the whole suite, so every upload needs an
// address of its own for its requests to be counted.
class BrowserUploadTest : public ::testing::Test {
protected:
    // The site comes first because the login needs its address. The steps stop at the first
    // failure, and the result is kept for SetUp to assert before each test.
    static void SetUpTestSuite() {
        sSite = new test::BrowserTestSite;
        sSession = new TBrowserSession(test::TestLaunch(), [] { return false; });
        // Logged in through the site's own form: the session cookie lives in the browser only.
        sLoggedIn = sSession->OpenBrowser() && sSession->Navigate2(sSite->url(u"/login.html"_s)) &&
                    sSession->WaitForBrowser() && sSession->Navigate2(u"javascript:girisYap()"_s) &&
                    sSession->WaitForBrowser();
    }
    // The browser ends before the site it has pages open from.
    static void TearDownTestSuite() {
        delete sSession;
        sSession = nullptr;
        delete sSite;
        sSite = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(sSite->running());
        ASSERT_TRUE(sLoggedIn);
        // Binary contents: every byte value, line ends and a NUL must arrive unchanged.
        std::string binary;
        for (int i = 0; i < 256; ++i)
            binary += char(i);
        // The name has a space and a non-ASCII letter. The blank line and the dashes at the end
        // look like parts of a multipart body, so code that searched the contents for them would
        // cut the file short.
        fPackage = QString::fromStdString(fDir.write("paket ş.zip", binary + "\r\n\r\n--x").string());
        fXml = QString::fromStdString(
            fDir.write("beyan.XML", "<?xml version=\"1.0\"?>\r\n<beyanname>Şahin &amp; Oğulları</beyanname>\n").string());
    }

    static TBrowserSession& Session() { return *sSession; }
    static bool Load(const QString& path) {
        return Session().Navigate2(sSite->url(path)) && Session().WaitForBrowser();
    }
    // Leaves out GET requests to the same address. The path is matched by its start, so
    // "/echo?sayfa=1" would also count "/echo?sayfa=10".
    static QList<test::SiteRequest> Received(const QString& path) {
        QList<test::SiteRequest> posts;
        for (const test::SiteRequest& request : sSite->requests(path))
            if (request.Method == u"POST"_s)
                posts << request;
        return posts;
    }

    static inline test::BrowserTestSite* sSite = nullptr;
    static inline TBrowserSession* sSession = nullptr;
    static inline bool sLoggedIn = false;
    test::TempDir fDir;
    QString fPackage;
    QString fXml;
};

TEST_F(BrowserUploadTest, TheSiteReceivesTheBuiltBodyByteForByteAndTheTargetShowsTheAnswer) {
    // The answer frame is a path of zero-based frame indexes: {1} is the second frame of the page,
    // {} the page itself. An empty target and "self" both put the answer in the page.
    const struct {
        const char* page;
        const char16_t* target;
        const char16_t* address;
        TBrowserFrame answerFrame;
    } cases[] = {
        {"/frames.html", u"main", u"/echo?cerceve=1", {1}}, // a frame of the page
        {"/token.html", u"", u"/echo?sayfa=1", {}},         // the page itself
        {"/token.html", u"self", u"/echo?self=1", {}},
    };
    for (const auto& c : cases) {
        const QString address = QString::fromUtf16(c.address);
        SCOPED_TRACE(address.toStdString());
        ASSERT_TRUE(Load(QString::fromLatin1(c.page)));
        // The third file field has an empty path, which is a field without a file and not an
        // error, unlike a path that cannot be read.
        const QStringList fileFields{u"paket"_s, u"beyan"_s, u"bos"_s};
        const QStringList files{fPackage, fXml, QString()};
        const QStringList fields{u"açıklama"_s, u"donem"_s};
        const QStringList values{u"Şahin & Oğulları"_s, u"2026/11"_s};

        // The address has no scheme or host, so it is taken relative to the page loaded above.
        ASSERT_TRUE(UpLoadFilesHTTPPost(Session(), address, QString::fromUtf16(c.target), fileFields, files, fields, values));

        // The search also looks inside frames, so the element it returns tells where the answer
        // landed.
        const TBrowserElement answer = Session().FindElementById(u"echoed"_s, kLimitMs);
        ASSERT_FALSE(answer.IsNull());
        EXPECT_EQ(answer.Frame, c.answerFrame);
        // The window still shows the page the upload was made from.
        EXPECT_EQ(Session().ExecuteScript({}, u"return location.pathname;"_s).toString(), QString::fromLatin1(c.page));

        const QList<test::SiteRequest> received = Received(address);
        ASSERT_EQ(received.size(), 1);
        // The expected body is built again from the same lists and files, which must still exist
        // here. This works because the boundary is fixed; the check covers the sending, not the
        // builder's format.
        EXPECT_EQ(received[0].Body, BuildMultipartBody(fileFields, files, fields, values));
        EXPECT_EQ(received[0].ContentType, u"multipart/form-data; boundary=---------------------------123456789"_s);
        EXPECT_EQ(received[0].Cookie, u"sid=oturum42"_s);
    }
}

// The url-encoded post of a login goes to its target frame too.
TEST_F(BrowserUploadTest, AFormPostGoesToItsTargetFrame) {
    ASSERT_TRUE(Load(u"/frames.html"_s));
    // Already percent-encoded, with an escaped slash and an empty last field: encoding it a second
    // time or dropping the empty field would show in the comparison below.
    const QByteArray body = "j_username=ay%C5%9Fe&isyeri_kod=12%2F3&bos=";
    // The last argument names the target frame; "main" is the second frame of the page, hence
    // index 1 below.
    ASSERT_TRUE(Session().Navigate2(sSite->url(u"/echo?giris=1"_s), body,
                                    u"Content-Type: application/x-www-form-urlencoded\r\n"_s, u"main"_s));
    const TBrowserElement answer = Session().FindElementById(u"echoed"_s, kLimitMs);
    ASSERT_FALSE(answer.IsNull());
    EXPECT_EQ(answer.Frame, TBrowserFrame{1});
    EXPECT_EQ(Session().ExecuteScript({}, u"return location.pathname;"_s).toString(), u"/frames.html"_s);
    const QList<test::SiteRequest> received = Received(u"/echo?giris=1"_s);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].Body, body);
}

TEST_F(BrowserUploadTest, NothingIsPostedWhenTheListsDisagreeOrAFileCannotBeRead) {
    ASSERT_TRUE(Load(u"/token.html"_s));
    try {
        // One field name against two files: the lists are checked before anything is sent, and the
        // mismatch is thrown, not returned as false.
        UpLoadFilesHTTPPost(Session(), u"/echo?liste=1"_s, QString(), {u"paket"_s}, {fPackage, fXml}, {}, {});
        // Without this line a call that returned normally would pass the test.
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "UpLoadFilesHTTPPost: Names and Values must have same length !");
    }
    // A file that cannot be read gives false and no exception.
    EXPECT_FALSE(UpLoadFilesHTTPPost(Session(), u"/echo?eksik=1"_s, QString(), {u"paket"_s},
                                     {QString::fromStdString((fDir / "yok.zip").string())}, {}, {}));
    // Each failing call has its own address, so a stray post shows which of them sent it.
    EXPECT_EQ(Received(u"/echo?liste=1"_s).size(), 0);
    EXPECT_EQ(Received(u"/echo?eksik=1"_s).size(), 0);
}

} // namespace
} // namespace telvaran
