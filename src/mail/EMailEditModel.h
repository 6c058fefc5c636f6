#pragma once

// The mail-account editor without widgets: the controls of one account, the account-type presets
// and the rules that fill the reply address, the user name and the SMTP host from the address.
#include "mail/StoreEditModel.h"

namespace telvaran {

// What choosing an account type fills in.
struct TAccountPreset {
    QString Host; // the provider's submission host (installation setting); empty for "Diğer"
    int Port = 25;
    int Connection = 0; // BaglantiTuru
};
TAccountPreset AccountPreset(int accountType);

class TEMailEditModel : public TStoreEditModel {
public:
    // The controls, in the order they are loaded, checked and written.
    enum Control { VarSayilan, HesapTuru, HesapAdi, AdSoyAd, Kurulus, EPostaAdr, YanitAdr, Kullanici, Parola,
                   SMTPSunucu, SMTPKanali, BaglantiTuru };

    // Edits the account of this name in the open mail-account store, or a new one.
    TEMailEditModel(TClientDataSet& emails, bool editing, const QString& hesapAdi);

    QString Caption() const;
    QString Information() const;

    void Enter(int control) override;

protected:
    void AfterChange(int control, bool loading) override;

private:
    QString fHostOnEntry; // the SMTP host when the focus entered the address
};

} // namespace telvaran
