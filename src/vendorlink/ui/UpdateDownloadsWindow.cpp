/*
 * Checks the transfer server for updates, lists them with their notes and downloads the selected
 * rows, once per window. Prepare() sets the mode, module and force flag; the first showing then
 * starts the check if it is still due and, when forced, the download. Both do their FTP work on a
 * worker thread, while Running blocks closing and a second start. The check fills fUpDates, whose
 * rows the download copies, and download progress returns as queued calls. The lock taken in the
 * constructor is held until the destructor.
 */
#include "vendorlink/ui/UpdateDownloadsWindow.h"

#include "framework/LocalLog.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "vendorlink/UpdateDownload.h"
#include "vendorlink/UpdateRowsModel.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

namespace telvaran {

using namespace Qt::StringLiterals;

namespace {

using enum UpdateRowsModel::Column;

// The grid's empty text, laid over its viewport.
QLabel* EmptyText(QAbstractItemView* grid, const char16_t* text) {
    auto* label = new QLabel(QString::fromUtf16(text), grid->viewport());
    label->setAlignment(Qt::AlignCenter);
    // The layout keeps the label as large as the viewport, so the text stays centred when the grid
    // is resized.
    auto* layout = new QVBoxLayout(grid->viewport());
    layout->addWidget(label);
    return label;
}

} // namespace

TDialogTelvaranDownLoads::TDialogTelvaranDownLoads(UpdateSetup Setup, FtpSettings Ftp, QWidget* Owner)
    : TDialogTopBottomOk(Owner), fSetup(std::move(Setup)), fFtp(std::move(Ftp)) {
    // Closing must not delete the window: its state can still be read afterwards, and the
    // destructor gives up the lock.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(u"TDialogTelvaranDownLoads"_s);
    setWindowTitle(text(vendorlink_texts::UpdatesCaption));
    // The temporary folder is deleted with its contents when the window is destroyed. If it could
    // not be created, the work folder passed in by the caller stays in use.
    if (fWork.isValid())
        fSetup.WorkFolder = fWork.path().toStdString();

    auto* top = new QVBoxLayout(TopArea());
    auto* header = new QLabel(u"<b>"_s + text(vendorlink_texts::UpdatesCaption) + u"</b>"_s);
    top->addWidget(header);
    top->addWidget(new QLabel(text(vendorlink_texts::UpdatesHeaderText)));

    auto* client = new QVBoxLayout(ClientArea());
    fWaitText = new QLabel(text(vendorlink_texts::UpdatesChecking));
    fWaitBar = new QProgressBar;
    fWaitBar->setRange(0, 0); // marquee
    client->addWidget(fWaitText);
    client->addWidget(fWaitBar);

    fGrids = new QWidget;
    auto* grids = new QVBoxLayout(fGrids);
    grids->setContentsMargins(0, 0, 0, 0);
    fUpDates = new UpdateRowsModel(this);
    cxGridUpDates = new QTableView;
    cxGridUpDates->setObjectName(u"cxGridUpDates"_s);
    cxGridUpDates->setModel(fUpDates);
    cxGridUpDates->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridUpDates->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridUpDates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridUpDates->verticalHeader()->hide();
    cxGridUpDates->horizontalHeader()->setStretchLastSection(true);
    cxGridUpDates->setColumnHidden(ColProgress, true);
    fEmptyUpDates = EmptyText(cxGridUpDates, vendorlink_texts::UpdatesNone);
    cxGridDescriptions = new QTableWidget(0, 1);
    cxGridDescriptions->setObjectName(u"cxGridDescriptions"_s);
    cxGridDescriptions->setHorizontalHeaderLabels({text(vendorlink_texts::UpdatesColumnNotes)});
    cxGridDescriptions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridDescriptions->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridDescriptions->verticalHeader()->hide();
    cxGridDescriptions->horizontalHeader()->setStretchLastSection(true);
    fEmptyDescriptions = EmptyText(cxGridDescriptions, vendorlink_texts::UpdatesNoNotes);
    grids->addWidget(cxGridUpDates, 3);
    grids->addWidget(cxGridDescriptions, 2);
    fUnpackText = new QLabel;
    fUnpackText->hide();
    grids->addWidget(fUnpackText);
    client->addWidget(fGrids);
    ShowChecking(false);

    fButtonUpDate = new QPushButton(text(vendorlink_texts::UpdatesButtonDownload));
    fButtonUpDate->setObjectName(u"ButtonUpDate"_s);
    fButtonUpDate->setToolTip(text(vendorlink_texts::UpdatesButtonDownloadHint));
    if (auto* bar = qobject_cast<QBoxLayout*>(ButtonBar()->layout()))
        bar->insertWidget(1, fButtonUpDate);
    OkButton()->setText(text(vendorlink_texts::ButtonClose));
    connect(fButtonUpDate, &QPushButton::clicked, this, [this] { StartDownload(); });
    // Must come after setModel(), which gives the view a new selection model.
    connect(cxGridUpDates->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { FocusedRowChanged(); });
    resize(720, 480);

    // The outcome is not tested here; the creator asks HasLock() before using the window.
    LockFile.acquire(fSetup.lockFile());
    UpdateButtons();
}

TDialogTelvaranDownLoads::~TDialogTelvaranDownLoads() {
    // Only the holder of the lock owns the update state files.
    if (LockFile.held()) {
        std::error_code error;
        std::filesystem::remove(fSetup.crcNewFile(), error);
    }
    // Released after the removal, so that the file of a next holder cannot be the one deleted.
    LockFile.release();
}

// Call this before the window is shown, because the first showing reads CallMode and Force. An
// empty module code leaves the list empty, so the check is not narrowed to one module.
void TDialogTelvaranDownLoads::Prepare(TCallMode Mode, const QString& ModuleCode, bool ForceIt) {
    Force = ForceIt;
    CallMode = Mode;
    UpDateList.clear();
    if (!ModuleCode.isEmpty())
        UpDateList.push_back({ModuleCode, 0, 0, true});
}

void TDialogTelvaranDownLoads::ShowChecking(bool On) {
    fWaitText->setVisible(On);
    fWaitBar->setVisible(On);
    fGrids->setVisible(!On);
}

void TDialogTelvaranDownLoads::SetRunning(bool On) {
    // While a worker runs, the close box and Escape do nothing (closeEvent, reject) and the close
    // button is disabled. The window flags stay: changing them hides the window, ending exec().
    Running = On;
    UpdateButtons();
}

void TDialogTelvaranDownLoads::UpdateButtons() {
    // UpDateButtonEnabled goes false after the download and is not set again, so the button then
    // stays disabled whatever the grid holds.
    fButtonUpDate->setEnabled(fUpDates->rowCount() > 0 && !Running && UpDateButtonEnabled);
    OkButton()->setEnabled(!Running);
    fEmptyUpDates->setVisible(fUpDates->rowCount() == 0);
    fEmptyDescriptions->setVisible(cxGridDescriptions->rowCount() == 0);
}

void TDialogTelvaranDownLoads::StartCheck() {
    if (Running)
        return;
    SetRunning(true);
    ShowChecking(true);
    UpdateCheckResult result;
    // The worker changes this copy, and the list is taken back after it has ended, so the two
    // threads do not share UpDateList. The lambda refers to locals, so RunThread() must not return
    // earlier.
    std::vector<TUpDateItem> items = UpDateList;
    RunThread(
        [&] {
            FtpClient ftp(fFtp);
            result = CheckForUpdates(ftp, fSetup, items, Force);
        },
        true);
    UpDateList = std::move(items);
    // Keeps showEvent() from checking again when the check was run before the window was shown.
    fChecked = true;
    FillGrid(result);
    ShowChecking(false);
    cxGridUpDates->setFocus();
    SetRunning(false);
    // The start-up check stays silent; its problems go to the local log.
    for (const UpdateProblem& problem : result.Problems) {
        if (CallMode == TCallMode::cmFromInternal)
            LogToLocalLog(UpdateProblemText(problem));
        else
            ShowError(UpdateProblemText(problem), QString());
    }
}

void TDialogTelvaranDownLoads::FillGrid(const UpdateCheckResult& Result) {
    fUpDates->SetRows(Result.Rows, Result.Descriptions);
    cxGridUpDates->resizeColumnToContents(ColSelected);
    if (fUpDates->rowCount() > 0)
        cxGridUpDates->setCurrentIndex(fUpDates->index(0, ColDescription));
    // Called directly because an empty result sets no current row and so gives no currentChanged
    // signal; old notes would otherwise stay.
    FocusedRowChanged();
}

void TDialogTelvaranDownLoads::FocusedRowChanged() {
    cxGridDescriptions->setRowCount(0);
    // Without a current row the index is invalid and Notes() is asked for row -1, so it has to
    // accept that.
    for (const QString& note : fUpDates->Notes(cxGridUpDates->currentIndex().row())) {
        const int at = cxGridDescriptions->rowCount();
        cxGridDescriptions->insertRow(at);
        cxGridDescriptions->setItem(at, 0, new QTableWidgetItem(note));
    }
    if (cxGridDescriptions->rowCount() > 0)
        cxGridDescriptions->setCurrentCell(0, 0);
    UpdateButtons();
}

int TDialogTelvaranDownLoads::OfferedCount() const {
    return fUpDates->rowCount();
}

void TDialogTelvaranDownLoads::SetRowProgress(int Row, int64_t Percent) {
    fUpDates->SetProgress(Row, Percent);
}

void TDialogTelvaranDownLoads::SetUnpacking(int Row, const QString& Entry) {
    // A negative row means that nothing is being unpacked; otherwise only the entry's text is
    // used.
    if (Row < 0) {
        fUnpackText->hide();
        return;
    }
    fUnpackText->setText(Entry);
    fUnpackText->show();
}

void TDialogTelvaranDownLoads::StartDownload() {
    // No rows is no selection too: a forced module whose package is missing ends in the warning.
    if (Running || !UpDateButtonEnabled)
        return;
    // The worker gets its own copy, because queued progress calls change the model while it runs.
    std::vector<UpdateRow> rows = fUpDates->Rows();
    if (!fUpDates->AnySelected()) {
        ShowWarning(text(vendorlink_texts::UpdatesSelectOne), QString(), 10);
        return;
    }
    SetRunning(true);
    const int remembered = cxGridUpDates->currentIndex().row();
    cxGridUpDates->setFocus();
    // Keeps the user from changing the selection during the download; it is enabled again once the
    // worker has ended.
    cxGridUpDates->setEnabled(false);
    // Widens a narrow column only: 180 becomes 300, while 420 stays as it is.
    cxGridUpDates->setColumnWidth(ColDescription, std::max(300, cxGridUpDates->columnWidth(ColDescription)));
    cxGridUpDates->setColumnHidden(ColProgress, false);
    cxGridUpDates->setCurrentIndex(fUpDates->index(0, ColDescription));

    DownloadResult result;
    QPointer<TDialogTelvaranDownLoads> self(this);
    DownloadEvents events;
    // Both events fire on the worker's thread and must not touch widgets there, so they are queued
    // to the window's thread, where self is tested again.
    events.Progress = [self](int row, int64_t percent) {
        QMetaObject::invokeMethod(
            self,
            [self, row, percent] {
                if (self)
                    self->SetRowProgress(row, percent);
            },
            Qt::QueuedConnection);
    };
    events.Unpacking = [self](int row, const QString& entry) {
        QMetaObject::invokeMethod(
            self,
            [self, row, entry] {
                if (self)
                    self->SetUnpacking(row, entry);
            },
            Qt::QueuedConnection);
    };
    RunThread(
        [&] {
            FtpClient ftp(fFtp);
            result = DownloadUpdates(ftp, fSetup, rows, events);
        },
        true);
    // This has to come before the text is hidden: a SetUnpacking() call still in the queue would
    // show it again.
    QCoreApplication::processEvents(); // the last posted progress
    fUnpackText->hide();
    // Goes back to the row that was current before the download; -1 means there was none.
    if (remembered >= 0)
        cxGridUpDates->setCurrentIndex(fUpDates->index(remembered, ColDescription));
    cxGridUpDates->setEnabled(true);
    cxGridUpDates->setFocus();
    // Set before SetRunning(false), whose UpdateButtons() would otherwise enable the button again.
    // It is set after a failed download too, so DownloadDone() means ended, not succeeded.
    UpDateButtonEnabled = false;
    SetRunning(false);
    for (const QString& code : result.Unsigned)
        LogToLocalLog(FillPlaceholders(text(vendorlink_texts::UpdatesUnsignedInstalled), {PackageName(code)}));
    // Unlike the check, the download shows its problems in every call mode. Errors and the final
    // message can both appear, when some modules were installed and others failed.
    for (const UpdateProblem& problem : result.Problems)
        ShowError(UpdateProblemText(problem), QString());
    if (result.Installed)
        ShowInformation(text(vendorlink_texts::UpdatesDoneTitle), text(vendorlink_texts::UpdatesDoneText), 10);
}

void TDialogTelvaranDownLoads::showEvent(QShowEvent* Event) {
    TDialogTopBottomOk::showEvent(Event);
    if (fActivated)
        return;
    fActivated = true;
    QTimer::singleShot(0, this, [this] {
        // In internal mode the window does not start a check itself; the caller has to run
        // StartCheck() beforehand. StartCheck() returns only when the grid is filled, so a forced
        // download finds its rows.
        if (CallMode != TCallMode::cmFromInternal && !fChecked)
            StartCheck();
        if (Force)
            StartDownload();
    });
}

void TDialogTelvaranDownLoads::closeEvent(QCloseEvent* Event) {
    if (Running) {
        Event->ignore();
        return;
    }
    TDialogTopBottomOk::closeEvent(Event);
}

void TDialogTelvaranDownLoads::reject() {
    if (!Running)
        TDialogTopBottomOk::reject();
}

void TDialogTelvaranDownLoads::done(int Result) {
    // Accepting and rejecting a dialog both end in done(), so this also covers ways of closing
    // that bypass reject() and closeEvent().
    if (Running)
        return;
    std::error_code error;
    // The file goes at closing already, since the window object may live on; the lock itself stays
    // held until the destructor.
    if (LockFile.held())
        std::filesystem::remove(fSetup.crcNewFile(), error);
    TDialogTopBottomOk::done(Result);
}

} // namespace telvaran
