/*
 * Describes the accountant editor to its base class: a table with one entry per control (field
 * name, kind, hint and, for some, the text for an empty value), keyed by the field KullaniciKodu.
 * The constructor passes the table and the store on, then loads the controls; the remaining
 * methods derive texts and the mail-account key from how the editor was opened.
 */
#include "mail/AccountantEditModel.h"

#include "framework/StringConversions.h"
#include "mail/DataModuleStores.h"
#include "mail/MailTexts.h"

namespace telvaran {

using namespace Qt::StringLiterals;

namespace {

std::vector<TEditControl> accountantControls() {
    using namespace mail_texts;
    // Sized by the last enumerator and filled by index, so a control added after SoyAd must change
    // this bound too.
    std::vector<TEditControl> controls(TAccountantEditModel::SoyAd + 1);
    controls[TAccountantEditModel::VarSayilan] = {u"VarSayilan"_s, TEditKind::Boolean, text(HintDefault)};
    controls[TAccountantEditModel::KullaniciKodu] = {u"KullaniciKodu"_s, TEditKind::Text, text(HintUserCode),
                                                     text(EmptyUserCode)};
    controls[TAccountantEditModel::Parola] = {u"Parola"_s, TEditKind::Text, text(HintPassword), text(EmptyPassword)};
    controls[TAccountantEditModel::Sifre] = {u"Sifre"_s, TEditKind::Text, text(HintSecondPassword),
                                             text(EmptySecondPassword)};
    controls[TAccountantEditModel::Ad] = {u"Ad"_s, TEditKind::Text, text(HintFirstName)};
    controls[TAccountantEditModel::SoyAd] = {u"SoyAd"_s, TEditKind::Text, text(HintSurname), QString(),
                                             TTypingCase::Upper};
    return controls;
}

} // namespace

TAccountantEditModel::TAccountantEditModel(TClientDataSet& accountants, bool editing, const QString& kullaniciKodu)
    : TStoreEditModel(accountants, u"KullaniciKodu"_s, accountantControls(), editing, kullaniciKodu),
      fOpenedWith(kullaniciKodu) {
    Load();
}

QString TAccountantEditModel::Caption() const {
    return text(Editing() ? mail_texts::AccountantEditCaption : mail_texts::AccountantAddCaption);
}

QString TAccountantEditModel::Information() const {
    return text(Editing() ? mail_texts::AccountantEditInformation : mail_texts::AccountantAddInformation);
}

QString TAccountantEditModel::EMailStoreKey() const {
    // Uses the code from opening, not the one being typed, so a half-entered code never selects a
    // store; " 123 " gives "123", and a code with "/" gives an empty key.
    return TDataModuleStores::IsStoreKey(fOpenedWith) ? fOpenedWith.trimmed() : QString();
}

} // namespace telvaran
