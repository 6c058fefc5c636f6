/*
 * Builds and drives the window that queries, lists and handles declaration files, with a filter
 * panel, a tool bar and one tab each for declarations and taxpayers. Filter edits go into
 * fModel.Filters and showFilters() paints the panel back from there; buttons go through
 * runAction() to a method that works on fModel. The model reports back through its ports, which
 * refresh lists, footers and the busy look. Events are pumped during work, so a close can arrive
 * in the middle and is put off with fCloseWhenIdle. OpenFileManager() allows one window at a time.
 */
#include "declarations/ui/DialogTelvaranFileManager.h"

#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/Identity.h"
#include "declarations/DeclarationStoreMigration.h"
#include "declarations/DeclarationsTexts.h"
#include "declarations/GibCommand.h"
#include "framework/FrameworkTexts.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "framework/ui/FormBehaviour.h"
#include "framework/ui/FormRoot.h"
#include "govsites/DeclarationStore.h"
#include "mail/DataModuleStores.h"
#include "mail/ui/MailDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace telvaran {

namespace {

using A = TFileManagerAction;

// The kind pictures, drawn once: a badge in the kind's colour with its letters.
QIcon kindIcon(const QString& Kind) {
    // Holds one icon per kind text for the life of the program. It draws with QPixmap and has no
    // lock, so it belongs on the GUI thread.
    static QHash<QString, QIcon> icons;
    if (Kind.isEmpty())
        return {};
    auto found = icons.constFind(Kind);
    if (found != icons.constEnd())
        return *found;
    // This blue stays for a kind that matches none of the tests below. Kinds starting with T turn
    // green, while VG, VK, VM and VY must match in full: "VKX" would stay blue.
    QColor colour(0x1f, 0x5f, 0xbf);
    if (Kind.startsWith(u'T'))
        colour = QColor(0x2e, 0x8b, 0x3e);
    else if (Kind == u"VG")
        colour = Qt::gray;
    else if (Kind == u"VK")
        colour = Qt::red;
    else if (Kind == u"VM")
        colour = Qt::blue;
    else if (Kind == u"VY")
        colour = Qt::darkGreen;
    QPixmap pixmap(22, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(pixmap.rect(), 3, 3);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, Kind);
    // Painting ends before the icon takes the pixmap, so the icon holds the finished picture.
    painter.end();
    return *icons.insert(Kind, QIcon(pixmap));
}

// The declarations list as the grid shows it: the kind's picture drawn from its text.
class FilesViewModel : public FileManagerSortModel {
public:
    using FileManagerSortModel::FileManagerSortModel;

    // Only the picture of the Tur column is made here. RolePicture decides whether there is one at
    // all, and the letters on the badge come from RoleSort. Other roles and columns pass through
    // to the sort model.
    QVariant data(const QModelIndex& Index, int Role) const override {
        if (Role == Qt::DecorationRole && Index.column() == FileManagerRowsModel::Tur) {
            const QString picture = FileManagerSortModel::data(Index, FileManagerRowsModel::RolePicture).toString();
            return picture.isEmpty() ? QVariant()
                                     : QVariant(kindIcon(FileManagerSortModel::data(Index, FileManagerRowsModel::RoleSort).toString()));
        }
        return FileManagerSortModel::data(Index, Role);
    }
};

QComboBox* combo(QWidget* Parent, const char* Name, const QStringList& Items) {
    auto* box = new QComboBox(Parent);
    box->setObjectName(QString::fromLatin1(Name));
    box->addItems(Items);
    return box;
}

QLineEdit* digitsEdit(QWidget* Parent, const char* Name, int Length) {
    auto* edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    // The lower bound of 0 lets the field be emptied again. A validator checks what the user
    // types, not setText(), so text put in by showFilters() is limited only by the maximum length
    // below.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(Length)), edit));
    edit->setMaxLength(Length);
    return edit;
}

// An index outside the list falls back to the first item: in a box of five, both -1 and 7 select
// 0. An empty box stays without a selection.
void setIndex(QComboBox* Box, int Index, bool Enabled) {
    Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : 0);
    Box->setEnabled(Enabled);
}

struct ShortcutRow {
    A Action;
    Qt::Key Key;
};
// Each key is combined with Alt in buildActions(), so GridReQuery answers to Alt+F2. An action may
// be left out; it then has no shortcut.
const ShortcutRow kShortcuts[] = {{A::GridReQuery, Qt::Key_F2},   {A::GridOpen, Qt::Key_F3},
                                  {A::GridDelete, Qt::Key_F4},    {A::GridPrint, Qt::Key_F5},
                                  {A::GridZIP, Qt::Key_F6},       {A::GridDownLoad, Qt::Key_F7},
                                  {A::GridSendEMail, Qt::Key_F8}, {A::GridExportToHTML, Qt::Key_F9}};

// Set by InstallFileManager() and not owned here, so the module must outlive its use. Null until
// then, which makes OpenFileManager() skip the store migration.
TDataModuleCommonTelvaran* gModule = nullptr;

} // namespace

