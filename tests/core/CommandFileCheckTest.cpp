// The command-file checker on the core's own tables and two tables of the test's own, registered
// under real command words: each case is one file and what the checker must find in it.
#include "core/CommandFileCheck.h"
#include "core/CommandKeys.h"
#include "core/StartArguments.h"
#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace telvaran;

namespace {

// Gives each test a small C: drive in a temporary folder and two key tables, and checks bytes in
// memory, without starting the program. The tables stay registered only for the length of a test.
class CommandFileCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder "out" stays empty: a target needs only its folder, while a source must exist
        // as a file, as list.txt does.
        std::filesystem::create_directories(fDir / "c/data");
        std::filesystem::create_directories(fDir / "c/out");
        fDir.write("c/data/list.txt", "1;2\r\n");
        RegisterCoreCommandKeys();
        // A joined reader with a source path, and a one-by-one reader with a default and a target.
        CommandKeyTable joined;
        joined.Word = QStringLiteral("TNBDefterTasdik");
        // Marks the joined reading, in which a value ends at its first semicolon. The second table
        // leaves it off, so both ways of reading are covered.
        joined.ThroughCommandKey = true;
        joined.Keys = {{QStringLiteral("KullaniciKodu"), {}, true},
                       {QStringLiteral("Parola"), {}, true},
                       {QStringLiteral("KaynakDosya"), {}, true, KeyPathRole::Source}};
        RegisterCommandKeys(joined);
        CommandKeyTable plain;
        plain.Word = QStringLiteral("XMLDoldur");
        // Both paths are required; Goruntule is optional and has the value "On" when the file does
        // not give it.
        plain.Keys = {{QStringLiteral("KaynakDosya"), {}, true, KeyPathRole::Source},
                      {QStringLiteral("HedefDosya"), {}, true, KeyPathRole::Target},
                      {QStringLiteral("Goruntule"), QStringLiteral("On")}};
        RegisterCommandKeys(plain);
    }
    void TearDown() override {
        // The registrations outlive the fixture object, so they are taken back here; otherwise
        // later tests in the same process would find these tables too.
        UnregisterCommandKeys(QStringLiteral("TNBDefterTasdik"));
        UnregisterCommandKeys(QStringLiteral("XMLDoldur"));
    }

    // Checks the bytes as code page 1254 with a path resolver of its own, so the result does not
    // depend on the drive map of the machine.
    CommandFileCheck check(const std::string& bytes) const {
        const QString c = QString::fromStdString((fDir / "c").string());
        return CheckCommandFileBytes(bytes, CodePage::Cp1254, [c](const QString& path) -> QString {
            // An empty answer means the drive is not mapped; that is how a path on Q: comes to be
            // reported as drive-unresolved.
            if (!path.startsWith(QStringLiteral("C:\\"), Qt::CaseInsensitive))
                return {};
            // Drops the three characters of "C:\" and turns the slashes: "C:\data\list.txt"
            // becomes "data/list.txt" under the test's c folder.
            return c + u'/' + path.mid(3).replace(u'\\', u'/');
        });
    }

    test::TempDir fDir;
};

// Returns the first finding of the kind, or null. The pointer leads into the section, so it is
// valid only while the check result it came from lives.
const CheckFinding* findingOf(const CheckedSection& section, const QString& kind) {
    for (const CheckFinding& finding : section.Findings)
        if (finding.Kind == kind)
            return &finding;
    return nullptr;
}

// One command file with the exit code of the whole file and one finding of one section. The two
// can differ in cause: the exit code counts every section, not only the one named here.
struct FindingCase {
    const char* name;
    std::string file;
    int exitCode;
    int section;         // index of the section the finding belongs to
    const char* kind;    // empty: the section has no finding at all
    const char* key;     // the finding's key, when it has one
    const char* expected; // the finding's text, its detail after a leading "=", or empty: not compared
};

class CommandFileCheckCases : public CommandFileCheckTest, public ::testing::WithParamInterface<FindingCase> {};

