#pragma once

// The file manager's two lists as the window's grids read them: the stored declarations (over the
// list the bulk sender takes over) and the accountant's taxpayers (the firm store).
#include "mail/SenderFiles.h"
#include "mail/StoreGridModel.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <vector>

namespace telvaran {

class FileManagerRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Secim, Beyanname, VergiNo, Unvan, Donem, YuklemeTarihi, Tur, DosyaAdi, ColumnCount };
    // The kind's picture text (empty: no picture); the window draws it.
    static constexpr int RolePicture = Qt::UserRole + 1;
    // The value the list sorts by.
    static constexpr int RoleSort = Qt::UserRole + 2;

    explicit FileManagerRowsModel(TSenderFileList& Files, QObject* Parent = nullptr);

    // The list was changed behind the model.
    void BeginChange();
    void EndChange();
    void Refresh();

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    TSenderFileList& fFiles;
    bool fChanging = false;
};

// The order of two values of the list's sort role: texts in Turkish order, dates and the
// selection by value.
bool LessBySortValue(const QVariant& A, const QVariant& B);

// Sorting of the declarations list: texts in Turkish order, dates and periods by value; the
// selection column does not sort.
class FileManagerSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override;
};

// The taxpayers list's columns over the firm store: the lookups, "E-Postası Var ?" ("Yok" in red)
// and telephone numbers shown formatted. Password fields are not offered (the store grid leaves
// them out).
std::vector<TGridColumn> TaxpayerColumns();

} // namespace telvaran
