/*
 * Checks how one line of a definition or data file becomes a list of items, and how the bytes of
 * such a file become lines of text. Two parameterised suites feed the same kind of case to two
 * splitters with different rules: one for template lines, where blanks separate items, and one for
 * chart lines, where only semicolons do. A third suite writes raw bytes to a temporary file and
 * reads them back, with a byte order mark or a given code page deciding the decoding.
 */
#include "documents/CellDefinitionSplitter.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

using Items = std::vector<std::string>;

// Shared by both splitter suites. The name becomes the suffix of the gtest name, so it may hold
// only letters, digits and underscores and must be unique within its suite.
struct SplitCase {
    const char* name;
    std::string line;
    Items expected;
};

class TemplateLineSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TemplateLineSplit, GivesItemsByPosition) {
    EXPECT_EQ(SplitCellDefinition(std::string_view(GetParam().line)), GetParam().expected);
}

// In the doubled-quote case the item """" is an opening quote, a doubled one that stands for a
// single quote, and a closing quote, so it gives one quote character. A closing quote also ends
// its item without a separator: "ab"cd gives ab and then cd.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateLineSplit,
    ::testing::Values(SplitCase{"QuotedTextKeepsBlanks",
                                "1;A:C;1;Center;#FF0000;#FFFF00;Arial;5;14;S;\"Toplam Tutar\";#000000;Ince;",
                                {"1", "A:C", "1", "Center", "#FF0000", "#FFFF00", "Arial", "5", "14", "S",
                                 "Toplam Tutar", "#000000", "Ince"}},
                      // Unquoted, the blank ends the value and every later item moves one place on.
                      SplitCase{"UnquotedBlankEndsItem",
                                "1;A:C;1;Center;#FF0000;#FFFF00;Arial;5;14;S;Toplam Tutar;#000000;Ince;",
                                {"1", "A:C", "1", "Center", "#FF0000", "#FFFF00", "Arial", "5", "14", "S",
                                 "Toplam", "Tutar", "#000000", "Ince"}},
                      SplitCase{"DoubledQuoteInsideQuotes", "\"a\"\"b\";\"\"\"\";\"\"", {"a\"b", "\"", ""}},
                      SplitCase{"EmptyItemsBetweenSeparators", "a;;b", {"a", "", "b"}},
                      // One closing ";" is dropped; a second one leaves an empty last item.
                      SplitCase{"SeparatorAtEndAfterClosingOne", "a;b;;", {"a", "b", ""}},
                      SplitCase{"OnlyClosingSeparator", ";", {}}, SplitCase{"EmptyLine", "", {}},
                      SplitCase{"BlanksAroundItemsSkipped", " \t a ;  b\t;c", {"a", "b", "c"}},
                      SplitCase{"SeparatorAndBlanksConsumedTogether", "a; ;b", {"a", "", "b"}},
                      SplitCase{"UnclosedQuoteRunsToEnd", "a;\"b;c", {"a", "b;c"}},
                      SplitCase{"QuotedItemFollowedByText", "\"ab\"cd;e", {"ab", "cd", "e"}},
                      SplitCase{"TurkishTextUntouched",
                                "Sayfa Şöğüİı;\"Çalışan Adı\"",
                                {"Sayfa", "Şöğüİı", "Çalışan Adı"}}),
    [](const auto& info) { return std::string(info.param.name); });

class ChartLineSplit : public ::testing::TestWithParam<SplitCase> {};

// Unlike a template line, a chart line keeps its blanks, and a semicolon at the end does open an
// empty last item: "a;" gives two items here, but "a;b;;" gives only three in the template suite.
TEST_P(ChartLineSplit, SplitsAtSemicolonsOnly) {
    EXPECT_EQ(SplitAtSemicolons(std::string_view(GetParam().line)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartLineSplit,
    ::testing::Values(SplitCase{"BlanksBelongToItems", " a ; b c", {" a ", " b c"}},
                      SplitCase{"QuotedWithSeparatorInside", "1;A;\"x;y\"\"z\"", {"1", "A", "x;y\"z"}},
                      SplitCase{"EmptyItems", ";;a", {"", "", "a"}},
                      SplitCase{"SeparatorAtEndGivesEmptyItem", "a;", {"a", ""}},
                      SplitCase{"EmptyLine", "", {}},
                      SplitCase{"ControlCharactersKept", "a\tb;c", {"a\tb", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The Qt overloads have to follow the same rules as the byte versions, including the dropped
// closing separator and the kept blanks.
TEST(CellDefinitionSplitterQt, QtOverloadsMatch) {
    EXPECT_EQ(SplitCellDefinition(QStringLiteral("Ş;\"İ ı\";")),
              (QStringList{QStringLiteral("Ş"), QStringLiteral("İ ı")}));
    EXPECT_EQ(SplitAtSemicolons(QStringLiteral(" Ş ;ı")),
              (QStringList{QStringLiteral(" Ş "), QStringLiteral("ı")}));
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    // Used only when the bytes carry no mark; the two marked cases pass Cp1254 and must decode by
    // their mark all the same.
    CodePage ansi;
};

class DataFileDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DataFileDecoding, ByMarkElseAnsiPage) {
    test::TempDir dir;
    const auto file = dir.write("data.txt", GetParam().bytes);
    const auto lines = ReadDataFileLines(file.string(), GetParam().ansi);
    ASSERT_TRUE(lines.has_value());
    // One expected result serves all cases: the blank line in the middle stays as an empty item,
    // while a line break at the very end adds no fourth line.
    EXPECT_EQ(*lines, (Items{"1;A;1;Şİ;", "", "2;B"}));
}

// The literals are cut into pieces on purpose: "\xBF" directly followed by "1" would read as one
// longer hex escape, and "\0" followed by "2" as an octal one. The UTF-16 case passes its length
// of 34 because the text is full of zero bytes, and a plain C string would stop at the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileDecoding,
    ::testing::Values(DecodeCase{"Utf8Mark",
                                 "\xEF\xBB\xBF"
                                 "1;A;1;\xC5\x9E\xC4\xB0;\r\n\r\n2;B\r\n",
                                 CodePage::Cp1254},
                      DecodeCase{"Utf16LEMark",
                                 std::string("\xFF\xFE"
                                             "1\0;\0A\0;\0"
                                             "1\0;\0\x5E\x01\x30\x01;\0\r\0\n\0\r\0\n\0"
                                             "2\0;\0B\0",
                                             34),
                                 CodePage::Cp1254},
                      DecodeCase{"AnsiPage1254", "1;A;1;\xDE\xDD;\n\n2;B\n", CodePage::Cp1254},
                      DecodeCase{"AnsiPage857", "1;A;1;\x9E\x98;\r\n\r\n2;B", CodePage::Cp857}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be found gives no value at all, so callers can tell it from a file without
// lines.
TEST(DataFileDecoding, MissingFileGivesNothing) {
    test::TempDir dir;
    EXPECT_FALSE(ReadDataFileLines((dir / "none.txt").string(), CodePage::Cp1254).has_value());
}

} // namespace
} // namespace telvaran
