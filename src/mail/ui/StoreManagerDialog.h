#pragma once

// The window side the two managers share: a sortable grid over a store (columns offered through
// the header's menu), the record count below it, and the "&Yeni...", "&Düzenle...", "&Sil..."
// buttons, enabled while the store has records.
#include "framework/ui/DialogBar.h"
#include "mail/StoreGridModel.h"

class QLabel;
class QPushButton;
class QTableView;

namespace telvaran {

class TDialogStoreManager : public TDialogTopBottomOk {
    Q_OBJECT

public:
    QTableView* cxGrid = nullptr;
    QLabel* cxLabelRecordCount = nullptr;
    QPushButton* ButtonNew = nullptr;
    QPushButton* ButtonEdit = nullptr;
    QPushButton* ButtonDelete = nullptr;

    StoreGridSortModel& Sorted() { return fSorted; }

protected:
    explicit TDialogStoreManager(QWidget* owner);
    // Shows the logic's grid, sorted by the column; once, in the subclass's constructor.
    void BindGrid(StoreGridModel& grid, int sortColumn);

    // The window's part of FormActivate: the logic reloaded or moved, the grid follows.
    virtual void Activate() = 0;
    virtual bool HasRecords() const = 0;
    virtual int CurrentRecId() const = 0;
    virtual void SetCurrent(int recId) = 0;
    virtual void GridNewExecute() = 0;
    virtual void GridEditExecute() = 0;
    virtual void GridDeleteExecute() = 0;
    // Enabling of the buttons; subclasses add theirs.
    virtual void UpdateActions();

    // After the store changed: rows, the current record's row, the count and the buttons.
    void ShowStore();
    // Runs an editor (or anything that leaves the window) and activates the window again after it.
    template <class Run> void RunAndActivate(Run run) {
        run();
        Activate();
        ShowStore();
    }
    // Adds a button to the bar, before "F9: Tamam".
    QPushButton* AddButton(const char* name, const char16_t* caption);

    void showEvent(QShowEvent* event) override;

private:
    void customiseColumns(const QPoint& at);

    StoreGridModel* fGrid = nullptr;
    StoreGridSortModel fSorted;
    bool fActivated = false;
    bool fShowing = false;
};

} // namespace telvaran
