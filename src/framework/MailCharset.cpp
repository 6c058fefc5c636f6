/*
 * Turns a text into one that a given charset can carry, and into that charset's bytes.
 * FitToCharset tries the least change first: the text as it is, then composed, then character by
 * character with replacements, and UTF-8 when one of them cannot be placed. Fitter does the
 * testing by trial conversion and finds the replacements. The charset in the result may differ
 * from the one asked for, so callers must label and encode with the returned one, as EncodeFitted
 * does.
 */
#include "framework/MailCharset.h"

#include <QHash>
#include <QStringEncoder>
#include <optional>

namespace telvaran {

namespace {

const QByteArray kUtf8 = QByteArrayLiteral("UTF-8");

// Both public functions ask this first, so either spelling, in any case, bypasses the converter
// and is reported as kUtf8 by FitToCharset.
bool IsUtf8(const QByteArray& charset) {
    const QByteArray name = charset.trimmed().toUpper();
    return name == "UTF-8" || name == "UTF8";
}

// Replacements for what decomposition does not reach: typography, currency and letters that
// are not a base letter with marks.
const QHash<char32_t, QString>& Replacements() {
    // Each replacement is plain ASCII, so a charset that contains ASCII can take it. The table is
    // built once, on first use.
    static const QHash<char32_t, QString> table{
        {U'€', QStringLiteral("EUR")},    {U'‘', QStringLiteral("'")},      {U'’', QStringLiteral("'")},
        {U'‚', QStringLiteral("'")},      {U'‛', QStringLiteral("'")},      {U'′', QStringLiteral("'")},
        {U'“', QStringLiteral("\"")},     {U'”', QStringLiteral("\"")},     {U'„', QStringLiteral("\"")},
        {U'‟', QStringLiteral("\"")},     {U'″', QStringLiteral("\"")},     {U'«', QStringLiteral("\"")},
        {U'»', QStringLiteral("\"")},     {U'‹', QStringLiteral("<")},      {U'›', QStringLiteral(">")},
        {U'‐', QStringLiteral("-")},      {U'‑', QStringLiteral("-")},      {U'‒', QStringLiteral("-")},
        {U'–', QStringLiteral("-")},      {U'—', QStringLiteral("-")},      {U'―', QStringLiteral("-")},
        {U'−', QStringLiteral("-")},      {U'…', QStringLiteral("...")},    {U'•', QStringLiteral("*")},
        {U'·', QStringLiteral("*")},      {U'™', QStringLiteral("(TM)")},   {U'©', QStringLiteral("(C)")},
        {U'®', QStringLiteral("(R)")},    {U'⁄', QStringLiteral("/")},      {U'\u00A0', QStringLiteral(" ")},
        {U'\u2009', QStringLiteral(" ")}, {U'\u202F', QStringLiteral(" ")}, {U'ı', QStringLiteral("i")},
        {U'ł', QStringLiteral("l")},      {U'Ł', QStringLiteral("L")},      {U'đ', QStringLiteral("d")},
        {U'Đ', QStringLiteral("D")},      {U'ø', QStringLiteral("o")},      {U'Ø', QStringLiteral("O")},
        {U'œ', QStringLiteral("oe")},     {U'Œ', QStringLiteral("OE")},     {U'æ', QStringLiteral("ae")},
        {U'Æ', QStringLiteral("AE")},     {U'ß', QStringLiteral("ss")},     {U'₺', QStringLiteral("TL")},
        {U'£', QStringLiteral("GBP")},    {U'¥', QStringLiteral("JPY")},    {U'×', QStringLiteral("x")},
        {U'÷', QStringLiteral("/")},      {U'ð', QStringLiteral("d")},      {U'Ð', QStringLiteral("D")},
        {U'þ', QStringLiteral("th")},     {U'Þ', QStringLiteral("Th")},
    };
    return table;
}

bool IsMark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

class Fitter {
public:
    explicit Fitter(const QByteArray& charset) : fCharset(charset) {}

    bool valid() const { return QStringEncoder(fCharset.constData()).isValid(); }

    // A fresh encoder each time: resetState() does not clear the error of an ICU-made encoder.
    bool holds(QStringView text) const {
        QStringEncoder encoder(fCharset.constData(), QStringConverter::Flag::Stateless);
        // The conversion runs when its result is taken.
        const QByteArray bytes = encoder.encode(text);
        return encoder.isValid() && !encoder.hasError();
    }

