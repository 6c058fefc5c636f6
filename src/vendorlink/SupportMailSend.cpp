/*
 * Builds an SMTP account and a complete message from the settings and the mail fields, then sends
 * them from a worker thread. Account and message come first, SupportMailSetupProblem judges the
 * pair, and TThread1 then holds both as its own members, so the send needs neither the settings
 * nor the window.
 */
#include "vendorlink/SupportMailSend.h"

#include "core/CoreTexts.h"
#include "framework/StringConversions.h"
#include "platform/DataProtection.h"
#include "platform/InstallConfig.h"
#include "vendorlink/VendorLinkTexts.h"

namespace telvaran {

// A password that cannot be unprotected becomes an empty one. SupportMailSetupProblem does not
// notice this, as it looks only at host and recipient.
SmtpAccount SupportMailAccount(const SupportMailConfig& Config) {
    SmtpAccount account;
    // Trimmed so that a host of nothing but blanks counts as missing in SupportMailSetupProblem.
    account.Host = qstr(Config.Host).trimmed();
    account.Port = Config.Port;
    account.User = qstr(Config.User);
    account.Password = qstr(DataProtection::unprotect(Config.Password).value_or(std::string()));
    account.Tls = SmtpTls::Implicit;
    return account;
}

TMailMessage BuildSupportMessage(const TSendEMail& Mail, const TSendPlan& Plan,
                                 const SupportMailConfig& Config, const QDateTime& Now) {
    TMailMessage message;
    message.From = {qstr(Config.SenderName), qstr(Config.SenderAddress)};
    message.To = {{text(vendorlink_texts::VendorReSeller), qstr(Config.SupportAddress).trimmed()}};
    // Outside the support window this stays empty, which keeps the vendor's address set above. An
    // address equal to that one changes nothing either, so the vendor's name stays with it.
    const QString recipient = Mail.IsSupport() ? Mail.Value(TMailField::Recipient).trimmed() : QString();
    if (!recipient.isEmpty() && recipient != message.To.first().Address)
        message.To.first() = {Mail.Value(TMailField::ReSeller).trimmed(), recipient};
    message.ReplyTo = {Mail.Value(TMailField::Company).trimmed(), Mail.ReplyTo()};
    message.Organization = qstr(Config.Organization);
    message.Subject = Mail.MessageSubject();
    message.HtmlBody = FillMailTemplate(Plan.TemplateText, Mail.Vars(Now));
    message.Attachments = Plan.Attachments;
    message.HighestPriority = true;
    message.Charset = "ISO-8859-9";
    return message;
}

QString SupportMailSetupProblem(const SmtpAccount& Account, const TMailMessage& Message) {
    if (Account.Host.isEmpty())
        return text(vendorlink_texts::SupportMailNoServer);
    if (Message.To.isEmpty() || Message.To.first().Address.isEmpty())
        return text(vendorlink_texts::SupportMailNoRecipient);
    return {};
}

// The password is replaced only when there is one: QString finds an empty search text at every
// position, which would scatter stars through the whole reason.
QString SupportMailFailureText(const SmtpResult& Result, const SmtpAccount& Account) {
    QString reason = Result.Error;
    // The mail layer keeps the password out of its texts; a server echoing it back must not
    // bring it onto the screen either.
    if (!Account.Password.isEmpty())
        reason.replace(Account.Password, QStringLiteral("***"));
    return reason.isEmpty() ? text(core_texts::UnknownFailure) : reason;
}

TThread1::TThread1(SmtpAccount Account, TMailMessage Message, QObject* Parent)
    : TThreadEx({}, false, Parent), fAccount(std::move(Account)), fMessage(std::move(Message)) {
    setObjectName(QStringLiteral("TThread1"));
}

void TThread1::Execute() {
    const SmtpResult result =
        SendMail(fAccount, fMessage, [this] { return fCancelled.load() || IsTerminated(); });
    // Asked again because a cancel can arrive after SendMail's last look; even a finished send is
    // then not reported.
    if (fCancelled.load() || IsTerminated())
        return;
    emit Sent(result.Ok, result.Ok ? QString() : SupportMailFailureText(result, fAccount));
}

} // namespace telvaran
