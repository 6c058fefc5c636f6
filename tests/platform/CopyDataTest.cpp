/*
 * Checks the messages passed to the tray window at two levels. The codec tests compare the fixed
 * records, the header and the result with bytes written out by hand, because sender and receiver
 * must agree on every offset. The SendCopyData tests then use a temporary runtime folder and a
 * FakeTray as receiver, and tell a missing window from one that answers, answers late or closes
 * without an answer.
 */
#include "platform/CopyData.h"

#include "support/FakeTray.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Builds bytes from a list of values 0..255.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    // The cast keeps the low eight bits, so 0xFE can be written as a plain number whether char is
    // signed or not.
    for (const int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

std::string zeros(std::size_t count) {
    return std::string(count, '\0');
}

TEST(CopyDataCodec, RunRecordByteForByte) {
    RunRecord record{"005", "D:\\Zent", true};
    // Two text fields of 512 bytes and one wait byte make 1025. "005" takes 6 bytes as UTF-16LE
    // and is followed by 506 zeros; the folder takes 14, followed by 498.
    const std::string expected = bytes({'0', 0, '0', 0, '5', 0}) + zeros(512 - 6) +
                                 bytes({'D', 0, ':', 0, '\\', 0, 'Z', 0, 'e', 0, 'n', 0, 't', 0}) +
                                 zeros(512 - 14) + bytes({1});
    const std::string encoded = record.encode();
    ASSERT_EQ(encoded.size(), 1025u);
    EXPECT_EQ(encoded, expected);

    record.Wait = false;
    EXPECT_EQ(record.encode().back(), '\0');

    const auto decoded = RunRecord::decode(expected);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->TerminalNo, "005");
    EXPECT_EQ(decoded->Folder, "D:\\Zent");
    EXPECT_TRUE(decoded->Wait);
}

TEST(CopyDataCodec, WaitRecordByteForByte) {
    const WaitRecord record{"Başlık", "Bilgi", -2, 100};
    // The same two text fields, then two 32-bit little-endian numbers: 512 + 512 + 4 + 4 = 1032
    // bytes. The position -2 is stored in two's complement as FE FF FF FF.
    const std::string expected = bytes({'B', 0, 'a', 0, 0x5F, 0x01, 'l', 0, 0x31, 0x01, 'k', 0}) +
                                 zeros(512 - 12) + bytes({'B', 0, 'i', 0, 'l', 0, 'g', 0, 'i', 0}) +
                                 zeros(512 - 10) + bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x64, 0, 0, 0});
    EXPECT_EQ(record.encode(), expected);

    const auto decoded = WaitRecord::decode(expected);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Header, "Başlık");
    EXPECT_EQ(decoded->Information, "Bilgi");
    EXPECT_EQ(decoded->Position, -2);
    EXPECT_EQ(decoded->Maximum, 100);
}

TEST(CopyDataCodec, ShortRecordsAreRefusedLongerOnesRead) {
    // Both lengths are one byte short of a whole record, which is enough for a refusal. Extra
    // bytes after a whole record are ignored.
    EXPECT_FALSE(RunRecord::decode(zeros(1024)));
    EXPECT_FALSE(WaitRecord::decode(zeros(1031)));
    EXPECT_FALSE(RunRecord::decode(""));
    std::string longer = RunRecord{"1", "C:\\", false}.encode() + "extra";
    const auto decoded = RunRecord::decode(longer);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Folder, "C:\\");
    // A wait byte other than 1 still means waiting.
    longer[1024] = 2;
    EXPECT_TRUE(RunRecord::decode(longer)->Wait);
}

TEST(CopyDataCodec, TextFieldKeepsAtMost255UnitsAndItsEndingZero) {
    struct Case {
        const char* name;
        std::string text;
        std::string expectedUnits; // UTF-16LE before the zero fill
    };
    // 255 units are 510 bytes, which leaves the last two of the 512 for the ending zero.
    std::string twoFiftyFiveA;
    for (int i = 0; i < 255; ++i)
        twoFiftyFiveA += bytes({'A', 0});
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600: D83D DE00
    const Case cases[] = {
        {"empty", "", ""},
        {"turkish", "ÇĞİ", bytes({0xC7, 0, 0x1E, 0x01, 0x30, 0x01})},
        {"pair", emoji, bytes({0x3D, 0xD8, 0x00, 0xDE})},
        {"exactly 255", std::string(255, 'A'), twoFiftyFiveA},
        {"cut at 255", std::string(300, 'A'), twoFiftyFiveA},
        // 254 units and a pair: the pair does not fit and is not split.
        {"pair at the cut", std::string(254, 'A') + emoji, twoFiftyFiveA.substr(0, 508)},
    };
    for (const Case& c : cases) {
        const std::string field = CopyData::encodeTextField(c.text);
        // Asserted first because the comparisons below cut the field at offsets that assume its
        // full size.
        ASSERT_EQ(field.size(), 512u) << c.name;
        EXPECT_EQ(field.substr(0, c.expectedUnits.size()), c.expectedUnits) << c.name;
        EXPECT_EQ(field.substr(c.expectedUnits.size()), zeros(512 - c.expectedUnits.size())) << c.name;
    }
}

