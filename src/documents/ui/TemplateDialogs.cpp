/*
 * Three modal dialogs edit a transfer template: its rows, one row's value translations, and a
 * sheet rename. In the designer the model holds the data and both trees are views of it: an edit,
 * drop or menu command changes the model, and Refresh rebuilds the trees when rows or mappings
 * have moved. The designer and the translations window need their file names and code page set
 * before FormShow, which loads the data; exec comes last. Where accept and reject are overridden
 * they lead to the button methods, which save or ask and then end the dialog through done().
 */
#include "documents/ui/TemplateDialogs.h"

#include "documents/ExcelConnection.h"
#include "documents/DocumentsTexts.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace telvaran {

namespace {

namespace tt = documents_texts;

// Holds a left-tree item's index into Model.Rows. It is valid only until rows are added, removed
// or sorted, so such changes must be followed by Refresh.
constexpr int kRowRole = Qt::UserRole + 1;
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kSilver(0xC0, 0xC0, 0xC0);

// The left tree takes columns dragged from the right tree.
class SourceTree : public QTreeWidget {
public:
    // Called with drop false while the mouse moves, when it must change nothing, and with true on
    // release, when it does the mapping. target is null over empty space.
    std::function<bool(QTreeWidgetItem* target, bool drop)> OnDrop;

protected:
    // Qt sends move events only after the enter event is accepted, so the decision per row is left
    // to dragMoveEvent.
    void dragEnterEvent(QDragEnterEvent* Event) override { Event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* Event) override {
        if (OnDrop && OnDrop(itemAt(Event->position().toPoint()), false))
            Event->acceptProposedAction();
        else
            Event->ignore();
    }
    void dropEvent(QDropEvent* Event) override {
        if (OnDrop && OnDrop(itemAt(Event->position().toPoint()), true))
            Event->acceptProposedAction();
        else
            Event->ignore();
    }
};

void setBold(QTreeWidgetItem* item, bool bold) {
    for (int c = 0; c < item->columnCount(); ++c) {
        QFont font = item->font(c);
        font.setBold(bold);
        item->setFont(c, font);
        item->setForeground(c, bold ? QBrush(kMaroon) : QBrush());
    }
}

} // namespace

// ---- value translations

TDialogTelvaranValues::TDialogTelvaranValues(QWidget* Owner) : TDialogTopBottomOkCancel(Owner) {
    setWindowTitle(text(tt::ValuesCaption));
    auto* top = new QVBoxLayout(TopArea());
    top->addWidget(new QLabel(text(tt::ValuesInformation)));
    auto* layout = new QVBoxLayout(ClientArea());
    auto* bar = new QToolBar;
    bar->addAction(QStringLiteral("+"), this, [this] { InsertRow(); });
    bar->addAction(QStringLiteral("-"), this, [this] { DeleteRow(); });
    layout->addWidget(bar);
    cxGridValues = new QTableWidget(0, 2);
    cxGridValues->setHorizontalHeaderLabels(text(tt::ValuesColumns).split(u'|'));
    cxGridValues->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGridValues);
    OkButton()->setText(text(tt::DesignerSave));
    resize(480, 360);
}

void TDialogTelvaranValues::FormShow() {
    // Every row of the file is kept although only those of RecNo are shown, because saving
    // rewrites the whole file. A file that cannot be loaded starts an empty table.
    fAll = LoadValues(FileName, AnsiCodePage).value_or(std::vector<ValueRow>{});
    cxGridValues->setRowCount(0);
    for (const ValueRow& row : fAll) {
        if (row.RecNo != RecNo)
            continue;
        const int r = cxGridValues->rowCount();
        cxGridValues->insertRow(r);
        cxGridValues->setItem(r, 0, new QTableWidgetItem(row.SrcValue));
        cxGridValues->setItem(r, 1, new QTableWidgetItem(row.DstValue));
    }
    // Gives the user a row to type into at once; left blank, it is dropped on saving.
    if (cxGridValues->rowCount() == 0)
        InsertRow();
}

void TDialogTelvaranValues::InsertRow() {
    const int r = cxGridValues->rowCount();
    cxGridValues->insertRow(r);
    cxGridValues->setItem(r, 0, new QTableWidgetItem);
    cxGridValues->setItem(r, 1, new QTableWidgetItem);
    cxGridValues->setCurrentCell(r, 0);
}

