#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telvaran {

// Text encodings of the files the sibling programs share with us. Everything inside the
// program is UTF-8; these helpers convert at the file boundary (glibc iconv underneath).
enum class CodePage { Utf8, Utf16LE, Cp857, Cp1254, Iso8859_9 };

// Windows code page numbers: 65001, 1200, 857, 1254, 28599.
std::optional<CodePage> codePageFromNumber(int number);

// Bytes in `from` -> UTF-8. Bytes the page leaves undefined (cp1254 81 8D 8E 8F 90 9D 9E,
// cp857 D5 E7 F2), broken UTF-8/UTF-16 and a cut-off sequence at the end each become U+FFFD;
// the rest of the text is always kept. `utf16BigEndian` only matters for Utf16LE.
std::string decode(std::string_view bytes, CodePage from, bool utf16BigEndian = false);

// UTF-8 -> bytes in `to`. Characters the page cannot hold (and broken UTF-8) become '?'.
std::string encode(std::string_view utf8, CodePage to, bool utf16BigEndian = false);

// A whole text file decoded. A UTF-8 BOM (EF BB BF), UTF-16LE BOM (FF FE) or UTF-16BE BOM
// (FE FF) decides the encoding and is dropped; otherwise the fallback page is used.
// UTF-16BE is reported as Utf16LE with utf16BigEndian set, so writers can keep the form.
struct DecodedText {
    std::string utf8;
    CodePage encoding = CodePage::Utf8;
    bool hadBom = false;
    bool utf16BigEndian = false;
};
DecodedText decodeText(std::string_view bytes, CodePage fallback);

// Inverse of decodeText: the BOM (when asked and the encoding has one) and the encoded text.
std::string encodeText(std::string_view utf8, CodePage encoding, bool withBom, bool utf16BigEndian = false);

// The BOM bytes of an encoding ("" for single-byte pages).
std::string_view byteOrderMark(CodePage encoding, bool utf16BigEndian = false);

} // namespace telvaran
