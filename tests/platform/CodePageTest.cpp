/*
 * Pins the conversion between UTF-8 and the supported code pages, first for bare bytes with decode
 * and encode, then for whole texts with decodeText and encodeText, which also handle the byte
 * order mark. Bytes that cannot be decoded must become U+FFFD, and characters a page lacks must
 * become a question mark, with the text around them kept. Big-endian UTF-16 is not a page of its
 * own: it is Utf16LE with a separate flag.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>
#include <string>

using namespace telvaran;
using namespace std::string_literals;

namespace {

// The letters stand in the same order as the bytes in the vectors below, so both must be changed
// together.
const std::string kTurkish = "ıĞŞİğşöüç";
// U+FFFD in UTF-8, three bytes long.
const std::string kReplacement = "\xEF\xBF\xBD";

struct PageVector {
    CodePage page;
    std::string bytes;
};

class CodePageVectors : public ::testing::TestWithParam<PageVector> {};

TEST_P(CodePageVectors, TurkishLettersBothWays) {
    EXPECT_EQ(decode(GetParam().bytes, GetParam().page), kTurkish);
    EXPECT_EQ(encode(kTurkish, GetParam().page), GetParam().bytes);
}

// The UTF-16 row needs the s suffix because its bytes contain zeros; a plain literal would end at
// the first one. In the UTF-8 row bytes and text are the same, so it checks that nothing is
// changed on the way.
INSTANTIATE_TEST_SUITE_P(
    Pages, CodePageVectors,
    ::testing::Values(PageVector{CodePage::Cp1254, "\xFD\xD0\xDE\xDD\xF0\xFE\xF6\xFC\xE7"},
                      PageVector{CodePage::Cp857, "\x8D\xA6\x9E\x98\xA7\x9F\x94\x81\x87"},
                      PageVector{CodePage::Iso8859_9, "\xFD\xD0\xDE\xDD\xF0\xFE\xF6\xFC\xE7"},
                      PageVector{CodePage::Utf8, kTurkish},
                      PageVector{CodePage::Utf16LE, "\x31\x01\x1E\x01\x5E\x01\x30\x01\x1F\x01\x5F\x01\xF6\x00"
                                                    "\xFC\x00\xE7\x00"s}));

TEST(CodePage, NumbersOfTheSupportedPages) {
    EXPECT_EQ(codePageFromNumber(65001), CodePage::Utf8);
    EXPECT_EQ(codePageFromNumber(1200), CodePage::Utf16LE);
    EXPECT_EQ(codePageFromNumber(857), CodePage::Cp857);
    EXPECT_EQ(codePageFromNumber(1254), CodePage::Cp1254);
    EXPECT_EQ(codePageFromNumber(28599), CodePage::Iso8859_9);
    // Unsupported numbers give an empty result and do not fall back to a default page.
    EXPECT_FALSE(codePageFromNumber(1252));
    EXPECT_FALSE(codePageFromNumber(0));
}

TEST(CodePage, EuroSignIsOnlyInCp1254) {
    EXPECT_EQ(decode("\x80", CodePage::Cp1254), "€");
    EXPECT_EQ(encode("€", CodePage::Cp1254), "\x80");
    EXPECT_EQ(encode("€", CodePage::Iso8859_9), "?");
}

TEST(CodePage, UndefinedBytesBecomeReplacementAndTheRestIsKept) {
    // The letters on both sides show that a bad byte costs just itself, neither ending the text
    // nor swallowing its neighbour.
    for (const char* undefinedByte : {"\x81", "\x8D", "\x8E", "\x8F", "\x90", "\x9D", "\x9E"})
        EXPECT_EQ(decode("a"s + undefinedByte + "b", CodePage::Cp1254), "a" + kReplacement + "b")
            << int(static_cast<unsigned char>(*undefinedByte));
    // Two undefined bytes in a row give two replacements; they are not merged into one.
    EXPECT_EQ(decode("\xD5x\xE7\xF2", CodePage::Cp857), kReplacement + "x" + kReplacement + kReplacement);
    // NUL bytes are text too: nothing is cut at them.
    EXPECT_EQ(decode("a\0b"s, CodePage::Cp1254), "a\0b"s);
}

TEST(CodePage, BrokenUtf8DecodesWithReplacements) {
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(decode("a\xFF"
                     "b",
                     CodePage::Utf8),
              "a" + kReplacement + "b");
    // A sequence cut off at the end of the input.
    EXPECT_EQ(decode("ab\xE2\x82", CodePage::Utf8), "ab" + kReplacement);
    const std::string r = kReplacement;
    // The number of replacements is part of the contract. Sequences that can never be valid give
    // one for each byte, so F4 94 94 94 gives four. After a broken second byte decoding resumes at
    // that byte: C5 28 gives one replacement and then the parenthesis. A valid start cut off by
    // the end of input, such as E2 82 above, gives one for the whole piece.
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        // Past U+10FFFF: the system's converter once let these through as they stood.
        {"above U+10FFFF", "x\xF4\x94\x94\x94y", "x" + r + r + r + r + "y"},
        {"lead byte past F4", "\xF5\x80\x80\x80", r + r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"overlong", "\xC0\x80\xE0\x80\x80", r + r + r + r + r},
        {"largest and four-byte letters", "\xF4\x8F\xBF\xBF\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF\xF0\x9F\x98\x80"},
        {"second byte broken", "\xC5\x28\xC5\x9F", r + "(\xC5\x9F"},
        {"lone lead at the end", "\xC5", r},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.bytes, CodePage::Utf8), c.text) << c.name;
}

TEST(CodePage, Utf16OddLengthAndLoneSurrogates) {
    // Three bytes hold one whole unit and half of another; the half becomes a single replacement.
    EXPECT_EQ(decode("A\0B"s, CodePage::Utf16LE), "A" + kReplacement);
    // Lone low surrogate DC00 in the middle.
    EXPECT_EQ(decode("A\0\x00\xDC"
                     "B\0"s,
                     CodePage::Utf16LE),
              "A" + kReplacement + "B");
    // The third argument selects big-endian order, so the zero byte comes first here.
    EXPECT_EQ(decode("\0A"s, CodePage::Utf16LE, true), "A");
    // The units D83D and DE00 form a pair and must come out as one character, U+1F600.
    EXPECT_EQ(decode("\x3D\xD8\x00\xDE"s, CodePage::Utf16LE), "😀");
}

TEST(CodePage, UnmappableCharactersEncodeAsQuestionMarks) {
    // One question mark stands for one character, not for one byte: the emoji takes four bytes in
    // UTF-8 and still gives a single mark.
    EXPECT_EQ(encode("aЖb😀c", CodePage::Cp1254), "a?b?c");
    EXPECT_EQ(encode("aЖb", CodePage::Cp857), "a?b");
    EXPECT_EQ(encode("€", CodePage::Cp857), "?");
    // Input that is not valid UTF-8 is handled like an unmappable character when encoding, so the
    // result has a question mark and not U+FFFD.
    EXPECT_EQ(encode("a\xFF"
                     "b",
                     CodePage::Cp1254),
              "a?b");
    EXPECT_EQ(encode("a\xFF", CodePage::Utf16LE), "a\0?\0"s);
    // A lead byte with nothing after it must not be dropped silently.
    EXPECT_EQ(encode("ab\xC3", CodePage::Cp1254), "ab?");
}

// Plain ASCII is taken without iconv; it must read exactly as the converter reads it, and anything
// past ASCII (even a UTF-16 unit whose high byte is zero) must still go through the converter.
TEST(CodePage, AsciiReadsTheSameInEveryPage) {
    std::string ascii;
    // The range includes NUL, the control characters and DEL, not just printable text.
    for (int c = 0; c < 0x80; ++c)
        ascii.push_back(static_cast<char>(c));
    std::string utf16le, utf16be;
    for (char c : ascii) {
        // Both byte orders are built by hand, so the expected values do not depend on the code
        // under test.
        utf16le += {c, '\0'};
        utf16be += {'\0', c};
    }
    for (CodePage page : {CodePage::Utf8, CodePage::Cp857, CodePage::Cp1254, CodePage::Iso8859_9}) {
        EXPECT_EQ(decode(ascii, page), ascii) << int(page);
        EXPECT_EQ(encode(ascii, page), ascii) << int(page);
    }
    EXPECT_EQ(decode(utf16le, CodePage::Utf16LE), ascii);
    EXPECT_EQ(decode(utf16be, CodePage::Utf16LE, true), ascii);
    EXPECT_EQ(encode(ascii, CodePage::Utf16LE), utf16le);
    EXPECT_EQ(encode(ascii, CodePage::Utf16LE, true), utf16be);
}

TEST(CodePage, TextJustPastAsciiIsStillConverted) {
    struct Case {
        std::string bytes;
        CodePage page;
        bool bigEndian;
        std::string utf8;
    };
    // Each row is checked in both directions, so its bytes must be exactly what encode produces
    // for the text. The rows sit just past the edge of ASCII: E7 00 has a zero high byte but a low
    // byte above 7F, and 01 01 has an ASCII low byte but a high byte that is not zero.
    const Case cases[] = {
        {"a\0\xE7\0b\0"s, CodePage::Utf16LE, false, "açb"}, // U+00E7: high byte zero, low byte not ASCII
        {"\0a\0\xE7"s, CodePage::Utf16LE, true, "aç"},
        {"a\0\x01\x01"s, CodePage::Utf16LE, false, "aā"}, // low byte ASCII, high byte not zero
        {"C:\\Zent\\M\xFC\xFE"s, CodePage::Cp1254, false, "C:\\Zent\\Müş"},
        {"x\x80"s, CodePage::Cp1254, false, "x€"},
        {"x\x7F\x80"s, CodePage::Cp857, false, "x\x7F\u00C7"}, // DEL, then Ç
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.bytes, c.page, c.bigEndian), c.utf8) << c.utf8;
        EXPECT_EQ(encode(c.utf8, c.page, c.bigEndian), c.bytes) << c.utf8;
    }
}

TEST(CodePage, EmptyText) {
    EXPECT_EQ(decode("", CodePage::Cp1254), "");
    EXPECT_EQ(encode("", CodePage::Utf16LE), "");
    // With no bytes to judge by, the page passed in is reported back.
    const DecodedText empty = decodeText("", CodePage::Cp857);
    EXPECT_EQ(empty.encoding, CodePage::Cp857);
    EXPECT_FALSE(empty.hadBom);
}

struct BomCase {
    std::string bytes;
    CodePage encoding;
    bool hadBom;
    bool bigEndian;
};

class DecodeTextBom : public ::testing::TestWithParam<BomCase> {};

// The rows share one text in different encodings. Cp1254 is passed as the page for input without a
// mark, so a mark must override it. Encoding with the reported page and flags must then restore
// the input exactly, which keeps a file unchanged when it is read and written back.
TEST_P(DecodeTextBom, DecidesEncodingDropsBomAndRoundTrips) {
    const BomCase& c = GetParam();
    const DecodedText text = decodeText(c.bytes, CodePage::Cp1254);
    EXPECT_EQ(text.utf8, "Şu=ı");
    EXPECT_EQ(text.encoding, c.encoding);
    EXPECT_EQ(text.hadBom, c.hadBom);
    EXPECT_EQ(text.utf16BigEndian, c.bigEndian);
    EXPECT_EQ(encodeText(text.utf8, text.encoding, text.hadBom, text.utf16BigEndian), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Boms, DecodeTextBom,
    ::testing::Values(BomCase{"\xEF\xBB\xBF\xC5\x9Eu=\xC4\xB1", CodePage::Utf8, true, false},
                      BomCase{"\xFF\xFE\x5E\x01u\0=\0\x31\x01"s, CodePage::Utf16LE, true, false},
                      BomCase{"\xFE\xFF\x01\x5E\0u\0=\x01\x31"s, CodePage::Utf16LE, true, true},
                      BomCase{"\xDEu=\xFD", CodePage::Cp1254, false, false}));

TEST(CodePage, BomLessUtf8IsNotGuessed) {
    // Windows reads a file without BOM in the ANSI page, even when it looks like UTF-8.
    const DecodedText text = decodeText("\xC4\xB1", CodePage::Cp1254);
    EXPECT_EQ(text.encoding, CodePage::Cp1254);
    // Read as Cp1254, C4 and B1 are two separate letters, though together they are the UTF-8 form
    // of ı.
    EXPECT_EQ(text.utf8, "Ä±");
}

TEST(CodePage, EncodeTextBomOnlyWhereTheEncodingHasOne) {
    // Asking for a mark has no effect in a page that has none, so callers can pass hadBom on
    // without checking the page.
    EXPECT_EQ(encodeText("ı", CodePage::Cp1254, true), "\xFD");
    EXPECT_EQ(encodeText("ı", CodePage::Utf8, false), "\xC4\xB1");
    EXPECT_EQ(encodeText("A", CodePage::Utf16LE, true), "\xFF\xFE"
                                                        "A\0"s);
}

} // namespace
