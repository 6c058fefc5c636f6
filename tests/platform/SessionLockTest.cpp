/*
 * Checks where the per-user runtime folder is placed and how named locks inside it behave. Folder
 * tests set XDG_RUNTIME_DIR and HOME to temporary paths, then put links, plain files or another
 * user's folder in the way and expect a refusal. Lock tests take a name through SessionLock and
 * observe it through MutexExists or a second lock, both within one process and across fork. A
 * refused folder also makes tryAcquire fail, which ties the two halves together.
 */
#include "platform/SessionLock.h"

#include "support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <sched.h>
#include <string>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telvaran {
namespace {

class RuntimeDirTest : public ::testing::Test {
protected:
    test::TempDir fTemp;
    test::EnvGuard fEnv{"XDG_RUNTIME_DIR", fTemp.path().c_str()};
    // Only the expected path; the folder is left for runtimeDir() to create.
    std::string fExpected = (fTemp / "telvaran").string();

    // Uses lstat, so a link is judged itself and not by its target. A missing path gives 0, which
    // cannot be mistaken for 0700.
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
    // mkdir's mode is cut by the umask, so chmod is needed to be sure of 0777.
    ASSERT_EQ(chmod(fExpected.c_str(), 0777), 0);
    EXPECT_EQ(runtimeDir(), fExpected);
    EXPECT_EQ(modeOf(fExpected), 0700u);
}

TEST_F(RuntimeDirTest, RefusesSymlinkAndNonFolder) {
    std::filesystem::create_directory(fTemp / "elsewhere");
    // The link leads to a real folder, so a check that follows links would accept it.
    std::filesystem::create_directory_symlink(fTemp / "elsewhere", fExpected);
    EXPECT_EQ(runtimeDir(), "");
    // Removes the link itself and not its target, which frees the name for the plain file.
    std::filesystem::remove(fExpected);
    fTemp.write("telvaran", "a file");
    EXPECT_EQ(runtimeDir(), "");
}

TEST_F(RuntimeDirTest, RefusesFolderOfAnotherUser) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder to another user";
    ASSERT_EQ(mkdir(fExpected.c_str(), 0700), 0);
    // The mode is already 0700, so the owner is the only thing left to object to.
    ASSERT_EQ(chown(fExpected.c_str(), 65534, 65534), 0);
    EXPECT_EQ(runtimeDir(), "");
}

// Without a usable XDG_RUNTIME_DIR: a private folder under the home, not a name in the shared /tmp.
class RuntimeDirFallbackTest : public ::testing::Test {
protected:
    test::TempDir fHome;
    test::EnvGuard fHomeEnv{"HOME", fHome.path().c_str()};
    test::EnvGuard fXdg{"XDG_RUNTIME_DIR", nullptr};
    std::filesystem::path fParent = fHome / ".cache" / "telvaran";

    static unsigned modeOf(const std::string& path) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    // The name after "run-" is left open. rfind with position 0 can match only at the start, so it
    // works as a "starts with" test.
    void expectFallback(const std::string& folder, const std::string& label) {
        const std::filesystem::path path(folder);
        EXPECT_EQ(path.parent_path(), fParent) << label;
        EXPECT_EQ(path.filename().string().rfind("run-", 0), 0u) << label << ": " << folder;
        EXPECT_EQ(modeOf(folder), 0700u) << label;
    }
};

TEST_F(RuntimeDirFallbackTest, PrivateFolderUnderTheHomeWhenXdgIsMissingOrUnusable) {
    const std::string file = fHome.write("a-file", "x").string();
    // The cast gives the list a single element type; a bare nullptr next to strings would not
    // compile.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/run", "/no/such/run/folder",
                              file.c_str()}) {
        // Overrides the fixture's guard for this pass.
        test::EnvGuard env("XDG_RUNTIME_DIR", value);
        const std::string label = value ? value : "(unset)";
        expectFallback(runtimeDir(), label);
        // Goes out of scope with the pass, so the next one can take the same name again.
        SessionLock lock("Zent_News");
        EXPECT_TRUE(lock.tryAcquire()) << label;
    }
}

