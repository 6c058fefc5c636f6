/*
 * Checks how DriveMap translates between Windows paths and native ones. Most tests use a map built
 * by hand over a temporary folder tree; the load tests take the map from a Telvaran.Drives file,
 * from a Wine prefix or from the fallback. Paths that cannot be translated give an empty string in
 * both directions. The last test covers the active map shared by the program.
 */
#include "platform/DriveMap.h"

#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using telvaran::DriveMap;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;
namespace fs = std::filesystem;

namespace {

class DriveMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "c" / "Zent" / "Sub");
        dir.write("c/Zent/Telvaran.001", "x");
        fs::create_directories(dir / "d");
        map.set('c', (dir / "c").string());
        // The lower-case c above and the trailing slash here are deliberate: LettersAndFolders
        // expects upper-case letters and folders without the slash. Z covers the whole file
        // system, so it overlaps C and D.
        map.set('D', (dir / "d").string() + "/");
        map.set('Z', "/");
    }
    std::string c(const std::string& rest) const { return (dir / "c").string() + rest; }
    TempDir dir;
    DriveMap map;
};

TEST_F(DriveMapTest, LettersAndFolders) {
    EXPECT_EQ(map.letters(), (std::vector<char>{'C', 'D', 'Z'}));
    EXPECT_EQ(map.folder('d'), (dir / "d").string());
    EXPECT_FALSE(map.folder('E'));
    map.set('E', (dir / "missing").string());
    map.set('A', (dir / "c").string());
    // E is left out because its folder is missing. A is left out although its folder exists.
    EXPECT_EQ(map.availableLetters(), (std::vector<char>{'C', 'D', 'Z'}));
}

TEST_F(DriveMapTest, ToNative) {
    // Parts that exist are found without regard to case and take the spelling on disk; parts that
    // do not exist keep the spelling given, as in New\File.Txt. Going above the drive's root with
    // .. is refused, while .. that stays inside is resolved. A path without a root, such as
    // C:Zent, has no translation.
    const std::pair<const char*, std::string> cases[] = {
        {"C:\\", c("")},
        {"C:\\Zent\\Telvaran.001", c("/Zent/Telvaran.001")},
        {"c:/Zent//Sub\\", c("/Zent/Sub")},
        {"C:\\ZENT\\telvaran.001", c("/Zent/Telvaran.001")},
        {"C:\\zent\\New\\File.Txt", c("/Zent/New/File.Txt")},
        {"C:\\Zent\\..\\Zent\\.\\Sub", c("/Zent/Sub")},
        {"C:\\Zent\\..\\..\\etc\\passwd", ""},
        {"C:\\..", ""},
        {"E:\\x", ""},
        {"C:", ""},
        {"C:Zent", ""},
        {"Zent\\x", ""},
        {"\\\\server\\share\\x", ""},
    };
    for (const auto& [win, native] : cases)
        EXPECT_EQ(map.toNative(win), native) << win;
}

TEST_F(DriveMapTest, ToWindowsByLongestFolder) {
    // Z matches this path too, being the root, but the folder of C is longer and wins.
    EXPECT_EQ(map.toWindows(c("/Zent/Telvaran.001")), "C:\\Zent\\Telvaran.001");
    EXPECT_EQ(map.toWindows(c("")), "C:\\");
    EXPECT_EQ(map.toWindows(c("/")), "C:\\");
    EXPECT_EQ(map.toWindows("/usr/bin"), "Z:\\usr\\bin");
    EXPECT_EQ(map.toWindows(c("/x/../Zent")), "C:\\Zent");
    // A folder whose name only starts like a drive folder is not on that drive.
    std::string sibling = "Z:" + (dir / "c2" / "x").string();
    std::replace(sibling.begin(), sibling.end(), '/', '\\');
    // The helper just appends, so this is the folder c2 beside c. It has to go to Z, because a
    // match must end at a slash.
    EXPECT_EQ(map.toWindows(c("2/x")), sibling);
    EXPECT_EQ(map.toWindows("relative/x"), "");

    DriveMap onlyC;
    // Without a drive on the root there is nothing that /usr/bin could belong to.
    onlyC.set('C', (dir / "c").string());
    EXPECT_EQ(onlyC.toWindows("/usr/bin"), "");
}

