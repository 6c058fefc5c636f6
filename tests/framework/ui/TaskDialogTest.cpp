/*
 * Tests task dialogs from settings to answer: count-down, keys, default button, layout, the log of
 * shown dialogs and the unattended mode that answers without a window. Dialogs are either built
 * directly and inspected, or run modally with a handler registered beforehand that presses keys or
 * closes them. The fixture sends the log to a temporary file and leaves TELVARAN_DIALOGS without a
 * value, so that dialogs really open. Tests of the unattended mode give that variable a value for
 * a limited scope.
 */
#include "WidgetTestUtil.h"
#include "framework/ui/DialogTask.h"
#include "framework/Messages.h"
#include "framework/NotifyLog.h"
#include "support/TempDir.h"
#include "support/qt/NotifyLog.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

QStringList LoggedFields(const TempDir& dir) {
    return test::NotifyLogLines(dir / "notify.log");
}

class TaskDialogTest : public ::testing::Test {
protected:
    // Declared first, since the log path in the next member is built from it.
    TempDir dir;
    EnvGuard log{"TELVARAN_NOTIFY_LOG", (dir / "notify.log").c_str()};
    // The variable would make dialogs answer by themselves, so a value from the surrounding
    // environment must not reach these tests.
    EnvGuard dialogs{"TELVARAN_DIALOGS", nullptr};
};

TEST_F(TaskDialogTest, CountDownShowsEverySecondDownToZeroThenClosesAsOk) {
    TTaskDialogEx settings;
    settings.SetButtons({TTaskButton::tbOk});
    settings.SetCountDown(10);
    TDialogTask dialog(settings);
    dialog.show();
    ASSERT_TRUE(dialog.UseTimer());

    // Holds the text before the first tick, then one more after each of ten ticks: eleven entries
    // from 10 to 00.
    QStringList shown{dialog.CountDownText()};
    for (int i = 0; i < 10; ++i) {
        // Checked before the tick, so the dialog may close on the tenth tick but not earlier.
        ASSERT_TRUE(dialog.isVisible()) << "closed early, after " << i << " ticks";
        // Ticks are called directly, so the test neither waits for real seconds nor depends on
        // their timing.
        dialog.Tick();
        shown << dialog.CountDownText();
    }
    EXPECT_EQ(shown.join(u' '), QStringLiteral("10 09 08 07 06 05 04 03 02 01 00"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Answer(), TTaskButton::tbOk);
    // A timer event may still arrive after the dialog has closed, and it must not alter the
    // answer.
    dialog.Tick(); // a late tick changes nothing
    EXPECT_EQ(dialog.Answer(), TTaskButton::tbOk);
}

TEST_F(TaskDialogTest, NoCountDownWithoutTimer) {
    TTaskDialogEx settings;
    TDialogTask dialog(settings);
    EXPECT_FALSE(dialog.UseTimer());
    EXPECT_EQ(dialog.CountDownText(), QString());
}

TEST_F(TaskDialogTest, WarningWithCountDownClosesByItselfAndIsLogged) {
    // The interval is static and shared by all dialogs. One millisecond makes the count of 3 pass
    // at once, and the value has to be put back to 1000 before other tests run.
    TDialogTask::SetTickInterval(1);
    ShowWarning(QStringLiteral("Uyarı"), QStringLiteral("Kapanacak"), 3);
    TDialogTask::SetTickInterval(1000);
    // A count-down that runs out is logged like a click: tab-separated fields that end with the
    // button.
    EXPECT_EQ(LoggedFields(dir), QStringList{QStringLiteral("dialog\twarning\tUyarı\tKapanacak\tOk")});
}

// One key press with the dialog's buttons, its default button and the answer expected from it.
struct KeyCase {
    const char* name;
    TTaskButtons buttons;
    TTaskButton defaultButton;
    int key;
    TTaskButton expected;
};

// Lets GoogleTest print the case by name rather than as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class TaskDialogKeys : public TaskDialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TaskDialogKeys, KeyPressesTheRightButton) {
    const KeyCase& c = GetParam();
    TTaskDialogEx settings;
    settings.SetButtons(c.buttons);
    settings.SetDefaultButton(c.defaultButton);
    bool ran = false;
    // Registered before Execute(), which blocks until the dialog has been answered.
    test::OnModal([&](QDialog* dialog) {
        ASSERT_NE(dialog, nullptr);
        // Set only after the null check. A failed ASSERT leaves just this lambda, so the flag also
        // tells whether the handler had a dialog to work on.
        ran = true;
        // Return and Enter are left out of the modifier check, which concerns only the button-bar
        // keys and Escape.
        if (c.key != Qt::Key_Return && c.key != Qt::Key_Enter) {
            // With a modifier the button-bar keys do nothing.
            test::PressKey(test::FocusIn(dialog), c.key, Qt::ShiftModifier);
            EXPECT_TRUE(dialog->isVisible());
        }
        test::PressKey(test::FocusIn(dialog), c.key);
    });
    EXPECT_EQ(settings.Execute(), c.expected);
    EXPECT_TRUE(ran);
}

