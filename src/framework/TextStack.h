#pragma once

#include <QString>

namespace telvaran {

// The process-wide text stack. Safe to call from any thread.
void PushText(const QString& text);
// Returns the last text pushed (empty when none) and removes it when `remove` is true.
QString PopText(bool remove);

} // namespace telvaran
