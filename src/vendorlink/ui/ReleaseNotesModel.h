#pragma once

#include "vendorlink/ReleaseNoteText.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace telvaran {

// One release note of the vendor's table.
struct TUpDateRow {
    int Id = 0;
    int Project = 0; // 1 accounting office package, 2 commercial package
    int Kind = 0;    // 1 new feature, 2 fix
    QDate Date;
    QString Title; // rich text (RTF or HTML) or plain
    QString Link;
};

// The release notes, newest first; empty when the query fails.
std::vector<TUpDateRow> ReadUpDates(QSqlDatabase& db, bool* ok = nullptr);

// The grid's model: project and kind as icons with their names as hints, the date centred, the
// title as plain one-line text with the same text as hint.
class TUpDatesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColProject, ColKind, ColDate, ColTitle, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<TUpDateRow> rows);
    const TUpDateRow& Row(int row) const { return fRows.at(std::size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString ProjectName(int project);
    static QString KindName(int kind);

private:
    std::vector<TUpDateRow> fRows;
    std::vector<QString> fPlainTitles;
};

} // namespace telvaran
