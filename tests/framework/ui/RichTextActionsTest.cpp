/*
 * Checks the font and format bars that act on whichever rich-text editor of their window has the
 * focus. The fixture builds a window with both bars, an editable editor, a read-only one and a
 * line edit, and waits until it is active, because the results depend on real focus. Tests move
 * focus and selection, then compare the state of the bars with the document in both directions:
 * the bars mirror the selection, and buttons or boxes change it. A derived fixture loads text with
 * mixed formats, whose paragraphs are addressed by a word they contain.
 */
#include "framework/ui/RichTextActions.h"

#include "WidgetTestUtil.h"
#include "framework/ui/FormRoot.h"
#include "support/TempDir.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// A window with the bars, an editable and a read-only rich-text editor and a line edit.
class RichTextActionsTest : public ::testing::Test {
protected:
    // The actions object is created before the editors, so it has to notice them through focus
    // changes rather than at construction.
    void SetUp() override {
        window = new TFormRoot;
        // Keeps stored geometry out of the test; the window opens in its own size.
        window->SetUseIniFile(false);
        actions = new RichTextActions(window);
        editor = new QTextEdit(window);
        history = new QTextEdit(window);
        history->setReadOnly(true);
        line = new QLineEdit(window);
        auto* layout = new QVBoxLayout(window);
        layout->addWidget(actions->FontBar());
        layout->addWidget(actions->FormatBar());
        layout->addWidget(history);
        layout->addWidget(editor);
        layout->addWidget(line);
        window->show();
        window->activateWindow();
        // Focus is only reported for the active window, so every later focus check depends on this
        // wait. ASSERT in SetUp also keeps the test body from running when activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override {
        // A QPointer turns null if the window was already destroyed, so no dangling pointer is
        // closed here.
        if (window)
            window->close();
    }

