/*
 * Checks the XML that a template, a workbook and an optional translation file produce together.
 * One workbook is made for the whole suite, while each test gets its own temporary folder and
 * connection. The workbook tests go through build, which numbers the template rows, saves
 * translations if given, runs the builder from Start to Finish and returns the XML as text, or a
 * short text naming the failure. The last tests check element names alone, without a workbook.
 */
#include "documents/TransferBuilder.h"

#include "WorkbookMaker.h"
#include "documents/ExcelConnection.h"
#include "documents/TemplateDesignerModel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

using test::Sheet;

// parent is the Order of the enclosing section, -1 at the top level. RecId stays 0 here, since
// build or loading the file numbers the rows.
TemplateRow section(int order, const char* name, int parent) {
    return {order, QString::fromUtf8(name), {}, {}, true, parent, 0};
}
TemplateRow field(int order, const char* name, const char* mapping, int parent) {
    return {order, {}, QString::fromUtf8(name), QString::fromUtf8(mapping), false, parent, 0};
}

// A top-level section A with the key, two plain fields, a padded name and a translated field,
// then the repeated section C@ holding D, which holds the child sheet's field E.
std::vector<TemplateRow> exampleTemplate() {
    return {section(1, "A", -1),          field(2, "Id", "Ana$.Id", 1),    field(3, "B", "Ana$.B", 1),
            field(4, "Pp1", "Ana$.P", 1), field(5, "T", "Ana$.T", 1),      section(6, "C@", 1),
            section(7, "D", 6),           field(8, "E", "Alt Sayfa$.E", 7)};
}

class TransferBuilderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Id 1 has three child rows with one of Id 3 between them, so the matching rows must be
        // gathered from the whole sheet and keep its order. Ids 2 and 4 have none.
        const std::vector<Sheet> sheets{
            {QStringLiteral("Ana"),
             {{"Id", "B", "P", "T"},
              {1, "X", 7, "E"},
              {2, "Y & Ş", 8, "H"},
              {3, "Z", 9, "Z"},
              {4, "W", 10, "K"}}},
            {QStringLiteral("Alt Sayfa"), {{"Id", "E"}, {1, "e1"}, {3, "e4"}, {1, "e2"}, {1, "e3"}}}};
        workbook.Make(sheets);
    }
    static void TearDownTestSuite() {
        workbook.Release();
    }
    void SetUp() override {
        REQUIRE_SUITE_WORKBOOK(workbook);
        connection.SetConnectionStringExcel(workbook.pathText());
    }

    // The whole build; the XML text, or the status when the build could not start.
    std::string build(std::vector<TemplateRow> rows, const std::vector<ValueRow>& values = {}) {
        // A ValueRow finds its template row through RecId, here the position counted from 1: T at
        // index 4 gets 5. The vector is a copy, so the caller's rows keep their numbers.
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].RecId = static_cast<int>(i) + 1;
        const QString valuesFile = QString::fromStdString((local / "Sablon.Val").string());
        // Without values the file is left as it is: a Sablon.Val that the test saved in this
        // folder beforehand is still picked up.
        if (!values.empty()) {
            // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
            EXPECT_TRUE(SaveValues(valuesFile, values, CodePage::Cp1254));
        }
        TransferBuilder builder(connection, valuesFile, CodePage::Cp1254);
        const auto status = builder.Start(rows);
        if (status != TransferBuilder::Status::Ok)
            return "status " + std::to_string(static_cast<int>(status));
        for (int i = 0; i < builder.MainRowCount(); ++i)
            builder.BuildRow(i);
        builder.Finish();
        // bytes is empty when a name can't be an XML element; badName then says which.
        const TransferXml xml = TransferXmlBytes(builder.Tree());
        return xml.bytes ? *xml.bytes : "bad name " + xml.badName.toStdString();
    }

    static test::SuiteWorkbook workbook;
    test::TempDir local;
    ExcelConnection connection;
};

test::SuiteWorkbook TransferBuilderTest::workbook;