TDialogTelvaranFileManager::TDialogTelvaranFileManager(TDataModuleStores& Stores, const QString& StoreRoot,
                                                       const TFileManagerArgs& Args, QWidget* Owner)
    : TDialogRoot(Owner), fModel(Stores, StoreRoot) {
    using namespace declarations_texts;
    // A task-bar window of its own, not one that belongs to the tray window.
    if (!Owner)
        setParent(nullptr, Qt::Window);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("TDialogTelvaranFileManager"));
    setWindowTitle(text(FileManagerCaption));

    // The model is opened before any widget is built, because the lists and showFilters() take
    // their first contents from it.
    fModel.Open(Args, CurrentYear());

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(text(FileManagerCaption).toHtmlEscaped(),
                                                                       text(FileManagerText).toHtmlEscaped()),
                               this);
    layout->addWidget(heading);
    fFilterPanel = new QWidget(this);
    buildFilters(fFilterPanel);
    layout->addWidget(fFilterPanel);
    // Must come before the tool bar, whose buttons and menus look the actions up with Action().
    buildActions();
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (A which : {A::GridReQuery, A::GridOpen, A::GridDelete, A::GridPrint, A::GridZIP, A::GridDownLoad,
                    A::GridSendEMail})
        toolbar->addAction(Action(which));
    auto* exports = new QToolButton(toolbar);
    exports->setObjectName(QStringLiteral("ButtonListele"));
    exports->setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the button itself exports to HTML; its arrow opens the menu with the four
    // formats.
    exports->setDefaultAction(Action(A::GridExportToHTML));
    auto* exportMenu = new QMenu(exports);
    for (A which : {A::GridExportToHTML, A::GridExportToXML, A::GridExportToExcel, A::GridExportToText})
        exportMenu->addAction(Action(which));
    exports->setMenu(exportMenu);
    toolbar->addWidget(exports);
    auto* more = new QToolButton(toolbar);
    more->setObjectName(QStringLiteral("ButtonDiger"));
    more->setText(QStringLiteral("..."));
    more->setPopupMode(QToolButton::InstantPopup);
    auto* moreMenu = new QMenu(more);
    for (A which : {A::GridReQuery2, A::GridSynchronize, A::GridSynchronize2, A::GridDetails, A::GridSelectAll,
                    A::GridUnSelectAll})
        moreMenu->addAction(Action(which));
    more->setMenu(moreMenu);
    toolbar->addWidget(more);
    layout->addWidget(toolbar);
    buildLists();
    layout->addWidget(cxPageControl, 1);

    auto* status = new QStatusBar(this);
    StatusText = new QLabel(status);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusProgress = new QProgressBar(status);
    StatusProgress->setObjectName(QStringLiteral("StatusProgress"));
    StatusProgress->setVisible(false);
    status->addWidget(StatusText, 1);
    status->addPermanentWidget(StatusProgress);
    status->setSizeGripEnabled(true);
    layout->addWidget(status);
    auto* close = new QPushButton(framework_texts::ButtonCloseF10(), this);
    close->setObjectName(QStringLiteral("ButtonKapat"));
    close->setAutoDefault(false);
    // reject() leads to done(), so this button is also put off while work is running.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    FormBehaviour::SetButtonResult(close, TTaskButton::tbCancel);
    SetButtonBarKeys(true);
    status->addPermanentWidget(close);

    // The ports are set after the lists and the status bar exist, since the callbacks use
    // fFilesModel, the footers and StatusText without checking them.
    fModel.Ports.SelectAccountant = [this](QString& UserCode, QString& PassWord1, QString& PassWord2) {
        return SelectAccountant(UserCode, PassWord1, PassWord2, fModel.Stores());
    };
    // Lets the window react during long work. User input gets in as well, so closeEvent() and
    // done() have to expect a running process.
    fModel.Ports.Pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    fModel.Ports.BusyChanged = [this](bool Busy) { setBusy(Busy); };
    fModel.Ports.Progress = [this](const QString& Text) { StatusText->setText(Text); };
    // FilesAboutToChange and FilesChanged have to come as a pair around a change of the rows:
    // BeginChange() opens the model's change and EndChange() closes it before the footer is
    // counted.
    fModel.Ports.FilesAboutToChange = [this] { fFilesModel->BeginChange(); };
    fModel.Ports.FilesChanged = [this] {
        fFilesModel->EndChange();
        filesChanged();
    };
    fModel.Ports.TaxpayersChanged = [this] { taxpayersChanged(); };
    fModel.Ports.FiltersChanged = [this] { showFilters(); };

    // The widgets are wired first and filled next; fShowing keeps that filling from reaching the
    // model as if the user had typed it.
    connectFilters();
    showFilters();
    filesChanged();
    resize(1100, 680);
}

TDialogTelvaranFileManager::~TDialogTelvaranFileManager() {
    // The ports and the grids' models point into this window and its logic, which go first.
    fModel.Ports = {};
    // The views are child widgets and are deleted by the base class after the members of this
    // class are gone, so they must let go of their models here.
    cxGridDBTableView1->setModel(nullptr);
    cxGridDBTableView2->setModel(nullptr);
}

