#pragma once

// The declarations list grouped by one column, as the grid shows it when the user groups by a
// column: rows ordered by that column's value (the list's own order kept inside a group), each
// group opened by a row reading "<column caption> : <shown value>". Without a group column the
// rows pass through unchanged.
#include <QAbstractProxyModel>
#include <QPersistentModelIndex>

#include <vector>

namespace telvaran {

class FileManagerGroupModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    using QAbstractProxyModel::QAbstractProxyModel;

    void setSourceModel(QAbstractItemModel* Source) override;

    // -1 ends the grouping.
    void SetGroupColumn(int Column);
    int GroupColumn() const { return fColumn; }
    bool IsGroupRow(int Row) const;
    // The rows of the group whose group row is Row, after it: [Row + 1, end).
    int GroupEnd(int Row) const;

    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override;
    QModelIndex parent(const QModelIndex& Child) const override;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& Proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& Source) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

signals:
    // The rows were laid out again (grouping, sorting, a new list): group rows may have moved.
    void GroupsChanged();

private:
    void buildRows();
    void beginLayout();
    void endLayout();

    int fColumn = -1;
    std::vector<int> fRows;     // per row: the source row, or -1 - the group's number
    std::vector<int> fPosition; // per source row: its row here
    QStringList fCaptions;      // per group
    QModelIndexList fLayoutProxy;
    QList<QPersistentModelIndex> fLayoutSource;
};

} // namespace telvaran
