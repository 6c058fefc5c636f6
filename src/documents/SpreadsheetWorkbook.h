#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace telvaran {

enum class THorizontalAlign { Left, Center, Right };

// One cell definition ready to be written: a range (0-based, inclusive) and what to set on it.
// Unset members leave the cell as it is.
struct TCellWrite {
    int column1 = 0, row1 = 0, column2 = 0, row2 = 0;
    bool merge = false;
    std::optional<THorizontalAlign> align;
    std::optional<int> fontColor; // 0xRRGGBB
    std::optional<int> fillColor;
    QString fontName;
    std::optional<int> fontStyle; // 1 bold, 2 italic, 4 underline; clear bits leave the attribute
    std::optional<int> fontSize;
    QString value; // empty: none; "=..." a formula in the spreadsheet's (Excel) syntax
    // Borders of every cell of the range: colour and/or weight (thick when true).
    bool borders = false;
    std::optional<int> borderColor;
    bool borderThick = false;
    QString numberFormat; // Excel number-format string
};

// Page setup of one sheet; unset members leave the setting.
struct TPageSetup {
    std::optional<bool> landscape;
    // Points; Excel's model: the header margin is the distance from the paper's edge to the
    // header, the top margin the distance to the body.
    std::optional<int> top, bottom, left, right, header, footer;
    int titleRowFirst = 0, titleRowLast = 0; // 1-based; 0: none
    std::optional<QString> headerLeft, headerCenter, headerRight;
    std::optional<QString> footerLeft, footerCenter, footerRight;
};

// A document of the spreadsheet application. Every call answers false/-1 on failure instead of
// raising; the document is left as far as it got.
class SpreadsheetWorkbook {
public:
    ~SpreadsheetWorkbook();

    int SheetCount() const;
    // 0-based index of the sheet of that name, or -1.
    int SheetIndex(const QString& name) const;
    QString SheetName(int index) const;
    // A copy of the sheet placed after the last one; empty name: the office's own copy name.
    bool CopySheetToEnd(int index, const QString& newName = {});
    // A new blank sheet after the last one; empty name: a free "SheetN"-style name.
    bool AddSheet(const QString& name = {});
    bool RemoveSheet(int index);
    bool ActivateSheet(int index);

    // Writes one definition in the order: merge, alignment, colours, font, value, borders,
    // number format. False when a step failed; the steps before it stay.
    bool Write(int sheet, const TCellWrite& cell);
    // Values only, written in one call per block: rows of texts for a rectangle at (column,row);
    // numbers and dates are recognised as the office does on input.
    bool WriteBlock(int sheet, int column, int row, const std::vector<QStringList>& rows);
    // Bulk writes without redrawing.
    void LockUpdates(bool locked);

    // Paper A4 and the given settings; false when a setting failed (those before it stay).
    bool ApplyPageSetup(int sheet, const TPageSetup& setup);

    // Saved in the Excel 97-2003 format; the document then is that file.
    bool SaveAs(const QString& nativePath);
    // First sheet active, A1 selected, window visible and maximised.
    bool Show();
    bool Close();

    // Reading back. Texts as shown, formulas in the office's API grammar.
    QString CellText(int sheet, int column, int row) const;
    double CellValue(int sheet, int column, int row) const;
    QString CellFormula(int sheet, int column, int row) const;
    bool IsMerged(int sheet, int column1, int row1, int column2, int row2) const;
    QString NumberFormat(int sheet, int column, int row) const;
    // A property of the cell, or of the sheet's page style, as numbers, texts and booleans;
    // border lines as {Color, LineWidth}, sizes as QSize; invalid when unknown.
    QVariant CellProperty(int sheet, int column, int row, const QString& name) const;
    QVariant PageProperty(int sheet, const QString& name) const;
    // Left, centre and right text of the page header (or footer), fields as shown.
    QStringList HeaderFooterTexts(int sheet, bool footer) const;
    // 1-based rows printed on every page; {0, 0} when none.
    std::pair<int, int> TitleRows(int sheet) const;

    struct Impl;
    explicit SpreadsheetWorkbook(std::unique_ptr<Impl> impl);
    Impl& impl() { return *d; }

private:
    std::unique_ptr<Impl> d;
};

} // namespace telvaran
