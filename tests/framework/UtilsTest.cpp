/*
 * Checks the general helpers for numbers, dates, trimming, month names, list access and message
 * patterns, mostly with tables of inputs and expected results. Tests that depend on the date and
 * time separators run in a fixture, because those are shared by the whole process; the others use
 * plain tests. Much of the weight lies on the edges: null variants, empty text, indexes outside a
 * list and values just past a limit.
 */
#include "framework/Utils.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace telvaran;

namespace {

QString q(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Separators are process-wide; each test sets its own and restores the previous ones.
class SeparatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fDate = FormatSettings::dateSeparator();
        fTime = FormatSettings::timeSeparator();
    }
    // Restoring here rather than at the end of a test body also covers a body that is left early
    // by a fatal assertion.
    void TearDown() override { FormatSettings::setSeparators(fDate, fTime); }

private:
    QChar fDate, fTime;
};

} // namespace

// Decimal text must fit a signed 32-bit integer: 2147483647 passes and 2147483648 fails.
// Hexadecimal, written with $ or 0x, may fill all 32 bits, so 0XFFFFFFFF passes and $100000000
// fails. A sign goes before the prefix, as in "-$10". Leading blanks are accepted, but a leading
// tab, a trailing blank and digits of other scripts are not.
TEST(IsNumeric, Table) {
    const struct {
        const char16_t* text;
        bool expected;
    } rows[] = {
        {u"0", true},
        {u"123", true},
        {u"-123", true},
        {u"+7", true},
        {u"  42", true},
        {u"2147483647", true},
        {u"-2147483648", true},
        {u"2147483648", false},
        {u"-2147483649", false},
        {u"99999999999999999999", false},
        {u"$1F", true},
        {u"0x1f", true},
        {u"0XFFFFFFFF", true},
        {u"$100000000", false},
        {u"-$10", true},
        {u"$", false},
        {u"0x", false},
        {u"$G", false},
        {u"12a", false},
        {u"", false},
        {u" ", false},
        {u"-", false},
        {u"42 ", false},
        {u"4 2", false},
        {u"1.5", false},
        {u"١٢", false},
        {u"\t42", false},
        {u"--1", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsNumeric(q(row.text)), row.expected) << q(row.text).toStdString();
}

// The separator is set to a dot, yet slash, dash and blank pass too. The order is day, month,
// year, or year first when that is how the text begins: "2024.05.31" passes and "2024.31.05"
// fails. Two parts are enough, as in "31.05", but one is not. The day must exist in its month, so
// 29.02 passes for 2024 and fails for 2023. Text with a time after the date is refused.
TEST_F(SeparatorsTest, IsDateTimeAcceptsAnySeparator) {
    FormatSettings::setSeparators(u'.', u':');
    const struct {
        const char16_t* text;
        bool expected;
    } rows[] = {
        {u"31.12.2024", true},   {u"31/12/2024", true},
        {u"31-12-24", true},     {u"1 2 2024", true},
        {u"29.02.2024", true},   {u"29.02.2023", false},
        {u"31.04.2024", false},  {u"13.13.2024", false},
        {u"0.1.2024", false},    {u"2024.05.31", true},
        {u"2024.31.05", false},  {u"31.05", true},
        {u"31.13", false},       {u"", false},
        {u"2024", false},        {u"31..12.2024", false},
        {u"31.12.2024 ", false}, {u"31.12.2024 10:30", false},
        {u"1.1.0", true},        {u"31.12.12345", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsDateTime(q(row.text)), row.expected) << q(row.text).toStdString();
}

// Text made up of whitespace alone gives an empty string, while text with other content keeps its
// outer blanks. The second case is a null variant that still has the string type. The number 0 is
// a value, not a blank, and gives "0".
TEST(VarToTrimmedStr, NullBlankAndText) {
    EXPECT_TRUE(VarToTrimmedStr(QVariant()).isEmpty());
    EXPECT_TRUE(VarToTrimmedStr(QVariant(QMetaType::fromType<QString>())).isEmpty());
    EXPECT_TRUE(VarToTrimmedStr(QVariant(QStringLiteral(" \t\r\n"))).isEmpty());
    EXPECT_EQ(VarToTrimmedStr(QVariant(QStringLiteral("  abc "))), QStringLiteral("  abc ")) << "not trimmed";
    EXPECT_EQ(VarToTrimmedStr(QVariant(42)), QStringLiteral("42"));
    EXPECT_EQ(VarToTrimmedStr(QVariant(0)), QStringLiteral("0"));
}

// The flag selects year first (true) or day first (false). In Qt formats MM is the month and mm
// the minute, so the case of these letters matters.
TEST_F(SeparatorsTest, DateTimeFormats) {
    FormatSettings::setSeparators(u'.', u':');
    EXPECT_EQ(GetDateTimeFormat(true), QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    EXPECT_EQ(GetDateTimeFormat(false), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // Changing the separators a second time shows that the formats follow the current setting and
    // are not fixed at first use.
    FormatSettings::setSeparators(u'-', u'.');
    EXPECT_EQ(GetDateTimeFormat(false), QStringLiteral("dd-MM-yyyy HH.mm.ss"));
    EXPECT_EQ(LongDateFormat(), QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(LongTimeFormat(), QStringLiteral("HH.mm.ss"));
    // The formats are Qt formats: they must render a date as the Turkish offices expect.
    const QDateTime moment(QDate(2024, 3, 7), QTime(9, 5, 2));
    EXPECT_EQ(moment.toString(GetDateTimeFormat(false)), QStringLiteral("07-03-2024 09.05.02"));
}

// Each call overwrites the process-wide separators, hence the fixture. The Finnish row has a dot
// for both, so the time separator can't be taken for a colon.
TEST_F(SeparatorsTest, InitFromLocale) {
    const struct {
        const char* locale;
        char16_t date, time;
    } rows[] = {{"tr_TR", u'.', u':'}, {"en_US", u'/', u':'}, {"sv_SE", u'-', u':'}, {"fi_FI", u'.', u'.'}};
    for (const auto& row : rows) {
        FormatSettings::initFromLocale(QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(FormatSettings::dateSeparator(), QChar(row.date)) << row.locale;
        EXPECT_EQ(FormatSettings::timeSeparator(), QChar(row.time)) << row.locale;
    }
}

// Codes 1, 9, 31, 32 and 255 are stripped from the ends, but the no-break space, code 160, stays.
// Text made up of such characters alone comes back empty.
TEST(TrimAll, Ends) {
    EXPECT_EQ(TrimAll(q(u"\x01 \t abc def\x1F\u00FF ")), QStringLiteral("abc def"));
    EXPECT_EQ(TrimAll(q(u"\u00FFa\u00FFb\u00FF")), q(u"a\u00FFb")) << "inside characters stay";
    EXPECT_EQ(TrimAll(q(u"\u00A0x\u00A0")), q(u"\u00A0x\u00A0")) << "only codes up to 32 and 255";
    EXPECT_EQ(TrimAll(q(u" \u00FF\r\n")), QString());
    EXPECT_EQ(TrimAll(QString()), QString());
}

// Everything but the digits is replaced, one character at a time, by the whole replacement text:
// in "ab12ş" the a, the b and the ş each turn into "--", giving "----12--". An empty replacement
// simply removes them.
TEST(ReplaceInvalidChars, TextAndVariant) {
    EXPECT_EQ(ReplaceInvalidChars(QStringLiteral("1/2-2024"), QStringLiteral(".")),
              QStringLiteral("1.2.2024"));
    EXPECT_EQ(ReplaceInvalidChars(q(u"ab12ş"), QStringLiteral("--")), QStringLiteral("----12--"));
    EXPECT_EQ(ReplaceInvalidChars(QStringLiteral("a1"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ReplaceInvalidChars(QVariant(QStringLiteral("31/12/2024")), QStringLiteral(".")),
              QVariant(QStringLiteral("31.12.2024")));
    // A null variant stays null instead of turning into an empty string, so a missing value can
    // still be told from an empty one.
    EXPECT_TRUE(ReplaceInvalidChars(QVariant(), QStringLiteral(".")).isNull());
}

TEST(GetMonthName, AllMonthsAndOutside) {
    const char16_t* names[] = {u"Ocak",   u"Şubat",   u"Mart",  u"Nisan", u"Mayıs", u"Haziran",
                               u"Temmuz", u"Ağustos", u"Eylül", u"Ekim",  u"Kasım", u"Aralık"};
    // Months count from 1 and the array from 0, hence the shift by one.
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(GetMonthName(month), q(names[month - 1]));
    EXPECT_TRUE(GetMonthName(0).isEmpty());
    EXPECT_TRUE(GetMonthName(13).isEmpty());
    EXPECT_TRUE(GetMonthName(-1).isEmpty());
}

// Index 2 is one past the end of this two-item list: reading there gives an empty string, and
// writing neither appends nor grows the list. A negative index and a null list are tolerated in
// the same way.
TEST(ListItem, ReadWriteAndOutOfRange) {
    QStringList list{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(GetListItem(&list, 1), QStringLiteral("b"));
    EXPECT_TRUE(GetListItem(&list, 2).isEmpty());
    EXPECT_TRUE(GetListItem(&list, -1).isEmpty());
    EXPECT_TRUE(GetListItem(nullptr, 0).isEmpty());
    SetListItem(&list, 0, QStringLiteral("x"));
    SetListItem(&list, 2, QStringLiteral("y"));
    SetListItem(&list, -1, QStringLiteral("y"));
    SetListItem(nullptr, 0, QStringLiteral("y"));
    EXPECT_EQ(list, (QStringList{QStringLiteral("x"), QStringLiteral("b")}));
}

// Bars are filled from left to right, and inserted values are not searched again. With the single
// value "x|y", the pattern "| ve |" becomes "x|y ve |": the first bar takes the value and the
// second stays because no value is left.
TEST(FillPlaceholders, EachBarTakesTheNextValue) {
    struct Case {
        const char* pattern;
        QStringList values;
        const char* expected;
    };
    const Case cases[] = {
        {"Kaynak yol bulunamadı (|) !", {QStringLiteral("C:\\Zent")}, "Kaynak yol bulunamadı (C:\\Zent) !"},
        {"\"|\" dizini, \"|\" dizinine", {QStringLiteral("A"), QStringLiteral("B")}, "\"A\" dizini, \"B\" dizinine"},
        {"| ve |", {QStringLiteral("x|y")}, "x|y ve |"},   // a bar inside a value stays
        {"yok", {QStringLiteral("a")}, "yok"},
        {"| |", {}, "| |"},
    };
    // The patterns are narrow literals holding Turkish letters, so they are decoded as UTF-8 on
    // both sides.
    for (const Case& c : cases)
        EXPECT_EQ(telvaran::FillPlaceholders(QString::fromUtf8(c.pattern), c.values), QString::fromUtf8(c.expected))
            << c.pattern;
}
