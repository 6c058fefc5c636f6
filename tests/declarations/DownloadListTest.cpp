// The result rows of the site turned into documents, the documents' addresses and the upload
// page's address: the positions and cuts the site's pages fix.
#include "declarations/DownloadList.h"
#include "declarations/GibSite.h"
#include "framework/FormatSettings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

// Two images, each with its own handler call. The ids the tests expect come from their arguments:
// B0000000000007 for FileId and, from the second call, T0000000000007 for FileId2.
const QString kLinks = u"<img onclick=\"beyannameGoruntule('B0000000000007','0')\">"
                       "<img onclick=\"tahakkukGoruntule('B0000000000007','T0000000000007')\">"_s;

// A row of the normal list: number, code, tax or identity number, firm, office, period, status, links.
TResultRow Row(const QString& title, const QString& number = u"1234567890"_s, const QString& firmTitle = u"Şahin & Oğulları Ltd."_s,
               const QString& firmHtml = u"Şahin &amp; Oğ"_s) {
    // Each cell is a pair of inner HTML and cell title, and most titles are left empty. The firm's
    // HTML is cut short on purpose while its title holds the full name, so a test can tell which
    // of the two was read. The code cell has blanks around KDV1, yet FileType is expected without
    // them.
    return TResultRow{title,
                      {{u"1"_s, {}},
                       {u" KDV1 "_s, {}},
                       {number, {}},
                       {firmHtml, firmTitle},
                       {u"KOZYATAĞI"_s, {}},
                       {u"10/2018-12/2018"_s, {}},
                       {u"Onaylandı"_s, {}},
                       {kLinks, {}}}};
}

class DownloadListTest : public ::testing::Test {
protected:
    // The date separator is fixed here because BuildDownloadList writes FileDate with the current
    // one; on another locale 26/11/2018 would not match.
    void SetUp() override { FormatSettings::setSeparators(u'/', u':'); }
    // The separators outlive the fixture, so they are read from the locale again for the tests
    // that follow in the same process.
    void TearDown() override { FormatSettings::initFromLocale(); }
};

TEST_F(DownloadListTest, ARowOfTheNormalListGivesEveryFieldFromItsPlace) {
    // The flag false means the normal list, in which the links are the eighth cell. The expected
    // period 102018-122018 is month and year of both ends: 01102018-31122018 of the title without
    // its days, which agrees with 10/2018-12/2018 of the period cell.
    const QList<TDownLoadItem> items =
        BuildDownloadList({Row(u"034251_1234567890_KDV1_14_01102018-31122018.xml 26.11.2018 14:33:21"_s)}, false);
    // An assertion that ends the test, since first() on an empty list is not allowed.
    ASSERT_EQ(items.size(), 1);
    const TDownLoadItem& item = items.first();
    EXPECT_EQ(item.FileId, u"B0000000000007"_s);
    EXPECT_EQ(item.FileId2, u"T0000000000007"_s);
    EXPECT_EQ(item.FileDate, u"26/11/2018"_s); // the locale's separator
    EXPECT_EQ(item.FileTime, u"14:33:21"_s);
    EXPECT_EQ(item.FileType, u"KDV1"_s);
    EXPECT_EQ(item.FileTaxNo, u"1234567890"_s);
    EXPECT_EQ(item.FilePeriod, u"102018-122018"_s);
    EXPECT_EQ(item.FileFirmName, u"Şahin & Oğulları Ltd."_s); // the cell's title over its text
}

TEST_F(DownloadListTest, TheArchiveListLacksTheFirstColumn) {
    // Without the number cell everything moves one place to the left: the code goes from index 1
    // to 0 and the links from 7 to 6. The flag true makes BuildDownloadList read from the moved
    // places.
    TResultRow row = Row(u"034251_1234567890_KDV1_14_01102018-31122018.xml 26.11.2018 14:33:21"_s);
    row.Cells.removeFirst();
    const QList<TDownLoadItem> archive = BuildDownloadList({row}, true);
    ASSERT_EQ(archive.size(), 1);
    EXPECT_EQ(archive.first().FileType, u"KDV1"_s);
    EXPECT_EQ(archive.first().FilePeriod, u"102018-122018"_s);
    EXPECT_EQ(archive.first().FileId, u"B0000000000007"_s);
    // The same row read as a normal list has one cell too few: left out, not read past its end.
    EXPECT_TRUE(BuildDownloadList({row}, false).isEmpty());
}

