/*
 * Checks Registry, a store of keys and typed values kept in one text file per root, by writing
 * through one object and reading back through another. The fixture points TELVARAN_REGISTRY_DIR at
 * a temporary folder that does not exist yet, so the first write has to create it. The tests cover
 * round trips of strings, numbers and binaries, name matching, deletion, damaged lines and
 * concurrent writers. Some look past the class at the hive itself: its text, its inode or its
 * permission bits.
 */
#include "platform/Registry.h"

#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace telvaran {
namespace {

// The mixed case matters: NamesMatchIgnoringCaseAndKeepFirstCase looks for exactly this spelling
// in the hive after writing with others.
constexpr std::string_view kKey = "\\SoftWare\\Telvaran";

class RegistryTest : public ::testing::Test {
protected:
    test::TempDir fTemp;
    std::string fFolder = (fTemp / "config" / "telvaran").string(); // missing: the first write creates it
    // Must stay below fFolder, whose text it takes: members are initialised in declaration order.
    test::EnvGuard fEnv{"TELVARAN_REGISTRY_DIR", fFolder.c_str()};

    // A fresh object per call, so every read goes through the file.
    static Registry hkcu() { return Registry(RegistryRoot::CurrentUser); }
};

TEST_F(RegistryTest, HiveFilesPerRootInOverrideFolder) {
    EXPECT_EQ(Registry(RegistryRoot::CurrentUser).hiveFile(), fFolder + "/HKCU.reg");
    EXPECT_EQ(Registry(RegistryRoot::LocalMachine).hiveFile(), fFolder + "/HKLM.reg");
}

TEST_F(RegistryTest, RootsAreSeparate) {
    // Both roots use the same key and value name, so a shared hive file would make the next check
    // fail.
    ASSERT_TRUE(Registry(RegistryRoot::LocalMachine).writeString(kKey, "Version", "11"));
    EXPECT_FALSE(hkcu().valueExists(kKey, "Version"));
    EXPECT_EQ(Registry(RegistryRoot::LocalMachine).readString(kKey, "Version"), "11");
}

TEST_F(RegistryTest, StringsRoundTrip) {
    // Most entries imitate the hive's own syntax: quotes, an equals sign with a type tag, a key
    // header, a comment mark, a percent escape and line breaks. Unescaped, they would split a line
    // or end a value early. The nul entry passes its length, 3 + 1 + 6 = 10, because construction
    // from a plain literal would stop after "nul".
    const std::vector<std::string> values = {
        "",
        "plain",
        "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}",
        "quote \" inside and \"\"",
        "equals = sign \"x\"=str:y",
        "line\nbreak\r\nand\ttab",
        "percent %41 %% and %",
        "[\\SoftWare\\Fake]",
        "  spaces kept at both ends  ",
        "Şirket Çağrı Öğüt İĞÜŞÖÇ ığüşöç",
        std::string("nul\0inside", 10),
        "; not a comment",
        "trailing backslash \\",
    };
    // All values are written before the first is read, so each write must also carry over the
    // values stored before it.
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(hkcu().writeString(kKey, "v" + std::to_string(i), values[i])) << i;
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(hkcu().readString(kKey, "v" + std::to_string(i)), values[i]) << i;
}

TEST_F(RegistryTest, DWordsAndBinariesRoundTrip) {
    // The last two values have the top bit set and would not survive a signed 32-bit conversion.
    for (const std::uint32_t value : {0u, 42u, 0x80000000u, 0xffffffffu}) {
        ASSERT_TRUE(hkcu().writeDWord(kKey, "ClientId", value));
        EXPECT_EQ(hkcu().readDWord(kKey, "ClientId"), value);
    }
    std::vector<std::uint8_t> all(256);
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // The empty vector must come back as a present but empty value, which is not equal to
    // std::nullopt. The last entry holds every byte value once.
    for (const auto& value : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0x0a}, all}) {
        ASSERT_TRUE(hkcu().writeBinary(kKey, "Blob", value));
        EXPECT_EQ(hkcu().readBinary(kKey, "Blob"), value);
    }
}

