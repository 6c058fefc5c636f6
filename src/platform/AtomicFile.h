#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telvaran {

// Replaces the file's content as one step: a side file (createSideFile) is written and flushed to disk, given
// `mode` under the umask, then renamed over the file, so readers see either the old or the new content, never
// a mix, even after a crash. A link at the file's name is replaced, never written through.
bool writeFileAtomically(const std::string& file, std::string_view bytes, unsigned mode = 0600);

// Flushes a file that another routine wrote and renamed into place, and its folder's entry, to disk. False
// when the file cannot be opened or flushed.
bool syncFileToDisk(const std::string& file);

// The whole file as bytes; nullopt when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& file);

// A new, empty file named prefix + 16 random hex digits + suffix, opened for writing. Our folders are often
// shared with other users, so whatever sits at a name we might use (a planted link or file) is never opened:
// O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600 until the owner gives it its final mode. fd is -1 when no such file
// can be made; otherwise the caller closes it and renames or removes path.
struct SideFile {
    int fd = -1;
    std::string path;
};
SideFile createSideFile(const std::string& prefix, const std::string& suffix = {});

// What a file created with `mode` gets under the process's umask (read without changing it, which would race
// with other threads creating files).
unsigned modeUnderUmask(unsigned mode);

} // namespace telvaran
