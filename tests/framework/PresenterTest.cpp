/*
 * Tests how dialogs and wait window calls reach a presenter, or do without one. The presenter is a
 * single process-wide pointer set with SetPresenter: if one is installed, the free functions pass
 * their calls on to it; if none is, questions return their default answer and the wait calls do
 * nothing. Dialogs are logged with their answer in either case, and TELVARAN_DIALOGS can answer
 * before the presenter is asked. The fixture resets all of this shared state around each test.
 */
#include "framework/Presenter.h"

#include "framework/Messages.h"
#include "framework/WaitWindow.h"
#include "support/TempDir.h"
#include "support/qt/NotifyLog.h"

#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// Lines of the fixture's log, which the expected values below give without the time column.
QStringList LoggedFields(const TempDir& dir) {
    return test::NotifyLogLines(dir / "notify.log");
}

// Records what logic asked to show and answers with a button of its choice.
class RecordingPresenter : public TPresenter {
public:
    // Ignores the question's default and records only the title, so the caller's result shows
    // whose answer was used.
    TTaskButton RunTaskDialog(const TTaskDialogEx& Settings, QWidget*) override {
        calls << QStringLiteral("dialog ") + Settings.Title();
        return answer;
    }
    void ShowWait(const QString& Header, const QString& Information, bool AtBottom) override {
        // The flag is printed as a number, so true appears as a final 1.
        calls << QStringLiteral("show %1 %2 %3").arg(Header, Information).arg(AtBottom);
    }
    void SetWaitHeader(const QString& Text) override { calls << QStringLiteral("header ") + Text; }
    void SetWaitInformation(const QString& Text) override { calls << QStringLiteral("information ") + Text; }
    void SetWaitMax(int Value) override { calls << QStringLiteral("max %1").arg(Value); }
    void SetWaitPosition(int Value) override { calls << QStringLiteral("position %1").arg(Value); }
    void HideWait() override { calls << QStringLiteral("hide"); }
    bool HasMainWindow() const override { return true; }

    // Yes, whereas the first question in the test below has No as its default; the two cannot be
    // confused.
    TTaskButton answer = TTaskButton::tbYes;
    // One list for dialogs and wait calls together, so their order can be checked as well.
    QStringList calls;
};

class PresenterTest : public ::testing::Test {
protected:
    // A presenter is a local variable of the test and already destroyed at this point, so the
    // global pointer must not keep its address for the next test.
    void TearDown() override { SetPresenter(nullptr); }

    // Must be declared before log, whose path is built from it. It is also destroyed after the
    // guards, once the variables have been restored.
    TempDir dir;
    EnvGuard log{"TELVARAN_NOTIFY_LOG", (dir / "notify.log").c_str()};
    // Cleared so that a setting in the environment of the test run cannot answer the questions.
    EnvGuard dialogs{"TELVARAN_DIALOGS", nullptr};
};

// A logic-only program has nobody to ask: questions take their default button at once and are
// logged as answered, and the wait window calls do nothing.
TEST_F(PresenterTest, WithoutOneDialogsTakeTheirDefaultAndWaitCallsDoNothing) {
    ASSERT_EQ(Presenter(), nullptr);
    // Asked once with No and once with Yes as default, which shows that the answer follows the
    // default and is not fixed.
    EXPECT_EQ(AskConfirmation(QStringLiteral("Sil"), QStringLiteral("Silinsin mi?"), TTaskButton::tbNo),
              TTaskButton::tbNo);
    EXPECT_EQ(AskConfirmation(QStringLiteral("Kaydet"), QString(), TTaskButton::tbYes), TTaskButton::tbYes);
    ShowWarning(QStringLiteral("Uyarı"), QStringLiteral("Dikkat"), 10);
    ShowWait(QStringLiteral("Bekleyiniz"), QString());
    SetWaitHeader(QStringLiteral("x"));
    SetWaitInformation(QStringLiteral("y"));
    SetWaitMax(10);
    SetWaitPosition(5);
    HideWait();
    // Exactly three entries: the wait calls leave no trace in the log, and the empty text of the
    // second question keeps its column.
    EXPECT_EQ(LoggedFields(dir), (QStringList{QStringLiteral("dialog\tconfirmation\tSil\tSilinsin mi?\tNo"),
                                              QStringLiteral("dialog\tconfirmation\tKaydet\t\tYes"),
                                              QStringLiteral("dialog\twarning\tUyarı\tDikkat\tOk")}));
}

TEST_F(PresenterTest, DialogsAndTheWaitWindowGoToTheInstalledOne) {
    RecordingPresenter presenter;
    SetPresenter(&presenter);
    // The default is No, so Yes can only have come from the presenter.
    EXPECT_EQ(AskConfirmation(QStringLiteral("Sil"), QString(), TTaskButton::tbNo), TTaskButton::tbYes);
    ShowWait(QStringLiteral("Bekleyiniz"), QStringLiteral("Yedek"), true);
    SetWaitHeader(QStringLiteral("Başlık"));
    SetWaitInformation(QStringLiteral("Bilgi"));
    SetWaitMax(10);
    SetWaitPosition(5);
    HideWait();
    EXPECT_EQ(presenter.calls,
              (QStringList{QStringLiteral("dialog Sil"), QStringLiteral("show Bekleyiniz Yedek 1"),
                           QStringLiteral("header Başlık"), QStringLiteral("information Bilgi"),
                           QStringLiteral("max 10"), QStringLiteral("position 5"), QStringLiteral("hide")}));
    // The answer is logged as any other.
    EXPECT_EQ(LoggedFields(dir), QStringList{QStringLiteral("dialog\tconfirmation\tSil\t\tYes")});

    // Unattended answers never reach the presenter.
    EnvGuard no("TELVARAN_DIALOGS", "no");
    // The setting overrides both the question's default and the presenter, which would each have
    // said Yes.
    EXPECT_EQ(AskConfirmation(QStringLiteral("Çık"), QString(), TTaskButton::tbYes), TTaskButton::tbNo);
    EXPECT_EQ(presenter.calls.count(QStringLiteral("dialog Çık")), 0);
}

} // namespace
