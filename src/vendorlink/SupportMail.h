#pragma once

#include "core/Identity.h"
#include "framework/MailTemplateFile.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace telvaran {

class CommandContext;
struct CommandKeyTable;
class TDataModuleCommonTelvaran;
class TDataModuleDataBaseTelvaran;

// The fields of the e-mail window; the last five belong to the support window only.
enum class TMailField {
    Company,
    Phone1,
    Phone2,
    GSM1,
    GSM2,
    EMail1,
    EMail2,
    Subject,
    Description,
    LicenseNo,
    TerminalNo,
    TeamViewerId,
    ReSeller,
    Recipient,
};
inline constexpr int MailFieldCount = 14;

// The template's placeholder values, name and value in order; the first of a name counts.
using TMailVars = QList<QPair<QString, QString>>;

// The template with each "^name^" replaced by its value, every occurrence, line by line. A line
// whose own text still holds a "^" (an unknown name, a lone "^") is left out; a "^" inside a
// value never removes a line. Lines are joined with CRLF.
QString FillMailTemplate(const QString& Template, const TMailVars& Vars);

// A field's text as the HTML template takes it: markup characters escaped, characters that
// ISO-8859-9 cannot hold written as character references, and, with LineBreaks, every line break
// as "<BR/>".
QString MailVarValue(const QString& Text, bool LineBreaks = false);

// The template beside the program: its file name with ".Tpl".
QString SupportTemplatePath();

// What OpenSupportEMail is given (the "EPostaGonder" command's keys); empty ones leave their field.
struct TSupportEMailArgs {
    QString Company, LicenseNo, TerminalNo, Phone1, Phone2, GSM1, GSM2, EMail1, EMail2, Description;
    QString Attachment1, Attachment2, Attachment3, Attachment4;
};

// The "EPostaGonder" command's keys of its section, read as the handlers read theirs (trimmed, a
// value ends at its first ";").
TSupportEMailArgs ReadSupportEMailArgs(const CommandContext& Context);
// The command's keys ("EPostaGonder"), and their registration for the command-file checker.
const CommandKeyTable& SupportEMailCommandKeys();
void RegisterVendorLinkCommandKeys();

// The look-ups the support window fills its empty fields from. Each answers empty when it cannot.
// ReSeller and Contacts read the caches that the other look-ups fill, so they are asked last.
struct TSupportLookups {
    std::function<QString()> LicenseName;
    std::function<QString()> ReSellerName;
    std::function<QString()> ReSellerEMail;
    std::function<QString()> LicenseNo;
    std::function<QString()> TerminalNo; // without the default
    std::function<QString()> TeamViewerId;
    std::function<TReSellerRec()> ReSeller;
    std::function<CustomerContacts()> Contacts;
};

// The program's look-ups: the vendor database's on workers (the caller waits with its windows
// responsive), the local ones on one more worker.
TSupportLookups SupportLookupsFor(TDataModuleCommonTelvaran& Module, TDataModuleDataBaseTelvaran& Database);

// The resellers that look after their offices' support themselves (the vendor is number 1).
bool ReSellerHandlesSupport(const TReSellerRec& ReSeller);

// What a send needs once the checks passed.
struct TSendPlan {
    QString TemplateText;
    QStringList Attachments; // native paths of the files that exist, in list order
};

// The e-mail window's data without the window: the general form, and with Support the support
// window's extra fields, look-ups and subject rule.
class TSendEMail {
public:
    explicit TSendEMail(bool Support) : fSupport(Support) {}

    bool IsSupport() const { return fSupport; }

    QString Value(TMailField Field) const { return fValues[index(Field)]; }
    void SetValue(TMailField Field, const QString& Text) { fValues[index(Field)] = Text; }
    bool ReadOnly(TMailField Field) const { return fReadOnly[index(Field)]; }

    const QStringList& Attachments() const { return fAttachments; }
    // Appends the non-empty paths in order.
    void AddAttachments(const QStringList& Paths);
    void RemoveAttachment(int Index);

    // OpenSupportEMail: every non-empty argument into its field, the description as a line of it,
    // the attachments appended 1 to 4.
    void Prefill(const TSupportEMailArgs& Args);

    // Opening the support window: the look-ups fill the fields that are still empty, each made
    // read-only when the look-up gave it a value; then the reseller rule, the contacts from the
    // cache and the default subject. SupportAddress: the vendor's support address (a setting).
    void Activate(const TSupportLookups& Lookups, const QString& SupportAddress);

    // The placeholder values at the time of sending.
    TMailVars Vars(const QDateTime& Now) const;
    // The message's subject: the subject (or the default), in the support window after the
    // customer number and ": ". The field itself is left as typed, so a second try does not
    // prefix it again.
    QString MessageSubject() const;
    // E-mail 1, else e-mail 2.
    QString ReplyTo() const;

    // The checks before sending, in order, each failure shown with ShowError: the template exists,
    // at least one e-mail address, and each attachment exists (a missing one is reported and left
    // out). nullopt when the send must stop.
    std::optional<TSendPlan> CheckBeforeSending(const QString& TemplatePath) const;

private:
    static std::size_t index(TMailField Field) { return static_cast<std::size_t>(Field); }
    // Fills an empty field from the look-up; read-only when that gave a value.
    void FillEmpty(TMailField Field, const std::function<QString()>& LookUp);

    bool fSupport;
    std::array<QString, MailFieldCount> fValues;
    std::array<bool, MailFieldCount> fReadOnly{};
    QStringList fAttachments;
};

} // namespace telvaran
