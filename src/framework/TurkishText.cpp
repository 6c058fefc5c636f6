/*
 * Changes case, replaces Turkish letters by ASCII ones and compares texts in Turkish order,
 * working on single UTF-16 units through tables of paired letters. The case functions share
 * mapLetters, and the two name functions build on them. CompareTurkish raises both texts before it
 * ranks their characters, so case makes no difference to the order.
 */
#include "framework/TurkishText.h"

#include <string_view>

namespace telvaran {
namespace {

// The two tables pair up by position, i with İ and ı with I; a letter added to one needs its
// partner at the same place in the other.
constexpr std::u16string_view kLower = u"iıçöüğş";
constexpr std::u16string_view kUpper = u"İIÇÖÜĞŞ";

QString mapLetters(const QString& text, std::u16string_view from, std::u16string_view to, bool upper) {
    QString result = text;
    for (QChar& ch : result) {
        const char16_t c = ch.unicode();
        if (const auto at = from.find(c); at != from.npos)
            ch = QChar(to[at]);
        else if (upper && c >= u'a' && c <= u'z')
            ch = QChar(char16_t(c - u'a' + u'A'));
        else if (!upper && c >= u'A' && c <= u'Z')
            ch = QChar(char16_t(c - u'A' + u'a'));
    }
    return result;
}

bool isDigit(QChar ch) {
    return ch >= u'0' && ch <= u'9';
}

// Sort order; q, w and x are not Turkish letters but keep their Latin places so foreign
// names do not sort after Z.
constexpr std::u16string_view kOrder =
    u" 0123456789aAbBcCçÇdDeEfFgGğĞhHıIiİjJkKlLmMnNoOöÖpPqQrRsSşŞtTuUüÜvVwWxXyYzZ";

int rank(QChar ch) {
    const auto at = kOrder.find(ch.unicode());
    // Characters outside the table rank from its size upwards, which puts them behind every listed
    // one.
    return at != kOrder.npos ? int(at) : int(kOrder.size()) + ch.unicode();
}

// Compares the digit runs starting at a[i] and b[j] by value and moves both indexes past them.
// Leading zeros are skipped so that runs of any length compare without overflow.
int compareNumbers(const QString& a, qsizetype& i, const QString& b, qsizetype& j) {
    auto run = [](const QString& s, qsizetype& pos) {
        // Stops at the last digit of the run, so "007" becomes "7" and "000" keeps one "0".
        while (pos < s.size() - 1 && s[pos] == u'0' && isDigit(s[pos + 1]))
            ++pos;
        const qsizetype start = pos;
        while (pos < s.size() && isDigit(s[pos]))
            ++pos;
        return QStringView(s).mid(start, pos - start);
    };
    const QStringView x = run(a, i);
    const QStringView y = run(b, j);
    // Without leading zeros the longer run is the larger number, as 10 against 9; runs of equal
    // length can be compared digit by digit.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

} // namespace

QString TurkishUpperCase(const QString& Text) {
    return mapLetters(Text, kLower, kUpper, true);
}

QString TurkishLowerCase(const QString& Text) {
    return mapLetters(Text, kUpper, kLower, false);
}

QString TurkishToAscii(const QString& Text) {
    QString result = Text;
    constexpr std::u16string_view from = u"ŞşİıĞğÇçÖöÜü";
    constexpr std::u16string_view to = u"SsIiGgCcOoUu";
    for (QChar& ch : result)
        if (const auto at = from.find(ch.unicode()); at != from.npos)
            ch = QChar(to[at]);
    return result;
}

QString ProperCaseName(const QString& Text) {
    QString result = TurkishLowerCase(Text);
    const auto isBreak = [](QChar ch) { return ch == u' ' || ch == u'.'; };
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (i > 0 && !isBreak(result[i - 1]))
            continue;
        qsizetype end = i;
        while (end < result.size() && !isBreak(result[end]))
            ++end;
        // Only a word that is exactly "ve" stays low; "veli" becomes "Veli". Two breaks in a row
        // give an empty word here, and the break character maps to itself.
        if (TurkishUpperCase(result.mid(i, end - i)) != u"VE")
            result[i] = TurkishUpperCase(result.mid(i, 1))[0];
    }
    return result;
}

QString NameSurnameCase(const QString& Text) {
    // Without a blank this is -1, so the left part is empty and the whole text is treated as the
    // surname: "yılmaz" becomes "YILMAZ".
    const qsizetype lastBlank = Text.lastIndexOf(u' ');
    QString result = TurkishLowerCase(Text.left(lastBlank + 1)) + TurkishUpperCase(Text.mid(lastBlank + 1));
    for (QChar& ch : result) {
        if (ch.isLetter()) {
            ch = TurkishUpperCase(QString(ch))[0];
            break;
        }
    }
    return result;
}

int CompareTurkish(const QString& A, const QString& B) {
    const QString a = TurkishUpperCase(A);
    const QString b = TurkishUpperCase(B);
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int order = compareNumbers(a, i, b, j); order != 0)
                return order;
            // compareNumbers has already moved both indexes past the equal runs.
            continue;
        }
        if (const int order = rank(a[i]) - rank(b[j]); order != 0)
            return order;
        ++i;
        ++j;
    }
    // A text that is the beginning of the other sorts first: "Ali" against "Alim" gives 0 - 1 =
    // -1.
    return (i < a.size()) - (j < b.size());
}

} // namespace telvaran
