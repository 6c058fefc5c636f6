/*
 * Collects and checks the data of an e-mail window and turns it into values for an HTML template.
 * In the support form, what Prefill sets before Activate wins, because Activate looks up a field
 * only while it is empty. CheckBeforeSending then yields the template text and the usable
 * attachments. Vars supplies the escaped field values, and FillMailTemplate puts such values into
 * a template, dropping lines it cannot fill. The command-key table and ReadSupportEMailArgs turn a
 * command's section into the arguments for Prefill.
 */
#include "vendorlink/SupportMail.h"

#include "core/CommandKeys.h"
#include "core/CommandContext.h"
#include "core/DataModuleCommonTelvaran.h"
#include "framework/InstallSettings.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "platform/AppDir.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"
#include "vendorlink/CustomerLookup.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace telvaran {

using namespace Qt::StringLiterals;

namespace {

// The result points into Vars, so it holds only while that list lives unchanged. Names are
// compared case-sensitively.
const QString* findVar(const TMailVars& Vars, QStringView Name) {
    for (const auto& var : Vars)
        if (var.first == Name)
            return &var.second;
    return nullptr;
}

// One template line filled, or nullopt when its own text holds a "^" that names no value.
std::optional<QString> fillLine(const QString& Line, const TMailVars& Vars) {
    // With Phone1 = "12^3", the line "Tel ^Phone1^!" has open = 4 and close = 11, so the name is
    // the 6 characters from 5. The scan resumes in Line at 12, never in the inserted value, and
    // gives "Tel 12^3!".
    QString out;
    qsizetype from = 0;
    while (from < Line.size()) {
        const qsizetype open = Line.indexOf(u'^', from);
        if (open < 0) {
            out += QStringView(Line).mid(from);
            break;
        }
        out += QStringView(Line).mid(from, open - from);
        const qsizetype close = Line.indexOf(u'^', open + 1);
        if (close < 0)
            return std::nullopt;
        // A name with an empty value is still found, so its line stays with a gap; only a name
        // missing from Vars drops the line.
        const QString* value = findVar(Vars, QStringView(Line).mid(open + 1, close - open - 1));
        if (!value)
            return std::nullopt;
        out += *value;
        from = close + 1;
    }
    return out;
}

// ISO-8859-9 is Latin-1 with six Turkish letters in place of Icelandic ones.
bool fitsIso8859_9(char16_t c) {
    switch (c) {
    // These six Latin-1 code points lie below 0x100, but their places in ISO-8859-9 belong to the
    // Turkish letters below, so the default test would wrongly accept them.
    case 0xD0:
    case 0xDD:
    case 0xDE:
    case 0xF0:
    case 0xFD:
    case 0xFE:
        return false;
    case u'Ğ':
    case u'İ':
    case u'Ş':
    case u'ğ':
    case u'ı':
    case u'ş':
        return true;
    default:
        return c < 0x100;
    }
}

// Calling an unset std::function throws, so a look-up that was not supplied counts as one that
// found nothing.
QString orEmpty(const std::function<QString()>& LookUp) {
    return LookUp ? LookUp() : QString();
}

// A local look-up on a worker while the caller waits.
QString onWorker(std::function<QString()> LookUp) {
    QString result;
    // The lambda writes to locals by reference, so the waiting call is essential: returning
    // earlier would leave the worker using a dead stack frame.
    RunThread([&] { result = LookUp(); }, true);
    return result;
}

} // namespace

