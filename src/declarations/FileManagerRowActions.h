#pragma once

// The file manager's actions on its two lists, without windows: which rows an action takes,
// deleting, backing up and exporting the declarations or the taxpayers.
#include "declarations/ListExport.h"
#include "mail/SenderFiles.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <functional>

namespace telvaran {

class TClientDataSet;

// The rows an action works on: every ticked row, or the current row alone when none is ticked
// (none at all when there is no current row).
QList<int> ActionRows(const QList<bool>& Ticked, int Current);
QList<int> ActionRows(const TSenderFileList& Files);
QList<int> ActionRows(const TClientDataSet& Firms);

// A taxpayer's folder in the declaration store (Root/UserCode/VergiNo, native); empty when the
// code or the number cannot be a folder name, so that nothing outside the taxpayer's own folder
// is ever opened, zipped or deleted.
QString TaxpayerFolder(const QString& StoreRoot, const QString& UserCode, const QString& VergiNo);

// After the question, the action's rows are deleted from disk (read-only ones too) and from the
// list; the cursor stays on its row when that row is kept. The number of rows removed; 0 on No.
int DeleteDeclarations(TSenderFileList& Files);

// After the question (and the second one, whether their stored declarations go too), the action's
// taxpayers are deleted from the firm store, with their folders when asked. False on No to the
// first question; the caller reads the store again otherwise.
bool DeleteTaxpayers(TClientDataSet& Firms, const QString& StoreRoot, const QString& UserCode);

// The action's existing files printed on the printer of that index (as PrintFile counts them),
// their ticks cleared on the way; the number of jobs queued. Print errors are not reported.
int PrintDeclarations(TSenderFileList& Files, int PrinterIndex);

// A back-up ZIP's name: the program folder + "Beyannameler" (or "Mukellefler") + terminal number
// + ".ZIP".
QString BackupFileName(const QString& NativeFolder, bool Taxpayers, const QString& TerminalNo);

// One file into an archive under the given entry name ("/"-separated).
struct TZipSource {
    QString File;
    QString Entry;
};
// Writes a new archive of the sources (an older file of that name goes first; sources that
// vanished are left out). False, with no archive left, when nothing could be added or the archive
// could not be written. Progress: the total percentage.
bool WriteZip(const QString& ZipPath, const QList<TZipSource>& Sources,
              const std::function<void(int Percent)>& Progress = {});

// The action's existing declaration files, flat, their ticks cleared on the way.
bool BackupDeclarations(TSenderFileList& Files, const QString& ZipPath,
                        const std::function<void(int Percent)>& Progress = {});
// The folders of the action's taxpayers with everything inside, under "<VergiNo>/..."; taxpayers
// without a folder are skipped and their ticks cleared on the way.
bool BackupTaxpayers(TClientDataSet& Firms, const QString& StoreRoot, const QString& UserCode,
                     const QString& ZipPath, const std::function<void(int Percent)>& Progress = {});
// "Dosya oluşturuldu." or "Dosya oluşturulamadı !" with the path, each closing itself after 10 s.
void ReportFileMade(bool Made, const QString& Path);

// A list as exported: the rows of the grid's model in its order, as it shows them, without the
// tick column. FieldNames name the model's columns (the XML element names).
TListTable ListOfModel(const QAbstractItemModel& Model, const QStringList& FieldNames, int TickColumn);

} // namespace telvaran
