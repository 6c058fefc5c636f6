#pragma once

// Frames of the assistance server link, the same in both directions and on every connection: a
// signed 32-bit big-endian payload length, then the message text in UTF-16LE (no byte-order mark, no
// terminator). Length 0 is a keep-alive.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace telvaran {

// Larger frames are not messages of this link; the connection is closed rather than the memory
// reserved.
inline constexpr std::int32_t MaxAssistanceFrameLength = 16 * 1024 * 1024;

QByteArray EncodeAssistanceFrame(const QString& text);
QByteArray AssistanceKeepAliveFrame();

// Cuts frames out of the bytes as they arrive, in pieces of any size.
class AssistanceFrameDecoder {
public:
    void Append(const QByteArray& bytes);
    // The next complete message text; keep-alives and empty texts are dropped on the way. Nothing
    // when the next frame is not complete yet or the stream is broken.
    std::optional<QString> Next();
    // A negative or oversized length arrived: the stream cannot be followed any further.
    bool Broken() const { return fBroken; }
    // Bytes of an unfinished frame are waiting.
    bool HasPartial() const { return !fBuffer.isEmpty() && !fBroken; }
    qsizetype PendingBytes() const { return fBuffer.size(); }
    void Clear();

private:
    QByteArray fBuffer;
    bool fBroken = false;
};

} // namespace telvaran