void TDialogTelvaranValues::DeleteRow() {
    if (cxGridValues->currentRow() >= 0)
        cxGridValues->removeRow(cxGridValues->currentRow());
}

void TDialogTelvaranValues::ButtonOkExecute() {
    std::vector<ValueRow> rows;
    for (int r = 0; r < cxGridValues->rowCount(); ++r) {
        const auto cell = [&](int c) {
            return cxGridValues->item(r, c) ? cxGridValues->item(r, c)->text() : QString();
        };
        // An untouched new row is not a translation.
        if (cell(0).isEmpty() && cell(1).isEmpty())
            continue;
        // A row with only one side filled is kept: source "A" with an empty target is saved as
        // {RecNo, "A", ""}.
        rows.push_back({RecNo, cell(0), cell(1)});
    }
    // On a read-only or vanished share the translations would be lost: the window stays open.
    if (!SaveValues(FileName, ReplaceRowValues(fAll, RecNo, rows), AnsiCodePage)) {
        ShowError(FillPlaceholders(text(tt::FileNotCreated), {FileName}), QString());
        return;
    }
    // accept() is overridden to call this method and would recurse; done() ends the dialog
    // directly.
    done(QDialog::Accepted);
}

// ---- sheet rename

TDialogTelvaranPageReName::TDialogTelvaranPageReName(QWidget* Owner) : TDialogTopBottomOkCancel(Owner) {
    setWindowTitle(text(tt::RenameCaption));
    auto* top = new QVBoxLayout(TopArea());
    top->addWidget(new QLabel(text(tt::RenameInformation)));
    auto* form = new QFormLayout(ClientArea());
    cxComboBoxOld = new QComboBox;
    cxComboBoxNew = new QComboBox;
    auto* oldLabel = new QLabel(text(tt::RenameOld));
    auto* newLabel = new QLabel(text(tt::RenameNew));
    oldLabel->setBuddy(cxComboBoxOld);
    newLabel->setBuddy(cxComboBoxNew);
    form->addRow(oldLabel, cxComboBoxOld);
    form->addRow(newLabel, cxComboBoxNew);
}

void TDialogTelvaranPageReName::FormShow(const QStringList& OldPages, const QStringList& NewPages) {
    cxComboBoxOld->clear();
    cxComboBoxOld->addItems(OldPages);
    cxComboBoxNew->clear();
    cxComboBoxNew->addItems(NewPages);
}

QString TDialogTelvaranPageReName::Answer() const {
    const QString oldName = cxComboBoxOld->currentText();
    const QString newName = cxComboBoxNew->currentText();
    // Both names are needed: "Eski" and "Yeni" give "Eski|Yeni", while one empty box gives an
    // empty answer, which the designer treats like a cancel.
    return oldName.isEmpty() || newName.isEmpty() ? QString() : oldName + u'|' + newName;
}

QString AskPageRename(const QStringList& OldPages, const QStringList& NewPages) {
    TDialogTelvaranPageReName dialog;
    // The dialog lives on the stack, so Qt must not delete it on closing; Answer also reads its
    // boxes after exec has returned.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.FormShow(OldPages, NewPages);
    return dialog.exec() == QDialog::Accepted ? dialog.Answer() : QString();
}

// ---- designer

