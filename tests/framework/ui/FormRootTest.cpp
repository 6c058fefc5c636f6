/*
 * Exercises form windows and button-bar dialogs with real widgets and key presses: focus movement,
 * the keys that press buttons, geometry kept in an ini file, lookup of open forms, ownership and
 * closing. The tests share a fixture that points TELVARAN_APPDIR at a temporary directory, and the
 * geometry tests read and write Telvaran.Ini there. One parameterized test runs eight dialog
 * variants through the same layout and key checks, with a helper that opens a new dialog for each
 * key. Closing a dialog can free it, so windows are mostly held in QPointer and looked at again
 * through it.
 */
#include "framework/ui/FormRoot.h"

#include "WidgetTestUtil.h"
#include "framework/ui/DialogBar.h"
#include "framework/ui/FormBehaviour.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

class FormRootTest : public ::testing::Test {
protected:
    // Must stay declared before appDir: members are initialized in declaration order, and appDir's
    // initializer reads this path. In destruction the order reverses, so the directory outlives
    // the guard that refers to it.
    TempDir dir;
    EnvGuard appDir{"TELVARAN_APPDIR", dir.path().c_str()};
};

TEST_F(FormRootTest, EnterMovesOnLikeTabExceptInTextEditors) {
    auto* form = new TFormRoot;
    // The edits are created in the order in which focus should travel, because Qt's default tab
    // chain follows creation: first, memo, last.
    auto* first = new QLineEdit(form);
    auto* memo = new QPlainTextEdit(form);
    auto* last = new QLineEdit(form);
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(first);
    layout->addWidget(memo);
    layout->addWidget(last);
    form->show();

    first->setFocus();
    test::PressKey(first, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), memo);

    // The text editor keeps Return for itself: the focus stays and the key becomes a line break in
    // the text.
    test::PressKey(memo, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));

    // From the last field the focus wraps round to the first, as Tab would do.
    last->setFocus();
    test::PressKey(last, Qt::Key_Enter, Qt::KeypadModifier); // the keypad's Enter too
    EXPECT_EQ(form->focusWidget(), first);
    form->close();
}

// One dialog variant with the layout expected of it. make builds a new instance on each call,
// since a closed dialog cannot be used for the next key.
struct BarCase {
    const char* name;
    std::function<TDialogBar*()> make;
    bool withCancel;
    bool right;
    bool top;
};

// GoogleTest finds this overload by argument lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogBars : public FormRootTest, public ::testing::WithParamInterface<BarCase> {};

// Result of a key pressed in an edit of a freshly made dialog; -1 while it is still open.
int ResultOfKey(const BarCase& c, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    TDialogBar* dialog = c.make();
    auto* edit = new QLineEdit(dialog->ClientArea());
    int result = -1;
    // The lambda writes to a local of this function, so it must not fire after the return. The
    // dialog is therefore either finished or disconnected by then.
    QObject::connect(dialog, &QDialog::finished, dialog, [&](int r) { result = r; });
    QPointer<TDialogBar> guard(dialog);
    dialog->show();
    edit->setFocus();
    test::PressKey(edit, Key, Modifiers);
    // A key that closed the dialog may also have freed it, hence the check of the guard before the
    // call.
    if (guard && guard->isVisible()) {
        // Closing emits finished as well. Without disconnecting first, the clean-up would
        // overwrite -1 and a key that did nothing would look like one that closed the dialog.
        QObject::disconnect(guard, &QDialog::finished, guard, nullptr);
        guard->close();
    }
    return result;
}

