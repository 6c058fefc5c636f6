#pragma once

#include <QString>

namespace telvaran {

// Opens a file, folder or address with the desktop's handler for it (xdg-open and friends).
// Parameters cannot be handed to a desktop handler and are ignored. An empty name does nothing.
// Returns false when nothing could open it. Main thread only.
bool ShellOpen(const QString& File, const QString& Parameters = {});

} // namespace telvaran