    // A trial conversion builds a new encoder, so the answer for each character is remembered for
    // the life of this Fitter.
    bool holds(char32_t c) {
        const auto known = fHolds.constFind(c);
        if (known != fHolds.constEnd())
            return *known;
        const bool ok = holds(QString::fromUcs4(&c, 1));
        fHolds.insert(c, ok);
        return ok;
    }

    // The nearest text for one character, or nothing when there is none.
    std::optional<QString> nearest(char32_t c) {
        // The table goes before decomposition because it gives clearer text: "™" becomes "(TM)",
        // where decomposition would give a bare "TM".
        const auto replacement = Replacements().constFind(c);
        if (replacement != Replacements().constEnd() && holds(QStringView(*replacement)))
            return *replacement;
        // Compatibility decomposition: base letters without their marks, ligatures spelt out.
        const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
        QString result;
        for (char32_t part : decomposed.toUcs4()) {
            if (IsMark(part))
                continue;
            // Decomposition left the character as it was, and FitToCharset asks only for
            // characters the charset lacks, so nothing simpler is to be had.
            if (part == c)
                return std::nullopt;
            if (holds(part)) {
                result += QString::fromUcs4(&part, 1);
                continue;
            }
            // A part can itself need the table. For ISO-8859-9, "⅓" decomposes to "1", the
            // fraction slash and "3"; the slash is not in the charset and becomes "/", which gives
            // "1/3".
            const auto partReplacement = Replacements().constFind(part);
            if (partReplacement == Replacements().constEnd() || !holds(QStringView(*partReplacement)))
                return std::nullopt;
            result += *partReplacement;
        }
        // An empty result would make the character vanish unnoticed, so it counts as having no
        // match.
        if (result.isEmpty())
            return std::nullopt;
        return result;
    }

    QByteArray encode(QStringView text) const {
        QStringEncoder encoder(fCharset.constData(), QStringConverter::Flag::Stateless);
        const QByteArray bytes = encoder.encode(text);
        return bytes;
    }

private:
    QByteArray fCharset;
    // The answers hold for fCharset alone, so they must not be shared between Fitters of different
    // charsets.
    QHash<char32_t, bool> fHolds;
};

} // namespace

CharsetText FitToCharset(const QString& text, const QByteArray& charset, bool transliterate) {
    if (IsUtf8(charset))
        return {text, kUtf8};
    Fitter fitter(charset);
    if (!fitter.valid())
        return {text, kUtf8};
    // A text that already fits is returned untouched, before composition can alter it.
    if (fitter.holds(QStringView(text)))
        return {text, charset};
    // Letters typed or named as base letter plus mark ("S" + cedilla) are the charset's own "Ş".
    const QString composed = text.normalized(QString::NormalizationForm_C);
    if (fitter.holds(QStringView(composed)))
        return {composed, charset};
    // Without transliterate, only composition may change the text; anything more sends the
    // original out in UTF-8. Attachment names rely on this.
    if (!transliterate)
        return {text, kUtf8};
    QString fitted;
    fitted.reserve(composed.size());
    // toUcs4 yields whole code points, so a surrogate pair is tested as one character. For
    // ISO-8859-9, "Ş 5€" keeps "Ş", the blank and "5", and "€" becomes "EUR": "Ş 5EUR".
    for (char32_t c : composed.toUcs4()) {
        if (fitter.holds(c)) {
            fitted += QString::fromUcs4(&c, 1);
            continue;
        }
        // A mark left over has no letter of the charset to join: the base letter stands alone.
        if (IsMark(c))
            continue;
        const auto nearest = fitter.nearest(c);
        // One character without a match discards all replacements made so far; the original text
        // is returned, not the half-converted one.
        if (!nearest)
            return {text, kUtf8};
        fitted += *nearest;
    }
    return {fitted, charset};
}

QByteArray EncodeFitted(const CharsetText& fitted) {
    if (IsUtf8(fitted.Charset))
        return fitted.Text.toUtf8();
    // The text must come from FitToCharset with this same charset, since conversion errors are not
    // checked here.
    Fitter fitter(fitted.Charset);
    return fitter.encode(QStringView(fitted.Text));
}

} // namespace telvaran
