/*
 * Decides by owner, file type and mode bits whether folders and output files belong to this user
 * alone, and creates or tightens them. The functions that change a mode open the object first and
 * then check and change it through that descriptor, so a swap of the name in between has no
 * effect.
 */
#include "platform/PrivateFiles.h"

#include "platform/UserFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

namespace {

constexpr mode_t othersWrite = S_IWGRP | S_IWOTH;

// Works on the text alone: "/a/b/" gives "/a", "/a" gives "/", and a bare name gives ".".
std::string parentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

} // namespace

bool isOwnFolder(const std::string& folder) {
    const uid_t me = ::getuid();
    struct stat entry {};
    struct stat target {};
    // lstat describes the entry itself and stat what it leads to; both are needed to judge a link
    // and its target separately.
    if (folder.empty() || ::lstat(folder.c_str(), &entry) != 0 || ::stat(folder.c_str(), &target) != 0 ||
        !S_ISDIR(target.st_mode))
        return false;
    const bool link = S_ISLNK(entry.st_mode);
    if (link && entry.st_uid != me)
        return false;
    if (target.st_uid == me)
        return true;
    // Not ours, but made by the administrator in a folder only we can write, and nobody else can
    // change it.
    struct stat parent {};
    return !link && target.st_uid == 0 && (target.st_mode & othersWrite) == 0 &&
           ::stat(parentOf(folder).c_str(), &parent) == 0 && parent.st_uid == me &&
           (parent.st_mode & othersWrite) == 0;
}

bool makePrivateFolder(const std::string& folder) {
    if (!makeFolders(folder, 0700))
        return false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
    // The mask includes the setuid, setgid and sticky bits, so 01700 is reset to 0700 as well.
    if (ok && (info.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

OutputSlot inspectOutputSlot(const std::string& file) {
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0)
        return errno == ENOENT ? OutputSlot::Free : OutputSlot::Foreign;
    return S_ISREG(info.st_mode) && info.st_uid == ::getuid() ? OutputSlot::OwnFile : OutputSlot::Foreign;
}

bool createPrivateFile(const std::string& file) {
    // O_EXCL makes the open fail on any existing entry, even a dangling link.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

bool restrictToOwner(const std::string& file) {
    // O_NONBLOCK keeps a FIFO from stalling the open; S_ISREG then turns it down.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid();
    if (ok && (info.st_mode & 07777) != 0600)
        ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

} // namespace telvaran
