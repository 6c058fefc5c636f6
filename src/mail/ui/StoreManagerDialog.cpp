/*
 * Shows a store's records in a sortable grid and leaves the actions on them to virtual methods of
 * the subclass. BindGrid() must have run before the window is first shown, since the first
 * showEvent() calls Activate() and then ShowStore(), which work on the bound grid. The current
 * record is known by its record id on the subclass's side and by a row in the grid; ShowStore()
 * carries it from the id to the row, and a move in the grid carries it back through SetCurrent().
 */
#include "mail/ui/StoreManagerDialog.h"

#include "framework/StringConversions.h"
#include "mail/MailTexts.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace telvaran {

TDialogStoreManager::TDialogStoreManager(QWidget* owner) : TDialogTopBottomOk(owner) {
    // The entry routine owns the window; it is freed when that returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Rows are sorted again when the source data changes, so a row number does not identify a
    // record for long; the record id does.
    fSorted.setDynamicSortFilter(true);

    cxGrid = new QTableView;
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid->verticalHeader()->hide();
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    cxGrid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &TDialogStoreManager::customiseColumns);

    cxLabelRecordCount = new QLabel;
    cxLabelRecordCount->setObjectName(QStringLiteral("cxLabelRecordCount"));
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(cxGrid, 1);
    client->addWidget(cxLabelRecordCount);

    ButtonNew = AddButton("ButtonNew", mail_texts::ButtonNew);
    ButtonEdit = AddButton("ButtonEdit", mail_texts::ButtonEdit);
    ButtonDelete = AddButton("ButtonDelete", mail_texts::ButtonDelete);
    connect(ButtonNew, &QPushButton::clicked, this, [this] { GridNewExecute(); });
    // HasRecords() is asked again at the click, so the action does not depend on the button's
    // enabled state being up to date.
    connect(ButtonEdit, &QPushButton::clicked, this, [this] {
        if (HasRecords())
            GridEditExecute();
    });
    connect(ButtonDelete, &QPushButton::clicked, this, [this] {
        if (HasRecords())
            GridDeleteExecute();
    });
    resize(560, 380);
}

void TDialogStoreManager::BindGrid(StoreGridModel& grid, int sortColumn) {
    fGrid = &grid;
    fSorted.setSourceModel(fGrid);
    cxGrid->setModel(&fSorted);
    cxGrid->setSortingEnabled(true);
    // Enabling sorting already sorts by the header's current section; this call then sets the
    // column the subclass wants.
    cxGrid->sortByColumn(sortColumn, Qt::AscendingOrder);
    for (std::size_t i = 0; i < fGrid->Columns().size(); ++i)
        cxGrid->setColumnHidden(static_cast<int>(i), !fGrid->Columns()[i].Visible);
    // Must follow setModel(), which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(cxGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!fShowing && current.isValid())
                    SetCurrent(current.data(StoreGridModel::RoleRecId).toInt());
                UpdateActions();
            });
}

// Each button goes directly before OK, so buttons appear in the order of the calls: New, Edit,
// Delete, then OK. The cast requires the bar's layout to be a box layout.
QPushButton* TDialogStoreManager::AddButton(const char* name, const char16_t* caption) {
    auto* button = new QPushButton(text(caption), ButtonBar());
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    auto* bar = static_cast<QBoxLayout*>(ButtonBar()->layout());
    bar->insertWidget(bar->indexOf(OkButton()), button);
    return button;
}

void TDialogStoreManager::showEvent(QShowEvent* event) {
    TDialogTopBottomOk::showEvent(event);
    if (fActivated)
        return;
    // Set before Activate(), so a further show event arriving during it does not start a second
    // activation. Waiting for the first show also means that the subclass is fully constructed
    // when its virtual methods are called.
    fActivated = true;
    Activate();
    ShowStore();
}

void TDialogStoreManager::ShowStore() {
    // Moving the current index fires currentRowChanged; while the flag is set the handler leaves
    // out SetCurrent(), which is called once below with the final row.
    fShowing = true;
    const int current = CurrentRecId();
    const int row = fSorted.RowOfRecId(current);
    // A record that is not among the rows gives a negative row; the grid then keeps its own
    // current row, if it has one.
    if (row >= 0)
        cxGrid->setCurrentIndex(fSorted.index(row, 0));
    fShowing = false;
    // The grid's focus rules which record is current (a reload may have dropped it).
    if (const QModelIndex focused = cxGrid->currentIndex(); focused.isValid())
        SetCurrent(focused.data(StoreGridModel::RoleRecId).toInt());
    cxLabelRecordCount->setText(text(mail_texts::RecordCount).replace(u'|', QString::number(fSorted.rowCount())));
    UpdateActions();
}

void TDialogStoreManager::UpdateActions() {
    ButtonEdit->setEnabled(HasRecords());
    ButtonDelete->setEnabled(HasRecords());
}

void TDialogStoreManager::customiseColumns(const QPoint& at) {
    QMenu menu(this);
    for (std::size_t i = 0; i < fGrid->Columns().size(); ++i) {
        const int column = static_cast<int>(i);
        QAction* action = menu.addAction(fGrid->Columns()[i].Caption);
        action->setCheckable(true);
        action->setChecked(!cxGrid->isColumnHidden(column));
        // Takes effect as soon as an entry is toggled, while exec() below is still running.
        connect(action, &QAction::toggled, this, [this, column](bool on) { cxGrid->setColumnHidden(column, !on); });
    }
    menu.exec(cxGrid->horizontalHeader()->mapToGlobal(at));
}

} // namespace telvaran