QString FillMailTemplate(const QString& Template, const TMailVars& Vars) {
    // CRLF must stand first in the alternation; otherwise its two characters would count as two
    // breaks and add an empty line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = Template.split(lineEnd);
    // The last line break ends the last line; it does not start an empty one.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QStringList kept;
    for (const QString& line : lines)
        if (const auto filled = fillLine(line, Vars))
            kept << *filled;
    // The text ends with CRLF even if the template did not. If X is unknown, "A\r\nB ^X^" gives
    // "A\r\n". The result is empty only when every line was dropped; an empty template gives a
    // single CRLF.
    return kept.isEmpty() ? QString() : kept.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString MailVarValue(const QString& Text, bool LineBreaks) {
    QString out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == u'\r' || c == u'\n') {
            // CRLF is one break.
            if (c == u'\r' && i + 1 < Text.size() && Text.at(i + 1) == u'\n')
                ++i;
            // The tag goes straight to the output and stays markup, whereas a "<BR/>" typed by the
            // user is escaped and shows as text.
            out += LineBreaks ? QStringLiteral("<BR/>") : QStringLiteral(" ");
        } else if (c == u'<') {
            out += QStringLiteral("&lt;");
        } else if (c == u'>') {
            out += QStringLiteral("&gt;");
        } else if (c == u'&') {
            out += QStringLiteral("&amp;");
        } else if (c == u'"') {
            out += QStringLiteral("&quot;");
        } else if (c.isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            // Both halves form one reference: U+1F600 becomes "&#128512;". This has to come before
            // the ISO-8859-9 test, which would write each half as a separate, invalid reference.
            out += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, Text.at(i + 1)));
            ++i;
        } else if (!fitsIso8859_9(c.unicode())) {
            out += QStringLiteral("&#%1;").arg(c.unicode());
        } else {
            out += c;
        }
    }
    return out;
}

QString SupportTemplatePath() {
    return qstr(AppDir()) + QStringLiteral("/Telvaran.Tpl");
}

const CommandKeyTable& SupportEMailCommandKeys() {
    static const CommandKeyTable table = [] {
        CommandKeyTable t;
        t.Word = u"EPostaGonder"_s;
        t.ThroughCommandKey = true;
        // The order of the names counts, because ReadSupportEMailArgs assigns by position: "Tel1"
        // at index 3 goes to Phone1, and "Dosya1" at index 10 to Attachment1.
        for (const QString& name : {u"Unvan"_s, u"LisansNo"_s, u"TerminalNo"_s, u"Tel1"_s, u"Tel2"_s, u"GSM1"_s,
                                    u"GSM2"_s, u"EPosta1"_s, u"EPosta2"_s, u"Aciklama"_s})
            t.Keys.append({name, {}});
        for (const QString& name : {u"Dosya1"_s, u"Dosya2"_s, u"Dosya3"_s, u"Dosya4"_s})
            t.Keys.append({name, {}, false, KeyPathRole::Source});
        t.Summary = u"Destek e-postası penceresini dosyadaki bilgilerle doldurarak açar."_s;
        return t;
    }();
    return table;
}

void RegisterVendorLinkCommandKeys() {
    RegisterCommandKeys(SupportEMailCommandKeys());
}

TSupportEMailArgs ReadSupportEMailArgs(const CommandContext& Context) {
    const TableKeyValues values = SupportEMailCommandKeys().read(Context);
    TSupportEMailArgs args;
    // One target per key, in the order of the table. The loop runs over the keys without checking
    // this array's size, so a new key needs its target here too.
    QString* const targets[] = {&args.Company,     &args.LicenseNo,   &args.TerminalNo,  &args.Phone1,
                                &args.Phone2,      &args.GSM1,        &args.GSM2,        &args.EMail1,
                                &args.EMail2,      &args.Description, &args.Attachment1, &args.Attachment2,
                                &args.Attachment3, &args.Attachment4};
    const QStringList keys = SupportEMailCommandKeys().names();
    for (qsizetype i = 0; i < keys.size(); ++i)
        *targets[i] = values.value(keys[i]);
    return args;
}

TSupportLookups SupportLookupsFor(TDataModuleCommonTelvaran& Module, TDataModuleDataBaseTelvaran& Database) {
    // The look-ups capture plain pointers, so Module and Database must outlive the returned
    // object.
    Identity* identity = &Module.identity();
    TDataModuleDataBaseTelvaran* database = &Database;
    TSupportLookups lookups;
    lookups.LicenseName = [identity, database] { return GetLicenseName(*identity, *database); };
    lookups.ReSellerName = [identity, database] { return GetReSellerName(*identity, *database); };
    lookups.ReSellerEMail = [identity, database] { return GetReSellerEMail(*identity, *database); };
    lookups.LicenseNo = [identity] { return onWorker([identity] { return identity->GetLicenseNo(); }); };
    lookups.TerminalNo = [identity] {
        return onWorker([identity] { return identity->GetTerminalNo(false); });
    };
    lookups.TeamViewerId = [identity] {
        return onWorker([identity] { return identity->GetTeamViewerId(); });
    };
    lookups.ReSeller = [identity] { return identity->reSeller(); };
    lookups.Contacts = [identity] { return identity->contacts(); };
    return lookups;
}

