#include "vendorlink/UpdateLock.h"

#include "LockHolder.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using test::OtherComputer;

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