TEST(CopyDataCodec, TextFieldReadUpToFirstZeroAtMost256Units) {
    struct Case {
        const char* name;
        std::string field;
        std::string expected;
    };
    // 256 units fill the field with no room for a zero. encodeTextField never writes this, but
    // decodeTextField must accept it and stop there, even if the buffer goes on.
    std::string full;
    for (int i = 0; i < 256; ++i)
        full += bytes({'x', 0});
    const Case cases[] = {
        {"zero ends it", bytes({'a', 0, 'b', 0, 0, 0, 'c', 0}) + zeros(504), "ab"},
        {"all zero", zeros(512), ""},
        {"no zero in 512 bytes", full, std::string(256, 'x')},
        {"no zero, longer buffer", full + bytes({'y', 0}), std::string(256, 'x')},
        // A zero byte that is only half of a unit does not end the text.
        {"zero low byte", bytes({0x00, 0x01, 0, 0}), "Ā"},
        {"lone surrogate", bytes({0x3D, 0xD8, 'a', 0, 0, 0}),
         "\xEF\xBF\xBD"
         "a"},
        {"odd trailing byte", bytes({'a', 0, 'b'}), "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CopyData::decodeTextField(c.field), c.expected) << c.name;
}

TEST(CopyDataCodec, HeaderAndResultAreLittleEndian) {
    // 1025 is 0x0401, so its low byte 01 comes first, then 04. The header is 8 bytes: the code,
    // then the length of the data that follows.
    EXPECT_EQ(CopyData::encodeHeader({7, 1025}), bytes({7, 0, 0, 0, 0x01, 0x04, 0, 0}));
    EXPECT_EQ(CopyData::encodeMessage(0x12345678, "ab"),
              bytes({0x78, 0x56, 0x34, 0x12, 2, 0, 0, 0, 'a', 'b'}));
    const auto header = CopyData::decodeHeader(bytes({0x08, 0x01, 0, 0, 0x08, 0x04, 0, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->code, 0x108u);
    EXPECT_EQ(header->cbData, 1032u);
    // Seven bytes are one short of a header.
    EXPECT_FALSE(CopyData::decodeHeader(bytes({1, 0, 0, 0, 0, 0, 0})));

    EXPECT_EQ(CopyData::encodeResult(-1), bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(CopyData::encodeResult(0x01020304), bytes({4, 3, 2, 1}));
    EXPECT_EQ(CopyData::decodeResult(bytes({0xFE, 0xFF, 0xFF, 0xFF})), -2);
    EXPECT_FALSE(CopyData::decodeResult(bytes({1, 0, 0})));
}

TEST(CopyDataCodec, RecordSizePerCode) {
    // Indexed by message code: 1 to 5 carry a wait record, 7 a run record, and the others no
    // record at all.
    const std::size_t expected[] = {0, 1032, 1032, 1032, 1032, 1032, 0, 1025, 0, 0};
    for (std::uint32_t code = 0; code < 10; ++code)
        EXPECT_EQ(CopyData::recordSizeFor(code), expected[code]) << code;
}

class SendCopyDataTest : public ::testing::Test {
protected:
    test::TempDir fTemp;
    // Sender and FakeTray both find the socket through this variable, so the tests cannot reach a
    // tray running in the user's session.
    test::EnvGuard fRuntime{"XDG_RUNTIME_DIR", fTemp.path().c_str()};
};

TEST_F(SendCopyDataTest, NoWindowMeansNotFoundAndZero) {
    // Starts as true so that the test proves the call clears it.
    bool found = true;
    EXPECT_EQ(SendCopyData(CopyData::Close, "", found), 0);
    EXPECT_FALSE(found);
    EXPECT_FALSE(CopyDataWindowExists());
    // A file in the socket's place that nobody listens on is no window either.
    fTemp.write("telvaran/TFormTelvaran", "");
    EXPECT_EQ(SendCopyData(CopyData::Close, "", found), 0);
    EXPECT_FALSE(found);
}

TEST_F(SendCopyDataTest, SendsHeaderAndRecordAndReturnsTheAnswer) {
    test::FakeTray tray({.result = -7});
    ASSERT_TRUE(tray.listening());
    EXPECT_TRUE(CopyDataWindowExists());
    bool found = false;
    const std::string record = RunRecord{"005", "D:\\Zent", false}.encode();
    EXPECT_EQ(SendCopyData(CopyData::Run, record, found), -7);
    EXPECT_TRUE(found);
    // A message without data still has to arrive as a message of its own, with length zero.
    EXPECT_EQ(SendCopyData(CopyData::NetworkExit, "", found), -7);
    // Asserted before the list is indexed, since the second message must be there.
    ASSERT_TRUE(tray.waitForMessages(2));
    const auto messages = tray.messages();
    EXPECT_EQ(messages[0].code, 7u);
    EXPECT_EQ(messages[0].data, record);
    EXPECT_EQ(messages[1].code, 8u);
    EXPECT_EQ(messages[1].data, "");
}

TEST_F(SendCopyDataTest, BlocksUntilTheReceiverHasAnswered) {
    // The answer is held back for 300 ms. If SendCopyData returned early, answered() would still
    // be false in the last check.
    test::FakeTray tray({.answerDelay = std::chrono::milliseconds(300)});
    bool found = false;
    SendCopyData(CopyData::Run, RunRecord{"1", "C:\\", true}.encode(), found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(tray.answered());
}

TEST_F(SendCopyDataTest, ReceiverClosingWithoutAnswerGivesZero) {
    // The result 5 is set but not sent, so a return value of 5 would be wrong. The flag is true
    // here although the value is 0, which sets this case apart from a missing window.
    test::FakeTray tray({.answer = false, .result = 5});
    bool found = false;
    EXPECT_EQ(SendCopyData(CopyData::Close, "", found), 0);
    EXPECT_TRUE(found);
}

} // namespace
} // namespace telvaran