// Creates and places the filter widgets only. Their values come from showFilters() and their
// signals are wired in connectFilters(), so a new filter needs an entry in all three.
void TDialogTelvaranFileManager::buildFilters(QWidget* Panel) {
    using namespace declarations_texts;
    auto* grid = new QGridLayout(Panel);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto label = [Panel](const char16_t* caption, QWidget* buddy) {
        auto* l = new QLabel(text(caption), Panel);
        l->setBuddy(buddy);
        return l;
    };

    auto* accountant = new QWidget(Panel);
    auto* accountantRow = new QHBoxLayout(accountant);
    accountantRow->setContentsMargins(0, 0, 0, 0);
    cxButtonEditMaliMusavir = new QLineEdit(accountant);
    cxButtonEditMaliMusavir->setObjectName(QStringLiteral("cxButtonEditMaliMusavir"));
    // The accountant can't be typed in; the button beside the field goes through the model's
    // ChooseAccountant().
    cxButtonEditMaliMusavir->setReadOnly(true);
    cxButtonEditMaliMusavirButton = new QToolButton(accountant);
    cxButtonEditMaliMusavirButton->setObjectName(QStringLiteral("cxButtonEditMaliMusavirButton"));
    cxButtonEditMaliMusavirButton->setText(QStringLiteral("..."));
    accountantRow->addWidget(cxButtonEditMaliMusavir, 1);
    accountantRow->addWidget(cxButtonEditMaliMusavirButton);
    cxMaskEditVergiNo = digitsEdit(Panel, "cxMaskEditVergiNo", 10);
    cxMaskEditTCKimlikNo = digitsEdit(Panel, "cxMaskEditTCKimlikNo", 11);
    cxComboBoxKaynak = combo(Panel, "cxComboBoxKaynak", KaynakItems());
    cxComboBoxDurum = combo(Panel, "cxComboBoxDurum", DurumItems());
    cxComboBoxBeyanname = combo(Panel, "cxComboBoxBeyanname", BeyannameItems());
    cxComboBoxListeleIndir = combo(Panel, "cxComboBoxListeleIndir", ListeleIndirItems());
    cxComboBoxTarih = combo(Panel, "cxComboBoxTarih", TarihItems());
    // Both year boxes get the same list, since the model stores positions in these lists and not
    // the years themselves.
    const QStringList years = YearItems(CurrentYear());
    cxComboBoxBaslangicGun = combo(Panel, "cxComboBoxBaslangicGun", DayItems());
    cxComboBoxBaslangicAy = combo(Panel, "cxComboBoxBaslangicAy", MonthItems());
    cxComboBoxBaslangicYil = combo(Panel, "cxComboBoxBaslangicYil", years);
    cxComboBoxBitisGun = combo(Panel, "cxComboBoxBitisGun", DayItems());
    cxComboBoxBitisAy = combo(Panel, "cxComboBoxBitisAy", MonthItems());
    cxComboBoxBitisYil = combo(Panel, "cxComboBoxBitisYil", years);

    grid->addWidget(label(LabelMaliMusavir, cxButtonEditMaliMusavir), 0, 0);
    grid->addWidget(accountant, 0, 1);
    grid->addWidget(label(LabelVergiNo, cxMaskEditVergiNo), 0, 2);
    grid->addWidget(cxMaskEditVergiNo, 0, 3);
    grid->addWidget(label(LabelTCKimlikNo, cxMaskEditTCKimlikNo), 0, 4);
    grid->addWidget(cxMaskEditTCKimlikNo, 0, 5);
    grid->addWidget(label(LabelKaynak, cxComboBoxKaynak), 1, 0);
    grid->addWidget(cxComboBoxKaynak, 1, 1);
    grid->addWidget(label(LabelDurum, cxComboBoxDurum), 1, 2);
    grid->addWidget(cxComboBoxDurum, 1, 3);
    grid->addWidget(label(LabelListeleIndir, cxComboBoxListeleIndir), 1, 4);
    grid->addWidget(cxComboBoxListeleIndir, 1, 5);
    grid->addWidget(label(LabelBeyanname, cxComboBoxBeyanname), 2, 0);
    grid->addWidget(cxComboBoxBeyanname, 2, 1, 1, 5);
    grid->addWidget(label(LabelTarih, cxComboBoxTarih), 3, 0);
    grid->addWidget(cxComboBoxTarih, 3, 1);
    // Puts day, month and year into one box that spans columns 3 to 5. The caption's buddy is the
    // day box, so its mnemonic leads there.
    const auto dateRow = [&](int row, const char16_t* caption, QComboBox* day, QComboBox* month, QComboBox* year) {
        auto* box = new QWidget(Panel);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(day);
        line->addWidget(month, 1);
        line->addWidget(year);
        grid->addWidget(label(caption, day), row, 2);
        grid->addWidget(box, row, 3, 1, 3);
    };
    dateRow(3, LabelBaslangic, cxComboBoxBaslangicGun, cxComboBoxBaslangicAy, cxComboBoxBaslangicYil);
    dateRow(4, LabelBitis, cxComboBoxBitisGun, cxComboBoxBitisAy, cxComboBoxBitisYil);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
}