TEST_F(TransferBuilderTest, RepeatedSectionPerChildRowTranslationsAndPadding) {
    // Row 5 of the template is T: H becomes "?" and Z empty, both left out; E becomes "Evet".
    const std::vector<ValueRow> values{{5, QStringLiteral("H"), QStringLiteral("?")},
                                       {5, QStringLiteral("Z"), QString()},
                                       {5, QStringLiteral("E"), QStringLiteral("Evet")},
                                       {4, QStringLiteral("K"), QStringLiteral("other row")}};
    // Each field becomes an element with one attribute of the same name. In the last row K stays,
    // because its translation belongs to RecId 4, the padded field, and T is RecId 5. The bytes
    // are in code page 1254, so Ş comes out as DE.
    EXPECT_EQ(build(exampleTemplate(), values), "<?xml version=\"1.0\" encoding=\"Windows-1254\"?>\n"
                                                "<Personeller>\n"
                                                "  <A>\n"
                                                "    <Id Id=\"1\"/>\n"
                                                "    <B B=\"X\"/>\n"
                                                "    <Pp001 Pp001=\"7\"/>\n"
                                                "    <T T=\"Evet\"/>\n"
                                                "    <C>\n"
                                                "      <D>\n"
                                                "        <E E=\"e1\"/>\n"
                                                "      </D>\n"
                                                "      <D>\n"
                                                "        <E E=\"e2\"/>\n"
                                                "      </D>\n"
                                                "      <D>\n"
                                                "        <E E=\"e3\"/>\n"
                                                "      </D>\n"
                                                "    </C>\n"
                                                "  </A>\n"
                                                // No child rows: C still holds one D, without child fields.
                                                "  <A>\n"
                                                "    <Id Id=\"2\"/>\n"
                                                "    <B B=\"Y &amp; \xDE\"/>\n"
                                                "    <Pp001 Pp001=\"8\"/>\n"
                                                "    <C>\n"
                                                "      <D D=\"\"/>\n"
                                                "    </C>\n"
                                                "  </A>\n"
                                                "  <A>\n"
                                                "    <Id Id=\"3\"/>\n"
                                                "    <B B=\"Z\"/>\n"
                                                "    <Pp001 Pp001=\"9\"/>\n"
                                                "    <C>\n"
                                                "      <D>\n"
                                                "        <E E=\"e4\"/>\n"
                                                "      </D>\n"
                                                "    </C>\n"
                                                "  </A>\n"
                                                "  <A>\n"
                                                "    <Id Id=\"4\"/>\n"
                                                "    <B B=\"W\"/>\n"
                                                "    <Pp001 Pp001=\"10\"/>\n"
                                                "    <T T=\"K\"/>\n"
                                                "    <C>\n"
                                                "      <D D=\"\"/>\n"
                                                "    </C>\n"
                                                "  </A>\n"
                                                "</Personeller>\n");
}

// Rows added in the designer keep their own translations through saving and reloading, also when
// their order puts them elsewhere in the file.
TEST_F(TransferBuilderTest, TranslationsOfNewDesignerRowsReachTheXml) {
    const QString templateFile = QString::fromStdString((local / "Sablon.Tpl").string());
    ASSERT_TRUE(SaveTemplate(templateFile,
                             {section(1, "A", -1), field(2, "Id", "Ana$.Id", 1), field(3, "B", "Ana$.B", 1)},
                             CodePage::Cp1254));
    TemplateDesignerModel model;
    model.Rows = LoadTemplate(templateFile, CodePage::Cp1254).value();
    model.Append();
    // The right side is complete before the assignment, so the RecId that Append gave the row is
    // read first and kept.
    model.Rows.back() = {5,     {}, QStringLiteral("T"),    QStringLiteral("Ana$.T"),
                         false, 1,  model.Rows.back().RecId};
    model.Append();
    model.Rows.back() = {4,     {}, QStringLiteral("P"),    QStringLiteral("Ana$.P"),
                         false, 1,  model.Rows.back().RecId};
    // P was appended last but has Order 4, so it moves to index 3 and T, with Order 5, to index 4.
    SortByOrder(model.Rows);
    // What the value dialog writes for each of them.
    const QString valuesFile = ValuesFileName(templateFile);
    std::vector<ValueRow> values;
    values =
        ReplaceRowValues(values, model.Rows[4].RecId, {{0, QStringLiteral("E"), QStringLiteral("Evet")}});
    // Takes the list from the call before, so the translations of both rows end up in it.
    values =
        ReplaceRowValues(values, model.Rows[3].RecId, {{0, QStringLiteral("7"), QStringLiteral("Yedi")}});
    ASSERT_TRUE(SaveValues(valuesFile, values, CodePage::Cp1254));
    // The values file already holds the ids that the rows have in the model. Reloading numbers the
    // rows by place, P 4 and T 5, although T was appended first, and the translations must still
    // meet their rows.
    ASSERT_EQ(model.Save(templateFile, CodePage::Cp1254), QString());

    // No values are passed, so build leaves the saved Sablon.Val in place and reads it.
    const std::string xml = build(LoadTemplate(templateFile, CodePage::Cp1254).value());
    EXPECT_NE(
        xml.find(
            "  <A>\n    <Id Id=\"1\"/>\n    <B B=\"X\"/>\n    <P P=\"Yedi\"/>\n    <T T=\"Evet\"/>\n  </A>"),
        std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<P P=\"8\"/>\n    <T T=\"H\"/>"), std::string::npos) << xml;
}

