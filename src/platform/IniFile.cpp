/*
 * Keeps an INI file in memory as a list of lines, each with its decoded text and the bytes it was
 * read from. The constructors split the bytes into that list; reads and writes then find their
 * line by parsing the texts again, so there is no index to keep in step when lines are inserted or
 * erased. Changes stay in memory, marked on the line, until a save joins the raw bytes of
 * untouched lines with newly encoded ones.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sys/stat.h>

namespace telvaran {
namespace {

constexpr std::size_t npos = std::string::npos;

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// The views point into the text given to parseLine. They must be copied before that line is
// changed, moved or erased.
struct ParsedLine {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name; // section name or key
    std::string_view value;
};

// Classifies one line without changing it; whatever is neither a header nor an entry comes back as
// Other, with empty views. An unclosed "[" is Other, and text after the "]" is ignored.
ParsedLine parseLine(std::string_view text) {
    const std::string_view line = trim(text);
    if (line.empty() || line.front() == ';')
        return {};
    if (line.front() == '[') {
        const std::size_t close = line.find(']');
        if (close == npos)
            return {};
        return {ParsedLine::Section, trim(line.substr(1, close - 1)), {}};
    }
    // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c". A line with nothing
    // before the "=" is no entry.
    const std::size_t eq = line.find('=');
    if (eq == npos || trim(line.substr(0, eq)).empty())
        return {};
    std::string_view value = trim(line.substr(eq + 1));
    // Runs after trimming, so blanks inside the quotes survive. The size test keeps a lone quote
    // from being taken as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return {ParsedLine::Entry, trim(line.substr(0, eq)), value};
}

// Accepts a sign, then a "$" or "0x" prefix, then digits to the very end: "-$10" gives -16, while
// "12a", "$" and an empty text give nothing.
std::optional<int> parseProfileInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    unsigned base = 10;
    if (s.starts_with('$')) {
        base = 16;
        s.remove_prefix(1);
    } else if (s.starts_with("0x") || s.starts_with("0X")) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    // Hex spans all 32 bits ("$FFFFFFFF" is -1); decimal must fit an int.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    std::uint64_t v = 0;
    for (char c : s) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && asciiLower(c) >= 'a' && asciiLower(c) <= 'f')
            digit = static_cast<unsigned>(asciiLower(c) - 'a' + 10);
        else
            return std::nullopt;
        v = v * base + digit;
        // Checking after every digit keeps v small: it is at most 32 bits wide before the next
        // multiplication, so the 64-bit value cannot wrap however long the text is.
        if (v > limit)
            return std::nullopt;
    }
    // Hex passes through a 32-bit signed type, which turns the top bit into the sign. The negation
    // is done in 64 bits because 2147483648, the magnitude of the smallest int, does not fit an
    // int.
    const auto value = static_cast<std::int64_t>(base == 16 ? static_cast<std::int32_t>(v) : v);
    return static_cast<int>(negative ? -value : value);
}

std::string oneLine(std::string_view s) {
    std::string result(s);
    std::replace_if(
        result.begin(), result.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return result;
}

} // namespace

IniFile::IniFile(std::string nativePath, CodePage ansiCodePage)
    : fPath(std::move(nativePath)), fEncoding(ansiCodePage) {
    // A file that cannot be read leaves loaded() false, while an empty one goes through parse and
    // sets it, so callers can tell the two apart.
    const std::optional<std::string> bytes = readWholeFile(fPath);
    if (bytes)
        parse(*bytes);
}

IniFile::IniFile(std::string nativePath, std::string_view bytes, CodePage ansiCodePage)
    : fPath(std::move(nativePath)), fEncoding(ansiCodePage) {
    parse(bytes);
}

void IniFile::parse(std::string_view bytes) {
    fLoaded = true;

    // Only the BOM decides here; the lines are decoded one by one below.
    const DecodedText form = decodeText(bytes.substr(0, 3), fEncoding);
    // From here on fEncoding is the encoding of the file itself, and changed or added lines are
    // encoded in it as well. The BOM is cut off the data below and put back by save.
    fEncoding = form.encoding;
    fBom = form.hadBom;
    fBigEndian = form.utf16BigEndian;
    std::string_view rest = bytes;
    if (fBom)
        rest.remove_prefix(byteOrderMark(fEncoding, fBigEndian).size());

    // Split the raw bytes into lines ourselves, so untouched lines can be written back as read.
    const std::size_t unit = fEncoding == CodePage::Utf16LE ? 2 : 1;
    // Compares a whole code unit. In UTF-16 a byte 0x0A can be half of another character, such as
    // U+010A, so the zero byte beside it must be checked too. The caller makes sure that a full
    // unit is left at i.
    const auto isChar = [&](std::size_t i, char c) {
        if (unit == 1)
            return rest[i] == c;
        return fBigEndian ? rest[i] == '\0' && rest[i + 1] == c : rest[i] == c && rest[i + 1] == '\0';
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i + unit <= rest.size(); i += unit) {
        if (!isChar(i, '\n'))
            continue;
        Line line;
        std::size_t textEnd = i;
        line.end = LineEnd::Lf;
        // The first test keeps i - unit from wrapping below zero at the start of the data. For
        // "a=1\r\n" in a single-byte encoding, i is 4 and textEnd 3: the text is "a=1" and raw
        // holds all 5 bytes.
        if (i >= start + unit && isChar(i - unit, '\r')) {
            textEnd = i - unit;
            line.end = LineEnd::CrLf;
        }
        line.text = decode(rest.substr(start, textEnd - start), fEncoding, fBigEndian);
        line.raw = rest.substr(start, i + unit - start);
        // The first line decides the line end for added lines; a file without any line break keeps
        // the CRLF default.
        if (fLines.empty())
            fDefaultEnd = line.end;
        fLines.push_back(std::move(line));
        start = i + unit;
    }
    // What follows the last line break becomes a line without an end, including an odd last byte
    // in UTF-16.
    if (start < rest.size()) {
        Line line;
        line.text = decode(rest.substr(start), fEncoding, fBigEndian);
        line.raw = rest.substr(start);
        line.end = LineEnd::None;
        fLines.push_back(std::move(line));
    }
}

std::size_t IniFile::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < fLines.size(); ++i) {
        const ParsedLine p = parseLine(fLines[i].text);
        if (p.kind == ParsedLine::Section && sameName(p.name, section))
            return i;
    }
    return npos;
}

// The header must be a real index. With npos, header + 1 would wrap to 0 and the search would
// start at the top of the file, so callers test for npos first.
std::size_t IniFile::sectionEnd(std::size_t header) const {
    for (std::size_t i = header + 1; i < fLines.size(); ++i)
        if (parseLine(fLines[i].text).kind == ParsedLine::Section)
            return i;
    return fLines.size();
}

// Passes npos through, so the result of findSection can be handed in unchecked. The search stops
// at the next header, even one that repeats the same name.
std::size_t IniFile::findKey(std::size_t header, std::string_view key) const {
    if (header == npos)
        return npos;
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine p = parseLine(fLines[i].text);
        if (p.kind == ParsedLine::Entry && sameName(p.name, key))
            return i;
    }
    return npos;
}

std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : fLines) {
        const ParsedLine p = parseLine(line.text);
        if (p.kind != ParsedLine::Section)
            continue;
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return sameName(n, p.name); }))
            names.emplace_back(p.name);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::sectionValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    const std::size_t header = findSection(section);
    if (header == npos)
        return values;
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine p = parseLine(fLines[i].text);
        if (p.kind == ParsedLine::Entry)
            values.emplace_back(p.name, p.value);
    }
    return values;
}

std::vector<std::string> IniFile::sectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    // The temporary list lives until the loop ends, so its keys can be moved out instead of
    // copied.
    for (auto& [key, value] : sectionValues(section))
        keys.push_back(std::move(key));
    return keys;
}

bool IniFile::sectionExists(std::string_view section) const {
    return findSection(section) != npos;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return findKey(findSection(section), key) != npos;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    const std::size_t line = findKey(findSection(section), key);
    // Only a missing key gives the default; a key with nothing after the "=" reads as an empty
    // string.
    if (line == npos)
        return std::string(defaultValue);
    return std::string(parseLine(fLines[line].text).value);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const std::size_t line = findKey(findSection(section), key);
    if (line == npos)
        return defaultValue;
    return parseProfileInteger(parseLine(fLines[line].text).value).value_or(defaultValue);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default travels as 1 or 0, so text that is no number, such as "true", also yields the
    // default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Inserts before index at, which may equal the number of lines to append. New lines have no raw
// bytes, so they are marked as changed and get the file's default line end, even when they become
// the last line.
void IniFile::insertLines(std::size_t at, std::vector<std::string> texts) {
    // The file's last line may lack its line end; it needs one before anything follows it.
    // Only the line end is added: decoding and encoding the line again would change bytes that the
    // code page does not define.
    if (at == fLines.size() && !fLines.empty() && fLines.back().end == LineEnd::None) {
        Line& last = fLines.back();
        last.end = fDefaultEnd;
        const std::size_t unit = fEncoding == CodePage::Utf16LE ? 2 : 1;
        if (!last.changed && last.raw.size() % unit == 0)
            last.raw += encode(fDefaultEnd == LineEnd::Lf ? "\n" : "\r\n", fEncoding, fBigEndian);
        else
            last.changed = true; // half a UTF-16 unit at the end: written again whole
    }
    std::vector<Line> lines;
    for (std::string& text : texts)
        lines.push_back(Line{std::move(text), {}, fDefaultEnd, true});
    fLines.insert(fLines.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string cleanKey = oneLine(trim(key));
    const std::string cleanValue = oneLine(value);
    const std::size_t header = findSection(section);
    // A new section goes to the end of the file, with its header and first entry added in one
    // step.
    if (header == npos) {
        insertLines(fLines.size(), {"[" + oneLine(trim(section)) + "]", cleanKey + "=" + cleanValue});
        return;
    }
    const std::size_t line = findKey(header, key);
    if (line != npos) {
        // Keep the key as it is spelled in the file.
        fLines[line].text = std::string(parseLine(fLines[line].text).name) + "=" + cleanValue;
        // The flag is what makes encodeLine ignore the old raw bytes, which stay in place. The
        // line is rebuilt whole, so blanks around the "=" and quotes around the old value are
        // gone, but its line end is kept.
        fLines[line].changed = true;
        return;
    }
    std::size_t at = sectionEnd(header);
    while (at > header + 1 && trim(fLines[at - 1].text).empty())
        --at;
    insertLines(at, {cleanKey + "=" + cleanValue});
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
    const std::size_t header = findSection(section);
    // Erasing shifts the lines after it, so the key is searched again each time; the header lies
    // before them and its index stays good. Stopping at the first copy would bring a repeated key
    // into view.
    for (std::size_t line = findKey(header, key); line != npos; line = findKey(header, key))
        fLines.erase(fLines.begin() + static_cast<std::ptrdiff_t>(line));
}

void IniFile::eraseSection(std::string_view section) {
    // Comments and blank lines up to the next header go with the section. Later sections of the
    // same name must go too, since the next one would otherwise become the first and be read.
    for (std::size_t header = findSection(section); header != npos; header = findSection(section))
        fLines.erase(fLines.begin() + static_cast<std::ptrdiff_t>(header),
                     fLines.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
}

std::string IniFile::encodeLine(const Line& line) const {
    // Returning the bytes as read avoids a decode and encode round trip, which could alter bytes
    // the code page does not define.
    if (!line.changed)
        return line.raw;
    std::string text = line.text;
    if (line.end == LineEnd::CrLf)
        text += "\r\n";
    else if (line.end == LineEnd::Lf)
        text += '\n';
    return encode(text, fEncoding, fBigEndian);
}

bool IniFile::save() {
    std::string bytes(fBom ? byteOrderMark(fEncoding, fBigEndian) : std::string_view());
    for (const Line& line : fLines)
        bytes += encodeLine(line);
    // Settings lie in folders other users may write: a link at the name may have been planted there, so it
    // is neither followed nor replaced. The permissions of the file we replace are kept.
    struct stat info {};
    // lstat describes a link itself, where stat would describe its target. Any failure counts as
    // "no file here".
    const bool exists = ::lstat(fPath.c_str(), &info) == 0;
    if (exists && S_ISLNK(info.st_mode))
        return false;
    // The mask drops the file type and keeps the permission bits along with setuid, setgid and
    // sticky. A new file is writable by its owner and readable by others.
    const unsigned mode = exists ? (info.st_mode & 07777) : 0644;
    return writeFileAtomically(fPath, bytes, mode);
}

} // namespace telvaran
