/*
 * Turns message texts into length-prefixed frames and back. The encoder builds a frame in one
 * piece; the decoder collects bytes through Append and gives out one text per call of Next, until
 * a bad length marks it broken and only Clear makes it usable again.
 */
#include "vendorlink/AssistanceFrame.h"

#include <QtEndian>

namespace telvaran {

namespace {

QByteArray lengthPrefix(std::int32_t length) {
    QByteArray prefix(4, '\0');
    qToBigEndian<qint32>(length, prefix.data());
    return prefix;
}

} // namespace

QByteArray EncodeAssistanceFrame(const QString& text) {
    // The prefix counts bytes, not characters: "Ab" gives 00 00 00 04, then 41 00 62 00.
    QByteArray frame = lengthPrefix(static_cast<std::int32_t>(text.size() * 2));
    frame.reserve(4 + text.size() * 2);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        frame.append(static_cast<char>(unit & 0xFF));
        frame.append(static_cast<char>(unit >> 8));
    }
    return frame;
}

QByteArray AssistanceKeepAliveFrame() { return lengthPrefix(0); }

void AssistanceFrameDecoder::Append(const QByteArray& bytes) {
    if (!fBroken)
        fBuffer.append(bytes);
}

std::optional<QString> AssistanceFrameDecoder::Next() {
    // Loops so that keep-alives are consumed without returning to the caller.
    while (!fBroken && fBuffer.size() >= 4) {
        const std::int32_t length = qFromBigEndian<qint32>(fBuffer.constData());
        if (length < 0 || length > MaxAssistanceFrameLength) {
            fBroken = true;
            fBuffer.clear();
            return std::nullopt;
        }
        // Nothing is removed yet, so the prefix is read again when more bytes have come.
        if (fBuffer.size() - 4 < length)
            return std::nullopt;
        // An odd length leaves half a code unit, which is not part of any character.
        QString text(length / 2, Qt::Uninitialized);
        const auto* bytes = reinterpret_cast<const unsigned char*>(fBuffer.constData() + 4);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        // Removes the full announced length, odd byte included: length 5 gives two characters and
        // takes 9 bytes, which keeps the next prefix aligned.
        fBuffer.remove(0, 4 + length);
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

void AssistanceFrameDecoder::Clear() {
    fBuffer.clear();
    fBroken = false;
}

} // namespace telvaran
