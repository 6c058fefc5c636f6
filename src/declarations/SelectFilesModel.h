#pragma once

#include "declarations/ListExport.h"
#include "declarations/OpenGIBRecords.h"

#include <QString>

#include <functional>
#include <optional>

namespace telvaran {

class Identity;

// One row of the selection list.
struct TSelectFileRow {
    bool Secim = true;
    QString Beyanname; // declaration code
    QString VergiNo;
    QString Unvan;
    QString Donem; // start " - " end
    QString Aciklama;
    std::optional<double> Tutar;
    QString DosyaAdi; // file name in the package folder
    // Rows other than purchase/sale lists show Aciklama and Tutar in bold maroon.
    bool Emphasised() const;
};

// Where the rows' facts come from: the firm store's title of a tax number (empty when none) and the
// stamp duty of a filing year.
struct TSelectFilesSources {
    std::function<QString(const QString& TaxNo)> FirmName;
    std::function<double(int Year)> StampDuty;
    // Where the exports go (native) and the terminal number their names carry.
    QString ExportFolder;
    QString TerminalNo;
};

// The multi-declaration selection ("E-Beyanname Seçimi") without its window: the rows built from the
// package folder's declarations, deleting, exporting, ticking all or none, and the answer written
// back to the list of files.
class TSelectFilesModel {
public:
    TSelectFilesModel(QString PackageFolder, TSelectFiles& Files, TSelectFilesSources Sources);

    const QList<TSelectFileRow>& rows() const { return fRows; }
    int currentRow() const { return fCurrent; }
    void setCurrentRow(int Row);
    void setChecked(int Row, bool Checked);

    // "F9: Gönder" is offered while the list has rows and no action runs.
    bool CanSend() const { return !fRows.isEmpty() && !fBusy; }
    bool Busy() const { return fBusy; }

    // "F4: Sil": asks, then deletes the current row's file from the package folder and the row.
    // True when a row went.
    bool DeleteCurrent();
    // Ticks or clears every row; Pump runs between rows (the window's events).
    void SelectAll(bool Checked, const std::function<void()>& Pump = {});
    // The list without "Secim" into the temporary folder as "Beyannameler" + terminal number;
    // the path, or empty (errors are not reported).
    QString Export(TListFormat Format, const QString& NativeTempFolder, const QString& TerminalNo);
    QString Export(TListFormat Format) { return Export(Format, fSources.ExportFolder, fSources.TerminalNo); }
    // Every row's "Secim" into the Checked of the file with that name.
    void WriteBack();

    // Called by the actions around their work (the window disables its grid and actions).
    std::function<void()> BusyChanged;

private:
    void Build();
    TSelectFileRow RowOf(const QString& FileName) const;
    void setBusy(bool Busy);

    QString fFolder;
    TSelectFiles& fFiles;
    TSelectFilesSources fSources;
    QList<TSelectFileRow> fRows;
    int fCurrent = 0;
    bool fBusy = false;
};

// Operation "3"'s question: the selection over the package folder's files with the accountant's
// firm store, the stamp duty of the terminal's settings and the vendor database, and the exports in
// the program's temporary folder. 1 when the user confirmed; the files' Checked hold the answer.
int SelectDeclarationFiles(const Identity& identity, const QString& PackageFolder, TSelectFiles& Files,
                           const QString& UserCode);

// The row of a declaration file name (without reading the file): code, tax number and period.
TSelectFileRow RowFromFileName(const QString& FileName);

// An amount text with every non-digit taken as the decimal separator; nullopt when empty.
std::optional<double> ReadAmount(const QString& Text);

} // namespace telvaran