TEST_F(DownloadListTest, AnIdentityNumberReplacesAShortNumberOfTheTitle) {
    // The cell's number is taken when it has eleven characters and the title's number is shorter.
    // So 123 gives way to 12345678901, stays against a cell of ten characters, and a title that
    // already holds eleven keeps its own.
    const struct {
        const char16_t* title;
        const char16_t* cell;
        const char16_t* expected;
    } cases[] = {
        {u"034251_123_KDV1_14.xml 26.11.2018 14:33:21", u"12345678901", u"12345678901"},
        {u"034251_123_KDV1_14.xml 26.11.2018 14:33:21", u"1234567890", u"123"},   // not eleven characters
        {u"034251_12345678901_KDV1.xml 26.11.2018 14:33:21", u"10987654321", u"12345678901"}, // not shorter
    };
    for (const auto& c : cases) {
        const QList<TDownLoadItem> items = BuildDownloadList({Row(QString::fromUtf16(c.title), QString::fromUtf16(c.cell))}, false);
        ASSERT_EQ(items.size(), 1) << QString::fromUtf16(c.title).toStdString();
        EXPECT_EQ(items.first().FileTaxNo, QString::fromUtf16(c.expected)) << QString::fromUtf16(c.title).toStdString();
    }
}

TEST_F(DownloadListTest, OnlyRowsNamingADeclarationAndCarryingItsIdAreKept) {
    // Each row has the same valid links, so the title alone decides here. It passes with ".xml" in
    // it or with all four marks present; "beyan.xml" shows that number, date and time are not
    // required.
    const struct {
        const char16_t* title;
        bool kept;
    } cases[] = {
        {u"034251_1234567890_KDV1_14.XML 26.11.2018 14:33:21", true},
        {u"beyan.xml", true},                                 // ".XML" in any letter case
        {u"a_b-c.d 26.11.2018 14:33:21", true},               // "_", "-", "." and ":" all present
        {u"a_b-c.d 26.11.2018", false},                       // no ":"
        {u"Beyanname Listesi", false},                        // a heading
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildDownloadList({Row(QString::fromUtf16(c.title))}, false).size(), c.kept ? 1 : 0) << QString::fromUtf16(c.title).toStdString();

    TResultRow withoutLinks = Row(u"034251_1234567890_KDV1_14.xml 26.11.2018 14:33:21"_s);
    // The links cell gets an image without a handler call. The title would pass, but with no id
    // there is no document to fetch, so the row is dropped.
    withoutLinks.Cells[7].InnerHtml = u"<img src=\"yok.gif\">"_s;
    EXPECT_TRUE(BuildDownloadList({withoutLinks}, false).isEmpty());
}

TEST_F(DownloadListTest, WithoutACellTitleTheFirmIsTheCellsText) {
    // The cell title consists of blanks and counts as missing. The firm then comes from the inner
    // HTML, with "&amp;" decoded to "&" and the outer blanks removed.
    const QList<TDownLoadItem> items =
        BuildDownloadList({Row(u"034251_1234567890_KDV1.xml 26.11.2018 14:33:21"_s, u"1234567890"_s, u"  "_s,
                               u" Şahin &amp; Oğulları "_s)},
                          false);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().FileFirmName, u"Şahin & Oğulları"_s);
}

