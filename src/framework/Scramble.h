#pragma once

#include <QByteArray>
#include <QString>

namespace telvaran {

// Light obfuscation for values that older settings stored scrambled: one character per byte
// (Latin-1), each byte XOR the high byte of a running 16-bit key that is fed with the scrambled
// bytes. Not encryption; secrets belong in the protected store.
// Reads the first Count bytes of Data (all of them when Count is larger, none when negative).
QString UnScramble(const QByteArray& Data, int Count);

// The inverse; characters beyond Latin-1 become '?'.
QByteArray Scramble(const QString& Text);

} // namespace telvaran
