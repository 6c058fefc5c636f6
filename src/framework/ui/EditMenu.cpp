/*
 * Builds an edit menu from the editor's state at the moment of the call and opens one on each
 * context menu request. Entries are not refreshed afterwards, so every request gets a new menu.
 */
#include "framework/ui/EditMenu.h"

#include "framework/FrameworkTexts.h"

#include <QMenu>
#include <QTextEdit>

namespace telvaran {

QMenu* CreateEditMenu(QTextEdit* Editor) {
    auto* menu = new QMenu(Editor);
    const bool editable = !Editor->isReadOnly();
    const bool selected = Editor->textCursor().hasSelection();
    const auto add = [&](const QString& caption, bool enabled, auto slot) {
        QAction* action = menu->addAction(caption, Editor, slot);
        action->setEnabled(enabled);
    };
    if (editable) {
        add(framework_texts::EditUndo(), Editor->document()->isUndoAvailable(), &QTextEdit::undo);
        add(framework_texts::EditRedo(), Editor->document()->isRedoAvailable(), &QTextEdit::redo);
        menu->addSeparator();
        add(framework_texts::EditCut(), selected, &QTextEdit::cut);
    }
    add(framework_texts::EditCopy(), selected, &QTextEdit::copy);
    if (editable) {
        add(framework_texts::EditPaste(), Editor->canPaste(), &QTextEdit::paste);
        // textCursor() returns a copy, but the copy edits the same document, so the removal shows
        // in the editor.
        add(framework_texts::EditDelete(), selected, [Editor] { Editor->textCursor().removeSelectedText(); });
    }
    menu->addSeparator();
    add(framework_texts::EditSelectAll(), !Editor->document()->isEmpty(), &QTextEdit::selectAll);
    return menu;
}

void AttachEditMenu(QTextEdit* Editor) {
    // Under this policy Qt emits customContextMenuRequested instead of opening the built-in menu.
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(Editor, &QTextEdit::customContextMenuRequested, Editor, [Editor](const QPoint& at) {
        QMenu* menu = CreateEditMenu(Editor);
        // The editor owns the menu, so without this a closed menu would stay allocated until the
        // editor goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(Editor->viewport()->mapToGlobal(at));
    });
}

} // namespace telvaran