// Creates one QAction per entry of FileManagerActions(), keyed by its number, and routes them all
// to runAction(). The tool bar, menus, shortcuts and double clicks then share the same object and
// its enabled state.
void TDialogTelvaranFileManager::buildActions() {
    for (A which : FileManagerActions()) {
        auto* action = new QAction(ActionCaption(which), this);
        action->setObjectName(ActionName(which));
        fActions.insert(int(which), action);
        connect(action, &QAction::triggered, this, [this, which] { runAction(which); });
    }
    for (const ShortcutRow& s : kShortcuts) {
        QAction* action = Action(s.Action);
        action->setShortcut(QKeySequence(Qt::ALT | s.Key));
        action->setShortcutContext(Qt::WindowShortcut);
        // The window itself holds the action, so the shortcut works from anywhere in it, wherever
        // the button sits.
        addAction(action);
    }
}

// Builds both tabs, their model chains and the signals between grid and model. The order of the
// two addListTab() calls matters: VisibleTab() and ShowTab() take index 0 as declarations and 1 as
// taxpayers.
void TDialogTelvaranFileManager::buildLists() {
    using namespace declarations_texts;
    cxPageControl = new QTabWidget(this);
    cxPageControl->setObjectName(QStringLiteral("cxPageControl"));

    // A tab of one grid over its model with a footer line below.
    auto addListTab = [this](QAbstractItemModel* model, const char* viewName, const char* footerName,
                             const char16_t* caption, QTableView*& view, QLabel*& footer) {
        auto* page = new QWidget(cxPageControl);
        auto* layout = new QVBoxLayout(page);
        view = new QTableView(page);
        view->setObjectName(QString::fromLatin1(viewName));
        view->setModel(model);
        footer = new QLabel(page);
        footer->setObjectName(QString::fromLatin1(footerName));
        layout->addWidget(view, 1);
        layout->addWidget(footer);
        cxPageControl->addTab(page, text(caption));
    };
    // Three layers feed this grid: the file rows, the sorted view of them and the grouped view on
    // top. A row number seen in the grid therefore has to be mapped back twice before it names a
    // file; fileRowOf() does that.
    fFilesModel = new FileManagerRowsModel(fModel.Files, this);
    fFilesSort = new FilesViewModel(this);
    fFilesSort->setSourceModel(fFilesModel);
    fFilesGroups = new FileManagerGroupModel(this);
    fFilesGroups->setSourceModel(fFilesSort);
    addListTab(fFilesGroups, "cxGridDBTableView1", "FooterDeclarations", TabDeclarations, cxGridDBTableView1,
               FooterDeclarations);
    // The taxpayer grid has one proxy only, so a single mapToSource() leads to the record number
    // in the firm data set.
    fFirmsModel = new StoreGridModel(fModel.Stores().ClientDataSetFirms, TaxpayerColumns(), this);
    fFirmsSort = new StoreGridSortModel(this);
    fFirmsSort->setSourceModel(fFirmsModel);
    addListTab(fFirmsSort, "cxGridDBTableView2", "FooterTaxpayers", TabTaxpayers, cxGridDBTableView2,
               FooterTaxpayers);

    for (QTableView* view : {cxGridDBTableView1, cxGridDBTableView2}) {
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSortingEnabled(true);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
    }
    cxGridDBTableView1->sortByColumn(FileManagerRowsModel::Beyanname, Qt::AscendingOrder);
    // The selection column does not sort: a click on its header puts the previous order back.
    connect(cxGridDBTableView1->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int Column, Qt::SortOrder) {
                // Whatever order was set before, the sort goes to Beyanname ascending. The call
                // raises this signal once more, now with Beyanname, and ends there because the
                // test no longer holds.
                if (Column == FileManagerRowsModel::Secim)
                    cxGridDBTableView1->sortByColumn(FileManagerRowsModel::Beyanname, Qt::AscendingOrder);
            });
    // The column is looked up by field name, so the starting sort follows Unvan if the columns are
    // rearranged.
    for (int c = 0; c < fFirmsModel->columnCount(); ++c)
        if (fFirmsModel->Columns()[c].Field == u"Unvan")
            cxGridDBTableView2->sortByColumn(c, Qt::AscendingOrder);

    // A group row gives -1, so a double click on it opens nothing.
    connect(cxGridDBTableView1, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (fileRowOf(Index) >= 0)
            Action(A::GridOpen)->trigger();
    });
    // A click on a group row folds its rows away or shows them again.
    connect(cxGridDBTableView1, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        if (!fFilesGroups->IsGroupRow(Index.row()))
            return;
        const int end = fFilesGroups->GroupEnd(Index.row());
        // The first row below the group decides for the rest. With the group at row 4 and an end
        // of 8, rows 5 to 7 are hidden if row 5 is visible now, and shown otherwise. The end is
        // exclusive, and a group without rows ends at 5 and changes nothing.
        const bool hide = end > Index.row() + 1 && !cxGridDBTableView1->isRowHidden(Index.row() + 1);
        for (int row = Index.row() + 1; row < end; ++row)
            cxGridDBTableView1->setRowHidden(row, hide);
    });
    connect(fFilesGroups, &FileManagerGroupModel::GroupsChanged, this, [this] { showGroups(); });
    cxGridDBTableView1->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGridDBTableView1->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& At) { groupMenu(At); });
    connect(cxGridDBTableView2, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (Index.isValid())
            Action(A::GridDetails)->trigger();
    });
    // Connected after setModel(), because a view gets a new selection model with each model and a
    // connection to the earlier one would go silent. The model's Current holds the source row, or
    // -1 on a group row.
    connect(cxGridDBTableView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Current) {
                fModel.Files.Current = fileRowOf(Current);
            });
    connect(cxGridDBTableView2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& Current) {
                // The data set's current record follows the grid, so what works on the current
                // taxpayer gets the row the user sees marked.
                if (Current.isValid())
                    fModel.Stores().ClientDataSetFirms.MoveTo(fFirmsSort->mapToSource(Current).row());
                UpdateActions();
            });
    // The actions depend on the tab in front, so they are worked out again at each change.
    connect(cxPageControl, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
}

