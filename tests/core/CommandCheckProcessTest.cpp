// "Telvaran --check" as the sibling programs' developers run it: the real program with every
// subsystem's key tables, its exit codes, its JSON, and the README's list of keys.
#include "ProgramFixture.h"

#include "core/CommandTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using telvaran::CommandTable;
using telvaran::CommandWord;

// Runs the built program once per check and keeps what it returned. Each test writes a command
// file, calls check or checkFile, then picks sections and findings out of the JSON by index and
// kind.
class CommandCheckProcessTest : public telvaran::test::ProgramFixture {
protected:
    void SetUp() override {
        // The base set-up comes first, as the lines after it already write into its folder. The
        // tests reach c/Zent there as C:\Zent.
        ProgramFixture::SetUp();
        std::filesystem::create_directories(fDir / "c/Zent/Veri");
        fDir.write("c/Zent/Veri/kaynak.txt", "1;2;3\r\n");
    }

    // An exitCode of -1 means the program crashed or did not end, so it can't be mistaken for the
    // 0, 1 or 2 the tests expect. The json member stays empty unless the run asked for JSON.
    struct Result {
        int exitCode = -1;
        QByteArray out, err;
        QJsonObject json;
    };

    Result check(const QStringList& arguments) {
        QProcess process;
        start(process, built("Telvaran"), arguments);
        Result result;
        // After a minute the process is killed and waited for, so that no running child is left
        // when the QProcess goes out of scope. The test is marked failed here and the caller gets
        // the default Result.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the check did not end";
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        // Output that is not valid JSON gives an empty object; the look-ups on it then return
        // empty values and the comparisons fail, with no crash on the way.
        if (arguments.contains(QStringLiteral("--json")))
            result.json = QJsonDocument::fromJson(result.out).object();
        return result;
    }
    // The terminal's own command file (the one the program would read: beside the program, as no
    // launcher named another folder), checked as JSON.
    Result checkFile(const std::string& bytes) {
        // Each call overwrites the file, so one test can check several contents in turn.
        fDir.write("app/Ravelkin.001", bytes);
        return check({QStringLiteral("--check"), QStringLiteral("--json")});
    }
    // An index past the end gives an empty object, since Qt returns an undefined value there.
    // Tests that depend on the number of sections assert it separately.
    static QJsonObject section(const Result& result, int index) {
        return result.json.value(u"sections").toArray().at(index).toObject();
    }
    // Returns the first finding of the kind, or an empty object when there is none; callers test
    // isEmpty to tell the two apart.
    static QJsonObject finding(const QJsonObject& section, const QString& kind) {
        for (const QJsonValue& value : section.value(u"findings").toArray())
            if (value.toObject().value(u"kind").toString() == kind)
                return value.toObject();
        return {};
    }
};

