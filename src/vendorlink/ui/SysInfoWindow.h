#pragma once

#include "framework/ui/DialogBar.h"
#include "framework/FtpClient.h"
#include "vendorlink/SysInfo.h"

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;

namespace telvaran {

struct InstallConfig;
class TDataModuleCommonTelvaran;

// The tray item: warns when the tool is missing, else runs the modal upload window once.
void SendSystemInfo(TDataModuleCommonTelvaran& Module);
bool SystemInfoWindowOpen();

// The modal progress window of the system-information upload: collects, packs and uploads once when
// first shown. Cancel aborts a running transfer and closes the window; the partial file on the server
// stays, the local files stay until an upload succeeds.
class TDialogTelvaranSysInfo : public TDialogTopBottomOkCancel {
    Q_OBJECT

public:
    TDialogTelvaranSysInfo(SysInfoFiles Files, std::vector<std::vector<std::string>> Commands,
                           FtpSettings Ftp, QWidget* Owner = nullptr);
    ~TDialogTelvaranSysInfo() override;

    bool Finished() const { return fFinished; }
    bool Uploaded() const { return fUploaded; }
    QString HeaderText() const;
    QString InformationText() const;
    QProgressBar* ProgressBar() const { return cxProgressBarFTP; }

signals:
    // Bytes sent so far; on the window's thread.
    void TransferProgress(qint64 Done, qint64 Total);

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;

private:
    void Work();
    void OnProgress(qint64 Done, qint64 Total);

    SysInfoFiles fFiles;
    std::vector<std::vector<std::string>> fCommands;
    FtpSettings fFtp;
    QLabel* fHeader = nullptr;
    QLabel* fInformation = nullptr;
    QProgressBar* cxProgressBarFTP = nullptr;
    std::shared_ptr<std::atomic<bool>> fAbort = std::make_shared<std::atomic<bool>>(false);
    bool fActivated = false;
    bool fWorking = false; // cancel is allowed
    bool fCancelled = false;
    bool fFinished = false;
    bool fUploaded = false;
    bool fSending = false;
};

} // namespace telvaran
