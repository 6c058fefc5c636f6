/*
 * Declares the accountant editing dialog, a form whose constructor makes the widgets and binds
 * them to the edit model held by the base class.
 */
#pragma once

#include "mail/AccountantEditModel.h"
#include "mail/ui/StoreEditDialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace telvaran {

class TDataModuleStores;

// Adds or edits one accountant of the open accountant store (OpenAccountantEditor).
class TDialogTelvaranAccountantEdit : public TDialogStoreEdit {
    Q_OBJECT

public:
    TDialogTelvaranAccountantEdit(TDataModuleStores& stores, bool editing, const QString& kullaniciKodu,
                                  QWidget* owner = nullptr);

    QLineEdit* cxTextEditKullaniciKodu = nullptr;
    QCheckBox* cxCheckBoxVarSayilan = nullptr;
    QLineEdit* cxTextEditParola = nullptr;
    QLineEdit* cxTextEditSifre = nullptr;
    QLineEdit* cxTextEditAd = nullptr;
    QLineEdit* cxTextEditSoyAd = nullptr;
    QPushButton* ButtonEMail = nullptr;

private:
    void ButtonEMailExecute();

    // Kept for opening the mail-account manager; as a reference it requires the stores to outlive
    // the dialog.
    TDataModuleStores& fStores;
};

} // namespace telvaran
