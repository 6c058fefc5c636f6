/*
 * Turns the current mail-account record into the settings for an SMTP connection: the stored
 * connection type chooses the TLS mode, and that mode in turn decides whether the stored port can
 * stay.
 */
#include "mail/SenderAccount.h"

#include "mail/ClientDataSet.h"

namespace telvaran {

SmtpTls SenderTls(int baglantiTuru) {
    switch (baglantiTuru) {
    case 1:
        return SmtpTls::Implicit;
    case 2:
        return SmtpTls::RequireStartTls;
    case 3:
        return SmtpTls::ExplicitStartTls;
    default:
        return SmtpTls::None;
    }
}

int SenderPort(int baglantiTuru, int smtpKanali) {
    const SmtpTls tls = SenderTls(baglantiTuru);
    // Only the one contradicting port is replaced: type 1 with port 25 gives 465, while type 1
    // with port 587 keeps 587.
    if (tls == SmtpTls::Implicit && smtpKanali == 25)
        return 465;
    if ((tls == SmtpTls::RequireStartTls || tls == SmtpTls::ExplicitStartTls) && smtpKanali == 465)
        return 25;
    return smtpKanali;
}

SmtpAccount SenderSmtpAccount(const TClientDataSet& emails) {
    SmtpAccount account;
    const int type = emails.AsInteger(QStringLiteral("BaglantiTuru"));
    account.Host = emails.AsString(QStringLiteral("SMTPSunucu")).trimmed();
    account.Port = SenderPort(type, emails.AsInteger(QStringLiteral("SMTPKanali")));
    account.User = emails.AsString(QStringLiteral("Kullanici"));
    account.Password = emails.AsString(QStringLiteral("Parola"));
    account.Tls = SenderTls(type);
    return account;
}

} // namespace telvaran
