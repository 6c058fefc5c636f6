/*
 * Checks the security-code window, first on its own and then as the prompt a site worker uses. The
 * first tests drive the window by keys and clicks and read its result and code. The later ones
 * start a worker that calls AskSecurityCode(), while the RunModal hook plays the user on the main
 * thread. The answer travels back to the worker and is also kept as SecurityCode(), so the fixture
 * has to clear this shared state after each test.
 */
#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "framework/Threads.h"
#include "govsites/SecurityCode.h"
#include "govsites/ui/DialogTelvaranAskCaptcha.h"
#include "govsites/ui/GovSites.h"

#include "../../framework/ui/WidgetTestUtil.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// Kinds 1 and 2 take four characters, kind 3 takes five. Both sides of the limit are tried, as OK
// and F9 must agree on it.
TEST(AskCaptchaDialog, OkOnlyAtExactlyTheKindsLength) {
    const struct {
        int kind;
        int length;
    } kinds[] = {{1, 4}, {2, 4}, {3, 5}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        TDialogTelvaranAskCaptcha window(k.kind, {});
        // The window is a local object; deleting itself on close would free memory that isn't from
        // the heap. The other tests with a local window need the same.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        EXPECT_EQ(window.Cagirim_Tipi(), k.kind);
        QLineEdit* edit = window.SecurityCodeEdit();
        EXPECT_FALSE(window.OkButton()->isEnabled());
        // Longer than any kind allows, to see the edit refuse the rest. For kind 1 at i = 6, held
        // is min(6, 4) = 4 and the text stays "7Ab3".
        const QString typed = u"7Ab3xYz"_s;
        for (int i = 1; i <= typed.size(); ++i) {
            QTest::keyClick(edit, typed[i - 1].toLatin1());
            const int held = std::min(i, k.length); // the edit takes no more than the length
            EXPECT_EQ(edit->text(), typed.left(held));
            EXPECT_EQ(window.OkButton()->isEnabled(), held == k.length) << i;
        }
        // One character less: F9 does nothing, the window stays.
        QTest::keyClick(edit, Qt::Key_Backspace);
        test::PressKey(edit, Qt::Key_F9);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.Code(), QString());
        // Exactly the length: F9 takes the code.
        QTest::keyClick(edit, 'q');
        test::PressKey(edit, Qt::Key_F9);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Accepted);
        // The last character was replaced, so a length of 4 gives "7Abq" and a length of 5 gives
        // "7Ab3q".
        EXPECT_EQ(window.Code(), typed.left(k.length - 1) + u'q');
    }
}

// A reload only calls the function passed in. It neither closes the window nor touches what has
// been typed.
TEST(AskCaptchaDialog, YenileAndF5ReloadThePicture) {
    int reloads = 0;
    TDialogTelvaranAskCaptcha window(1, [&] { ++reloads; });
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QTest::keyClicks(window.SecurityCodeEdit(), u"12"_s);

    EXPECT_EQ(window.ReloadButton()->text(), u"Yenile"_s);
    window.ReloadButton()->click();
    EXPECT_EQ(reloads, 1);
    test::PressKey(window.SecurityCodeEdit(), Qt::Key_F5);
    EXPECT_EQ(reloads, 2);
    // Only the bare key reloads.
    test::PressKey(window.SecurityCodeEdit(), Qt::Key_F5, Qt::ShiftModifier);
    test::PressKey(window.SecurityCodeEdit(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(window.SecurityCodeEdit()->text(), u"12"_s);
    EXPECT_TRUE(window.isVisible());
}

// The text already has the full length for kind 3, so OK would accept it. Escape must still drop
// it.
TEST(AskCaptchaDialog, EscapeLeavesWithoutACode) {
    TDialogTelvaranAskCaptcha window(3, {});
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QTest::keyClicks(window.SecurityCodeEdit(), u"ABCDE"_s);
    test::PressKey(window.SecurityCodeEdit(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(window.Code(), QString());
}

// The installed prompt between a site worker and the main thread.
class AskCaptchaExchange : public ::testing::Test {
protected:
    void SetUp() override { InstallGovSites(fModule); }
    // Hook, prompt and code outlive the fixture. The hook's lambda refers to locals of the test,
    // so it must not stay installed.
    void TearDown() override {
        Hooks().RunModal = nullptr;
        SetSecurityCodePrompt({});
        SetSecurityCode({});
    }

    TDataModuleCommonTelvaran fModule{IdentityContext{}};
};

TEST_F(AskCaptchaExchange, WorkerAsksTheDialogAnswersAndF5ReloadsInTheWorkersBrowser) {
    // Written by the worker while the main thread polls, hence atomic.
    std::atomic<int> reloads{0};
    std::atomic<QThread*> reloadThread{nullptr};
    bool reloadedWhileOpen = false;
    int shownKind = 0;
    Hooks().RunModal = [&](QDialog& dialog) {
        auto& window = dynamic_cast<TDialogTelvaranAskCaptcha&>(dialog);
        shownKind = window.Cagirim_Tipi();
        window.show();
        test::PressKey(window.SecurityCodeEdit(), Qt::Key_F5);
        // Waits with the window still open: the worker has to carry out the reload while it is
        // waiting for its answer.
        reloadedWhileOpen = test::WaitUntil([&] { return reloads.load() == 1; });
        QTest::keyClicks(window.SecurityCodeEdit(), u"x7Kp2"_s);
        test::PressKey(window.SecurityCodeEdit(), Qt::Key_F9);
    };
    QThread* askingThread = nullptr;
    QString answer;
    RunThread(
        [&] {
            askingThread = QThread::currentThread();
            answer = AskSecurityCode({3, u"http://127.0.0.1:1/captcha/captcha.jsp"_s, [&](const QString&) {
                                          reloadThread = QThread::currentThread();
                                          ++reloads;
                                      }});
        },
        true);
    EXPECT_EQ(shownKind, 3);
    EXPECT_TRUE(reloadedWhileOpen);
    // The picture belongs to the worker's browser, so the reload must run on the thread that
    // asked, not on the one showing the window.
    EXPECT_EQ(reloadThread.load(), askingThread);
    EXPECT_EQ(answer, u"x7Kp2"_s);
    EXPECT_EQ(SecurityCode(), u"x7Kp2"_s);
}

TEST_F(AskCaptchaExchange, CancellingTheWorkerClosesTheDialog) {
    // Becomes null when the dialog is destroyed, which lets the test see that without touching a
    // dead object.
    QPointer<QDialog> shown;
    bool closedByCancel = false;
    Hooks().RunModal = [&](QDialog& dialog) {
        shown = &dialog;
        // Prepared before exec(), which blocks; the cancel is then made while the dialog is open.
        test::OnModal([](QDialog*) { LastThread()->MarkTerminated(); });
        dialog.exec(); // ends only when the cancel closes it
        closedByCancel = dialog.result() == QDialog::Rejected;
    };
    std::atomic<bool> returned{false};
    // Starts non-empty, so an empty answer at the end proves that the call really returned one.
    QString answer = u"x"_s;
    RunThread(
        [&] {
            answer = AskSecurityCode({1, {}, {}});
            returned = true;
        },
        true);
    EXPECT_TRUE(returned);
    EXPECT_EQ(answer, QString());
    // The window may be destroyed a little later than the worker returns, so this waits instead of
    // checking once.
    ASSERT_TRUE(test::WaitUntil([&] { return shown.isNull(); })); // the prompt's window is gone
    EXPECT_TRUE(closedByCancel);
    EXPECT_EQ(SecurityCode(), QString());
}

} // namespace
} // namespace telvaran
