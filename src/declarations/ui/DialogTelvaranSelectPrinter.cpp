/*
 * Lets the user pick a printer from a combo box and hands back its position in the name list, not
 * its name. SelectPrinter fetches the names and the default, runs the dialog and reads
 * PrinterIndex after it has closed.
 */
#include "declarations/ui/DialogTelvaranSelectPrinter.h"

#include "declarations/DeclarationsTexts.h"
#include "framework/Shell.h"
#include "declarations/ui/DeclarationWindows.h"
#include "framework/StringConversions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace telvaran {

TDialogTelvaranSelectPrinter::TDialogTelvaranSelectPrinter(const QStringList& Printers, int Default, QWidget* Owner)
    : TDialogBottomOkCancel(Owner) {
    // Callers own it (on their stack).
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(text(declarations_texts::SelectPrinterCaption));
    auto* layout = new QFormLayout(ClientArea());
    cxComboBoxYazici = new QComboBox(ClientArea());
    cxComboBoxYazici->setObjectName(QStringLiteral("cxComboBoxYazici"));
    cxComboBoxYazici->addItems(Printers);
    // A default outside the list, such as -1, falls back to the first entry. With no printers at
    // all the box stays without a selection.
    cxComboBoxYazici->setCurrentIndex(Default >= 0 && Default < Printers.size() ? Default : 0);
    auto* label = new QLabel(text(declarations_texts::SelectPrinterLabel), ClientArea());
    label->setBuddy(cxComboBoxYazici);
    layout->addRow(label, cxComboBoxYazici);
    OkButton()->setText(text(declarations_texts::SelectPrinterOk));
    OkButton()->setEnabled(!Printers.isEmpty());
}

int TDialogTelvaranSelectPrinter::PrinterIndex() const {
    return result() == QDialog::Accepted ? cxComboBoxYazici->currentIndex() : -1;
}

int SelectPrinter(QWidget* Owner) {
    // Stays -1 unless PrinterNames reports a default, which the constructor accepts as "none".
    int defaultIndex = -1;
    const QStringList printers = PrinterNames(&defaultIndex);
    TDialogTelvaranSelectPrinter dialog(printers, defaultIndex, Owner);
    RunDeclarationWindow(dialog);
    return dialog.PrinterIndex();
}

} // namespace telvaran
