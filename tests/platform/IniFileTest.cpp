/*
 * These tests pin down how IniFile reads, edits and rewrites a settings file, byte for byte. The
 * fixture puts raw bytes under one fixed name in a temporary folder, opens an IniFile on them, and
 * reads the stored bytes back after a save. Reading tests need only the parsed object; writing
 * tests follow the order write, save, compare, since the file is checked only after save() has
 * reported its result. Non-ASCII text appears as escapes on the file side and as UTF-8 on the API
 * side, so each test also covers the conversion between them.
 */
#include "platform/IniFile.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using telvaran::CodePage;
using telvaran::IniFile;
using telvaran::test::TempDir;
using namespace std::string_literals;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Takes a std::string so that UTF-16 input with zero bytes arrives whole. Each call writes to
    // the same name, so a second load in one test replaces the file of the first.
    IniFile load(const std::string& bytes, CodePage ansi = CodePage::Cp1254) {
        return IniFile((dir.write("Telvaran.001", bytes)).string(), ansi);
    }
    // Returns the stored bytes without going through IniFile, so BOM, line ends and encoding can
    // be compared exactly.
    std::string saved() const { return dir.read("Telvaran.001"); }
    TempDir dir;
};

TEST_F(IniFileTest, Cp1254FileWithCrLf) {
    // The letters after \xF0 are written as \x61 because a hex escape swallows every hex digit
    // that follows: "\xF0a" would be read as one oversized escape. The bytes DE FD 6B are "Şık" in
    // cp1254.
    const IniFile ini = load("[Settings]\r\n"
                             "Description=\xDE\xFD\x6B \xDD\x6E\xF0\x61\x61t A.\xDE.\r\n"
                             "SourceDriveZent=C:\\\r\n"
                             "[Other]\r\n"
                             "k=\xFC\xE7\r\n");
    EXPECT_TRUE(ini.loaded());
    EXPECT_EQ(ini.readString("Settings", "Description"), "Şık İnğaat A.Ş.");
    EXPECT_EQ(ini.readString("Settings", "SourceDriveZent"), "C:\\");
    EXPECT_EQ(ini.readString("Other", "k"), "üç");
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"Settings", "Other"}));
}

TEST_F(IniFileTest, BomDecidesOverTheAnsiPage) {
    EXPECT_EQ(load("\xEF\xBB\xBF[S]\nk=\xC4\xB1\n").readString("S", "k"), "ı");
    // The s suffix keeps the embedded zero bytes, at which a plain char pointer would end the
    // text. The pair 31 01 is U+0131 in little-endian order; the next case holds the same letter
    // as 01 31 behind the big-endian BOM.
    EXPECT_EQ(load("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x31\x01"s).readString("S", "k"), "ı");
    EXPECT_EQ(load("\xFE\xFF\0[\0S\0]\0\n\0k\0=\x01\x31"s).readString("S", "k"), "ı");
    // Without a BOM the page given decides: cp857 here.
    EXPECT_EQ(load("[S]\nk=\x8D\x98\n", CodePage::Cp857).readString("S", "k"), "ıİ");
}

TEST_F(IniFileTest, ValuesAreTakenLiterallyApartFromTrimmingAndEnclosingQuotes) {
    // Blanks around name and value are dropped first, then one matching pair of quotes. Hence
    // Quoted keeps its inner spaces, Lone keeps its single quote, and Said keeps quotes that do
    // not enclose the whole value. Semicolons, commas, backslashes and a leading @ have no special
    // meaning inside a value.
    const IniFile ini = load("[P]\n"
                             "  Path  =  C:\\Program Files\\Zent\\  \n"
                             "Unc=\\\\server\\share\\in\n"
                             "List=a,b,c\n"
                             "At=@ByteArray(xyz)\n"
                             "Semi=x ; not a comment\n"
                             "Said=He said \"hi\" ok\n"
                             "Quoted=\"  spaced  \"\n"
                             "Single='a'\n"
                             "Lone=\"a\n"
                             "Pct=100%\n"
                             "Empty=\n");
    const std::pair<const char*, const char*> cases[] = {
        {"Path", "C:\\Program Files\\Zent\\"},
        {"Unc", "\\\\server\\share\\in"},
        {"List", "a,b,c"},
        {"At", "@ByteArray(xyz)"},
        {"Semi", "x ; not a comment"},
        {"Said", "He said \"hi\" ok"},
        {"Quoted", "  spaced  "},
        {"Single", "a"},
        {"Lone", "\"a"},
        {"Pct", "100%"},
        {"Empty", ""},
    };
    // "default" differs from every expected value, so a key that was not found shows up. Empty
    // must give "" and not the default, because the key is present.
    for (const auto& [key, value] : cases)
        EXPECT_EQ(ini.readString("P", key, "default"), value) << key;
    EXPECT_TRUE(ini.valueExists("P", "Empty"));
}

