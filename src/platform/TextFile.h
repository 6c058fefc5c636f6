#pragma once

#include "platform/CodePage.h"

#include <optional>
#include <string>
#include <vector>

namespace telvaran {

// The file's bytes as they are; nullopt when it cannot be read.
std::optional<std::string> readFileBytes(const std::string& nativePath);

// A regular file's bytes, read only when it holds at most maxBytes; a FIFO or device planted under
// the name is neither waited on nor read.
struct BoundedFile {
    enum class Status { Read, Unreadable, TooLarge };
    Status status = Status::Unreadable;
    std::string bytes;
};
BoundedFile readFileBounded(const std::string& nativePath, std::size_t maxBytes);
// The rest of an open descriptor, the same way (the caller checked what it opened, and closes it).
BoundedFile readDescriptorBounded(int fd, std::size_t maxBytes);

// The file's text as UTF-8: a BOM decides the encoding, else `fallback` (the sibling programs
// write code page 857 or the ANSI page). nullopt when the file cannot be read.
std::optional<std::string> readTextFile(const std::string& nativePath, CodePage fallback);

// Splits text into lines at LF, CRLF or CR; no line ends in the result.
std::vector<std::string> splitLines(const std::string& text);

} // namespace telvaran