TEST_F(RegistryTest, ReadOfAnotherTypeIsEmptyAndWriteReplacesType) {
    ASSERT_TRUE(hkcu().writeString(kKey, "Value", "42"));
    // The text "42" looks like a number, but reads do not convert between types.
    EXPECT_EQ(hkcu().readDWord(kKey, "Value"), std::nullopt);
    EXPECT_EQ(hkcu().readBinary(kKey, "Value"), std::nullopt);
    ASSERT_TRUE(hkcu().writeDWord(kKey, "Value", 42));
    EXPECT_EQ(hkcu().readString(kKey, "Value"), std::nullopt);
    EXPECT_EQ(hkcu().readDWord(kKey, "Value"), 42u);
}

TEST_F(RegistryTest, NamesMatchIgnoringCaseAndKeepFirstCase) {
    ASSERT_TRUE(hkcu().writeString(kKey, "GUId", "{a}"));
    EXPECT_EQ(hkcu().readString("\\software\\TELVARAN", "guid"), "{a}");
    EXPECT_EQ(hkcu().readString("SoftWare\\Telvaran\\", "GUID"), "{a}"); // leading/trailing "\" ignored

    // Both the key and the name are spelled differently here, yet the write must land on the
    // existing entry. The stored value becomes "{b}" while the first spellings, GUId and
    // \SoftWare\Telvaran, stay.
    ASSERT_TRUE(hkcu().writeString("\\SOFTWARE\\telvaran", "GUID", "{b}"));
    EXPECT_EQ(hkcu().valueNames(kKey), std::vector<std::string>{"GUId"});
    EXPECT_EQ(hkcu().readString(kKey, "GUId"), "{b}");
    const std::string hive = test::readFileBytes(hkcu().hiveFile());
    EXPECT_NE(hive.find("[\\SoftWare\\Telvaran]"), std::string::npos) << hive;
    // std::string::find is case-sensitive, so this proves that the second spelling did not add a
    // header of its own.
    EXPECT_EQ(hive.find("SOFTWARE"), std::string::npos) << hive;
}

TEST_F(RegistryTest, UnnamedDefaultValueIsSeparateFromNamedOnes) {
    const std::string run = "\\SoftWare\\MicroSoft\\Windows\\CurrentVersion\\Run";
    ASSERT_TRUE(hkcu().writeString(run, "", "default"));
    ASSERT_TRUE(hkcu().writeString(run, "Zent - Haberler", "/opt/telvaran/Telvaran"));
    EXPECT_EQ(hkcu().readString(run, ""), "default");
    // The empty name is listed like any other, in the order of writing.
    EXPECT_EQ(hkcu().valueNames(run), (std::vector<std::string>{"", "Zent - Haberler"}));
    ASSERT_TRUE(hkcu().deleteValue(run, ""));
    EXPECT_FALSE(hkcu().valueExists(run, ""));
    EXPECT_TRUE(hkcu().valueExists(run, "zent - haberler"));
}

TEST_F(RegistryTest, KeysAndParents) {
    EXPECT_FALSE(hkcu().keyExists(kKey));
    ASSERT_TRUE(hkcu().createKey("\\SoftWare\\TeamViewer\\Version6"));
    // Creating Version6 also made its parent visible, although nothing was written to the parent
    // itself.
    EXPECT_TRUE(hkcu().keyExists("\\software\\teamviewer"));
    EXPECT_TRUE(hkcu().keyExists("\\SoftWare\\TeamViewer\\Version6"));
    EXPECT_FALSE(hkcu().keyExists("\\SoftWare\\TeamViewer\\Version5"));
    EXPECT_TRUE(hkcu().createKey("\\SoftWare\\TeamViewer\\Version6")); // opening an existing key succeeds
    EXPECT_TRUE(hkcu().valueNames("\\SoftWare\\TeamViewer\\Version6").empty());
}

