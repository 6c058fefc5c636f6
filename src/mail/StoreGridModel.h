#pragma once

// The rows of a store as a managers' grid shows them. Password fields are never offered as a
// column, whatever the caller asks for. Only the selection ticks (Secim) can be changed in the
// grid, and are posted at once; the default (VarSayilan) has its rules and changes in the editors.
#include "mail/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <functional>
#include <vector>

namespace telvaran {

struct TGridColumn {
    QString Field;
    QString Caption;
    const std::vector<TLookupRow>* Lookup = nullptr; // a number shown as the table's text
    bool Visible = true;                             // false: offered through column customisation only
    // A column shown through a rule of its own (a formatted number, a value computed from other
    // fields): it answers every role of its cells; Field may then name no field at all.
    std::function<QVariant(const TClientDataSet& Set, int RecNo, int Role)> Computed;
};

class StoreGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The record's RecId, on every cell; windows hand the grid's order to the default rules with it.
    static constexpr int RoleRecId = Qt::UserRole;

    StoreGridModel(TClientDataSet& set, std::vector<TGridColumn> columns, QObject* parent = nullptr);

    const std::vector<TGridColumn>& Columns() const { return fColumns; }
    // The store changed behind the model (opened, edited, deleted).
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TFieldType type(int column) const;
    bool tickable(int column) const;

    TClientDataSet& fSet;
    std::vector<TGridColumn> fColumns;
};

// The managers' grids sort through this: texts in the stores' Turkish order, ticks and numbers by
// value.
class StoreGridSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // RecIds of the rows as shown.
    std::vector<int> RecIds() const;
    // The shown row of the record; -1 when none.
    int RowOfRecId(int recId) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// The mail-account manager's columns: account name and default shown, the rest on request.
std::vector<TGridColumn> EMailManagerColumns();
// The accountant manager's columns: tick, user code, names, default.
std::vector<TGridColumn> AccountantManagerColumns();

} // namespace telvaran
