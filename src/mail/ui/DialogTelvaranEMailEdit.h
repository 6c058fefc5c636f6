/*
 * Declares the window that edits one mail-account record and exposes its input controls as public
 * pointers.
 */
#pragma once

#include "mail/EMailEditModel.h"
#include "mail/ui/StoreEditDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace telvaran {

// Adds or edits one account of the open mail-account store (OpenEMailEditor).
class TDialogTelvaranEMailEdit : public TDialogStoreEdit {
    Q_OBJECT

public:
    TDialogTelvaranEMailEdit(TClientDataSet& emails, bool editing, const QString& hesapAdi, QWidget* owner = nullptr);

    // Set once in the constructor, in the order the rows appear. The form's widget owns the
    // controls, so these pointers must not be deleted by hand and are valid only while the window
    // lives.
    QComboBox* cxComboBoxHesapTuru = nullptr;
    QCheckBox* cxCheckBoxVarSayilan = nullptr;
    QLineEdit* cxTextEditHesapAdi = nullptr;
    QLineEdit* cxTextEditAdSoyAd = nullptr;
    QLineEdit* cxTextEditKurulus = nullptr;
    QLineEdit* cxTextEditEPostaAdr = nullptr;
    QLineEdit* cxTextEditYanitAdr = nullptr;
    QLineEdit* cxTextEditKullaniciAdi = nullptr;
    QLineEdit* cxTextEditParola = nullptr;
    QLineEdit* cxTextEditSMTPSunucu = nullptr;
    QSpinBox* cxSpinEditSMTPKanali = nullptr;
    QComboBox* cxComboBoxBaglantiTuru = nullptr;
};

} // namespace telvaran
