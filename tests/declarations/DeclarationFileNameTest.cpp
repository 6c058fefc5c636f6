// Site file names of declarations: every period kind, month and year rollover, leap years, and what
// a declaration file may not do to the parser.
#include "declarations/DeclarationFileName.h"

#include "DeclarationXml.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Each kind turns year and month into whole months. aylik covers one month and 3aylik three from
// ay, so 12/2020 ends in February 2021. yillik gives the full year with or without ay, and gecici
// runs from 1 January to the end of ay.
TEST(DeclarationPeriod, EveryKind) {
    // The geciciozel rows count months from January of the year before yil. The start is month ay
    // + 1 and the end is month ay + 1 + 3 x dilim: 2018/3 with dilim 4 gives month 16 of 2017, so
    // April 2018. With ay 12 the start is month 13, January 2018. 12aylikozel starts the same way
    // and ends with ay of yil.
    const struct {
        // start and end are written ddMMyyyy, the form that goes into the file name. ay may come
        // with or without a leading zero.
        const char *tip, *yil, *ay, *dilim, *start, *end;
    } cases[] = {
        {"aylik", "2018", "1", "", "01012018", "31012018"},
        {"aylik", "2018", "02", "", "01022018", "28022018"},
        {"aylik", "2016", "2", "", "01022016", "29022016"},   // leap year
        {"aylik", "2000", "2", "", "01022000", "29022000"},   // leap by 400
        {"aylik", "1900", "2", "", "01021900", "28021900"},   // not leap by 100
        {"aylik", "2018", "12", "", "01122018", "31122018"},
        {"3aylik", "2018", "10", "", "01102018", "31122018"},
        {"3aylik", "2018", "1", "", "01012018", "31032018"},
        {"3aylik", "2020", "12", "", "01122020", "28022021"}, // rolls into the next year
        {"3aylik", "2019", "12", "", "01122019", "29022020"},
        {"yillik", "2018", "", "", "01012018", "31122018"},
        {"yillik", "2018", "12", "", "01012018", "31122018"},
        {"gecici", "2018", "9", "", "01012018", "30092018"},
        {"gecici", "2020", "2", "", "01012020", "29022020"},
        {"geciciozel", "2018", "3", "4", "01042017", "30042018"},
        {"geciciozel", "2018", "3", "1", "01042017", "31072017"}, // ay + 1 + 3 x dilim, as written
        {"geciciozel", "2018", "6", "2", "01072017", "31012018"},
        {"geciciozel", "2018", "6", "3", "01072017", "30042018"},
        {"geciciozel", "2020", "10", "1", "01112019", "29022020"}, // leap year,
        {"geciciozel", "2018", "12", "1", "01012018", "30042018"}, // start month rolls over
        {"12aylikozel", "2018", "6", "", "01072017", "30062018"},
        {"12aylikozel", "2018", "12", "", "01012018", "31122018"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(std::string(c.tip) + " " + c.yil + "/" + c.ay + " " + c.dilim);
        const auto period = DeclarationPeriod(QString::fromLatin1(c.tip), QString::fromLatin1(c.yil),
                                              QString::fromLatin1(c.ay), QString::fromLatin1(c.dilim));
        // Must stay fatal: the lines below dereference the result, which is empty for a refused
        // period.
        ASSERT_TRUE(period);
        EXPECT_EQ(period->Start, QString::fromLatin1(c.start));
        EXPECT_EQ(period->End, QString::fromLatin1(c.end));
    }
}

// Kinds match by exact case, so "Aylik" is refused. Months outside 1 to 12 are refused rather than
// rolled over, and geciciozel needs a dilim in range: neither an empty one nor 9 yields a period.
TEST(DeclarationPeriod, RefusesUnknownKindsAndUnreadableParts) {
    const struct {
        const char *tip, *yil, *ay, *dilim;
    } cases[] = {
        {"haftalik", "2018", "1", ""}, {"Aylik", "2018", "1", ""},   {"aylik", "", "1", ""},
        {"aylik", "18x", "1", ""},     {"aylik", "2018", "", ""},    {"aylik", "2018", "13", ""},
        {"aylik", "2018", "0", ""},    {"3aylik", "2018", "x", ""},  {"geciciozel", "2018", "3", ""},
        {"geciciozel", "2018", "3", "9"}, {"gecici", "2018", "", ""}, {"", "2018", "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tip) + " " + c.yil + "/" + c.ay + " " + c.dilim);
        EXPECT_FALSE(DeclarationPeriod(QString::fromLatin1(c.tip), QString::fromLatin1(c.yil),
                                       QString::fromLatin1(c.ay), QString::fromLatin1(c.dilim)));
    }
}

// GoogleTest builds a new fixture for every test, so each one starts with its own temporary
// folder.
class SiteFileNameOfFile : public ::testing::Test {
protected:
    // Every call writes the same b.xml, so a test that calls it twice relies on the earlier
    // content being replaced.
    TSiteFileNameResult nameOf(const test::DeclarationXml& xml) {
        return MakeSiteFileName(QString::fromStdString(fDir.write("b.xml", xml.bytes()).string()));
    }
    test::TempDir fDir;
};

TEST_F(SiteFileNameOfFile, OfficeNumberCodeAndPeriod) {
    test::DeclarationXml xml;
    xml.tip = "3aylik";
    xml.ay = "10";
    // The parts are joined as office code, number, kodVer and period. Month 10 of 3aylik runs to
    // the end of December, hence 01102018-31122018.
    TSiteFileNameResult name = nameOf(xml);
    EXPECT_EQ(name.Name, u"034252_1234567890_KDV1_42_01102018-31122018.xml");
    EXPECT_EQ(name.TaxNo, u"1234567890");
    EXPECT_TRUE(name.Error.isEmpty());

    // The identity number goes first when there is one.
    xml.tcKimlikNo = "12345678901";
    xml.tip = "geciciozel";
    xml.ay = "3";
    xml.dilim = "4";
    // vergiNo is still set here, so both the name and TaxNo show that tcKimlikNo wins when the two
    // are present.
    name = nameOf(xml);
    EXPECT_EQ(name.Name, u"034252_12345678901_KDV1_42_01042017-30042018.xml");
    EXPECT_EQ(name.TaxNo, u"12345678901");
}

TEST_F(SiteFileNameOfFile, MissingPartsAndUnknownKindsMakeNoName) {
    // Starts from a complete declaration and spoils one field, so a refusal can only come from
    // that field.
    const auto spoil = [](void (*change)(test::DeclarationXml&)) {
        test::DeclarationXml xml;
        change(xml);
        return xml;
    };
    const test::DeclarationXml cases[] = {
        spoil([](test::DeclarationXml& x) { x.vdKodu.clear(); }),
        spoil([](test::DeclarationXml& x) { x.vergiNo.clear(); }),
        spoil([](test::DeclarationXml& x) { x.kodVer.clear(); }),
        spoil([](test::DeclarationXml& x) { x.tip.clear(); }),
        spoil([](test::DeclarationXml& x) { x.tip = "onbeslik"; }),
        spoil([](test::DeclarationXml& x) { x.ay.clear(); }),
        // Parts become a file name: a part that names another folder makes none.
        spoil([](test::DeclarationXml& x) { x.vdKodu = "../../etc"; }),
    };
    for (const auto& xml : cases) {
        const TSiteFileNameResult name = nameOf(xml);
        EXPECT_TRUE(name.Name.isEmpty()) << name.Name.toStdString();
        // One message covers every unusable part; only a file that does not exist gets a message
        // of its own.
        EXPECT_EQ(name.Error, u"Dosya adı oluşturulamadı !");
    }
}

TEST_F(SiteFileNameOfFile, MissingAndUnreadableFiles) {
    const QString missing = QString::fromStdString((fDir / "yok.xml").string());
    EXPECT_EQ(MakeSiteFileName(missing).Error, u"Dosya bulunamadı (" + missing + u") !");
    // The file exists but breaks off inside an attribute, so it fails in parsing and gets the
    // general message, not the one for a missing file.
    fDir.write("bozuk.xml", "<beyanname kodVer=");
    EXPECT_EQ(MakeSiteFileName(QString::fromStdString((fDir / "bozuk.xml").string())).Error,
              u"Dosya adı oluşturulamadı !");
}

TEST_F(SiteFileNameOfFile, EntitiesAreNotExpandedAndADtdIsRefused) {
    // An entity that would fill the office code from a local file, or blow up in memory.
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE beyanname [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
                                 "<beyanname kodVer=\"KDV1_42\"><genel><idari><vdKodu>&x;</vdKodu><donem><tip>aylik</tip>"
                                 "<yil>2018</yil><ay>1</ay></donem></idari><mukellef><vergiNo>1234567890</vergiNo>"
                                 "</mukellef></genel></beyanname>";
    const QString path = QString::fromStdString(fDir.write("dtd.xml", external).string());
    // Checked apart from the message: an office code left empty by an ignored entity would give
    // the same error text, while this shows that reading itself refuses the document.
    EXPECT_FALSE(ReadDeclarationFields(path));
    EXPECT_EQ(MakeSiteFileName(path).Error, u"Dosya adı oluşturulamadı !");
}

} // namespace
} // namespace telvaran
