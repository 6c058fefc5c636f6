/*
 * Splits an Excel header or footer string into runs, each holding literal text or one field
 * together with the font in force at that point. The parser walks the string once, gathering
 * literal characters in a buffer and editing one running font as codes arrive. The buffer has to
 * be flushed before the font changes or a field is added, or text would take the wrong formatting
 * or land out of order. Malformed codes do not fail the parse; they are kept as text or dropped.
 */
#include "documents/HeaderFooterCodes.h"

namespace telvaran {

namespace {

bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
}

bool allHex(const QString& text) {
    for (const QChar c : text)
        if (!isHex(c))
            return false;
    return true;
}

// "&"name,style"": "-" keeps the font; the style names the whole of bold and italic. Excel writes
// the English style names, a Turkish Excel its own.
void applyFontCode(const QString& spec, THeaderFont& font) {
    // Only a non-empty name other than "-" replaces the font, so "-,Bold" changes the style alone,
    // while "Arial" without a comma leaves bold and italic as they were.
    const QString name = spec.section(u',', 0, 0).trimmed();
    if (!name.isEmpty() && name != QLatin1String("-"))
        font.name = name;
    if (!spec.contains(u','))
        return;
    const QString style = spec.section(u',', 1).toLower();
    // Both flags are assigned, not toggled: "Arial,Regular" matches none of the words and so
    // clears bold and italic.
    font.bold = style.contains(QLatin1String("bold")) || style.contains(QString::fromUtf16(u"kalın"));
    font.italic = style.contains(QLatin1String("italic")) || style.contains(QLatin1String("oblique")) ||
                  style.contains(QLatin1String("italik"));
}

THeaderField fieldOf(QChar code) {
    switch (code.unicode()) {
    case u'P':
        return THeaderField::PageNumber;
    case u'N':
        return THeaderField::PageCount;
    case u'A':
        return THeaderField::SheetName;
    case u'D':
        return THeaderField::Date;
    case u'T':
        return THeaderField::Time;
    case u'F':
        return THeaderField::FileName;
    case u'Z':
        return THeaderField::FilePath;
    default:
        return THeaderField::None;
    }
}

} // namespace

std::vector<THeaderRun> ParseHeaderFooterCodes(const QString& value) {
    std::vector<THeaderRun> runs;
    THeaderFont font;
    QString plain;
    // The run takes a copy of the current font. An empty buffer adds nothing, so "&B&I" yields no
    // empty runs.
    const auto flush = [&] {
        if (!plain.isEmpty())
            runs.push_back({plain, THeaderField::None, font});
        plain.clear();
    };
    // A formatting code ends the text written before it in the old formatting.
    const auto change = [&](auto&& edit) {
        flush();
        edit();
    };
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = value[i];
        // A final "&" has no code after it and stays as text.
        if (c != u'&' || i + 1 >= size) {
            plain += c;
            continue;
        }
        const QChar next = value[i + 1];
        const QChar code = next.toUpper();
        if (next == u'&') {
            plain += u'&';
            ++i;
        } else if (const THeaderField field = fieldOf(code); field != THeaderField::None) {
            flush();
            runs.push_back({{}, field, font});
            ++i;
        } else if (next == u'"') {
            const qsizetype close = value.indexOf(u'"', i + 2);
            // Without a closing quote the rest of the string is the font spec, and parsing ends
            // there.
            const qsizetype end = close < 0 ? size : close;
            change([&] { applyFontCode(value.mid(i + 2, end - i - 2), font); });
            i = close < 0 ? size : close;
        } else if (next.isDigit()) {
            qsizetype end = i + 1;
            while (end < size && value[end].isDigit())
                ++end;
            // For "&14Total" the digits end at index 3, giving 14, and i is left at 2 so that the
            // loop resumes at "T". Zero, or a number too large for int, removes the size.
            const int points = value.mid(i + 1, end - i - 1).toInt();
            change([&] { font.size = points > 0 ? std::optional<int>(points) : std::nullopt; });
            i = end - 1;
        } else if (code == u'K') {
            const QString rest = value.mid(i + 2, 6);
            if (rest.size() == 6 && allHex(rest)) {
                change([&] { font.color = rest.toInt(nullptr, 16); });
                // "&K" and six digits are eight characters; the loop's own step covers the eighth.
                i += 7;
            } else if (rest.size() == 6 && (rest[2] == u'+' || rest[2] == u'-')) {
                i += 7; // a theme colour "xx+nnn": there is no theme to take it from
            } else {
                ++i;
            }
        } else if (code == u'B') {
            change([&] { font.bold = !font.bold; });
            ++i;
        } else if (code == u'I') {
            change([&] { font.italic = !font.italic; });
            ++i;
        } else if (code == u'U') {
            // Single and double share one value, so "&U" after "&E" turns double into single, not
            // off.
            change([&] { font.underline = font.underline == 1 ? 0 : 1; });
            ++i;
        } else if (code == u'E') {
            change([&] { font.underline = font.underline == 2 ? 0 : 2; });
            ++i;
        } else if (code == u'S') {
            change([&] { font.strikeout = !font.strikeout; });
            ++i;
        } else if (code == u'X') {
            change([&] { font.script = font.script == 1 ? 0 : 1; });
            ++i;
        } else if (code == u'Y') {
            change([&] { font.script = font.script == -1 ? 0 : -1; });
            ++i;
        } else if (code == u'G' || code == u'L' || code == u'C' || code == u'R') {
            ++i;
        } else {
            plain += c;
        }
    }
    flush();
    return runs;
}

} // namespace telvaran
