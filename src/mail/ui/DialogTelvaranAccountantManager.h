#pragma once

#include "mail/StoreManagerModels.h"
#include "mail/ui/StoreManagerDialog.h"

namespace telvaran {

// The accountants of the workstation; the one chosen with "S&eç" or a double-click goes back to
// the caller (SelectAccountant).
class TDialogTelvaranAccountantManager : public TDialogStoreManager {
    Q_OBJECT

public:
    TDialogTelvaranAccountantManager(TDataModuleStores& stores, TAccountantChoice incoming, QWidget* owner = nullptr);
    ~TDialogTelvaranAccountantManager() override;

    QPushButton* ButtonSelect = nullptr;

    TAccountantManagerModel& Model() { return fModel; }
    // What the window left for its caller; valid once it is closed.
    const TAccountantChoice& Choice() const { return fChoice; }
    bool Chosen() const { return fChosen; }

public slots:
    void done(int result) override;

protected:
    void Activate() override { fModel.Activate(); }
    bool HasRecords() const override { return fModel.HasRecords(); }
    int CurrentRecId() const override { return fModel.CurrentRecId(); }
    void SetCurrent(int recId) override { fModel.SetCurrent(recId); }
    void GridNewExecute() override;
    void GridEditExecute() override;
    void GridDeleteExecute() override;
    void UpdateActions() override;

private:
    void GridSelectExecute();

    TDataModuleStores& fStores;
    TAccountantManagerModel fModel;
    TAccountantChoice fChoice;
    bool fChosen = false;
    bool fClosed = false;
};

} // namespace telvaran
