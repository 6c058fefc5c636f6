#pragma once

// Start at logon through an XDG autostart entry: $XDG_CONFIG_HOME/autostart/telvaran.desktop
// (else ~/.config/autostart), named "Zent - Haberler", running the program path.

#include <string>

namespace telvaran::Autostart {

std::string entryFile();
bool exists();
// Writes the entry only when it is missing (an existing one is left as the user may have edited it);
// true when the entry exists afterwards.
bool create(const std::string& programPath);
// True when no entry exists afterwards.
bool remove();

// The Exec= value for one program path: quoted and escaped so blanks and special characters stay literal.
std::string execValue(const std::string& programPath);

} // namespace telvaran::Autostart
