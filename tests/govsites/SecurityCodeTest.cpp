/*
 * Checks the rules for a security code's length and its captcha address, then the exchange in
 * which a worker thread asks for a code and a prompt on the main thread answers. The exchange
 * tests install a prompt callback, call AskSecurityCode from a thread started with RunThread, and
 * compare what the callback saw with what the worker got back. The prompt and the last code are
 * global, so the fixture clears both after each test.
 */
#include "framework/Threads.h"
#include "govsites/SecurityCode.h"
#include "govsites/SiteAddress.h"
#include "support/qt/EventWait.h"
#include "support/qt/InstallConfigGuard.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

TEST(SecurityCodeRules, OkOnlyAtTheKindsLength) {
    // Kinds 1 and 2 take exactly four characters and kind 3 exactly five. The last row is ten
    // bytes in UTF-8 but five letters, so counting bytes would refuse it.
    const struct {
        int kind;
        const char* text;
        bool complete;
    } cases[] = {
        {1, "abc", false}, {1, "abcd", true}, {1, "abcde", false}, {2, "abc", false}, {2, "ab3d", true},
        {2, "abcde", false}, {3, "abcd", false}, {3, "abcde", true}, {3, "abcdef", false}, {1, "", false},
        {3, "çğışö", true}, // letters outside ASCII count once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        EXPECT_EQ(SecurityCodeComplete(c.kind, QString::fromUtf8(c.text)), c.complete);
    }
}

TEST(SecurityCodeRules, CaptchaPageOnTheKindsHost) {
    test::InstallConfigGuard guard;
    InstallConfig config = CurrentInstallConfig();
    config.Web.SgkEDeclarationHost = "ebildirge.test";
    config.Web.SgkApplicationsHost = "http://127.0.0.1:8081/";
    config.Web.IvdNewHost = "https://ivd.test:8443";
    UseInstallConfig(config);
    EXPECT_EQ(CaptchaAddress(1), u"https://ebildirge.test/WPEB/PG"_s);
    EXPECT_EQ(CaptchaAddress(2), u"http://127.0.0.1:8081/SigortaliTescil/PG"_s);
    EXPECT_EQ(CaptchaAddress(3), u"https://ivd.test:8443/captcha/captcha.jsp"_s);
    EXPECT_EQ(CaptchaAddress(4), QString());

    config.Web.IvdNewHost = "  ";
    UseInstallConfig(config);
    EXPECT_EQ(CaptchaAddress(3), QString()); // not set: nowhere to reload from
}

TEST(SiteAddress, JoinsHostAndPath) {
    EXPECT_EQ(SiteAddress("site.test", u"a/b"_s), u"https://site.test/a/b"_s);
    // Slashes on both sides of the joint shrink to one, and an empty host gives no address at all
    // instead of a path alone.
    EXPECT_EQ(SiteAddress("http://site.test//", u"/a"_s), u"http://site.test/a"_s);
    EXPECT_EQ(SiteAddress("", u"/a"_s), QString());
}

// A prompt of the test's own on the main thread; restores "none" afterwards.
class SecurityCodeExchange : public ::testing::Test {
protected:
    void TearDown() override {
        SetSecurityCodePrompt({});
        SetSecurityCode({});
    }
};

