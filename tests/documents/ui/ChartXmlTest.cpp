/*
 * Checks how FillChartXml turns a semicolon-separated cell listing into an XML list of persons,
 * and how ChartValue rewrites dates on the way. Sources are put together with cell and chart,
 * converted through the fixture's run into out.xml, then read back with parse or compared byte by
 * byte. An empty string returned by the conversion means success; other text is the Turkish report
 * for the user. The command tests at the end take the same road through a command file and the
 * dispatcher, where a report shows up as an error balloon.
 */
#include "documents/ChartXml.h"

#include "support/qt/DispatcherFixture.h"
#include "documents/ui/TransferDocuments.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <utility>
#include <vector>

namespace telvaran {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Sources with Turkish letters written here in UTF-8 carry its mark.
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// One cell definition as the sibling programs write it: the value is item 10, the row item 2.
std::string cell(int row, const std::string& value) {
    // Items count from 0: row 2 with value Ali gives 1;A;2;Left;;;;;;S;Ali; where item 2 is the
    // row, item 9 the S and item 10 Ali. The value goes in unquoted, so a test that needs a
    // semicolon inside it must bring its own quotes.
    return "1;A;" + std::to_string(row) + ";Left;;;;;;S;" + value + ";\r\n";
}

// Titles fill row 1 and persons follow from row 2, with one line per cell. Two titles and one
// person with two values therefore make four lines, which is how the line numbers in the expected
// reports come about.
std::string chart(const std::vector<std::string>& titles,
                  const std::vector<std::vector<std::string>>& people) {
    std::string text;
    for (const auto& title : titles)
        text += cell(1, title);
    int row = 2;
    for (const auto& person : people) {
        for (const auto& value : person)
            text += cell(row, value);
        ++row;
    }
    return text;
}

// The written file read back: the KISI elements' attributes in document order.
struct ParsedChart {
    // Stays false when libxml2 cannot read the file, so a test can tell that from an empty list.
    bool ok = false;
    std::string rootName, version, listName, encoding;
    std::vector<Attributes> persons;
};

// libxml2 hands out UTF-8 whatever the encoding of the file, so expectations can be written in
// UTF-8 while the file itself is ISO-8859-9.
ParsedChart parse(const std::filesystem::path& file) {
    ParsedChart parsed;
    // Drops the text nodes that hold nothing but indentation.
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NOBLANKS);
    if (doc == nullptr)
        return parsed;
    // A missing attribute or encoding arrives as null and becomes an empty string.
    const auto str = [](const xmlChar* s) {
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    parsed.encoding = str(doc->encoding);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    parsed.rootName = str(root->name);
    xmlChar* version = xmlGetProp(root, reinterpret_cast<const xmlChar*>("XMLVERSION"));
    parsed.version = str(version);
    xmlFree(version);
    // Only the first element under the root is taken as the list; each element child of it counts
    // as a person.
    if (xmlNodePtr list = xmlFirstElementChild(root)) {
        parsed.listName = str(list->name);
        for (xmlNodePtr person = xmlFirstElementChild(list); person; person = xmlNextElementSibling(person)) {
            Attributes attributes;
            for (xmlAttrPtr a = person->properties; a; a = a->next) {
                // Returns a newly allocated string with entities resolved, which has to be freed
                // here, or null for an empty attribute.
                xmlChar* value = xmlNodeListGetString(doc, a->children, 1);
                attributes.emplace_back(str(a->name), str(value));
                xmlFree(value);
            }
            parsed.persons.push_back(std::move(attributes));
        }
    }
    xmlFreeDoc(doc);
    parsed.ok = true;
    return parsed;
}

class ChartXmlTest : public ::testing::Test {
protected:
    // Returns the report of the conversion, empty on success. The page passed along matters for
    // sources without the UTF-8 mark.
    QString run(const std::string& sourceBytes) {
        source = dir.write("chart.txt", sourceBytes);
        return FillChartXml(QString::fromStdString(source.string()), QString::fromStdString(target.string()),
                            CodePage::Cp1254);
    }

