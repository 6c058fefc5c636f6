/*
 * Reads the release notes from the database into plain rows and shows them through a table model.
 * ReadUpDates touches no model and no widget, so it can run on a worker; its result then goes to
 * SetRows on the thread that owns the model. From there data() turns the numeric codes into icons
 * and names and hands out titles already converted to plain text.
 */
#include "vendorlink/ui/ReleaseNotesModel.h"

#include "framework/StringConversions.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>

namespace telvaran {

namespace {

// Text is cut to its first ten characters, so "2024-03-05 14:30:00" is read as 2024-03-05. What
// cannot be parsed gives an invalid QDate, and data() then shows an empty string.
QDate dateOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

// ok stays false until the row loop is over, so the caller can tell a failed open or query from an
// empty table. A closed connection is opened here.
std::vector<TUpDateRow> ReadUpDates(QSqlDatabase& db, bool* ok) {
    std::vector<TUpDateRow> rows;
    if (ok)
        *ok = false;
    if (!db.isOpen() && !db.open())
        return rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("Select * From oUpDates Order By UpDate_Date Desc")))
        return rows;
    while (query.next()) {
        const QSqlRecord r = query.record();
        TUpDateRow row;
        row.Id = r.value(QStringLiteral("UpDate_Id")).toInt();
        row.Project = r.value(QStringLiteral("UpDate_Project")).toInt();
        row.Kind = r.value(QStringLiteral("UpDate_Kind")).toInt();
        row.Date = dateOf(r.value(QStringLiteral("UpDate_Date")));
        row.Title = r.value(QStringLiteral("UpDate_Title")).toString();
        row.Link = r.value(QStringLiteral("UpDate_Link")).toString();
        rows.push_back(row);
    }
    if (ok)
        *ok = true;
    return rows;
}

// fPlainTitles runs parallel to fRows, and data() uses one row number for both, so they change
// together inside the reset. Converting here spares the work on each repaint.
void TUpDatesModel::SetRows(std::vector<TUpDateRow> rows) {
    beginResetModel();
    fRows = std::move(rows);
    fPlainTitles.clear();
    for (const TUpDateRow& row : fRows)
        fPlainTitles.push_back(RichTextToPlain(row.Title));
    endResetModel();
}

// A valid parent is a cell, and the cells of a table have no children.
int TUpDatesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fRows.size());
}
int TUpDatesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TUpDatesModel::ProjectName(int project) {
    switch (project) {
    case 1:
        return text(vendorlink_texts::ProjectAccountant);
    case 2:
        return text(vendorlink_texts::ProjectCommercial);
    default:
        return {};
    }
}

QString TUpDatesModel::KindName(int kind) {
    switch (kind) {
    case 1:
        return text(vendorlink_texts::KindNew);
    case 2:
        return text(vendorlink_texts::KindFix);
    default:
        return {};
    }
}

QVariant TUpDatesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(fRows.size()))
        return {};
    const TUpDateRow& row = fRows[std::size_t(index.row())];
    QStyle* style = QApplication::style();
    switch (index.column()) {
    case ColProject:
        if (role == Qt::ToolTipRole)
            return ProjectName(row.Project);
        // Codes other than 2 get the computer icon, so a project of 0 has an icon but an empty
        // hint.
        if (role == Qt::DecorationRole && style)
            return style->standardIcon(row.Project == 2 ? QStyle::SP_DriveNetIcon : QStyle::SP_ComputerIcon);
        break;
    case ColKind:
        if (role == Qt::ToolTipRole)
            return KindName(row.Kind);
        if (role == Qt::DecorationRole && style)
            return style->standardIcon(row.Kind == 2 ? QStyle::SP_DialogApplyButton
                                                     : QStyle::SP_FileDialogNewFolder);
        break;
    case ColDate:
        if (role == Qt::DisplayRole)
            return row.Date.toString(QStringLiteral("dd.MM.yyyy"));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    case ColTitle:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return fPlainTitles[std::size_t(index.row())];
        break;
    default:
        break;
    }
    return {};
}

QVariant TUpDatesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (section == ColDate)
        return text(vendorlink_texts::Date);
    if (section == ColTitle)
        return text(vendorlink_texts::Description);
    return {};
}

} // namespace telvaran
