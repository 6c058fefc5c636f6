// The file manager's actions that work on the rows, the taxpayer import and the downloads: the
// window asks what it must (files, printers, colours) and hands the work to the logic.
#include "declarations/ui/DialogTelvaranFileManager.h"

#include "core/DataModuleCommonTelvaran.h"
#include "core/ui/DialogTelvaranOptions.h"
#include "declarations/DeclarationsTexts.h"
#include "declarations/FileManagerDownload.h"
#include "declarations/FileManagerRowActions.h"
#include "declarations/FirmFileImport.h"
#include "declarations/GibCommand.h"
#include "declarations/GibKeys.h"
#include "declarations/ListExport.h"
#include "declarations/ui/DialogTelvaranAskColor.h"
#include "declarations/ui/DialogTelvaranCustomerDetails.h"
#include "declarations/ui/DialogTelvaranSelectPrinter.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/ui/ShellOpen.h"
#include "mail/DataModuleStores.h"
#include "mail/ui/MailDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>

namespace telvaran {

namespace {

// Handles the pending events once, so that status text and progress are redrawn while a long
// action holds the window's thread. User input is handled too, which is why the callers set the
// model busy first.
void pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString terminalNo() {
    TDataModuleCommonTelvaran* module = FileManagerModule();
    return module ? module->identity().GetTerminalNo(true) : GetTerminalNo(true);
}

// The program's temporary folder (native); the user's private one when the module is not there.
QString tempFolder() {
    // An empty path from the module's identity leads to the private folder as well, not just a
    // missing module.
    TDataModuleCommonTelvaran* module = FileManagerModule();
    const QString folder = module ? Identity::nativePath(module->identity().GetFolderZentTemp()) : QString();
    return folder.isEmpty() ? Identity::privateTempFolder() : folder;
}

// The field names in the order of the taxpayer columns, for the list export.
QStringList taxpayerFields() {
    QStringList fields;
    for (const TGridColumn& column : TaxpayerColumns())
        fields << column.Field;
    return fields;
}

} // namespace

// Runs the import into the store's taxpayer data set. Nothing starts unless CheckAccountant
// agrees, and a failed or abandoned import leaves the tab and the selection as they were. After a
// successful one the titles are looked up again before the views are told of the change.
void TDialogTelvaranFileManager::GridSynchronizeExecute() {
    if (!fModel.CheckAccountant())
        return;
    TDataModuleCommonTelvaran* module = FileManagerModule();
    const QString dataFolder = module ? Identity::nativePath(module->identity().GetSrcPathZent()) : QString();
    TClientDataSet& firms = fModel.Stores().ClientDataSetFirms;
    // Busy spans the whole import because the status callback pumps events and so lets the user
    // click in between.
    fModel.SetBusy(true);
    const bool imported = RunFirmImport(
        firms, dataFolder,
        [this](const QString& Title) {
            StatusText->setText(Title);
            pump();
        },
        [this, module] {
            // The options need the module's identity; without a module this callback does nothing.
            if (module)
                ShowOptionsDialog(module->identity(), true, this);
        });
    StatusText->clear();
    fModel.SetBusy(false);
    if (!imported)
        return;
    fModel.LookUpTitles();
    taxpayersChanged();
    ShowTab(TFileManagerTab::Taxpayers);
    if (!firms.IsEmpty())
        SetCurrentRow(TFileManagerTab::Taxpayers, 0);
    FocusVisibleList();
}

// A second entry to the same import, so a change to GridSynchronizeExecute applies to both.
void TDialogTelvaranFileManager::GridSynchronize2Execute() {
    GridSynchronizeExecute();
}

void TDialogTelvaranFileManager::GridDetailsExecute() {
    TClientDataSet& firms = fModel.Stores().ClientDataSetFirms;
    const int row = CurrentRow(TFileManagerTab::Taxpayers);
    // The data set has a cursor of its own, apart from the selected row of the view.
    // OpenCustomerDetails gets no row number, so the cursor has to stand on the right record
    // first.
    if (row < 0 || !firms.MoveTo(row))
        return;
    if (OpenCustomerDetails(firms, this)) {
        fModel.LookUpTitles();
        taxpayersChanged();
    }
    // Selects the same row again whether or not the details were changed.
    SetCurrentRow(TFileManagerTab::Taxpayers, row);
    FocusVisibleList();
}

void TDialogTelvaranFileManager::GridOpenExecute() {
    // The declarations tab opens the selected file; otherwise the folder of the selected taxpayer
    // is opened. A row can outlast its file on disk, so the file is looked for first, and a
    // missing one is passed over silently.
    if (VisibleTab() == TFileManagerTab::Declarations) {
        const int row = CurrentRow(TFileManagerTab::Declarations);
        if (row >= 0 && row < fModel.Files.Rows.size() && QFileInfo(fModel.Files.Rows[row].DosyaAdi).isFile())
            ShellOpen(fModel.Files.Rows[row].DosyaAdi);
        return;
    }
    const TClientDataSet& firms = fModel.Stores().ClientDataSetFirms;
    const int row = CurrentRow(TFileManagerTab::Taxpayers);
    if (row < 0)
        return;
    // The folder follows from the store root, the user code and the row's VergiNo. It is only
    // opened when it already exists, never created.
    const QString folder =
        TaxpayerFolder(fModel.StoreRoot(), fModel.UserCode, firms.ValueAt(row, QStringLiteral("VergiNo")).toString());
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        ShellOpen(folder);
}

void TDialogTelvaranFileManager::GridDeleteExecute() {
    const TFileManagerTab tab = VisibleTab();
    if (tab == TFileManagerTab::Declarations) {
        // Files.Current carries the selected row to the logic, which takes no row argument. After
        // the delete it is read back as the row to select.
        fModel.Files.Current = CurrentRow(tab);
        // The rows may shrink during the call, so the change is bracketed for the view's model.
        // Printing and backup use a plain Refresh afterwards instead.
        fFilesModel->BeginChange();
        const int deleted = DeleteDeclarations(fModel.Files);
        fFilesModel->EndChange();
        filesChanged();
        if (deleted > 0 && fModel.Files.Current >= 0)
            SetCurrentRow(tab, fModel.Files.Current);
        FocusVisibleList();
        return;
    }
    TClientDataSet& firms = fModel.Stores().ClientDataSetFirms;
    // With no row selected the cursor stays where it is and DeleteTaxpayers is still called.
    if (CurrentRow(tab) >= 0)
        firms.MoveTo(CurrentRow(tab));
    // Lists are reloaded only when the delete reports success. ShowTab follows the requery so that
    // the taxpayer tab ends up in front.
    if (DeleteTaxpayers(firms, fModel.StoreRoot(), fModel.UserCode)) {
        taxpayersChanged();
        GridReQueryExecute();
        ShowTab(TFileManagerTab::Taxpayers);
    }
    FocusVisibleList();
}

void TDialogTelvaranFileManager::GridPrintExecute() {
    // Asked before anything is touched, so a cancelled choice (-1) leaves the model unchanged.
    const int printer = SelectPrinter(this);
    if (printer < 0)
        return;
    fModel.Files.Current = CurrentRow(TFileManagerTab::Declarations);
    // Kept apart so that the row selected at the end is the one from before the run, whatever
    // happens to Files.Current meanwhile.
    const int current = fModel.Files.Current;
    fModel.SetBusy(true);
    PrintDeclarations(fModel.Files, printer);
    fModel.SetBusy(false);
    fFilesModel->Refresh();
    SetCurrentRow(TFileManagerTab::Declarations, current);
    FocusVisibleList();
}

// Backs up the visible list: taxpayers on their tab, declarations otherwise. The tab and the row
// are read once at the start and used to restore the selection, since events are pumped during the
// run.
void TDialogTelvaranFileManager::GridZIPExecute() {
    const TFileManagerTab tab = VisibleTab();
    const bool taxpayers = tab == TFileManagerTab::Taxpayers;
    const QString proposed = BackupFileName(fModel.Stores().AppFolder(), taxpayers, terminalNo());
    const QString zip = QFileDialog::getSaveFileName(this, text(declarations_texts::FileManagerCaption), proposed,
                                                     QStringLiteral("ZIP (*.ZIP *.zip)"));
    if (zip.isEmpty())
        return;
    const int current = CurrentRow(tab);
    StatusProgress->setFormat(QStringLiteral("%%%p"));
    StatusProgress->setRange(0, 100);
    StatusProgress->setValue(0);
    StatusProgress->setVisible(true);
    // Runs during the backup; without the pump the bar would not be redrawn until the end.
    const auto progress = [this](int Percent) {
        StatusProgress->setValue(Percent);
        pump();
    };
    // Set before the first progress call, as each of those lets window events through.
    fModel.SetBusy(true);
    bool made = false;
    if (taxpayers) {
        TClientDataSet& firms = fModel.Stores().ClientDataSetFirms;
        if (current >= 0)
            firms.MoveTo(current);
        made = BackupTaxpayers(firms, fModel.StoreRoot(), fModel.UserCode, zip, progress);
        taxpayersChanged();
    } else {
        fModel.Files.Current = current;
        made = BackupDeclarations(fModel.Files, zip, progress);
        fFilesModel->Refresh();
    }
    fModel.SetBusy(false);
    StatusProgress->setVisible(false);
    SetCurrentRow(tab, current);
    // Reported last, when busy is off, the bar is hidden and the selection is back.
    ReportFileMade(made, zip);
    FocusVisibleList();
}

// Takes one of two routes. Any item that is not a tax plate is passed as key values to
// RunGibDownload, which needs the module's identity. For tax plates a colour is asked first, and
// leaving that question without an answer ends the action.
void TDialogTelvaranFileManager::GridDownLoadExecute() {
    if (!fModel.CheckAccountant())
        return;
    const TDownloadFilters filters = DownloadFiltersOf(fModel);
    if (!IsTaxPlateItem(filters.Beyanname)) {
        TDataModuleCommonTelvaran* module = FileManagerModule();
        if (!module)
            return;
        fModel.SetBusy(true);
        RunGibDownload(module->identity(), TGibKeys::FromValues(DeclarationDownloadValues(filters)));
        fModel.SetBusy(false);
        return;
    }
    const QString colour = AskTaxPlateColour(this);
    if (colour.isEmpty())
        return;
    TClientDataSet& firms = fModel.Stores().ClientDataSetFirms;
    const int current = CurrentRow(TFileManagerTab::Taxpayers);
    if (current >= 0)
        firms.MoveTo(current);
    // The record's RecId is remembered instead of its row because the data set is opened again
    // below and positions may shift. -1 stands for no selected row.
    const int recId = current >= 0 ? firms.ValueAt(current, QStringLiteral("RecId")).toInt() : -1;
    const QStringList numbers = TaxPlateNumbers(filters, firms);
    // The busy state is switched through the callback here, not set around the call as on the
    // other route.
    DownloadTaxPlates(filters, numbers, colour, [this](bool Busy) { fModel.SetBusy(Busy); });
    // The site runs add the taxpayers they met to the store's file.
    fModel.Stores().ClientDataSetFirmsOpen(fModel.UserCode);
    // When the record is not found, the cursor stays where the reopening left it.
    const int row = fModel.Stores().ClientDataSetFirms.IndexOfRecId(recId);
    if (row >= 0)
        fModel.Stores().ClientDataSetFirms.MoveTo(row);
    taxpayersChanged();
    FocusVisibleList();
}

void TDialogTelvaranFileManager::GridSendEMailExecute() {
    fModel.Files.Current = CurrentRow(TFileManagerTab::Declarations);
    // The sender gets a pointer to the file list and can alter its rows, so the bracket spans the
    // whole call and filesChanged follows.
    fFilesModel->BeginChange();
    OpenEMailSender(fModel.UserCode, QString(), &fModel.Files, fModel.Stores());
    fFilesModel->EndChange();
    filesChanged();
    FocusVisibleList();
}

namespace {

// Builds the table from the view of the visible tab and names the file after the list and the
// terminal: with terminal number 12 the base is "Beyannameler12" or "Mukellefler12". The result
// goes to the temporary folder and is opened at once.
void exportList(TDialogTelvaranFileManager& Window, TListFormat Format) {
    const bool taxpayers = Window.VisibleTab() == TFileManagerTab::Taxpayers;
    const TListTable table = taxpayers ? ListOfModel(*Window.TaxpayersView(), taxpayerFields(), 0)
                                       : ListOfModel(*Window.FilesView(), {}, FileManagerRowsModel::Secim);
    const QString base =
        (taxpayers ? QStringLiteral("Mukellefler") : QStringLiteral("Beyannameler")) + terminalNo();
    const QString path = ExportList(table, Format, tempFolder(), base);
    // Export errors are not reported: the list simply does not open.
    if (path.isEmpty())
        return;
    ShellOpen(path);
    ShowInformation(text(declarations_texts::FileManagerCaption), text(declarations_texts::FileCreated) + u'\n' + path,
                    10);
}

} // namespace

// The four export slots differ only in the format; exportList picks the list itself, so each of
// them works on either tab.
void TDialogTelvaranFileManager::GridExportToHTMLExecute() {
    exportList(*this, TListFormat::Html);
}

void TDialogTelvaranFileManager::GridExportToXMLExecute() {
    exportList(*this, TListFormat::Xml);
}

void TDialogTelvaranFileManager::GridExportToExcelExecute() {
    exportList(*this, TListFormat::Excel);
}

void TDialogTelvaranFileManager::GridExportToTextExecute() {
    exportList(*this, TListFormat::Text);
}

} // namespace telvaran