    test::TempDir dir;
    std::filesystem::path source;
    // Initialized from dir, so it must stay declared after it. Nothing creates the file here, so
    // it exists only once a test or the conversion writes it.
    std::filesystem::path target = dir / "out.xml";
};

TEST_F(ChartXmlTest, TwoPersonsWithAttributesInHeaderOrder) {
    // The dates are read day first: 2/3/2019 becomes 2019-03-02. SIRA is not in the source; it is
    // the running number put before the titles' attributes.
    ASSERT_EQ(run(kUtf8Mark + chart({"TCKIMLIKNO", "ADSOYAD", "GIRISTARIHI"},
                                    {{"12345678901", "Ali Veli", "01.07.2018"},
                                     {"10987654321", "Şükrü Işık", "2/3/2019"}})),
              QString());
    const ParsedChart parsed = parse(target);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.rootName, "ISGUCUCIZELGE");
    EXPECT_EQ(parsed.version, "1");
    EXPECT_EQ(parsed.listName, "KISILER");
    EXPECT_EQ(parsed.encoding, "ISO-8859-9");
    ASSERT_EQ(parsed.persons.size(), 2u);
    EXPECT_EQ(parsed.persons[0], (Attributes{{"SIRA", "1"},
                                             {"TCKIMLIKNO", "12345678901"},
                                             {"ADSOYAD", "Ali Veli"},
                                             {"GIRISTARIHI", "2018-07-01"}}));
    EXPECT_EQ(parsed.persons[1], (Attributes{{"SIRA", "2"},
                                             {"TCKIMLIKNO", "10987654321"},
                                             {"ADSOYAD", "Şükrü Işık"},
                                             {"GIRISTARIHI", "2019-03-02"}}));
}

TEST_F(ChartXmlTest, WrittenInTurkishPageWithTwoSpaceIndentation) {
    ASSERT_EQ(run(kUtf8Mark + chart({"AD"}, {{"Şule"}})), QString());
    // Compares raw bytes because parse hides both encoding and indentation; DE is the single byte
    // for Ş in ISO-8859-9.
    EXPECT_EQ(dir.read("out.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?>\n"
                                   "<ISGUCUCIZELGE XMLVERSION=\"1\">\n"
                                   "  <KISILER>\n"
                                   "    <KISI SIRA=\"1\" AD=\"\xDEule\"/>\n"
                                   "  </KISILER>\n"
                                   "</ISGUCUCIZELGE>\n");
}

TEST_F(ChartXmlTest, QuotedValuesAndBlanksKept) {
    // The quoted value holds a semicolon and doubled quotes: the outer quotes go, the semicolon
    // stays inside the value, and each doubled quote becomes one. Blanks at the ends and in the
    // middle are kept as they are.
    ASSERT_EQ(run(kUtf8Mark + cell(1, "AD") + cell(1, "NOT") + cell(2, " Ayşe  Kaya ") +
                  cell(2, "\"a;b \"\"c\"\"\"")),
              QString());
    const ParsedChart parsed = parse(target);
    ASSERT_EQ(parsed.persons.size(), 1u);
    EXPECT_EQ(parsed.persons[0], (Attributes{{"SIRA", "1"}, {"AD", " Ayşe  Kaya "}, {"NOT", "a;b \"c\""}}));
}

TEST_F(ChartXmlTest, HeaderOnlyGivesEmptyList) {
    ASSERT_EQ(run(chart({"AD", "SOYAD"}, {})), QString());
    const ParsedChart parsed = parse(target);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.listName, "KISILER");
    EXPECT_TRUE(parsed.persons.empty());
}

TEST_F(ChartXmlTest, EmptyLineEndsTheListAndTheFileIsStillSaved) {
    // The bare line break follows person B, so the cell with C behind it is not read. This is a
    // normal end and not an error, hence the empty report.
    ASSERT_EQ(run(chart({"AD"}, {{"A"}, {"B"}}) + "\r\n" + cell(4, "C")), QString());
    const ParsedChart parsed = parse(target);
    ASSERT_EQ(parsed.persons.size(), 2u);
    EXPECT_EQ(parsed.persons[1], (Attributes{{"SIRA", "2"}, {"AD", "B"}}));
}

