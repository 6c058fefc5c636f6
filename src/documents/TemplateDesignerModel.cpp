/*
 * Editing state behind a template designer: rows of a template are mapped to columns of workbook
 * sheets, changed, and written back to disk. A mapping is the text "sheet.column" in DstFieldName,
 * and fUsed holds such texts so that a column can be looked up without scanning Rows. Rows form a
 * tree through numbers, ParentId naming the Order of another row, while RecId ties a row to its
 * entries in the separate values file. Edits set Modified; Save writes both files, then renumbers
 * RecId by position and resets the flag.
 */
#include "documents/TemplateDesignerModel.h"

#include "documents/ExcelConnection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <map>

namespace telvaran {

// False only when the connection does not open, and Sheets is then empty. A table that cannot be
// queried is skipped without failing the load.
bool TemplateDesignerModel::LoadSheets(ExcelConnection& connection) {
    Sheets.clear();
    if (!connection.Open())
        return false;
    for (const QString& table : connection.Tables()) {
        if (!table.endsWith(u'$'))
            continue;
        // Declared inside the loop so that each query is destroyed before the connection is closed
        // below.
        QSqlQuery query(connection.database());
        if (!query.exec(QStringLiteral("Select * From ") + ExcelConnection::QuoteIdentifier(table)))
            continue;
        const QSqlRecord record = query.record();
        // Tables with no column or a single one are not offered for mapping.
        if (record.count() <= 1)
            continue;
        DesignerSheet sheet{table, {}};
        for (int c = 0; c < record.count(); ++c)
            sheet.columns << record.fieldName(c);
        Sheets.push_back(std::move(sheet));
    }
    connection.Close();
    MarkUsedColumns();
    return true;
}

void TemplateDesignerModel::MarkUsedColumns() {
    fUsed.clear();
    for (const TemplateRow& row : Rows)
        if (!row.DstFieldName.isEmpty())
            fUsed.insert(row.DstFieldName);
}

bool TemplateDesignerModel::IsUsed(const QString& sheet, const QString& column) const {
    return fUsed.contains(sheet + u'.' + column);
}

// The row must be a valid index; it is not checked here, so CanClear tests the range first.
bool TemplateDesignerModel::IsLeaf(int row) const {
    const int order = Rows[static_cast<std::size_t>(row)].Order;
    return std::none_of(Rows.begin(), Rows.end(),
                        [order](const TemplateRow& r) { return r.ParentId == order; });
}

void TemplateDesignerModel::Append() {
    // Catching up with the loaded rows first puts the new RecId above those present: with 1, 2 and
    // 5 in Rows the new row gets 6.
    for (const TemplateRow& row : Rows)
        fLastRecId = std::max(fLastRecId, row.RecId);
    TemplateRow row;
    row.RecId = ++fLastRecId;
    Rows.push_back(std::move(row));
    Modified = true;
}

bool TemplateDesignerModel::CanDrop(int row, const QString& column) const {
    return row >= 0 && static_cast<std::size_t>(row) < Rows.size() && !column.isEmpty() &&
           !Rows[static_cast<std::size_t>(row)].XMLSection;
}

bool TemplateDesignerModel::Drop(int row, const QString& sheet, const QString& column) {
    if (!CanDrop(row, column))
        return false;
    // Releases the row's former column before the new one is entered; otherwise the old text would
    // stay in fUsed with no row using it.
    Clear(row);
    const QString mapping = sheet + u'.' + column;
    Rows[static_cast<std::size_t>(row)].DstFieldName = mapping;
    fUsed.insert(mapping);
    Modified = true;
    return true;
}

bool TemplateDesignerModel::CanClear(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < Rows.size() && IsLeaf(row) &&
           !Rows[static_cast<std::size_t>(row)].DstFieldName.isEmpty();
}

// Needs a valid index. Unlike CanClear it does not ask for a leaf, so Drop can also replace the
// mapping of a row that has children.
void TemplateDesignerModel::Clear(int row) {
    QString& mapping = Rows[static_cast<std::size_t>(row)].DstFieldName;
    if (mapping.isEmpty())
        return;
    // A copy is needed because mapping refers to the row's own field, which is emptied next.
    // Emptying it before the search keeps this row from counting as a user of the column; another
    // row with the same mapping keeps it in fUsed.
    const QString old = mapping;
    mapping.clear();
    Modified = true;
    if (std::none_of(Rows.begin(), Rows.end(),
                     [&old](const TemplateRow& r) { return r.DstFieldName == old; }))
        fUsed.remove(old);
}

void TemplateDesignerModel::ClearAll() {
    for (TemplateRow& row : Rows)
        if (!row.XMLSection && !row.DstFieldName.isEmpty()) {
            row.DstFieldName.clear();
            Modified = true;
        }
    fUsed.clear();
}

void TemplateDesignerModel::Delete(const QList<int>& rows) {
    QList<int> sorted = rows;
    // Erasing from the highest index down leaves the remaining indices valid, and dropping
    // duplicates keeps a neighbour from being erased in its place: {1, 3, 3} erases 3, then 1.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int row : sorted)
        if (row >= 0 && static_cast<std::size_t>(row) < Rows.size())
            Rows.erase(Rows.begin() + row);
    MarkUsedColumns();
    Modified = true;
}

// Modified is set before the caller writes, so entering the same value again also counts as a
// change. The pointer holds only until Rows is resized or reordered.
TemplateRow* TemplateDesignerModel::Edited(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= Rows.size())
        return nullptr;
    Modified = true;
    return &Rows[static_cast<std::size_t>(row)];
}

