#pragma once

#include <string>
#include <string_view>

namespace telvaran {

// Paths reach us in two forms: the Windows form the sibling programs and settings speak
// ("C:\Zent", "\\server\share\x") and, for folders on no mapped drive or the system's temporary
// folder, the native form ("/tmp"). Whoever appends to a path of either form goes through here,
// so a Windows separator never ends up inside a native file name.
namespace AnyPath {

// A native path starts with "/"; everything else is taken as Windows form.
bool isNative(std::string_view path);

// `name` (one or more components, "\" or "/" between them) inside `folder`, written with the
// folder's own separator and exactly one between the two; either part empty gives the other.
std::string join(std::string_view folder, std::string_view name);

} // namespace AnyPath
} // namespace telvaran