TEST_F(ChartXmlTest, SingleAttributeMakesOnePersonPerLineUpToTheLast) {
    ASSERT_EQ(run(chart({"AD"}, {{"A"}, {"B"}, {"C"}})), QString());
    const ParsedChart parsed = parse(target);
    ASSERT_EQ(parsed.persons.size(), 3u);
    EXPECT_EQ(parsed.persons[2], (Attributes{{"SIRA", "3"}, {"AD", "C"}}));
}

TEST_F(ChartXmlTest, AnsiSourceDecodedByTheGivenPage) {
    // Without a mark the bytes DE FD F0 are decoded by Cp1254 into Ş, ı and ğ. The eight
    // semicolons after the row put the value at item 10.
    ASSERT_EQ(run("1;A;1;;;;;;;;AD;\r\n1;A;2;;;;;;;;\xDE\xFD\xF0;\r\n"), QString());
    EXPECT_EQ(parse(target).persons.at(0), (Attributes{{"SIRA", "1"}, {"AD", "Şığ"}}));
}

TEST_F(ChartXmlTest, ExistingTargetOverwritten) {
    dir.write("out.xml", "old");
    ASSERT_EQ(run(chart({"AD"}, {{"A"}})), QString());
    EXPECT_EQ(parse(target).persons.size(), 1u);
}

// Sources the sibling programs should never write: the conversion ends with a report and the
// old target stays as it was.
struct BrokenSource {
    // Becomes the last part of the test name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string bytes;
    std::string report;
};

class ChartXmlBrokenSource : public ChartXmlTest, public ::testing::WithParamInterface<BrokenSource> {};