TDialogTelvaranPUBAktarimTemplate::TDialogTelvaranPUBAktarimTemplate(QWidget* Owner)
    : TDialogBottomOkCancel(Owner) {
    setWindowTitle(text(tt::DesignerCaption));
    auto* layout = new QHBoxLayout(ClientArea());
    auto* source = new SourceTree;
    cxDBTreeListSrcFields = source;
    cxDBTreeListSrcFields->setHeaderLabels(text(tt::DesignerColumns).split(u'|'));
    cxDBTreeListSrcFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxDBTreeListSrcFields->setAcceptDrops(true);
    cxDBTreeListSrcFields->setDropIndicatorShown(true);
    cxDBTreeListSrcFields->setContextMenuPolicy(Qt::CustomContextMenu);
    cxDBTreeListSrcFields->setEditTriggers(QAbstractItemView::DoubleClicked |
                                           QAbstractItemView::EditKeyPressed);
    cxTreeListDstFields = new QTreeWidget;
    cxTreeListDstFields->setHeaderLabels({text(tt::DesignerSheets)});
    cxTreeListDstFields->setDragEnabled(true);
    cxTreeListDstFields->setDragDropMode(QAbstractItemView::DragOnly);
    layout->addWidget(cxDBTreeListSrcFields, 3);
    layout->addWidget(cxTreeListDstFields, 1);
    OkButton()->setText(text(tt::DesignerSave));

    source->OnDrop = [this](QTreeWidgetItem* target, bool drop) {
        // The dragged column is taken from the right tree's current item, not from the event's
        // data. Hovering only asks CanDrop; the release goes through DropOnto, which changes the
        // model and rebuilds both trees.
        QTreeWidgetItem* dragged = cxTreeListDstFields->currentItem();
        const int row = RowOf(target);
        if (!drop)
            return dragged && dragged->parent() && Model.CanDrop(row, dragged->text(0));
        return DropOnto(row, dragged);
    };
    connect(cxDBTreeListSrcFields, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) {
                // Changes made in code raise itemChanged too; without this check they would be
                // written back to the model as user edits.
                if (fFilling)
                    return;
                const int row = RowOf(item);
                if (row < 0)
                    return;
                // Set for order and parent edits, which change the tree's shape. The other columns
                // leave the item where it is and need no rebuild.
                bool reshape = false;
                switch (column) {
                case 0:
                    Model.SetOrder(row, item->text(0));
                    reshape = true;
                    break;
                case 1:
                    Model.SetDescription(row, item->text(1));
                    break;
                case 2:
                    Model.SetFieldName(row, item->text(2));
                    break;
                case 4:
                    Model.SetSection(row, item->checkState(4) == Qt::Checked);
                    break;
                case 5:
                    Model.SetParentId(row, item->text(5));
                    reshape = true;
                    break;
                case 3:
                    // "Excel Sahası" only changes by dragging a column onto the row.
                    fFilling = true;
                    // Puts the model's value back over what was typed; the flag keeps this setText
                    // from entering the handler again.
                    item->setText(3, Model.Rows[static_cast<std::size_t>(row)].DstFieldName);
                    fFilling = false;
                    return;
                default:
                    return;
                }
                // A new order or parent moves the row; the tree is rebuilt once the edit has ended.
                if (reshape)
                    QTimer::singleShot(0, this, [this] { Refresh(); });
            });
    connect(cxDBTreeListSrcFields, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        // The commands act on the current item, not on the one at the click position. Those that
        // need a row check it again themselves, so they can also be called without the menu.
        const int row = FocusedRow();
        menu.addAction(text(tt::ActionAdd), this, [this] { SourceFieldsAddExecute(); });
        menu.addAction(text(tt::ActionClear), this, [this] { SourceFieldsClearExecute(); })
            ->setEnabled(Model.CanClear(row));
        menu.addAction(text(tt::ActionClearAll), this, [this] { SourceFieldsClearAllExecute(); })
            ->setEnabled(Model.CanClearAll());
        menu.addAction(text(tt::ActionValues), this, [this] { SourceFieldsValuesExecute(); })
            ->setEnabled(row >= 0 && Model.IsLeaf(row));
        menu.addAction(text(tt::ActionDelete), this, [this] { SourceFieldsDeleteExecute(); })
            ->setEnabled(row >= 0);
        menu.addAction(text(tt::ActionRename), this, [this] { TemplatePageReNameExecute(); });
        menu.exec(cxDBTreeListSrcFields->viewport()->mapToGlobal(at));
    });
    resize(900, 520);
}

