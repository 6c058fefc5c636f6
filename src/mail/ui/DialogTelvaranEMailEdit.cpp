/*
 * Builds the window that adds or edits one mail account. The initialiser list hands the base
 * dialog a TEMailEditModel for the record, the body creates one labelled control for each field,
 * and Bind then receives those controls in a list indexed by the model's field numbers. Captions
 * come from the model, so it has to exist before the body runs. No field value is read or written
 * here; that is left to the base class and the model.
 */
#include "mail/ui/DialogTelvaranEMailEdit.h"

#include "framework/StringConversions.h"
#include "mail/MailTexts.h"
#include "mail/ui/EditWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace telvaran {

TDialogTelvaranEMailEdit::TDialogTelvaranEMailEdit(TClientDataSet& emails, bool editing, const QString& hesapAdi,
                                                   QWidget* owner)
    : TDialogStoreEdit(std::make_unique<TEMailEditModel>(emails, editing, hesapAdi), owner) {
    using namespace mail_texts;
    // The cast holds only because the initialiser list above passes a TEMailEditModel to the base;
    // change one and the other must follow.
    auto& model = static_cast<TEMailEditModel&>(Model());
    setObjectName(QStringLiteral("TDialogTelvaranEMailEdit"));
    setWindowTitle(model.Caption());
    SetHeading(model.Caption(), model.Information());

    auto* form = new QFormLayout(ClientArea());
    cxComboBoxHesapTuru = AddChoice(form, "cxComboBoxHesapTuru", LabelAccountType, HesapTurleri());
    cxCheckBoxVarSayilan = AddCheck(form, "cxCheckBoxVarSayilan", LabelDefault);
    cxTextEditHesapAdi = AddText(form, "cxTextEditHesapAdi", LabelAccountName);
    cxTextEditAdSoyAd = AddText(form, "cxTextEditAdSoyAd", LabelSenderName);
    cxTextEditKurulus = AddText(form, "cxTextEditKurulus", LabelOrganisation);
    cxTextEditEPostaAdr = AddText(form, "cxTextEditEPostaAdr", LabelAddress);
    cxTextEditYanitAdr = AddText(form, "cxTextEditYanitAdr", LabelReplyAddress);
    cxTextEditKullaniciAdi = AddText(form, "cxTextEditKullaniciAdi", LabelUser);
    cxTextEditParola = AddText(form, "cxTextEditParola", LabelPassword);
    cxTextEditSMTPSunucu = AddText(form, "cxTextEditSMTPSunucu", LabelSmtpHost);
    // The full range of a 16-bit port number. The spin box clamps to it, so a value of 70000 would
    // appear as 65535.
    cxSpinEditSMTPKanali = AddNumber(form, "cxSpinEditSMTPKanali", LabelSmtpPort, 0, 65535);
    cxComboBoxBaglantiTuru = AddChoice(form, "cxComboBoxBaglantiTuru", LabelConnectionType, BaglantiTurleri());

    // Sized by the last field number plus one, so BaglantiTuru must stay the highest index used
    // below or a write would run past the end. Entries start as null, and the order of the
    // assignments is free because each goes by its field number, not by the row's place on the
    // form.
    std::vector<QWidget*> widgets(TEMailEditModel::BaglantiTuru + 1);
    widgets[TEMailEditModel::VarSayilan] = cxCheckBoxVarSayilan;
    widgets[TEMailEditModel::HesapTuru] = cxComboBoxHesapTuru;
    widgets[TEMailEditModel::HesapAdi] = cxTextEditHesapAdi;
    widgets[TEMailEditModel::AdSoyAd] = cxTextEditAdSoyAd;
    widgets[TEMailEditModel::Kurulus] = cxTextEditKurulus;
    widgets[TEMailEditModel::EPostaAdr] = cxTextEditEPostaAdr;
    widgets[TEMailEditModel::YanitAdr] = cxTextEditYanitAdr;
    widgets[TEMailEditModel::Kullanici] = cxTextEditKullaniciAdi;
    widgets[TEMailEditModel::Parola] = cxTextEditParola;
    widgets[TEMailEditModel::SMTPSunucu] = cxTextEditSMTPSunucu;
    widgets[TEMailEditModel::SMTPKanali] = cxSpinEditSMTPKanali;
    widgets[TEMailEditModel::BaglantiTuru] = cxComboBoxBaglantiTuru;
    Bind(std::move(widgets));
    // Must follow the rows, since the height is taken from what the finished form asks for.
    resize(520, sizeHint().height());
}

} // namespace telvaran
