/*
 * Swaps the text of a line edit while the user types, without letting the caret or the selection
 * jump.
 */
#include "framework/ui/LineEditRewrite.h"

#include <QLineEdit>

namespace telvaran {

void RewriteTyped(QLineEdit* Edit, const QString& Text) {
    if (Edit->text() == Text)
        return;
    // Read before setText(), which drops the selection and moves the caret to the end.
    const int cursor = Edit->cursorPosition();
    const int selectionStart = Edit->selectionStart();
    const int selectionLength = Edit->selectionLength();
    // With characters 1 to 3 selected and the caret at 1, setSelection(3, -2) restores both.
    const bool caretAtStart = selectionStart >= 0 && cursor == selectionStart;
    Edit->setText(Text);
    if (selectionStart >= 0 && selectionLength > 0) {
        // setSelection puts the caret at the end it is given last.
        if (caretAtStart)
            Edit->setSelection(selectionStart + selectionLength, -selectionLength);
        else
            Edit->setSelection(selectionStart, selectionLength);
    } else {
        Edit->setCursorPosition(cursor);
    }
}

} // namespace telvaran