bool TemplateDesignerModel::SetOrder(int row, const QString& text) {
    TemplateRow* r = Edited(row);
    if (!r)
        return false;
    // Text that is not a number gives 0. After the sort, r and the index may denote a different
    // row, so callers must look the row up again.
    r->Order = text.toInt();
    SortByOrder(Rows);
    return true;
}

bool TemplateDesignerModel::SetDescription(int row, const QString& text) {
    TemplateRow* r = Edited(row);
    if (r)
        r->SrcFieldDesc = text.left(kTemplateTextSize);
    return r != nullptr;
}

bool TemplateDesignerModel::SetFieldName(int row, const QString& text) {
    TemplateRow* r = Edited(row);
    if (r)
        r->SrcFieldName = text.left(kTemplateTextSize);
    return r != nullptr;
}

bool TemplateDesignerModel::SetSection(int row, bool section) {
    TemplateRow* r = Edited(row);
    if (r)
        r->XMLSection = section;
    return r != nullptr;
}

bool TemplateDesignerModel::SetParentId(int row, const QString& text) {
    TemplateRow* r = Edited(row);
    if (r)
        r->ParentId = text.toInt();
    return r != nullptr;
}

QStringList TemplateDesignerModel::MappedSheets() const {
    QStringList sheets;
    for (const TemplateRow& row : Rows) {
        if (row.DstFieldName.isEmpty())
            continue;
        // The part before the first dot is the sheet: "A$.Name" gives "A$". Sheets come out once
        // each, in order of first use.
        const QString sheet = row.DstFieldName.section(u'.', 0, 0);
        if (!sheets.contains(sheet))
            sheets << sheet;
    }
    return sheets;
}

QStringList TemplateDesignerModel::WorkbookSheets() const {
    QStringList sheets;
    for (const DesignerSheet& sheet : Sheets)
        sheets << sheet.sheet;
    return sheets;
}

void TemplateDesignerModel::RenameSheet(const QString& oldSheet, const QString& newSheet) {
    if (oldSheet.isEmpty() || newSheet.isEmpty())
        return;
    for (TemplateRow& row : Rows) {
        if (row.DstFieldName.isEmpty() || row.DstFieldName.section(u'.', 0, 0) != oldSheet)
            continue;
        // The remainder starts at the dot, so the column is kept: "A$.Name" renamed to "B$"
        // becomes "B$.Name".
        row.DstFieldName = newSheet + row.DstFieldName.mid(oldSheet.size());
        Modified = true;
    }
    MarkUsedColumns();
}