// Runs in two ways. With an empty kind the section must have no finding at all; otherwise the
// named finding must exist and match, and further findings beside it are allowed.
TEST_P(CommandFileCheckCases, FindsWhatStopsOrChangesTheSection) {
    const FindingCase& c = GetParam();
    const CommandFileCheck result = check(c.file);
    EXPECT_EQ(result.ExitCode(), c.exitCode);
    // Stops here when there are too few sections, as the next line indexes the list.
    ASSERT_GT(result.Sections.size(), c.section);
    const CheckedSection& section = result.Sections[c.section];
    if (QByteArray(c.kind).isEmpty()) {
        // Adds one failure per finding, so a broken case shows what was found and not just that
        // the list was not empty.
        for (const CheckFinding& finding : section.Findings)
            ADD_FAILURE() << finding.Kind.toStdString() << ": " << finding.Text.toStdString();
        return;
    }
    const CheckFinding* finding = findingOf(section, QString::fromUtf8(c.kind));
    ASSERT_NE(finding, nullptr) << c.kind;
    EXPECT_EQ(finding->Key, QString::fromUtf8(c.key));
    const QString expected = QString::fromUtf8(c.expected);
    // A leading "=" selects the finding's detail in place of its text: "=Kur" expects the detail
    // "Kur", the suggested command word.
    if (expected.startsWith(u'=')) {
        EXPECT_EQ(finding->Detail, expected.mid(1));
    } else if (!expected.isEmpty()) {
        EXPECT_EQ(finding->Text, expected);
    }
}

// Fills all three required keys of the joined table, with a source that SetUp creates, so nothing
// is left to report.
const std::string kGoodTnb = "[TNBDefterTasdik]\r\nKullaniciKodu=ali\r\nParola=gizli\r\nKaynakDosya=C:\\data\\list.txt\r\n";

