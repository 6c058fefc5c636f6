#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace telvaran {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

const char* iconvName(CodePage page, bool utf16BigEndian) {
    switch (page) {
    case CodePage::Utf8:
        return "UTF-8";
    case CodePage::Utf16LE:
        return utf16BigEndian ? "UTF-16BE" : "UTF-16LE";
    case CodePage::Cp857:
        return "CP857";
    case CodePage::Cp1254:
        return "WINDOWS-1254";
    case CodePage::Iso8859_9:
        return "ISO-8859-9";
    }
    return "UTF-8";
}

// Length of the UTF-8 sequence a lead byte starts; 1 for a stray byte, so we always move on.
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    return 1;
}

// UTF-8 checked by hand: the system's converter lets code points above U+10FFFF through, which no
// reader after us accepts. Each byte of a broken sequence becomes one replacement, except a sequence
// cut off at the end of the input, which becomes one, as the converter reports the other pages.
std::string checkedUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto lead = static_cast<unsigned char>(in[i]);
        if (lead < 0x80) {
            out += in[i++];
            continue;
        }
        const std::size_t n = utf8SequenceLength(lead);
        // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        std::size_t k = 1;
        while (n > 1 && k < n && i + k < in.size()) {
            const auto c = static_cast<unsigned char>(in[i + k]);
            if (k == 1 ? c < low || c > high : (c & 0xC0) != 0x80)
                break;
            ++k;
        }
        if (n > 1 && k == n) {
            out.append(in.substr(i, n));
            i += n;
            continue;
        }
        out += kReplacementUtf8;
        if (n > 1 && i + k == in.size())
            break;
        ++i;
    }
    return out;
}

// Converts with iconv and never gives up: at a sequence the converter rejects it writes
// `replacement` and skips what `skip` says (whole rest when the input ends mid-sequence).
template <typename SkipFn>
std::string convert(std::string_view in, const char* from, const char* to, std::string_view replacement,
                    SkipFn skip) {
    std::string out;
    if (in.empty())
        return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.resize(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (out.size() - used < replacement.size() + 16)
            out.resize(out.size() * 2);
        out.replace(used, replacement.size(), replacement);
        used += replacement.size();
        if (errno == EILSEQ) {
            const std::size_t n = std::min(inLeft, skip(reinterpret_cast<unsigned char*>(inPtr), inLeft));
            inPtr += n;
            inLeft -= n;
        } else { // EINVAL: cut off at the end
            inLeft = 0;
        }
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// UTF-16 text whose every unit is ASCII, as those bytes; nullopt for anything else (an odd length too).
std::optional<std::string> asciiFromUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    std::string out(bytes.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char low = bytes[2 * i + (bigEndian ? 1 : 0)];
        const char high = bytes[2 * i + (bigEndian ? 0 : 1)];
        if (high != '\0' || static_cast<unsigned char>(low) >= 0x80)
            return std::nullopt;
        out[i] = low;
    }
    return out;
}

std::string asciiToUtf16(std::string_view ascii, bool bigEndian) {
    std::string out(ascii.size() * 2, '\0');
    for (std::size_t i = 0; i < ascii.size(); ++i)
        out[2 * i + (bigEndian ? 1 : 0)] = ascii[i];
    return out;
}

} // namespace

std::optional<CodePage> codePageFromNumber(int number) {
    switch (number) {
    case 65001:
        return CodePage::Utf8;
    case 1200:
        return CodePage::Utf16LE;
    case 857:
        return CodePage::Cp857;
    case 1254:
        return CodePage::Cp1254;
    case 28599:
        return CodePage::Iso8859_9;
    default:
        return std::nullopt;
    }
}

// ASCII reads the same in every page here. Taking it without iconv spares loading a converter module
// for the page (a dlopen), which is a good part of the launcher's whole run.
std::string decode(std::string_view bytes, CodePage from, bool utf16BigEndian) {
    if (from != CodePage::Utf16LE && isAscii(bytes))
        return std::string(bytes);
    if (from == CodePage::Utf8)
        return checkedUtf8(bytes);
    if (from == CodePage::Utf16LE)
        if (auto ascii = asciiFromUtf16(bytes, utf16BigEndian))
            return std::move(*ascii);
    const std::size_t unit = from == CodePage::Utf16LE ? 2 : 1;
    return convert(bytes, iconvName(from, utf16BigEndian), "UTF-8", kReplacementUtf8,
                   [unit](const unsigned char*, std::size_t) { return unit; });
}

std::string encode(std::string_view utf8, CodePage to, bool utf16BigEndian) {
    if (isAscii(utf8))
        return to == CodePage::Utf16LE ? asciiToUtf16(utf8, utf16BigEndian) : std::string(utf8);
    std::string_view question = "?";
    if (to == CodePage::Utf16LE)
        question = utf16BigEndian ? std::string_view("\0?", 2) : std::string_view("?\0", 2);
    return convert(utf8, "UTF-8", iconvName(to, utf16BigEndian), question,
                   [](const unsigned char* p, std::size_t left) {
                       // Skip one whole character; a broken sequence only its lead byte.
                       std::size_t n = utf8SequenceLength(*p);
                       for (std::size_t i = 1; i < n; ++i)
                           if (i >= left || (p[i] & 0xC0) != 0x80)
                               return std::size_t{1};
                       return n;
                   });
}

std::string_view byteOrderMark(CodePage encoding, bool utf16BigEndian) {
    if (encoding == CodePage::Utf8)
        return "\xEF\xBB\xBF";
    if (encoding == CodePage::Utf16LE)
        return utf16BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    return {};
}

DecodedText decodeText(std::string_view bytes, CodePage fallback) {
    DecodedText result;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        result.encoding = CodePage::Utf8;
        result.hadBom = true;
        bytes.remove_prefix(3);
    } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        result.encoding = CodePage::Utf16LE;
        result.hadBom = true;
        result.utf16BigEndian = bytes[0] == '\xFE';
        bytes.remove_prefix(2);
    } else {
        result.encoding = fallback;
    }
    result.utf8 = decode(bytes, result.encoding, result.utf16BigEndian);
    return result;
}

std::string encodeText(std::string_view utf8, CodePage encoding, bool withBom, bool utf16BigEndian) {
    std::string out;
    if (withBom)
        out = byteOrderMark(encoding, utf16BigEndian);
    out += encode(utf8, encoding, utf16BigEndian);
    return out;
}

} // namespace telvaran