void TDialogTelvaranPUBAktarimTemplate::FormShow() {
    setWindowTitle(text(tt::DesignerCaption) + QStringLiteral(" (") + TemplateFileName + u')');
    // Record numbers start again with the file, as the table's do when it is loaded.
    Model = TemplateDesignerModel();
    // A template that cannot be loaded opens with a single new row; one that loads without rows
    // stays empty.
    if (auto rows = LoadTemplate(TemplateFileName, AnsiCodePage)) {
        Model.Rows = std::move(*rows);
        SortByOrder(Model.Rows);
    } else {
        Model.Append();
    }
    ExcelConnection connection;
    connection.SetConnectionStringExcel(ExcelFileName);
    // An unreadable workbook is reported but does not close the designer, so the template rows can
    // still be edited.
    if (!Model.LoadSheets(connection))
        ShowError(connection.errorText(), QString());
    // Comes after both loads, so the template rows and the workbook's sheets are in the model when
    // it runs.
    Model.MarkUsedColumns();
    // Cleared after loading, so that nothing done above makes ButtonCancelExecute ask about
    // discarding changes.
    Model.Modified = false;
    Refresh();
}

// Rebuilds the left tree from the model, then the right one. Clearing deletes the items, so no
// item pointer taken before the call may be used after it. Within the method items[i] belongs to
// Model.Rows[i].
void TDialogTelvaranPUBAktarimTemplate::Refresh() {
    fFilling = true;
    cxDBTreeListSrcFields->clear();
    std::vector<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < Model.Rows.size(); ++i) {
        const TemplateRow& r = Model.Rows[i];
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::number(r.Order));
        item->setText(1, r.SrcFieldDesc);
        item->setText(2, r.SrcFieldName);
        item->setText(3, r.DstFieldName);
        item->setCheckState(4, r.XMLSection ? Qt::Checked : Qt::Unchecked);
        item->setText(5, QString::number(r.ParentId));
        item->setData(0, kRowRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsDropEnabled);
        items.push_back(item);
    }
    // Linking waits until all items exist, since a child's row may come before its parent's. With
    // parents {-1, 0, 0}, row 0 becomes a top-level item and rows 1 and 2 its children.
    const std::vector<int> parents = Model.ParentRows();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (parents[i] >= 0)
            items[static_cast<std::size_t>(parents[i])]->addChild(items[i]);
        else
            cxDBTreeListSrcFields->addTopLevelItem(items[i]);
    }
    // Runs after linking because childCount is zero until then. fFilling must still be set:
    // changing the font of an item in the tree raises itemChanged.
    for (QTreeWidgetItem* item : items)
        setBold(item, item->childCount() > 0);
    cxDBTreeListSrcFields->expandAll();
    fFilling = false;
    RefreshDestinations();
}

void TDialogTelvaranPUBAktarimTemplate::RefreshDestinations() {
    cxTreeListDstFields->clear();
    for (const DesignerSheet& sheet : Model.Sheets) {
        auto* node = new QTreeWidgetItem(cxTreeListDstFields, {sheet.sheet});
        setBold(node, true);
        node->setFlags(node->flags() & ~Qt::ItemIsDragEnabled);
        for (const QString& column : sheet.columns) {
            auto* child = new QTreeWidgetItem(node, {column});
            // Silver only marks the column as mapped. It stays draggable, and the model decides
            // whether a drop is accepted.
            if (Model.IsUsed(sheet.sheet, column))
                child->setForeground(0, QBrush(kSilver));
        }
    }
    cxTreeListDstFields->expandAll();
}

int TDialogTelvaranPUBAktarimTemplate::RowOf(QTreeWidgetItem* Item) const {
    // Only left-tree items carry this role. A right-tree item would read as 0, which is a valid
    // row index, so it must not be passed in.
    return Item ? Item->data(0, kRowRole).toInt() : -1;
}

QTreeWidgetItem* TDialogTelvaranPUBAktarimTemplate::ItemOfRow(int Row) const {
    // The whole tree is searched because an item's place depends on its parent, not on its row
    // index. An unknown row gives null.
    for (QTreeWidgetItemIterator it(cxDBTreeListSrcFields); *it; ++it)
        if (RowOf(*it) == Row)
            return *it;
    return nullptr;
}

int TDialogTelvaranPUBAktarimTemplate::FocusedRow() const {
    return RowOf(cxDBTreeListSrcFields->currentItem());
}

bool TDialogTelvaranPUBAktarimTemplate::DropOnto(int Row, QTreeWidgetItem* Source) {
    // A sheet node has no parent and carries no column.
    if (Source == nullptr || Source->parent() == nullptr)
        return false;
    if (!Model.Drop(Row, Source->parent()->text(0), Source->text(0)))
        return false;
    // This deletes Source along with the rest of the right tree, so it must not be read
    // afterwards.
    Refresh();
    return true;
}