// Some rows turn on small differences. "[epostagonder2ek]" begins with both EPostaGonder and
// EPostaGonder2, and the longer word must win. In "KullaniciKodu=ali;Parola=x" the part after the
// semicolon is found before the Parola line, so the password read is "x", not "gizli". MisspeltKey
// ends with 1 because the real HedefDosya is then missing; a stray key under Kur, which needs
// none, leaves 0. SemicolonLeavesAPlainValue uses the table without joined reading, where "a;b"
// stays whole.
INSTANTIATE_TEST_SUITE_P(
    Files, CommandFileCheckCases,
    ::testing::Values(
        FindingCase{"GoodJoinedSection", kGoodTnb, 0, 0, "", "", ""},
        FindingCase{"UnknownSection", "[Baska]\r\n", 1, 0, "unknown-command", "", "Bilinmeyen komut !"},
        FindingCase{"LowerCaseSection", "[kur]\r\n", 1, 0, "unknown-command", "", "=Kur"},
        FindingCase{"LowerCaseLongerWordFirst", "[epostagonder2ek]\r\n", 1, 0, "unknown-command", "", "=EPostaGonder2"},
        FindingCase{"OneLetterOff", "[XMLDoldr]\r\n", 1, 0, "unknown-command", "",
                    "Bilinmeyen komut ! En yakın komut sözcüğü: XMLDoldur (büyük/küçük harf ya da bir harf farklı)."},
        FindingCase{"NotInThisBuild", "[SGKVizite]\r\nKullaniciKodu=1\r\n", 1, 0, "not-available", "",
                    "[SGKVizite] komutu bu sürümde kullanılamıyor !"},
        FindingCase{"MissingRequiredKeys", "[TNBDefterTasdik]\r\nKullaniciKodu=ali\r\nParola=  \r\n", 1, 0,
                    "missing-keys", "Parola, KaynakDosya", "Parola, KaynakDosya değer(ler)i tanımsız ya da boş !"},
        FindingCase{"SilentHandlerWithoutItsKey", "[Guncelle]\r\n", 1, 0, "missing-keys", "Uygulama",
                    "Uygulama değer(ler)i boş: komut hiçbir şey yapmaz."},
        FindingCase{"MisspeltKey",
                    "[XMLDoldur]\r\nKaynakDosya=C:\\data\\list.txt\r\nHedefDosyaa=C:\\out\\a.xml\r\n", 1, 0,
                    "unknown-key", "HedefDosyaa", "HedefDosyaa anahtarını bu komut okumaz; en yakın anahtar: HedefDosya."},
        FindingCase{"KeyOfAKeylessCommand", "[Kur]\r\nDosya=x\r\n", 0, 0, "unknown-key", "Dosya",
                    "Dosya anahtarını bu komut okumaz."},
        FindingCase{"SemicolonCutsAJoinedValue",
                    "[TNBDefterTasdik]\r\nKullaniciKodu=ali\r\nParola=gi;zli\r\nKaynakDosya=C:\\data\\list.txt\r\n", 0,
                    0, "value-cut", "Parola", "Parola değeri \";\" işaretinde kesilir; kullanılacak değer: \"gi\"."},
        FindingCase{"TextAfterASemicolonSetsAnotherKey",
                    "[TNBDefterTasdik]\r\nKullaniciKodu=ali;Parola=x\r\nParola=gizli\r\nKaynakDosya=C:\\data\\list.txt\r\n",
                    0, 0, "value-taken", "Parola",
                    "Parola değeri başka bir anahtarın \";\" işaretinden sonraki kısmından okunur: \"x\"."},
        FindingCase{"SemicolonLeavesAPlainValue",
                    "[XMLDoldur]\r\nKaynakDosya=C:\\data\\list.txt\r\nHedefDosya=C:\\out\\a.xml\r\nGoruntule=a;b\r\n",
                    0, 0, "", "", ""},
        FindingCase{"UnmappedDrive",
                    "[TNBDefterTasdik]\r\nKullaniciKodu=ali\r\nParola=p\r\nKaynakDosya=Q:\\data\\list.txt\r\n", 1, 0,
                    "drive-unresolved", "KaynakDosya",
                    "KaynakDosya yolu bu bilgisayarda çözülemiyor (sürücü eşlemesinde yok): Q:\\data\\list.txt"},
        FindingCase{"MissingSource",
                    "[TNBDefterTasdik]\r\nKullaniciKodu=ali\r\nParola=p\r\nKaynakDosya=C:\\data\\yok.txt\r\n", 1, 0,
                    "source-missing", "KaynakDosya", ""},
        FindingCase{"TargetFolderMissing",
                    "[XMLDoldur]\r\nKaynakDosya=C:\\data\\list.txt\r\nHedefDosya=C:\\yok\\a.xml\r\n", 1, 0,
                    "target-folder-missing", "HedefDosya", ""},
        FindingCase{"RelativePathIsNoted", "[IESurumu]\r\nHedefDosya=ie.txt\r\n", 0, 0, "not-absolute", "HedefDosya",
                    "HedefDosya yolu tam bir Windows yolu değil: ie.txt"},
        FindingCase{"RepeatedSectionName", "[Kur]\r\n[Kaldir]\r\n[KUR]\r\n", 0, 2, "repeated-section", "",
                    "Bu bölüm adı 1 satırında da var; yalnızca ilki okunur."},
        FindingCase{"WordSectionReadTwice", "[IESurumu]\r\nHedefDosya=C:\\out\\ie.txt\r\n[IESurumuX]\r\n", 0, 1,
                    "same-keys", "",
                    "Bu komut anahtarlarını her zaman [IESurumu] bölümünden okur; 1 satırındaki bölüm de aynı anahtarlarla "
                    "çalışır."},
        FindingCase{"KeysUnderAnotherNameAreNotRead", "[IESurumuX]\r\nHedefDosya=C:\\out\\ie.txt\r\n", 1, 0,
                    "keys-elsewhere", "", "Bu bölümdeki anahtarlar okunmaz; komut anahtarlarını [IESurumu] bölümünden okur."},
        FindingCase{"InvalidAnsiBytes", "[Guncelle]\r\nUygulama=Z\x81\r\n", 0, 0, "invalid-bytes", "",
                    "Satır 2: ANSI kod sayfasında (1254) geçersiz bayt(lar) var."},
        FindingCase{"RepeatedKey", "[Guncelle]\r\nUygulama=A\r\nuygulama=B\r\n", 0, 0, "repeated-key", "uygulama",
                    "uygulama anahtarı bölümde birden çok kez var; ilki kullanılır."}),
    [](const ::testing::TestParamInfo<FindingCase>& info) { return std::string(info.param.name); });