// The default button is mostly chosen to differ from the expected answer where the key should
// override it: F9 answers Yes although No is the default, and F10 and Escape answer No although
// Yes is. Only Return and Enter follow the default.
INSTANTIATE_TEST_SUITE_P(Cases, TaskDialogKeys,
                         ::testing::Values(KeyCase{"EscapeOnOkOnlyClicksOk",
                                                   {TTaskButton::tbOk},
                                                   TTaskButton::tbOk,
                                                   Qt::Key_Escape,
                                                   TTaskButton::tbOk},
                                           KeyCase{"EnterTakesDefaultNo",
                                                   {TTaskButton::tbYes, TTaskButton::tbNo},
                                                   TTaskButton::tbNo,
                                                   Qt::Key_Return,
                                                   TTaskButton::tbNo},
                                           KeyCase{"EnterTakesDefaultYes",
                                                   {TTaskButton::tbYes, TTaskButton::tbNo},
                                                   TTaskButton::tbYes,
                                                   Qt::Key_Enter,
                                                   TTaskButton::tbYes},
                                           KeyCase{"EscapeAnswersNo",
                                                   {TTaskButton::tbYes, TTaskButton::tbNo},
                                                   TTaskButton::tbYes,
                                                   Qt::Key_Escape,
                                                   TTaskButton::tbNo},
                                           KeyCase{"F9AnswersYes",
                                                   {TTaskButton::tbYes, TTaskButton::tbNo},
                                                   TTaskButton::tbNo,
                                                   Qt::Key_F9,
                                                   TTaskButton::tbYes},
                                           KeyCase{"F10AnswersNo",
                                                   {TTaskButton::tbYes, TTaskButton::tbNo},
                                                   TTaskButton::tbYes,
                                                   Qt::Key_F10,
                                                   TTaskButton::tbNo},
                                           KeyCase{"EscapePrefersCancel",
                                                   {TTaskButton::tbOk, TTaskButton::tbCancel},
                                                   TTaskButton::tbOk,
                                                   Qt::Key_Escape,
                                                   TTaskButton::tbCancel}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskDialogTest, AskConfirmationDefaultNoAndEnterAnswersNo) {
    test::OnModal([](QDialog* dialog) {
        auto* task = qobject_cast<TDialogTask*>(dialog);
        ASSERT_NE(task, nullptr);
        // The default button shows in two ways, by having the focus and by its bold caption.
        EXPECT_EQ(task->focusWidget(), task->Button(TTaskButton::tbNo));
        EXPECT_TRUE(task->Button(TTaskButton::tbNo)->font().bold());
        EXPECT_FALSE(task->Button(TTaskButton::tbYes)->font().bold());
        test::PressKey(test::FocusIn(dialog), Qt::Key_Return);
    });
    EXPECT_EQ(AskConfirmation(QStringLiteral("Soru"), QStringLiteral("Silinsin mi?"), TTaskButton::tbNo),
              TTaskButton::tbNo);
    EXPECT_EQ(LoggedFields(dir), QStringList{QStringLiteral("dialog\tconfirmation\tSoru\tSilinsin mi?\tNo")});
}

TEST_F(TaskDialogTest, ClosingTheWindowAnswersAsEscape) {
    // Closing the window counts as Escape, so it answers No although Yes is the default button.
    test::OnModal([](QDialog* dialog) { dialog->close(); });
    EXPECT_EQ(AskConfirmation(QStringLiteral("Soru"), QStringLiteral("?"), TTaskButton::tbYes),
              TTaskButton::tbNo);
}

TEST_F(TaskDialogTest, ButtonsInEnumOrderWithTurkishCaptions) {
    TTaskDialogEx settings;
    // Given out of order on purpose: the set's enum order decides the layout, which is Yes, Yes to
    // all, No from left to right.
    settings.SetButtons({TTaskButton::tbNo, TTaskButton::tbYesToAll, TTaskButton::tbYes});
    settings.SetDefaultButton(TTaskButton::tbCancel); // not among them: the first button is default
    TDialogTask dialog(settings);
    QPushButton* yes = dialog.Button(TTaskButton::tbYes);
    QPushButton* all = dialog.Button(TTaskButton::tbYesToAll);
    QPushButton* no = dialog.Button(TTaskButton::tbNo);
    ASSERT_TRUE(yes && all && no);
    EXPECT_EQ(all->text(), QStringLiteral("Tümüne Evet"));
    EXPECT_EQ(no->text(), QStringLiteral("Hayır"));
    EXPECT_LT(yes->x(), all->x());
    EXPECT_LT(all->x(), no->x());
    EXPECT_TRUE(yes->font().bold());
}

TEST_F(TaskDialogTest, TextStartsBesideTheImageOrAtTheMargin) {
    // With an image the text starts at x = 62, to the right of it; without one it starts at the
    // margin of 8.
    for (const auto& [kind, left] :
         {std::pair{TImageKind::ikWarning, 62}, std::pair{TImageKind::ikNone, 8}}) {
        TTaskDialogEx settings;
        settings.SetImageKind(kind);
        settings.SetTitle(QStringLiteral("Başlık"));
        settings.SetContent(QStringLiteral("İçerik"));
        TDialogTask dialog(settings);
        QList<QLabel*> labels;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == u"Başlık" || label->text() == u"İçerik")
                labels << label;
        // Fatal, because both elements are accessed below.
        ASSERT_EQ(labels.size(), 2);
        for (QLabel* label : labels)
            EXPECT_EQ(label->x(), left) << label->text().toStdString();
        // Told apart by text, so the test does not depend on the order in which findChildren()
        // returns them.
        const QLabel* title = labels[0]->text() == u"Başlık" ? labels[0] : labels[1];
        const QLabel* content = labels[0] == title ? labels[1] : labels[0];
        EXPECT_EQ(content->y(), 54); // a one-line title sits in the 54-pixel band
        EXPECT_LT(title->y() + title->height(), 55);
    }
}

