#pragma once

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace telvaran {

// The order of day, month and year in the short date form.
enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The process's regional settings, taken once from the system locale at start-up (initFromLocale)
// and read by every routine that builds or parses dates and numbers. Thread-safe.
class FormatSettings {
public:
    static QChar dateSeparator();
    static QChar timeSeparator();
    static QChar decimalSeparator();
    static DateOrder dateOrder();
    static void setSeparators(QChar date, QChar time);
    static void setDecimalSeparator(QChar decimal);
    static void setDateOrder(DateOrder order);
    // From the locale's short date and time formats and its decimal point; '/', ':', '.' and
    // day-month-year where it has none.
    static void initFromLocale(const QLocale& locale = QLocale::system());
};

// The long formats the program shows dates and times with (Qt format strings):
// "dd/MM/yyyy" and "HH:mm:ss" with '/' and ':' replaced by the separators above.
QString LongDateFormat();
QString LongTimeFormat();
// The regional short date form with two-digit day and month and a four-digit year, in the
// locale's order: "dd.MM.yyyy" in Turkish.
QString ShortDateFormat();

// A date and time as the office programs turn one into text: the short date, then a blank and
// the long time unless the time is midnight exactly.
QString DateTimeToStr(const QDateTime& value);
// A number as the office programs turn one into text: up to 15 significant digits, the regional
// decimal separator, no grouping; "1,5E20" style outside 0.00001 ... 15 integer digits.
QString FloatToStr(double value);

} // namespace telvaran