// Every command word with only the keys the checker asks for: each answer fills what it named as
// missing (paths with an existing file) until the section would run.
TEST_F(CommandCheckProcessTest, AFileForEveryCommandWordPassesOnceItsRequiredKeysAreGiven) {
    // Walks the program's own table, so a command word added there is tested without a change
    // here.
    for (const CommandWord& command : CommandTable()) {
        const QString word = command.Word();
        SCOPED_TRACE(word.toStdString());
        QStringList lines{u'[' + word + u']'};
        Result result;
        // One answer can make further keys necessary, so the file is checked again after each:
        // with Islem=1 the GIBEBeyanname command asks for Dosya, KullaniciKodu, Parola and Sifre.
        // If keys are still missing in the fourth round, the last result keeps its exit code 1 and
        // the checks after the loop fail.
        for (int round = 0; round < 4; ++round) {
            result = checkFile(QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toStdString());
            // Asserted, not just expected: without exactly one section the reads of section 0
            // would mean nothing.
            ASSERT_EQ(result.json.value(u"sections").toArray().size(), 1) << result.out.toStdString();
            const QJsonObject only = section(result, 0);
            EXPECT_EQ(only.value(u"command").toString(), word);
            EXPECT_EQ(only.value(u"handler").toString(), command.Handler());
            EXPECT_TRUE(only.value(u"available").toBool());
            const QJsonArray missing = only.value(u"missing").toArray();
            if (missing.isEmpty())
                break;
            // As long as a required key is missing, the exit code, the "missing" list and the
            // missing-keys finding must agree.
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_FALSE(finding(only, QStringLiteral("missing-keys")).isEmpty());
            for (const QJsonValue& key : missing) {
                const QString name = key.toString();
                // A numbered operation that needs the most keys, a code the value lists know, else a path or text.
                const QString value = name == QLatin1String("Islem")          ? QStringLiteral("1")
                                      : name.endsWith(QLatin1String("Dosya")) ? QStringLiteral("C:\\Zent\\Veri\\kaynak.txt")
                                                                              : QStringLiteral("12345678901");
                lines << name + u'=' + value;
            }
        }
        // Judges the last round's result, the one in which nothing was missing any more.
        EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
        EXPECT_TRUE(section(result, 0).value(u"runs").toBool());
        EXPECT_TRUE(section(result, 0).value(u"missing").toArray().isEmpty());
    }
}

// One command file and the finding expected in its first section. The name becomes the test's
// name, so it must be unique and made of letters, digits or underscores. The key is compared even
// when it is empty, unlike the text.
struct ProcessCase {
    const char* name;
    const char* file;
    int exitCode;
    const char* kind;
    const char* key;
    const char* text; // the finding's exact text; empty: not compared
};

class CommandCheckProcessCases : public CommandCheckProcessTest, public ::testing::WithParamInterface<ProcessCase> {};

// Looks only at section 0, so a case with several sections must put the one under test first. The
// finding is searched by kind, and other findings in the same section do not fail the case.
TEST_P(CommandCheckProcessCases, ReportsTheFindingOfTheSubsystemsTables) {
    const ProcessCase& c = GetParam();
    const Result result = checkFile(c.file);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out.toStdString();
    const QJsonObject found = finding(section(result, 0), QString::fromUtf8(c.kind));
    ASSERT_FALSE(found.isEmpty()) << result.out.toStdString();
    EXPECT_EQ(found.value(u"key").toString(), QString::fromUtf8(c.key));
    // An empty text means the case checks only the kind and key, as for messages that would
    // contain a path.
    if (*c.text) {
        EXPECT_EQ(found.value(u"text").toString(), QString::fromUtf8(c.text));
    }
}

