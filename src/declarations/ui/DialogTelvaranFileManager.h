#pragma once

// "E-Beyanname Yönetici": the stored declarations of one accountant and the accountant's
// taxpayers, with the filters, the actions on both lists and the status bar. A task-bar window
// of its own, one at a time. The work is TFileManagerModel's; this shows it.
#include "declarations/FileManagerGroups.h"
#include "declarations/FileManagerModel.h"
#include "declarations/FileManagerRows.h"
#include "framework/ui/DialogRoot.h"

#include <QHash>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPoint;
class QProgressBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QWidget;

namespace telvaran {

class TDataModuleStores;

class TDialogTelvaranFileManager : public TDialogRoot {
    Q_OBJECT

public:
    TDialogTelvaranFileManager(TDataModuleStores& Stores, const QString& StoreRoot, const TFileManagerArgs& Args,
                               QWidget* Owner = nullptr);
    ~TDialogTelvaranFileManager() override;

    TFileManagerModel& Model() { return fModel; }
    TFileManagerTab VisibleTab() const;
    void ShowTab(TFileManagerTab Tab);
    QAction* Action(TFileManagerAction Which) const { return fActions.value(int(Which)); }
    // Enabled states and hints of all actions, as the state and the visible tab give them.
    void UpdateActions();
    // A list's current row (the row of the declarations list, or the firm store's record number),
    // and putting it back; -1 when there is none.
    int CurrentRow(TFileManagerTab Tab) const;
    void SetCurrentRow(TFileManagerTab Tab, int SourceRow);
    void FocusVisibleList();

    // Filter controls.
    QLineEdit* cxButtonEditMaliMusavir = nullptr;
    QToolButton* cxButtonEditMaliMusavirButton = nullptr;
    QLineEdit* cxMaskEditVergiNo = nullptr;
    QLineEdit* cxMaskEditTCKimlikNo = nullptr;
    QComboBox* cxComboBoxKaynak = nullptr;
    QComboBox* cxComboBoxDurum = nullptr;
    QComboBox* cxComboBoxBeyanname = nullptr;
    QComboBox* cxComboBoxListeleIndir = nullptr;
    QComboBox* cxComboBoxTarih = nullptr;
    QComboBox* cxComboBoxBaslangicGun = nullptr;
    QComboBox* cxComboBoxBaslangicAy = nullptr;
    QComboBox* cxComboBoxBaslangicYil = nullptr;
    QComboBox* cxComboBoxBitisGun = nullptr;
    QComboBox* cxComboBoxBitisAy = nullptr;
    QComboBox* cxComboBoxBitisYil = nullptr;

    // The two lists and what lies under them.
    QTabWidget* cxPageControl = nullptr;
    QTableView* cxGridDBTableView1 = nullptr; // declarations
    QTableView* cxGridDBTableView2 = nullptr; // taxpayers
    QLabel* FooterDeclarations = nullptr;
    QLabel* FooterTaxpayers = nullptr;
    QLabel* StatusText = nullptr;
    QProgressBar* StatusProgress = nullptr;

    FileManagerRowsModel* FilesModel() const { return fFilesModel; }
    FileManagerSortModel* FilesView() const { return fFilesSort; }
    StoreGridModel* TaxpayersModel() const { return fFirmsModel; }
    StoreGridSortModel* TaxpayersView() const { return fFirmsSort; }

    // The actions' handlers, one per action (GridReQuery … GridUnSelectAll).
    void GridReQueryExecute();
    void GridReQuery2Execute();
    void GridSynchronizeExecute();
    void GridSynchronize2Execute();
    void GridDetailsExecute();
    void GridOpenExecute();
    void GridDeleteExecute();
    void GridPrintExecute();
    void GridZIPExecute();
    void GridDownLoadExecute();
    void GridSendEMailExecute();
    void GridExportToHTMLExecute();
    void GridExportToXMLExecute();
    void GridExportToExcelExecute();
    void GridExportToTextExecute();
    void GridSelectAllExecute();
    void GridUnSelectAllExecute();

public slots:
    void done(int Result) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void buildFilters(QWidget* Panel);
    void buildActions();
    void buildLists();
    void connectFilters();
    void showFilters();
    void setBusy(bool Busy);
    void filesChanged();
    void taxpayersChanged();
    void runAction(TFileManagerAction Which);
    void showGroups();
    void groupMenu(const QPoint& At);
    int fileRowOf(const QModelIndex& Shown) const;
    void currentToFirstFile();

    TFileManagerModel fModel;
    FileManagerRowsModel* fFilesModel = nullptr;
    FileManagerSortModel* fFilesSort = nullptr;
    FileManagerGroupModel* fFilesGroups = nullptr; // what the declarations grid shows
    StoreGridModel* fFirmsModel = nullptr;
    StoreGridSortModel* fFirmsSort = nullptr;
    QWidget* fFilterPanel = nullptr;
    QHash<int, QAction*> fActions;
    bool fShown = false;
    bool fShowing = false;      // the controls are being filled from the logic
    bool fCloseWhenIdle = false; // a close came while busy: it follows when the work stops
    int fCloseResult = 0;
};

// Opens the file manager (or brings the open one forward): the store migration first, then the
// window modally with the arguments; the window's result.
int OpenFileManager(const TFileManagerArgs& Args);

class TDataModuleCommonTelvaran;
// The tray item and the e-declaration command's operation "8".
void InstallFileManager(TDataModuleCommonTelvaran& Module);
// The module InstallFileManager was given (the workstation's folders and terminal); none before.
TDataModuleCommonTelvaran* FileManagerModule();

} // namespace telvaran
