#pragma once

#include "platform/CodePage.h"

#include <QString>
#include <optional>
#include <vector>

namespace telvaran {

// One row of a transfer template: a section (an XML element holding other rows) or a field
// mapped to a worksheet column "<sheet>$.<column>".
struct TemplateRow {
    int Order = 9999;     // position; child rows point to it by ParentId
    QString SrcFieldDesc; // description; for a section its element name ("…@": repeated)
    QString SrcFieldName; // for a field its element name; "Id" carries the section's key
    QString DstFieldName; // "<sheet>.<column>", empty for sections
    bool XMLSection = false;
    int ParentId = 0; // -1: top level
    // 1, 2, 3, … in file order; not stored. The value translations refer to it.
    int RecId = 0;

    bool operator==(const TemplateRow&) const = default;
};

// One value translation of a template row.
struct ValueRow {
    int RecNo = 0; // RecId of the template row
    QString SrcValue;
    QString DstValue;

    bool operator==(const ValueRow&) const = default;
};

// Text fields hold at most these many characters.
constexpr int kTemplateTextSize = 40;
constexpr int kValueTextSize = 80;

// The file images and the files. Single-byte text is in the ANSI page. Loading answers nullopt
// when the file is missing or not such a table; RecId is numbered on loading.
std::string TemplateFileBytes(const std::vector<TemplateRow>& rows, CodePage ansi);
std::optional<std::vector<TemplateRow>> TemplateFromBytes(std::string_view bytes, CodePage ansi);
std::optional<std::vector<TemplateRow>> LoadTemplate(const QString& nativePath, CodePage ansi);
bool SaveTemplate(const QString& nativePath, const std::vector<TemplateRow>& rows, CodePage ansi);

std::string ValuesFileBytes(const std::vector<ValueRow>& rows, CodePage ansi);
std::optional<std::vector<ValueRow>> ValuesFromBytes(std::string_view bytes, CodePage ansi);
std::optional<std::vector<ValueRow>> LoadValues(const QString& nativePath, CodePage ansi);
bool SaveValues(const QString& nativePath, const std::vector<ValueRow>& rows, CodePage ansi);

// The translation file of a template: its path with the extension replaced by ".Val".
QString ValuesFileName(const QString& templatePath);

// Rows sorted by Order (stable, so equal orders keep their file order).
void SortByOrder(std::vector<TemplateRow>& rows);

} // namespace telvaran
