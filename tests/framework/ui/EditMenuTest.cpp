/*
 * Checks the context menu built for a text editor: which entries it has, which of them are
 * enabled, and that Delete and Undo act on the editor. Each menu is created from the editor's
 * state at that moment, so a test brings the editor into the wanted state first. Captions are
 * compared in full, including the ampersand that marks the shortcut letter.
 */
#include "framework/ui/EditMenu.h"

#include <QAction>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace telvaran;

namespace {

// Caption → enabled, separators left out.
std::map<QString, bool> entries(QMenu& menu) {
    // A map drops the order of the entries, so a change of order in the menu goes unnoticed here.
    std::map<QString, bool> result;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            result[action->text()] = action->isEnabled();
    return result;
}

// Gives nullptr when no caption matches.
QAction* entry(QMenu& menu, const QString& caption) {
    for (QAction* action : menu.actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// Positions lie between characters: 0 to 7 covers "Merhaba", and 7 to 13 covers " dünya" with its
// blank. KeepAnchor makes the second move stretch a selection instead of just placing the cursor.
void selectWord(QTextEdit& editor, int from, int to) {
    QTextCursor cursor(editor.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

// A read-only editor offers just Copy and Select All; the entries that change text are absent
// rather than disabled.
TEST(EditMenu, EntriesFollowTheEditorsState) {
    struct Case {
        const char* name;
        bool readOnly;
        bool select;
        std::map<QString, bool> expected;
    };
    const Case cases[] = {
        {"read-only history, nothing selected",
         true,
         false,
         {{QStringLiteral("K&opyala"), false}, {QStringLiteral("&Tümünü Seç"), true}}},
        {"read-only history, a word selected",
         true,
         true,
         {{QStringLiteral("K&opyala"), true}, {QStringLiteral("&Tümünü Seç"), true}}},
        {"input, a word selected",
         false,
         true,
         {{QStringLiteral("&Geri Al"), false},
          {QStringLiteral("&Yinele"), false},
          {QStringLiteral("&Kes"), true},
          {QStringLiteral("K&opyala"), true},
          {QStringLiteral("&Yapıştır"), true},
          {QStringLiteral("&Sil"), true},
          {QStringLiteral("&Tümünü Seç"), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextEdit editor;
        editor.setPlainText(QStringLiteral("Merhaba dünya"));
        // Undo and Redo are expected to be disabled, so no step may be left on the stacks.
        editor.document()->clearUndoRedoStacks();
        editor.setReadOnly(c.readOnly);
        if (c.select)
            selectWord(editor, 0, 7);
        std::unique_ptr<QMenu> menu(CreateEditMenu(&editor));
        auto got = entries(*menu);
        // Pasting depends on the clipboard; only its presence is the editor's business.
        if (!c.readOnly) {
            ASSERT_TRUE(got.count(QStringLiteral("&Yapıştır")));
            got[QStringLiteral("&Yapıştır")] = true;
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(EditMenu, DeleteRemovesTheSelectionAndUndoBringsItBack) {
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("Merhaba dünya"));
    selectWord(editor, 7, 13);
    {
        std::unique_ptr<QMenu> menu(CreateEditMenu(&editor));
        entry(*menu, QStringLiteral("&Sil"))->trigger();
    }
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Merhaba"));

    // A second menu is built because Undo has to reflect the deletion made through the first.
    std::unique_ptr<QMenu> menu(CreateEditMenu(&editor));
    QAction* undo = entry(*menu, QStringLiteral("&Geri Al"));
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Merhaba dünya"));
}

} // namespace
