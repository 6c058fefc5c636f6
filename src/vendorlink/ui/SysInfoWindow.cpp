/*
 * Collects system information, packs it and uploads the package while a modal window shows the
 * progress. SendSystemInfo() checks for the collecting tool and puts the window on its stack; the
 * first showing queues Work(), which runs the three steps in order. Collecting and uploading go to
 * worker threads, packing stays on the window's thread, and upload progress is posted back to
 * OnProgress(). fWorking, fCancelled and fFinished decide whether a request to close is ignored,
 * aborts the work or simply closes.
 */
#include "vendorlink/ui/SysInfoWindow.h"

#include "core/CoreHooks.h"
#include "core/CoreTexts.h"
#include "framework/InstallSettings.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "platform/AppDir.h"
#include "platform/InstallConfig.h"
#include "vendorlink/TransferServers.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>
#include <filesystem>

namespace telvaran {

using namespace Qt::StringLiterals;

namespace {
QPointer<TDialogTelvaranSysInfo> gWindow;
} // namespace

TDialogTelvaranSysInfo::TDialogTelvaranSysInfo(SysInfoFiles Files,
                                               std::vector<std::vector<std::string>> Commands,
                                               FtpSettings Ftp, QWidget* Owner)
    : TDialogTopBottomOkCancel(Owner), fFiles(std::move(Files)), fCommands(std::move(Commands)),
      fFtp(std::move(Ftp)) {
    // The window lives on the stack of SendSystemInfo(), so Qt must not delete it on closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(u"TDialogTelvaranSysInfo"_s);
    setWindowTitle(text(vendorlink_texts::SysInfoCaption));
    auto* top = new QVBoxLayout(TopArea());
    fHeader = new QLabel(text(core_texts::PleaseWait));
    fInformation = new QLabel(text(vendorlink_texts::SysInfoCollecting));
    top->addWidget(fHeader);
    top->addWidget(fInformation);
    auto* client = new QVBoxLayout(ClientArea());
    cxProgressBarFTP = new QProgressBar;
    cxProgressBarFTP->setObjectName(u"cxProgressBarFTP"_s);
    cxProgressBarFTP->setRange(0, 0); // marquee until the collecting ends
    client->addWidget(cxProgressBarFTP);
    client->addStretch();
    OkButton()->setObjectName(u"cxButtonOk"_s);
    CancelButton()->setObjectName(u"cxButtonCancel"_s);
    OkButton()->setText(text(vendorlink_texts::ButtonClose));
    OkButton()->hide();
    CancelButton()->setEnabled(false);
    // The close box does nothing until the work has ended (closeEvent). The window flags stay as
    // they are: changing them on a shown dialog hides it, which ends exec().
    resize(440, 160);
}

TDialogTelvaranSysInfo::~TDialogTelvaranSysInfo() {
    *fAbort = true;
}

QString TDialogTelvaranSysInfo::HeaderText() const {
    return fHeader->text();
}
QString TDialogTelvaranSysInfo::InformationText() const {
    return fInformation->text();
}

void TDialogTelvaranSysInfo::showEvent(QShowEvent* Event) {
    TDialogTopBottomOkCancel::showEvent(Event);
    if (fActivated)
        return;
    fActivated = true;
    // The zero timer lets showEvent() return and the window's event loop take over before the long
    // work begins.
    QTimer::singleShot(0, this, [this] { Work(); });
}

void TDialogTelvaranSysInfo::OnProgress(qint64 Done, qint64 Total) {
    if (fCancelled)
        return;
    if (!fSending) {
        fSending = true;
        fInformation->setText(text(vendorlink_texts::SysInfoSending));
    }
    // The bar counts bytes; very large packages are shown in kilobytes so the bar's int holds them.
    const int shift = Total > INT_MAX ? 10 : 0;
    // For example, 3,221,225,472 bytes exceed INT_MAX (2,147,483,647), so the shift is 10 and the
    // range ends at 3,145,728. Done must be shifted like Total, or the bar would show a wrong
    // share.
    cxProgressBarFTP->setRange(0, static_cast<int>(Total >> shift));
    cxProgressBarFTP->setValue(static_cast<int>(Done >> shift));
    emit TransferProgress(Done, Total);
}

void TDialogTelvaranSysInfo::Work() {
    // The worker gets copies, so it does not read the window's members from another thread.
    const auto commands = fCommands;
    const std::string nfo = fFiles.Nfo;
    RunThread([commands, nfo] { CollectSystemInfo(commands, nfo); }, true);
    if (fCancelled)
        return;

    cxProgressBarFTP->setRange(0, 100);
    cxProgressBarFTP->setValue(0);
    fWorking = true;
    CancelButton()->setEnabled(true);
    CancelButton()->setFocus();

    fInformation->setText(text(vendorlink_texts::SysInfoPacking));
    // Packing runs on this thread, so its callback may set the bar directly; the range of 0 to 100
    // set above fits its percentage. If packing fails, the upload is skipped.
    const bool packed =
        PackSystemInfo(fFiles.Nfo, fFiles.Zip, [this](int percent) { cxProgressBarFTP->setValue(percent); });

    fInformation->setText(text(vendorlink_texts::SysInfoConnecting));
    cxProgressBarFTP->setValue(0);
    bool uploaded = false;
    if (packed) {
        QPointer<TDialogTelvaranSysInfo> self(this);
        const auto abort = fAbort;
        const FtpSettings ftpSettings = fFtp;
        const SysInfoFiles files = fFiles;
        // This points at a local of Work(), so RunThread() must not return before the worker has
        // ended.
        bool* result = &uploaded;
        RunThread(
            [self, abort, ftpSettings, files, result] {
                FtpClient ftp(ftpSettings);
                ftp.setAbortCheck([abort] { return abort->load(); });
                ftp.setProgress([self](int64_t done, int64_t total) {
                    // Progress is reported on the worker's thread, where widgets must not be
                    // touched, so the call is queued to the window's thread. self is null if the
                    // window has been destroyed by then.
                    QMetaObject::invokeMethod(
                        self,
                        [self, done, total] {
                            if (self)
                                self->OnProgress(done, total);
                        },
                        Qt::QueuedConnection);
                });
                if (!ftp.upload(files.Zip, files.RemotePath))
                    return;
                ftp.disconnect();
                *result = true;
                // The local files go only after the server has the package.
                std::error_code error;
                // The error_code overload does not throw: a file that cannot be removed does not
                // turn a successful upload into a failure.
                std::filesystem::remove(files.Nfo, error);
                std::filesystem::remove(files.Zip, error);
            },
            true);
    }
    // After Cancel, reject() has already closed the dialog, so the end state below is not set.
    if (fCancelled)
        return;
    fUploaded = uploaded;
    if (uploaded) {
        fHeader->setText(text(vendorlink_texts::SysInfoDone));
        fInformation->setText(text(core_texts::JobDone));
    }
    // A failed upload gets here as well: only the texts differ, and fFinished lets the window be
    // closed in both cases.
    fWorking = false;
    fFinished = true;
    CancelButton()->hide();
    OkButton()->show();
    OkButton()->setDefault(true);
    OkButton()->setFocus();
}

void TDialogTelvaranSysInfo::closeEvent(QCloseEvent* Event) {
    if (!fFinished && !fCancelled) {
        Event->ignore();
        return;
    }
    TDialogTopBottomOkCancel::closeEvent(Event);
}

void TDialogTelvaranSysInfo::reject() {
    // fFinished is tested first because fWorking is false both during collecting, when closing is
    // refused, and after the end, when it is allowed.
    if (fFinished) {
        TDialogTopBottomOkCancel::reject();
        return;
    }
    if (!fWorking)
        return;
    // Cancel: stop the transfer, then close as any dialog's cancel does.
    fCancelled = true;
    *fAbort = true;
    TDialogTopBottomOkCancel::reject();
}

bool SystemInfoWindowOpen() {
    return !gWindow.isNull();
}

void SendSystemInfo(TDataModuleCommonTelvaran&) {
    const InstallConfig config = CurrentInstallConfig();
    const SysInfoFiles files = SystemInfoFilesFor(AppDir() + "/Telvaran");
    std::error_code error;
    std::filesystem::remove(files.Nfo, error);
    const auto commands = SystemInfoCommands(config.System.SystemInfoCommand);
    // Needs at least one command that starts with a program name; only the first command's program
    // is looked for.
    if (FindProgram(commands.front().front()).empty()) {
        ShowWarning(QString::fromUtf16(vendorlink_texts::SysInfoToolMissing)
                        .replace(u'|', QString::fromStdString(commands.front().front())),
                    QString(), 10);
        return;
    }
    if (gWindow)
        return;
    TDialogTelvaranSysInfo window(files, commands, SystemInfoServer(config));
    gWindow = &window;
    if (Hooks().RunModal)
        Hooks().RunModal(window);
    else
        window.exec();
}

} // namespace telvaran