TEST_F(DriveMapTest, ExistenceChecks) {
    EXPECT_TRUE(map.fileExists("C:\\zent\\TELVARAN.001"));
    // The folder exists, but a folder is not a file; the reverse is checked two lines below.
    EXPECT_FALSE(map.fileExists("C:\\Zent"));
    EXPECT_TRUE(map.directoryExists("c:\\ZENT\\sub"));
    EXPECT_FALSE(map.directoryExists("C:\\Zent\\Telvaran.001"));
    EXPECT_FALSE(map.fileExists("Q:\\x"));
}

TEST_F(DriveMapTest, Shares) {
    fs::create_directories(dir / "share" / "In");
    map.setShare("\\\\Server\\Share", (dir / "share").string());
    EXPECT_EQ(map.toNative("\\\\SERVER\\share\\in\\a.txt"), (dir / "share" / "In" / "a.txt").string());
    // Server and share come back in upper case, while the part below them keeps its spelling on
    // disk.
    EXPECT_EQ(map.toWindows((dir / "share" / "In").string()), "\\\\SERVER\\SHARE\\In");
    EXPECT_EQ(map.toNative("\\\\other\\share\\x"), "");
}

TEST(DriveMapLoad, FromDrivesFile) {
    TempDir app;
    // A key may be a letter with or without a colon, in either case. Bad is longer than a letter
    // and is skipped without spoiling the other entries.
    app.write("Telvaran.Drives", "[Drives]\r\nC=/srv/zent-c\r\nd:=/srv/zent-d\r\nBad=/x\r\n"
                                 "[Shares]\r\n\\\\srv\\ofis=/srv/ofis\r\n");
    const DriveMap map = DriveMap::load(app.path().string());
    EXPECT_EQ(map.letters(), (std::vector<char>{'C', 'D'}));
    EXPECT_EQ(map.folder('C'), "/srv/zent-c");
    EXPECT_EQ(map.toNative("\\\\srv\\ofis\\a"), "/srv/ofis/a");
}

TEST(DriveMapLoad, FromWineDosDevices) {
    TempDir app;
    TempDir prefix;
    fs::create_directories(prefix / "drive_c");
    fs::create_directories(prefix / "dosdevices");
    // The link target is relative to the dosdevices folder, not to the working directory, so load
    // has to resolve it from there.
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    fs::create_directory_symlink("/", prefix / "dosdevices" / "z:");
    // A name with two colons stands for a device and must not replace or add a drive.
    fs::create_symlink("/dev/sda1", prefix / "dosdevices" / "c::");
    EnvGuard wine("WINEPREFIX", prefix.path().c_str());
    const DriveMap map = DriveMap::load(app.path().string());
    EXPECT_EQ(map.letters(), (std::vector<char>{'C', 'Z'}));
    EXPECT_EQ(map.folder('C'), fs::canonical(prefix / "drive_c").string());
    EXPECT_EQ(map.folder('Z'), "/");
}

TEST(DriveMapLoad, FallsBackToZAsRoot) {
    TempDir app;
    TempDir emptyPrefix;
    // Points away from any real Wine prefix of the user, which would otherwise supply drives.
    EnvGuard wine("WINEPREFIX", emptyPrefix.path().c_str());
    const DriveMap map = DriveMap::load(app.path().string());
    EXPECT_EQ(map.letters(), std::vector<char>{'Z'});
    EXPECT_EQ(map.toNative("Z:\\etc"), "/etc");
    EXPECT_EQ(map.toWindows("/etc"), "Z:\\etc");
}

TEST(DriveMapActive, CanBeReplacedAndReferencesStayValid) {
    DriveMap first;
    first.set('C', "/first");
    DriveMap::setActive(first);
    // Taken before the map is replaced. setActive must therefore neither destroy nor overwrite the
    // earlier map, or callers still holding a reference would see it change or vanish.
    const DriveMap& held = DriveMap::active();
    EXPECT_EQ(held.folder('C'), "/first");
    DriveMap second;
    second.set('C', "/second");
    DriveMap::setActive(second);
    EXPECT_EQ(DriveMap::active().folder('C'), "/second");
    EXPECT_EQ(held.folder('C'), "/first"); // an older reference stays usable
}

} // namespace
