#include "core/ProcessMessages.h"

#include "framework/StringConversions.h"
#include "platform/CopyData.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <string_view>

namespace telvaran {

namespace {

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

struct ProcessMessageReply::State {
    QPointer<QLocalSocket> socket;
    bool sent = false;

    explicit State(QLocalSocket* to) : socket(to) {}
    ~State() { answer(0); }

    void answer(int result) {
        if (sent)
            return;
        sent = true;
        if (!socket)
            return; // the sender has gone
        const std::string bytes = CopyData::encodeResult(result);
        socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket->flush(); // the program may end right after this answer (code 0)
        socket->disconnectFromServer();
    }
};

void ProcessMessageReply::send(int result) const {
    if (fState)
        fState->answer(result);
}

bool ProcessMessageReply::sent() const {
    return fState && fState->sent;
}

ProcessMessageServer::ProcessMessageServer(ProcessMessageHandler& handler, QObject* parent)
    : QObject(parent), fHandler(handler), fServer(new QLocalServer(this)) {
    fServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(fServer, &QLocalServer::newConnection, this, &ProcessMessageServer::acceptConnections);
}

ProcessMessageServer::~ProcessMessageServer() {
    close();
}

bool ProcessMessageServer::listen() {
    close();
    const QString path = socketPath();
    if (path.isEmpty()) {
        fError = QStringLiteral("run-time folder unusable");
        return false;
    }
    // A socket file left by a copy that crashed would make listen() fail; the caller holds the
    // single-instance lock, so no live window is behind it.
    QLocalServer::removeServer(path);
    if (!fServer->listen(path)) {
        fError = fServer->errorString();
        return false;
    }
    fError.clear();
    return true;
}

void ProcessMessageServer::close() {
    if (fServer->isListening())
        fServer->close(); // also removes the socket file
}

bool ProcessMessageServer::isListening() const {
    return fServer->isListening();
}

QString ProcessMessageServer::socketPath() const {
    return QString::fromStdString(CopyDataSocketPath());
}

QString ProcessMessageServer::errorString() const {
    return fError;
}

void ProcessMessageServer::acceptConnections() {
    while (QLocalSocket* socket = fServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // One message per connection, gathered over as many reads as it takes.
        auto buffer = std::make_shared<QByteArray>();
        auto taken = std::make_shared<bool>(false);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer, taken] {
            if (*taken) {
                socket->readAll(); // anything after the message is not ours to read
                return;
            }
            buffer->append(socket->readAll());
            if (buffer->size() < qsizetype(CopyData::HeaderSize))
                return;
            const auto header = CopyData::decodeHeader(view(buffer->left(CopyData::HeaderSize)));
            if (header->cbData > CopyData::MaxDataSize) {
                *taken = true;
                socket->abort();
                socket->deleteLater();
                return;
            }
            if (buffer->size() < qsizetype(CopyData::HeaderSize + header->cbData))
                return;
            *taken = true;
            dispatch(socket, header->code, buffer->mid(CopyData::HeaderSize, header->cbData));
        });
    }
}

void ProcessMessageServer::dispatch(QLocalSocket* socket, quint32 code, const QByteArray& data) {
    // The socket may be gone by the time a handler returns (it may run a nested event loop), so only the
    // reply refers to it from here on.
    const ProcessMessageReply reply(std::make_shared<ProcessMessageReply::State>(socket));
    switch (code & 0xFF) { // senders have always been read by the low byte only
    case CopyData::Close:
        fHandler.closeWithoutAsking();
        break;
    case CopyData::ShowWait:
    case CopyData::WaitHeader:
    case CopyData::WaitInfo:
    case CopyData::WaitPosition:
    case CopyData::WaitMaximum:
        // A record shorter than its layout is not from one of our senders: nothing to read, answered 0.
        if (const auto record = WaitRecord::decode(view(data))) {
            switch (code & 0xFF) {
            case CopyData::ShowWait:
                fHandler.showWaitWindow(qstr(record->Header), qstr(record->Information));
                break;
            case CopyData::WaitHeader:
                fHandler.setWaitHeader(qstr(record->Header));
                break;
            case CopyData::WaitInfo:
                fHandler.setWaitInformation(qstr(record->Information));
                break;
            case CopyData::WaitPosition:
                fHandler.setWaitPosition(record->Position);
                break;
            default:
                fHandler.setWaitMaximum(record->Maximum);
                break;
            }
        }
        break;
    case CopyData::CloseWait:
        fHandler.closeWaitWindow();
        break;
    case CopyData::Run:
        if (const auto record = RunRecord::decode(view(data))) {
            fHandler.runRequest({qstr(record->TerminalNo), qstr(record->Folder), record->Wait}, reply);
            if (record->Wait)
                return; // answered by the handler, or 0 when its last reference goes
        }
        break;
    case CopyData::NetworkExit:
        fHandler.networkExit();
        break;
    default:
        break;
    }
    reply.send(0);
}

} // namespace telvaran