void TDialogTelvaranPUBAktarimTemplate::SourceFieldsAddExecute() {
    Model.Append();
    Refresh();
}

void TDialogTelvaranPUBAktarimTemplate::SourceFieldsClearExecute() {
    const int row = FocusedRow();
    if (!Model.CanClear(row))
        return;
    Model.Clear(row);
    Refresh();
}

void TDialogTelvaranPUBAktarimTemplate::SourceFieldsClearAllExecute() {
    if (!Model.CanClearAll())
        return;
    Model.ClearAll();
    Refresh();
}

void TDialogTelvaranPUBAktarimTemplate::SourceFieldsValuesExecute() {
    const int row = FocusedRow();
    if (row < 0 || !Model.IsLeaf(row))
        return;
    TDialogTelvaranValues dialog(this);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    // Translations are tied to the row's RecId, since its index changes when rows are sorted or
    // deleted.
    dialog.RecNo = Model.Rows[static_cast<std::size_t>(row)].RecId;
    dialog.FileName = ValuesFileName(TemplateFileName);
    dialog.AnsiCodePage = AnsiCodePage;
    dialog.FormShow();
    // The translations window writes its own file on OK, so cancelling the designer later does not
    // undo that.
    dialog.exec();
}

void TDialogTelvaranPUBAktarimTemplate::SourceFieldsDeleteExecute() {
    if (FocusedRow() < 0)
        return;
    if (AskConfirmation(text(tt::ConfirmDelete), QString(), TTaskButton::tbNo) != TTaskButton::tbYes)
        return;
    QList<int> rows;
    // The indexes are collected first and deleted in one call: with rows 2 and 4 selected,
    // removing 2 on its own would turn 4 into 3.
    for (QTreeWidgetItem* item : cxDBTreeListSrcFields->selectedItems())
        rows << RowOf(item);
    // The current row need not be selected; in that case it alone is deleted.
    if (rows.isEmpty())
        rows << FocusedRow();
    Model.Delete(rows);
    Refresh();
}

void TDialogTelvaranPUBAktarimTemplate::TemplatePageReNameExecute() {
    const QString answer = AskPageRename(Model.MappedSheets(), Model.WorkbookSheets());
    if (answer.isEmpty())
        return;
    // The old name ends at the first bar and the new name takes the rest: "Eski|Yeni" gives "Eski"
    // and "Yeni".
    Model.RenameSheet(answer.section(u'|', 0, 0), answer.section(u'|', 1));
    Refresh();
}

void TDialogTelvaranPUBAktarimTemplate::ButtonOkExecute() {
    // On a read-only or vanished share the user's work stays in the window.
    const QString failed = Model.Save(TemplateFileName, AnsiCodePage);
    // Save returns the name of the file it could not write, or an empty string on success.
    if (!failed.isEmpty()) {
        ShowError(FillPlaceholders(text(tt::FileNotCreated), {failed}), QString());
        return;
    }
    done(QDialog::Accepted);
}

void TDialogTelvaranPUBAktarimTemplate::ButtonCancelExecute() {
    if (Model.Modified &&
        AskConfirmation(text(tt::ConfirmDiscard), QString(), TTaskButton::tbNo) != TTaskButton::tbYes)
        return;
    // reject() is overridden to call this method, so done() is what leaves without asking again.
    done(QDialog::Rejected);
}

void OpenTemplateDesigner(const QString& TemplateFileName, const QString& ExcelFileName, CodePage ansi) {
    // exec runs an event loop, so this function can be entered again while the designer is shown.
    // The pointer turns null when the dialog is deleted, which lets a later call open a new one.
    static QPointer<TDialogTelvaranPUBAktarimTemplate> open;
    if (open)
        return;
    auto* dialog = new TDialogTelvaranPUBAktarimTemplate;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    open = dialog;
    dialog->TemplateFileName = TemplateFileName;
    dialog->ExcelFileName = ExcelFileName;
    dialog->AnsiCodePage = ansi;
    // FormShow reads the files, so the names and code page must be set before it. Once exec
    // returns the dialog is deleted and must not be touched.
    dialog->FormShow();
    dialog->exec();
}

} // namespace telvaran
