#include "platform/SessionLock.h"

#include "support/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telvaran {
namespace {

class RuntimeDirTest : public ::testing::Test {
protected:
    test::TempDir fTemp;
    test::EnvGuard fEnv{"XDG_RUNTIME_DIR", fTemp.path().c_str()};
    std::string fExpected = (fTemp / "telvaran").string();

    unsigned modeOf(const std::string& path) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

TEST_F(RuntimeDirTest, CreatedPrivateUnderXdgRuntimeDir) {
    EXPECT_EQ(runtimeDir(), fExpected);
    EXPECT_EQ(modeOf(fExpected), 0700u);
    EXPECT_EQ(runtimeDir(), fExpected); // existing folder accepted
}

TEST_F(RuntimeDirTest, LooserModesOfOurFolderAreTightened) {
    ASSERT_EQ(mkdir(fExpected.c_str(), 0755), 0);
    ASSERT_EQ(chmod(fExpected.c_str(), 0777), 0);
    EXPECT_EQ(runtimeDir(), fExpected);
    EXPECT_EQ(modeOf(fExpected), 0700u);
}

TEST_F(RuntimeDirTest, RefusesSymlinkAndNonFolder) {
    std::filesystem::create_directory(fTemp / "elsewhere");
    std::filesystem::create_directory_symlink(fTemp / "elsewhere", fExpected);
    EXPECT_EQ(runtimeDir(), "");
    std::filesystem::remove(fExpected);
    fTemp.write("telvaran", "a file");
    EXPECT_EQ(runtimeDir(), "");
}

TEST_F(RuntimeDirTest, RefusesFolderOfAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder to another user";
    ASSERT_EQ(mkdir(fExpected.c_str(), 0700), 0);
    ASSERT_EQ(chown(fExpected.c_str(), 65534, 65534), 0);
    EXPECT_EQ(runtimeDir(), "");
}

TEST(RuntimeDirFallback, TmpFolderPerUserWhenXdgIsMissingOrUnusable) {
    const std::string expected = "/tmp/telvaran-" + std::to_string(getuid());
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/run", "/no/such/run/folder"}) {
        test::EnvGuard env("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(runtimeDir(), expected) << (value ? value : "(unset)");
    }
}

class SessionLockTest : public ::testing::Test {
protected:
    test::TempDir fTemp;
    test::EnvGuard fEnv{"XDG_RUNTIME_DIR", fTemp.path().c_str()};
};

TEST_F(SessionLockTest, AcquireReleaseWithinOneProcess) {
    EXPECT_FALSE(MutexExists("Zent_News"));
    SessionLock first("Zent_News");
    EXPECT_FALSE(first.held());
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(first.tryAcquire()); // already ours
    EXPECT_TRUE(MutexExists("Zent_News"));
    EXPECT_FALSE(MutexExists("Other_Name"));

    SessionLock second("Zent_News");
    EXPECT_FALSE(second.tryAcquire());
    first.release();
    EXPECT_FALSE(first.held());
    EXPECT_FALSE(MutexExists("Zent_News"));
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(SessionLockTest, DestructorReleases) {
    {
        SessionLock lock("Zent_News");
        ASSERT_TRUE(lock.tryAcquire());
    }
    EXPECT_FALSE(MutexExists("Zent_News"));
}

TEST_F(SessionLockTest, NamesCannotLeaveTheRuntimeFolder) {
    for (const char* name : {"", ".", "..", "../Zent_News", "a/b"}) {
        SessionLock lock(name);
        EXPECT_FALSE(lock.tryAcquire()) << name;
        EXPECT_FALSE(MutexExists(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(fTemp / "Zent_News.lock"));
}

TEST_F(SessionLockTest, HolderInAnotherProcessUntilItDies) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SessionLock lock("Zent_News");
        const char answer = lock.tryAcquire() ? '1' : '0';
        (void)!write(ready[1], &answer, 1);
        pause(); // hold until killed
        _exit(0);
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, '1');

    EXPECT_TRUE(MutexExists("Zent_News"));
    SessionLock mine("Zent_News");
    EXPECT_FALSE(mine.tryAcquire());

    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(mine.tryAcquire());
}

TEST_F(SessionLockTest, StartedProgramsDoNotInheritTheLock) {
    SessionLock lock("Zent_News");
    ASSERT_TRUE(lock.tryAcquire());
    int execDone[2];
    ASSERT_EQ(pipe2(execDone, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(execDone[1]);
    char byte;
    ASSERT_EQ(read(execDone[0], &byte, 1), 0); // end of file: the child has run exec
    close(execDone[0]);

    lock.release();
    EXPECT_FALSE(MutexExists("Zent_News"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace
} // namespace telvaran
