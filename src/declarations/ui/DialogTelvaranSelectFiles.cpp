/*
 * Shows the rows of a TSelectFilesModel in a table and turns clicks and keys into calls on that
 * model. The table holds a copy: Fill rebuilds it at construction, after a successful delete and
 * after a select-all or select-none, while ticks and row changes made by the user are written back
 * by two signal handlers. fFilling keeps those handlers quiet while Fill writes cells.
 * UpdateActions derives the enabled controls from the model, at the end of Fill and whenever the
 * model calls BusyChanged.
 */
#include "declarations/ui/DialogTelvaranSelectFiles.h"

#include "declarations/DeclarationsTexts.h"
#include "declarations/SelectFilesModel.h"
#include "framework/FormatSettings.h"
#include "framework/FrameworkTexts.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/ui/ShellOpen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace telvaran {

namespace {

// The order must match the header labels and, shifted by one for the tick column, the texts array
// in Fill. ColCount stays last because it serves as the number of columns.
enum Column { ColSecim, ColBeyanname, ColVergiNo, ColUnvan, ColDonem, ColAciklama, ColTutar, ColDosyaAdi, ColCount };

// A missing amount gives an empty cell, not a zero. Otherwise 1234.5 becomes "1234,50" where the
// decimal separator is a comma; no thousands separators are added.
QString amountText(const std::optional<double>& value) {
    if (!value)
        return {};
    QString text = QString::number(*value, 'f', 2);
    text.replace(u'.', FormatSettings::decimalSeparator());
    return text;
}

} // namespace

TDialogTelvaranSelectFiles::TDialogTelvaranSelectFiles(TSelectFilesModel& Model, QWidget* Owner)
    : TDialogTopBottomOkCancel(Owner), fModel(Model) {
    using namespace declarations_texts;
    setWindowTitle(text(SelectFilesCaption));
    SetHeading(text(SelectFilesCaption), text(SelectFilesText));
    OkButton()->setText(framework_texts::ButtonSendF9());

    auto* layout = new QVBoxLayout(ClientArea());
    auto* bar = new QHBoxLayout;
    ButtonSil = new QPushButton(text(Delete), ClientArea());
    ButtonSil->setObjectName(QStringLiteral("ButtonSil"));
    ButtonListele = new QToolButton(ClientArea());
    ButtonListele->setObjectName(QStringLiteral("ButtonListele"));
    ButtonListele->setText(text(ExportHtml));
    ButtonListele->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(ButtonListele);
    const struct {
        const char16_t* caption;
        TListFormat format;
    } exports[] = {{ExportHtmlItem, TListFormat::Html},
                   {ExportXml, TListFormat::Xml},
                   {ExportExcel, TListFormat::Excel},
                   {ExportText, TListFormat::Text}};
    // The format is copied into each lambda by value, since the exports array is gone once the
    // constructor returns.
    for (const auto& e : exports) {
        const int format = static_cast<int>(e.format);
        menu->addAction(text(e.caption), this, [this, format] { GridExportExecute(format); });
    }
    ButtonListele->setMenu(menu);
    // With MenuButtonPopup only the arrow opens the menu; a click on the button itself emits
    // clicked and exports as HTML.
    connect(ButtonListele, &QToolButton::clicked, this, [this] { GridExportExecute(static_cast<int>(TListFormat::Html)); });
    ButtonTumunuSec = new QPushButton(text(SelectAll), ClientArea());
    ButtonTumunuSec->setObjectName(QStringLiteral("ButtonTumunuSec"));
    ButtonSecimiKaldir = new QPushButton(text(SelectNone), ClientArea());
    ButtonSecimiKaldir->setObjectName(QStringLiteral("ButtonSecimiKaldir"));
    // Push buttons in a dialog are auto-default in Qt, so Enter would press whichever of these has
    // the focus instead of the dialog's default button.
    for (QPushButton* button : {ButtonSil, ButtonTumunuSec, ButtonSecimiKaldir})
        button->setAutoDefault(false);
    bar->addWidget(ButtonSil);
    bar->addWidget(ButtonListele);
    bar->addStretch(1);
    bar->addWidget(ButtonTumunuSec);
    bar->addWidget(ButtonSecimiKaldir);
    layout->addLayout(bar);

    cxGrid = new QTableWidget(0, ColCount, ClientArea());
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setHorizontalHeaderLabels({text(ColumnSecim), text(ColumnBeyanname), text(ColumnVergiNo),
                                       text(ColumnUnvan), text(ColumnDonem), text(ColumnAciklama),
                                       text(ColumnTutar), text(ColumnDosyaAdi)});
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid->verticalHeader()->hide();
    cxGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGrid, 1);
    resize(900, 480);

    connect(ButtonSil, &QPushButton::clicked, this, &TDialogTelvaranSelectFiles::GridDeleteExecute);
    connect(ButtonTumunuSec, &QPushButton::clicked, this, [this] { GridSelectExecute(true); });
    connect(ButtonSecimiKaldir, &QPushButton::clicked, this, [this] { GridSelectExecute(false); });
    // itemChanged also fires for changes made by code, hence the fFilling test. The table is never
    // sorted here, so its row number is the model's row number.
    connect(cxGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!fFilling && item->column() == ColSecim)
            fModel.setChecked(item->row(), item->checkState() == Qt::Checked);
    });
    // The signal carries four numbers; the slot takes only the first, the new row.
    connect(cxGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!fFilling)
            fModel.setCurrentRow(row);
    });
    // Set once all the controls exist, because UpdateActions touches each of them.
    fModel.BusyChanged = [this] { UpdateActions(); };
    Fill();
}

