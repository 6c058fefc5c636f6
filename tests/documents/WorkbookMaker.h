#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace telvaran::test {

// A cell of a generated worksheet: text, a number, or empty.
struct SheetCell {
    enum Kind { Empty, Text, Number } kind = Empty;
    QString text;
    double number = 0;

    SheetCell() = default;
    SheetCell(const char* value) : kind(Text), text(QString::fromUtf8(value)) {}
    SheetCell(const QString& value) : kind(Text), text(value) {}
    SheetCell(double value) : kind(Number), number(value) {}
    SheetCell(int value) : kind(Number), number(value) {}
};

struct Sheet {
    QString name;
    std::vector<std::vector<SheetCell>> rows;
};

// Whether the office suite is there to make workbooks with.
bool CanMakeWorkbooks();

// Writes the sheets as a flat OpenDocument spreadsheet and has the office suite convert it to an
// Excel 97-2003 workbook in `folder` (with a private profile, so parallel runs do not meet).
// Returns the .xls path, or nullopt when the conversion failed.
std::optional<std::filesystem::path> MakeWorkbook(const std::filesystem::path& folder,
                                                  const QString& baseName, const std::vector<Sheet>& sheets);

} // namespace telvaran::test
