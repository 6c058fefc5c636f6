#pragma once

// One chat of the remote-assistance window: the assistant it is with, the lines added to its
// history and its file transfers.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace telvaran {

// The transfers of one chat (uploads into the installation's folder on the transfer server,
// downloads from the assistant's folder), worked off one at a time by one worker.
class ChatTransferPort {
public:
    virtual ~ChatTransferPort() = default;
    virtual void QueueUpload(const QString& localPath) = 0;
    virtual void QueueDownload(const QString& fileName) = 0;
    // Starts the worker unless it runs; a running one takes the new entries too.
    virtual void GetPutFiles() = 0;
    // A transfer is in progress (the worker has started and not finished).
    virtual bool Running() const = 0;
    // The user's abort: the running transfer stops and what it left behind is removed.
    virtual void Abort() = 0;
};

// One line of a chat's history.
struct ChatLine {
    enum KindOf { Message, Warning };
    KindOf Kind = Message;
    QString Name; // who wrote it (messages)
    QString Date; // as shown (messages)
    QString Text; // rich text (HTML) or plain text; for a link, the local path
    bool IsLink = false;
};

class RemoteChat : public QObject {
    Q_OBJECT

public:
    RemoteChat(QString assistGuid, QString assistName, QObject* parent = nullptr);
    ~RemoteChat() override;

    const QString Assist_GUId;
    const QString Assist_Name;

    bool HistoryEmpty() const { return fLines == 0; }
    // Something was added while the chat was not the one shown.
    bool Highlighted() const { return fHighlighted; }
    void SetHighlighted(bool on);
    void Add(const ChatLine& line);

    // The chat's transfers; none until the window gives it some.
    ChatTransferPort* Transfer() const { return fTransfer.get(); }
    void SetTransfer(std::unique_ptr<ChatTransferPort> transfer);
    bool TransferRunning() const { return fTransfer && fTransfer->Running(); }

signals:
    void LineAdded(const telvaran::ChatLine& line);
    void HighlightChanged(bool on);

private:
    int fLines = 0;
    bool fHighlighted = false;
    std::unique_ptr<ChatTransferPort> fTransfer;
};

} // namespace telvaran
