#pragma once

// The file transfers of one chat: a queue of uploads and downloads worked off by one worker at a
// time on the transfer server (FTP, active mode). Under the login folder the server keeps one folder
// per sender, named by its GUID with braces: uploads go into the installation's own folder (created
// when missing), downloads come from the assistant's folder into the local downloads folder.
#include "framework/FtpClient.h"
#include "framework/Threads.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace telvaran {

struct InstallConfig;

// The transfer server of Telvaran.Conf as the chats use it: active mode.
FtpSettings ChatTransferServer(const InstallConfig& Config);
// "DownLoads" beside the program.
QString ChatDownloadsFolder();

// The name a file is stored under on the server and in the downloads folder: the part after the
// last "/", "\" or ":", its Turkish letters folded to ASCII. Empty when nothing usable is left
// (".", "..", control characters), and such an entry is refused.
QString ChatStoredName(const QString& PathOrName);

// What the chat's queue and its worker share; the worker keeps it alive when the chat is gone first.
struct ChatTransferState {
    std::mutex Lock;
    // "0" + local path = upload, "1" + file name = download (guarded by Lock).
    QStringList FileList;
    // A worker is taking entries (guarded by Lock): a new entry joins its queue.
    bool WorkerActive = false;
    // A transfer is in progress.
    std::atomic<bool> Working{false};
    // The user stopped the running transfer; the worker clears it once that entry is dealt with.
    std::atomic<bool> Aborted{false};
    // The chat is going away: the worker stops as soon as it can.
    std::atomic<bool> Closing{false};
};

class TThreadGetPutFiles;

// One per chat, on the main thread; every signal arrives there.
class ChatTransfers : public QObject {
    Q_OBJECT

public:
    // AssistGuid names the assistant's folder (downloads), InstallationGuid the installation's own
    // folder (uploads), both as GUID text with braces.
    ChatTransfers(QString AssistGuid, QString InstallationGuid, FtpSettings Settings,
                  QString DownloadsFolder = ChatDownloadsFolder(), QObject* Parent = nullptr);
    // Stops a running worker and waits for it a bounded time; never hangs.
    ~ChatTransfers() override;

    void QueueUpload(const QString& LocalPath);
    void QueueDownload(const QString& FileName);
    // Starts the worker unless one runs; a running worker takes the new entries too.
    void GetPutFiles();
    // Stops the running transfer (the progress panel's abort button).
    void Abort();

    // A worker is taking entries.
    bool Running() const;
    // A transfer is in progress.
    bool Working() const { return fState->Working.load(); }
    // The entries still waiting (the one being worked on included).
    QStringList FileList() const;

    const QString& AssistGuid() const { return fAssistGuid; }
    const QString& DownloadsFolder() const { return fDownloadsFolder; }

signals:
    // The progress panel: shown for each transfer with its maximum (bytes) and text (the stored name).
    void ProgressShown(qint64 Max, const QString& Text);
    void ProgressChanged(qint64 Done);
    void ProgressHidden();
    // A local file is on the server (sent now, or there already with the same size and time); the
    // window appends the path with the customer's name.
    void Uploaded(const QString& LocalPath);
    // A file arrived in the downloads folder; the window appends the path as a link.
    void Downloaded(const QString& LocalPath);
    // The assistant is to be told about the stored file ("SendFileToAssist" on the window's connection).
    void SendFileToAssist(const QString& StoredName);
    // An entry could not be transferred: the Turkish text for the chat's warning line.
    void TransferFailed(const QString& Message);
    // The worker ended (the queue is empty, or the server could not be reached and the queue waits).
    void Finished();

private:
    void WorkerEnded();

    QString fAssistGuid;
    QString fInstallationGuid;
    FtpSettings fSettings;
    QString fDownloadsFolder;
    std::shared_ptr<ChatTransferState> fState;
    QPointer<TThreadGetPutFiles> ThreadGetPutFiles;
};

// The worker of one chat: connects, takes the queue's entries until it is empty, disconnects.
// Registered with TThreadMgr; reports through queued signals to the thread that made it.
class TThreadGetPutFiles : public TThreadEx {
    Q_OBJECT

public:
    struct Setup {
        QString AssistGuid;
        QString InstallationGuid;
        FtpSettings Settings;
        QString DownloadsFolder;
    };
    TThreadGetPutFiles(Setup Work, std::shared_ptr<ChatTransferState> State);

signals:
    void ProgressShown(qint64 Max, const QString& Text);
    void ProgressChanged(qint64 Done);
    void ProgressHidden();
    void Uploaded(const QString& LocalPath);
    void Downloaded(const QString& LocalPath);
    void SendFileToAssist(const QString& StoredName);
    void TransferFailed(const QString& Message);
    void Ended();

protected:
    void Execute() override;

private:
    enum class Outcome { Done, Failed, Aborted };
    bool Stopping() const;
    bool NextEntry(QString& Entry);
    void DropEntry();
    std::optional<std::vector<FtpEntry>> EnterFolder(FtpClient& Ftp, const QString& Folder, bool Create);
    Outcome Upload(FtpClient& Ftp, const QString& LocalPath);
    Outcome Download(FtpClient& Ftp, const QString& FileName);
    bool Transfer(FtpClient& Ftp, qint64 Max, const QString& Text, const std::function<bool()>& Run);
    void OnProgress(int64_t Done);

    Setup fWork;
    std::shared_ptr<ChatTransferState> fState;
    std::atomic<bool> fInTransfer{false};
    std::atomic<bool> fCleaningUp{false};
    qint64 fMax = 0;
    qint64 fShown = -1;
};

} // namespace telvaran