TEST_P(DialogBars, ButtonsSitWhereNamedAndKeysPressThem) {
    const BarCase& c = GetParam();
    QPointer<TDialogBar> dialog = c.make();
    dialog->resize(400, 300);
    dialog->show();
    // Fatal on purpose, because the next line dereferences the button.
    ASSERT_NE(dialog->OkButton(), nullptr);
    EXPECT_EQ(dialog->OkButton()->text(), QStringLiteral("F9: Tamam"));
    EXPECT_EQ(dialog->CancelButton() != nullptr, c.withCancel);
    if (c.withCancel) {
        EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("F10: İptal"));
    }
    EXPECT_EQ(dialog->TopArea() != nullptr, c.top);
    const QRect client = dialog->ClientArea()->geometry();
    const QRect bar = dialog->ButtonBar()->geometry();
    if (c.right) {
        // QRect::right() is left + width - 1, so a bar directly adjoining the client area starts
        // one pixel beyond it and passes. The same holds for bottom() in the other branch.
        EXPECT_GE(bar.left(), client.right()) << "bar not right of the client area";
    } else {
        EXPECT_GE(bar.top(), client.bottom()) << "bar not below the client area";
    }
    if (c.top) {
        EXPECT_LE(dialog->TopArea()->geometry().bottom(), client.top());
    }
    dialog->close();
    // No event loop runs in this test, so a deleteLater() issued on closing stays queued until its
    // DeferredDelete event is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "a closed dialog is freed";

    EXPECT_EQ(ResultOfKey(c, Qt::Key_F9), QDialog::Accepted);
    // Without a Cancel button F10 has nothing to press and the dialog stays open, giving -1.
    EXPECT_EQ(ResultOfKey(c, Qt::Key_F10), c.withCancel ? QDialog::Rejected : -1);
    // Escape falls back to OK where there is no Cancel, so an OK-only dialog ends as Accepted.
    EXPECT_EQ(ResultOfKey(c, Qt::Key_Escape), c.withCancel ? QDialog::Rejected : QDialog::Accepted);
    // The button keys count only without modifiers: Ctrl+F9 leaves the dialog open.
    EXPECT_EQ(ResultOfKey(c, Qt::Key_F9, Qt::ControlModifier), -1);
    // Enter in an edit moves the focus; it does not confirm the dialog.
    EXPECT_EQ(ResultOfKey(c, Qt::Key_Return), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, DialogBars,
    ::testing::Values(
        BarCase{"BottomOk", [] { return new TDialogBottomOk; }, false, false, false},
        BarCase{"BottomOkCancel", [] { return new TDialogBottomOkCancel; }, true, false, false},
        BarCase{"RightOk", [] { return new TDialogRightOk; }, false, true, false},
        BarCase{"RightOkCancel", [] { return new TDialogRightOkCancel; }, true, true, false},
        BarCase{"TopBottomOk", [] { return new TDialogTopBottomOk; }, false, false, true},
        BarCase{"TopBottomOkCancel", [] { return new TDialogTopBottomOkCancel; }, true, false, true},
        BarCase{"TopRightOk", [] { return new TDialogTopRightOk; }, false, true, true},
        BarCase{"TopRightOkCancel", [] { return new TDialogTopRightOkCancel; }, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormRootTest, F9FindsAButtonByCaptionAndSkipsDisabledOnes) {
    QPointer<TDialogBottomOkCancel> dialog = new TDialogBottomOkCancel;
    // With the regular F9 button disabled, the key has to reach the next button whose caption
    // starts with "F9:". That one has its own handler and does not end the dialog, so the dialog
    // must still be visible afterwards.
    dialog->OkButton()->setEnabled(false);
    auto* other = new QPushButton(QStringLiteral("F9: Kaydet"), dialog->ClientArea());
    bool saved = false;
    QObject::connect(other, &QPushButton::clicked, dialog, [&] { saved = true; });
    dialog->show();
    test::PressKey(dialog, Qt::Key_F9);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(dialog && dialog->isVisible());
    dialog->close();
}

TEST_F(FormRootTest, PlaceAndSizeAreStoredAndRestoredThroughTheIniFile) {
    QPointer<TFormRoot> form = new TFormRoot;
    // The object name becomes the section name in the ini file. The later windows reuse it to
    // address the same stored entry.
    form->setObjectName(QStringLiteral("TFormGeometryProbe"));
    form->show();
    // Set after show(), since showing is when stored geometry is applied; the values are in the
    // file once the window has closed.
    form->setGeometry(110, 120, 330, 240);
    form->close();
    const std::string ini = dir.read("Telvaran.Ini");
    EXPECT_NE(ini.find("[TFormGeometryProbe]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Width=330"), std::string::npos) << ini;

    QPointer<TFormRoot> again = new TFormRoot;
    again->setObjectName(QStringLiteral("TFormGeometryProbe"));
    again->show();
    EXPECT_EQ(again->geometry(), QRect(110, 120, 330, 240));
    again->close();

    // Without the ini file the window keeps its own place.
    QPointer<TFormRoot> free = new TFormRoot;
    free->setObjectName(QStringLiteral("TFormGeometryProbe"));
    free->SetUseIniFile(false);
    // Differs from the stored 330 x 240, so a restore despite the switch would be noticed.
    free->resize(200, 100);
    free->show();
    EXPECT_EQ(free->size(), QSize(200, 100));
    free->close();
}

TEST_F(FormRootTest, WindowOnAGoneScreenKeepsOnlyItsSize) {
    // Left and Top lie far beyond any real screen while Width and Height are usable: the size must
    // be taken over and the position dropped.
    dir.write("Telvaran.Ini", "[TFormFarAway]\r\nLeft=90000\r\nTop=90000\r\nWidth=250\r\nHeight=150\r\n");
    QPointer<TFormRoot> form = new TFormRoot;
    form->setObjectName(QStringLiteral("TFormFarAway"));
    form->show();
    EXPECT_EQ(form->size(), QSize(250, 150));
    EXPECT_LT(form->x(), 90000);
    form->close();
}

TEST_F(FormRootTest, OpenFormsAreFoundUntilTheyClose) {
    EXPECT_FALSE(IsFormOpen<TFormRoot>());
    QPointer<TFormRoot> form = new TFormRoot;
    form->show();
    EXPECT_TRUE(IsFormOpen<TFormRoot>());
    EXPECT_EQ(FindForm<TFormRoot>(), form.data());
    // The lookup goes by type: an open TFormRoot does not count as a TDialogBar.
    EXPECT_FALSE(IsFormOpen<TDialogBar>());
    form->close();
    EXPECT_FALSE(IsFormOpen<TFormRoot>());
    EXPECT_FALSE(IsModalWindowOpen());
}

TEST_F(FormRootTest, OwnerIsTheVisibleMainWindowAndItsStayOnTopIsInherited) {
    QPointer<TFormRoot> main = new TFormRoot;
    main->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    main->show();
    // Registered before the dialog is constructed, because the constructor is where the owner and
    // the stay-on-top flag are picked up.
    FormBehaviour::SetMainWindow(main);
    QPointer<TDialogRoot> dialog = new TDialogRoot;
    EXPECT_EQ(dialog->parentWidget(), main.data());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Deleted while its parent is still alive; deleting main would otherwise take the child with
    // it.
    delete dialog;

    // A hidden main window is not chosen as owner, even though it is still registered.
    main->hide();
    QPointer<TFormRoot> other = new TFormRoot;
    EXPECT_NE(other->parentWidget(), main.data());
    delete other;
    // Cleared before main is deleted, so that the registration does not outlast this test's
    // window.
    FormBehaviour::SetMainWindow(nullptr);
    delete main;
}

TEST_F(FormRootTest, ClosingNonModalWindowsSparesTheExceptedOne) {
    QPointer<TFormRoot> main = new TFormRoot;
    QPointer<TFormRoot> other = new TFormRoot;
    main->show();
    other->show();
    CloseNonModalWindows(main);
    EXPECT_TRUE(main->isVisible());
    // Either outcome of closing is accepted: already freed, or still allocated but no longer
    // visible.
    EXPECT_TRUE(!other || !other->isVisible());
    main->close();
}

} // namespace
