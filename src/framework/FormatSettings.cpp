/*
 * Holds the regional separators and the date order, and writes dates and numbers with them.
 * initFromLocale derives the values from the locale's own formats; the text functions read them
 * anew at each call, so a change shows in the next text. Each value is atomic by itself, but
 * several set together are not changed as one unit.
 */
#include "framework/FormatSettings.h"

#include <QLocale>
#include <atomic>
#include <cmath>

namespace telvaran {
namespace {

std::atomic<char16_t> dateSep{u'/'};
std::atomic<char16_t> timeSep{u':'};
std::atomic<char16_t> decimalSep{u'.'};
std::atomic<DateOrder> order{DateOrder::DayMonthYear};

// The first character of a locale format that is no field letter, quote or blank.
QChar separatorOf(const QString& format, QChar fallback) {
    // "dd.MM.yyyy" gives '.'; "d MMM yyyy" has only letters and blanks and gives the fallback.
    for (const QChar ch : format)
        if (!ch.isLetter() && !ch.isSpace() && ch != u'\'')
            return ch;
    return fallback;
}

// Which of day, month and year a locale's short date format names first.
DateOrder orderOf(const QString& format) {
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    const qsizetype year = format.indexOf(u'y');
    if (day < 0 || month < 0 || year < 0)
        return DateOrder::DayMonthYear;
    // "yyyy-MM-dd" has the year at 0, before month and day. "M/d/yy" falls through, with month 0
    // before day 2, to MonthDayYear.
    if (year < day && year < month)
        return DateOrder::YearMonthDay;
    return month < day ? DateOrder::MonthDayYear : DateOrder::DayMonthYear;
}

} // namespace

QChar FormatSettings::dateSeparator() {
    return QChar(dateSep.load());
}

QChar FormatSettings::timeSeparator() {
    return QChar(timeSep.load());
}

QChar FormatSettings::decimalSeparator() {
    return QChar(decimalSep.load());
}

DateOrder FormatSettings::dateOrder() {
    return order.load();
}

void FormatSettings::setSeparators(QChar date, QChar time) {
    dateSep = date.unicode();
    timeSep = time.unicode();
}

void FormatSettings::setDecimalSeparator(QChar decimal) {
    decimalSep = decimal.unicode();
}

void FormatSettings::setDateOrder(DateOrder value) {
    order = value;
}

void FormatSettings::initFromLocale(const QLocale& locale) {
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    setSeparators(separatorOf(shortDate, u'/'), separatorOf(locale.timeFormat(QLocale::ShortFormat), u':'));
    const QString decimal = locale.decimalPoint();
    // The locale's decimal point is a string; one that is not exactly one character long cannot be
    // stored and becomes '.'.
    setDecimalSeparator(decimal.size() == 1 ? decimal[0] : QChar(u'.'));
    setDateOrder(orderOf(shortDate));
}

QString LongDateFormat() {
    return QStringLiteral("dd/MM/yyyy").replace(u'/', FormatSettings::dateSeparator());
}

QString LongTimeFormat() {
    return QStringLiteral("HH:mm:ss").replace(u':', FormatSettings::timeSeparator());
}

QString ShortDateFormat() {
    QString format;
    switch (FormatSettings::dateOrder()) {
    case DateOrder::DayMonthYear:
        format = QStringLiteral("dd/MM/yyyy");
        break;
    case DateOrder::MonthDayYear:
        format = QStringLiteral("MM/dd/yyyy");
        break;
    case DateOrder::YearMonthDay:
        format = QStringLiteral("yyyy/MM/dd");
        break;
    }
    return format.replace(u'/', FormatSettings::dateSeparator());
}

QString DateTimeToStr(const QDateTime& value) {
    QString text = value.date().toString(ShortDateFormat());
    // The comparison includes milliseconds: half a second past midnight still adds " 00:00:00".
    if (value.time() != QTime(0, 0))
        text += u' ' + value.time().toString(LongTimeFormat());
    return text;
}

QString FloatToStr(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal too, so it loses its sign here.
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits, rounded once: "d.dddddddddddddde±x".
    const QString scientific = QString::number(std::abs(value), 'e', 14);
    // 1234.5 is "1.23450000000000e+03" here: exponent 3 and, once the point and the trailing zeros
    // are gone, digits "12345".
    const qsizetype e = scientific.indexOf(u'e');
    const int exponent = scientific.mid(e + 1).toInt();
    QString digits = scientific.left(e).remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    const QChar decimal = FormatSettings::decimalSeparator();
    QString text = value < 0 ? QStringLiteral("-") : QString();
    // 1.5e20 has digits "15" and exponent 20 and becomes "1.5E20" with '.' as separator. 0.0001
    // has exponent -4 and stays plain, while 0.00001 becomes "1E-5".
    if (exponent >= 15 || exponent < -4) {
        text += digits.left(1);
        if (digits.size() > 1)
            text += decimal + digits.mid(1);
        return text + u'E' + QString::number(exponent);
    }
    // 0.0025 has exponent -3 and digits "25": two zeros go between the separator and the digits.
    if (exponent < 0)
        return text + u'0' + decimal + QString(-exponent - 1, u'0') + digits;
    // The number of digits before the separator. 1234.5 has 4 and splits into "1234" and "5"; 1200
    // has digits "12" and gets two zeros back, with no separator.
    const qsizetype whole = exponent + 1;
    if (digits.size() <= whole)
        return text + digits + QString(whole - digits.size(), u'0');
    return text + digits.left(whole) + decimal + digits.mid(whole);
}

} // namespace telvaran
