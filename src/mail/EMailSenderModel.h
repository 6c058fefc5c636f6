#pragma once

// The bulk sender's data without its window: one message per taxpayer built from the file
// manager's ticked rows, the attachments of each, the account to send from, and the sending run on
// TThreadSendEMails. The window shows what this reports (Changed, SendingChanged) and calls the
// routines named after its controls.
#include "framework/MailMessage.h"
#include "framework/SmtpSender.h"
#include "mail/SenderFiles.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace telvaran {

class TDataModuleStores;

struct TMessageRow {
    QString VergiNo;
    QString Unvan; // the recipient's title: display name and "@Unvan@"
    QString EPosta;
    QString Ileti; // the HTML body
};

struct TAttachmentRow {
    QString VergiNo;
    bool Diger = false; // added by the user, not a declaration of the selection
    QString DosyaAdi;   // full path
    QString Beyanname;
    QString Donem;
    QString Tur; // type text
};

// The mail-account store's key: the user code, wrapped in "@" when a source file came with it.
QString SenderStoreKey(const QString& userCode, const QString& sourceFile);

// The accounts in the mail-account store of the key (opened, counted, closed).
int CountEMailAccounts(TDataModuleStores& stores, const QString& key);

class TEMailSenderModel : public QObject {
    Q_OBJECT

public:
    // files: the file manager's list while that window exists (its ticks are cleared as rows are
    // taken); null for the sender's own, empty list.
    TEMailSenderModel(TDataModuleStores& stores, QString storeKey, TSenderFileList* files = nullptr,
                      QObject* parent = nullptr);
    // Closes (saves) the mail-account store and deletes the work file.
    ~TEMailSenderModel() override;

    QString TemplatePath() const;
    QString WorkPath() const;
    TSenderFileList& Files() { return *fFiles; }
    TDataModuleStores& Stores() { return fStores; }
    const QString& StoreKey() const { return fKey; }

    // Opens the account store and prepares the messages; once (later calls do nothing). Warns when
    // no taxpayer, or not every taxpayer, has an address.
    void BuildMessageList();

    const QList<TMessageRow>& Messages() const { return fMessages; }
    const QList<TAttachmentRow>& Attachments() const { return fAttachments; }
    int Current() const { return fCurrent; } // -1 without messages
    const TMessageRow* CurrentMessage() const;
    // The recipient box: the taxpayer's addresses in the firm store.
    const QStringList& Addresses() const { return fAddresses; }
    // The attachment list: the paths of the current taxpayer's files, in row order.
    QStringList CurrentFiles() const;
    // "<row> / <count>", "0 / 0" without messages.
    QString NavigatorText() const;

    // The account box: the store's account names, sorted; the one chosen (empty: none).
    QStringList AccountNames() const;
    const QString& AccountName() const { return fAccountName; }
    // Makes the named account current and rebuilds the message.
    void SelectAccount(const QString& name);
    // After the account manager ran on the open store: the chosen account again (or the default
    // when it is gone) and the message rebuilt. No message is added.
    void AccountsEdited();

    QString Subject;
    void SetUnvan(const QString& unvan);
    void SetEPosta(const QString& address);
    // Each path becomes an other file of the current taxpayer unless it is attached already.
    void AddFiles(const QStringList& paths);
    // Removes the current taxpayer's first file with that path.
    void RemoveFile(const QString& path);

    void NavigateFirst();
    void NavigatePrior();
    void NavigateNext();
    void NavigateLast();
    bool CanNavigateBack() const;    // "|<" and "<"
    bool CanNavigateForward() const; // ">" and ">|"

    bool Sending() const { return fSending; }
    bool CanSend() const { return !fMessages.isEmpty() && !fSending; }
    // True when an error ended the last sending.
    bool CloseIt() const { return fCloseIt; }
    // "F9: Gönder". The checks first (a warning and false, nothing sent, when the account or
    // subject is missing; FocusAccount/FocusSubject tell the window where to go); then all
    // messages go out on the worker while events are served. True when every message went; false
    // after the error dialog.
    enum class TSendCheck { Ok, NoAccount, NoSubject, UnknownAccount };
    TSendCheck CheckBeforeSending(const QString& accountText);
    bool Send(const QString& accountText);

    // The worker's notifications; each runs on this object's thread while the worker waits.
    SmtpAccount SendingStarted();
    void SendingConnected();
    std::optional<TMailMessage> PrepareMessage(QString* error);
    void MessageSent();
    void SendingError(const QString& reason);
    void SendingFinished();

signals:
    // The current message, its lists, the account or the navigation changed.
    void Changed();
    void SendingChanged();
    // The progress text while sending: "<row>/<count>".
    void Progress(const QString& text);

private:
    QStringList collectAddresses(const QString& vergiNo) const;
    void takeFile(const TSenderFile& file, int& withoutAddress);
    int messageIndex(const QString& vergiNo) const;
    void selectDefaultAccount();
    void buildBody(int message);
    void rebuild(); // the current message with the view
    void moveTo(int message);

    TDataModuleStores& fStores;
    const QString fKey;
    TSenderFileList fOwnFiles;
    TSenderFileList* fFiles;
    QList<TMessageRow> fMessages;
    QList<TAttachmentRow> fAttachments;
    int fCurrent = -1;
    QStringList fAddresses;
    QString fAccountName;
    bool fBuilt = false;
    bool fSending = false;
    bool fCloseIt = false;
    int fBookMark = -1;
};

} // namespace telvaran
