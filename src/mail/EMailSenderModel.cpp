/*
 * Turns the selected declaration files into one message per taxpayer and supplies those messages
 * to a sending thread. BuildMessageList() opens the mail-account store, picks an account and fills
 * two lists, messages and attachments, that are joined by VergiNo. Changes of account, title,
 * files or position end in rebuild(), which composes the current message and emits Changed().
 * Send() passes this object to TThreadSendEMails; the sending steps share fCurrent with the
 * navigation, so navigation is blocked and the position restored afterwards. The selected account
 * is the cursor of the shared mail-account store, not a copy.
 */
#include "mail/EMailSenderModel.h"

#include "framework/FrameworkTexts.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "mail/DataModuleStores.h"
#include "mail/MailTexts.h"
#include "mail/MessageTemplate.h"
#include "mail/SenderAccount.h"
#include "mail/ThreadSendEMails.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace telvaran {

namespace {

constexpr int kWarningCountDown = 10;

const QString kHesapAdi = QStringLiteral("HesapAdi");
const QString kVarSayilan = QStringLiteral("VarSayilan");

} // namespace

// A source file selects a separate set of mail accounts: the code "123" gives the key "@123@" and
// so another store file than plain "123".
QString SenderStoreKey(const QString& userCode, const QString& sourceFile) {
    if (sourceFile.isEmpty())
        return userCode;
    return QLatin1Char('@') + userCode + QLatin1Char('@');
}

// Opens and closes the shared store to count, so it must not run while a sender model is using
// that store: the model would lose its account. A key that cannot be opened counts as 0.
int CountEMailAccounts(TDataModuleStores& stores, const QString& key) {
    stores.ClientDataSetEMailsOpen(key);
    const int count = stores.ClientDataSetEMails.Active() ? stores.ClientDataSetEMails.RecordCount() : 0;
    stores.ClientDataSetEMailsClose();
    return count;
}

// Without a list from the caller the model works on its own one; a list passed in is only pointed
// to and must outlive the model.
TEMailSenderModel::TEMailSenderModel(TDataModuleStores& stores, QString storeKey, TSenderFileList* files,
                                     QObject* parent)
    : QObject(parent), fStores(stores), fKey(std::move(storeKey)), fFiles(files ? files : &fOwnFiles) {}

// Closing saves the accounts and leaves the shared store closed for its next user.
TEMailSenderModel::~TEMailSenderModel() {
    fStores.ClientDataSetEMailsClose();
    QFile::remove(WorkPath());
}

QString TEMailSenderModel::TemplatePath() const {
    return fStores.AppFolder() + QStringLiteral("/Telvaran.HTM");
}

QString TEMailSenderModel::WorkPath() const {
    return fStores.AppFolder() + QStringLiteral("/Telvaran.Temp.HTM");
}

// Uses the firm store as it stands, so it must already be open for the right accountant; otherwise
// the list is empty. ValueAt() leaves the store's cursor alone, and only the first firm with the
// tax number counts.
QStringList TEMailSenderModel::collectAddresses(const QString& vergiNo) const {
    const TClientDataSet& firms = fStores.ClientDataSetFirms;
    QStringList addresses;
    if (!firms.Active() || firms.IsEmpty())
        return addresses;
    for (int row = 0; row < firms.RecordCount(); ++row) {
        if (firms.ValueAt(row, QStringLiteral("VergiNo")).toString() != vergiNo)
            continue;
        for (const char* field : {"EPosta1", "EPosta2", "EPosta3", "EPosta4"}) {
            const QString address = firms.ValueAt(row, QString::fromLatin1(field)).toString();
            if (!address.isEmpty())
                addresses << address;
        }
        break;
    }
    return addresses;
}

int TEMailSenderModel::messageIndex(const QString& vergiNo) const {
    for (int i = 0; i < fMessages.size(); ++i)
        if (fMessages[i].VergiNo == vergiNo)
            return i;
    return -1;
}

