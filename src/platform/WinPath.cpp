/*
 * Takes Windows-form paths apart and puts them together purely as text, without touching the file
 * system. The functions that deal with file names rest on nameStart, while pathRoot and isAbsolute
 * sort paths into drive and UNC forms first.
 */
#include "platform/WinPath.h"

#include <cctype>

namespace telvaran::WinPath {
namespace {

bool hasDriveLetter(std::string_view path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool isUnc(std::string_view path) {
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

// Index just after the last "\", "/" or ":" (where the file name starts).
std::size_t nameStart(std::string_view path) {
    const std::size_t pos = path.find_last_of("\\/:");
    return pos == std::string_view::npos ? 0 : pos + 1;
}

} // namespace

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string pathRoot(std::string_view path) {
    if (hasDriveLetter(path))
        return std::string(path.substr(0, path.size() > 2 && isSeparator(path[2]) ? 3 : 2));
    if (isUnc(path)) {
        // "\\server\share": the leading pair plus at most two names.
        std::size_t i = 2;
        int separators = 0;
        // Stops at the separator after the share, so "\\server\share\x" is cut before "\x"; a path
        // with fewer names is returned whole.
        while (i < path.size()) {
            if (isSeparator(path[i]) && ++separators == 2)
                break;
            ++i;
        }
        return std::string(path.substr(0, i));
    }
    return {};
}

std::string join(std::string_view folder, std::string_view name) {
    // Leading separators of the name go first, even when the folder is empty: "C:\" and "\a" give
    // "C:\a", and "" and "\a" give "a".
    while (!name.empty() && isSeparator(name.front()))
        name.remove_prefix(1);
    if (folder.empty())
        return std::string(name);
    if (name.empty())
        return std::string(folder);
    return excludeTrailingBackslash(folder) + "\\" + std::string(name);
}

std::string includeTrailingBackslash(std::string_view path) {
    std::string result(path);
    if (result.empty() || !isSeparator(result.back()))
        result += '\\';
    return result;
}

std::string excludeTrailingBackslash(std::string_view path) {
    if (!path.empty() && isSeparator(path.back()))
        path.remove_suffix(1);
    return std::string(path);
}

std::string extractFileDir(std::string_view path) {
    // For "C:\a\b.txt" the name starts at 5 and the separator before it is dropped, giving "C:\a".
    // For "C:\b" the character before the separator is ':', so "C:\" stays whole; for "\b" the end
    // is 1 and "\" stays.
    std::size_t end = nameStart(path);
    // Keep the separator of a root ("C:\", "\"), drop any other.
    if (end > 1 && isSeparator(path[end - 1]) && path[end - 2] != ':' && !isSeparator(path[end - 2]))
        --end;
    return std::string(path.substr(0, end));
}

std::string extractFileName(std::string_view path) {
    return std::string(path.substr(nameStart(path)));
}

std::string extractFileExt(std::string_view path) {
    const std::size_t start = nameStart(path);
    // A dot before the name belongs to a folder: "C:\a.b\c" has no extension.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < start)
        return {};
    return std::string(path.substr(dot));
}

// `ext` must bring its own dot; an empty one strips the extension, so "x.txt" becomes "x".
std::string changeFileExt(std::string_view path, std::string_view ext) {
    const std::size_t start = nameStart(path);
    std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < start)
        dot = path.size();
    return std::string(path.substr(0, dot)) + std::string(ext);
}

// "C:x" and "C:" depend on the drive's current folder and are not absolute.
bool isAbsolute(std::string_view path) {
    if (hasDriveLetter(path))
        return path.size() > 2 && isSeparator(path[2]);
    if (!isUnc(path))
        return false;
    // Both a server and a share name.
    const std::string root = pathRoot(path);
    // The search starts after the leading pair. A position above 2 means the server name is not
    // empty, and text after it means there is a share: "\\s\x" passes, "\\s\" does not.
    const std::size_t shareSep = root.find_first_of("\\/", 2);
    return shareSep != std::string::npos && shareSep > 2 && shareSep + 1 < root.size();
}

} // namespace telvaran::WinPath
