/*
 * Shows the accountants in a sorted grid and lets the user choose, add, edit or delete one. The
 * work on the store is left to fModel; the dialog hands it the shown order for a deletion and
 * keeps the answer of its Close in fChoice. Both done and the destructor check fClosed, so that
 * the model is closed once.
 */
#include "mail/ui/DialogTelvaranAccountantManager.h"

#include "framework/StringConversions.h"
#include "mail/MailTexts.h"
#include "mail/ui/MailDialogs.h"

#include <QPushButton>
#include <QTableView>

namespace telvaran {

// fModel gets a copy of incoming before fChoice takes the original, so fModel has to be declared
// ahead of fChoice.
TDialogTelvaranAccountantManager::TDialogTelvaranAccountantManager(TDataModuleStores& stores,
                                                                   TAccountantChoice incoming, QWidget* owner)
    : TDialogStoreManager(owner), fStores(stores), fModel(stores, incoming), fChoice(std::move(incoming)) {
    setObjectName(QStringLiteral("TDialogTelvaranAccountantManager"));
    setWindowTitle(text(mail_texts::AccountantManagerCaption));
    SetHeading(text(mail_texts::AccountantManagerCaption), text(mail_texts::AccountantManagerInformation));
    BindGrid(fModel.Grid(), 1); // by user code
    ButtonSelect = AddButton("ButtonSelect", mail_texts::ButtonSelect);
    connect(ButtonSelect, &QPushButton::clicked, this, &TDialogTelvaranAccountantManager::GridSelectExecute);
    connect(cxGrid, &QTableView::doubleClicked, this, &TDialogTelvaranAccountantManager::GridSelectExecute);
    UpdateActions();
}

TDialogTelvaranAccountantManager::~TDialogTelvaranAccountantManager() {
    if (!fClosed)
        fChoice = fModel.Close(false);
}

void TDialogTelvaranAccountantManager::UpdateActions() {
    TDialogStoreManager::UpdateActions();
    // Still null if this runs before the constructor has made the button.
    if (ButtonSelect)
        ButtonSelect->setEnabled(HasRecords());
}

void TDialogTelvaranAccountantManager::GridSelectExecute() {
    if (!HasRecords())
        return;
    // Set before accept, which runs done, where it is read.
    fChosen = true;
    accept();
}

void TDialogTelvaranAccountantManager::GridNewExecute() {
    RunAndActivate([this] { OpenAccountantEditor(false, fModel.IncomingCode(), fStores); });
}

void TDialogTelvaranAccountantManager::GridEditExecute() {
    RunAndActivate([this] { OpenAccountantEditor(true, fModel.CurrentCode(), fStores); });
}

void TDialogTelvaranAccountantManager::GridDeleteExecute() {
    fModel.Delete(Sorted().RecIds());
    ShowStore();
}

void TDialogTelvaranAccountantManager::done(int result) {
    if (!fClosed) {
        fClosed = true;
        // Closed before the base class ends the dialog, so that fChoice is ready for whoever waits
        // on it.
        fChoice = fModel.Close(fChosen);
    }
    TDialogStoreManager::done(result);
}

} // namespace telvaran
