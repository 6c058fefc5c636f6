#pragma once

// Named session-wide locks (what the Windows programs did with named mutexes such as "Zent_News") and the
// per-user run-time folder that holds them and the local message socket.

#include <string>

namespace telvaran {

// The run-time folder and whether it can be used.
struct RuntimeDirCheck {
    std::string folder;  // the folder meant; empty when not even that can be named (no home folder)
    std::string problem; // empty when usable, else why not (English, for the error output)
    bool usable() const { return problem.empty(); }
};

// $XDG_RUNTIME_DIR/telvaran when XDG_RUNTIME_DIR is an absolute path to a folder, else
// <home>/.cache/telvaran/run-<host name> (a fixed name in the shared temporary folder could be taken first by
// another user; the host keeps a home shared between computers apart). Created with mode 0700 (tightened to
// 0700 when it is ours). Unusable when it cannot be created or is a symlink, not a folder, or owned by
// another user, since other users must not be able to plant locks or sockets for us.
RuntimeDirCheck checkRuntimeDir();

// checkRuntimeDir()'s folder when it is usable, else empty.
std::string runtimeDir();

// An exclusive flock on runtimeDir()/<name>.lock, held until release() or destruction. The descriptor is
// close-on-exec, so programs we start do not keep the lock alive after we exit.
class SessionLock {
public:
    explicit SessionLock(std::string name);
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    // Non-blocking; true when held afterwards (also when already held by this object).
    bool tryAcquire();
    bool held() const { return fFd >= 0; }
    void release();

private:
    std::string fName;
    int fFd = -1;
};

// True when someone else (another process, or another SessionLock in this one) holds the named lock.
bool MutexExists(const std::string& name);

} // namespace telvaran
