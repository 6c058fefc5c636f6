/*
 * Tells native from Windows paths by the leading slash and joins a name to a folder in the
 * folder's own form, leaving Windows folders to WinPath.
 */
#include "platform/AnyPath.h"

#include "platform/WinPath.h"

#include <algorithm>

namespace telvaran::AnyPath {

bool isNative(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string join(std::string_view folder, std::string_view name) {
    if (folder.empty())
        return std::string(name);
    std::string tail(name);
    if (!isNative(folder)) {
        std::replace(tail.begin(), tail.end(), '/', '\\');
        return WinPath::join(folder, tail);
    }
    std::replace(tail.begin(), tail.end(), '\\', '/');
    // A tail of nothing but slashes gives npos, which min cuts to the length, so all of it is
    // erased.
    tail.erase(0, std::min(tail.find_first_not_of('/'), tail.size()));
    std::string result(folder);
    // Stops at one character to keep the root: "/" and "tmp" give "/tmp".
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    if (tail.empty())
        return result;
    if (result.back() != '/')
        result += '/';
    return result + tail;
}

} // namespace telvaran::AnyPath
