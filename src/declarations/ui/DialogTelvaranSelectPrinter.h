#pragma once

#include "framework/ui/DialogBar.h"

#include <QStringList>

class QComboBox;

namespace telvaran {

// "Yazıcı Seçimi": the printers with the default one selected. PrinterIndex() after exec(): the
// chosen printer's index when accepted, else -1.
class TDialogTelvaranSelectPrinter : public TDialogBottomOkCancel {
    Q_OBJECT

public:
    TDialogTelvaranSelectPrinter(const QStringList& Printers, int Default, QWidget* Owner = nullptr);

    QComboBox* PrinterBox() const { return cxComboBoxYazici; }
    int PrinterIndex() const;

private:
    QComboBox* cxComboBoxYazici = nullptr;
};

// Shows the dialog over the print server's printers; the index for PrintFile, or -1 (cancelled,
// or no printer to choose).
int SelectPrinter(QWidget* Owner = nullptr);

} // namespace telvaran