TEST_F(IniFileTest, NamesMatchIgnoringAsciiCaseOnly) {
    const IniFile ini = load("[Settings]\nMinutes=5\n\xDDsim=a\n");
    EXPECT_EQ(ini.readInteger("SETTINGS", "minutes", 0), 5);
    EXPECT_TRUE(ini.sectionExists("settings"));
    // The first letter, byte DD, is matched exactly and the rest by ASCII folding. "isim" fails at
    // its first letter and "İSİM" at its third, where İ stands against a plain i.
    EXPECT_EQ(ini.readString("Settings", "İsim"), "a");
    // Windows-style case folding of Turkish letters is not attempted.
    EXPECT_FALSE(ini.valueExists("Settings", "isim"));
    EXPECT_FALSE(ini.valueExists("Settings", "İSİM"));
}

TEST_F(IniFileTest, CommentsStrayLinesAndDuplicates) {
    // Covers lines that must not become entries: a key before the first section, indented
    // comments, a line without "=", one without a name, and a section header without its closing
    // bracket. The later [a] is a second section of the same name, and lookups stop at the first
    // one.
    const IniFile ini = load("top=ignored\n"
                             "; comment=1\n"
                             "[A]\n"
                             "  ;k=commented\n"
                             "no equals sign\n"
                             "=no key\n"
                             "k=first\n"
                             "K=second\n"
                             "[B]\n"
                             "x=1\n"
                             "[a]\n"
                             "k=third\n"
                             "only=in second A\n"
                             "[broken\n"
                             "[ Spaced ]\n");
    EXPECT_EQ(ini.readString("A", "k"), "first");
    EXPECT_FALSE(ini.valueExists("A", "only"));
    EXPECT_FALSE(ini.valueExists("A", ";k"));
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"A", "B", "Spaced"}));
    // Listing the keys shows both spellings, although reading either name gives the value of the
    // first line.
    EXPECT_EQ(ini.sectionKeys("a"), (std::vector<std::string>{"k", "K"}));
    EXPECT_EQ(ini.sectionValues("B"), (std::vector<std::pair<std::string, std::string>>{{"x", "1"}}));
    EXPECT_TRUE(ini.sectionKeys("missing").empty());
    EXPECT_TRUE(ini.sectionExists("spaced"));
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    // A sign, "$" and "0x" are accepted, and text left over after the digits makes the value
    // invalid. Hex may fill all 32 bits, so $FFFFFFFF wraps to -1, while decimal 2147483648 is one
    // above the largest int and $100000000 needs 33 bits; both fall back to 99.
    const IniFile ini = load("[N]\n"
                             "dec= 42 \nneg=-17\nplus=+7\ndollar=$FF\nhex=0x1f\nall=$FFFFFFFF\n"
                             "junk=12abc\nempty=\nbig=2147483648\nmin=-2147483648\nbigHex=$100000000\n"
                             "one=1\nzero=0\ntwo=2\nword=true\n");
    const std::pair<const char*, int> ints[] = {
        {"dec", 42},  {"neg", -17},  {"plus", 7}, {"dollar", 255},    {"hex", 31},    {"all", -1},
        {"junk", 99}, {"empty", 99}, {"big", 99}, {"min", INT32_MIN}, {"bigHex", 99}, {"missing", 99},
    };
    for (const auto& [key, value] : ints)
        EXPECT_EQ(ini.readInteger("N", key, 99), value) << key;
    EXPECT_TRUE(ini.readBool("N", "one", false));
    EXPECT_FALSE(ini.readBool("N", "zero", true));
    // A number other than zero counts as true. "word" holds no number, so the default passed in
    // decides, as the two calls with opposite defaults show.
    EXPECT_TRUE(ini.readBool("N", "two", false));
    EXPECT_TRUE(ini.readBool("N", "word", true));
    EXPECT_FALSE(ini.readBool("N", "word", false));
    EXPECT_TRUE(ini.readBool("N", "missing", true));
}

TEST_F(IniFileTest, WritesKeepEveryOtherLineByteForByte) {
    // LF line ends, a comment with a byte cp1254 leaves undefined, odd spacing, trailing blank lines.
    IniFile ini = load("; \x81 written by DOS\n"
                       "[Settings]\n"
                       "  Minutes =  60\t\n"
                       "odd line\n"
                       "\n"
                       "\n"
                       "[Other]\n"
                       "x = 1\n");
    // The key keeps the spelling it has in the file, "Minutes", while its odd spacing is
    // normalised because this line is rewritten. The new Description goes after the last line of
    // its section that is not blank, so the blank lines still separate it from [Other].
    ini.writeInteger("settings", "minutes", 180);
    ini.writeString("Settings", "Description", "Çağ Ltd.");
    ini.writeBool("New", "UseUnderScore", true);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(saved(), "; \x81 written by DOS\n"
                       "[Settings]\n"
                       "Minutes=180\n"
                       "odd line\n"
                       "Description=\xC7\x61\xF0 Ltd.\n"
                       "\n"
                       "\n"
                       "[Other]\n"
                       "x = 1\n"
                       "[New]\n"
                       "UseUnderScore=1\n");
}

