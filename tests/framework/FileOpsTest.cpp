/*
 * Checks the forced deletion of files and folders that are read-only, unreadable, linked or
 * missing. Each scenario runs through runUnprivileged in a forked child without root rights, since
 * root would get past the permissions being tested. The child builds its tree in a folder of its
 * own, calls the function and returns one verdict, which reaches the parent as an exit code.
 * Expectations are thus combined into a single bool instead of being made inside the scenario.
 */
#include "framework/FileOps.h"

#include <QString>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace telvaran;
namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

void touch(const fs::path& file) {
    std::ofstream(file) << "x";
}

// Removes the write bit for owner, group and others; read and execute bits stay as they were.
void makeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Permission bits mean nothing to root, so the scenario runs in a child process that has given
// up root (as "nobody") inside a fresh folder of its own; the child's exit code is the verdict.
bool runUnprivileged(const std::function<bool(const fs::path&)>& scenario) {
    const pid_t child = fork();
    if (child == 0) {
        // The group has to go first: once the user is no longer root, changing the group is
        // refused. A child that was not root to begin with skips both calls.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        // Made after the change of user, so the folder belongs to the user the scenario runs as.
        // mkdtemp replaces the X characters in the string itself, which then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "telvaran-fileops-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            _exit(3);
        const bool ok = scenario(pattern);
        std::error_code ec;
        // A failed scenario can leave locked folders behind. Each entry gets its owner rights back
        // before the iterator steps into it, so that remove_all can then clear the tree. Errors
        // here do not change the verdict.
        for (auto it = fs::recursive_directory_iterator(pattern, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(pattern, ec);
        // _exit ends the copy of the test program at once, without running its exit handlers or
        // going on with further tests.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Any exit code but 0 is a failure, and so is a child ended by a signal.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(ForceDeleteFile, ReadOnlyFile) {
    EXPECT_TRUE(runUnprivileged([](const fs::path& dir) {
        touch(dir / "a.txt");
        makeReadOnly(dir / "a.txt");
        ForceDeleteFile(qpath(dir / "a.txt"));
        return !fs::exists(dir / "a.txt");
    }));
}

TEST(ForceDeleteFile, LeavesFoldersAndLinkTargets) {
    EXPECT_TRUE(runUnprivileged([](const fs::path& dir) {
        fs::create_directory(dir / "klasor");
        touch(dir / "hedef");
        makeReadOnly(dir / "hedef");
        fs::create_symlink(dir / "hedef", dir / "bag");
        // Four names that are not plain files: a folder stays, a link goes without its target, and
        // a missing or empty name does nothing.
        ForceDeleteFile(qpath(dir / "klasor"));
        ForceDeleteFile(qpath(dir / "bag"));
        ForceDeleteFile(qpath(dir / "yok"));
        ForceDeleteFile(QString());
        // The target's write bit shows whether the call reached through the link: it must still be
        // off.
        const bool targetStillReadOnly =
            (fs::status(dir / "hedef").permissions() & fs::perms::owner_write) == fs::perms::none;
        // symlink_status looks at the link itself, where a plain exists would follow it to the
        // target.
        return fs::is_directory(dir / "klasor") && !fs::exists(fs::symlink_status(dir / "bag")) &&
               targetStillReadOnly;
    }));
}

TEST(ForceDeleteDirectory, ReadOnlyTreeRecursively) {
    EXPECT_TRUE(runUnprivileged([](const fs::path& dir) {
        const fs::path top = dir / "agac";
        fs::create_directories(top / "alt" / "en-alt");
        touch(top / "alt" / "en-alt" / "dosya");
        touch(top / "dosya");
        makeReadOnly(top / "alt" / "en-alt" / "dosya");
        // Read-only and even unreadable folders, innermost first.
        fs::permissions(top / "alt" / "en-alt", fs::perms::owner_read | fs::perms::owner_exec);
        // With no rights on this folder nothing below it can be reached, so the inner permissions
        // had to be set before. The deletion has to restore access from the top down.
        fs::permissions(top / "alt", fs::perms::none);
        makeReadOnly(top);
        ForceDeleteDirectory(qpath(top), true);
        return !fs::exists(top);
    }));
}

TEST(ForceDeleteDirectory, NeverFollowsLinksOutOfTheTree) {
    EXPECT_TRUE(runUnprivileged([](const fs::path& dir) {
        fs::create_directories(dir / "disari");
        touch(dir / "disari" / "kalsin");
        // Read-only, so that a deletion that wrongly followed a link would have to change this
        // folder's permissions, which the check below would notice.
        makeReadOnly(dir / "disari");
        fs::create_directories(dir / "agac");
        fs::create_directory_symlink(dir / "disari", dir / "agac" / "bag");
        fs::create_directory_symlink(dir / "disari", dir / "ust-bag");
        ForceDeleteDirectory(qpath(dir / "agac"), true);
        // Here the link is the path passed in, not an entry met on the way.
        ForceDeleteDirectory(qpath(dir / "ust-bag"), true); // removes the link only
        const bool outsideUntouched =
            fs::exists(dir / "disari" / "kalsin") &&
            (fs::status(dir / "disari").permissions() & fs::perms::owner_write) == fs::perms::none;
        return !fs::exists(dir / "agac") && !fs::exists(fs::symlink_status(dir / "ust-bag")) &&
               outsideUntouched;
    }));
}

TEST(ForceDeleteDirectory, NonRecursive) {
    EXPECT_TRUE(runUnprivileged([](const fs::path& dir) {
        fs::create_directories(dir / "dolu");
        touch(dir / "dolu" / "dosya");
        fs::create_directories(dir / "bos");
        makeReadOnly(dir / "bos");
        // Without recursion a folder with content stays whole, while an empty one goes even if it
        // is read-only. A missing folder is passed over.
        ForceDeleteDirectory(qpath(dir / "dolu"), false);
        ForceDeleteDirectory(qpath(dir / "bos"), false);
        ForceDeleteDirectory(qpath(dir / "yok"), false);
        return fs::exists(dir / "dolu" / "dosya") && !fs::exists(dir / "bos");
    }));
}

TEST(ForceDeleteDirectory, LeavesFiles) {
    EXPECT_TRUE(runUnprivileged([](const fs::path& dir) {
        touch(dir / "dosya");
        // The path names a file, so nothing happens even with recursion on.
        ForceDeleteDirectory(qpath(dir / "dosya"), true);
        return fs::exists(dir / "dosya");
    }));
}