bool ReSellerHandlesSupport(const TReSellerRec& ReSeller) {
    switch (ReSeller.Id) {
    case 1:
    case 83:
    case 192:
    case 2426:
        // Being listed is not enough: without an e-mail address the answer is false, and Activate
        // directs the mail to the support address.
        return !ReSeller.EMail.isEmpty();
    default:
        return false;
    }
}

void TSendEMail::AddAttachments(const QStringList& Paths) {
    // Trimming serves only the emptiness test; the path is stored as given and trimmed in
    // CheckBeforeSending. Duplicates are kept.
    for (const QString& path : Paths)
        if (!path.trimmed().isEmpty())
            fAttachments << path;
}

void TSendEMail::RemoveAttachment(int Index) {
    // An index outside the list, such as -1, changes nothing.
    if (Index >= 0 && Index < fAttachments.size())
        fAttachments.removeAt(Index);
}

void TSendEMail::Prefill(const TSupportEMailArgs& Args) {
    const struct {
        TMailField field;
        const QString& value;
    } fields[] = {{TMailField::Company, Args.Company},
                  {TMailField::LicenseNo, Args.LicenseNo},
                  {TMailField::TerminalNo, Args.TerminalNo},
                  {TMailField::Phone1, Args.Phone1},
                  {TMailField::Phone2, Args.Phone2},
                  {TMailField::GSM1, Args.GSM1},
                  {TMailField::GSM2, Args.GSM2},
                  {TMailField::EMail1, Args.EMail1},
                  {TMailField::EMail2, Args.EMail2}};
    for (const auto& f : fields)
        if (!f.value.isEmpty())
            SetValue(f.field, f.value);
    // The description is added to, not replaced: "A" followed by "B" gives "A\nB". A second
    // Prefill with the same arguments would therefore repeat it, and the attachments as well.
    if (!Args.Description.isEmpty()) {
        const QString description = Value(TMailField::Description);
        SetValue(TMailField::Description,
                 description.isEmpty() ? Args.Description : description + u'\n' + Args.Description);
    }
    AddAttachments({Args.Attachment1, Args.Attachment2, Args.Attachment3, Args.Attachment4});
}

void TSendEMail::FillEmpty(TMailField Field, const std::function<QString()>& LookUp) {
    // The value is not trimmed here, so even a single space blocks the look-up. The early return
    // also leaves the read-only flag as it was.
    if (!Value(Field).isEmpty())
        return;
    const QString found = orEmpty(LookUp).trimmed();
    SetValue(Field, found);
    fReadOnly[index(Field)] = !found.isEmpty();
}

void TSendEMail::Activate(const TSupportLookups& Lookups, const QString& SupportAddress) {
    if (fSupport) {
        FillEmpty(TMailField::Company, Lookups.LicenseName);
        FillEmpty(TMailField::ReSeller, Lookups.ReSellerName);
        FillEmpty(TMailField::Recipient, Lookups.ReSellerEMail);
        FillEmpty(TMailField::LicenseNo, Lookups.LicenseNo);
        FillEmpty(TMailField::TerminalNo, Lookups.TerminalNo);
        FillEmpty(TMailField::TeamViewerId, Lookups.TeamViewerId);
        const TReSellerRec reSeller = Lookups.ReSeller ? Lookups.ReSeller() : TReSellerRec();
        // Replaces both fields whatever they held, so it must follow the look-ups that fill them.
        // The read-only flags stay as FillEmpty set them.
        if (!ReSellerHandlesSupport(reSeller)) {
            SetValue(TMailField::ReSeller, text(vendorlink_texts::VendorReSeller));
            SetValue(TMailField::Recipient, SupportAddress);
        }
        // The table below refers to the members of this copy, so it must live until the loop ends.
        // Plain SetValue leaves the flags alone, so filling in a contact does not lock its field.
        const CustomerContacts contacts = Lookups.Contacts ? Lookups.Contacts() : CustomerContacts();
        const struct {
            TMailField field;
            const QString& value;
        } cached[] = {{TMailField::Phone1, contacts.phone1}, {TMailField::Phone2, contacts.phone2},
                      {TMailField::GSM1, contacts.mobile1},  {TMailField::GSM2, contacts.mobile2},
                      {TMailField::EMail1, contacts.email1}, {TMailField::EMail2, contacts.email2}};
        for (const auto& c : cached)
            if (Value(c.field).isEmpty())
                SetValue(c.field, c.value);
    }
    // Outside the support branch, so the general form gets the default subject too.
    if (Value(TMailField::Subject).isEmpty())
        SetValue(TMailField::Subject, text(vendorlink_texts::SupportMailDefaultSubject));
}