TEST_F(RegistryTest, DeleteKeyTakesSubkeysButNotSiblingsWithSamePrefix) {
    ASSERT_TRUE(hkcu().writeDWord("\\SoftWare\\TeamViewer\\Version5", "ClientId", 5));
    ASSERT_TRUE(hkcu().writeDWord("\\SoftWare\\TeamViewer\\Version5\\Sub", "X", 1));
    // Version5.1 begins with the same characters as Version5 but is a sibling. Deletion has to
    // match whole path parts, so a bare prefix comparison would lose the value 51.
    ASSERT_TRUE(hkcu().writeDWord("\\SoftWare\\TeamViewer\\Version5.1", "ClientId", 51));

    EXPECT_TRUE(hkcu().deleteKey("\\software\\teamviewer\\version5"));
    EXPECT_FALSE(hkcu().keyExists("\\SoftWare\\TeamViewer\\Version5"));
    EXPECT_FALSE(hkcu().keyExists("\\SoftWare\\TeamViewer\\Version5\\Sub"));
    EXPECT_EQ(hkcu().readDWord("\\SoftWare\\TeamViewer\\Version5.1", "ClientId"), 51u);

    // The key is already gone, and deleting a missing key reports false.
    EXPECT_FALSE(hkcu().deleteKey("\\SoftWare\\TeamViewer\\Version5"));
    EXPECT_FALSE(hkcu().deleteKey("\\")); // the root itself is never wiped
    // The parent remains although it was only created implicitly, as part of the paths written
    // above.
    EXPECT_TRUE(hkcu().keyExists("\\SoftWare\\TeamViewer"));
}

TEST_F(RegistryTest, DeleteValue) {
    ASSERT_TRUE(hkcu().writeString(kKey, "TerminalNo", "002"));
    ASSERT_TRUE(hkcu().writeString(kKey, "GUId", "{a}"));
    EXPECT_TRUE(hkcu().deleteValue(kKey, "terminalno"));
    EXPECT_EQ(hkcu().readString(kKey, "TerminalNo"), std::nullopt);
    EXPECT_EQ(hkcu().readString(kKey, "GUId"), "{a}");
    // A second delete of the same value returns false, as does one under a key that does not
    // exist.
    EXPECT_FALSE(hkcu().deleteValue(kKey, "TerminalNo"));
    EXPECT_FALSE(hkcu().deleteValue("\\No\\Such\\Key", "TerminalNo"));
}

