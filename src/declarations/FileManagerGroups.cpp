/*
 * Presents a flat source model as a flat list with caption rows put in between, one per distinct
 * value of the grouping column. Two tables carry the mapping: fRows leads from a shown row to its
 * source row, or to a caption if negative, and fPosition leads back. Both are rebuilt together
 * from the source whenever rows, layout or the grouping column change, inside a reset or a layout
 * change. Everything else, from index mapping to cell data, reads these tables, so they must not
 * change outside such a bracket.
 */
#include "declarations/FileManagerGroups.h"

#include "declarations/FileManagerRows.h"

#include <algorithm>
#include <numeric>

namespace telvaran {

void FileManagerGroupModel::setSourceModel(QAbstractItemModel* Source) {
    beginResetModel();
    // Cuts the old source's signals; without this a replaced model would still trigger rebuilds
    // here.
    if (sourceModel())
        sourceModel()->disconnect(this);
    QAbstractProxyModel::setSourceModel(Source);
    if (Source) {
        // One added or removed source row can also add or remove a caption and shift the rows
        // after it, so a full reset is sent instead of single row signals.
        const auto reset = [this] {
            beginResetModel();
            buildRows();
            endResetModel();
            emit GroupsChanged();
        };
        connect(Source, &QAbstractItemModel::modelReset, this, reset);
        connect(Source, &QAbstractItemModel::rowsInserted, this, reset);
        connect(Source, &QAbstractItemModel::rowsRemoved, this, reset);
        connect(Source, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginLayout(); });
        connect(Source, &QAbstractItemModel::layoutChanged, this, [this] { endLayout(); });
        connect(Source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& From, const QModelIndex& To, const QList<int>& Roles) {
                    // A new value in the grouping column can move a row to another group, so the
                    // rows are regrouped. Otherwise the change is merely passed on.
                    if (fColumn >= From.column() && fColumn <= To.column()) {
                        beginLayout();
                        endLayout();
                        return;
                    }
                    if (From.row() == To.row()) {
                        const QModelIndex at = mapFromSource(From);
                        emit dataChanged(at, at.siblingAtColumn(To.column()), Roles);
                    } else if (rowCount() > 0) {
                        // A range of source rows lies anywhere once grouped.
                        emit dataChanged(index(0, From.column()), index(rowCount() - 1, To.column()), Roles);
                    }
                });
        connect(Source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    buildRows();
    endResetModel();
}

void FileManagerGroupModel::SetGroupColumn(int Column) {
    if (Column == fColumn)
        return;
    beginLayout();
    // Has to be set before endLayout, where buildRows reads it. A negative column, or one the
    // source lacks, turns grouping off.
    fColumn = Column;
    endLayout();
}

bool FileManagerGroupModel::IsGroupRow(int Row) const {
    return Row >= 0 && Row < int(fRows.size()) && fRows[Row] < 0;
}

// Gives the row after the group's last one, so Row + 1 up to the result are a caption's members.
// With fRows of -1, 1, -2, 0, 2, GroupEnd(0) is 2 and GroupEnd(2) is 5.
int FileManagerGroupModel::GroupEnd(int Row) const {
    int end = Row + 1;
    while (end < int(fRows.size()) && fRows[end] >= 0)
        ++end;
    return end;
}

void FileManagerGroupModel::buildRows() {
    const int count = sourceModel() ? sourceModel()->rowCount() : 0;
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    fRows.clear();
    fCaptions.clear();
    fPosition.assign(count, -1);
    const bool grouping = fColumn >= 0 && sourceModel() && fColumn < sourceModel()->columnCount();
    if (grouping) {
        // Keys and texts are read once up front, so that sorting does not query the source at each
        // comparison.
        std::vector<QVariant> keys(count);
        std::vector<QString> shown(count);
        for (int row = 0; row < count; ++row) {
            const QModelIndex at = sourceModel()->index(row, fColumn);
            keys[row] = at.data(FileManagerRowsModel::RoleSort);
            shown[row] = at.data(Qt::DisplayRole).toString();
        }
        // Stable: the list's own order stays inside a group.
        std::stable_sort(order.begin(), order.end(),
                         [&keys](int A, int B) { return LessBySortValue(keys[A], keys[B]); });
        const QString caption = sourceModel()->headerData(fColumn, Qt::Horizontal).toString();
        for (int i = 0; i < count; ++i) {
            const int row = order[i];
            // The rows are sorted, so the previous key is either equal or less; a single
            // comparison finds the start of a new group.
            if (i == 0 || LessBySortValue(keys[order[i - 1]], keys[row])) {
                // Caption 0 is stored as -1 and caption 1 as -2, which cannot clash with source
                // rows counted from 0. For the keys b, a, b, fRows becomes -1, 1, -2, 0, 2 and
                // fPosition becomes 3, 1, 4.
                fRows.push_back(-1 - int(fCaptions.size()));
                // The caption takes the text of the group's first row, even if later rows with an
                // equal sort value show another one.
                fCaptions << caption + QStringLiteral(" : ") + shown[row];
            }
            fPosition[row] = int(fRows.size());
            fRows.push_back(row);
        }
        return;
    }
    // Without grouping, both tables map each row to itself.
    fRows = order;
    for (int row = 0; row < count; ++row)
        fPosition[row] = row;
}

// A layout change keeps the view's current row and selection on the same source rows.
void FileManagerGroupModel::beginLayout() {
    // Sent before the persistent indexes are listed, because a view may create some in answer to
    // it.
    emit layoutAboutToBeChanged();
    fLayoutProxy = persistentIndexList();
    fLayoutSource.clear();
    // Persistent source indexes follow the source through its own reordering, where plain ones
    // would go stale. A caption has no source row and is kept as an invalid index.
    for (const QModelIndex& proxy : std::as_const(fLayoutProxy))
        fLayoutSource << QPersistentModelIndex(mapToSource(proxy));
}

void FileManagerGroupModel::endLayout() {
    // Has to come first, as mapFromSource below reads the new positions. Persistent indexes on
    // captions become invalid here.
    buildRows();
    for (qsizetype i = 0; i < fLayoutProxy.size(); ++i)
        changePersistentIndex(fLayoutProxy[i], mapFromSource(fLayoutSource[i]));
    fLayoutProxy.clear();
    fLayoutSource.clear();
    emit layoutChanged();
    emit GroupsChanged();
}

QModelIndex FileManagerGroupModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Parent.isValid() || Row < 0 || Row >= rowCount() || Column < 0 || Column >= columnCount())
        return {};
    return createIndex(Row, Column);
}

