#pragma once

#include "vendorlink/UpdateLock.h"

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace telvaran::test {

// Another program on the network: a child process that takes the lock, says whether it got it, and
// holds it until its pipe closes (or it is killed).
class OtherComputer {
public:
    explicit OtherComputer(const std::string& file) {
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        fPid = fork();
        if (fPid == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            UpdateLock lock;
            const char got = lock.acquire(file) ? '1' : '0';
            if (write(fromChild[1], &got, 1) != 1)
                _exit(2);
            char ignored;
            while (read(toChild[0], &ignored, 1) > 0) {
            }
            lock.release();
            _exit(0);
        }
        close(toChild[0]);
        close(fromChild[1]);
        fRelease = toChild[1];
        char got = 0;
        fGot = read(fromChild[0], &got, 1) == 1 && got == '1';
        close(fromChild[0]);
    }
    ~OtherComputer() { leave(); }
    bool got() const { return fGot; }
    // Releases the lock the normal way and waits for the child.
    void leave() {
        if (fRelease >= 0)
            close(fRelease);
        fRelease = -1;
        if (fPid > 0)
            waitpid(fPid, nullptr, 0);
        fPid = -1;
    }
    // Dies without releasing anything.
    void crash() {
        if (fPid > 0) {
            kill(fPid, SIGKILL);
            waitpid(fPid, nullptr, 0);
        }
        fPid = -1;
        leave();
    }

private:
    pid_t fPid = -1;
    int fRelease = -1;
    bool fGot = false;
};

} // namespace telvaran::test
