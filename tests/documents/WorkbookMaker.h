#pragma once

#include "support/TempDir.h"

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace telvaran::test {

// A cell of a generated worksheet: text, a number, a date (shown with its time when it has one),
// or empty.
struct SheetCell {
    enum Kind { Empty, Text, Number, Date } kind = Empty;
    QString text;
    double number = 0;
    QDateTime date;

    SheetCell() = default;
    SheetCell(const char* value) : kind(Text), text(QString::fromUtf8(value)) {}
    SheetCell(const QString& value) : kind(Text), text(value) {}
    SheetCell(double value) : kind(Number), number(value) {}
    SheetCell(int value) : kind(Number), number(value) {}
    SheetCell(const QDateTime& value) : kind(Date), date(value) {}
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

// One workbook shared by a whole test suite, because starting the office suite takes seconds:
// made in SetUpTestSuite (nothing without the office suite), removed in TearDownTestSuite.
class SuiteWorkbook {
public:
    void Make(const std::vector<Sheet>& sheets);
    void Release();
    bool made() const { return fPath.has_value(); }
    const std::filesystem::path& path() const { return *fPath; }
    QString pathText() const { return QString::fromStdString(fPath->string()); }
    const std::filesystem::path& folder() const { return fDir->path(); }

private:
    std::unique_ptr<TempDir> fDir;
    std::optional<std::filesystem::path> fPath;
};

} // namespace telvaran::test

// For a suite's SetUp: skips without the office suite, fails when the workbook could not be made.
#define REQUIRE_SUITE_WORKBOOK(workbook)                                                                  \
    if (!telvaran::test::CanMakeWorkbooks())                                                             \
        GTEST_SKIP() << "soffice (LibreOffice Calc) is not installed; the test workbook cannot be made"; \
    ASSERT_TRUE((workbook).made()) << "the office suite could not make the test workbook"