// The section name is a command word with a suffix: the word found is XMLDoldur, but the keys are
// read from [XMLDoldur2] itself. The spaces and quotes around the source path must be gone from
// the reported value.
TEST_F(CommandFileCheckTest, KeysAreReportedAsTheHandlerGetsThem) {
    const CommandFileCheck result =
        check("; comment\r\n[XMLDoldur2]\r\nKaynakDosya= \"C:\\data\\list.txt\" \r\nHedefDosya=C:\\out\\a.xml\r\n");
    ASSERT_EQ(result.Sections.size(), 1);
    const CheckedSection& section = result.Sections.first();
    EXPECT_EQ(section.Word, QStringLiteral("XMLDoldur"));
    EXPECT_EQ(section.KeySection, QStringLiteral("XMLDoldur2"));
    EXPECT_EQ(section.Line, 2);
    // Three keys although the file gives two: Goruntule is listed with its default and marked as
    // such.
    ASSERT_EQ(section.Keys.size(), 3);
    EXPECT_EQ(section.Keys[0].Value, QStringLiteral("C:\\data\\list.txt"));
    EXPECT_EQ(section.Keys[0].NativePath, QString::fromStdString((fDir / "c/data/list.txt").string()));
    EXPECT_EQ(section.Keys[2].Name, QStringLiteral("Goruntule"));
    EXPECT_EQ(section.Keys[2].Value, QStringLiteral("On"));
    EXPECT_TRUE(section.Keys[2].FromDefault);
    EXPECT_TRUE(section.Runs());
}

// With no section there is nothing that could fail, so the exit code is 0 and not the 2 of an
// unreadable file.
TEST_F(CommandFileCheckTest, AnEmptyFileRunsNothingAndPasses) {
    const CommandFileCheck result = check("");
    EXPECT_TRUE(result.Sections.isEmpty());
    EXPECT_EQ(result.ExitCode(), 0);
}

// Byte 0x90 has no character in code page 1254. It stands before any section, so the finding goes
// to the file's own list, and as a warning it leaves the exit code at 0.
TEST_F(CommandFileCheckTest, BytesBeforeTheFirstSectionAreReportedForTheFile) {
    const CommandFileCheck result = check("\x90\r\n[Kur]\r\n");
    ASSERT_EQ(result.FileFindings.size(), 1);
    EXPECT_EQ(result.FileFindings.first().Kind, QStringLiteral("invalid-bytes"));
    EXPECT_EQ(result.ExitCode(), 0);
}

// A path that does not exist and a path that is a folder both end with 2, the code for a file that
// was not read.
TEST_F(CommandFileCheckTest, AFileThatCannotBeReadGivesTwo) {
    const CommandFileCheck missing = CheckCommandFile(QString::fromStdString((fDir / "yok").string()), CodePage::Cp1254);
    EXPECT_EQ(missing.State, CommandFileCheck::FileState::Missing);
    EXPECT_EQ(missing.ExitCode(), 2);
    const CommandFileCheck folder = CheckCommandFile(QString::fromStdString((fDir / "c").string()), CodePage::Cp1254);
    EXPECT_EQ(folder.ExitCode(), 2);
}

// Reads one file through the same table in both ways, switching only the flag between the reads,
// so any difference comes from the reading itself.
TEST(CommandKeyTableTest, ReadsLikeTheHandlers) {
    CommandKeyTable table;
    table.ThroughCommandKey = true;
    table.Keys = {{QStringLiteral("A"), QStringLiteral("d")}, {QStringLiteral("B"), {}}};
    test::TempDir dir;
    // The joined reading: a value ends at its first ";", and what follows reads as a piece of its
    // own, found before the key's own line.
    dir.write("f.ini", "[S]\r\nA=x;B=y\r\nB=z\r\n");
    IniFile file((dir / "f.ini").string());
    TableKeyValues values = table.read(&file, QStringLiteral("S"));
    // In the joined text A ends at the semicolon, and "B=y" comes before the line "B=z", so B is
    // "y". The look-up by "b" shows that key names ignore case.
    EXPECT_EQ(values.value(QStringLiteral("A")), QStringLiteral("x"));
    EXPECT_EQ(values.value(QStringLiteral("b")), QStringLiteral("y"));
    table.ThroughCommandKey = false;
    values = table.read(&file, QStringLiteral("S"));
    // Read one by one, the same line gives its whole text, semicolon included.
    EXPECT_EQ(values.value(QStringLiteral("A")), QStringLiteral("x;B=y"));
    // There is no section "Yok", so A falls back to its default "d".
    values = table.read(&file, QStringLiteral("Yok"));
    EXPECT_EQ(values.value(QStringLiteral("A")), QStringLiteral("d"));
}

