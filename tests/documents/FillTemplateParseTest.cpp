/*
 * Checks the text side of a fill, with no office and no files: a line is split into items, the
 * items become a cell write, and title rows and paths are derived from key values. The cell tests
 * go through the splitter and the parser together, so they pin how quoting and item positions
 * affect each attribute. Tables of named cases cover value preparation and path choice. The
 * results show where a bad item rejects the whole cell and where it merely leaves one attribute
 * unset.
 */
#include "documents/CellDefinitionSplitter.h"
#include "documents/FillTemplate.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// A rejected line fails the test with the line as message, and the default cell lets the caller's
// checks go on instead of reading an empty optional.
TCellWrite parsed(const char* line) {
    const auto cell = ParseCellDefinition(SplitCellDefinition(QString::fromUtf8(line)));
    EXPECT_TRUE(cell) << line;
    return cell.value_or(TCellWrite{});
}

TEST(CellDefinition, QuotedTextWithEveryFormat) {
    const TCellWrite cell =
        parsed("1;A:C;1;Center;#FF0000;#FFFF00;Arial;5;14;S;\"Toplam Tutar\";#000000;Ince;");
    // Columns and rows are 1-based in the line and 0-based in the cell: A:C becomes 0 to 2 and row
    // 1 becomes 0.
    EXPECT_EQ(cell.column1, 0);
    EXPECT_EQ(cell.column2, 2);
    EXPECT_EQ(cell.row1, 0);
    EXPECT_EQ(cell.row2, 0);
    EXPECT_TRUE(cell.merge);
    EXPECT_EQ(cell.align, THorizontalAlign::Center);
    EXPECT_EQ(cell.fontColor, 0xFF0000);
    EXPECT_EQ(cell.fillColor, 0xFFFF00);
    EXPECT_EQ(cell.fontName, QStringLiteral("Arial"));
    // The style is a sum of flags: the run test finds 5 as bold and underlined without italic, and
    // 2 as italic.
    EXPECT_EQ(cell.fontStyle, 5);
    EXPECT_EQ(cell.fontSize, 14);
    EXPECT_EQ(cell.value, QStringLiteral("Toplam Tutar"));
    EXPECT_TRUE(cell.borders);
    EXPECT_EQ(cell.borderColor, 0);
    EXPECT_FALSE(cell.borderThick);
    EXPECT_TRUE(cell.numberFormat.isEmpty());
}

TEST(CellDefinition, UnquotedTextShiftsTheLaterItems) {
    const TCellWrite cell = parsed("1;A:C;1;Center;#FF0000;#FFFF00;Arial;5;14;S;Toplam Tutar;#000000;Ince;");
    // A blank ends an unquoted item, so the value keeps its first word and what follows moves one
    // place to the right.
    EXPECT_EQ(cell.value, QStringLiteral("Toplam"));
    // "Tutar" is the border colour (not 7 characters: ignored), "#000000" the weight (thick).
    EXPECT_FALSE(cell.borderColor);
    // An ignored colour still leaves borders on, because the items after the value are present.
    EXPECT_TRUE(cell.borders);
    EXPECT_TRUE(cell.borderThick);
    EXPECT_EQ(cell.numberFormat, QStringLiteral("Ince"));
}

struct ValueCase {
    const char* name;
    const char* line;
    const char* value;
    bool borders;
    bool thick;
    const char* format;
};

class CellValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CellValue, IsPreparedForTheSheet) {
    const TCellWrite cell = parsed(GetParam().line);
    EXPECT_EQ(cell.value, QString::fromUtf8(GetParam().value));
    EXPECT_EQ(cell.borders, GetParam().borders);
    EXPECT_EQ(cell.borderThick, GetParam().thick);
    EXPECT_EQ(cell.numberFormat, QString::fromUtf8(GetParam().format));
}

