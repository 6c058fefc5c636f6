#pragma once

#include <string>

namespace telvaran {

// The program's own folder, where the settings files, stores and logs live: $TELVARAN_APPDIR
// when set (tests, unattended use), else the folder of the running executable. Native path
// without a trailing "/".
std::string AppDir();

} // namespace telvaran
