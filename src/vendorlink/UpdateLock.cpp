#include "vendorlink/UpdateLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {

bool UpdateLock::acquire(const std::string& file) {
    release();
    // A holder may delete the file between our open and our lock; then the lock is on a name
    // nobody else sees, so try again on the new file.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
        if (fd < 0)
            return false;
        // Open-file-description locks belong to this open file, not to the process: a second
        // window of this process is refused like another computer.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            close(fd);
            return false;
        }
        struct stat opened {};
        struct stat named {};
        if (fstat(fd, &opened) == 0 && stat(file.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            fFd = fd;
            fFile = file;
            return true;
        }
        close(fd);
    }
    return false;
}

void UpdateLock::release() {
    if (fFd < 0)
        return;
    // Deleted while still locked, so nobody takes the lock on a file that is about to vanish.
    unlink(fFile.c_str());
    close(fFd);
    fFd = -1;
    fFile.clear();
}

} // namespace telvaran