// One write and a save: the file keeps its encoding, its BOM and its line ends.
TEST_F(IniFileTest, AWriteKeepsTheFilesEncoding) {
    // Byte strings are std::string for the sake of zero bytes in UTF-16. Where the last line has
    // no end, one in the file's own style must be added before the new key, or both would run
    // together. The surrogate 00 D8 comes back unchanged, whereas the odd final byte cannot form a
    // unit and becomes U+FFFD, stored as FD FF.
    const struct {
        const char* name;
        std::string before;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"last line without line end", "[S]\r\na=1", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
        // Only the line end is added: a byte the page leaves undefined used to come back as "?".
        {"last line without end, undefined byte", "[S]\r\na=\"M\x8F B\xFC", "b", "2",
         "[S]\r\na=\"M\x8F B\xFC\r\nb=2\r\n"},
        {"UTF-16 last line without end, lone surrogate", "\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xD8"s, "n", "1",
         "\xFF\xFE[\0S\0]\0\n\0k\0=\0\x00\xD8\n\0n\0=\0\x31\0\n\0"s},
        {"UTF-16 last line ending in half a unit", "\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0x"s, "n", "1",
         "\xFF\xFE[\0S\0]\0\n\0k\0=\0v\0\xFD\xFF\n\0n\0=\0\x31\0\n\0"s},
        {"UTF-16 with BOM", "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x31\x01\r\0\n\0"s, "n", "Ş",
         "\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\x31\x01\r\0\n\0n\0=\0\x5E\x01\r\0\n\0"s},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "k", "ğ", "\xEF\xBB\xBF[S]\r\nk=\xC4\x9F\r\n"},
    };
    for (const auto& c : cases) {
        IniFile ini = load(c.before);
        ini.writeString("S", c.key, c.value);
        ASSERT_TRUE(ini.save()) << c.name;
        EXPECT_EQ(saved(), c.after) << c.name;
    }
}

TEST_F(IniFileTest, NewFileIsAnsiWithCrLf) {
    // Nothing is written beforehand, so the object starts empty, reads give their defaults, and
    // save() creates the file. Keys appear in the order they were written.
    IniFile ini((dir / "Telvaran.001").string());
    EXPECT_FALSE(ini.loaded());
    EXPECT_EQ(ini.readString("Settings", "Minutes", "d"), "d");
    ini.writeString("Settings", "Description", "Işık");
    ini.writeInteger("Settings", "Minutes", 180);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(saved(), "[Settings]\r\nDescription=I\xFE\xFDk\r\nMinutes=180\r\n");
    EXPECT_EQ(IniFile((dir / "Telvaran.001").string()).readString("Settings", "Description"), "Işık");
}

TEST_F(IniFileTest, SaveIsAtomicAndKeepsPermissions) {
    IniFile ini = load("[S]\nk=1\n");
    ::chmod((dir / "Telvaran.001").c_str(), 0640);
    ini.writeString("S", "k", "2");
    ASSERT_TRUE(ini.save());
    std::vector<std::string> names;
    // Only the settings file may be left in the folder; a temporary file remaining after the save
    // would add a second name.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Telvaran.001"});
    struct stat info {};
    ASSERT_EQ(::stat((dir / "Telvaran.001").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // save() reports failure through its result when the folder does not exist.
    IniFile nowhere((dir / "missing-folder" / "x.ini").string());
    nowhere.writeString("S", "k", "v");
    EXPECT_FALSE(nowhere.save());
}

// Settings lie in folders other users can write; a link planted at the name must not carry our
// write (or the text we read through it) to its target.
TEST_F(IniFileTest, SaveNeverFollowsOrReplacesALink) {
    const auto target = dir.write("profil", "[S]\nk=1\nkisisel=veri\n");
    std::filesystem::create_symlink(target, dir / "Telvaran.001");
    IniFile ini((dir / "Telvaran.001").string());
    ini.writeString("S", "k", "2");
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(dir.read("profil"), "[S]\nk=1\nkisisel=veri\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "Telvaran.001"));
    // The two entries are the target and the link, so the refused save has left no temporary file
    // either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection) {
    // deleteKey removes both k and K; taking only the first would let the second line surface as
    // the new value. eraseSection likewise removes both [A] and [a], which leaves just [B] in the
    // saved bytes.
    IniFile ini = load("[A]\nk=1\nK=2\nj=3\n[B]\nb=1\n[a]\nk=4\n");
    ini.deleteKey("A", "k");
    EXPECT_EQ(ini.sectionKeys("A"), std::vector<std::string>{"j"});
    ini.eraseSection("a");
    EXPECT_FALSE(ini.sectionExists("A"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(saved(), "[B]\nb=1\n");
}

TEST_F(IniFileTest, LineBreaksInWrittenTextCannotForgeLines) {
    IniFile ini = load("[S]\n");
    ini.writeString("S", "k", "a\r\n[Evil]\nx=1");
    EXPECT_FALSE(ini.sectionExists("Evil"));
    // Each CR and each LF turns into one space, which is why two spaces follow the "a" and only
    // one follows "[Evil]".
    EXPECT_EQ(ini.readString("S", "k"), "a  [Evil] x=1");
    ASSERT_TRUE(ini.save());
    // Opening the file again checks the stored form, not just the lines held in memory.
    EXPECT_FALSE(IniFile((dir / "Telvaran.001").string()).sectionExists("Evil"));
}

} // namespace
