/*
 * Translates paths between Windows and native form through two tables, drive letters and share
 * roots, whose folders are stored normalized. Going to native, the root of the path selects a base
 * folder and the remaining components are matched against the disk; going to Windows, the path is
 * tested against each mapped folder and the longest match supplies the prefix. Loading fills the
 * tables from the settings file, from Wine's links or with a single root drive. One map at a time
 * is active for the process, published through a pointer that a mutex guards.
 */
#include "platform/DriveMap.h"

#include "platform/AppDir.h"
#include "platform/Environment.h"
#include "platform/IniFile.h"
#include "platform/WinPath.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace telvaran {
namespace {

// The cast matters: toupper is undefined for negative values, which a plain char can hold for the
// bytes of UTF-8 text.
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string upperAscii(std::string_view s) {
    std::string result(s);
    std::transform(result.begin(), result.end(), result.begin(), upper);
    return result;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && upperAscii(a) == upperAscii(b);
}

// "\\server\share" in one spelling, for use as a key.
std::string shareKey(std::string_view uncRoot) {
    std::string key = upperAscii(WinPath::excludeTrailingBackslash(uncRoot));
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

std::string normalFolder(const std::string& folder) {
    std::string result = fs::path(folder).lexically_normal().string();
    // lexically_normal keeps a trailing slash ("/srv/x/"), which would upset the prefix test in
    // matchLength; the root "/" keeps its own.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// Looks at the entry itself, not at a link's target, so a dangling link counts as present. A
// failed lookup counts as absent.
bool present(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// The entry of `folder` that is `name` up to ASCII letter case; the smallest such name when
// there are several, so the choice does not depend on directory order.
std::optional<std::string> entryIgnoringCase(const fs::path& folder, const std::string& name) {
    std::optional<std::string> found;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string entry = it->path().filename().string();
        // Byte order puts capitals first: for "data", an entry "DATA" beats "Data".
        if (sameIgnoringCase(entry, name) && (!found || entry < *found))
            found = std::move(entry);
    }
    return found;
}

// Length of `folder` when `path` lies in it (or is it), else 0.
std::size_t matchLength(const std::string& path, const std::string& folder) {
    // The root ends in a slash itself, so the test below would fail for it. Its length of 1 lets a
    // deeper folder win.
    if (folder == "/")
        return 1;
    // The next character must be a slash, so "/srv/abc" does not lie in "/srv/a". The index is in
    // range because equal strings are accepted first. An empty folder, as a failed
    // weakly_canonical leaves, gives 0.
    if (path == folder || (path.starts_with(folder) && path[folder.size()] == '/'))
        return folder.size();
    return 0;
}

std::string toWindowsTail(std::string_view rest) {
    std::string tail(rest);
    std::replace(tail.begin(), tail.end(), '/', '\\');
    while (!tail.empty() && tail.front() == '\\')
        tail.erase(0, 1);
    return tail;
}

std::mutex gActiveMutex;
std::deque<DriveMap> gMaps; // every map ever made active, so handed-out references stay valid
const DriveMap* gActive = nullptr;

} // namespace

void DriveMap::set(char letter, std::string nativeFolder) {
    letter = upper(letter);
    if (letter >= 'A' && letter <= 'Z' && !nativeFolder.empty())
        fDrives[letter] = normalFolder(nativeFolder);
}

void DriveMap::setShare(std::string_view uncRoot, std::string nativeFolder) {
    if (WinPath::isAbsolute(uncRoot) && !nativeFolder.empty())
        fShares[shareKey(WinPath::pathRoot(uncRoot))] = normalFolder(nativeFolder);
}

std::optional<std::string> DriveMap::folder(char letter) const {
    const auto it = fDrives.find(upper(letter));
    if (it == fDrives.end())
        return std::nullopt;
    return it->second;
}

std::vector<char> DriveMap::letters() const {
    std::vector<char> result;
    for (const auto& [letter, folder] : fDrives)
        result.push_back(letter);
    return result;
}

std::vector<char> DriveMap::availableLetters() const {
    std::vector<char> result;
    for (const auto& [letter, folder] : fDrives) {
        std::error_code ec;
        if (letter >= 'C' && fs::is_directory(folder, ec))
            result.push_back(letter);
    }
    return result;
}

std::string DriveMap::toNative(std::string_view winPath) const {
    if (!WinPath::isAbsolute(winPath))
        return {};
    const std::string root = WinPath::pathRoot(winPath);
    std::string base;
    if (root[1] == ':') {
        const auto it = fDrives.find(upper(root[0]));
        if (it == fDrives.end())
            return {};
        base = it->second;
    } else {
        const auto it = fShares.find(shareKey(root));
        if (it == fShares.end())
            return {};
        base = it->second;
    }

    std::vector<std::string> parts;
    std::string_view rest = winPath.substr(root.size());
    while (!rest.empty()) {
        // Without a further separator find_first_of gives npos, and min makes the part run to the
        // end. Doubled or leading separators give empty parts, which are skipped.
        const std::size_t sep = std::min(rest.find_first_of("\\/"), rest.size());
        const std::string_view part = rest.substr(0, sep);
        rest.remove_prefix(std::min(sep + 1, rest.size()));
        if (part.empty() || part == ".")
            continue;
        // Resolved on the text before the disk is looked at: "C:\a\..\b" leaves just "b", whether
        // or not "a" exists or is a link.
        if (part == "..") {
            if (parts.empty())
                return {}; // would leave the drive
            parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }

    fs::path result = base;
    bool parentExists = true;
    for (const std::string& part : parts) {
        // The exact spelling is tried first, so it wins over an entry that differs in case and
        // spares reading the folder. Once a component is missing, the rest is appended as written,
        // so a path yet to be created still gets a native form.
        if (parentExists && !present(result / part)) {
            if (const auto entry = entryIgnoringCase(result, part)) {
                result /= *entry;
                continue;
            }
            parentExists = false;
        }
        result /= part;
    }
    return result.string();
}

std::string DriveMap::toWindows(std::string_view nativePath) const {
    if (nativePath.empty() || nativePath.front() != '/')
        return {};
    std::error_code ec;
    const std::string asGiven = normalFolder(std::string(nativePath));
    const std::string resolved = normalFolder(fs::weakly_canonical(asGiven, ec).string());

    // Longest folder wins; the path and folders are tried as written and with links resolved.
    std::size_t best = 0;
    std::string result;
    const auto consider = [&](const std::string& prefix, const std::string& folder, bool drive) {
        for (const std::string& folderForm :
             {folder, normalFolder(fs::weakly_canonical(folder, ec).string())})
            for (const std::string* path : {&asGiven, &resolved}) {
                const std::size_t length = matchLength(*path, folderForm);
                // On a tie the first candidate stays: drives come before shares, in letter order.
                // With C=/srv/c and Z=/, "/srv/c/x" matches C with length 6 and Z with 1, giving
                // "C:\x".
                if (length <= best)
                    continue;
                best = length;
                const std::string tail =
                    toWindowsTail(std::string_view(*path).substr(folderForm == "/" ? 0 : length));
                result = drive ? prefix + "\\" + tail : WinPath::join(prefix, tail);
            }
    };
    for (const auto& [letter, folder] : fDrives)
        consider(std::string{letter, ':'}, folder, true);
    // The table key serves as the prefix, so share names come out in upper case.
    for (const auto& [share, folder] : fShares)
        consider(share, folder, false);
    return result;
}

bool DriveMap::fileExists(std::string_view winPath) const {
    const std::string native = toNative(winPath);
    std::error_code ec;
    return !native.empty() && fs::exists(native, ec) && !fs::is_directory(native, ec);
}

bool DriveMap::directoryExists(std::string_view winPath) const {
    const std::string native = toNative(winPath);
    std::error_code ec;
    return !native.empty() && fs::is_directory(native, ec);
}

DriveMap DriveMap::load(const std::string& appDir) {
    DriveMap map;
    // Native paths are UTF-8 here, whatever the ANSI page of the INI files is.
    const IniFile drives(appDir + "/Telvaran.Drives", CodePage::Utf8);
    for (const auto& [key, value] : drives.sectionValues("Drives"))
        if (key.size() == 1 || (key.size() == 2 && key[1] == ':'))
            map.set(key[0], value);
    for (const auto& [key, value] : drives.sectionValues("Shares"))
        map.setShare(key, value);
    // One usable entry in the file is enough to leave out both Wine's links and the Z: default.
    if (!map.fDrives.empty() || !map.fShares.empty())
        return map;

    std::string prefix = envValue("WINEPREFIX");
    if (prefix.empty() && !envValue("HOME").empty())
        prefix = envValue("HOME") + "/.wine";
    if (!prefix.empty()) {
        const fs::path dosdevices = fs::path(prefix) / "dosdevices";
        std::error_code ec;
        for (auto it = fs::directory_iterator(dosdevices, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() != 2 || name[1] != ':' || !std::isalpha(static_cast<unsigned char>(name[0])))
                continue; // "c::" are raw devices
            std::error_code linkEc;
            fs::path target = fs::canonical(it->path(), linkEc);
            // canonical needs an existing target. For a link to a missing folder the target is
            // worked out on the text: "../drive_c" gives drive_c beside dosdevices, and an
            // absolute target replaces the whole left side. If reading the link fails as well, the
            // entry is skipped.
            if (linkEc)
                target = (dosdevices / fs::read_symlink(it->path(), linkEc)).lexically_normal();
            if (!linkEc)
                map.set(name[0], target.string());
        }
    }
    if (map.fDrives.empty())
        map.set('Z', "/");
    return map;
}

const DriveMap& DriveMap::active() {
    std::lock_guard lock(gActiveMutex);
    // Loading happens under the lock, so threads racing for the first use share one load. load
    // must not call active or setActive, as the mutex is not recursive.
    if (!gActive)
        gActive = &gMaps.emplace_back(load(AppDir()));
    return *gActive;
}

void DriveMap::setActive(DriveMap map) {
    std::lock_guard lock(gActiveMutex);
    gActive = &gMaps.emplace_back(std::move(map));
}

} // namespace telvaran
