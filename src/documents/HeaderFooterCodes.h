#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace telvaran {

// What an Excel header or footer code inserts in place of itself.
enum class THeaderField { None, PageNumber, PageCount, SheetName, Date, Time, FileName, FilePath };

// The character formatting the codes switch on and off; the defaults leave the page style's own.
struct THeaderFont {
    bool bold = false;
    bool italic = false;
    bool strikeout = false;
    int underline = 0;        // 0 none, 1 single, 2 double
    int script = 0;           // 1 superscript, -1 subscript
    QString name;             // empty: the style's font
    std::optional<int> size;  // points
    std::optional<int> color; // 0xRRGGBB

    bool operator==(const THeaderFont&) const = default;
};

// A piece of a header text: plain text, or one field, in the formatting in force where it starts.
struct THeaderRun {
    QString text;
    THeaderField field = THeaderField::None;
    THeaderFont font;

    bool operator==(const THeaderRun&) const = default;
};

// Reads Excel's header and footer codes: "&&" an ampersand; fields "&P" page, "&N" pages, "&A"
// sheet, "&D" date, "&T" time, "&F" file name, "&Z" its folder; toggles "&B" bold, "&I" italic,
// "&U" underline, "&E" double underline, "&S" strikeout, "&X" superscript, "&Y" subscript;
// "&"font,style"" font and style, "&nn" size in points, "&Krrggbb" colour. "&G" (a picture the
// text cannot carry), theme colours "&Kxx+nnn" and section codes "&L", "&C", "&R" are dropped. Any
// other "&" stays as it is.
std::vector<THeaderRun> ParseHeaderFooterCodes(const QString& value);

} // namespace telvaran