QModelIndex FileManagerGroupModel::parent(const QModelIndex&) const {
    return {};
}

int FileManagerGroupModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : int(fRows.size());
}

int FileManagerGroupModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex FileManagerGroupModel::mapToSource(const QModelIndex& Proxy) const {
    // Captions map to an invalid index, so callers have to expect one for a row that is itself
    // valid.
    if (!Proxy.isValid() || !sourceModel() || Proxy.row() >= int(fRows.size()) || fRows[Proxy.row()] < 0)
        return {};
    return sourceModel()->index(fRows[Proxy.row()], Proxy.column());
}

QModelIndex FileManagerGroupModel::mapFromSource(const QModelIndex& Source) const {
    // A source row not yet in the table, as after an insert before the rebuild, has no place here
    // yet.
    if (!Source.isValid() || Source.row() >= int(fPosition.size()))
        return {};
    return index(fPosition[Source.row()], Source.column());
}

QVariant FileManagerGroupModel::data(const QModelIndex& Index, int Role) const {
    if (IsGroupRow(Index.row())) {
        // Reverses the stored form: -1 - (-2) is caption 1. The other columns and roles of a
        // caption stay empty instead of asking the source.
        if (Index.column() == 0 && Role == Qt::DisplayRole)
            return fCaptions.value(-1 - fRows[Index.row()]);
        return {};
    }
    return QAbstractProxyModel::data(Index, Role);
}

Qt::ItemFlags FileManagerGroupModel::flags(const QModelIndex& Index) const {
    // Without the selectable flag a caption cannot become part of a selection.
    if (IsGroupRow(Index.row()))
        return Qt::ItemIsEnabled;
    return QAbstractProxyModel::flags(Index);
}

} // namespace telvaran