    void Focus(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        // Checks at once that the focus really moved, and names the actual focus widget and window
        // on failure. A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_EQ(QApplication::focusWidget(), widget)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " in "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    }

    // Selects [from, to) of the editor, as a mouse drag would.
    void Select(int from, int to) {
        QTextCursor cursor = editor->textCursor();
        // The anchor is set first and the position moved with KeepAnchor. The cursor is a copy, so
        // the editor sees the selection only after setTextCursor().
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

    QTextCharFormat FormatAt(int position) {
        QTextCursor cursor(editor->document());
        // QTextCursor::charFormat() describes the character before the cursor, so the cursor goes
        // one past it: the format of character 0 is read at position 1.
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

    std::vector<RichTextActions::Format> Pressed() const {
        std::vector<RichTextActions::Format> pressed;
        // Collects in enum order, so expected lists must name formats in that order, for example
        // Bold before AlignCenter.
        for (int i = 0; i < RichTextActions::FormatCount; ++i)
            if (actions->Action(RichTextActions::Format(i))->isChecked())
                pressed.push_back(RichTextActions::Format(i));
        return pressed;
    }

    bool AllEnabled(bool enabled) const {
        // True only when all actions and the three boxes agree. In a mixed state both
        // AllEnabled(true) and AllEnabled(false) return false, so neither expectation can pass by
        // accident.
        for (int i = 0; i < RichTextActions::FormatCount; ++i)
            if (actions->Action(RichTextActions::Format(i))->isEnabled() != enabled)
                return false;
        return actions->FontNameBox()->isEnabled() == enabled && actions->FontSizeBox()->isEnabled() == enabled &&
               actions->FontColorBox()->isEnabled() == enabled;
    }

    void TypeSize(const QString& size) {
        // Types as a user would, with Return to confirm. The old text is selected first so that
        // the digits replace it instead of being appended.
        QLineEdit* edit = actions->FontSizeBox()->lineEdit();
        Focus(actions->FontSizeBox()); // the box holds the focus for its line
        edit->selectAll();
        QTest::keyClicks(edit, size);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Declared before appDir, whose initializer uses the path.
    TempDir dir;
    EnvGuard appDir{"TELVARAN_APPDIR", dir.path().c_str()};
    // Guarded, because the window can be destroyed by closing. The raw pointers below refer to
    // objects created with this window as parent and end with it.
    QPointer<TFormRoot> window;
    RichTextActions* actions = nullptr;
    QTextEdit* editor = nullptr;
    QTextEdit* history = nullptr;
    QLineEdit* line = nullptr;
};

TEST_F(RichTextActionsTest, EnabledOnlyWhileAnEditableRichTextEditorHasTheFocus) {
    EXPECT_EQ(actions->FontBar()->windowTitle(), QStringLiteral("Yazı"));
    EXPECT_EQ(actions->FormatBar()->windowTitle(), QStringLiteral("Biçimlendir"));
    EXPECT_EQ(actions->Action(RichTextActions::Bold)->text(), QStringLiteral("&Kalın"));

    // Each step moves the focus and checks two things: whether the bar is enabled, and which
    // editor it would act on.
    Focus(line);
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_EQ(actions->Editor(), nullptr);

    Focus(editor);
    EXPECT_TRUE(AllEnabled(true));
    EXPECT_EQ(actions->Editor(), editor);

    // The read-only editor is a rich-text editor too, but there is nothing to format in it, so it
    // is treated like the line edit.
    Focus(history);
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_EQ(actions->Editor(), nullptr);

    // Typing a size takes the focus into the bar; the editor stays the one the bar acts on.
    Focus(editor);
    Focus(actions->FontSizeBox());
    EXPECT_TRUE(AllEnabled(true));
    EXPECT_EQ(actions->Editor(), editor);

    // An editor of another window is not this window's business.
    QWidget other;
    // Same editor class as the window's own, so only the window it belongs to can make the
    // difference.
    auto* foreign = new QTextEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    Focus(foreign);
    EXPECT_TRUE(AllEnabled(false));
    other.close();

    // The editor goes away (its chat is closed) while it is the target.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Focus(editor);
    delete editor;
    // Cleared so that the fixture keeps no pointer to a deleted object; the actions object has to
    // forget its target by itself.
    editor = nullptr;
    EXPECT_EQ(actions->Editor(), nullptr);
    EXPECT_TRUE(AllEnabled(false));
}

TEST_F(RichTextActionsTest, SizesAndColoursOutsideTheListsAreNotApplied) {
    editor->setPlainText(QStringLiteral("Merhaba dünya"));
    Focus(editor);
    Select(0, 7);
    const double before = FormatAt(0).font().pointSizeF();
    // Guards the next check: if the text already had size 13, "unchanged" would prove nothing.
    ASSERT_NE(before, 13.0);

    // 13 is not in the list of sizes, so the document stays as it was and the box goes back from
    // the typed number.
    TypeSize(QStringLiteral("13"));
    EXPECT_EQ(FormatAt(0).font().pointSizeF(), before);
    EXPECT_NE(actions->FontSizeBox()->currentText(), QStringLiteral("13")) << "the refused size stays shown";

    TypeSize(QStringLiteral("14"));
    EXPECT_EQ(FormatAt(0).font().pointSizeF(), 14.0);
    // "Merhaba" covers characters 0 to 6 and the blank is 7, so 8 is the first letter of the
    // unselected word.
    EXPECT_EQ(FormatAt(8).font().pointSizeF(), before) << "only the selection";
    EXPECT_EQ(QApplication::focusWidget(), editor) << "back to the editor after choosing";

    // Another refused size; the 14 applied before must survive it.
    TypeSize(QStringLiteral("73"));
    EXPECT_EQ(FormatAt(0).font().pointSizeF(), 14.0);

    // Both colours are refused: the first is not in the list, the second is red but half
    // transparent. The foreground therefore has no brush at all.
    actions->ApplyFontColor(QColor(1, 2, 3));
    actions->ApplyFontColor(QColor(255, 0, 0, 128));
    EXPECT_EQ(FormatAt(0).foreground().style(), Qt::NoBrush);
    QComboBox* colours = actions->FontColorBox();
    ASSERT_EQ(colours->count(), 16);
    const int maroon = colours->findData(QColor(128, 0, 0));
    ASSERT_GE(maroon, 0);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user. The
    // signal is emitted by hand to stand for that choice.
    colours->setCurrentIndex(maroon);
    emit colours->activated(maroon);
    EXPECT_EQ(FormatAt(0).foreground().color(), QColor(128, 0, 0));

    // Blanks alone do not count as a font name, so no family may be written into the format.
    actions->ApplyFontName(QStringLiteral("  "));
    EXPECT_TRUE(FormatAt(0).fontFamilies().toStringList().isEmpty()) << "an empty name is no font";
}

// Paragraphs: "Kalın" bold and centred, "Madde" bulleted, "Sağ" right-aligned and italic, size 18.
class MirrorTest : public RichTextActionsTest {
protected:
    void SetUp() override {
        // The base fixture has to build the window and the editor before the text can be loaded.
        // Focus is given last, so the bars pick up an editor that already has its content.
        RichTextActionsTest::SetUp();
        editor->setHtml(QStringLiteral("<p align=\"center\"><b>Kalın</b> düz</p>"
                                       "<ul><li>Madde</li></ul>"
                                       "<p align=\"right\"><i><span style=\"font-size:18pt\">Sağ</span></i></p>"));
        Focus(editor);
    }
    // An index in the plain text serves as a document position here, since each paragraph break
    // takes one character in both.
    int Start(const QString& word) { return editor->toPlainText().indexOf(word); }
};

TEST_F(MirrorTest, ButtonsAndBoxesShowTheSelection) {
    using F = RichTextActions::Format;
    Select(Start(QStringLiteral("Kalın")), Start(QStringLiteral("Kalın")) + 5);
    EXPECT_EQ(Pressed(), (std::vector<F>{F::Bold, F::AlignCenter}));

    // Selects part of the word only; bullets and alignment belong to the paragraph, so they show
    // all the same.
    Select(Start(QStringLiteral("Madde")) + 1, Start(QStringLiteral("Madde")) + 3);
    EXPECT_EQ(Pressed(), (std::vector<F>{F::Bullets, F::AlignLeft}));

    Select(Start(QStringLiteral("Sağ")), Start(QStringLiteral("Sağ")) + 3);
    // Size is mirrored along with italics and alignment: 18pt in the HTML must appear as "18" in
    // the box.
    EXPECT_EQ(Pressed(), (std::vector<F>{F::Italic, F::AlignRight}));
    EXPECT_EQ(actions->FontSizeBox()->currentText(), QStringLiteral("18"));

    // A selection that starts in plain text shows the plain text, whatever follows.
    Select(Start(QStringLiteral("düz")), Start(QStringLiteral("Sağ")) + 3);
    // "düz" is not bold but stands in the centred paragraph, so centring alone is shown, although
    // the selection runs on into italic, right-aligned text.
    EXPECT_EQ(Pressed(), (std::vector<F>{F::AlignCenter}));

    // The focus leaves: first entries, and nothing pressed.
    Focus(line);
    EXPECT_TRUE(Pressed().empty());
    // Index 0 in all three boxes is their resting state when there is no editor to mirror.
    EXPECT_EQ(actions->FontSizeBox()->currentIndex(), 0);
    EXPECT_EQ(actions->FontColorBox()->currentIndex(), 0);
    EXPECT_EQ(actions->FontNameBox()->currentIndex(), 0);
}

TEST_F(MirrorTest, ShowingTheSelectionNeverChangesTheText) {
    // The whole HTML is compared at the end, so any format written back while a box or button was
    // updated would show up as a difference.
    const QString before = editor->toHtml();
    // Every place in the text, then back and forth between differently formatted ones.
    for (int position = 0; position < editor->document()->characterCount(); ++position) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(position);
        editor->setTextCursor(cursor);
    }
    Select(Start(QStringLiteral("Sağ")), Start(QStringLiteral("Sağ")) + 3);
    Select(Start(QStringLiteral("Kalın")), Start(QStringLiteral("Kalın")) + 5);
    Select(Start(QStringLiteral("Madde")), Start(QStringLiteral("Madde")) + 5);
    // Mixed: the bars show the plain start; written back, "Sağ" would lose its italics, size and alignment.
    Select(Start(QStringLiteral("düz")), Start(QStringLiteral("Sağ")) + 3);
    // Leaving resets the boxes to their first entries and returning fills them again. Neither may
    // reach the document.
    Focus(line);
    Focus(editor);
    EXPECT_EQ(editor->toHtml(), before);
}

TEST_F(MirrorTest, ButtonsChangeTheSelectionOnly) {
    using F = RichTextActions::Format;
    const int plain = Start(QStringLiteral("düz"));
    Select(plain, plain + 3);
    actions->Action(F::Bold)->trigger();
    EXPECT_TRUE(FormatAt(plain).font().bold());
    // Character 5 is the blank between "Kalın" and "düz", directly before the selection at 6. It
    // catches a range that starts one too early.
    EXPECT_FALSE(FormatAt(plain - 1).font().bold()) << "the blank before it";
    actions->Action(F::StrikeOut)->trigger();
    // Checks the last selected character, so the change is seen to reach the end of the range.
    EXPECT_TRUE(FormatAt(plain + 2).font().strikeOut());

    // Bullets off for the bulleted paragraph, on for the right-aligned one.
    Select(Start(QStringLiteral("Madde")), Start(QStringLiteral("Madde")) + 2);
    actions->Action(F::Bullets)->trigger();
    EXPECT_EQ(editor->textCursor().currentList(), nullptr);
    // The button has to follow the document after the change, not only cause it.
    EXPECT_FALSE(actions->Action(F::Bullets)->isChecked());
    Select(Start(QStringLiteral("Sağ")), Start(QStringLiteral("Sağ")) + 1);
    actions->Action(F::Bullets)->trigger();
    EXPECT_NE(editor->textCursor().currentList(), nullptr);

    // Alignment: the paragraph changes, exactly one button stays pressed, also after a second click.
    Select(plain, plain + 1);
    actions->Action(F::AlignRight)->trigger();
    // Masked to the horizontal bits, so a vertical flag in the alignment does not disturb the
    // comparison.
    EXPECT_EQ(int(editor->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
    // An ordinary checkable button would be released by a second click, leaving no alignment
    // pressed; here it stays pressed and the paragraph stays right-aligned.
    actions->Action(F::AlignRight)->trigger();
    EXPECT_TRUE(actions->Action(F::AlignRight)->isChecked());
    EXPECT_FALSE(actions->Action(F::AlignCenter)->isChecked());
    EXPECT_EQ(int(editor->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignRight));
}

} // namespace
