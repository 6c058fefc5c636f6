#pragma once

#include "support/TempDir.h"

namespace telvaran::test {

// A private program folder and registry for as long as the object lives: TELVARAN_APPDIR and
// TELVARAN_REGISTRY_DIR point into a fresh temporary folder, so whatever a test stores beside the
// program (window places, skins, settings) or in the registry stays out of the build folder and
// the user's home.
class ProgramFolder {
public:
    ProgramFolder();

    // The program folder (AppDir).
    std::filesystem::path path() const { return fDir / "app"; }
    std::filesystem::path registry() const { return fDir / "registry"; }

private:
    TempDir fDir;
    EnvGuard fAppDir;
    EnvGuard fRegistry;
};

} // namespace telvaran::test