// Sends each user edit to the matching setter of the model's filters and then repaints the whole
// panel, which picks up values and enabled states the setter changed elsewhere. Handlers for edits
// and boxes do nothing while fShowing is set.
void TDialogTelvaranFileManager::connectFilters() {
    connect(cxButtonEditMaliMusavirButton, &QToolButton::clicked, this, [this] {
        fModel.ChooseAccountant();
        showFilters();
    });
    connect(cxMaskEditVergiNo, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (!fShowing) {
            fModel.Filters.SetVergiNo(Text);
            showFilters();
        }
    });
    connect(cxMaskEditTCKimlikNo, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (!fShowing) {
            fModel.Filters.SetTCKimlikNo(Text);
            showFilters();
        }
    });
    // Wires one box to one setter. Apply is copied into the connection, since this helper's
    // argument is gone by the time the signal comes.
    const auto onIndex = [this](QComboBox* Box, auto Apply) {
        connect(Box, &QComboBox::currentIndexChanged, this, [this, Apply](int Index) {
            if (fShowing)
                return;
            Apply(fModel.Filters, Index);
            showFilters();
        });
    };
    onIndex(cxComboBoxKaynak, [](TFileManagerFilters& F, int I) { F.SetKaynak(I); });
    onIndex(cxComboBoxDurum, [](TFileManagerFilters& F, int I) { F.SetDurum(I); });
    onIndex(cxComboBoxBeyanname, [](TFileManagerFilters& F, int I) { F.SetBeyanname(I); });
    onIndex(cxComboBoxListeleIndir, [](TFileManagerFilters& F, int I) { F.SetListeleIndir(I); });
    onIndex(cxComboBoxTarih, [](TFileManagerFilters& F, int I) { F.SetTarih(I); });
    // The first argument of SetDay, SetMonth and SetYear picks the end of the range: true for the
    // Baslangic boxes, false for the Bitis boxes.
    onIndex(cxComboBoxBaslangicGun, [](TFileManagerFilters& F, int I) { F.SetDay(true, I); });
    onIndex(cxComboBoxBaslangicAy, [](TFileManagerFilters& F, int I) { F.SetMonth(true, I); });
    onIndex(cxComboBoxBaslangicYil, [](TFileManagerFilters& F, int I) { F.SetYear(true, I); });
    onIndex(cxComboBoxBitisGun, [](TFileManagerFilters& F, int I) { F.SetDay(false, I); });
    onIndex(cxComboBoxBitisAy, [](TFileManagerFilters& F, int I) { F.SetMonth(false, I); });
    onIndex(cxComboBoxBitisYil, [](TFileManagerFilters& F, int I) { F.SetYear(false, I); });
}