TEST_P(ChartXmlBrokenSource, ReportsAndKeepsTarget) {
    // The old content shows whether a failing conversion touched the target: it must survive byte
    // for byte.
    dir.write("out.xml", "old");
    EXPECT_EQ(run(GetParam().bytes).toStdString(), GetParam().report);
    EXPECT_EQ(dir.read("out.xml"), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartXmlBrokenSource,
    ::testing::Values(
        BrokenSource{"PersonCutShortByEndOfFile", chart({"A", "B"}, {{"1", "2"}}) + cell(3, "x"),
                     "Kişi bilgileri eksik (satır: 5) !"},
        BrokenSource{"PersonLineTooShort", cell(1, "A") + "1;A;2;x;\r\n", "Hücre tanımı eksik (satır: 2) !"},
        BrokenSource{"HeaderLineTooShort", cell(1, "A") + "1;A;1;x;\r\n", "Hücre tanımı eksik (satır: 2) !"},
        BrokenSource{"TitleNotAnXmlName", chart({"AD", "2. AD"}, {{"a", "b"}}),
                     "Geçersiz alan adı (2. AD) !"},
        BrokenSource{"EmptyTitle", chart({""}, {{"a"}}), "Geçersiz alan adı () !"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartXmlTest, WithoutTitlesEveryLineIsOnePersonSoTheListEnds) {
    // With no cells in row 1 there are no titles, and a person made of no cells would never move
    // the reading forward. Each line is therefore used up as one person that has SIRA alone.
    ASSERT_EQ(run(cell(2, "a") + cell(2, "b")), QString());
    const ParsedChart parsed = parse(target);
    ASSERT_EQ(parsed.persons.size(), 2u);
    EXPECT_EQ(parsed.persons[1], (Attributes{{"SIRA", "2"}}));
}

TEST_F(ChartXmlTest, MissingKeysNamedInOrder) {
    // The names are checked before any file is touched: in the second call the source a does not
    // exist either, yet only the empty target is named.
    EXPECT_EQ(FillChartXml({}, {}, CodePage::Cp1254),
              QStringLiteral("KaynakDosya, HedefDosya değer(ler)i tanımsız ya da boş !"));
    EXPECT_EQ(FillChartXml(QStringLiteral("a"), {}, CodePage::Cp1254),
              QStringLiteral("HedefDosya değer(ler)i tanımsız ya da boş !"));
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(ChartXmlTest, MissingSourceAndUnwritableTargetReported) {
    // The first path names a file that was never written, the second a folder that does not exist.
    // The conversion does not create that folder but reports the target as it was given.
    const QString missing = QString::fromStdString((dir / "none.txt").string());
    EXPECT_EQ(FillChartXml(missing, QString::fromStdString(target.string()), CodePage::Cp1254),
              QStringLiteral("Dosya bulunamadı (") + missing + QStringLiteral(") !"));
    const QString unwritable = QString::fromStdString((dir / "no-folder" / "out.xml").string());
    source = dir.write("chart.txt", chart({"AD"}, {{"a"}}));
    EXPECT_EQ(FillChartXml(QString::fromStdString(source.string()), unwritable, CodePage::Cp1254),
              QStringLiteral("Dosya oluşturulamadı (") + unwritable + QStringLiteral(") !"));
}

struct ValueCase {
    const char* value;
    const char* written;
};

class ChartValueRule : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ChartValueRule, DatesBecomeIsoOthersStay) {
    EXPECT_EQ(ChartValue(QString::fromUtf8(GetParam().value)), QString::fromUtf8(GetParam().written));
}

// One-digit days and months are padded, and dots, slashes and hyphens all work as separators. A
// value stays untouched when it is no real date (31.02.2018), has a two-digit year, repeats a
// separator or has other text around the date.
INSTANTIATE_TEST_SUITE_P(Cases, ChartValueRule,
                         ::testing::Values(ValueCase{"01.07.2018", "2018-07-01"},
                                           ValueCase{"31/12/1999", "1999-12-31"},
                                           ValueCase{"1-7-2018", "2018-07-01"},
                                           ValueCase{"12345678901", "12345678901"},
                                           ValueCase{"31.02.2018", "31.02.2018"}, ValueCase{"3,5", "3,5"},
                                           ValueCase{"01.07.18", "01.07.18"}, ValueCase{"", ""},
                                           ValueCase{"01..07.2018", "01..07.2018"},
                                           ValueCase{"Ali 01.07.2018", "Ali 01.07.2018"}));

// Through the dispatcher, with the sibling program's Windows paths.
class ChartXmlCommandTest : public test::DispatcherFixture {
protected:
    // The base set-up comes first, because the installation works on the module held by that
    // fixture.
    void SetUp() override {
        DispatcherFixture::SetUp();
        InstallTransferDocuments(*fModule);
        fRegistered << QStringLiteral("CmdFillXML");
    }
};

TEST_F(ChartXmlCommandTest, WritesTheTargetFromTheCommandFile) {
    fDir.write("C/Zent/chart.txt", chart({"AD"}, {{"Ayşe"}, {"Can"}}));
    // The path C:\Zent maps to C/Zent below the test folder. The blanks around the HedefDosya
    // value must be trimmed, or the file would not turn up under the name read below.
    commandFile("[XMLDoldur]\r\nKaynakDosya=C:\\Zent\\chart.txt\r\nHedefDosya= C:\\Zent\\out.xml \r\n");
    run();
    EXPECT_TRUE(balloons().isEmpty());
    EXPECT_EQ(parse(fDir / "C/Zent/out.xml").persons.size(), 2u);
}

TEST_F(ChartXmlCommandTest, ReportsAsErrorBalloon) {
    commandFile("[XMLDoldur]\r\nKaynakDosya=C:\\Zent\\none.txt\r\nHedefDosya=C:\\Zent\\out.xml\r\n");
    run();
    // The balloon shows the Windows path from the command file, not the native path it maps to.
    EXPECT_EQ(balloons(), QStringList{error(QStringLiteral("Dosya bulunamadı (C:\\Zent\\none.txt) !"))});
}

} // namespace
} // namespace telvaran
