/*
 * Builds the form for one accountant and ties its widgets to the fields of a TAccountantEditModel.
 * The model is created in the constructor and handed to the base class, which gives it back
 * through Model(). The widgets are made first, then placed in a list by field number and bound in
 * one step. The button opens the mail-account manager under the key the model supplies.
 */
#include "mail/ui/DialogTelvaranAccountantEdit.h"

#include "framework/StringConversions.h"
#include "mail/DataModuleStores.h"
#include "mail/MailTexts.h"
#include "mail/ui/EditWidgets.h"
#include "mail/ui/MailDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace telvaran {

TDialogTelvaranAccountantEdit::TDialogTelvaranAccountantEdit(TDataModuleStores& stores, bool editing,
                                                             const QString& kullaniciKodu, QWidget* owner)
    : TDialogStoreEdit(std::make_unique<TAccountantEditModel>(stores.ClientDataSetAccountants, editing, kullaniciKodu),
                       owner),
      fStores(stores) {
    using namespace mail_texts;
    // The cast holds because the constructor passed this very type to the base.
    auto& model = static_cast<TAccountantEditModel&>(Model());
    setObjectName(QStringLiteral("TDialogTelvaranAccountantEdit"));
    setWindowTitle(model.Caption());
    SetHeading(model.Caption(), model.Information());

    auto* form = new QFormLayout(ClientArea());
    cxTextEditKullaniciKodu = AddText(form, "cxTextEditKullaniciKodu", LabelUserCode);
    cxCheckBoxVarSayilan = AddCheck(form, "cxCheckBoxVarSayilan", LabelDefault);
    cxTextEditParola = AddText(form, "cxTextEditParola", LabelPassword);
    cxTextEditSifre = AddText(form, "cxTextEditSifre", LabelSecondPassword);
    cxTextEditAd = AddText(form, "cxTextEditAd", LabelFirstName);
    cxTextEditSoyAd = AddText(form, "cxTextEditSoyAd", LabelSurname);
    ButtonEMail = new QPushButton(text(mail_texts::ButtonEMail));
    ButtonEMail->setObjectName(QStringLiteral("ButtonEMail"));
    // Keeps Enter in a text field from pressing this button, which a dialog could otherwise take
    // as its default.
    ButtonEMail->setAutoDefault(false);
    // Without a code of its own there is no mail-account store to manage.
    ButtonEMail->setEnabled(!model.EMailStoreKey().isEmpty());
    connect(ButtonEMail, &QPushButton::clicked, this, &TDialogTelvaranAccountantEdit::ButtonEMailExecute);
    form->addRow(ButtonEMail);

    // Indexed by the model's field numbers, not by form order; SoyAd has to stay the highest
    // number used, and a slot without a widget stays null.
    std::vector<QWidget*> widgets(TAccountantEditModel::SoyAd + 1);
    widgets[TAccountantEditModel::VarSayilan] = cxCheckBoxVarSayilan;
    widgets[TAccountantEditModel::KullaniciKodu] = cxTextEditKullaniciKodu;
    widgets[TAccountantEditModel::Parola] = cxTextEditParola;
    widgets[TAccountantEditModel::Sifre] = cxTextEditSifre;
    widgets[TAccountantEditModel::Ad] = cxTextEditAd;
    widgets[TAccountantEditModel::SoyAd] = cxTextEditSoyAd;
    Bind(std::move(widgets));
    // The height is asked for only now that the form has its rows.
    resize(460, sizeHint().height());
}

void TDialogTelvaranAccountantEdit::ButtonEMailExecute() {
    const QString key = static_cast<TAccountantEditModel&>(Model()).EMailStoreKey();
    if (!key.isEmpty())
        OpenEMailManager(key, false, fStores);
}

} // namespace telvaran