TEST_F(SecurityCodeExchange, WorkerGetsTheCodeTheMainThreadPromptGave) {
    QThread* promptThread = nullptr;
    int promptKind = 0;
    QString promptAddress;
    SetSecurityCodePrompt([&](TSecurityCodeRequest& request) {
        promptThread = QThread::currentThread();
        promptKind = request.Kind();
        promptAddress = request.CaptchaAddress();
        return u"K7XQ9"_s;
    });
    QString answer;
    // With true as its last argument RunThread comes back only when the worker has ended, so the
    // locals can be read without a lock. The prompt still runs on the main thread during that
    // wait.
    RunThread([&] { answer = AskSecurityCode({3, u"http://127.0.0.1:1/captcha/captcha.jsp"_s, {}}); }, true);
    EXPECT_EQ(answer, u"K7XQ9"_s);
    EXPECT_EQ(SecurityCode(), u"K7XQ9"_s);
    EXPECT_EQ(promptThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(promptKind, 3);
    EXPECT_EQ(promptAddress, u"http://127.0.0.1:1/captcha/captcha.jsp"_s);
}

TEST_F(SecurityCodeExchange, ReloadRunsOnTheAskingThreadWhileThePromptIsOpen) {
    std::atomic<int> reloads{0};
    std::atomic<QThread*> reloadThread{nullptr};
    QString reloadedAddress;
    bool reloadedWhileOpen = false;
    SetSecurityCodePrompt([&](TSecurityCodeRequest& request) {
        // The request only asks for a reload; the callback runs on the worker, which sits in
        // AskSecurityCode meanwhile. Waiting for the count after each request shows that reloading
        // works more than once while the prompt is open.
        request.ReloadCaptcha();
        reloadedWhileOpen = test::SpinEventsUntil([&] { return reloads.load() == 1; });
        request.ReloadCaptcha();
        reloadedWhileOpen = reloadedWhileOpen && test::SpinEventsUntil([&] { return reloads.load() == 2; });
        return u"AB12"_s;
    });
    QThread* askingThread = nullptr;
    QString answer;
    RunThread(
        [&] {
            askingThread = QThread::currentThread();
            answer = AskSecurityCode({1, u"http://127.0.0.1:1/WPEB/PG"_s, [&](const QString& address) {
                                          reloadThread = QThread::currentThread();
                                          // Written before the counter goes up. The main thread
                                          // watches the atomic counter and reads this plain string
                                          // only after the worker has ended.
                                          reloadedAddress = address;
                                          ++reloads;
                                      }});
        },
        true);
    EXPECT_TRUE(reloadedWhileOpen);
    EXPECT_EQ(answer, u"AB12"_s);
    EXPECT_EQ(reloadThread.load(), askingThread);
    EXPECT_EQ(reloadedAddress, u"http://127.0.0.1:1/WPEB/PG"_s);
}

TEST_F(SecurityCodeExchange, CancelledWorkerStopsWaitingAndThePromptIsWithdrawn) {
    bool withdrawn = false;
    SetSecurityCodePrompt([&](TSecurityCodeRequest& request) {
        QObject::connect(&request, &TSecurityCodeRequest::Withdrawn, [&] { withdrawn = true; });
        LastThread()->MarkTerminated(); // the wait window's cancel
        // Keeps the prompt open until the worker has given up, so that the code returned next is
        // certain to come late.
        test::SpinEventsUntil([&] { return withdrawn; });
        return u"GEÇ1"_s; // typed too late: nobody waits for it any more
    });
    std::atomic<bool> returned{false};
    // A value the call cannot return by chance: it tells an empty answer from one that was never
    // assigned.
    QString answer = u"unchanged"_s;
    SetSecurityCode(u"ESKİ"_s);
    RunThread(
        [&] {
            answer = AskSecurityCode({2, {}, {}});
            returned = true;
        },
        true);
    EXPECT_TRUE(returned);
    EXPECT_TRUE(withdrawn);
    EXPECT_EQ(answer, QString());
    // Delivers what is still queued from the late answer, so a code stored by it would show in the
    // check that follows.
    test::FlushPostedEvents();
    // An earlier login's code is never left for a script to reuse.
    EXPECT_EQ(SecurityCode(), QString());
}

TEST_F(SecurityCodeExchange, OnePromptAtATimeEachAskerGetsItsOwnAnswer) {
    std::vector<int> kindsShown;
    int open = 0;
    int mostOpen = 0;
    bool secondQueued = false;
    // Holds the second worker back until the first prompt is on show; without it the two asks
    // could arrive in either order and the expected 3, 1 would not be certain.
    std::atomic<bool> firstShown{false};
    SetSecurityCodePrompt([&](TSecurityCodeRequest& request) {
        kindsShown.push_back(request.Kind());
        firstShown = true;
        mostOpen = std::max(mostOpen, ++open);
        // The first prompt stays open until the second ask waits behind it.
        if (kindsShown.size() == 1)
            secondQueued = test::SpinEventsUntil([] { return WaitingSecurityCodeAsks() == 1; });
        --open;
        return request.Kind() == 3 ? u"55555"_s : u"4444"_s;
    });
    QString first, second;
    // Started without waiting, so that the second ask can be made meanwhile. The QPointer turns
    // null if the thread object is deleted, which the wait below accepts as finished.
    QPointer<TThreadEx> firstWorker = RunThread([&] { first = AskSecurityCode({3, {}, {}}); }, false);
    RunThread(
        [&] {
            // Asked while the first prompt is open.
            while (!firstShown)
                QThread::msleep(1);
            second = AskSecurityCode({1, {}, {}});
        },
        true);
    ASSERT_TRUE(test::SpinEventsUntil([&] { return firstWorker.isNull() || firstWorker->isFinished(); }));
    EXPECT_TRUE(secondQueued);
    EXPECT_EQ(first, u"55555"_s);
    EXPECT_EQ(second, u"4444"_s);
    EXPECT_EQ(kindsShown, (std::vector<int>{3, 1}));
    EXPECT_EQ(mostOpen, 1);
    EXPECT_EQ(WaitingSecurityCodeAsks(), 0);
}

TEST_F(SecurityCodeExchange, WithoutAPromptTheAnswerIsEmptyAtOnce) {
    // Starts as "x" so that the empty answer is seen to come from the call.
    QString answer = u"x"_s;
    RunThread([&] { answer = AskSecurityCode({1, {}, {}}); }, true);
    EXPECT_EQ(answer, QString());
}

} // namespace
} // namespace telvaran