void TDialogTelvaranFileManager::showFilters() {
    const TFileManagerFilters& f = fModel.Filters;
    // Setting a widget raises its change signal. Without this flag the first box painted would
    // write to the model and start showFilters() again before the others were up to date.
    fShowing = true;
    cxButtonEditMaliMusavir->setText(fModel.UserCode);
    // Text is set only when it differs, because setText() moves the cursor to the end and would
    // disturb someone typing in the middle of a number.
    if (cxMaskEditVergiNo->text() != f.VergiNo)
        cxMaskEditVergiNo->setText(f.VergiNo);
    if (cxMaskEditTCKimlikNo->text() != f.TCKimlikNo)
        cxMaskEditTCKimlikNo->setText(f.TCKimlikNo);
    const bool idle = !fModel.ProcessRunning();
    cxMaskEditVergiNo->setEnabled(f.VergiNoEnabled);
    cxMaskEditTCKimlikNo->setEnabled(f.TCKimlikNoEnabled);
    setIndex(cxComboBoxKaynak, f.Kaynak, true);
    setIndex(cxComboBoxDurum, f.Durum, true);
    setIndex(cxComboBoxBeyanname, f.Beyanname, true);
    setIndex(cxComboBoxListeleIndir, f.ListeleIndir, true);
    setIndex(cxComboBoxTarih, f.Tarih, true);
    setIndex(cxComboBoxBaslangicGun, f.Start.Day, f.Start.DayEnabled);
    setIndex(cxComboBoxBaslangicAy, f.Start.Month, f.Start.MonthEnabled);
    setIndex(cxComboBoxBaslangicYil, f.Start.Year, f.Start.YearEnabled);
    setIndex(cxComboBoxBitisGun, f.End.Day, f.End.DayEnabled);
    setIndex(cxComboBoxBitisAy, f.End.Month, f.End.MonthEnabled);
    setIndex(cxComboBoxBitisYil, f.End.Year, f.End.YearEnabled);
    // The panel as a whole is locked during work, on top of the states of the single boxes, which
    // take effect again when it is unlocked.
    fFilterPanel->setEnabled(idle);
    fShowing = false;
}

