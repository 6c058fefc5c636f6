/*
 * Presents the declarations list as a table, orders it, and defines the columns of the taxpayers
 * grid. FileManagerRowsModel holds no rows of its own: it reads and ticks the TSenderFileList it
 * was given, so whoever replaces that list has to do it between BeginChange and EndChange. Its
 * data method serves shown text and sort values under separate roles, and FileManagerSortModel
 * compares only the latter. TaxpayerColumns is independent of both and describes the columns by
 * field name, caption, look-up list or computing function.
 */
#include "declarations/FileManagerRows.h"

#include "declarations/DeclarationsTexts.h"
#include "declarations/FileManagerDisplay.h"
#include "framework/FormatSettings.h"
#include "framework/StringConversions.h"
#include "framework/TurkishText.h"
#include "mail/ClientDataSet.h"

#include <QColor>

namespace telvaran {

// The list is kept by reference, so it must outlive the model.
FileManagerRowsModel::FileManagerRowsModel(TSenderFileList& Files, QObject* Parent)
    : QAbstractTableModel(Parent), fFiles(Files) {}

void FileManagerRowsModel::BeginChange() {
    // A second BeginChange before the matching EndChange is ignored, because Qt expects each
    // beginResetModel to be paired with one endResetModel.
    if (!fChanging) {
        fChanging = true;
        beginResetModel();
    }
}

void FileManagerRowsModel::EndChange() {
    if (fChanging) {
        fChanging = false;
        endResetModel();
    } else {
        // Without a BeginChange only values inside the rows may have changed, such as ticks or
        // titles. That keeps selection and scroll position, which a reset would lose, but it is
        // right only while the number of rows is the same.
        Refresh();
    }
}

void FileManagerRowsModel::Refresh() {
    // An empty list has no valid first or last cell to name in dataChanged, so nothing is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int FileManagerRowsModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : fFiles.Rows.size();
}

int FileManagerRowsModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant FileManagerRowsModel::data(const QModelIndex& Index, int Role) const {
    // The row is checked against the list's present size, since the list belongs to someone else
    // and an index may be older than its last change.
    if (!Index.isValid() || Index.row() >= rowCount())
        return {};
    const TSenderFile& row = fFiles.Rows.at(Index.row());
    switch (Index.column()) {
    case Secim:
        // The tick has no display text; it shows through the check state alone, and sorting gets
        // the bool.
        if (Role == Qt::CheckStateRole)
            return row.Secim ? Qt::Checked : Qt::Unchecked;
        return Role == RoleSort ? QVariant(row.Secim) : QVariant();
    case Beyanname:
        return Role == Qt::DisplayRole || Role == RoleSort ? QVariant(row.Beyanname) : QVariant();
    case VergiNo:
        return Role == Qt::DisplayRole || Role == RoleSort ? QVariant(row.VergiNo) : QVariant();
    case Unvan:
        return Role == Qt::DisplayRole || Role == RoleSort ? QVariant(row.Unvan) : QVariant();
    case Donem:
        // The period is shown formatted but sorted by its stored value, so the order does not
        // depend on the display format; the upload time below works the same way.
        if (Role == Qt::DisplayRole)
            return DonemText(row.Donem);
        return Role == RoleSort ? QVariant(row.Donem) : QVariant();
    case YuklemeTarihi:
        if (Role == Qt::DisplayRole)
            return DateTimeToStr(row.YuklemeTarihi);
        return Role == RoleSort ? QVariant(row.YuklemeTarihi) : QVariant();
    case Tur:
        // The kind gives no display text: the view gets a picture text under its own role and a
        // hint for the tool tip.
        if (Role == RolePicture)
            return KindPictureText(row.Tur);
        if (Role == Qt::ToolTipRole)
            return KindHint(row.Tur);
        return Role == RoleSort ? QVariant(row.Tur) : QVariant();
    case DosyaAdi:
        return Role == Qt::DisplayRole || Role == RoleSort ? QVariant(row.DosyaAdi) : QVariant();
    default:
        return {};
    }
}

bool FileManagerRowsModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    if (!Index.isValid() || Index.column() != Secim || Role != Qt::CheckStateRole || Index.row() >= rowCount())
        return false;
    // Only Qt::Checked, which is 2, sets the tick; other values clear it, including 1 for
    // partially checked. The change goes straight into the shared list, where ActionRows finds it.
    fFiles.Rows[Index.row()].Secim = Value.toInt() == Qt::Checked;
    emit dataChanged(Index, Index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags FileManagerRowsModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.column() == Secim)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant FileManagerRowsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    using namespace declarations_texts;
    switch (Section) {
    case Secim:
        return QStringLiteral("Secim");
    case Beyanname:
        return text(ColumnBeyanname);
    case VergiNo:
        return text(ColumnVergiNo);
    case Unvan:
        return text(ColumnIsimUnvan);
    case Donem:
        return text(ColumnDonem);
    case YuklemeTarihi:
        return text(ColumnYuklemeTarihi);
    case Tur:
        return text(ColumnTur);
    case DosyaAdi:
        return QStringLiteral("DosyaAdi");
    default:
        return {};
    }
}