// The kind "B" asks for the declaration by FileId alone; "T" changes the subcommand and adds
// FileId2 as tahakkukOid. The archive flag puts ARSIV=T before the closing inline=true, and a port
// given with the host is kept.
TEST_F(DownloadListTest, DocumentAddressesCarryTheTokenIdsAndArchiveMark) {
    TDownLoadItem item;
    item.FileId = u"B0000000000007"_s;
    item.FileId2 = u"T0000000000007"_s;
    EXPECT_EQ(DocumentAddress("gib.example:8443", u"abc"_s, item, u"B"_s, false),
              u"https://gib.example:8443/dispatch?cmd=IMAJ&subcmd=BEYANNAMEGORUNTULE&TOKEN=abc&beyannameOid=B0000000000007&inline=true"_s);
    EXPECT_EQ(DocumentAddress("gib.example", u"abc"_s, item, u"B"_s, true),
              u"https://gib.example/dispatch?cmd=IMAJ&subcmd=BEYANNAMEGORUNTULE&TOKEN=abc&beyannameOid=B0000000000007&ARSIV=T&inline=true"_s);
    EXPECT_EQ(DocumentAddress("gib.example", u"abc"_s, item, u"T"_s, true),
              u"https://gib.example/dispatch?cmd=IMAJ&subcmd=TAHAKKUKGORUNTULE&TOKEN=abc&beyannameOid=B0000000000007"
              "&tahakkukOid=T0000000000007&ARSIV=T&inline=true"_s);
    // Values taken from the page cannot add parameters of their own.
    item.FileId = u"B1&cmd=SIL#x%1"_s;
    // The id's "&", "=", "#" and "%" become %26, %3D, %23 and %25, and the token's blank becomes
    // %20. Unescaped, "&cmd=SIL" would be a second command and "#" would cut off the rest of the
    // address as a fragment.
    EXPECT_EQ(DocumentAddress("gib.example", u"a b"_s, item, u"B"_s, false),
              u"https://gib.example/dispatch?cmd=IMAJ&subcmd=BEYANNAMEGORUNTULE&TOKEN=a%20b&beyannameOid=B1%26cmd%3DSIL%23x%251&inline=true"_s);
}

TEST(GibSiteText, TheUploadActionIsDecodedAndCutAsTheSiteWritesIt) {
    // The action's value is percent-decoded, "&amp;" is turned into "&", and the site's base is
    // put in front: dispatch%3Fcmd%3DX gives dispatch?cmd=X. Tag names match in either letter
    // case. A form without an action gives an empty string, not the bare base, so a caller can
    // tell that no address was found.
    const struct {
        const char16_t* html;
        const char16_t* expected;
    } cases[] = {
        // Unquoted, as older browsers wrote it back.
        {u"<P>Paketi Seçiniz</P><FORM action=dispatch%3Fcmd%3DPAKETYUKLE%26TOKEN%3Dab method=post>",
         u"https://h/dispatch?cmd=PAKETYUKLE&TOKEN=ab"},
        // Quoted, with "&amp;".
        {u"<p>Paketi Seçiniz</p><form name=\"f\" method=\"post\" action=\"dispatch%3Fcmd%3DPAKETYUKLE%26TOKEN%3Dab\">",
         u"https://h/dispatch?cmd=PAKETYUKLE&TOKEN=ab"},
        {u"<form action=\"dispatch?cmd=PAKETYUKLE&amp;TOKEN=ab\" method=\"post\">", u"https://h/dispatch?cmd=PAKETYUKLE&TOKEN=ab"},
        // A blank after decoding ends the address.
        {u"<form action=dispatch%3Fcmd%3DX%20fazla>", u"https://h/dispatch?cmd=X"},
        {u"<form method=post>", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UploadAction(QString::fromUtf16(c.html), u"https://h/"_s), QString::fromUtf16(c.expected)) << QString::fromUtf16(c.html).toStdString();
}

TEST(GibSiteText, ScriptArgumentsAndDatePartsAreWrittenSafely) {
    // The result includes its own surrounding quotes, so it can be put into a script as a complete
    // literal.
    EXPECT_EQ(JavaScriptString(u"ab\"c\\d"_s), u"\"ab\\\"c\\\\d\""_s);
    EXPECT_EQ(JavaScriptString(u"a\nb"_s), u"\"a\\u000ab\""_s);
    EXPECT_EQ(TwoDigits(u"5"_s), u"05"_s);
    EXPECT_EQ(TwoDigits(u"12"_s), u"12"_s);
    // An empty date part stays empty instead of being padded into a zero that would look like a
    // value.
    EXPECT_EQ(TwoDigits(u""_s), u""_s);
}

} // namespace
} // namespace telvaran
