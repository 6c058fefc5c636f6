/*
 * Reads, replaces and flushes files through plain POSIX calls. A replacement goes into a fresh
 * side file beside the target, which gets its bytes and final mode, is flushed and closed, and is
 * then renamed over the target; a flush of the folder comes last. A failure up to and including
 * the rename removes the side file and leaves the target as it was.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // write() may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void syncFolderOf(const std::string& file) {
    const auto slash = file.find_last_of('/');
    // "a/b" gives "a", "/b" gives "/" and "b" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a folder that cannot be opened or flushed is not reported to the caller.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool randomHex(std::string& out) {
    unsigned char bytes[8];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    out.clear();
    for (const unsigned char b : bytes) {
        // High half first: byte 0x3f becomes "3f", so eight bytes make 16 digits.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return true;
}

} // namespace

SideFile createSideFile(const std::string& prefix, const std::string& suffix) {
    // A taken name is someone's planted file or a 2^-64 coincidence; a few tries settle either.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string random;
        if (!randomHex(random))
            return {};
        std::string path = prefix + random + suffix;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return {fd, std::move(path)};
        // A taken name or an interrupted call earns another try with a new name; other errors,
        // such as a missing folder, would only repeat.
        if (errno != EEXIST && errno != EINTR)
            return {};
    }
    return {};
}

unsigned modeUnderUmask(unsigned mode) {
    unsigned mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            // The number after the six characters of "Umask:" is octal: "0022" turns mode 0666
            // into 0644. Without such a line the mask stays 022.
            mask = static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8));
            break;
        }
    }
    return mode & ~mask & 07777;
}

bool writeFileAtomically(const std::string& file, std::string_view bytes, unsigned mode) {
    const SideFile temp = createSideFile(file + ".tmp-");
    if (temp.fd < 0)
        return false;
    // The mode is set before the flush and the rename, so the new content never appears under the
    // target's name with the side file's 0600 by mistake.
    const bool written = writeAll(temp.fd, bytes) &&
                         ::fchmod(temp.fd, static_cast<mode_t>(modeUnderUmask(mode))) == 0 &&
                         ::fsync(temp.fd) == 0;
    // Kept out of the chain above so the descriptor is closed even when writing failed.
    const bool closed = ::close(temp.fd) == 0;
    if (!written || !closed || ::rename(temp.path.c_str(), file.c_str()) != 0) {
        ::unlink(temp.path.c_str());
        return false;
    }
    syncFolderOf(file);
    return true;
}

bool syncFileToDisk(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    syncFolderOf(file);
    return synced;
}

std::optional<std::string> readWholeFile(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // An error midway drops what was read, so callers never get part of a file. An empty file
        // gives an empty string, not nullopt.
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

} // namespace telvaran
