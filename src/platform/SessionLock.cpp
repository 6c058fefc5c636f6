#include "platform/SessionLock.h"

#include "platform/Environment.h"
#include "platform/UserFolders.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

namespace {

bool isUsableFolder(const std::string& folder) {
    struct stat info {};
    return !folder.empty() && folder.front() == '/' && stat(folder.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

// The host name as a file-name part.
std::string hostPart() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    std::string part = name;
    for (char& c : part)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    return part;
}

// Lock names come from code, but a name must never reach outside the run-time folder.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Opens a lock file of the run-time folder; -1 when the folder or the file is unusable.
int openLockFile(const std::string& name) {
    const std::string folder = runtimeDir();
    if (folder.empty() || !isPlainName(name))
        return -1;
    const std::string file = folder + "/" + name + ".lock";
    return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool lockNow(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

} // namespace

RuntimeDirCheck checkRuntimeDir() {
    RuntimeDirCheck check;
    const std::string xdg = envValue("XDG_RUNTIME_DIR");
    if (isUsableFolder(xdg)) {
        check.folder = xdg + "/telvaran";
    } else {
        const std::string home = homeFolder();
        if (home.empty() || home.front() != '/') {
            check.problem = "no run-time folder (XDG_RUNTIME_DIR) and no home folder";
            return check;
        }
        const std::string parent = home + "/.cache/telvaran";
        check.folder = parent + "/run-" + hostPart();
        if (!makeFolders(parent, 0700)) {
            check.problem = "cannot create " + parent + ": " + std::strerror(errno);
            return check;
        }
    }
    const std::string& folder = check.folder;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        check.problem = std::string("cannot create it: ") + std::strerror(errno);
        return check;
    }
    // Check what is really there (it may have existed before), without following a planted symlink.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        check.problem = errno == ELOOP || errno == ENOTDIR ? "a link or not a folder"
                                                           : std::string("cannot open it: ") + std::strerror(errno);
        return check;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode))
        check.problem = "not a folder";
    else if (info.st_uid != ::getuid())
        check.problem = "owned by another user";
    else if ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        check.problem = std::string("cannot make it private: ") + std::strerror(errno);
    ::close(fd);
    return check;
}

std::string runtimeDir() {
    RuntimeDirCheck check = checkRuntimeDir();
    return check.usable() ? std::move(check.folder) : std::string();
}

SessionLock::SessionLock(std::string name) : fName(std::move(name)) {}

SessionLock::~SessionLock() {
    release();
}

bool SessionLock::tryAcquire() {
    if (held())
        return true;
    const int fd = openLockFile(fName);
    if (fd < 0)
        return false;
    if (!lockNow(fd)) {
        ::close(fd);
        return false;
    }
    fFd = fd;
    return true;
}

void SessionLock::release() {
    // The file stays: removing it would let a later locker and a current one hold different inodes.
    if (fFd >= 0)
        ::close(fFd);
    fFd = -1;
}

bool MutexExists(const std::string& name) {
    const int fd = openLockFile(name);
    if (fd < 0)
        return false;
    // flock locks belong to the open file, so this conflicts with our own holders too, as a named mutex
    // would.
    const bool free = lockNow(fd);
    ::close(fd); // also releases the probe lock at once
    return !free;
}

} // namespace telvaran