// Two files of the same taxpayer give one message with two attachments. A file whose taxpayer has
// no address is only counted, so neither list gets a row for it.
void TEMailSenderModel::takeFile(const TSenderFile& file, int& withoutAddress) {
    const QStringList addresses = collectAddresses(file.VergiNo);
    if (addresses.isEmpty()) {
        ++withoutAddress;
        return;
    }
    int message = messageIndex(file.VergiNo);
    if (message < 0) {
        fMessages.append(TMessageRow{});
        message = static_cast<int>(fMessages.size()) - 1;
    }
    // The reference is taken after the append, which may move the rows in memory.
    TMessageRow& row = fMessages[message];
    row.VergiNo = file.VergiNo;
    row.Unvan = file.Unvan;
    row.EPosta.clear();
    // The first address that is not blank becomes the recipient: with EPosta1 empty, EPosta2 "a"
    // and EPosta3 "b", it is "a".
    for (const QString& address : addresses) {
        if (!address.trimmed().isEmpty()) {
            row.EPosta = address;
            break;
        }
    }
    // Must come before buildBody(), which lists the files it finds in fAttachments.
    fAttachments.append(TAttachmentRow{file.VergiNo, false, file.DosyaAdi, file.Beyanname, file.Donem, TypeText(file.Tur)});
    buildBody(message);
}

void TEMailSenderModel::BuildMessageList() {
    if (fBuilt)
        return;
    // Set at once, so a repeated call cannot add the files a second time.
    fBuilt = true;
    fStores.ClientDataSetEMailsOpen(fKey);
    // The account comes first because the bodies composed below contain its organisation and
    // sender name.
    selectDefaultAccount();

    int withoutAddress = 0;
    bool anyTicked = false;
    TSenderFileList& files = *fFiles;
    for (TSenderFile& file : files.Rows) {
        if (!file.Secim)
            continue;
        anyTicked = true;
        // The tick is used up here, in the caller's list too if one was passed in.
        file.Secim = false;
        takeFile(file, withoutAddress);
    }
    // With nothing ticked the current file is taken instead. The list is not empty here, so the
    // clamp has a valid range: Current -1 becomes 0, and 7 of 3 rows becomes 2. Ticked files
    // without an address do not lead here, as anyTicked is already true.
    if (!anyTicked && !files.Rows.isEmpty()) {
        const int current = std::clamp(files.Current, 0, static_cast<int>(files.Rows.size()) - 1);
        takeFile(files.Rows[current], withoutAddress);
    }

    // An empty list also goes through moveTo(), with -1, so that listeners still get Changed().
    moveTo(fMessages.isEmpty() ? -1 : 0);
    using namespace mail_texts;
    if (fMessages.isEmpty())
        ShowWarning(text(NoTaxpayerAddress), QString(), kWarningCountDown);
    else if (withoutAddress > 0)
        ShowWarning(text(SomeTaxpayersWithoutAddress), text(SomeTaxpayersNotSent), kWarningCountDown);
}

// Null when there is no message. The pointer goes into fMessages, so it must not be kept across a
// change of that list.
const TMessageRow* TEMailSenderModel::CurrentMessage() const {
    return fCurrent >= 0 && fCurrent < fMessages.size() ? &fMessages[fCurrent] : nullptr;
}

QStringList TEMailSenderModel::CurrentFiles() const {
    QStringList files;
    if (const TMessageRow* message = CurrentMessage())
        for (const TAttachmentRow& row : fAttachments)
            if (row.VergiNo == message->VergiNo)
                files << row.DosyaAdi;
    return files;
}

QString TEMailSenderModel::NavigatorText() const {
    // Position 1 of three messages reads "2 / 3"; without messages fCurrent is -1 and the text is
    // "0 / 0".
    return QStringLiteral("%1 / %2").arg(fCurrent + 1).arg(fMessages.size());
}

QStringList TEMailSenderModel::AccountNames() const {
    const TClientDataSet& emails = fStores.ClientDataSetEMails;
    QStringList names;
    if (emails.Active())
        for (int row = 0; row < emails.RecordCount(); ++row)
            names << emails.ValueAt(row, kHesapAdi).toString();
    names.sort(Qt::CaseInsensitive);
    return names;
}

void TEMailSenderModel::selectDefaultAccount() {
    TClientDataSet& emails = fStores.ClientDataSetEMails;
    fAccountName.clear();
    if (!emails.Active() || emails.IsEmpty())
        return;
    // The first account stays current when none carries the default tick.
    emails.First();
    for (int row = 0; row < emails.RecordCount(); ++row) {
        if (emails.ValueAt(row, kVarSayilan).toBool()) {
            emails.MoveTo(row);
            break;
        }
    }
    fAccountName = emails.AsString(kHesapAdi);
}

// Locate() moves the store's cursor, and the composing code reads the account from there; an
// unknown name leaves both cursor and selection as they were.
void TEMailSenderModel::SelectAccount(const QString& name) {
    TClientDataSet& emails = fStores.ClientDataSetEMails;
    if (!emails.Active() || !emails.Locate(kHesapAdi, name))
        return;
    fAccountName = name;
    rebuild();
}

