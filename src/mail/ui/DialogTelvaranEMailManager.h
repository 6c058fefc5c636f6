/*
 * Declares the window that lists mail accounts. The base dialog drives it through the protected
 * overrides, which mostly forward to the model, while the window itself tracks whether that model
 * has been closed.
 */
#pragma once

#include "mail/StoreManagerModels.h"
#include "mail/ui/StoreManagerDialog.h"

namespace telvaran {

// The mail accounts of one accountant (OpenEMailManager).
class TDialogTelvaranEMailManager : public TDialogStoreManager {
    Q_OBJECT

public:
    TDialogTelvaranEMailManager(TDataModuleStores& stores, const QString& userCode, bool useExistingConnection,
                                QWidget* owner = nullptr);
    ~TDialogTelvaranEMailManager() override;

    TEMailManagerModel& Model() { return fModel; }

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

private:
    // Held by reference, so the stores must outlive the window.
    TDataModuleStores& fStores;
    TEMailManagerModel fModel;
    // Set by done() and read by the destructor, which together keep fModel.Close() to a single
    // call.
    bool fClosed = false;
};

} // namespace telvaran