bool LessBySortValue(const QVariant& A, const QVariant& B) {
    // The type of A decides how both values are compared, so both sides must come from the same
    // column. Dates compare by time, false comes before true, and everything else is compared as
    // text by CompareTurkish.
    if (A.typeId() == QMetaType::QDateTime)
        return A.toDateTime() < B.toDateTime();
    if (A.typeId() == QMetaType::Bool)
        return A.toBool() < B.toBool();
    return CompareTurkish(A.toString(), B.toString()) < 0;
}

bool FileManagerSortModel::lessThan(const QModelIndex& Left, const QModelIndex& Right) const {
    // Both indexes belong to the source model, so the sort values are read from there directly.
    return LessBySortValue(Left.data(FileManagerRowsModel::RoleSort), Right.data(FileManagerRowsModel::RoleSort));
}

std::vector<TGridColumn> TaxpayerColumns() {
    using namespace declarations_texts;
    // Without a caption the field name serves as the heading. The look-up list is passed on as a
    // pointer, so it must live as long as the columns do.
    const auto field = [](const char* name, QString caption = {}, const std::vector<TLookupRow>* lookup = nullptr) {
        const QString f = QString::fromLatin1(name);
        return TGridColumn{f, caption.isEmpty() ? f : caption, lookup, true, {}};
    };
    const auto telephone = [](const char* name) {
        const QString f = QString::fromLatin1(name);
        TGridColumn column{f, f, nullptr, true, {}};
        // The field name is captured by value because the function is called long after this one
        // has returned. Only the display role gets an answer; the stored number itself is not
        // changed.
        column.Computed = [f](const TClientDataSet& set, int recNo, int role) -> QVariant {
            return role == Qt::DisplayRole ? QVariant(TelephoneText(set.ValueAt(recNo, f).toString())) : QVariant();
        };
        return column;
    };
    // EPostaVar is worked out from the four address fields EPosta1 to EPosta4 whenever a cell is
    // drawn, so it follows edits to them without being stored.
    TGridColumn email{QStringLiteral("EPostaVar"), text(ColumnEPostaVar), nullptr, true, {}};
    email.Computed = [](const TClientDataSet& set, int recNo, int role) -> QVariant {
        const auto v = [&](const char* f) { return set.ValueAt(recNo, QString::fromLatin1(f)).toString(); };
        const bool has = HasEMail(v("EPosta1"), v("EPosta2"), v("EPosta3"), v("EPosta4"));
        if (role == Qt::DisplayRole)
            return EMailText(has);
        // Red marks only the taxpayers without an address; the others get an empty value and so
        // keep the view's normal colour.
        if (role == Qt::ForegroundRole && !has)
            return QColor(Qt::red);
        return {};
    };
    // The order of this list, continued by the loops below, is the order of the returned columns;
    // code that addresses them by position depends on it.
    std::vector<TGridColumn> columns{field("Secim"),
                                     field("Aktif"),
                                     field("Sirket"),
                                     field("SirketTuru", {}, &SirketTurleri()),
                                     field("FirmaKodu"),
                                     field("VergiNo", text(ColumnVergiNo)),
                                     field("Unvan", text(ColumnIsimUnvan)),
                                     field("Ad"),
                                     field("SoyAd"),
                                     email};
    for (const char* f : {"Adres1", "Adres2", "Semt", "KapiNo", "DaireNo", "PostaKodu", "Ilce", "Il"})
        columns.push_back(field(f));
    for (const char* f : {"Telefon1", "Telefon2", "Faks1", "Faks2", "GSM1", "GSM2"})
        columns.push_back(telephone(f));
    for (const char* f : {"EPosta1", "EPosta2", "EPosta3", "EPosta4", "VDKodu", "VDIli"})
        columns.push_back(field(f));
    columns.push_back(field("KDVDonemi", {}, &Donemler()));
    columns.push_back(field("MuhDonemi", {}, &Donemler()));
    for (const char* f : {"IVDKullaniciKodu", "IVDParola", "IVDSifre", "SGKBolgeMd", "SGKNo", "SGKKullaniciKodu",
                          "SGKIsYeriKodu", "SGKSistemSifresi", "SGKIsYeriSifresi", "IsKurNo", "IsKurTCKimlikNo",
                          "IsKurSifre", "IBAN", "TicariSicilNo", "Sifre", "Rezerv0", "Rezerv1", "Rezerv2", "Rezerv3"})
        columns.push_back(field(f));
    return columns;
}

} // namespace telvaran
