/*
 * These tests cover the checks made before writing into folders that other users may share:
 * whether a folder is ours, whether an output path may be used, and whether files and folders end
 * up readable by the owner alone. Each test builds its files, folders and links in a fresh
 * temporary folder, calls one of the functions, and then looks at the result and the mode bits.
 * Links get special attention, since a write that followed one would land in a file elsewhere.
 * Cases that involve a second user need root.
 */
#include "platform/PrivateFiles.h"

#include "support/OtherUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link is measured itself and not its target. A missing path gives 0, which no
// test here expects, so it cannot pass for a correct mode.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class PrivateFilesTest : public ::testing::Test {
protected:
    void requireOtherUser() {
        if (!test::otherUser())
            GTEST_SKIP() << "needs root to give files to another user";
    }
    test::TempDir fDir;
};

TEST_F(PrivateFilesTest, OwnFolders) {
    fs::create_directories(fDir / "mine");
    fs::create_directory_symlink(fDir / "mine", fDir / "link-to-mine");
    // A path that exists but is a plain file must be refused just like a missing one.
    fDir.write("file", "x");
    EXPECT_TRUE(isOwnFolder((fDir / "mine").string()));
    EXPECT_TRUE(isOwnFolder((fDir / "link-to-mine").string())) << "our own link to our folder";
    EXPECT_FALSE(isOwnFolder((fDir / "missing").string()));
    EXPECT_FALSE(isOwnFolder((fDir / "file").string()));
    EXPECT_FALSE(isOwnFolder(""));
}

TEST_F(PrivateFilesTest, FoldersOthersMadeOrCanSwapAreNotOwn) {
    requireOtherUser();
    struct Case {
        const char* name;
        bool folderTheirs; // the folder itself belongs to the other user
        bool linkTheirs;   // reached through a link of the other user to our folder
    };
    const Case cases[] = {{"theirs", true, false}, {"their-link", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fDir / c.name;
        if (c.linkTheirs) {
            fs::create_directories(fDir / "target");
            fs::create_directory_symlink(fDir / "target", folder);
        } else {
            fs::create_directories(folder);
        }
        ASSERT_TRUE(test::giveToOtherUser(folder));
        EXPECT_FALSE(isOwnFolder(folder.string()));
    }
}

TEST_F(PrivateFilesTest, PrivateFolderIsMadeOrTightenedButNeverTakenOver) {
    // Neither "a" nor "b" exists yet, so the parents have to be created along the way.
    const fs::path made = fDir / "a/b/private";
    EXPECT_TRUE(makePrivateFolder(made.string()));
    EXPECT_EQ(modeOf(made), 0700u);
    ::chmod(made.c_str(), 0777);
    // A folder of ours that already exists is accepted, but its mode is cut from 0777 back to
    // 0700.
    EXPECT_TRUE(makePrivateFolder(made.string()));
    EXPECT_EQ(modeOf(made), 0700u);

    fs::create_directory_symlink(made, fDir / "link");
    EXPECT_FALSE(makePrivateFolder((fDir / "link").string())) << "a link is not the folder";
    // Returns instead of skipping, because the checks above have already run and should count as
    // passed.
    if (!test::otherUser())
        return;
    fs::create_directories(fDir / "theirs");
    ::chmod((fDir / "theirs").c_str(), 0755);
    ASSERT_TRUE(test::giveToOtherUser(fDir / "theirs"));
    EXPECT_FALSE(makePrivateFolder((fDir / "theirs").string()));
    EXPECT_EQ(modeOf(fDir / "theirs"), 0755u) << "another user's folder is left alone";
}

TEST_F(PrivateFilesTest, OutputSlots) {
    fDir.write("victim", "keep");
    fDir.write("own", "old");
    fs::create_symlink(fDir / "victim", fDir / "planted-link");
    fs::create_symlink(fDir / "nowhere", fDir / "dangling-link");
    fs::create_directories(fDir / "folder");
    EXPECT_EQ(inspectOutputSlot((fDir / "new").string()), OutputSlot::Free);
    EXPECT_EQ(inspectOutputSlot((fDir / "own").string()), OutputSlot::OwnFile);
    EXPECT_EQ(inspectOutputSlot((fDir / "planted-link").string()), OutputSlot::Foreign);
    // The target does not exist, so a test that followed the link would report the slot as free,
    // and a later write would create the target.
    EXPECT_EQ(inspectOutputSlot((fDir / "dangling-link").string()), OutputSlot::Foreign);
    EXPECT_EQ(inspectOutputSlot((fDir / "folder").string()), OutputSlot::Foreign);
    if (test::otherUser()) {
        fDir.write("theirs", "x");
        ASSERT_TRUE(test::giveToOtherUser(fDir / "theirs"));
        EXPECT_EQ(inspectOutputSlot((fDir / "theirs").string()), OutputSlot::Foreign);
    }
}

TEST_F(PrivateFilesTest, PrivateFilesAreNewAndOwnerOnly) {
    // The umask belongs to the whole process, so it is put back at the end. Under 022 a file
    // created with the usual 0666 would be 0644, so 0600 shows that the narrower mode was asked
    // for.
    const mode_t old = ::umask(022);
    EXPECT_TRUE(createPrivateFile((fDir / "out").string()));
    EXPECT_EQ(modeOf(fDir / "out"), 0600u);
    EXPECT_FALSE(createPrivateFile((fDir / "out").string())) << "only where nothing lies";

    fDir.write("victim", "keep");
    fs::create_symlink(fDir / "victim", fDir / "planted-link");
    fs::create_symlink(fDir / "nowhere", fDir / "dangling-link");
    EXPECT_FALSE(createPrivateFile((fDir / "planted-link").string()));
    EXPECT_FALSE(createPrivateFile((fDir / "dangling-link").string()));
    EXPECT_FALSE(fs::exists(fDir / "nowhere")) << "a dangling link does not make its target";
    EXPECT_EQ(fDir.read("victim"), "keep");

    // What another program wrote for us is narrowed to the owner; a link is not followed.
    fDir.write("written", "x");
    ::chmod((fDir / "written").c_str(), 0644);
    EXPECT_TRUE(restrictToOwner((fDir / "written").string()));
    EXPECT_EQ(modeOf(fDir / "written"), 0600u);
    ::chmod((fDir / "victim").c_str(), 0644);
    EXPECT_FALSE(restrictToOwner((fDir / "planted-link").string()));
    // A chmod through the link would have changed victim to 0600; the unchanged 0644 shows the
    // link was not followed.
    EXPECT_EQ(modeOf(fDir / "victim"), 0644u);
    ::umask(old);
}

} // namespace
} // namespace telvaran
