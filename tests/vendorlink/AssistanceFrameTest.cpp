/*
 * Checks the framing of the assistance link in both directions: a four-byte big-endian length that
 * counts bytes, then the text as UTF-16 little-endian. The encoder is compared with bytes written
 * out by hand. The decoder is fed through Append and drained through Next until that yields
 * nothing; Broken and HasPartial then tell why it stopped. A bad length ends reading until Clear
 * is called.
 */
#include "vendorlink/AssistanceFrame.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QtEndian>

using namespace telvaran;
using namespace Qt::StringLiterals;

namespace {

// Takes ints so that values such as 0xE7 can stand in the braced list; where char is signed, a
// list of char would reject them as narrowing.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int value : values)
        result.append(static_cast<char>(value));
    return result;
}

// Builds the prefix alone, so a test can claim a length that does not match the bytes behind it.
// It is signed to allow negative lengths: -2 becomes FF FF FF FE.
QByteArray lengthOf(qint32 length) {
    QByteArray prefix(4, '\0');
    qToBigEndian<qint32>(length, prefix.data());
    return prefix;
}

TEST(AssistanceFrame, EncodesTheLengthBigEndianAndTheTextAsUtf16LittleEndian) {
    // The length is in bytes, not characters: the three characters of the third case give 6, and
    // U+0130 is stored low byte first as 30 01.
    const struct {
        QString text;
        QByteArray frame;
    } cases[] = {
        {QStringLiteral("AB"), bytes({0, 0, 0, 4, 'A', 0, 'B', 0})},
        {QString(), bytes({0, 0, 0, 0})},
        {QStringLiteral("ç|İ"), bytes({0, 0, 0, 6, 0xE7, 0x00, '|', 0x00, 0x30, 0x01})},
        // A character outside the basic plane is two code units: the length counts both.
        {QString::fromUtf8("\xF0\x9F\x98\x80"), bytes({0, 0, 0, 4, 0x3D, 0xD8, 0x00, 0xDE})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeAssistanceFrame(c.text), c.frame) << c.text.toStdString();
    // An empty text encodes to these same four bytes, so a receiver cannot tell the two apart.
    EXPECT_EQ(AssistanceKeepAliveFrame(), bytes({0, 0, 0, 0}));
    // 300 characters: the length's second byte is used as well.
    EXPECT_EQ(EncodeAssistanceFrame(QString(300, u'x')).left(4), bytes({0, 0, 0x02, 0x58}));
}

// Bytes arrive in pieces of every size; what comes out depends only on the whole stream.
TEST(AssistanceFrame, DecodesTheSameTextsWhateverPiecesTheBytesArriveIn) {
    const QStringList texts = {QStringLiteral("AddClient|{1}|2"), QStringLiteral("Şu ğ ü"), QString(600, u'y'),
                               QString::fromUtf8("\xF0\x9F\x98\x80 ok")};
    QByteArray stream;
    for (const QString& text : texts) {
        stream += EncodeAssistanceFrame(text);
        // A keep-alive behind each text makes the cuts fall into zero lengths too; none of them
        // may show up among the received texts.
        stream += AssistanceKeepAliveFrame();
    }
    // Small pieces cut through the length prefix, and odd ones split code units as well. At 4096
    // the whole stream of 1284 bytes arrives in one Append, so one drain has to yield all four
    // texts.
    for (int piece : {1, 2, 3, 5, 7, 64, 4096}) {
        AssistanceFrameDecoder decoder;
        QStringList received;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            decoder.Append(stream.mid(at, piece));
            while (const auto text = decoder.Next())
                received << *text;
        }
        EXPECT_EQ(received, texts) << "pieces of " << piece;
        EXPECT_FALSE(decoder.HasPartial());
        EXPECT_FALSE(decoder.Broken());
    }
}

TEST(AssistanceFrame, DropsKeepAlivesAndEmptyTextsAndStopsAtBadLengths) {
    const struct {
        const char* name;
        QByteArray stream;
        QStringList texts;
        bool broken;
        bool partial;
    } cases[] = {
        {"keep-alives only", lengthOf(0) + lengthOf(0), {}, false, false},
        {"odd length: half a code unit is no character", lengthOf(3) + bytes({'A', 0, 'B'}), {u"A"_s}, false, false},
        {"a lone byte is an empty text", lengthOf(1) + bytes({'A'}) + EncodeAssistanceFrame(u"x"_s), {u"x"_s}, false, false},
        {"negative length", EncodeAssistanceFrame(u"a"_s) + lengthOf(-2) + EncodeAssistanceFrame(u"b"_s), {u"a"_s}, true, false},
        {"minus one", lengthOf(-1), {}, true, false},
        {"above the limit", lengthOf(MaxAssistanceFrameLength + 2) + EncodeAssistanceFrame(u"b"_s), {}, true, false},
        {"largest length", lengthOf(0x7FFFFFFF), {}, true, false},
        {"at the limit waits for the rest", lengthOf(MaxAssistanceFrameLength) + bytes({'A', 0}), {}, false, true},
        {"length not complete", bytes({0, 0}), {}, false, true},
    };
    for (const auto& c : cases) {
        AssistanceFrameDecoder decoder;
        decoder.Append(c.stream);
        QStringList received;
        // Next yields nothing both when bytes are missing and when the stream is broken; the two
        // flags checked below tell these apart.
        while (const auto text = decoder.Next())
            received << *text;
        EXPECT_EQ(received, c.texts) << c.name;
        EXPECT_EQ(decoder.Broken(), c.broken) << c.name;
        EXPECT_EQ(decoder.HasPartial(), c.partial) << c.name;
        // A broken stream stays broken: nothing after it is read.
        decoder.Append(EncodeAssistanceFrame(u"later"_s));
        // A partial stream takes the new bytes as its own rest. After the lone 0, 0 the prefix of
        // "later" (0, 0, 0, 10) completes a zero length, and the next length is then read from 0,
        // 10, 'l', 0, so no text comes out.
        EXPECT_EQ(decoder.Next().has_value(), !c.broken && !c.partial) << c.name;
    }
}

TEST(AssistanceFrame, ClearingStartsAFreshStream) {
    AssistanceFrameDecoder decoder;
    decoder.Append(lengthOf(-5));
    EXPECT_FALSE(decoder.Next());
    ASSERT_TRUE(decoder.Broken());
    // Without this the decoder would stay broken and the valid frame appended next would not be
    // read.
    decoder.Clear();
    decoder.Append(EncodeAssistanceFrame(u"again"_s));
    EXPECT_EQ(decoder.Next(), QStringLiteral("again"));
}

} // namespace