// A value of TELVARAN_DIALOGS with the buttons offered, the default button and the expected
// answer; tbNone stands for no automatic answer.
struct UnattendedCase {
    const char* mode;
    TTaskButtons buttons;
    TTaskButton defaultButton;
    TTaskButton expected;
};

// Needs no fixture, as the function only computes an answer and opens no dialog.
TEST(UnattendedDialogs, AnswerFollowsTheSwitch) {
    const TTaskButtons yesNo{TTaskButton::tbYes, TTaskButton::tbNo};
    // "yes" and "no" choose that button if it is offered, in any letter case; otherwise the
    // default applies, so "yes" with OK and Cancel gives the default Cancel. A default that is not
    // offered gives way to one that is: No with only OK gives OK. An unknown word such as "maybe"
    // gives tbNone.
    const UnattendedCase cases[] = {
        {"default", yesNo, TTaskButton::tbNo, TTaskButton::tbNo},
        {"default", yesNo, TTaskButton::tbYes, TTaskButton::tbYes},
        {"yes", yesNo, TTaskButton::tbNo, TTaskButton::tbYes},
        {"no", yesNo, TTaskButton::tbYes, TTaskButton::tbNo},
        {"YES", yesNo, TTaskButton::tbNo, TTaskButton::tbYes},
        {"yes", {TTaskButton::tbOk, TTaskButton::tbCancel}, TTaskButton::tbCancel, TTaskButton::tbCancel},
        {"no", {TTaskButton::tbOk}, TTaskButton::tbOk, TTaskButton::tbOk},
        {"default", {TTaskButton::tbOk}, TTaskButton::tbNo, TTaskButton::tbOk},
        {"", yesNo, TTaskButton::tbNo, TTaskButton::tbNone},
        {"maybe", yesNo, TTaskButton::tbNo, TTaskButton::tbNone},
    };
    for (const UnattendedCase& c : cases) {
        // Lives for one pass of the loop, so each case starts with its own value.
        EnvGuard mode("TELVARAN_DIALOGS", c.mode);
        EXPECT_EQ(UnattendedAnswer(c.buttons, c.defaultButton), c.expected) << c.mode;
    }
}

TEST_F(TaskDialogTest, UnattendedDialogsAnswerAtOnceAndAreLogged) {
    // Takes over from the fixture's guard until the end of this test. No modal handler is
    // registered, since no dialog may open.
    EnvGuard mode("TELVARAN_DIALOGS", "yes");
    EXPECT_EQ(
        AskConfirmation(QStringLiteral("Çıkış"), QStringLiteral("Çıkılsın\tmı?\r\nEvet"), TTaskButton::tbNo),
        TTaskButton::tbYes);
    ShowError(QStringLiteral("Hata"), QStringLiteral("Olmadı"));
    // Neither call may leave a modal window behind.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(LoggedFields(dir),
              (QStringList{QStringLiteral("dialog\tconfirmation\tÇıkış\tÇıkılsın mı?  Evet\tYes"),
                           QStringLiteral("dialog\terror\tHata\tOlmadı\tOk")}));
}

} // namespace