// "Parla" lacks one letter and "Sifree1" has two too many, so both still find their name. "Adres"
// is further than two letters from each name, and the answer is then empty, not the least bad
// match.
TEST(NearestNameTest, ByCaseOrUpToTwoLetters) {
    const QStringList names{QStringLiteral("KullaniciKodu"), QStringLiteral("Parola"), QStringLiteral("Sifre")};
    EXPECT_EQ(NearestName(QStringLiteral("kullanicikodu"), names), QStringLiteral("KullaniciKodu"));
    EXPECT_EQ(NearestName(QStringLiteral("Parla"), names), QStringLiteral("Parola"));
    EXPECT_EQ(NearestName(QStringLiteral("Sifree1"), names), QStringLiteral("Sifre"));
    EXPECT_EQ(NearestName(QStringLiteral("Adres"), names), QString());
    EXPECT_EQ(NearestCommandWord(QStringLiteral("sgkvizite2")), QStringLiteral("SGKVizite"));
    EXPECT_EQ(NearestCommandWord(QStringLiteral("Zzz")), QString());
}

TEST(CheckArgumentsTest, ParsedWhereTheStartArgumentsAre) {
    // The arguments and the request expected from them; in the first row, where no check is asked
    // for, the other members are not compared.
    struct Case {
        QStringList arguments;
        bool check;
        QString file, terminal, bad;
        bool json, listKeys, markdown;
    };
    // The rows fix the parsing rules: the terminal number is trimmed, so " 007 " gives "007". An
    // option without its value, a second file name and an unknown option each end up as the bad
    // argument, and the request itself still exists so that the error can be reported. With files
    // "a" and "b" the first is kept as the file and "b" is the bad one.
    const Case cases[] = {
        {{QStringLiteral("-X"), QStringLiteral("001")}, false, {}, {}, {}, false, false, false},
        {{QStringLiteral("--check")}, true, {}, {}, {}, false, false, false},
        {{QStringLiteral("--check"), QStringLiteral("C:\\Zent\\Ravelkin.002"), QStringLiteral("--json")},
         true, QStringLiteral("C:\\Zent\\Ravelkin.002"), {}, {}, true, false, false},
        {{QStringLiteral("--check"), QStringLiteral("--terminal"), QStringLiteral(" 007 "), QStringLiteral("f")},
         true, QStringLiteral("f"), QStringLiteral("007"), {}, false, false, false},
        {{QStringLiteral("--check"), QStringLiteral("--list-keys"), QStringLiteral("--markdown")},
         true, {}, {}, {}, false, true, true},
        {{QStringLiteral("--check"), QStringLiteral("--terminal")}, true, {}, {}, QStringLiteral("--terminal"), false, false, false},
        {{QStringLiteral("--check"), QStringLiteral("a"), QStringLiteral("b")}, true, QStringLiteral("a"), {}, QStringLiteral("b"), false, false, false},
        {{QStringLiteral("--check"), QStringLiteral("--jsn")}, true, {}, {}, QStringLiteral("--jsn"), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const auto request = StartArguments(c.arguments).checkRequest();
        // Must hold before the request is opened; the first row then leaves the loop body here, as
        // it has no request to look into.
        ASSERT_EQ(request.has_value(), c.check);
        if (!request)
            continue;
        EXPECT_EQ(request->File, c.file);
        EXPECT_EQ(request->TerminalNo, c.terminal);
        EXPECT_EQ(request->BadArgument, c.bad);
        EXPECT_EQ(request->Json, c.json);
        EXPECT_EQ(request->ListKeys, c.listKeys);
        EXPECT_EQ(request->Markdown, c.markdown);
    }
}

} // namespace
