/*
 * Describes the mail-account editor's controls and fills some of them from others. Choosing an
 * account type writes a preset host, port and connection; changing the address writes the reply
 * address and user name and, for the "other" type, guesses the host. Both rules run in
 * AfterChange(), and fHostOnEntry holds the host to return to while the address has nothing after
 * its "@".
 */
#include "mail/EMailEditModel.h"

#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "mail/MailTexts.h"

namespace telvaran {

using namespace Qt::StringLiterals;

namespace {

std::vector<TEditControl> eMailControls() {
    using namespace mail_texts;
    const auto t = [](const char16_t* utf16) { return text(utf16); };
    // The bound is the last enumerator, and the entries are placed by index, so the table follows
    // the order of the Control enum.
    std::vector<TEditControl> controls(TEMailEditModel::BaglantiTuru + 1);
    controls[TEMailEditModel::VarSayilan] = {u"VarSayilan"_s, TEditKind::Boolean, t(HintDefault)};
    controls[TEMailEditModel::HesapTuru] = {u"HesapTuru"_s, TEditKind::Choice, t(HintAccountType)};
    controls[TEMailEditModel::HesapAdi] = {u"HesapAdi"_s, TEditKind::Text, t(HintAccountName),
                                           t(EmptyAccountName), TTypingCase::AsTyped, true,
                                           t(DuplicateAccountName)};
    controls[TEMailEditModel::AdSoyAd] = {u"AdSoyAd"_s, TEditKind::Text, t(HintSenderName), t(EmptySenderName),
                                          TTypingCase::PersonName};
    controls[TEMailEditModel::Kurulus] = {u"Kurulus"_s, TEditKind::Text, t(HintOrganisation),
                                          t(EmptyOrganisation), TTypingCase::Title};
    controls[TEMailEditModel::EPostaAdr] = {u"EPostaAdr"_s, TEditKind::Text, t(HintAddress), t(EmptyAddress)};
    controls[TEMailEditModel::YanitAdr] = {u"YanitAdr"_s, TEditKind::Text, t(HintReplyAddress),
                                           t(EmptyReplyAddress)};
    controls[TEMailEditModel::Kullanici] = {u"Kullanici"_s, TEditKind::Text, t(HintUser), t(EmptyUser)};
    controls[TEMailEditModel::Parola] = {u"Parola"_s, TEditKind::Text, t(HintPassword), t(EmptyPassword)};
    controls[TEMailEditModel::SMTPSunucu] = {u"SMTPSunucu"_s, TEditKind::Text, t(HintSmtpHost), t(EmptySmtpHost)};
    controls[TEMailEditModel::SMTPKanali] = {u"SMTPKanali"_s, TEditKind::Number, t(HintSmtpPort), t(EmptySmtpPort)};
    controls[TEMailEditModel::BaglantiTuru] = {u"BaglantiTuru"_s, TEditKind::Choice, t(HintConnectionType)};
    return controls;
}

} // namespace

// Hosts come from the installation settings, read on each call, while ports and connection values
// are fixed here. Type 2, for example, gives the Gmail host with port 465 and connection 2; an
// unlisted type gives the struct's defaults: no host, port 25, connection 0.
TAccountPreset AccountPreset(int accountType) {
    const MailProvidersConfig hosts = CurrentInstallConfig().MailProviders;
    switch (accountType) {
    case 0:
        return {qstr(hosts.HotMailHost), 587, 2};
    case 1:
        return {qstr(hosts.Office365Host), 587, 3};
    case 2:
        return {qstr(hosts.GMailHost), 465, 2};
    case 3:
        return {qstr(hosts.YahooHost), 465, 1};
    default:
        return {};
    }
}

TEMailEditModel::TEMailEditModel(TClientDataSet& emails, bool editing, const QString& hesapAdi)
    : TStoreEditModel(emails, u"HesapAdi"_s, eMailControls(), editing, hesapAdi) {
    // Called here because virtual calls made during the base constructor would not reach this
    // class's AfterChange().
    Load();
    fHostOnEntry = Value(SMTPSunucu).toString();
}

QString TEMailEditModel::Caption() const {
    return text(Editing() ? mail_texts::EMailEditCaption : mail_texts::EMailAddCaption);
}

QString TEMailEditModel::Information() const {
    return text(Editing() ? mail_texts::EMailEditInformation : mail_texts::EMailAddInformation);
}

// Takes the host afresh each time the address gets the focus, so a host changed since loading is
// the one that can be restored.
void TEMailEditModel::Enter(int control) {
    if (control == EPostaAdr)
        fHostOnEntry = Value(SMTPSunucu).toString();
}

// The loading flag is ignored. The enum lists HesapTuru and EPostaAdr before every control they
// fill, so loading in that order lets the stored values replace the ones derived here.
void TEMailEditModel::AfterChange(int control, bool) {
    if (control == HesapTuru) {
        const TAccountPreset preset = AccountPreset(Value(HesapTuru).toInt());
        SetControl(SMTPSunucu, preset.Host);
        SetControl(SMTPKanali, QString::number(preset.Port));
        SetControl(BaglantiTuru, preset.Connection);
    } else if (control == EPostaAdr) {
        const QString address = Value(EPostaAdr).toString();
        SetControl(YanitAdr, address);
        SetControl(Kullanici, address);
        const qsizetype at = address.indexOf(u'@');
        // The other types have their host from the preset, so typing an address must not replace
        // it. An address without "@" leaves the host alone too.
        if (Value(HesapTuru).toInt() == OtherAccountType && at >= 0) {
            const QString domain = address.mid(at + 1);
            // "x@abc" gives the host "mail.abc"; "x@" puts back the host kept in fHostOnEntry.
            SetControl(SMTPSunucu, domain.isEmpty() ? fHostOnEntry : u"mail."_s + domain);
        }
    }
}

} // namespace telvaran