TEST_F(RuntimeDirFallbackTest, PlantedFallbackFolderIsReportedAndNotUsed) {
    // The first check creates the folder and reveals its path, which the steps below then occupy.
    const RuntimeDirCheck first = checkRuntimeDir();
    ASSERT_TRUE(first.usable()) << first.problem;
    // This remove works on an empty folder only, so the check must not have left files there.
    std::filesystem::remove(first.folder);
    std::filesystem::create_directory(fHome / "elsewhere");
    std::filesystem::create_directory_symlink(fHome / "elsewhere", first.folder);
    const RuntimeDirCheck linked = checkRuntimeDir();
    EXPECT_FALSE(linked.usable());
    // The path is reported even when refused, together with the problem.
    EXPECT_EQ(linked.folder, first.folder);
    EXPECT_NE(linked.problem.find("link"), std::string::npos) << linked.problem;
    EXPECT_EQ(runtimeDir(), "");
    SessionLock lock("Zent_News");
    EXPECT_FALSE(lock.tryAcquire());
    // Neither the checks nor the lock attempt may have written through the link.
    EXPECT_TRUE(std::filesystem::is_empty(fHome / "elsewhere"));

    if (geteuid() != 0)
        return; // only root can give the folder to another user
    // Takes away the link so that a real folder can be made under the same name.
    std::filesystem::remove(first.folder);
    ASSERT_EQ(mkdir(first.folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(first.folder.c_str(), 65534, 65534), 0);
    const RuntimeDirCheck foreign = checkRuntimeDir();
    EXPECT_FALSE(foreign.usable());
    EXPECT_NE(foreign.problem.find("another user"), std::string::npos) << foreign.problem;
}

// The old fallback, a fixed name in the shared /tmp, taken first by someone else. Runs in a child with a
// private /tmp (a mount namespace), so the real /tmp, which other programs use, is never touched.
TEST(RuntimeDirFallbackSharedTmp, NameTakenByAnotherUserOrALinkDoesNotMatter) {
    // Carries the child's result as text, since a gtest failure recorded in the child would not
    // reach the parent's process.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        // Does not return: it sends the text and ends the child, so "skip" also stops everything
        // below it.
        auto answer = [&](const std::string& text) {
            (void)!write(report[1], text.data(), text.size());
            _exit(0);
        };
        // The order matters: first a separate mount namespace, then private propagation for the
        // whole tree, and only then the tmpfs. Without the private step the new /tmp could spread
        // back to the parent's namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
            answer("skip");
        const std::string shared = "/tmp/telvaran-" + std::to_string(getuid());
        // The environment is changed after the fork, so the parent keeps its own.
        unsetenv("XDG_RUNTIME_DIR");
        setenv("HOME", "/tmp/home", 1);
        mkdir("/tmp/home", 0700);
        mkdir("/tmp/elsewhere", 0777);
        std::string failures;
        auto check = [&](const char* label) {
            const RuntimeDirCheck runtime = checkRuntimeDir();
            // Released when the lambda returns, which lets the second check take the same name.
            SessionLock lock("Zent_News");
            if (!runtime.usable() || runtime.folder.rfind("/tmp/home/.cache/telvaran/run-", 0) != 0 ||
                !lock.tryAcquire())
                failures += std::string(label) + ": " + runtime.folder + " " + runtime.problem + "; ";
        };
        if (symlink("/tmp/elsewhere", shared.c_str()) == 0)
            check("link");
        // Frees the name for the folder made in the next step.
        unlink(shared.c_str());
        if (geteuid() == 0 && mkdir(shared.c_str(), 0777) == 0 && chown(shared.c_str(), 65534, 65534) == 0)
            check("folder of another user");
        answer(failures.empty() ? "ok" : failures);
    }
    // The parent's copy of the write end has to be closed, or the read loop would never see end of
    // file.
    close(report[1]);
    std::string text;
    char buffer[512];
    // Reads to the end before waiting, so a child with a long report cannot block on a full pipe.
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (text == "skip")
        GTEST_SKIP() << "no private mount namespace here";
    // A child that died without answering leaves the text empty and fails here too.
    EXPECT_EQ(text, "ok");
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

    // A second object in the same process is refused, so ownership belongs to the object and not
    // to the process.
    SessionLock second("Zent_News");
    EXPECT_FALSE(second.tryAcquire());
    first.release();
    EXPECT_FALSE(first.held());
    EXPECT_FALSE(MutexExists("Zent_News"));
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(SessionLockTest, DestructorReleases) {
    {
        // The inner scope ends the lock's life before the name is checked.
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
    // From the telvaran folder, "../Zent_News" would have led to this path one level up.
    EXPECT_FALSE(std::filesystem::exists(fTemp / "Zent_News.lock"));
}

TEST_F(SessionLockTest, HolderInAnotherProcessUntilItDies) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Created after the fork, so the child alone is the holder.
        SessionLock lock("Zent_News");
        const char answer = lock.tryAcquire() ? '1' : '0';
        (void)!write(ready[1], &answer, 1);
        pause(); // hold until killed
        _exit(0);
    }
    // With this copy closed, a child that dies early makes the read below return 0 instead of
    // waiting forever.
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, '1');

    EXPECT_TRUE(MutexExists("Zent_News"));
    SessionLock mine("Zent_News");
    EXPECT_FALSE(mine.tryAcquire());

    // SIGKILL runs no destructors, so the lock has to lapse with the process itself. Waiting for
    // the child first makes sure it is gone before the retry.
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(mine.tryAcquire());
}

TEST_F(SessionLockTest, StartedProgramsDoNotInheritTheLock) {
    SessionLock lock("Zent_News");
    ASSERT_TRUE(lock.tryAcquire());
    int execDone[2];
    // Close-on-exec makes the child's write end vanish at exec, which the parent sees as end of
    // file.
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

    // The child is still running here, so a lock it had inherited would keep the name taken.
    lock.release();
    EXPECT_FALSE(MutexExists("Zent_News"));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace
} // namespace telvaran
