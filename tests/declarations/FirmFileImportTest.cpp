// The taxpayer import from the sibling program's firm files: line rules, matching by either
// number, the place names, the details file and the counts.
#include "declarations/FirmFileImport.h"

#include "mail/DataModuleStores.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// As the sibling program writes them: code page 857, CRLF, with some padding to trim.
std::string cp857File(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return encode(text, CodePage::Cp857);
}

// Province 34 before its districts and offices, as the file lists them.
const Lines kPlaces = {
    "  Il/ilce/vergi dairesi listesi",
    "P34    İSTANBUL              x",
    "D34001 ADALAR                x",
    "V34250 KADIKÖY               x",
    "P06    ANKARA                x",
    "D06002 ÇANKAYA               x",
};

// Indexes are the line numbers of an .Adr file counted from 0, so 29 entries make index 28 the
// last. Lines not set here (20 to 25 and 27) stay empty. Tests take a copy and change single
// lines, so a different result can only come from those lines.
Lines baseFirm() {
    Lines lines(29);
    lines[0] = "  ÖRNEK TİCARET LTD.ŞTİ.  ";
    lines[1] = "Ayşe";
    lines[2] = "YILDIZ";
    lines[3] = "Bağdat Cad.";
    lines[4] = "Çiftehavuzlar";
    lines[5] = "12";
    lines[6] = "4";
    lines[7] = "Göztepe";
    // The district code is used twice: 34001 as a whole gives Ilce ADALAR, and its first two
    // digits, 34, give Il İSTANBUL.
    lines[8] = "34001";
    lines[9] = "34730";
    lines[10] = "216";
    lines[11] = "532";
    lines[12] = "5554433";
    lines[13] = "5554434";
    lines[14] = "1112233";
    lines[15] = "5554435";
    // The tax office code is stored as it is in VDKodu and also resolved through the place names:
    // 34 and 34250 together give "İSTANBUL / KADIKÖY" in VDIli.
    lines[16] = "34250";
    lines[17] = "123 456 7890";
    lines[18] = "";
    lines[19] = "info@ornek.com.tr";
    lines[26] = "1";
    lines[28] = "0";
    return lines;
}

// Fixture with two temporary folders: fDir plays the sibling program's data folder with Fir and
// Gnl below it, and fApp holds this program's store. GoogleTest builds a new fixture for each
// test, so records and files do not carry over and record counts start at zero.
class FirmImport : public ::testing::Test {
protected:
    FirmImport() {
        fs::create_directories(fDir / "Fir");
        fs::create_directories(fDir / "Gnl");
        fDir.write("Gnl/IlVerDa.DOS", cp857File(kPlaces));
        fStores.ClientDataSetFirmsOpen(QStringLiteral("MUSAVIR1"));
    }

    TClientDataSet& firms() { return fStores.ClientDataSetFirms; }
    QString data() const { return qpath(fDir.path()); }

    // The base name of the file becomes the firm's code: A01.Adr is stored with FirmaKodu A01. The
    // same code also picks the details file, so a test must use one code for both.
    fs::path writeFirm(const std::string& code, const Lines& lines) {
        return fDir.write("Fir/" + code + ".Adr", cp857File(lines));
    }

    // Runs one firm file through the import with the place names read from disk. A details file
    // has to be written before this call. Calling it again with the same code replaces the firm
    // file, which is how the tests import a firm twice.
    TFirmImport importOne(const std::string& code, const Lines& lines) {
        const fs::path file = writeFirm(code, lines);
        return ImportFirmFile(firms(), qpath(file), TPlaceNames::Load(qpath(fDir / "Gnl/IlVerDa.DOS")));
    }

    // Reads from the current record, so the checks rely on the import leaving the cursor on the
    // record it added or updated.
    QString field(const char* name) const {
        return fStores.ClientDataSetFirms.AsString(QString::fromLatin1(name));
    }

    // Declaration order matters: fStores is built from the path of fApp, so both folders must
    // exist first. Destruction runs in reverse, which closes the stores before their folder goes
    // away.
    test::TempDir fDir;
    test::TempDir fApp;
    TDataModuleStores fStores{qpath(fApp.path())};
};