// With type T a ten-character date swaps day and month, so 05.03.2018 becomes 03/05/2018, while
// 5.3.2018 has eight characters and stays. For borders, a weight item that is present but empty
// gives thick, and a colour with no weight item after it gives thin.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellValue,
    ::testing::Values(
        ValueCase{"DateTurnsToMonthFirst", "1;B;2;;;;;;;T;05.03.2018", "03/05/2018", false, false, ""},
        ValueCase{"DateOfOtherLengthStays", "1;B;2;;;;;;;T;5.3.2018", "5.3.2018", false, false, ""},
        ValueCase{"NoDateTypeKeepsTheText", "1;B;2;;;;;;;S;05.03.2018", "05.03.2018", false, false, ""},
        ValueCase{"Formula", "1;B;10;;;;;;;S;=SUM(B1:B9)", "=SUM(B1:B9)", false, false, ""},
        ValueCase{"EmptyWeightIsThick", "1;B;2;;;;;;;S;x;;;", "x", true, true, ""},
        ValueCase{"ColourAloneIsThin", "1;B;2;;;;;;;S;x;#0000FF", "x", true, false, ""},
        ValueCase{"NumberFormatUnquoted", "1;C;3;;;;;;;S;1234.5;;Ince;\"#,##0.00\"", "1234.5", true, false,
                  "#,##0.00"},
        ValueCase{"NoValueItem", "1;C;3;Left;;;;;;S", "", false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellDefinition, RangesAndUnreadableItems) {
    const TCellWrite range = parsed("Liste;B:D;5:7;;;;;;;;");
    EXPECT_EQ(range.column1, 1);
    EXPECT_EQ(range.column2, 3);
    EXPECT_EQ(range.row1, 4);
    EXPECT_EQ(range.row2, 6);
    EXPECT_TRUE(range.merge);
    // A single cell is not a merge, and neither is a two-letter column: AA is one column, 1*26 + 1
    // - 1 = 26 counted from 0.
    EXPECT_FALSE(parsed("1;A;1;;;;;;;;x").merge);
    EXPECT_FALSE(parsed("1;AA;1;;;;;;;;x").merge);
    EXPECT_EQ(parsed("1;AA;1;;;;;;;;x").column1, 26);

    // These four reject the whole cell: a column that is no letter, row 0 although rows start at
    // 1, a colour of the right length with non-hex digits, and a font style that is no number.
    EXPECT_FALSE(ParseCellDefinition(SplitCellDefinition(QStringLiteral("1;1;1;;;;;;;;x"))));
    EXPECT_FALSE(ParseCellDefinition(SplitCellDefinition(QStringLiteral("1;A;0;;;;;;;;x"))));
    EXPECT_FALSE(ParseCellDefinition(SplitCellDefinition(QStringLiteral("1;A;1;;#GGGGGG;;;;;;x"))));
    EXPECT_FALSE(ParseCellDefinition(SplitCellDefinition(QStringLiteral("1;A;1;;;;;bold;;;x"))));
    // A colour of another length, a size of 0 and an unknown alignment leave the attribute.
    const TCellWrite loose = parsed("1;A;1;Middle;#FFF;#12345;;;0;;x");
    EXPECT_FALSE(loose.align);
    EXPECT_FALSE(loose.fontColor);
    EXPECT_FALSE(loose.fillColor);
    EXPECT_FALSE(loose.fontSize);
}

TEST(TitleRows, OneRowOrTwo) {
    // Title rows stay 1-based, unlike cell rows. A single number serves as both first and last
    // row, and a reversed pair is refused.
    EXPECT_EQ(ParseTitleRows(QStringLiteral("3")), (std::pair{3, 3}));
    EXPECT_EQ(ParseTitleRows(QStringLiteral("1:2")), (std::pair{1, 2}));
    EXPECT_FALSE(ParseTitleRows(QString()));
    EXPECT_FALSE(ParseTitleRows(QStringLiteral("a:b")));
    EXPECT_FALSE(ParseTitleRows(QStringLiteral("3:1")));
}

struct PathCase {
    const char* name;
    const char* sablon;
    const char* kayit;
    const char* kaynak;
    const char* templateFile;
    const char* destination;
    const char* source;
};

class FillTplPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(FillTplPaths, FollowTheRunVariant) {
    TFillTplKeys keys;
    keys.SablonDosya = QString::fromUtf8(GetParam().sablon);
    keys.KayitDosya = QString::fromUtf8(GetParam().kayit);
    keys.KaynakDosya = QString::fromUtf8(GetParam().kaynak);
    TFillTplEnvironment environment;
    // The three folders lie on different drives, so each expected path shows which folder it was
    // derived from.
    environment.srcPathZent = QStringLiteral("D:\\Zent");
    environment.templateBase = QStringLiteral("E:\\Muhasebe\\Veri");
    environment.tempFolder = QStringLiteral("C:\\ZentTemp");
    const TFillTplPaths paths = ResolveFillTplPaths(keys, environment);
    EXPECT_EQ(paths.templateFile, QString::fromUtf8(GetParam().templateFile));
    EXPECT_EQ(paths.destination, QString::fromUtf8(GetParam().destination));
    EXPECT_EQ(paths.source, QString::fromUtf8(GetParam().source));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillTplPaths,
    ::testing::Values(PathCase{"TemplateAndDestination", "Mizan", "F:\\Cikti\\mizan.xls", "F:\\v.txt",
                               "E:\\Zent\\HTM\\Mizan.DOS", "F:\\Cikti\\mizan.xls", "F:\\v.txt"},
                      PathCase{"TemplateToTemp", "Mizan", "", "F:\\v.txt", "E:\\Zent\\HTM\\Mizan.DOS",
                               "C:\\ZentTemp\\Mizan.XLS", "F:\\v.txt"},
                      PathCase{"BlankToDestination", "", "F:\\a.xls", "F:\\v.txt", "", "F:\\a.xls",
                               "F:\\v.txt"},
                      PathCase{"BlankToTempByDataName", "", "", "F:\\Veri\\liste.txt", "",
                               "C:\\ZentTemp\\liste.XLS", "F:\\Veri\\liste.txt"},
                      PathCase{"BackslashMeansTheSuitesDrive", "", "\\Cikti\\a.xls", "\\Veri\\v.txt", "",
                               "D:\\Cikti\\a.xls", "D:\\Veri\\v.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A program folder on no mapped drive and the system's temporary folder are native paths: the
// template and the output get native names, never a "\" inside a file name.
TEST(FillTplPathsNative, JoinInTheFoldersOwnForm) {
    TFillTplKeys keys;
    keys.SablonDosya = QStringLiteral("Mizan");
    keys.KaynakDosya = QStringLiteral("F:\\v.txt");
    TFillTplEnvironment environment;
    environment.srcPathZent = QStringLiteral("D:\\Zent");
    environment.templateBase = QStringLiteral("/opt/muhasebe/Telvaran");
    environment.tempFolder = QStringLiteral("/tmp");
    const TFillTplPaths paths = ResolveFillTplPaths(keys, environment);
    // A native base has no drive letter to keep, so the template folder hangs from the root.
    EXPECT_EQ(paths.templateFile, QStringLiteral("/Zent/HTM/Mizan.DOS"));
    EXPECT_EQ(paths.destination, QStringLiteral("/tmp/Mizan.XLS"));
}

} // namespace
} // namespace telvaran
