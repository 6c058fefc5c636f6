#pragma once

#include <QComboBox>
#include <QFontComboBox>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTextEdit>
#include <QToolBar>

#include <array>

class QAction;
class QActionGroup;
class QColor;
class QTextCharFormat;
class QWidget;

namespace telvaran {

// The formatting buttons of a window with rich-text editors: the bars "Yazı" (font name, size and
// colour boxes) and "Biçimlendir" (bold, italic, underline, strike-out, bullets, align left,
// centre, right). They act on the window's editor that has the focus:
// - enabled only while the focus is on an editable QTextEdit of the window; the focus passing into
//   the bars themselves (typing a size) keeps that editor;
// - sizes outside FontSizes() and colours outside BasicColours() are not applied;
// - whenever the editor's selection or cursor moves, the boxes and buttons show its attributes
//   (the first selected character's font, the paragraph's bullets and alignment); showing them
//   never writes back to the editor;
// - when the focus leaves the editors, the boxes go back to their first entries and the buttons
//   are released.
// The bars belong to the window; a window may move them anywhere inside itself (the chat moves them
// into the tab shown). Move them out before deleting what holds them, or they go with it.
class RichTextActions : public QObject {
    Q_OBJECT

public:
    enum Format { Bold, Italic, Underline, StrikeOut, Bullets, AlignLeft, AlignCenter, AlignRight, FormatCount };

    explicit RichTextActions(QWidget* Window);
    ~RichTextActions() override;

    QToolBar* FontBar() const { return fFontBar; }     // "Yazı"
    QToolBar* FormatBar() const { return fFormatBar; } // "Biçimlendir"

    QFontComboBox* FontNameBox() const { return fFontName; } // objectName "FontName"
    QComboBox* FontSizeBox() const { return fFontSize; }     // "FontSize", editable
    QComboBox* FontColorBox() const { return fFontColor; }   // "FontColor"
    QAction* Action(Format Which) const { return fActions[Which]; }

    // The editor the actions act on, or none (then they are disabled).
    QTextEdit* Editor() const { return fEditor; }

    // What the boxes do when a value is chosen; a value outside the lists is ignored.
    void ApplyFontName(const QString& Name);
    void ApplyFontSize(int Points);
    void ApplyFontColor(const QColor& Color);

private:
    void FocusChanged(QWidget* Now);
    void SetEditor(QTextEdit* Editor);
    void ShowAttributes();
    void Reset();
    void ApplyFormat(Format Which, bool Checked);
    void MergeFormat(const QTextCharFormat& Format);
    bool InBars(const QWidget* Widget) const;

    QWidget* fWindow = nullptr;
    QPointer<QTextEdit> fEditor;
    QPointer<QToolBar> fFontBar;
    QPointer<QToolBar> fFormatBar;
    QPointer<QFontComboBox> fFontName;
    QPointer<QComboBox> fFontSize;
    QPointer<QComboBox> fFontColor;
    std::array<QAction*, FormatCount> fActions{};
    QActionGroup* fAlignment = nullptr;
    QList<QMetaObject::Connection> fEditorConnections;
    bool fShowing = false; // the bars are being set from the editor: nothing goes back
};

} // namespace telvaran