TEST_F(TransferBuilderTest, TemplateOrderDecidesNotFileOrder) {
    std::vector<TemplateRow> rows = exampleTemplate();
    // B and Pp1 change places, then A and E, so the top section comes last in the vector. The
    // parents still fit, since ParentId holds an Order and not a position.
    std::swap(rows[2], rows[3]);
    std::swap(rows[0], rows[7]);
    // Without the translation file every value stays.
    const std::string xml = build(rows);
    EXPECT_NE(
        xml.find("<A>\n    <Id Id=\"1\"/>\n    <B B=\"X\"/>\n    <Pp001 Pp001=\"7\"/>\n    <T T=\"E\"/>"),
        std::string::npos)
        << xml;
}

TEST_F(TransferBuilderTest, UnmappedAndUnknownColumnsAddNothing) {
    // Three ways to get no value: N has no mapping, U names a column that Ana lacks, V a sheet
    // that doesn't exist. The searched text runs from Id to the closing tag, so an extra element
    // would break the match.
    const std::string xml = build({section(1, "A", -1), field(2, "Id", "Ana$.Id", 1), field(3, "N", "", 1),
                                   field(4, "U", "Ana$.Yok", 1), field(5, "V", "Yok$.V", 1)});
    EXPECT_NE(xml.find("  <A>\n    <Id Id=\"1\"/>\n  </A>\n  <A>\n    <Id Id=\"2\"/>"), std::string::npos)
        << xml;
}

TEST_F(TransferBuilderTest, BuildsThatCannotStart) {
    std::vector<TemplateRow> noMain = exampleTemplate();
    // This row names the main sheet. B is still mapped to Ana, but the builder doesn't fall back
    // on it.
    noMain[1].DstFieldName.clear();
    EXPECT_EQ(build(noMain), "status 1");
    EXPECT_EQ(build({section(1, "A", -1)}), "status 1");
    std::vector<TemplateRow> unknownSheet = exampleTemplate();
    // Status 2 covers a main sheet that isn't found as well as a file that can't be read as a
    // workbook.
    unknownSheet[1].DstFieldName = QStringLiteral("Yok$.Id");
    EXPECT_EQ(build(unknownSheet), "status 2");
    connection.SetConnectionStringExcel(QString::fromStdString(local.write("bozuk.xls", "x").string()));
    EXPECT_EQ(build(exampleTemplate()), "status 2");
}

TEST_F(TransferBuilderTest, NameThatXmlCannotHoldIsNamed) {
    // The builder itself accepts the name; the space is found when the tree is turned into bytes.
    EXPECT_EQ(build({section(1, "A", -1), field(2, "Id", "Ana$.Id", 1), field(3, "Bad Name", "Ana$.B", 1)}),
              "bad name Bad Name");
}

struct NameCase {
    const char* node;
    const char* element;
};

class TransferElementNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(TransferElementNames, PaddedAndWithoutRepeatMark) {
    EXPECT_EQ(TransferElementName(QString::fromUtf8(GetParam().node)), QString::fromUtf8(GetParam().element));
}

// Certain two-letter prefixes get their number padded to three digits: Pp1 becomes Pp001, Pn
// without digits Pn000, and longer numbers stay whole. The mark @ is dropped and doesn't disturb
// the padding, as Yp1@ shows. Px1 and pp1 stay as they are, so both the letters and their case
// matter.
INSTANTIATE_TEST_SUITE_P(Cases, TransferElementNames,
                         ::testing::Values(NameCase{"Pp1", "Pp001"}, NameCase{"Ya12", "Ya012"},
                                           NameCase{"Pg12345", "Pg12345"}, NameCase{"Pn", "Pn000"},
                                           NameCase{"Pa123", "Pa123"}, NameCase{"Yp1@", "Yp001"},
                                           NameCase{"Yn9", "Yn009"}, NameCase{"C@", "C"},
                                           NameCase{"Px1", "Px1"}, NameCase{"pp1", "pp1"},
                                           NameCase{"Adres", "Adres"}));

} // namespace
} // namespace telvaran
