#pragma once

#include "core/CallMode.h"
#include "framework/ui/DialogBar.h"
#include "framework/FtpClient.h"
#include "vendorlink/UpdateCheck.h"
#include "vendorlink/UpdateLock.h"

#include <QTemporaryDir>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

namespace telvaran {

class UpdateRowsModel;

// The update window: checks the transfer server, offers the changed modules with their change notes
// and downloads the chosen ones. Exists while it holds the ".Lck" lock; without the lock it is only
// made to be thrown away.
class TDialogTelvaranDownLoads : public TDialogTopBottomOk {
    Q_OBJECT

public:
    TDialogTelvaranDownLoads(UpdateSetup Setup, FtpSettings Ftp, QWidget* Owner = nullptr);
    ~TDialogTelvaranDownLoads() override;

    bool HasLock() const { return LockFile.held(); }
    // Call mode, force and, with a module code, the single module to look at.
    void Prepare(TCallMode Mode, const QString& ModuleCode, bool ForceIt);

    // The check and the download; each returns when its worker has ended (the window stays responsive).
    void StartCheck();
    void StartDownload();

    int OfferedCount() const;
    bool IsRunning() const { return Running; }
    bool DownloadDone() const { return !UpDateButtonEnabled; }
    bool Checked() const { return fChecked; }

    // Widgets, for the tray program's tests.
    QTableView* GridUpDates() const { return cxGridUpDates; }
    UpdateRowsModel* UpDates() const { return fUpDates; }
    QTableWidget* GridDescriptions() const { return cxGridDescriptions; }
    QLabel* EmptyUpDatesText() const { return fEmptyUpDates; }
    QLabel* EmptyDescriptionsText() const { return fEmptyDescriptions; }
    QPushButton* ButtonUpDate() const { return fButtonUpDate; }

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;
    void done(int Result) override;

private:
    void FillGrid(const UpdateCheckResult& Result);
    void FocusedRowChanged();
    void SetRunning(bool On);
    void UpdateButtons();
    void ShowChecking(bool On);
    void SetRowProgress(int Row, int64_t Percent);
    void SetUnpacking(int Row, const QString& Entry);

    UpdateSetup fSetup;
    FtpSettings fFtp;
    QTemporaryDir fWork;
    std::vector<TUpDateItem> UpDateList;
    UpdateLock LockFile;
    bool Running = false;
    bool UpDateButtonEnabled = true;
    bool Force = false;
    bool fActivated = false;
    bool fChecked = false;
    TCallMode CallMode = TCallMode::cmFromMenu;

    QLabel* fWaitText = nullptr;
    QProgressBar* fWaitBar = nullptr;
    QLabel* fUnpackText = nullptr;
    QWidget* fGrids = nullptr;
    UpdateRowsModel* fUpDates = nullptr;
    QTableView* cxGridUpDates = nullptr;
    QTableWidget* cxGridDescriptions = nullptr;
    QLabel* fEmptyUpDates = nullptr;
    QLabel* fEmptyDescriptions = nullptr;
    QPushButton* fButtonUpDate = nullptr;
};

} // namespace telvaran
