/*
 * Lists the release notes in a read-only grid and opens a note's link on double click. The window
 * starts with the grid and the close button disabled; the first show posts Load, which reads the
 * rows on a worker, gives them to the model and enables both. fLoading and fLoaded keep the load
 * to a single run, and closeEvent refuses to close during it.
 */
#include "vendorlink/ui/ReleaseNotesWindow.h"

#include "framework/Shell.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace telvaran {

// The database module is kept by reference and has to outlive the window.
TDialogTelvaranUpDates::TDialogTelvaranUpDates(TDataModuleDataBaseTelvaran& database, QWidget* owner)
    : TDialogTopBottomOk(owner), fDatabase(database) {
    setObjectName(QStringLiteral("TDialogTelvaranUpDates"));
    setWindowTitle(text(vendorlink_texts::UpDatesCaption));
    setSizeGripEnabled(true);
    resize(760, 460);
    OpenLink = [](const QString& url) { OpenURLInIE(url); };

    SetHeading(text(vendorlink_texts::UpDatesCaption), text(vendorlink_texts::UpDatesText));

    fModel = new TUpDatesModel(this);
    fGrid = new QTableView;
    fGrid->setObjectName(QStringLiteral("cxGrid"));
    fGrid->setModel(fModel);
    fGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    fGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    fGrid->setAlternatingRowColors(true);
    fGrid->setWordWrap(false);
    fGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fGrid->verticalHeader()->hide();
    // Setting a mode by section needs the section to exist, so the model is set before; its column
    // count does not depend on rows.
    fGrid->horizontalHeader()->setSectionResizeMode(TUpDatesModel::ColProject, QHeaderView::ResizeToContents);
    fGrid->horizontalHeader()->setSectionResizeMode(TUpDatesModel::ColKind, QHeaderView::ResizeToContents);
    fGrid->horizontalHeader()->setSectionResizeMode(TUpDatesModel::ColDate, QHeaderView::ResizeToContents);
    fGrid->horizontalHeader()->setSectionResizeMode(TUpDatesModel::ColTitle, QHeaderView::Stretch);
    fGrid->setEnabled(false);
    connect(fGrid, &QTableView::doubleClicked, this, &TDialogTelvaranUpDates::GridDblClick);
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(fGrid);

    OkButton()->setText(text(vendorlink_texts::ButtonClose));
    OkButton()->setEnabled(false);
}

// Two shows before the timer fires queue Load twice; its own check of the flags drops the second.
void TDialogTelvaranUpDates::showEvent(QShowEvent* event) {
    TDialogTopBottomOk::showEvent(event);
    if (!fLoaded && !fLoading)
        QTimer::singleShot(0, this, &TDialogTelvaranUpDates::Load);
}

void TDialogTelvaranUpDates::closeEvent(QCloseEvent* event) {
    // The close box stays shut while the worker reads.
    if (fLoading) {
        event->ignore();
        return;
    }
    TDialogTopBottomOk::closeEvent(event);
}

void TDialogTelvaranUpDates::Load() {
    if (fLoaded || fLoading)
        return;
    fLoading = true;
    std::vector<TUpDateRow> rows;
    TDataModuleDataBaseTelvaran* database = &fDatabase;
    // The lambda writes to the local rows, which are used right after the call, so this relies on
    // RunThread returning only when the worker has ended.
    RunThread(
        [database, &rows] {
            // Qt ties a database connection to the thread that created it, hence the request
            // inside the worker. db is declared after connections and so is released before it.
            TThreadConnections connections(*database);
            QSqlDatabase db = database->Connection(TVendorConnection::Zezod);
            rows = ReadUpDates(db);
        },
        true);
    fGrid->setUpdatesEnabled(false);
    fModel->SetRows(std::move(rows));
    fGrid->setUpdatesEnabled(true);
    if (fModel->rowCount() > 0)
        fGrid->setCurrentIndex(fModel->index(0, TUpDatesModel::ColTitle));
    fGrid->setEnabled(true);
    OkButton()->setEnabled(true);
    fLoading = false;
    // Set after a failed read as well, which leaves an empty grid; showing the window again does
    // not read again.
    fLoaded = true;
    fGrid->setFocus();
}

void TDialogTelvaranUpDates::GridDblClick(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // A link of blanks only counts as none.
    const QString link = fModel->Row(index.row()).Link.trimmed();
    if (!link.isEmpty() && OpenLink)
        OpenLink(link);
}

} // namespace telvaran
