/*
 * Presents a client data set to Qt views as a flat table and sorts it through a proxy. The model
 * copies no records: each cell is read from the set when a view asks, so the set must outlive the
 * model, and Refresh has to follow changes made past it. Ticks, lookup texts and plain values
 * reach the view through different roles, and the proxy's comparison relies on which roles stay
 * empty. RecId, answered on each valid cell, ties a shown row to its record whatever the sort
 * order.
 */
#include "mail/StoreGridModel.h"

#include "framework/StringConversions.h"
#include "mail/MailTexts.h"
#include "mail/StoreDefaults.h"

namespace telvaran {

StoreGridModel::StoreGridModel(TClientDataSet& set, std::vector<TGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), fSet(set) {
    // An ordinary column needs a layout field that is not a password. A computed one may name no
    // field (index -1), but is dropped too when its field is a password.
    for (TGridColumn& column : columns) {
        const int index = set.Layout().IndexOf(column.Field);
        if (column.Computed ? index < 0 || !set.Layout().Fields[index].Password
                            : index >= 0 && !set.Layout().Fields[index].Password)
            fColumns.push_back(std::move(column));
    }
}

void StoreGridModel::Refresh() {
    beginResetModel();
    endResetModel();
}

TFieldType StoreGridModel::type(int column) const {
    if (fColumns[column].Computed)
        return TFieldType::WideString;
    // The index needs no test: the constructor kept only ordinary columns whose field is in the
    // layout.
    return fSet.Layout().Fields[fSet.Layout().IndexOf(fColumns[column].Field)].Type;
}

int StoreGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !fSet.Active() ? 0 : fSet.RecordCount();
}

int StoreGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fColumns.size());
}

QVariant StoreGridModel::data(const QModelIndex& index, int role) const {
    // A view may still hold an index of a record that has since gone, or of a closed store, whose
    // row count is 0.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TGridColumn& column = fColumns[index.column()];
    if (role == RoleRecId)
        return fSet.ValueAt(index.row(), QStringLiteral("RecId"));
    // Comes after RecId, so that computed cells also lead back to their record.
    if (column.Computed)
        return column.Computed(fSet, index.row(), role);
    const QVariant value = fSet.ValueAt(index.row(), column.Field);
    // A tick has no display value; lessThan recognises it by that.
    if (type(index.column()) == TFieldType::Boolean)
        return role == Qt::CheckStateRole ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    if (column.Lookup) {
        for (const TLookupRow& row : *column.Lookup)
            if (row.No == value.toInt())
                return row.Text;
        // A number the table doesn't hold shows as an empty cell.
        return {};
    }
    return value;
}

bool StoreGridModel::tickable(int column) const {
    return fColumns[column].Field == u"Secim";
}

bool StoreGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !tickable(index.column()))
        return false;
    // The ticked row becomes the set's current record, not just the one that is written.
    if (!fSet.MoveTo(index.row()))
        return false;
    fSet.Edit();
    // Qt::Checked is 2, so a caller has to pass a check state: a plain true converts to 1 and
    // would clear the tick.
    fSet.SetValue(fColumns[index.column()].Field, value.toInt() == Qt::Checked);
    fSet.Post();
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags StoreGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (tickable(index.column()))
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant StoreGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return {};
    return fColumns[section].Caption;
}

std::vector<int> StoreGridSortModel::RecIds() const {
    std::vector<int> recIds;
    // Rows here are the proxy's, so the list follows the order on screen; column 0 serves because
    // RecId doesn't depend on the column.
    for (int row = 0; row < rowCount(); ++row)
        recIds.push_back(index(row, 0).data(StoreGridModel::RoleRecId).toInt());
    return recIds;
}

int StoreGridSortModel::RowOfRecId(int recId) const {
    for (int row = 0; row < rowCount(); ++row)
        if (index(row, 0).data(StoreGridModel::RoleRecId).toInt() == recId)
            return row;
    return -1;
}

bool StoreGridSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(Qt::DisplayRole);
    const QVariant b = right.data(Qt::DisplayRole);
    if (!a.isValid() && !b.isValid()) // ticks
        return left.data(Qt::CheckStateRole).toInt() < right.data(Qt::CheckStateRole).toInt();
    // Compared as numbers, 9 comes before 10; as texts, 10 could come first. Lookup columns arrive
    // here as texts and sort by their wording.
    if (a.typeId() == QMetaType::Int && b.typeId() == QMetaType::Int)
        return a.toInt() < b.toInt();
    return GridTextLess(a.toString(), b.toString());
}

std::vector<TGridColumn> EMailManagerColumns() {
    using namespace mail_texts;
    const auto c = [](const char* field, const char16_t* caption, bool visible = false,
                      const std::vector<TLookupRow>* lookup = nullptr) {
        // The lookup pointer goes to a static table, so it stays valid for as long as a grid uses
        // it.
        return TGridColumn{QString::fromLatin1(field), text(caption), lookup, visible};
    };
    return {c("HesapAdi", ColumnAccountName, true),
            c("VarSayilan", ColumnDefault, true),
            c("HesapTuru", ColumnAccountType, false, &HesapTurleri()),
            c("AdSoyAd", ColumnSenderName),
            c("Kurulus", ColumnOrganisation),
            c("EPostaAdr", ColumnAddress),
            c("YanitAdr", ColumnReplyAddress),
            c("Kullanici", ColumnUser),
            c("SMTPSunucu", ColumnSmtpHost),
            c("SMTPKanali", ColumnSmtpPort),
            c("BaglantiTuru", ColumnConnectionType, false, &BaglantiTurleri())};
}

std::vector<TGridColumn> AccountantManagerColumns() {
    using namespace mail_texts;
    const auto named = [](const char* field) {
        return TGridColumn{QString::fromLatin1(field), QString::fromLatin1(field)};
    };
    return {named("Secim"), TGridColumn{QStringLiteral("KullaniciKodu"), text(ColumnUserCode)}, named("Ad"),
            named("SoyAd"), TGridColumn{QStringLiteral("VarSayilan"), text(ColumnDefault)}};
}

} // namespace telvaran