// Locks or frees the filters and grids around a piece of work. Calls with true and false must be
// paired: Qt stacks override cursors, so a missing false would leave the busy cursor in place.
void TDialogTelvaranFileManager::setBusy(bool Busy) {
    fFilterPanel->setEnabled(!Busy);
    for (QTableView* view : {cxGridDBTableView1, cxGridDBTableView2}) {
        view->setEnabled(!Busy);
        view->setUpdatesEnabled(!Busy);
    }
    if (Busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
    // showFilters() sets the panel's state again from ProcessRunning(), so the model must have
    // ended its process before it reports that it is idle, or the panel stays locked.
    if (!Busy)
        showFilters();
    UpdateActions();
}

void TDialogTelvaranFileManager::filesChanged() {
    FooterDeclarations->setText(
        FillPlaceholders(text(declarations_texts::RecordCount), {QString::number(fModel.Files.Rows.size())}));
    UpdateActions();
}

void TDialogTelvaranFileManager::taxpayersChanged() {
    // The grid model is refreshed before the current row is set, because SetCurrentRow() checks
    // the number against the model's row count.
    fFirmsModel->Refresh();
    const TClientDataSet& firms = fModel.Stores().ClientDataSetFirms;
    // A closed data set is shown as 0 records without being asked for its count.
    const int count = firms.Active() ? firms.RecordCount() : 0;
    FooterTaxpayers->setText(FillPlaceholders(text(declarations_texts::RecordCount), {QString::number(count)}));
    if (firms.Active() && firms.RecNo() >= 0)
        SetCurrentRow(TFileManagerTab::Taxpayers, firms.RecNo());
    UpdateActions();
}

TFileManagerTab TDialogTelvaranFileManager::VisibleTab() const {
    return cxPageControl->currentIndex() == 1 ? TFileManagerTab::Taxpayers : TFileManagerTab::Declarations;
}

void TDialogTelvaranFileManager::ShowTab(TFileManagerTab Tab) {
    cxPageControl->setCurrentIndex(Tab == TFileManagerTab::Taxpayers ? 1 : 0);
}

// Takes the state for the visible tab once and applies it to all actions. An action without a hint
// for that tab shows its caption as tool tip and leaves the status tip empty.
void TDialogTelvaranFileManager::UpdateActions() {
    const TFileManagerState state = fModel.State(VisibleTab());
    for (A which : FileManagerActions()) {
        QAction* action = Action(which);
        action->setEnabled(ActionEnabled(which, state));
        const QString hint = ActionHint(which, state.Tab);
        action->setToolTip(hint.isEmpty() ? action->text() : hint);
        action->setStatusTip(hint);
    }
}

// Returns a source row, meaning a position in the file list or the firm data set, not the line in
// the sorted grid. It is -1 when nothing is current or a group row is, so the number stays usable
// after a new sort.
int TDialogTelvaranFileManager::CurrentRow(TFileManagerTab Tab) const {
    const bool files = Tab == TFileManagerTab::Declarations;
    const QTableView* view = files ? cxGridDBTableView1 : cxGridDBTableView2;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return -1;
    return files ? fileRowOf(current) : fFirmsSort->mapToSource(current).row();
}

// The counterpart of CurrentRow(): takes a source row and maps it up through the proxies to the
// line in the grid. A number out of range, such as the -1 CurrentRow() gives for no row, leaves
// the grid as it is.
void TDialogTelvaranFileManager::SetCurrentRow(TFileManagerTab Tab, int SourceRow) {
    const bool files = Tab == TFileManagerTab::Declarations;
    QTableView* view = files ? cxGridDBTableView1 : cxGridDBTableView2;
    QAbstractItemModel* source = files ? static_cast<QAbstractItemModel*>(fFilesModel) : fFirmsModel;
    if (SourceRow < 0 || SourceRow >= source->rowCount())
        return;
    const QModelIndex index = files ? fFilesGroups->mapFromSource(fFilesSort->mapFromSource(fFilesModel->index(SourceRow, 1)))
                                    : fFirmsSort->mapFromSource(fFirmsModel->index(SourceRow, 0));
    if (index.isValid())
        view->setCurrentIndex(index);
}

// The source row of a row the declarations grid shows; -1 for a group row or none.
int TDialogTelvaranFileManager::fileRowOf(const QModelIndex& Shown) const {
    // A group row has no row beneath it in the sort model, so its mapping is invalid and ends as
    // -1.
    const QModelIndex sorted = fFilesGroups->mapToSource(Shown);
    return sorted.isValid() ? fFilesSort->mapToSource(sorted).row() : -1;
}

// With grouping on, the first line is a group row and not a file, so the search goes on to the
// first real one. An empty list leaves the current row alone.
void TDialogTelvaranFileManager::currentToFirstFile() {
    for (int row = 0; row < fFilesGroups->rowCount(); ++row) {
        if (!fFilesGroups->IsGroupRow(row)) {
            cxGridDBTableView1->setCurrentIndex(fFilesGroups->index(row, FileManagerRowsModel::Beyanname));
            return;
        }
    }
}

// Group rows span the grid's width; every row is shown again after a new layout.
void TDialogTelvaranFileManager::showGroups() {
    QTableView* view = cxGridDBTableView1;
    // Spans and hidden rows belong to line numbers of the view, not to the data. Old ones would
    // stay at lines that hold other rows after regrouping.
    view->clearSpans();
    for (int row = 0; row < fFilesGroups->rowCount(); ++row) {
        if (view->isRowHidden(row))
            view->setRowHidden(row, false);
        if (fFilesGroups->IsGroupRow(row))
            view->setSpan(row, 0, 1, fFilesGroups->columnCount());
    }
}

void TDialogTelvaranFileManager::groupMenu(const QPoint& At) {
    using namespace declarations_texts;
    // Gives -1 beside the columns. That is not above Secim, so the grouping entry is disabled
    // there, as it is for the selection column and the column already grouped by.
    const int column = cxGridDBTableView1->horizontalHeader()->logicalIndexAt(At);
    QMenu menu(this);
    QAction* group = menu.addAction(text(GroupByColumn));
    group->setEnabled(column > FileManagerRowsModel::Secim && column != fFilesGroups->GroupColumn());
    QAction* ungroup = menu.addAction(text(GroupNone));
    ungroup->setEnabled(fFilesGroups->GroupColumn() >= 0);
    // Closing the menu without a choice returns null, which matches neither entry.
    QAction* chosen = menu.exec(cxGridDBTableView1->horizontalHeader()->mapToGlobal(At));
    if (chosen == group)
        fFilesGroups->SetGroupColumn(column);
    else if (chosen == ungroup)
        fFilesGroups->SetGroupColumn(-1);
}

void TDialogTelvaranFileManager::FocusVisibleList() {
    (VisibleTab() == TFileManagerTab::Declarations ? cxGridDBTableView1 : cxGridDBTableView2)->setFocus();
}

// Single entry for all actions. The states are worked out afresh first, because the model may have
// moved since they were last set, and an action that is now disabled does nothing.
void TDialogTelvaranFileManager::runAction(TFileManagerAction Which) {
    UpdateActions();
    QAction* action = Action(Which);
    if (!action || !action->isEnabled())
        return;
    switch (Which) {
    case A::GridReQuery:
        return GridReQueryExecute();
    case A::GridReQuery2:
        return GridReQuery2Execute();
    case A::GridSynchronize:
        return GridSynchronizeExecute();
    case A::GridSynchronize2:
        return GridSynchronize2Execute();
    case A::GridDetails:
        return GridDetailsExecute();
    case A::GridOpen:
        return GridOpenExecute();
    case A::GridDelete:
        return GridDeleteExecute();
    case A::GridPrint:
        return GridPrintExecute();
    case A::GridZIP:
        return GridZIPExecute();
    case A::GridDownLoad:
        return GridDownLoadExecute();
    case A::GridSendEMail:
        return GridSendEMailExecute();
    case A::GridExportToHTML:
        return GridExportToHTMLExecute();
    case A::GridExportToXML:
        return GridExportToXMLExecute();
    case A::GridExportToExcel:
        return GridExportToExcelExecute();
    case A::GridExportToText:
        return GridExportToTextExecute();
    case A::GridSelectAll:
        return GridSelectAllExecute();
    case A::GridUnSelectAll:
        return GridUnSelectAllExecute();
    }
}

void TDialogTelvaranFileManager::GridReQueryExecute() {
    fModel.GridReQuery(CurrentYear());
    // A close asked for during the query was put off by done() or closeEvent() and is carried out
    // here with its stored result. The method must return right after, so that it does not go on
    // to move rows and focus in a closed window.
    if (fCloseWhenIdle) {
        fCloseWhenIdle = false;
        done(fCloseResult);
        return;
    }
    // The cursor on the first row of each list that has rows, the visible one focused.
    currentToFirstFile();
    if (fFirmsSort->rowCount() > 0)
        cxGridDBTableView2->setCurrentIndex(fFirmsSort->index(0, 0));
    FocusVisibleList();
}

void TDialogTelvaranFileManager::GridReQuery2Execute() {
    // Puts the data set on the taxpayer marked in the grid before the query starts; without a
    // marked row the record stays where it is.
    if (CurrentRow(TFileManagerTab::Taxpayers) >= 0)
        fModel.Stores().ClientDataSetFirms.MoveTo(CurrentRow(TFileManagerTab::Taxpayers));
    fModel.GridReQuery2(CurrentYear());
    // The results are declarations, so that tab comes forward before the focus is set;
    // FocusVisibleList() goes by the tab in front.
    ShowTab(TFileManagerTab::Declarations);
    if (fCloseWhenIdle) {
        fCloseWhenIdle = false;
        done(fCloseResult);
        return;
    }
    currentToFirstFile();
    FocusVisibleList();
}

void TDialogTelvaranFileManager::GridSelectAllExecute() {
    const TFileManagerTab tab = VisibleTab();
    // Remembered as a source row before the change and set again after it, so the user keeps the
    // place in the list even if the grid is rebuilt.
    const int current = CurrentRow(tab);
    fModel.SetAllSelected(tab, true);
    SetCurrentRow(tab, current);
    FocusVisibleList();
}

void TDialogTelvaranFileManager::GridUnSelectAllExecute() {
    const TFileManagerTab tab = VisibleTab();
    const int current = CurrentRow(tab);
    fModel.SetAllSelected(tab, false);
    SetCurrentRow(tab, current);
    FocusVisibleList();
}

void TDialogTelvaranFileManager::showEvent(QShowEvent* Event) {
    TDialogRoot::showEvent(Event);
    // Qt sends a show event each time the window appears again, for instance after being
    // minimised. fShown makes the model's Show() run once, until done() resets it.
    if (fShown)
        return;
    fShown = true;
    fModel.Show();
}

void TDialogTelvaranFileManager::closeEvent(QCloseEvent* Event) {
    if (fModel.ProcessRunning()) {
        // The work stops at its next step and the window closes then.
        fModel.Cancel();
        fCloseWhenIdle = true;
        fCloseResult = QDialog::Rejected;
        // Refusing the event keeps the window and its model alive while the work is still on the
        // stack below the event loop.
        Event->ignore();
        return;
    }
    TDialogRoot::closeEvent(Event);
}

// Ends the dialog, or puts the end off when work is running: it cancels the work and keeps the
// result for the Execute method that finishes later. That method calls done() again, now with no
// process running.
void TDialogTelvaranFileManager::done(int Result) {
    if (fModel.ProcessRunning()) {
        fModel.Cancel();
        fCloseWhenIdle = true;
        fCloseResult = Result;
        return;
    }
    // Pairs the model's Close() with the Show() from showEvent(). A window that was never shown,
    // or is ended a second time, skips it.
    if (fShown) {
        fModel.Close();
        fShown = false;
    }
    TDialogRoot::done(Result);
}

// Runs the file manager modally and returns its dialog result. If one is already open it is
// restored and brought to the front instead; the new arguments are then not applied and Rejected
// comes back at once.
int OpenFileManager(const TFileManagerArgs& Args) {
    if (auto* open = FindForm<TDialogTelvaranFileManager>()) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return QDialog::Rejected;
    }
    const QString root = DeclarationStoreRoot();
    if (gModule) {
        Identity& identity = gModule->identity();
        // Runs before the window is built, so the model opens a store that has already been
        // through the migration.
        MigrateDeclarationStore(root, Identity::nativePath(identity.GetTelvaranIniFileName()),
                                identity.context().ansiCodePage);
    }
    // Stays Rejected if building or running the window throws; the exception ends in the handlers
    // below and does not reach the tray or command that asked.
    int result = QDialog::Rejected;
    try {
        TDialogTelvaranFileManager window(TDataModuleStores::Instance(), root, Args);
        // The window lives on this stack frame and its result is read after it closes, so Qt must
        // not delete it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        if (Hooks().RunModal)
            Hooks().RunModal(window);
        else
            window.exec();
        result = window.result();
    } catch (const std::exception&) {
    } catch (...) {
    }
    return result;
}

TDataModuleCommonTelvaran* FileManagerModule() {
    return gModule;
}

// Makes the file manager reachable in two ways: the tray entry opens it with default arguments and
// can ask whether it is open, and the command hook builds the arguments from the keys. Both share
// OpenFileManager(), so they cannot produce two windows. The module is kept as a pointer.
void InstallFileManager(TDataModuleCommonTelvaran& Module) {
    gModule = &Module;
    Hooks().Windows[TrayItem::TrayFileManager] = {[] { OpenFileManager({}); },
                                                  [] { return IsFormOpen<TDialogTelvaranFileManager>(); }};
    GibFileManagerHook() = [](const TGibKeys& Keys) { OpenFileManager(TFileManagerArgs::FromKeys(Keys)); };
}

} // namespace telvaran
