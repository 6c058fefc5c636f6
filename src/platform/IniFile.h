#pragma once

#include "platform/CodePage.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvaran {

// An INI file with the semantics of the Windows profile functions, which the sibling programs
// and our own settings files rely on:
// - text decoded by its BOM (UTF-8, UTF-16LE/BE), else in the ANSI code page given;
// - section and key names match without regard to ASCII letter case (other letters exactly);
// - names and values are trimmed; a value wholly enclosed in one pair of matching quotes
//   (" or ') reads without them, as GetPrivateProfileString does; nothing else is interpreted
//   ("\", ",", "@", ";" and quotes inside a value are plain text);
// - a line whose first non-blank character is ";" is a comment; lines without "=" are ignored
//   by reads and lines before the first section belong to none;
// - a repeated section name: only the first occurrence is seen (reads, lists and writes), as
//   GetPrivateProfileString does; a repeated key: the first one wins.
// Writes change only the lines concerned; save() rewrites the file atomically and keeps every
// other line byte for byte, with the file's line ends, BOM and encoding. A new file is written in
// the ANSI code page with CRLF line ends.
class IniFile {
public:
    // Reads the file at once; a missing or unreadable file reads as empty.
    explicit IniFile(std::string nativePath, CodePage ansiCodePage = CodePage::Cp1254);
    // The file's bytes as the caller read them (from a descriptor it checked); save() writes to nativePath.
    IniFile(std::string nativePath, std::string_view bytes, CodePage ansiCodePage);

    bool loaded() const { return fLoaded; }
    const std::string& path() const { return fPath; }

    // Distinct names in file order, each with its first spelling.
    std::vector<std::string> sectionNames() const;
    // Keys / key-value pairs of the section's first occurrence, in order (repeated keys too).
    std::vector<std::string> sectionKeys(std::string_view section) const;
    std::vector<std::pair<std::string, std::string>> sectionValues(std::string_view section) const;
    bool sectionExists(std::string_view section) const; // its header is in the file
    bool valueExists(std::string_view section, std::string_view key) const;

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue = {}) const;
    // Decimal, "$hex" or "0xhex" (32 bits); the default when missing or not wholly a number.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // An integer other than 0 is true; the default when missing or not a number.
    bool readBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Line breaks inside names and values are written as blanks: they would forge lines.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value); // "1" / "0"
    void deleteKey(std::string_view section, std::string_view key);             // every copy in the section
    void eraseSection(std::string_view section);                                // every occurrence

    // Temp file in the same folder + rename; keeps an existing file's permissions. False, writing
    // nothing, when the path is a symbolic link.
    bool save();

private:
    enum class LineEnd { None, Lf, CrLf };
    struct Line {
        std::string text; // decoded, without the line end
        std::string raw;  // bytes as read, line end included; empty once the line changed
        LineEnd end = LineEnd::CrLf;
        bool changed = false;
    };

    void parse(std::string_view bytes);
    std::size_t findSection(std::string_view section) const; // header line index or npos
    std::size_t sectionEnd(std::size_t header) const;        // next header or end
    std::size_t findKey(std::size_t header, std::string_view key) const;
    void insertLines(std::size_t at, std::vector<std::string> texts);
    std::string encodeLine(const Line& line) const;

    std::string fPath;
    bool fLoaded = false;
    CodePage fEncoding;
    bool fBom = false;
    bool fBigEndian = false;
    LineEnd fDefaultEnd = LineEnd::CrLf;
    std::vector<Line> fLines;
};

} // namespace telvaran
