/*
 * Turns a title in RTF, HTML or plain text into one line of plain text. The RTF reader walks the
 * characters once, keeping a stack of flags that says whether the current group's text is dropped.
 * Everything then passes through simplified(), so the reader may put a space for each break
 * without caring about doubles.
 */
#include "vendorlink/ReleaseNoteText.h"

#include <QStringDecoder>
#include <QStringList>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <vector>

namespace telvaran {

namespace {

// The text of an RTF document: groups of destinations (font tables, colours, pictures) dropped,
// control words gone, "\'xx" read in the Turkish ANSI page, "\uN" as the character.
QString rtfToPlain(const QString& rtf) {
    QString out;
    // One flag per open group. A new group inherits its parent's flag, and the closing brace
    // brings the parent's back.
    std::vector<bool> skip{false};
    QStringDecoder ansi("windows-1254");
    int ignoreNext = 0; // characters standing in for a "\uN" character
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            skip.push_back(skip.back());
            continue;
        }
        if (c == QLatin1Char('}')) {
            // The bottom entry stays even with surplus closing braces, because skip.back() needs a
            // non-empty stack.
            if (skip.size() > 1)
                skip.pop_back();
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = rtf.at(i + 1);
            if (next == QLatin1Char('\'') && i + 3 < n) {
                const QByteArray byte = QByteArray::fromHex(rtf.mid(i + 2, 2).toLatin1());
                // Four characters are used up: three here and one by the loop's own step.
                i += 3;
                if (ignoreNext > 0)
                    --ignoreNext;
                else if (!skip.back())
                    out += ansi.decode(byte);
                continue;
            }
            if (!next.isLetter()) {
                ++i;
                // "\*" opens a destination that readers may ignore, so the rest of its group is
                // dropped.
                if (next == QLatin1Char('*'))
                    skip.back() = true;
                else if (!skip.back() &&
                         (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')))
                    out += next;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && rtf.at(j).isLetter())
                ++j;
            const QString word = rtf.mid(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit()))
                ++k;
            while (k < n && rtf.at(k).isDigit())
                ++k;
            const QString number = rtf.mid(j, k - j);
            if (k < n && rtf.at(k) == QLatin1Char(' '))
                ++k;
            // The loop's ++i then lands on k, after the number and the single space that ends a
            // control word.
            i = k - 1;
            static const QStringList destinations = {
                QStringLiteral("fonttbl"), QStringLiteral("colortbl"), QStringLiteral("stylesheet"),
                QStringLiteral("info"),    QStringLiteral("pict"),     QStringLiteral("generator")};
            if (destinations.contains(word))
                skip.back() = true;
            else if (skip.back())
                continue;
            else if (word == QLatin1String("par") || word == QLatin1String("line") ||
                     word == QLatin1String("tab"))
                out += QLatin1Char(' ');
            else if (word == QLatin1String("u")) {
                int code = number.toInt();
                if (code < 0)
                    code += 65536;
                out += QChar(char16_t(code));
                ignoreNext = 1;
            }
            continue;
        }
        // Line breaks in the RTF source are not text; tested first, they do not use up ignoreNext.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (ignoreNext > 0) {
            --ignoreNext;
            continue;
        }
        if (!skip.back())
            out += c;
    }
    return out;
}

} // namespace

QString RichTextToPlain(const QString& text) {
    QString plain;
    if (text.trimmed().startsWith(QLatin1String("{\\rtf")))
        plain = rtfToPlain(text);
    else if (Qt::mightBeRichText(text))
        plain = QTextDocumentFragment::fromHtml(text).toPlainText();
    else
        plain = text;
    return plain.simplified();
}

} // namespace telvaran
