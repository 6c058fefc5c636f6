/*
 * Works out the per-user folders, each built on the one before with an environment variable able
 * to replace it, and creates folder chains.
 */
#include "platform/UserFolders.h"

#include "platform/Environment.h"

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

std::string homeFolder() {
    std::string home = envValue("HOME");
    if (!home.empty())
        return home;
    // The entry lives in storage that later password lookups may reuse; returning a std::string
    // copies the path out.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string configHome() {
    // Relative values are invalid by the base-directory rules and must be ignored.
    const std::string xdg = envValue("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/')
        return xdg;
    return homeFolder() + "/.config";
}

std::string userConfigFolder() {
    // The override is used as it stands, without "/telvaran" appended.
    const std::string overridden = envValue("TELVARAN_REGISTRY_DIR");
    return overridden.empty() ? configHome() + "/telvaran" : overridden;
}

bool makeFolders(const std::string& folder, unsigned mode) {
    if (folder.empty())
        return false;
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // Parents come first: for "/a/b/c" with only "/a" present, the recursion makes "/a/b" before
    // "/a/b/c". EEXIST covers a folder that appeared after the stat.
    const auto slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash), mode))
        return false;
    return mkdir(folder.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST;
}

} // namespace telvaran
