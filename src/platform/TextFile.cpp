/*
 * Reads files whole, either as raw bytes, as bytes up to a limit, or as text converted to UTF-8,
 * and cuts text into lines. The bounded path opens and checks the file in readFileBounded, then
 * leaves the reading to readDescriptorBounded, which enforces the limit again.
 */
#include "platform/TextFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

std::optional<std::string> readFileBytes(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

BoundedFile readFileBounded(const std::string& nativePath, std::size_t maxBytes) {
    BoundedFile result;
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. The type is
    // then checked on the descriptor, not the path, so the file checked is the file read.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return result;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return result;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        ::close(fd);
        result.status = BoundedFile::Status::TooLarge;
        return result;
    }
    result = readDescriptorBounded(fd, maxBytes);
    ::close(fd);
    return result;
}

BoundedFile readDescriptorBounded(int fd, std::size_t maxBytes) {
    BoundedFile result;
    // The file may grow while it is read: the bound holds for what is read, too.
    char buffer[8192];
    // Reading starts at the descriptor's current offset. Exactly maxBytes is still accepted: with
    // a limit of 10000, chunks of 8192 and 1808 pass, while one byte more drops everything and
    // gives TooLarge. Status turns to Read only at end of file, so an empty file differs from an
    // unreadable one.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.bytes.clear();
            return result;
        }
        if (got == 0)
            break;
        if (result.bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            result.bytes.clear();
            result.status = BoundedFile::Status::TooLarge;
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    result.status = BoundedFile::Status::Read;
    return result;
}

std::optional<std::string> readTextFile(const std::string& nativePath, CodePage fallback) {
    const auto bytes = readFileBytes(nativePath);
    if (!bytes)
        return std::nullopt;
    return decodeText(*bytes, fallback).utf8;
}

// "a\r\n\r\nb\n" gives "a", "" and "b": a CRLF counts once, empty lines stay, and a final line end
// adds no extra line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

} // namespace telvaran
