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

    // A new row with the record number the table gives it: one past the highest number given so
    // far, so two new rows never share translations and a deleted row's number is not reused.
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

    // In-place edits of a row's cells, as typed; false for a row that is not there. A text that
    // is no number is 0 and the texts are cut to the template's field size. A new order sorts the
    // rows again and a new parent moves the row under another: the caller rebuilds the tree. The
    // mapping has no edit: it changes only by dropping a column.
    bool SetOrder(int row, const QString& text);
    bool SetDescription(int row, const QString& text);
    bool SetFieldName(int row, const QString& text);
    bool SetSection(int row, bool section);
    bool SetParentId(int row, const QString& text);

    // Distinct sheet parts of the non-empty mappings, in row order, and the workbook's sheets.
    QStringList MappedSheets() const;
    QStringList WorkbookSheets() const;
    // Every mapping on `oldSheet` moves to `newSheet`, keeping its column part.
    void RenameSheet(const QString& oldSheet, const QString& newSheet);

    // Per row, the row it hangs under in the tree, -1 for the top level: the first row whose
    // Order is its ParentId; none when there is no such row or when following the parents leads
    // back to the row itself, so rows whose parents point at each other stay in sight to be mended.
    std::vector<int> ParentRows() const;

    // Writes the rows to the template file and moves the translations of its ".Val" file to the
    // record numbers the rows get when the file is read again (their place in it); translations
    // of deleted rows go. The rows then carry those numbers. Answers the file that could not be
    // written, empty when both were.
    QString Save(const QString& templatePath, CodePage ansi);

private:
    TemplateRow* Edited(int row);

    QSet<QString> fUsed;
    int fLastRecId = 0;
};

// The translations renumbered for `rows` written in this order: a translation of the row with
// RecId r at index i gets RecNo i + 1; translations of no row are left out.
std::vector<ValueRow> RenumberValues(const std::vector<ValueRow>& values,
                                     const std::vector<TemplateRow>& rows);

// The value translations of one template row replaced in the whole table: the rows of every other
// template row stay as they were, in their order.
std::vector<ValueRow> ReplaceRowValues(const std::vector<ValueRow>& all, int recNo,
                                       const std::vector<ValueRow>& rowValues);

} // namespace telvaran