// Gives for each row the index of its parent in Rows, or -1 for a top-level row, an unknown
// ParentId or a row naming itself.
std::vector<int> TemplateDesignerModel::ParentRows() const {
    const int count = static_cast<int>(Rows.size());
    std::map<int, int> byOrder;
    // emplace keeps the first entry, so when several rows share an Order the earliest becomes the
    // parent.
    for (int i = 0; i < count; ++i)
        byOrder.emplace(Rows[static_cast<std::size_t>(i)].Order, i);
    std::vector<int> parents(Rows.size(), -1);
    for (int i = 0; i < count; ++i) {
        const auto found = byOrder.find(Rows[static_cast<std::size_t>(i)].ParentId);
        if (found != byOrder.end() && found->second != i)
            parents[static_cast<std::size_t>(i)] = found->second;
    }
    // A row whose parents lead back to itself would hang under nothing visible.
    std::vector<int> result = parents;
    // The walk reads parents and writes result, so every member of a loop is still found after the
    // first is detached. With 0 and 1 as each other's parent and 2 under 0, rows 0 and 1 get -1
    // while 2 keeps 0. The step limit ends the walk from 2, which circles without meeting 2
    // itself.
    for (int i = 0; i < count; ++i) {
        int current = parents[static_cast<std::size_t>(i)];
        for (int steps = 0; current >= 0 && steps < count; ++steps) {
            if (current == i) {
                result[static_cast<std::size_t>(i)] = -1;
                break;
            }
            current = parents[static_cast<std::size_t>(current)];
        }
    }
    return result;
}

// Returns an empty string on success, otherwise the path of the file that could not be written. If
// the values file fails, the template is already written, but RecId and Modified keep their state.
QString TemplateDesignerModel::Save(const QString& templatePath, CodePage ansi) {
    if (!SaveTemplate(templatePath, Rows, ansi))
        return templatePath;
    const QString valuesPath = ValuesFileName(templatePath);
    // A translation file that cannot be read is left as it is, as the builder would find it.
    if (const auto values = LoadValues(valuesPath, ansi)) {
        const std::vector<ValueRow> renumbered = RenumberValues(*values, Rows);
        if (renumbered != *values && !SaveValues(valuesPath, renumbered, ansi))
            return valuesPath;
    }
    // Must come after RenumberValues, which finds the rows by their old RecId.
    for (std::size_t i = 0; i < Rows.size(); ++i)
        Rows[i].RecId = static_cast<int>(i) + 1;
    fLastRecId = static_cast<int>(Rows.size());
    Modified = false;
    return {};
}

// Moves each value to the 1-based position of its row and drops values whose row is gone: with
// RecIds 1 and 3 left, RecNo 3 becomes 2 and RecNo 2 disappears.
std::vector<ValueRow> RenumberValues(const std::vector<ValueRow>& values,
                                     const std::vector<TemplateRow>& rows) {
    std::map<int, int> place;
    for (std::size_t i = 0; i < rows.size(); ++i)
        place.emplace(rows[i].RecId, static_cast<int>(i) + 1);
    std::vector<ValueRow> result;
    for (ValueRow value : values) {
        const auto found = place.find(value.RecNo);
        if (found == place.end())
            continue;
        value.RecNo = found->second;
        result.push_back(std::move(value));
    }
    return result;
}

// The other rows' values keep their order and the new ones go to the end, with RecNo forced to
// recNo whatever they carried. An empty rowValues removes the row's values.
std::vector<ValueRow> ReplaceRowValues(const std::vector<ValueRow>& all, int recNo,
                                       const std::vector<ValueRow>& rowValues) {
    std::vector<ValueRow> result;
    for (const ValueRow& row : all)
        if (row.RecNo != recNo)
            result.push_back(row);
    for (ValueRow row : rowValues) {
        row.RecNo = recNo;
        result.push_back(std::move(row));
    }
    return result;
}

} // namespace telvaran