void TEMailSenderModel::AccountsEdited() {
    TClientDataSet& emails = fStores.ClientDataSetEMails;
    // Editing may have moved the cursor, closed the store or removed the account. The selected
    // name is looked up again, and the default account takes over if it is gone.
    if (!emails.Active() || fAccountName.isEmpty() || !emails.Locate(kHesapAdi, fAccountName))
        selectDefaultAccount();
    rebuild();
}

void TEMailSenderModel::buildBody(int message) {
    TMessageRow& row = fMessages[message];
    const TClientDataSet& emails = fStores.ClientDataSetEMails;
    TTemplateValues values;
    values.Unvan = row.Unvan;
    if (emails.Active() && !emails.IsEmpty()) {
        values.Kurulus = emails.AsString(QStringLiteral("Kurulus"));
        values.AdSoyAd = emails.AsString(QStringLiteral("AdSoyAd"));
    }
    QList<TTemplateFile> files;
    for (const TAttachmentRow& attachment : fAttachments)
        if (attachment.VergiNo == row.VergiNo)
            files.append(TTemplateFile{attachment.Diger, attachment.DosyaAdi, attachment.Beyanname, attachment.Donem,
                          attachment.Tur});
    // When composing fails the row keeps its previous body.
    if (const auto body = BuildMessageBody(TemplatePath(), WorkPath(), values, files))
        row.Ileti = *body;
}

// Only the current message is recomposed. The others keep their old body until they become
// current, which is why PrepareMessage() rebuilds again before sending.
void TEMailSenderModel::rebuild() {
    if (fAccountName.isEmpty())
        selectDefaultAccount();
    fAddresses.clear();
    if (const TMessageRow* message = CurrentMessage()) {
        fAddresses = collectAddresses(message->VergiNo);
        buildBody(fCurrent);
    }
    emit Changed();
}

void TEMailSenderModel::moveTo(int message) {
    fCurrent = message;
    rebuild();
}

void TEMailSenderModel::SetUnvan(const QString& unvan) {
    // The comparison also stops a listener of Changed() that writes the same title back from
    // starting another rebuild.
    if (fCurrent < 0 || fMessages[fCurrent].Unvan == unvan)
        return;
    fMessages[fCurrent].Unvan = unvan;
    rebuild();
}

// Needs no rebuild, because the address is not among the values the body is composed from.
void TEMailSenderModel::SetEPosta(const QString& address) {
    if (fCurrent >= 0)
        fMessages[fCurrent].EPosta = address;
}

void TEMailSenderModel::AddFiles(const QStringList& paths) {
    const TMessageRow* message = CurrentMessage();
    if (!message || paths.isEmpty())
        return;
    const QString vergiNo = message->VergiNo;
    for (const QString& path : paths) {
        // Duplicates are judged per taxpayer, so the same path may still be attached to another
        // taxpayer's message.
        const bool attached = std::any_of(fAttachments.begin(), fAttachments.end(), [&](const TAttachmentRow& row) {
            return row.VergiNo == vergiNo && row.DosyaAdi == path;
        });
        if (!attached && !path.isEmpty())
            fAttachments.append(TAttachmentRow{vergiNo, true, path, {}, {}, {}});
    }
    rebuild();
}

void TEMailSenderModel::RemoveFile(const QString& path) {
    const TMessageRow* message = CurrentMessage();
    if (!message)
        return;
    for (int i = 0; i < fAttachments.size(); ++i) {
        if (fAttachments[i].VergiNo == message->VergiNo && fAttachments[i].DosyaAdi == path) {
            fAttachments.removeAt(i);
            rebuild();
            // Returns straight after the removal: only the first match goes, and the loop does not
            // continue over the shortened list.
            return;
        }
    }
}

// Blocked while sending, because fCurrent then marks the message being sent.
bool TEMailSenderModel::CanNavigateBack() const {
    return fMessages.size() >= 2 && !fSending && fCurrent > 0;
}

bool TEMailSenderModel::CanNavigateForward() const {
    return fMessages.size() >= 2 && !fSending && fCurrent < fMessages.size() - 1;
}

void TEMailSenderModel::NavigateFirst() {
    if (CanNavigateBack())
        moveTo(0);
}

void TEMailSenderModel::NavigatePrior() {
    if (CanNavigateBack())
        moveTo(fCurrent - 1);
}

void TEMailSenderModel::NavigateNext() {
    if (CanNavigateForward())
        moveTo(fCurrent + 1);
}

void TEMailSenderModel::NavigateLast() {
    if (CanNavigateForward())
        moveTo(static_cast<int>(fMessages.size()) - 1);
}

