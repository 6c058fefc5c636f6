#pragma once

// The accountant editor without widgets: user code, the two passwords of the e-declaration site,
// names (the surname typed in upper case) and the default tick.
#include "mail/StoreEditModel.h"

namespace telvaran {

class TAccountantEditModel : public TStoreEditModel {
public:
    // The controls, in the order they are loaded, checked and written.
    enum Control { VarSayilan, KullaniciKodu, Parola, Sifre, Ad, SoyAd };

    // Edits the accountant with this code in the open accountant store, or a new one. The code is
    // also the key whose mail accounts the editor's "&E-Posta..." button manages.
    TAccountantEditModel(TClientDataSet& accountants, bool editing, const QString& kullaniciKodu);

    QString Caption() const;
    QString Information() const;
    // The mail-account store key of "&E-Posta...": the code the editor was opened with; empty when
    // that names no store.
    QString EMailStoreKey() const;

private:
    const QString fOpenedWith;
};

} // namespace telvaran
