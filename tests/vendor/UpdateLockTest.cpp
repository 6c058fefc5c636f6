#include "vendor/UpdateLock.h"

#include "support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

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

TEST(UpdateLock, OnlyOneHolderAtATime) {
    test::TempDir dir;
    const std::string file = (dir / "Telvaran.Lck").string();
    {
        UpdateLock mine;
        ASSERT_TRUE(mine.acquire(file));
        EXPECT_TRUE(fs::exists(file));
        OtherComputer other(file);
        EXPECT_FALSE(other.got());
        // A second window of this program is refused too.
        UpdateLock second;
        EXPECT_FALSE(second.acquire(file));
    }
    // Releasing deletes the file, and the lock is free again.
    EXPECT_FALSE(fs::exists(file));
    OtherComputer other(file);
    EXPECT_TRUE(other.got());
    UpdateLock mine;
    EXPECT_FALSE(mine.acquire(file));
    other.leave();
    EXPECT_TRUE(mine.acquire(file));
}

TEST(UpdateLock, AHolderThatDiedLeavesNoLockBehind) {
    test::TempDir dir;
    const std::string file = (dir / "Telvaran.Lck").string();
    OtherComputer other(file);
    ASSERT_TRUE(other.got());
    UpdateLock mine;
    EXPECT_FALSE(mine.acquire(file));
    other.crash();
    EXPECT_TRUE(fs::exists(file)); // the file stays, its lock does not
    EXPECT_TRUE(mine.acquire(file));
    EXPECT_TRUE(mine.held());
}

TEST(UpdateLock, UnwritableFolderFails) {
    UpdateLock lock;
    EXPECT_FALSE(lock.acquire("/nonexistent-folder/Telvaran.Lck"));
    EXPECT_FALSE(lock.held());
}

} // namespace
} // namespace telvaran