void TDialogTelvaranSelectFiles::Fill() {
    // Changing the row count, the items and the current cell emits the same signals as the user
    // does. Without the flag they would overwrite the model's ticks and current row during the
    // rebuild.
    fFilling = true;
    const auto& rows = fModel.rows();
    cxGrid->setRowCount(static_cast<int>(rows.size()));
    const QColor maroon(0x80, 0x00, 0x00);
    for (int r = 0; r < rows.size(); ++r) {
        const TSelectFileRow& row = rows[r];
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(row.Secim ? Qt::Checked : Qt::Unchecked);
        cxGrid->setItem(r, ColSecim, tick);
        const QString texts[] = {row.Beyanname, row.VergiNo, row.Unvan, row.Donem,
                                 row.Aciklama,  amountText(row.Tutar), row.DosyaAdi};
        // The tick column has no text, so column c reads texts[c - 1]: ColBeyanname (1) takes
        // entry 0 and ColDosyaAdi (7) takes entry 6.
        for (int c = ColBeyanname; c < ColCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c - 1]);
            if (c == ColTutar)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Only the description and the amount stand out in an emphasised row; the other cells
            // keep the normal look.
            if ((c == ColAciklama || c == ColTutar) && row.Emphasised()) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setForeground(maroon);
            }
            cxGrid->setItem(r, c, item);
        }
    }
    cxGrid->resizeColumnsToContents();
    // The row to select comes from the model, which may have moved it after a delete. An empty
    // list has no cell to select.
    if (!rows.isEmpty())
        cxGrid->setCurrentCell(fModel.currentRow(), ColBeyanname);
    fFilling = false;
    UpdateActions();
}

// The table only needs an idle model, the four buttons also need rows, and the OK button follows
// CanSend alone.
void TDialogTelvaranSelectFiles::UpdateActions() {
    const bool idle = !fModel.Busy();
    const bool rows = !fModel.rows().isEmpty();
    cxGrid->setEnabled(idle);
    OkButton()->setEnabled(fModel.CanSend());
    ButtonSil->setEnabled(idle && rows);
    ButtonListele->setEnabled(idle && rows);
    ButtonTumunuSec->setEnabled(idle && rows);
    ButtonSecimiKaldir->setEnabled(idle && rows);
}

void TDialogTelvaranSelectFiles::GridDeleteExecute() {
    if (fModel.DeleteCurrent())
        Fill();
}

// Busy and empty are tested again here because the method is public and can be reached without
// going through an enabled button.
void TDialogTelvaranSelectFiles::GridExportExecute(int Format) {
    if (fModel.Busy() || fModel.rows().isEmpty())
        return;
    const QString path = fModel.Export(static_cast<TListFormat>(Format));
    // Export errors are not reported: the list simply does not open.
    if (path.isEmpty())
        return;
    ShellOpen(path);
    ShowInformation(text(declarations_texts::SelectFilesCaption),
                    text(declarations_texts::FileCreated) + u'\n' + path, 10);
}

void TDialogTelvaranSelectFiles::GridSelectExecute(bool Checked) {
    // The callback gives the model a way to have pending window events handled during the run. The
    // ticks on screen change only with the Fill afterwards.
    fModel.SelectAll(Checked, [] { QApplication::processEvents(); });
    Fill();
}

// F4 deletes and F8 exports as HTML, but only without modifiers, so Alt+F4 still reaches the base
// class. Both keys are consumed even when their button is disabled.
void TDialogTelvaranSelectFiles::keyPressEvent(QKeyEvent* Event) {
    if (Event->modifiers() == Qt::NoModifier && (Event->key() == Qt::Key_F4 || Event->key() == Qt::Key_F8)) {
        if (Event->key() == Qt::Key_F4 && ButtonSil->isEnabled())
            GridDeleteExecute();
        else if (Event->key() == Qt::Key_F8 && ButtonListele->isEnabled())
            GridExportExecute(static_cast<int>(TListFormat::Html));
        Event->accept();
        return;
    }
    // F9 sends only when sending is offered.
    if (Event->key() == Qt::Key_F9 && !fModel.CanSend()) {
        // Consumed here, so the base class never gets to act on F9 in this state.
        Event->accept();
        return;
    }
    TDialogTopBottomOkCancel::keyPressEvent(Event);
}

} // namespace telvaran
