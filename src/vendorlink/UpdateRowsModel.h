#pragma once

#include "vendorlink/UpdateCheck.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace telvaran {

// The update window's grid: the offered modules with their choice box, name, target and, while
// they download, their progress; and the change notes that come with each. The texts are kept as
// the grid's fields hold them (100 and 400 characters), and that is what the download gets.
class UpdateRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColSelected, ColDescription, ColTarget, ColProgress, ColumnCount };
    // The module code, on the choice column.
    static constexpr int RoleCode = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    // The check's offer; nothing downloaded yet.
    void SetRows(const std::vector<UpdateRow>& rows, std::vector<TDescriptionItem> notes);
    const std::vector<UpdateRow>& Rows() const { return fRows; }
    bool AnySelected() const;
    // The notes of a row's package (same checksum), 200 characters each; none for no row.
    QStringList Notes(int row) const;
    void SetProgress(int row, int64_t percent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<UpdateRow> fRows;
    std::vector<TDescriptionItem> fNotes;
};

} // namespace telvaran
