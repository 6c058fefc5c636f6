/*
 * Checks and reshapes short texts: numbers, dates, blanks, digit runs, list lines and message
 * placeholders. The functions keep no state of their own, but the date ones depend on
 * FormatSettings and on today's date. IsDateTime relies on ReplaceInvalidChars to bring whatever
 * separators were typed down to one before it splits.
 */
#include "framework/Utils.h"

#include <QDate>
#include <cstdint>
#include <optional>

namespace telvaran {
namespace {

bool isDigit(QChar ch) {
    // ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
    return ch >= u'0' && ch <= u'9';
}

int hexValue(QChar ch) {
    if (isDigit(ch))
        return ch.unicode() - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch.unicode() - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch.unicode() - u'A' + 10;
    return -1;
}

// Expands a two-digit year into the window of 50 years either side of the current year.
int fullYear(int year, qsizetype digits) {
    if (digits > 2)
        return year;
    // The window starts 50 years back. In 2024 base is 1974, so 80 becomes 1980, while 31 becomes
    // 1931, falls below base and moves on to 2031.
    const int base = QDate::currentDate().year() - 50;
    year += base / 100 * 100;
    return year < base ? year + 100 : year;
}

} // namespace

bool IsNumeric(const QString& Text) {
    qsizetype i = 0;
    while (i < Text.size() && Text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < Text.size() && (Text[i] == u'+' || Text[i] == u'-'))
        negative = Text[i++] == u'-';
    bool hex = false;
    if (i < Text.size() && Text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < Text.size() && Text[i] == u'0' && (Text[i + 1] == u'x' || Text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Rejects empty text as well as a sign, "$" or "0x" with no digits after it.
    if (i == Text.size())
        return false;
    // The negative range reaches one further: "-2147483648" passes, "2147483648" does not.
    const std::uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
    std::uint64_t value = 0;
    for (; i < Text.size(); ++i) {
        const int digit = hex ? hexValue(Text[i]) : (isDigit(Text[i]) ? Text[i].unicode() - u'0' : -1);
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + digit;
        // Checking after each digit keeps value small enough that the 64-bit arithmetic cannot
        // overflow, however long the text is.
        if (value > limit)
            return false;
    }
    return true;
}

bool IsDateTime(const QString& Text) {
    const QChar separator = FormatSettings::dateSeparator();
    const QStringList parts = ReplaceInvalidChars(Text, QString(separator)).split(separator);
    // A time part adds more pieces, so "31.05.2024 10:00" splits into five and is refused.
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        // Two separators in a row leave an empty piece, which toInt refuses.
        if (!ok || parts[i].size() > 4)
            return false;
    }
    // Two pieces are day and month of the current year, so "29.02" is valid in leap years only.
    int day = numbers[0], month = numbers[1], year = QDate::currentDate().year();
    if (parts.size() == 3 && parts[0].size() > 2) { // a year written first: 2024.05.31
        year = numbers[0];
        day = numbers[2];
    } else if (parts.size() == 3) {
        year = fullYear(numbers[2], parts[2].size());
    }
    return year >= 1 && QDate::isValid(year, month, day);
}

QString VarToTrimmedStr(const QVariant& Value) {
    if (Value.isNull())
        return {};
    const QString text = Value.toString();
    // One character above the blank is enough to return the text with its outer blanks intact.
    for (const QChar ch : text)
        if (ch.unicode() > u' ')
            return text;
    return {};
}

QString GetDateTimeFormat(bool YearFirst) {
    const QString date = YearFirst ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("dd/MM/yyyy");
    return QString(date).replace(u'/', FormatSettings::dateSeparator()) + u' ' + LongTimeFormat();
}

QString TrimAll(const QString& Text) {
    const auto strip = [](QChar ch) { return ch.unicode() <= u' ' || ch.unicode() == 0xFF; };
    qsizetype begin = 0, end = Text.size();
    while (begin < end && strip(Text[begin]))
        ++begin;
    while (end > begin && strip(Text[end - 1]))
        --end;
    return Text.mid(begin, end - begin);
}

QString ReplaceInvalidChars(const QString& Text, const QString& Replacement) {
    QString result;
    result.reserve(Text.size());
    // Works by UTF-16 unit, so a character outside the basic plane yields two replacements. An
    // empty Replacement drops the non-digits: "1/2" becomes "12".
    for (const QChar ch : Text) {
        if (isDigit(ch))
            result += ch;
        else
            result += Replacement;
    }
    return result;
}

QVariant ReplaceInvalidChars(const QVariant& Value, const QString& Replacement) {
    if (Value.isNull())
        return Value;
    return ReplaceInvalidChars(Value.toString(), Replacement);
}

QString GetMonthName(int Month) {
    static const char16_t* const names[] = {u"Ocak",   u"Şubat",   u"Mart",  u"Nisan", u"Mayıs", u"Haziran",
                                            u"Temmuz", u"Ağustos", u"Eylül", u"Ekim",  u"Kasım", u"Aralık"};
    if (Month < 1 || Month > 12)
        return {};
    return QString::fromUtf16(names[Month - 1]);
}

QString GetListItem(const QStringList* List, int Index) {
    if (!List || Index < 0 || Index >= List->size())
        return {};
    return List->at(Index);
}

void SetListItem(QStringList* List, int Index, const QString& Text) {
    if (List && Index >= 0 && Index < List->size())
        (*List)[Index] = Text;
}

QString FillPlaceholders(const QString& Pattern, const QStringList& Values) {
    QString result = Pattern;
    qsizetype from = 0;
    for (const QString& value : Values) {
        const qsizetype at = result.indexOf(u'|', from);
        if (at < 0)
            break;
        result.replace(at, 1, value);
        // Searching resumes behind the inserted value. "| of |" with "a|b" and "c" becomes "a|b of
        // |", then "a|b of c". Placeholders without a value stay, and surplus values are ignored.
        from = at + value.size();
    }
    return result;
}

} // namespace telvaran
