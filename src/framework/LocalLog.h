#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

namespace telvaran {

// The program's local error log: an in-memory table of this run's entries (time, description of
// at most 400 characters), written out whole to a text file after every insert, so the file holds
// this run's entries only. UTF-8, one line per row: the header "DateTime<TAB>Description", then the
// time as GetDateTimeFormat(false) shows it, a tab and the description. Tabs and line breaks inside
// a description are written as blanks, so that every entry stays one line.
class TLocalLog {
public:
    struct TRow {
        QDateTime DateTime;
        QString Description;
    };

    // FileName: the program file's name with ".Log" (AppDir/Telvaran.Log for the tray program).
    explicit TLocalLog(QString FileName);

    void Open();  // empty
    void Close(); // drops the rows; the file stays
    bool IsOpen() const { return fOpen; }

    // When open: appends a row stamped now and rewrites the file. Does nothing when closed.
    // Returns false when the file could not be written. Not thread-safe: main thread.
    bool dxMemDataLogsInsert(const QString& Msg);

    const std::vector<TRow>& Rows() const { return fRows; }
    const QString& FileName() const { return fFileName; }

    static constexpr int kDescriptionSize = 400;

    // The running program's log, set by the tray program once it is open; null elsewhere.
    static TLocalLog* Program();
    static void SetProgram(TLocalLog* Log);

private:
    QString fFileName;
    bool fOpen = false;
    std::vector<TRow> fRows;
};

// Appends to the program's log when there is one. Main thread.
void LogToLocalLog(const QString& Msg);

} // namespace telvaran
