/*
 * Turns text into scrambled bytes and back with a running key. Both directions start from the same
 * key and feed it the scrambled byte, never the plain one, which keeps them in step.
 */
#include "framework/Scramble.h"

#include <algorithm>
#include <cstdint>

namespace telvaran {
namespace {

constexpr std::uint16_t kStartKey = 0x4E61;
constexpr std::uint16_t kAddend = 0xB7D3;
constexpr std::uint16_t kFactor = 0x2F1B;

// The result wraps to 16 bits. For "A" as the first character, 0x41 ^ 0x4E gives 0x0F, and the key
// goes from 0x4E61 to 0xE203.
std::uint16_t nextKey(std::uint16_t key, std::uint8_t scrambled) {
    return std::uint16_t(kAddend - std::uint32_t(key + scrambled) * kFactor);
}

} // namespace

QString UnScramble(const QByteArray& Data, int Count) {
    const qsizetype count = std::clamp<qsizetype>(Count, 0, Data.size());
    QString text(count, Qt::Uninitialized);
    std::uint16_t key = kStartKey;
    for (qsizetype i = 0; i < count; ++i) {
        const auto byte = std::uint8_t(Data[i]);
        text[i] = QChar(char16_t(byte ^ (key >> 8)));
        key = nextKey(key, byte);
    }
    return text;
}

QByteArray Scramble(const QString& Text) {
    QByteArray data = Text.toLatin1();
    std::uint16_t key = kStartKey;
    for (char& ch : data) {
        const auto byte = std::uint8_t(std::uint8_t(ch) ^ (key >> 8));
        ch = char(byte);
        key = nextKey(key, byte);
    }
    return data;
}

} // namespace telvaran
