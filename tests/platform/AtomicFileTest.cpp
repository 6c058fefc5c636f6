/*
 * Checks the creation of side files, the masking of modes and the atomic replacement of a file on
 * the real file system. Modes are read with lstat, so a link is never mistaken for its target.
 * UmaskGuard fixes the umask where an expected mode depends on it and restores the old one at the
 * end of the scope.
 */
#include "platform/AtomicFile.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The process umask for the time of a test.
class UmaskGuard {
public:
    // umask() returns the mask it replaces, which is the only value the destructor needs.
    explicit UmaskGuard(mode_t mask) : fOld(umask(mask)) {}
    ~UmaskGuard() { umask(fOld); }

private:
    mode_t fOld;
};

TEST(SideFile, NewPrivateFileWithARandomNameEachTime) {
    test::TempDir dir;
    const std::string prefix = (dir / "Telvaran.CRC.New.").string();
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const SideFile side = createSideFile(prefix, ".part");
        ASSERT_GE(side.fd, 0);
        close(side.fd);
        const std::string name = fs::path(side.path).filename().string();
        EXPECT_EQ(side.path.rfind(prefix, 0), 0u) << side.path;
        // Between prefix and suffix stand 16 random characters; the 5 are the length of ".part".
        ASSERT_EQ(name.size(), std::string("Telvaran.CRC.New.").size() + 16 + 5) << name;
        EXPECT_EQ(name.substr(name.size() - 5), ".part");
        EXPECT_EQ(modeOf(side.path), 0600u);
        EXPECT_EQ(fs::file_size(side.path), 0u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);
    // A missing folder is reported by fd -1 and is not created.
    EXPECT_EQ(createSideFile((dir / "no-such-folder" / "x.").string()).fd, -1);
}

TEST(ModeUnderUmask, MasksAsFileCreationWould) {
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002), mode_t(0)}) {
        UmaskGuard guard(mask);
        EXPECT_EQ(modeUnderUmask(0666), 0666u & ~mask) << std::oct << mask;
        EXPECT_EQ(modeUnderUmask(0755), 0755u & ~mask) << std::oct << mask;
    }
}

TEST(WriteFileAtomically, ReplacesALinkAtTheNameAndLeavesItsTargetAlone) {
    test::TempDir dir;
    const fs::path target = dir.write("hedef.txt", "dokunulmaz");
    const fs::path file = dir / "Telvaran.001";
    fs::create_symlink(target, file);
    UmaskGuard guard(022);
    ASSERT_TRUE(writeFileAtomically(file.string(), "yeni", 0664));
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(dir.read("Telvaran.001"), "yeni");
    // 0664 without the bits of 022 is 0644.
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_EQ(dir.read("hedef.txt"), "dokunulmaz");
    // Nothing of the write is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

} // namespace
} // namespace telvaran
