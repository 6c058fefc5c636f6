#pragma once

#include <QByteArray>
#include <QString>

namespace telvaran {

// A text made fit for a mail charset: Text holds only characters that Charset can carry.
struct CharsetText {
    QString Text;
    QByteArray Charset;
};

// The text for the given charset (e.g. "ISO-8859-9"), letters with separate marks composed first
// (Unicode NFC) where that is what makes them fit. What the charset lacks is written the nearest
// way it can be ("€" -> "EUR", curly quotes -> straight ones, accented letters -> their base
// letter) when transliterate is set. A character still left over would be lost, so then the whole
// text goes out unchanged in UTF-8; an unknown charset gives UTF-8 as well.
CharsetText FitToCharset(const QString& text, const QByteArray& charset, bool transliterate = true);

// The bytes of a fitted text in its charset.
QByteArray EncodeFitted(const CharsetText& fitted);

} // namespace telvaran