TMailVars TSendEMail::Vars(const QDateTime& Now) const {
    const auto var = [this](const char* name, TMailField field) {
        return qMakePair(QString::fromLatin1(name), MailVarValue(Value(field)));
    };
    TMailVars vars{
        {QStringLiteral("DateTime"), Now.toString(GetDateTimeFormat(false))},
        var("Company", TMailField::Company),
        var("Phone1", TMailField::Phone1),
        var("Phone2", TMailField::Phone2),
        var("GSM1", TMailField::GSM1),
        var("GSM2", TMailField::GSM2),
        var("EMail1", TMailField::EMail1),
        var("EMail2", TMailField::EMail2),
        {QStringLiteral("Description"), MailVarValue(Value(TMailField::Description), true)},
    };
    // The general form omits these names instead of giving them empty values, so FillMailTemplate
    // drops the template lines that use them.
    if (fSupport)
        vars << var("RecipientName", TMailField::ReSeller) << var("RecipientEMail", TMailField::Recipient)
             << var("LicenseNo", TMailField::LicenseNo) << var("TerminalNo", TMailField::TerminalNo)
             << var("TeamViewerId", TMailField::TeamViewerId);
    return vars;
}

// With customer number "1234" and subject "Printer", the support form gives "1234: Printer" and
// the general form "Printer". The text is not escaped as in Vars.
QString TSendEMail::MessageSubject() const {
    const QString typed = Value(TMailField::Subject).trimmed();
    const QString subject = typed.isEmpty() ? text(vendorlink_texts::SupportMailDefaultSubject) : typed;
    const QString licenseNo = Value(TMailField::LicenseNo).trimmed();
    return fSupport && !licenseNo.isEmpty() ? licenseNo + QStringLiteral(": ") + subject : subject;
}

QString TSendEMail::ReplyTo() const {
    // An address of spaces only counts as missing; CheckBeforeSending relies on this to stop a
    // send without a reply address.
    const QString first = Value(TMailField::EMail1).trimmed();
    return first.isEmpty() ? Value(TMailField::EMail2).trimmed() : first;
}

std::optional<TSendPlan> TSendEMail::CheckBeforeSending(const QString& TemplatePath) const {
    const QString errorTitle = text(vendorlink_texts::ErrorTitle);
    const auto notFound = [](const QString& path) {
        return text(vendorlink_texts::SupportMailFileNotFound).replace(u'|', path);
    };
    if (!QFileInfo(TemplatePath).isFile()) {
        ShowError(errorTitle, notFound(TemplatePath));
        return std::nullopt;
    }
    if (ReplyTo().isEmpty()) {
        ShowError(text(vendorlink_texts::SupportMailNoEMailTitle),
                  text(vendorlink_texts::SupportMailNoEMailText));
        return std::nullopt;
    }
    TSendPlan plan;
    // A missing file does not stop the send: each one gets its own message, showing the path as
    // entered, while the plan takes the native form.
    for (const QString& attachment : fAttachments) {
        // The sibling programs name their files in Windows form.
        const QString native = Identity::nativePath(attachment.trimmed());
        if (native.isEmpty() || !QFileInfo(native).isFile())
            ShowError(errorTitle, notFound(attachment));
        else
            plan.Attachments << native;
    }
    // The earlier check proved only that the file exists; reading can still fail, which has its
    // own message and stops the send. The text read here travels in the plan.
    const auto templateText = ReadMailTemplate(TemplatePath);
    if (!templateText) {
        ShowError(errorTitle, text(vendorlink_texts::SupportMailFileUnreadable).replace(u'|', TemplatePath));
        return std::nullopt;
    }
    plan.TemplateText = *templateText;
    return plan;
}

} // namespace telvaran
