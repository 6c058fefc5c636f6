/*
 * Turns stored values of the declaration lists into the text a cell shows. The functions do not
 * depend on each other and change nothing outside themselves. A value that fits no expected form
 * comes back unchanged or as an empty string, not as an error. The two kind lookups read the same
 * codes differently: one wants an exact code, the other goes by its first letters and length.
 */
#include "declarations/FileManagerDisplay.h"

#include "declarations/DeclarationsTexts.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"

#include <QRegularExpression>

namespace telvaran {

QString DonemText(const QString& Donem) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})/(\\d{2})-(\\d{4})/(\\d{2})$"));
    const QRegularExpressionMatch m = shape.match(Donem);
    if (!m.hasMatch())
        return Donem;
    // A month without a name keeps its two digits: if GetMonthName gives nothing for "13",
    // "2018/13" is shown as "13/2018".
    const auto part = [](const QString& year, const QString& month) -> QString {
        const QString name = GetMonthName(month.toInt());
        return (name.isEmpty() ? month : name) + u'/' + year;
    };
    return part(m.captured(1), m.captured(2)) + u" - " + part(m.captured(3), m.captured(4));
}

QString KindPictureText(const QString& Kind) {
    using namespace declarations_texts;
    static const struct {
        const char16_t* Kind;
        const char16_t* Picture;
    } pictures[] = {{u"B", KindDeclaration},  {u"BD", KindDeclarationCorrection},
                    {u"T", KindAccrual},      {u"TD", KindAccrualCorrection},
                    {u"VG", KindPlateGrey},   {u"VK", KindPlateRed},
                    {u"VM", KindPlateBlue},   {u"VY", KindPlateGreen}};
    // The whole code has to match, so "B1" finds no picture here although KindHint treats it as a
    // correction.
    for (const auto& p : pictures)
        if (Kind == QStringView(p.Kind))
            return text(p.Picture);
    return {};
}

QString KindHint(const QString& Kind) {
    using namespace declarations_texts;
    if (Kind.isEmpty())
        return {};
    const QChar first = Kind.at(0);
    if (first == u'B')
        return text(Kind.size() == 1 ? KindDeclaration : KindDeclarationCorrection);
    if (first == u'T')
        return text(Kind.size() == 1 ? KindAccrual : KindAccrualCorrection);
    // The length test has to come before at(1), since a lone "V" has no second letter; it ends in
    // the empty text below.
    if (first == u'V' && Kind.size() > 1) {
        switch (Kind.at(1).unicode()) {
        case u'G':
            return text(KindPlateGrey);
        case u'K':
            return text(KindPlateRed);
        case u'M':
            return text(KindPlateBlue);
        case u'Y':
            return text(KindPlateGreen);
        default:
            break;
        }
    }
    return {};
}

bool HasEMail(const QString& EPosta1, const QString& EPosta2, const QString& EPosta3, const QString& EPosta4) {
    return !EPosta1.isEmpty() || !EPosta2.isEmpty() || !EPosta3.isEmpty() || !EPosta4.isEmpty();
}

QString EMailText(bool Has) {
    return text(Has ? declarations_texts::EPostaVar : declarations_texts::EPostaYok);
}

QString TelephoneText(const QString& Number) {
    if (Number.isEmpty())
        return {};
    QString shown = Number;
    // 1-based positions, each counted after the insertions before it.
    const struct {
        int Position;
        QChar Mark;
    } inserts[] = {{1, u'('}, {5, u')'}, {6, u' '}, {10, u' '}, {13, u' '}};
    // The order matters, as each position counts the marks already put in. "212" grows to "(212",
    // "(212)" and "(212) "; the positions 10 and 13 then lie past the end and are skipped.
    for (const auto& i : inserts)
        if (i.Position - 1 <= shown.size())
            shown.insert(i.Position - 1, i.Mark);
    // A number that stops right before a gap would otherwise keep the space after it.
    while (shown.endsWith(u' '))
        shown.chop(1);
    return shown;
}

} // namespace telvaran