// Findings that stop a command go with exit code 1: an unknown word, missing keys, an unmapped
// drive, a missing source or target folder. A misspelt optional key, a cut value, invalid bytes or
// an operation read from another section leave it at 0. For example "Parola=ab;c" is used as "ab"
// and still passes, while in DeclarationOperationFromTheWordSection the command itself takes Islem
// 8 from [GIBEBeyanname], though its own section says 9.
INSTANTIATE_TEST_SUITE_P(
    Files, CommandCheckProcessCases,
    ::testing::Values(
        ProcessCase{"UnknownSection", "[Yedekle]\r\n", 1, "unknown-command", "", "Bilinmeyen komut !"},
        ProcessCase{"LowerCaseSection", "[sablondoldur]\r\nKaynakDosya=C:\\Zent\\Veri\\kaynak.txt\r\n", 1,
                    "unknown-command", "",
                    "Bilinmeyen komut ! En yakın komut sözcüğü: SablonDoldur (büyük/küçük harf ya da bir harf farklı)."},
        ProcessCase{"NotaryMissingKeys", "[TNBDefterTasdik]\r\nKullaniciKodu=ali\r\n", 1, "missing-keys",
                    "Parola, KaynakDosya", "Parola, KaynakDosya değer(ler)i tanımsız ya da boş !"},
        ProcessCase{"ChartXmlMissingKeysInItsOrder", "[XMLDoldur]\r\n", 1, "missing-keys", "KaynakDosya, HedefDosya",
                    "KaynakDosya, HedefDosya değer(ler)i tanımsız ya da boş !"},
        ProcessCase{"DeclarationOperationNeedsItsKeys", "[GIBEBeyanname]\r\nIslem=1\r\n", 1, "missing-keys",
                    "Dosya, KullaniciKodu, Parola, Sifre",
                    "Dosya, KullaniciKodu, Parola, Sifre değer(ler)i tanımsız ya da boş !"},
        ProcessCase{"TaxOfficeQueryNeedsItsTarget", "[IVDPOSSorgulama]\r\nKullaniciKodu=1\r\nParola=2\r\nSifre=3\r\n", 1,
                    "missing-keys", "HedefDosya", "HedefDosya değer(ler)i tanımsız ya da boş !"},
        ProcessCase{"MisspeltSiteKey",
                    "[SGKVizite]\r\nKullaniciKodu=1\r\nIsYeriKodu=2\r\nIsYeriSifresi=4\r\nTCKimlikNo=5\r\nKullaniciKdu=1\r\n",
                    0, "unknown-key", "KullaniciKdu", ""},
        ProcessCase{"SemicolonInASiteValue",
                    "[IVDSitesi]\r\nKullaniciKodu=1\r\nParola=ab;c\r\nSifre=3\r\n", 0, "value-cut", "Parola",
                    "Parola değeri \";\" işaretinde kesilir; kullanılacak değer: \"ab\"."},
        ProcessCase{"SemicolonInTheSupportMail", "[EPostaGonder]\r\nAciklama=bir; iki\r\n", 0, "value-cut", "Aciklama", ""},
        ProcessCase{"UnmappedDriveOfASource",
                    "[TNBDefterTasdik]\r\nKullaniciKodu=a\r\nParola=b\r\nKaynakDosya=K:\\Veri\\liste.txt\r\n", 1,
                    "drive-unresolved", "KaynakDosya", ""},
        ProcessCase{"MissingSourceFile", "[SablonDoldur]\r\nKaynakDosya=C:\\Zent\\Veri\\yok.txt\r\n", 1, "source-missing",
                    "KaynakDosya", ""},
        ProcessCase{"MissingAttachment", "[EPostaGonder]\r\nDosya1=C:\\Zent\\yok.zip\r\n", 1, "source-missing", "Dosya1", ""},
        ProcessCase{"TargetFolderMissing", "[IESurumu]\r\nHedefDosya=C:\\Yok\\ie.txt\r\n", 1, "target-folder-missing",
                    "HedefDosya", ""},
        ProcessCase{"DeclarationOperationFromTheWordSection",
                    "[GIBEBeyanname2]\r\nIslem=9\r\nKullaniciKodu=1\r\nParola=2\r\nSifre=3\r\n[GIBEBeyanname]\r\nIslem=8\r\n"
                    "KullaniciKodu=1\r\nParola=2\r\nSifre=3\r\n",
                    0, "word-section-value", "Islem",
                    "Islem değeri komutun kendisi için [GIBEBeyanname] bölümünden okunur (\"8\"); bu bölümdeki değer "
                    "(\"9\") yalnızca işte kullanılır."},
        ProcessCase{"InvalidAnsiBytes", "[Guncelle]\r\nUygulama=ZENT\x8e\r\n", 0, "invalid-bytes", "", ""}),
    [](const ::testing::TestParamInfo<ProcessCase>& info) { return std::string(info.param.name); });

