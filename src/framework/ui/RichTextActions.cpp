/*
 * Builds two toolbars for a window and ties them to whichever editable text edit in it has the
 * focus. Application-wide focus changes pass through FocusChanged to SetEditor, which swaps the
 * signal connections and enables or resets the controls. From there data runs two ways: the
 * editor's cursor, selection and format signals call ShowAttributes to fill the controls, and the
 * user's choices go through the Apply methods into the editor. fShowing is set while the controls
 * are filled or reset, and MergeFormat and ApplyFormat do nothing meanwhile, so the two directions
 * do not feed each other.
 */
#include "framework/ui/RichTextActions.h"

#include "framework/FrameworkTexts.h"
#include "framework/RichTextFormat.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>

#include <cmath>

namespace telvaran {

namespace ft = framework_texts;

namespace {

QIcon colourIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // A one-pixel outline covers one pixel more than the size given, so 15 by 15 frames the whole
    // 16 by 16 pixmap. The grey edge keeps a pale colour visible.
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

QToolBar* makeBar(QWidget* window, const QString& title, const char* name) {
    auto* bar = new QToolBar(title, window);
    bar->setObjectName(QLatin1String(name));
    // Docked for good: a bar that could be closed or floated away could not be had back.
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setEnabled(false);
    // The bar must not take the focus itself, so that typing goes on in the editor after a click
    // on it.
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

// The character whose attributes the bars show: the first selected one, else the one before the caret
// (what typing continues with).
QTextCharFormat shownFormat(const QTextEdit& editor) {
    const QTextCursor cursor = editor.textCursor();
    if (!cursor.hasSelection())
        return editor.currentCharFormat();
    QTextCursor first(editor.document());
    // charFormat() describes the character before the position, hence the + 1: for a selection
    // from 3 to 7 the cursor stands at 4 and reports the character at 3.
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

// Maps a paragraph's alignment to one of the three buttons. An unset or justified alignment
// matches neither test and falls through to AlignLeft, so there is a button to press for any
// paragraph.
RichTextActions::Format alignmentButton(Qt::Alignment alignment) {
    const Qt::Alignment horizontal = QStyle::visualAlignment(Qt::LeftToRight, alignment) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignHCenter)
        return RichTextActions::AlignCenter;
    if (horizontal & Qt::AlignRight)
        return RichTextActions::AlignRight;
    return RichTextActions::AlignLeft;
}

} // namespace

RichTextActions::RichTextActions(QWidget* Window) : QObject(Window), fWindow(Window) {
    fFontBar = makeBar(Window, ft::BarFont(), "BarFont");
    fFormatBar = makeBar(Window, ft::BarFormat(), "BarFormat");

    fFontName = new QFontComboBox(fFontBar);
    fFontName->setObjectName(QStringLiteral("FontName"));
    fFontName->setToolTip(ft::FontNameHint());
    fFontBar->addWidget(fFontName);
    connect(fFontName, &QComboBox::textActivated, this, [this](const QString& name) { ApplyFontName(name); });

    fFontSize = new QComboBox(fFontBar);
    fFontSize->setObjectName(QStringLiteral("FontSize"));
    fFontSize->setToolTip(ft::FontSizeHint());
    fFontSize->setEditable(true);
    // A typed size is not added to the list, which stays as FontSizes() gave it.
    fFontSize->setInsertPolicy(QComboBox::NoInsert);
    // The validator merely keeps the input numeric and within 1 to 999; whether a size may be
    // applied is decided by IsFontSize.
    fFontSize->setValidator(new QIntValidator(1, 999, fFontSize));
    for (int points : FontSizes())
        fFontSize->addItem(QString::number(points));
    connect(fFontSize, &QComboBox::textActivated, this, [this](const QString& typed) {
        bool ok = false;
        const int points = typed.trimmed().toInt(&ok);
        if (ok && IsFontSize(points))
            ApplyFontSize(points);
        else
            ShowAttributes(); // the box shows the editor's size again, not the refused one
    });
    fFontBar->addWidget(fFontSize);

    fFontColor = new QComboBox(fFontBar);
    fFontColor->setObjectName(QStringLiteral("FontColor"));
    fFontColor->setToolTip(ft::FontColorHint());
    fFontColor->setFocusPolicy(Qt::NoFocus);
    // The colour is stored as item data because it is used twice: the activated handler applies
    // it, and ShowAttributes finds the entry by it.
    for (const TBasicColour& basic : BasicColours())
        fFontColor->addItem(colourIcon(basic.Colour), basic.Caption, basic.Colour);
    connect(fFontColor, &QComboBox::activated, this,
            [this](int index) { ApplyFontColor(fFontColor->itemData(index).value<QColor>()); });
    fFontBar->addWidget(fFontColor);

    // One row for each Format below FormatCount. A new format needs a row here, because the loops
    // over fActions use the pointers without a null check.
    const struct {
        Format which;
        QString caption;
        const char* name;
        QKeySequence keys;
    } formats[] = {
        {Bold, ft::FormatBold(), "FormatBold", QKeySequence::Bold},
        {Italic, ft::FormatItalic(), "FormatItalic", QKeySequence::Italic},
        {Underline, ft::FormatUnderline(), "FormatUnderline", QKeySequence::Underline},
        {StrikeOut, ft::FormatStrikeOut(), "FormatStrikeOut", {}},
        {Bullets, ft::FormatBullets(), "FormatBullets", {}},
        {AlignLeft, ft::FormatAlignLeft(), "FormatAlignLeft", {}},
        {AlignCenter, ft::FormatAlignCenter(), "FormatAlignCenter", {}},
        {AlignRight, ft::FormatAlignRight(), "FormatAlignRight", {}},
    };
    fAlignment = new QActionGroup(this);
    // Exclusive, yet all three are released while no editor has the focus.
    fAlignment->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const auto& format : formats) {
        auto* action = new QAction(format.caption, Window);
        action->setObjectName(QLatin1String(format.name));
        // The ampersand marks the shortcut letter in a caption and would show up literally in a
        // tooltip.
        action->setToolTip(QString(format.caption).remove(u'&'));
        action->setCheckable(true);
        action->setShortcut(format.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Relies on the three alignments being the last values before FormatCount in the enum; a
        // format added after them would join the exclusive group.
        if (format.which >= AlignLeft)
            fAlignment->addAction(action);
        if (format.which == Bullets || format.which == AlignLeft)
            fFormatBar->addSeparator();
        fFormatBar->addAction(action);
        // The window gets the action as well as the bar, so the shortcut works wherever the bar
        // has been moved and also while it is hidden.
        Window->addAction(action);
        // triggered, not toggled: only the user's click applies.
        connect(action, &QAction::triggered, this,
                [this, which = format.which](bool checked) { ApplyFormat(which, checked); });
        fActions[format.which] = action;
    }

    // The signal covers the whole application, so widgets of other windows arrive here too;
    // FocusChanged sorts them out.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
    // Comes after the action loop because SetEditor uses every entry of fActions. The controls
    // start disabled, then the next call picks up an editor that already has the focus.
    SetEditor(nullptr);
    FocusChanged(QApplication::focusWidget());
}

RichTextActions::~RichTextActions() {
    for (const auto& connection : std::as_const(fEditorConnections))
        disconnect(connection);
}

bool RichTextActions::InBars(const QWidget* Widget) const {
    // The bars can be deleted along with a container they were moved into, hence the null checks.
    // isAncestorOf also finds nested widgets, such as the line edit within the size box.
    for (const QToolBar* bar : {fFontBar.data(), fFormatBar.data()})
        if (bar && (Widget == bar || bar->isAncestorOf(Widget)))
            return true;
    return false;
}

// Chooses the target for the widget that now has the focus. Null, a widget of another kind, a
// read-only text edit or one outside fWindow all end in SetEditor(nullptr), which disables the
// controls.
void RichTextActions::FocusChanged(QWidget* Now) {
    // Typing a size or a font name moves the focus into the bar; the editor stays the target.
    if (Now && fEditor && InBars(Now))
        return;
    auto* editor = qobject_cast<QTextEdit*>(Now);
    if (editor && (editor->isReadOnly() || !fWindow->isAncestorOf(editor)))
        editor = nullptr;
    SetEditor(editor);
}

// Makes Editor the target, or none when null. The connections are replaced just when the target
// changes, so repeated calls do not stack them. When the editor is destroyed, fEditor has already
// become null by itself; the call from the destroyed handler then skips the first part and still
// disables and resets the controls.
void RichTextActions::SetEditor(QTextEdit* Editor) {
    if (Editor != fEditor) {
        for (const auto& connection : std::as_const(fEditorConnections))
            disconnect(connection);
        fEditorConnections.clear();
        fEditor = Editor;
        if (Editor) {
            fEditorConnections << connect(Editor, &QTextEdit::cursorPositionChanged, this, &RichTextActions::ShowAttributes)
                               << connect(Editor, &QTextEdit::selectionChanged, this, &RichTextActions::ShowAttributes)
                               << connect(Editor, &QTextEdit::currentCharFormatChanged, this, &RichTextActions::ShowAttributes)
                               << connect(Editor, &QObject::destroyed, this, [this] { SetEditor(nullptr); });
        }
    }
    const bool enabled = fEditor != nullptr;
    for (QWidget* box : {static_cast<QWidget*>(fFontName.data()), static_cast<QWidget*>(fFontSize.data()),
                         static_cast<QWidget*>(fFontColor.data())})
        if (box)
            box->setEnabled(enabled);
    for (QAction* action : fActions)
        action->setEnabled(enabled);
    if (enabled)
        ShowAttributes();
    else
        Reset();
}

// Copies the state at the cursor or selection start into the controls. Setting values from code
// emits neither textActivated nor triggered, the signals that apply a choice, and fShowing guards
// the way back as well.
void RichTextActions::ShowAttributes() {
    if (!fEditor)
        return;
    fShowing = true;
    const QTextCharFormat format = shownFormat(*fEditor);
    const QFont font = format.font();
    if (fFontName)
        fFontName->setCurrentFont(font);
    if (fFontSize) {
        // fontPointSize() is 0 when the text carries no size of its own; the resolved font then
        // supplies it.
        const double points = format.fontPointSize() > 0 ? format.fontPointSize() : font.pointSizeF();
        // Set as text rather than by index, so a size missing from the list still shows. It is
        // rounded to a whole number: 10.5 shows as 11.
        fFontSize->setEditText(QString::number(std::lround(points)));
    }
    if (fFontColor) {
        // A colour that is not a basic one shows no entry rather than a wrong one.
        const QColor colour = format.foreground().style() == Qt::NoBrush
                                  ? fEditor->palette().color(QPalette::Text)
                                  : format.foreground().color();
        // Rebuilding the colour from rgb() gives an opaque RGB value that can equal the stored
        // item data. findData() returns -1 when there is no match, and that index clears the box.
        fFontColor->setCurrentIndex(fFontColor->findData(QColor(colour.rgb())));
    }
    fActions[Bold]->setChecked(font.bold());
    fActions[Italic]->setChecked(font.italic());
    fActions[Underline]->setChecked(font.underline());
    fActions[StrikeOut]->setChecked(font.strikeOut());
    // The paragraph where the selection starts.
    const QTextBlock block = fEditor->document()->findBlock(fEditor->textCursor().selectionStart());
    fActions[Bullets]->setChecked(block.textList() != nullptr);
    // Checking one button releases the other two through the action group.
    fActions[alignmentButton(block.blockFormat().alignment())]->setChecked(true);
    fShowing = false;
}

// Puts the controls in their state without an editor. Unchecking the alignment buttons works
// because the group allows none to be checked.
void RichTextActions::Reset() {
    fShowing = true;
    for (QComboBox* box : {static_cast<QComboBox*>(fFontName.data()), fFontSize.data(), fFontColor.data()})
        if (box)
            box->setCurrentIndex(0);
    for (QAction* action : fActions)
        action->setChecked(false);
    fShowing = false;
}

// Common last step for character formats. Merging changes just the properties set in Format, so
// making a word bold keeps its colour and size. With a selection it changes that text, otherwise
// what is typed next. The focus then goes back to the editor, as the choice may have been made in
// a box.
void RichTextActions::MergeFormat(const QTextCharFormat& Format) {
    if (fShowing || !fEditor)
        return;
    fEditor->mergeCurrentCharFormat(Format);
    fEditor->setFocus(Qt::OtherFocusReason);
}

void RichTextActions::ApplyFontName(const QString& Name) {
    if (Name.trimmed().isEmpty())
        return;
    QTextCharFormat format;
    format.setFontFamilies({Name});
    MergeFormat(format);
}

void RichTextActions::ApplyFontSize(int Points) {
    // Checked here as well as in the box's handler, because the method is public and can be called
    // directly.
    if (!IsFontSize(Points))
        return;
    QTextCharFormat format;
    format.setFontPointSize(Points);
    MergeFormat(format);
}

void RichTextActions::ApplyFontColor(const QColor& Color) {
    if (!IsBasicColour(Color))
        return;
    QTextCharFormat format;
    format.setForeground(Color);
    MergeFormat(format);
}

// Checked is the button's state after the click, so it says what the text should become.
void RichTextActions::ApplyFormat(Format Which, bool Checked) {
    if (fShowing || !fEditor)
        return;
    QTextCharFormat format;
    switch (Which) {
    case Bold:
        format.setFontWeight(Checked ? QFont::Bold : QFont::Normal);
        return MergeFormat(format);
    case Italic:
        format.setFontItalic(Checked);
        return MergeFormat(format);
    case Underline:
        format.setFontUnderline(Checked);
        return MergeFormat(format);
    case StrikeOut:
        format.setFontStrikeOut(Checked);
        return MergeFormat(format);
    case Bullets: {
        QTextCursor cursor = fEditor->textCursor();
        // The edit block makes the change one undo step, however many paragraphs are selected.
        cursor.beginEditBlock();
        if (Checked) {
            cursor.createList(QTextListFormat::ListDisc);
        } else {
            // Every selected paragraph leaves its list; the indent the list gave goes with it.
            QTextCursor walk(fEditor->document());
            walk.setPosition(cursor.selectionStart());
            const int end = cursor.selectionEnd();
            // Visits the paragraph holding the selection start, then each next one that begins no
            // later than the end. With paragraphs at 0, 8 and 21 and a selection from 5 to 20,
            // those at 0 and 8 are handled and 21 stops the loop. Without a selection this is just
            // the caret's paragraph.
            do {
                if (QTextList* list = walk.block().textList()) {
                    list->remove(walk.block());
                    QTextBlockFormat block = walk.blockFormat();
                    block.setIndent(0);
                    walk.setBlockFormat(block);
                }
            } while (walk.movePosition(QTextCursor::NextBlock) && walk.position() <= end);
        }
        cursor.endEditBlock();
        fEditor->setFocus(Qt::OtherFocusReason);
        return;
    }
    case AlignLeft:
    case AlignCenter:
    case AlignRight:
        // A click on the pressed one keeps it pressed: one alignment always applies.
        fActions[Which]->setChecked(true);
        fEditor->setAlignment(Which == AlignLeft ? Qt::AlignLeft : Which == AlignCenter ? Qt::AlignHCenter : Qt::AlignRight);
        fEditor->setFocus(Qt::OtherFocusReason);
        return;
    // Gives the size of fActions and has no button; listed so that the switch covers the whole
    // enum.
    case FormatCount:
        return;
    }
}

} // namespace telvaran