TEST_F(FirmImport, EveryLineRuleOfAFirmFile) {
    ASSERT_EQ(importOne("A01", baseFirm()), TFirmImport::Added);
    ASSERT_EQ(firms().RecordCount(), 1);
    // The map orders its keys by pointer value, not by text, so the checks run in no fixed order.
    // That is harmless, as they are independent and the field name is printed with a failure.
    const std::map<const char*, const char16_t*> expected = {
        {"FirmaKodu", u"A01"},
        {"Unvan", u"ÖRNEK TİCARET LTD.ŞTİ."},
        {"Ad", u"Ayşe"},
        {"SoyAd", u"YILDIZ"},
        {"Adres1", u"Bağdat Cad."},
        {"Adres2", u"Çiftehavuzlar"},
        {"KapiNo", u"12"},
        {"DaireNo", u"4"},
        {"Semt", u"Göztepe"},
        {"Ilce", u"ADALAR"},
        {"Il", u"İSTANBUL"},
        {"PostaKodu", u"34730"},
        {"Telefon1", u"2165554433"},
        {"Telefon2", u"2165554434"},
        {"GSM1", u"5321112233"},
        {"Faks1", u"2165554435"},
        {"VDKodu", u"34250"},
        {"VDIli", u"İSTANBUL / KADIKÖY"},
        {"VergiNo", u"1234567890"},
        {"EPosta1", u"info@ornek.com.tr"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(field(name), QString::fromUtf16(value)) << name;
    EXPECT_EQ(firms().AsInteger(QStringLiteral("SirketTuru")), 1);
    EXPECT_EQ(firms().AsInteger(QStringLiteral("KDVDonemi")), 0);
    // A new record keeps the store's own defaults.
    EXPECT_TRUE(firms().AsBoolean(QStringLiteral("Aktif")));
}

// One changed firm file and the field it affects. The map replaces lines of baseFirm by their
// index from 0, and an empty expected text means that the field ends up with nothing in it.
struct LineCase {
    const char* name;
    std::map<int, std::string> lines;
    const char* field;
    const char16_t* expected;
};

class FirmLineRule : public FirmImport, public ::testing::WithParamInterface<LineCase> {};

TEST_P(FirmLineRule, StoresTheField) {
    Lines lines = baseFirm();
    for (const auto& [index, value] : GetParam().lines)
        lines[index] = value;
    ASSERT_EQ(importOne("B02", lines), TFirmImport::Added);
    // QString treats a null and an empty string as equal, so the cases with an empty expectation
    // hold for a field that was cleared as well as for one that was not set.
    EXPECT_EQ(field(GetParam().field), QString::fromUtf16(GetParam().expected));
}

// Telephone cases turn on the joined length: 216 with 555443 has nine characters and is dropped,
// while 21 with 12345678 has ten and is kept. For the tax office, 06999 finds only province 06 and
// gives "ANKARA" without a separator, while 35250 finds neither part and gives nothing. The case
// names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, FirmLineRule,
    ::testing::Values(
        LineCase{"IdentityNumberWhenNoTaxNumber", {{17, ""}, {18, "12345678901"}}, "VergiNo", u"12345678901"},
        LineCase{"TaxNumberWinsOverIdentityNumber", {{18, "12345678901"}}, "VergiNo", u"1234567890"},
        LineCase{"TitleFromNamesWhenEmpty", {{0, "   "}}, "Unvan", u"Ayşe YILDIZ"},
        LineCase{"YokturInLowerCase", {{19, "yoktur"}}, "EPosta1", u""},
        LineCase{"Yok", {{19, "Yok"}}, "EPosta1", u""},
        LineCase{"TurkishLettersFolded", {{19, "çağrı.şen@örnek.com"}}, "EPosta1", u"cagri.sen@ornek.com"},
        LineCase{"NoAt", {{19, "info.ornek.com"}}, "EPosta1", u""},
        LineCase{"NoDot", {{19, "info@ornek"}}, "EPosta1", u""},
        LineCase{"BlankInside", {{19, "info @ornek.com"}}, "EPosta1", u""},
        LineCase{"EndsWithDot", {{19, "info@ornek.com."}}, "EPosta1", u""},
        LineCase{"NineCharacterTelephone", {{12, "555443"}}, "Telefon1", u""},
        LineCase{"TelephoneWithoutNumber", {{13, ""}}, "Telefon2", u""},
        LineCase{"NineCharacterMobile", {{11, "53"}}, "GSM1", u""},
        LineCase{"TenCharactersKept", {{10, "21"}, {15, "12345678"}}, "Faks1", u"2112345678"},
        LineCase{"UnknownDistrict", {{8, "34999"}}, "Ilce", u""},
        LineCase{"ProvinceOfAnUnknownDistrict", {{8, "34999"}}, "Il", u"İSTANBUL"},
        LineCase{"TaxOfficeAloneWithoutProvince", {{16, "35250"}}, "VDIli", u""},
        LineCase{"ProvinceAloneWithoutTaxOffice", {{16, "06999"}}, "VDIli", u"ANKARA"},
        LineCase{"OtherDistrict", {{8, "06002"}}, "Ilce", u"ÇANKAYA"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(FirmImport, NumericOnlyFieldsKeepTheirValueForOtherText) {
    Lines lines = baseFirm();
    // Both values differ from those in baseFirm, so the 3 checked at the end can only come from
    // this first import.
    lines[26] = "3";
    lines[28] = "1";
    ASSERT_EQ(importOne("C03", lines), TFirmImport::Added);
    lines[26] = "Ltd";
    lines[28] = "1 ";  // trimmed: still a number
    // The new title proves that the second import did write the record; without it, the unchanged
    // 3 could also mean that nothing was stored.
    lines[0] = "YENİ UNVAN";
    ASSERT_EQ(importOne("C03", lines), TFirmImport::Updated);
    EXPECT_EQ(firms().AsInteger(QStringLiteral("SirketTuru")), 3);
    EXPECT_EQ(firms().AsInteger(QStringLiteral("KDVDonemi")), 1);
    EXPECT_EQ(field("Unvan"), QStringLiteral("YENİ UNVAN"));
}

// Found with the firm-file fuzz entry: the store keeps 20 characters of the number, so a longer one never matched
// its own record again and every import added the firm once more.
TEST_F(FirmImport, NumberLongerThanTheStoreKeepsFindsItsFirmAgain) {
    Lines lines = baseFirm();
    // 25 digits, of which the store keeps the first 20. The second import has to look for the
    // shortened number, or it would add the firm again.
    lines[17] = "1234567890123456789012345";
    ASSERT_EQ(importOne("L01", lines), TFirmImport::Added);
    EXPECT_EQ(field("VergiNo"), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(importOne("L01", lines), TFirmImport::Updated);
    EXPECT_EQ(firms().RecordCount(), 1);
}

TEST_F(FirmImport, MatchesAnExistingRecordByEitherNumber) {
    // These two become records 0 and 1, as RecNo counts from 0. The store has one number field,
    // VergiNo, for both kinds of number, so either line of a firm file may match it.
    ASSERT_TRUE(fStores.ClientDataSetFirmsInsert(QStringLiteral("12345678901"), QStringLiteral("Eski Kişi")));
    ASSERT_TRUE(fStores.ClientDataSetFirmsInsert(QStringLiteral("9876543210"), QStringLiteral("Eski Şirket")));
    // A record without a number never matches a firm that lacks one of its numbers.
    firms().Append();
    firms().Post();

    Lines person = baseFirm();
    person[17] = "";
    person[18] = "123 456 789 01";
    EXPECT_EQ(importOne("P01", person), TFirmImport::Updated);
    EXPECT_EQ(field("Unvan"), QStringLiteral("ÖRNEK TİCARET LTD.ŞTİ."));
    EXPECT_EQ(firms().RecNo(), 0);

    // A taxpayer known by its identity number that now has a tax number as well.
    Lines company = baseFirm();
    company[17] = "1111111111";
    company[18] = "9876543210";
    EXPECT_EQ(importOne("P02", company), TFirmImport::Updated);
    EXPECT_EQ(firms().RecNo(), 1);
    EXPECT_EQ(field("VergiNo"), QStringLiteral("1111111111"));
    EXPECT_EQ(firms().RecordCount(), 3);
}

TEST_F(FirmImport, WithoutEitherNumberTheFileIsRefused) {
    Lines lines = baseFirm();
    // Blanks alone count as no number once the line is trimmed.
    lines[17] = "   ";
    lines[18] = "";
    EXPECT_EQ(importOne("R01", lines), TFirmImport::Refused);
    EXPECT_EQ(firms().RecordCount(), 0);
    // A refusal must not leave the dataset in the middle of an insert or edit, since the next file
    // of a folder import uses the same dataset.
    EXPECT_EQ(firms().State(), TDataSetState::Browse);
}

// A details file of 71 lines, indexed from 0 like the firm file. The filler "x" would show up in a
// field if the import read a wrong line.
Lines fullDetails() {
    Lines lines(71, "x");
    lines[0] = "1";
    // A lone zero stands for no trade register number: the field TicariSicilNo is expected to be
    // empty.
    lines[6] = "0";
    // Stored in capitals by the Turkish rules, where i becomes İ; plain upper-casing would give
    // ISTANBUL.
    lines[8] = "istanbul çağlayan";
    const char* sgk[] = {"2", "1234", "01", "01", "1234567", "034", "12", "34"};
    for (int i = 0; i < 8; ++i)
        lines[11 + i] = sgk[i];
    lines[36] = "IY-KOD";
    lines[37] = "sistem-s";
    lines[38] = "isyeri-s";
    lines[39] = "sgk-kul";
    lines[47] = "ISKUR-42";
    lines[70] = "gizli";
    return lines;
}

TEST_F(FirmImport, DetailsFileFillsItsFields) {
    // The firm's code is the extension here: Detaylar.D01 belongs to D01.Adr. The import finds it
    // by itself, so it must be in place before the firm file is imported.
    fDir.write("Fir/Detaylar.D01", cp857File(fullDetails()));
    ASSERT_EQ(importOne("D01", baseFirm()), TFirmImport::Added);
    EXPECT_EQ(firms().AsInteger(QStringLiteral("MuhDonemi")), 1);
    EXPECT_EQ(field("TicariSicilNo"), QString());
    EXPECT_EQ(field("SGKBolgeMd"), QStringLiteral("İSTANBUL ÇAĞLAYAN"));
    EXPECT_EQ(field("SGKNo"), QStringLiteral("2.1234.01.01.1234567.034.12.34"));
    EXPECT_EQ(field("SGKIsYeriKodu"), QStringLiteral("IY-KOD"));
    EXPECT_EQ(field("SGKSistemSifresi"), QStringLiteral("sistem-s"));
    EXPECT_EQ(field("SGKIsYeriSifresi"), QStringLiteral("isyeri-s"));
    EXPECT_EQ(field("SGKKullaniciKodu"), QStringLiteral("sgk-kul"));
    EXPECT_EQ(field("IsKurNo"), QStringLiteral("ISKUR-42"));
    EXPECT_EQ(field("Sifre"), QStringLiteral("gizli"));
}

// The parts must be eight, because the test copies indexes 0 to 7 without checking the size. A
// part that is absent is given as an empty string.
struct SgkCase {
    const char* name;
    std::vector<std::string> parts; // lines 11..18
    const char16_t* expected;
};

class SgkNumber : public FirmImport, public ::testing::WithParamInterface<SgkCase> {};

TEST_P(SgkNumber, JoinedAndChecked) {
    Lines details = fullDetails();
    for (int i = 0; i < 8; ++i)
        details[11 + i] = GetParam().parts[i];
    fDir.write("Fir/Detaylar.S01", cp857File(details));
    ASSERT_EQ(importOne("S01", baseFirm()), TFirmImport::Added);
    EXPECT_EQ(field("SGKNo"), QString::fromUtf16(GetParam().expected));
}

// An empty last part leaves a dot at the end, which is removed before the length counts: the
// second case has 27 characters with that dot and 26 without it, and is stored as nothing. The
// zeros are 30 characters long, so they fail for their content and not for their length.
INSTANTIATE_TEST_SUITE_P(
    Details, SgkNumber,
    ::testing::Values(SgkCase{"TrailingDotRemoved", {"2", "1234", "01", "01", "1234567", "034", "12345", ""},
                              u"2.1234.01.01.1234567.034.12345"},
                      SgkCase{"ShorterThan27", {"2", "1234", "01", "01", "123456", "034", "12", ""}, u""},
                      SgkCase{"OnlyZeros", {"0", "0000", "00", "00", "0000000", "000", "00", "00"}, u""},
                      SgkCase{"Exactly27", {"2", "1234", "01", "01", "1234567", "034", "1", "2"},
                              u"2.1234.01.01.1234567.034.1.2"}),
    [](const ::testing::TestParamInfo<SgkCase>& info) { return std::string(info.param.name); });

TEST_F(FirmImport, ShortDetailsFileKeepsWhatCameBeforeItsEnd) {
    fStores.ClientDataSetFirmsInsert(QStringLiteral("1234567890"), QStringLiteral("X"));
    firms().Edit();
    firms().SetValue(QStringLiteral("IsKurNo"), QStringLiteral("ÖNCEKİ"));
    firms().Post();
    Lines details = fullDetails();
    details.resize(40); // ends after line 39
    details[6] = "TS-77";
    fDir.write("Fir/Detaylar.E01", cp857File(details));
    ASSERT_EQ(importOne("E01", baseFirm()), TFirmImport::Updated);
    EXPECT_EQ(field("TicariSicilNo"), QStringLiteral("TS-77"));
    EXPECT_EQ(field("SGKKullaniciKodu"), QStringLiteral("sgk-kul"));
    // A line past the end of the file leaves its field alone; it does not clear it.
    EXPECT_EQ(field("IsKurNo"), QStringLiteral("ÖNCEKİ"));
    EXPECT_EQ(field("Sifre"), QString());
    // Running out of lines still ends in a posted record, not in an open edit.
    EXPECT_EQ(firms().State(), TDataSetState::Browse);
}

TEST_F(FirmImport, FolderImportCountsAndReportsTitles) {
    // Carries the number of 001.Adr, which makes that file the one update among the counts.
    fStores.ClientDataSetFirmsInsert(QStringLiteral("1234567890"), QStringLiteral("Eski"));
    writeFirm("001", baseFirm());
    Lines person = baseFirm();
    person[0] = "KİŞİ";
    person[17] = "";
    person[18] = "12345678901";
    writeFirm("002", person);
    Lines none = baseFirm();
    none[0] = "NUMARASIZ";
    none[17] = "";
    writeFirm("003", none);
    Lines other = baseFirm();
    other[0] = "BAŞKA";
    other[17] = "2222222222";
    fDir.write("Fir/004.ADR", cp857File(other)); // the extension in any case
    // Has the same number as 001.Adr, so reading it by mistake would raise Updated to 2.
    fDir.write("Fir/005.Txt", cp857File(baseFirm()));
    // A folder whose name ends in .Adr must not be taken for a firm file.
    fs::create_directories(fDir / "Fir" / "klasor.Adr");

    QStringList titles;
    const TFirmImportCounts counts =
        ImportFirmFiles(firms(), data(), [&titles](const QString& title) { titles << title; });
    EXPECT_EQ(counts.Updated, 1);
    EXPECT_EQ(counts.Added, 2);
    EXPECT_EQ(counts.Refused, 1);
    // The titles come in file name order and are those of the files, so "Eski" does not appear.
    // The refused firm is reported as well.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("ÖRNEK TİCARET LTD.ŞTİ."), QStringLiteral("KİŞİ"),
                                   QStringLiteral("NUMARASIZ"), QStringLiteral("BAŞKA")}));
    // One record from before plus two added; the refused file leaves none behind.
    EXPECT_EQ(firms().RecordCount(), 3);
}

TEST_F(FirmImport, FirmFolderInAnyCaseOrMissing) {
    EXPECT_EQ(FirmFolder(data()), qpath(fDir / "Fir"));
    test::TempDir other;
    fs::create_directories(other / "FIR");
    // The result keeps the spelling found on disk, so it can be used as a path where file names
    // are case-sensitive.
    EXPECT_EQ(FirmFolder(qpath(other.path())), qpath(other / "FIR"));
    EXPECT_TRUE(FirmFolder(qpath(fDir / "yok")).isEmpty());
    EXPECT_TRUE(FirmFolder(QString()).isEmpty());
    // A path that exists but is a plain file counts as no folder.
    other.write("dosya", "x");
    EXPECT_TRUE(FirmFolder(qpath(other / "dosya")).isEmpty());
}

TEST(PlaceNames, FirstLineWhoseCodeMatches) {
    const TPlaceNames names = TPlaceNames::FromLines(
        {QStringLiteral("X34    yok sayılır"), QStringLiteral("P34    İSTANBUL        "), QStringLiteral("PA4    HARF"),
         QStringLiteral("D34001 ADALAR"), QStringLiteral("D34001 İKİNCİ"), QStringLiteral("V1")});
    // The letter before the code is not compared, so the X line comes first and wins over P34. In
    // the same way the first D34001 line hides the second.
    EXPECT_EQ(names.Name(QStringLiteral("34")), QStringLiteral("yok sayılır"));
    EXPECT_EQ(names.Name(QStringLiteral("34001")), QStringLiteral("ADALAR"));
    // A code with a letter in it is not found although the line PA4 is there, and neither is the
    // single digit of V1 below.
    EXPECT_EQ(names.Name(QStringLiteral("A4")), QString());
    EXPECT_EQ(names.Name(QStringLiteral("1")), QString());
    EXPECT_EQ(names.Name(QString()), QString());
}

} // namespace
} // namespace telvaran
