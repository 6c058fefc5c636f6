/*
 * Connects the generic store window to the mail-account model: the grid shows the model's records,
 * the new and edit commands open the account editor, and delete goes straight to the model. The
 * model is closed once, either when the window finishes or, failing that, in the destructor.
 */
#include "mail/ui/DialogTelvaranEMailManager.h"

#include "framework/StringConversions.h"
#include "mail/MailTexts.h"
#include "mail/ui/MailDialogs.h"

namespace telvaran {

TDialogTelvaranEMailManager::TDialogTelvaranEMailManager(TDataModuleStores& stores, const QString& userCode,
                                                         bool useExistingConnection, QWidget* owner)
    : TDialogStoreManager(owner), fStores(stores), fModel(stores, userCode, useExistingConnection) {
    // Bound here because fModel is a member and does not exist yet while the base constructor
    // runs.
    BindGrid(fModel.Grid(), 0);
    setObjectName(QStringLiteral("TDialogTelvaranEMailManager"));
    setWindowTitle(text(mail_texts::EMailManagerCaption));
    SetHeading(text(mail_texts::EMailManagerCaption), text(mail_texts::EMailManagerInformation));
}

// A window that goes without closing (an error while shown) still hands its store back.
TDialogTelvaranEMailManager::~TDialogTelvaranEMailManager() {
    if (!fClosed)
        fModel.Close();
}

void TDialogTelvaranEMailManager::GridNewExecute() {
    // A new account has no name to look up, so the editor gets an empty text.
    RunAndActivate([this] { OpenEMailEditor(false, QString(), fStores); });
}

void TDialogTelvaranEMailManager::GridEditExecute() {
    RunAndActivate([this] { OpenEMailEditor(true, fModel.CurrentName(), fStores); });
}

void TDialogTelvaranEMailManager::GridDeleteExecute() {
    fModel.Delete(Sorted().RecIds());
    ShowStore();
}

void TDialogTelvaranEMailManager::done(int result) {
    // The flag is set before Close, so a nested or second call of done, and later the destructor,
    // do not close the model again.
    if (!fClosed) {
        fClosed = true;
        fModel.Close();
    }
    TDialogStoreManager::done(result);
}

} // namespace telvaran
