#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace telvaran {

// A workbook (.xls) seen as a database, the way the transfer template designer and builder query
// it: one table per worksheet named "<sheet>$", the sheet's first row as column names ("." written
// "#"; an empty or repeated title becomes "F<column number>"), every further non-empty row as a
// record, each cell as text with numbers and dates in the regional form (FormatSettings). The
// workbook is read once into an in-memory SQLite database when the connection opens; queries are
// plain SQL on this->database().
class ExcelConnection {
public:
    ExcelConnection();
    ~ExcelConnection();
    ExcelConnection(const ExcelConnection&) = delete;
    ExcelConnection& operator=(const ExcelConnection&) = delete;

    // Points the connection at a workbook (native path); an empty name does nothing. An open
    // connection is closed and opened again on the new workbook.
    void SetConnectionStringExcel(const QString& fileName);
    const QString& fileName() const { return fFileName; }

    // Every cell is kept as text (TEXT columns), which is how the transfer reads them.
    // Reads the workbook. False with errorText() set when it cannot be read.
    bool Open();
    void Close();
    bool IsOpen() const;
    const QString& errorText() const { return fError; }

    // The tables ("<sheet>$") in workbook order.
    const QStringList& Tables() const { return fTables; }
    QSqlDatabase database() const;

    // A table or column name as an SQL identifier: quoted, with inner quotes doubled, so a sheet
    // or column name from a template can never change the statement.
    static QString QuoteIdentifier(const QString& name);

private:
    bool Load();

    QString fConnectionName;
    QString fFileName;
    QString fError;
    QStringList fTables;
};

} // namespace telvaran
