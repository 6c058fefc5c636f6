#pragma once

#include <string>
#include <string_view>

namespace telvaran {

// Rules on Windows-form paths ("C:\Zent\X", "\\server\share\x"), the form the sibling programs
// and the settings files speak. "/" is accepted as a separator where Windows accepts it.
// Conversion to a native path happens only at the file-system boundary (DriveMap).
namespace WinPath {

bool isSeparator(char c);

// "C:\Zent\X" -> "C:\", "C:" -> "C:", "c:x" -> "c:", "\\server\share\x" -> "\\server\share";
// "" for relative paths and paths without a drive ("\x").
std::string pathRoot(std::string_view path);

// Exactly one "\" between the two parts; either part empty gives the other.
std::string join(std::string_view folder, std::string_view name);

std::string includeTrailingBackslash(std::string_view path); // "" -> "\"
std::string excludeTrailingBackslash(std::string_view path); // removes one trailing "\"
std::string extractFileDir(std::string_view path);           // "C:\a\b.txt" -> "C:\a", "C:\b" -> "C:\"
std::string extractFileName(std::string_view path);          // after the last "\" or ":"
std::string extractFileExt(std::string_view path);           // ".txt", "" when the name has no "."
// Replaces the name's extension or, when it has none, appends `ext` (".001").
std::string changeFileExt(std::string_view path, std::string_view ext);
// "X:\..." or "\\server\share...".
bool isAbsolute(std::string_view path);

} // namespace WinPath
} // namespace telvaran
