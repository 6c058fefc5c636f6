#pragma once

#include "documents/TransferTemplate.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace telvaran {

class ExcelConnection;

// A worksheet of the right-hand tree of the template designer and its columns.
struct DesignerSheet {
    QString sheet; // as the workbook driver names it, ending in "$"
    QStringList columns;
};

// The template designer's state without its windows: the template rows, the workbook's sheets and
// which "<sheet>.<column>" the rows map (the columns shown as used), and the edits the designer
// offers. Rows are addressed by their index in Rows.
class TemplateDesignerModel {
public:
    std::vector<TemplateRow> Rows;
    std::vector<DesignerSheet> Sheets;
    bool Modified = false;

    // Worksheets ("…$") of the workbook with more than one column, in workbook order. False when
    // the workbook cannot be read (the right tree stays empty then).
    bool LoadSheets(ExcelConnection& connection);
    // The used marks again from the rows' mappings.
    void MarkUsedColumns();
    bool IsUsed(const QString& sheet, const QString& column) const;

    // A row is a leaf when no row names its Order as parent.
    bool IsLeaf(int row) const;

    void Append();
    // Dropping a column onto a row: refused on a section row (and a sheet node is never a column,
    // so the caller passes an empty column for it). The old mapping is cleared first.
    bool CanDrop(int row, const QString& column) const;
    bool Drop(int row, const QString& sheet, const QString& column);
    bool CanClear(int row) const;
    void Clear(int row);
    bool CanClearAll() const { return !Rows.empty(); }
    void ClearAll();
    void Delete(const QList<int>& rows);

    // Distinct sheet parts of the non-empty mappings, in row order, and the workbook's sheets.
    QStringList MappedSheets() const;
    QStringList WorkbookSheets() const;
    // Every mapping on `oldSheet` moves to `newSheet`, keeping its column part.
    void RenameSheet(const QString& oldSheet, const QString& newSheet);

private:
    QSet<QString> fUsed;
};

// The value translations of one template row replaced in the whole table: the rows of every other
// template row stay as they were, in their order.
std::vector<ValueRow> ReplaceRowValues(const std::vector<ValueRow>& all, int recNo,
                                       const std::vector<ValueRow>& rowValues);

} // namespace telvaran