// Besides checking, it makes the chosen account the store's current record, from which
// SendingStarted() and PrepareMessage() read.
TEMailSenderModel::TSendCheck TEMailSenderModel::CheckBeforeSending(const QString& accountText) {
    using namespace mail_texts;
    if (accountText.isEmpty()) {
        ShowWarning(text(HintSenderAccount), QString(), kWarningCountDown);
        return TSendCheck::NoAccount;
    }
    if (Subject.isEmpty()) {
        ShowWarning(text(EmptySubject), QString(), kWarningCountDown);
        return TSendCheck::NoSubject;
    }
    TClientDataSet& emails = fStores.ClientDataSetEMails;
    if (!emails.Active() || !emails.Locate(kHesapAdi, accountText))
        return TSendCheck::UnknownAccount;
    fAccountName = accountText;
    return TSendCheck::Ok;
}

bool TEMailSenderModel::Send(const QString& accountText) {
    if (!CanSend() || CheckBeforeSending(accountText) != TSendCheck::Ok)
        return false;
    // Cleared before the start; SendingError() sets it, and it is read after the wait to tell
    // success from failure.
    fCloseIt = false;
    StartAndWait(new TThreadSendEMails(*this));
    if (fCloseIt)
        return false;
    ShowInformation(text(mail_texts::SendingSucceeded), QString(), kWarningCountDown);
    return true;
}

SmtpAccount TEMailSenderModel::SendingStarted() {
    fSending = true;
    // Remembers the message on display, since sending moves fCurrent through the list.
    fBookMark = fCurrent;
    emit SendingChanged();
    return SenderSmtpAccount(fStores.ClientDataSetEMails);
}

void TEMailSenderModel::SendingConnected() {
    // Sending begins at the first message, whichever one was on display.
    moveTo(0);
}

// Gives no message in two cases: without a current row, where *error is left untouched, and with
// an unreadable attachment, where *error names the file. The pointer must not be null. Progress is
// reported as "1/3" for the first of three.
std::optional<TMailMessage> TEMailSenderModel::PrepareMessage(QString* error) {
    // Applies the account and attachments as they are now, since a message not visited lately may
    // hold an older body.
    rebuild();
    emit Progress(QStringLiteral("%1/%2").arg(fCurrent + 1).arg(fMessages.size()));
    const TMessageRow* row = CurrentMessage();
    if (!row)
        return std::nullopt;
    const TClientDataSet& emails = fStores.ClientDataSetEMails;
    TMailMessage message;
    message.From = {emails.AsString(QStringLiteral("AdSoyAd")), emails.AsString(QStringLiteral("EPostaAdr"))};
    message.Organization = emails.AsString(QStringLiteral("Kurulus"));
    message.Subject = Subject;
    message.To = {{row->Unvan, row->EPosta}};
    message.HtmlBody = row->Ileti;
    // ISO-8859-9 is the Latin alphabet with the Turkish letters.
    message.Charset = "ISO-8859-9";
    for (const TAttachmentRow& attachment : fAttachments) {
        if (attachment.VergiNo != row->VergiNo)
            continue;
        // The composer leaves out a file that is not there; a taxpayer must not get a message
        // without the declaration it announces.
        QFile file(attachment.DosyaAdi);
        // Opening the file tests that it can be read; only its path goes into the message, and the
        // handle closes at the end of each pass.
        if (!QFileInfo(attachment.DosyaAdi).isFile() || !file.open(QIODevice::ReadOnly)) {
            *error = framework_texts::MailAttachmentUnreadable().replace(u'|', attachment.DosyaAdi);
            return std::nullopt;
        }
        message.Attachments << attachment.DosyaAdi;
    }
    return message;
}

// Stays on the last message: with three, fCurrent goes 0, 1, 2 and then remains 2, so the index
// alone does not show that all are sent. The body is left to the next PrepareMessage().
void TEMailSenderModel::MessageSent() {
    if (fCurrent + 1 < fMessages.size())
        ++fCurrent;
}

void TEMailSenderModel::SendingError(const QString& reason) {
    fCloseIt = true;
    ShowError(text(mail_texts::SendingFailed), reason);
}

// Has to run after a failure as well, because navigation stays blocked until fSending is cleared.
// The position is restored before rebuild(), so Changed() shows the message that was on display
// before.
void TEMailSenderModel::SendingFinished() {
    fSending = false;
    fCurrent = fBookMark;
    emit SendingChanged();
    rebuild();
}

} // namespace telvaran