TEST_F(CommandCheckProcessTest, RepeatedSectionsAreNotedAndStillPass) {
    const Result result = checkFile("[EPostaGonder]\r\nUnvan=A\r\n[EPostaGonder2]\r\n[EPostaGonderEk]\r\n[EPostaGonder]\r\n");
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    const QJsonArray sections = result.json.value(u"sections").toArray();
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(finding(sections[2].toObject(), QStringLiteral("same-keys")).value(u"text").toString(),
              QStringLiteral("Bu komut anahtarlarını her zaman [EPostaGonder] bölümünden okur; 1 satırındaki bölüm de "
                             "aynı anahtarlarla çalışır."));
    EXPECT_FALSE(finding(sections[3].toObject(), QStringLiteral("repeated-section")).isEmpty());
    EXPECT_EQ(sections[1].toObject().value(u"command").toString(), QStringLiteral("EPostaGonder2"));
}

// Goes through the three exit codes: 0 when everything would run, 1 when a section would not, 2
// when there is no file to check or the arguments are wrong.
TEST_F(CommandCheckProcessTest, ExitCodesAndTheTurkishReport) {
    // Kur needs no keys, so a bare section is enough for a passing report.
    fDir.write("app/Ravelkin.001", "[Kur]\r\n");
    Result result = check({QStringLiteral("--check")});
    EXPECT_EQ(result.exitCode, 0);
    const QString report = QString::fromUtf8(result.out);
    // The report gives the file twice, as a Windows path and as the path on this machine.
    EXPECT_TRUE(report.contains(QStringLiteral("\\app\\Ravelkin.001\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Bu bilgisayarda: ") + path("app/Ravelkin.001")));
    EXPECT_TRUE(report.contains(QStringLiteral("Terminal numarası: 001")));
    EXPECT_TRUE(report.contains(QStringLiteral("[Kur] (satır 1)")));
    EXPECT_TRUE(report.contains(QStringLiteral("Sonuç: çalışır.")));

    // Another terminal's file, and a file named on the command line.
    fDir.write("app/Ravelkin.007", "[Kur]\r\n[Guncelle]\r\n");
    // The same text under the mapped C: drive, so that it can be named both by its native and by
    // its Windows path.
    fDir.write("c/Zent/Ravelkin.007", "[Kur]\r\n[Guncelle]\r\n");
    result = check({QStringLiteral("--check"), QStringLiteral("--terminal"), QStringLiteral("007")});
    // Kur alone would pass; Guncelle without Uygulama would do nothing, and one such section is
    // enough for 1.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(result.out).contains(QStringLiteral("HATA: Uygulama değer(ler)i boş: komut hiçbir şey yapmaz.")))
        << result.out.toStdString();
    result = check({QStringLiteral("--check"), path("c/Zent/Ravelkin.007"), QStringLiteral("--json")});
    EXPECT_EQ(result.exitCode, 1);
    // The JSON repeats the process's exit code, so a caller that keeps only the output still has
    // it.
    EXPECT_EQ(result.json.value(u"exitCode").toInt(), 1);
    result = check({QStringLiteral("--check"), QStringLiteral("C:\\Zent\\Ravelkin.007"), QStringLiteral("--json")});
    // The Windows path must lead to the same native file as the run before.
    EXPECT_EQ(result.json.value(u"nativeFile").toString(), path("c/Zent/Ravelkin.007"));

    // No file was written for terminal 009. This message belongs to the report on standard output,
    // while the usage text for a bad option goes to standard error.
    result = check({QStringLiteral("--check"), QStringLiteral("--terminal"), QStringLiteral("009")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(QString::fromUtf8(result.out).contains(QStringLiteral("Komut dosyası bulunamadı")));
    result = check({QStringLiteral("--check"), QStringLiteral("--bilinmeyen")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(QString::fromUtf8(result.err).contains(QStringLiteral("Kullanım: Telvaran --check")));

    // Nothing was started, shown or written: no balloon, no log, no lock, no new file.
    EXPECT_TRUE(notifyLines().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(fDir / "app/Telvaran.Log"));
    EXPECT_TRUE(std::filesystem::is_empty(fDir / "run"));
}

// Pins the member names and value forms that readers of the JSON depend on. The file is complete
// but has a cut password, so it shows a warning beside a section that still runs, with exit code
// 0.
TEST_F(CommandCheckProcessTest, JsonShape) {
    const Result result =
        checkFile("[TNBDefterTasdik]\r\nKullaniciKodu=ali\r\nParola=p;q\r\nKaynakDosya=C:\\Zent\\Veri\\kaynak.txt\r\n");
    EXPECT_EQ(result.exitCode, 0);
    const QJsonObject& root = result.json;
    EXPECT_TRUE(root.value(u"file").toString().endsWith(QStringLiteral("\\app\\Ravelkin.001")));
    EXPECT_EQ(root.value(u"nativeFile").toString(), path("app/Ravelkin.001"));
    EXPECT_EQ(root.value(u"terminalNo").toString(), QStringLiteral("001"));
    EXPECT_EQ(root.value(u"ansiCodePage").toInt(), 1254);
    EXPECT_EQ(root.value(u"fileState").toString(), QStringLiteral("read"));
    EXPECT_EQ(root.value(u"exitCode").toInt(), 0);
    EXPECT_TRUE(root.value(u"findings").isArray());
    const QJsonObject only = section(result, 0);
    EXPECT_EQ(only.value(u"name").toString(), QStringLiteral("TNBDefterTasdik"));
    EXPECT_EQ(only.value(u"line").toInt(), 1);
    EXPECT_EQ(only.value(u"keySection").toString(), QStringLiteral("TNBDefterTasdik"));
    EXPECT_TRUE(only.value(u"runs").toBool());
    const QJsonArray keys = only.value(u"keys").toArray();
    // The keys come as KullaniciKodu, Parola, KaynakDosya; the indexes 1 and 2 used below rest on
    // that order.
    ASSERT_EQ(keys.size(), 3);
    const QJsonObject password = keys[1].toObject();
    EXPECT_EQ(password.value(u"name").toString(), QStringLiteral("Parola"));
    // "value" is what the handler would get and "written" is what the file says: "p;q" is cut to
    // "p" at the semicolon.
    EXPECT_EQ(password.value(u"value").toString(), QStringLiteral("p"));
    EXPECT_EQ(password.value(u"written").toString(), QStringLiteral("p;q"));
    EXPECT_EQ(keys[2].toObject().value(u"nativePath").toString(), path("c/Zent/Veri/kaynak.txt"));
    const QJsonObject cut = finding(only, QStringLiteral("value-cut"));
    EXPECT_EQ(cut.value(u"severity").toString(), QStringLiteral("warning"));
    EXPECT_EQ(cut.value(u"key").toString(), QStringLiteral("Parola"));
}

// The README's list is the program's own, so a key added to a table shows up there or fails here.
TEST_F(CommandCheckProcessTest, TheReadmeListsTheKeysAsTheProgramDoes) {
    const Result result = check({QStringLiteral("--check"), QStringLiteral("--list-keys"), QStringLiteral("--markdown")});
    ASSERT_EQ(result.exitCode, 0);
    QFile readme(QStringLiteral(TELVARAN_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QByteArray text = readme.readAll();
    const QByteArray begin = "<!-- command-keys:begin -->\n", end = "<!-- command-keys:end -->";
    const qsizetype from = text.indexOf(begin), to = text.indexOf(end);
    // A marker that is not found gives -1. Both must be there, in this order, or the length passed
    // to mid below would be meaningless.
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    // Compares byte for byte what lies between the markers. The start marker includes its line
    // break, so the list begins right after it, and the list's own last line break must stand
    // before the end marker.
    EXPECT_EQ(text.mid(from + begin.size(), to - from - begin.size()), result.out)
        << "run scripts/update-readme-keys.sh";
    // The comparison above would also hold if a word were absent from both texts, so each word's
    // heading is looked for on its own.
    for (const CommandWord& command : CommandTable())
        EXPECT_TRUE(result.out.contains(QByteArray(QByteArray("#### `") + command.word + '`'))) << command.word;
}

} // namespace