// What the tray program does with each hand-over: the value deleted and written anew, and no write at
// all when it already holds the same (the hive file is then the very same file).
TEST_F(RegistryTest, ReplaceStringWritesOnlyWhatChanges) {
    struct Case {
        const char* what;
        std::function<void(Registry&)> before;
        // Whether replaceString must leave a new hive file behind, seen as a changed inode.
        bool rewritten;
    };
    const Case cases[] = {
        {"no hive yet", [](Registry&) {}, true},
        {"other value", [](Registry& r) { r.writeString(kKey, "TerminalNo", "002"); }, true},
        {"same text", [](Registry& r) { r.writeString(kKey, "TerminalNo", "005"); }, false},
        {"same text as a number", [](Registry& r) { r.writeDWord(kKey, "TerminalNo", 5); }, true},
        {"same text, other name case", [](Registry& r) { r.writeString(kKey, "TERMINALNO", "005"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start without the previous case's hive, or its TerminalNo would leak into this one.
        std::filesystem::remove_all(fFolder);
        Registry registry = hkcu();
        // Gives every case a hive file to stat beforehand, and a neighbour that must survive the
        // replacement.
        registry.writeString(kKey, "GUId", "{a}");
        c.before(registry);
        struct stat before {};
        ::stat(registry.hiveFile().c_str(), &before);

        ASSERT_TRUE(hkcu().replaceString(kKey, "TerminalNo", "005"));
        // In the name case variant the stored TERMINALNO must become TerminalNo. writeString alone
        // would keep the first spelling, so this depends on the value being deleted first.
        EXPECT_EQ(hkcu().valueNames(kKey), (std::vector<std::string>{"GUId", "TerminalNo"}));
        EXPECT_EQ(hkcu().readString(kKey, "terminalno"), "005");
        struct stat after {};
        ASSERT_EQ(::stat(registry.hiveFile().c_str(), &after), 0);
        // For "same text" the inodes are equal, the comparison gives false and matches rewritten =
        // false; the other cases need a new inode.
        EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten); // every write renames a new file into place
    }
}

TEST_F(RegistryTest, MissingHiveReadsEmptyAndReadsCreateNothing) {
    EXPECT_FALSE(hkcu().keyExists(kKey));
    EXPECT_FALSE(hkcu().valueExists(kKey, "GUId"));
    EXPECT_EQ(hkcu().readString(kKey, "GUId"), std::nullopt);
    EXPECT_EQ(hkcu().readDWord(kKey, "GUId"), std::nullopt);
    EXPECT_TRUE(hkcu().valueNames(kKey).empty());
    // Checked last, after all the reads, since any of them might have created the folder.
    EXPECT_FALSE(std::filesystem::exists(fFolder));
}

TEST_F(RegistryTest, FolderAndHiveArePrivate) {
    ASSERT_TRUE(hkcu().writeString(kKey, "Token", "x"));
    struct stat info {};
    ASSERT_EQ(stat(fFolder.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(hkcu().hiveFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, CorruptLinesAreSkippedAndDroppedOnNextWrite) {
    // The damage covers a value before any header, a missing type, a bad escape, an oversized
    // number, a one-digit hex byte, a repeated name and two broken headers. Line ends are mixed on
    // purpose. Of the repeated "Good" the first copy wins, and dword digits are hexadecimal: 2A is
    // 2 * 16 + 10 = 42.
    const std::string text = "; comment\r\n"
                             "\"Orphan\"=str:before any key\n"
                             "[\\SoftWare\\Telvaran]\r\n"
                             "\"Good\"=str:yes\r\n"
                             "\"NoType\"=yes\n"
                             "\"BadEscape\"=str:%zz\n"
                             "\"BadDWord\"=dword:12345678901\n"
                             "\"BadHex\"=hex:1,02\n"
                             "garbage line\n"
                             "\"Good\"=str:second copy ignored\n"
                             "\"Count\"=dword:0000002A\n"
                             "[\\Broken%q]\n"
                             "\"Lost\"=str:under an unreadable header\n"
                             "[\\Unclosed\n"
                             "\"AlsoLost\"=hex:de,ad\n";
    const auto hive = fTemp.write("config/telvaran/HKCU.reg", text);
    // Makes sure the hand-written file is the one Registry opens; otherwise the checks below would
    // look at a missing hive.
    ASSERT_EQ(hive.string(), hkcu().hiveFile());
    // The exact list also shows that values below a broken header are dropped, not added to the
    // last good key.
    EXPECT_EQ(hkcu().valueNames(kKey), (std::vector<std::string>{"Good", "Count"}));
    EXPECT_EQ(hkcu().readString(kKey, "Good"), "yes");
    EXPECT_EQ(hkcu().readDWord(kKey, "Count"), 42u);
    EXPECT_FALSE(hkcu().keyExists("\\Broken"));

    // A write stores the hive again from what was parsed, so the unreadable lines disappear while
    // Good and Count stay.
    ASSERT_TRUE(hkcu().writeString(kKey, "New", "1"));
    EXPECT_EQ(hkcu().valueNames(kKey), (std::vector<std::string>{"Good", "Count", "New"}));
    EXPECT_EQ(test::readFileBytes(hive).find("garbage"), std::string::npos);
}

// Every write has to keep all values already in the shared file. If the two processes could
// interleave between reading and replacing it, one would overwrite the other's additions and the
// final count would fall below 2 * 200 = 400.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kValues = 200;
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            // The write stands left of && so that it still runs after an earlier failure, while ok
            // remembers that failure.
            for (int i = 0; i < kValues; ++i)
                ok = Registry(RegistryRoot::CurrentUser)
                         .writeString("\\SoftWare\\Load",
                                      "p" + std::to_string(process) + "-" + std::to_string(i),
                                      std::to_string(i)) &&
                     ok;
            // Leaves at once, so the child runs neither the rest of the test nor the fixture's
            // cleanup, which belong to the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Both children must have ended before the values are counted.
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(hkcu().valueNames("\\SoftWare\\Load").size(), 2u * kValues);
    for (int process = 0; process < 2; ++process)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(hkcu().readString("\\SoftWare\\Load",
                                        "p" + std::to_string(process) + "-" + std::to_string(i)),
                      std::to_string(i));
}

} // namespace
} // namespace telvaran
