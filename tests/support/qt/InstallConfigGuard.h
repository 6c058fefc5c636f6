#pragma once

// The installation's settings of a test, given to the code under test as the program gives them
// at start; the former ones come back at the end.
#include "framework/InstallSettings.h"

#include <filesystem>

namespace telvaran::test {

class InstallConfigGuard {
public:
    InstallConfigGuard() : fFormer(CurrentInstallConfig()) {}
    ~InstallConfigGuard() { UseInstallConfig(fFormer); }
    InstallConfigGuard(const InstallConfigGuard&) = delete;
    InstallConfigGuard& operator=(const InstallConfigGuard&) = delete;

    // Telvaran.Conf of the folder, read now.
    void load(const std::filesystem::path& appDir) const { UseInstallConfig(InstallConfig::load(appDir.string())); }

private:
    InstallConfig fFormer;
};

} // namespace telvaran::test
