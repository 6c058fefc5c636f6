#pragma once

// Named session-wide locks (what the Windows programs did with named mutexes such as "Zent_News") and the
// per-user run-time folder that holds them and the local message socket.

#include <string>

namespace telvaran {

// $XDG_RUNTIME_DIR/telvaran, else /tmp/telvaran-<uid>; created with mode 0700 (tightened to 0700 when it is
// ours). Empty when it cannot be created or is a symlink, not a folder, or owned by another user, since other
// users must not be able to plant locks or sockets for us.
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
