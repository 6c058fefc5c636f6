#pragma once

#include "framework/ui/DialogBar.h"
#include "vendorlink/ui/ReleaseNotesModel.h"

#include <functional>

class QTableView;

namespace telvaran {

class TDataModuleDataBaseTelvaran;

// The release-notes window: the vendor's notes, newest first, read on a worker when the window
// first shows; a double click opens a note's link.
class TDialogTelvaranUpDates : public TDialogTopBottomOk {
    Q_OBJECT
public:
    explicit TDialogTelvaranUpDates(TDataModuleDataBaseTelvaran& database, QWidget* owner = nullptr);

    // Opens a note's link; the configured browser unless a test sets another.
    std::function<void(const QString&)> OpenLink;

    QTableView* Grid() const { return fGrid; }
    TUpDatesModel* Model() const { return fModel; }
    bool Loaded() const { return fLoaded; }

    // Reads the notes (on a worker, waiting with the windows alive). Runs once, at the first show.
    void Load();
    void GridDblClick(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TDataModuleDataBaseTelvaran& fDatabase;
    QTableView* fGrid = nullptr;
    TUpDatesModel* fModel = nullptr;
    bool fLoading = false;
    bool fLoaded = false;
};

} // namespace telvaran
