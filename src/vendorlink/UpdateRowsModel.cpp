/*
 * Holds the offered modules and their change notes as a flat Qt table for the update window.
 * SetRows replaces everything at once, the view then changes only the choice box through setData,
 * and SetProgress updates a single cell while a download runs. Rows() hands back the same stored
 * rows, including the user's choices and the shortened texts. Notes are tied to rows by checksum,
 * not by position.
 */
#include "vendorlink/UpdateRowsModel.h"

#include "vendorlink/VendorLinkTexts.h"

#include <algorithm>

namespace telvaran {

void UpdateRowsModel::SetRows(const std::vector<UpdateRow>& rows, std::vector<TDescriptionItem> notes) {
    beginResetModel();
    fRows.clear();
    // Each row is copied because its texts are cut before storing; the caller's rows stay as they
    // were.
    for (UpdateRow row : rows) {
        row.AppDescription = row.AppDescription.left(100);
        row.AppTarget = row.AppTarget.left(400);
        row.Progress = 0;
        fRows.push_back(std::move(row));
    }
    fNotes = std::move(notes);
    endResetModel();
}

bool UpdateRowsModel::AnySelected() const {
    return std::any_of(fRows.begin(), fRows.end(), [](const UpdateRow& row) { return row.Selected; });
}

QStringList UpdateRowsModel::Notes(int row) const {
    QStringList notes;
    if (row < 0 || row >= rowCount())
        return notes;
    const int64_t crc = fRows[std::size_t(row)].CRC;
    // Matching by checksum means that two rows with the same checksum show the same notes. The cut
    // to 200 happens here, so fNotes keeps the full texts.
    for (const TDescriptionItem& note : fNotes)
        if (note.CRC == crc)
            notes << note.Description.left(200);
    return notes;
}

void UpdateRowsModel::SetProgress(int row, int64_t percent) {
    // Out-of-range rows, -1 included, are ignored.
    if (row < 0 || row >= rowCount())
        return;
    fRows[std::size_t(row)].Progress = percent;
    const QModelIndex at = index(row, ColProgress);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

// A valid parent has no children: Qt expects 0 here for a table, otherwise a view could treat
// cells as tree nodes.
int UpdateRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fRows.size());
}

int UpdateRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UpdateRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const UpdateRow& row = fRows[std::size_t(index.row())];
    if (index.column() == ColSelected) {
        // The choice column answers only the check state and the module code, so no text is drawn
        // beside the box.
        if (role == Qt::CheckStateRole)
            return row.Selected ? Qt::Checked : Qt::Unchecked;
        if (role == RoleCode)
            return row.AppName;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColDescription:
        return row.AppDescription;
    case ColTarget:
        return row.AppTarget;
    case ColProgress:
        return QString::number(row.Progress);
    default:
        return {};
    }
}

bool UpdateRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount() || index.column() != ColSelected ||
        role != Qt::CheckStateRole)
        return false;
    // Only the value 2 (Qt::Checked) selects the row. A partial state, or a bool true converted to
    // 1, clears it, so callers must pass a Qt::CheckState.
    fRows[std::size_t(index.row())].Selected = static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags UpdateRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the user-checkable flag, the standard delegate would not toggle the box.
    if (index.column() == ColSelected)
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant UpdateRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColDescription:
        return QString::fromUtf16(vendorlink_texts::UpdatesColumnApplication);
    case ColTarget:
        return QString::fromUtf16(vendorlink_texts::UpdatesColumnTarget);
    case ColProgress:
        return QString::fromUtf16(vendorlink_texts::UpdatesColumnProgress);
    // The choice column has no heading.
    default:
        return QString();
    }
}

} // namespace telvaran
