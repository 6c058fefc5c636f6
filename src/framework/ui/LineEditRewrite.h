#pragma once

#include <QString>

class QLineEdit;

namespace telvaran {

// Puts `Text` in place of what the user just typed into the edit (a casing rule's result), keeping
// the caret and the selection where they were. setText() does not emit textEdited, so a handler
// on that signal is not entered again.
void RewriteTyped(QLineEdit* Edit, const QString& Text);

} // namespace telvaran
