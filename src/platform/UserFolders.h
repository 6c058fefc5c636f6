#pragma once

#include <string>

namespace telvaran {

// The user's home folder: $HOME, else the password database entry.
std::string homeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string configHome();

// Our own per-user folder (registry hives, data-protection key): $TELVARAN_REGISTRY_DIR when set,
// else configHome()/telvaran.
std::string userConfigFolder();

// Creates the folder and any missing parents; new folders get the given mode. True when it exists afterwards.
bool makeFolders(const std::string& folder, unsigned mode = 0700);

} // namespace telvaran
