#pragma once

#include "framework/ui/DialogBar.h"

class QTableWidget;
class QToolButton;
class QPushButton;

namespace telvaran {

class TSelectFilesModel;

// "E-Beyanname Seçimi": the package folder's declarations with their amounts, ticked for the
// package. Thin over TSelectFilesModel; accepting ("F9: Gönder") is offered while rows are there
// and no action runs.
class TDialogTelvaranSelectFiles : public TDialogTopBottomOkCancel {
    Q_OBJECT

public:
    explicit TDialogTelvaranSelectFiles(TSelectFilesModel& Model, QWidget* Owner = nullptr);

    QTableWidget* Grid() const { return cxGrid; }
    QPushButton* DeleteButton() const { return ButtonSil; }
    QToolButton* ExportButton() const { return ButtonListele; }
    QPushButton* SelectAllButton() const { return ButtonTumunuSec; }
    QPushButton* SelectNoneButton() const { return ButtonSecimiKaldir; }

    // The actions, as the buttons and keys run them.
    void GridDeleteExecute();
    void GridExportExecute(int Format);
    void GridSelectExecute(bool Checked);

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void Fill();
    void UpdateActions();

    TSelectFilesModel& fModel;
    QTableWidget* cxGrid = nullptr;
    QPushButton* ButtonSil = nullptr;
    QToolButton* ButtonListele = nullptr;
    QPushButton* ButtonTumunuSec = nullptr;
    QPushButton* ButtonSecimiKaldir = nullptr;
    bool fFilling = false;
};

} // namespace telvaran
