/*
 * Gives the program's folder without trailing slashes: TELVARAN_APPDIR when it is set, otherwise
 * the folder of the running executable.
 */
#include "platform/AppDir.h"

#include "platform/Environment.h"

#include <filesystem>

namespace telvaran {

std::string AppDir() {
    std::string dir = envValue("TELVARAN_APPDIR");
    if (dir.empty()) {
        std::error_code ec;
        // With the error code, a failed read gives an empty path instead of an exception.
        dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

} // namespace telvaran
