/*
 * Checks how dates and numbers become text under different regional settings. The settings are set
 * either from a whole locale or one by one, and the formatting functions then read them from
 * process-wide state. The fixture saves the date and time separators, the decimal separator and
 * the date order before a test and restores them afterwards, so the order of the tests does not
 * matter.
 */
#include "framework/FormatSettings.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace telvaran;

namespace {

// The settings are process-wide; each test leaves them as it found them.
class RegionalTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        fDate = FormatSettings::dateSeparator();
        fTime = FormatSettings::timeSeparator();
        fDecimal = FormatSettings::decimalSeparator();
        fOrder = FormatSettings::dateOrder();
    }
    void TearDown() override {
        FormatSettings::setSeparators(fDate, fTime);
        FormatSettings::setDecimalSeparator(fDecimal);
        FormatSettings::setDateOrder(fOrder);
    }

private:
    QChar fDate, fTime, fDecimal;
    DateOrder fOrder = DateOrder::DayMonthYear;
};

// Dates and numbers as workbook cells are read as text, settled from the locale alone.
TEST_F(RegionalTextTest, DatesAndNumbersByLocale) {
    const QDateTime midnight(QDate(2024, 3, 7), QTime(0, 0));
    const QDateTime morning(QDate(2024, 3, 7), QTime(9, 5, 2));
    // The rows differ in date order, date separator, time separator and decimal separator. Day and
    // month have two digits and the year four in each of them; fi_FI is the one with a dot in the
    // time.
    const struct {
        const char* locale;
        const char16_t* shortDate;
        const char16_t* date;
        const char16_t* dateTime;
        const char16_t* number;
    } rows[] = {
        {"tr_TR", u"dd.MM.yyyy", u"07.03.2024", u"07.03.2024 09:05:02", u"1234567,25"},
        {"de_DE", u"dd.MM.yyyy", u"07.03.2024", u"07.03.2024 09:05:02", u"1234567,25"},
        {"en_US", u"MM/dd/yyyy", u"03/07/2024", u"03/07/2024 09:05:02", u"1234567.25"},
        {"sv_SE", u"yyyy-MM-dd", u"2024-03-07", u"2024-03-07 09:05:02", u"1234567,25"},
        {"fi_FI", u"dd.MM.yyyy", u"07.03.2024", u"07.03.2024 09.05.02", u"1234567,25"},
        {"C", u"dd/MM/yyyy", u"07/03/2024", u"07/03/2024 09:05:02", u"1234567.25"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        // Run anew for each row, so nothing of the previous locale may remain.
        FormatSettings::initFromLocale(QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(ShortDateFormat(), QString::fromUtf16(row.shortDate));
        // The time part is left out at exactly 00:00:00, so the text is the short date alone.
        EXPECT_EQ(DateTimeToStr(midnight), QString::fromUtf16(row.date)) << "midnight shows no time";
        EXPECT_EQ(DateTimeToStr(morning), QString::fromUtf16(row.dateTime));
        EXPECT_EQ(FloatToStr(1234567.25), QString::fromUtf16(row.number)) << "no grouping";
    }
}

TEST_F(RegionalTextTest, NumbersInTheGeneralFormOfFifteenDigits) {
    // Only the decimal separator matters for this test, and a comma shows that it is used in the
    // exponent form too.
    FormatSettings::setDecimalSeparator(u',');
    // The table covers the edges of the format. 0.0001 is still written out, while 0.00001 becomes
    // 1E-5; 100000000000000 has fifteen digits and is written out, while 1e15 would need sixteen
    // and becomes 1E15. Digits past the fifteenth are rounded, so 2/3 ends in 7 and the
    // subtraction shows -83204,55 without its binary remainder. Negative zero loses its sign.
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-42, "-42"},
        {1234.5, "1234,5"},
        {0.1, "0,1"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-0.000015, "-1,5E-5"},
        {12345678901, "12345678901"},
        {100000000000000, "100000000000000"},
        {1e15, "1E15"},
        {1.5e20, "1,5E20"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {15250.75 - 98455.30, "-83204,55"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FloatToStr(row.value), QString::fromLatin1(row.text)) << row.value;
}

} // namespace
