/*
 * Creates two folders under fDir, which must be declared before the guards because their
 * initializers use its path.
 */
#include "support/ProgramFolder.h"

namespace telvaran::test {

ProgramFolder::ProgramFolder()
    : fAppDir("TELVARAN_APPDIR", (fDir / "app").c_str()),
      fRegistry("TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str()) {
    std::filesystem::create_directories(path());
    std::filesystem::create_directories(registry());
}

} // namespace telvaran::test
