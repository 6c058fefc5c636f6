/*
 * Carries assistance frames over one TCP socket. Arriving bytes go from the socket into the
 * decoder, and each complete text goes to OnMessage while the shared gate is held, so a connection
 * on the same gate waits with its own messages. When the gate is released, the connections read on
 * through a queued call. Each closing or reopening raises fGeneration, by which a running read
 * loop notices that its connection has gone.
 */
#include "vendorlink/AssistanceConnection.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace telvaran {

// The flag falls before the signal, so a slot called directly already finds the gate open.
void AssistanceReadGate::Leave() {
    fBusy = false;
    emit Released();
}

AssistanceConnection::AssistanceConnection(AssistanceReadGate& gate, QObject* parent)
    : QObject(parent), fGate(gate), fSocket(new QTcpSocket(this)), fReadTimeOut(new QTimer(this)) {
    // ReadAvailable starts it again on each pass that leaves a partial frame, so it measures the
    // silence since the last read, not the time a whole frame takes. If it runs out while the gate
    // is busy nothing is dropped; the read after the release starts it again if a frame is still
    // unfinished.
    fReadTimeOut->setSingleShot(true);
    fReadTimeOut->setInterval(DefaultReadTimeOutMs);
    connect(fReadTimeOut, &QTimer::timeout, this, [this] {
        // The rest of a frame never came: the stream cannot be trusted any more.
        if (fDecoder.HasPartial() && !fGate.Busy())
            Drop();
    });
    connect(fSocket, &QTcpSocket::connected, this, [this] {
        fWasConnected = true;
        emit Connected();
    });
    connect(fSocket, &QTcpSocket::errorOccurred, this, [this] {
        // Errors after a successful connect are not failed attempts; a connection lost that way is
        // reported by Disconnected.
        if (!fWasConnected)
            emit ConnectFailed();
    });
    connect(fSocket, &QTcpSocket::disconnected, this, [this] {
        fReadTimeOut->stop();
        fDecoder.Clear();
        emit Disconnected();
    });
    connect(fSocket, &QTcpSocket::readyRead, this, &AssistanceConnection::ReadAvailable);
    // What arrived while another message was handled is read once that handling has ended.
    connect(&fGate, &AssistanceReadGate::Released, this, &AssistanceConnection::ReadAvailable, Qt::QueuedConnection);
}

void AssistanceConnection::ConnectTo(const QString& host, quint16 port) {
    ++fGeneration;
    fSocket->abort();
    fDecoder.Clear();
    fReadTimeOut->stop();
    fWasConnected = false;
    if (host.trimmed().isEmpty())
        return;
    fSocket->connectToHost(host.trimmed(), port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
}

bool AssistanceConnection::IsConnected() const { return fSocket->state() == QAbstractSocket::ConnectedState; }

bool AssistanceConnection::IsConnecting() const {
    const auto state = fSocket->state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

bool AssistanceConnection::Send(const QString& text) { return Write(EncodeAssistanceFrame(text)); }

bool AssistanceConnection::SendKeepAlive() { return Write(AssistanceKeepAliveFrame()); }

bool AssistanceConnection::Write(const QByteArray& frame) {
    if (!IsConnected())
        return false;
    // One write per frame, so length and text leave together.
    if (fSocket->write(frame) != frame.size())
        return false;
    fSocket->flush();
    return true;
}

void AssistanceConnection::Disconnect() {
    ++fGeneration;
    fReadTimeOut->stop();
    if (fSocket->state() == QAbstractSocket::UnconnectedState)
        return;
    if (IsConnected()) {
        // Closing lets written data leave first, whereas an attempt that never connected has
        // nothing to send and is simply aborted.
        fSocket->flush();
        fSocket->disconnectFromHost();
    } else {
        fSocket->abort();
    }
    fDecoder.Clear();
}

void AssistanceConnection::SetReadTimeOut(int ms) { fReadTimeOut->setInterval(ms); }

void AssistanceConnection::Drop() {
    ++fGeneration;
    fReadTimeOut->stop();
    fSocket->abort();
    fDecoder.Clear();
}

void AssistanceConnection::ReadAvailable() {
    // The handler may delete this connection or the gate, so both are watched before anything of
    // them is touched again.
    QPointer<AssistanceConnection> alive(this);
    QPointer<AssistanceReadGate> gate(&fGate);
    const unsigned generation = fGeneration;
    while (!fGate.Busy()) {
        if (fSocket->bytesAvailable() > 0)
            fDecoder.Append(fSocket->readAll());
        // Asked even when the socket had nothing new, since complete frames may still wait in the
        // decoder from an earlier read.
        const std::optional<QString> text = fDecoder.Next();
        if (fDecoder.Broken()) {
            Drop();
            return;
        }
        if (fDecoder.HasPartial())
            fReadTimeOut->start();
        else
            fReadTimeOut->stop();
        if (!text)
            return;
        // Without a handler the text is discarded and the loop goes on to the next frame.
        if (!OnMessage)
            continue;
        fGate.Enter();
        OnMessage(*text);
        // Released even if this connection was deleted, because the others on the gate would
        // otherwise wait forever.
        if (gate)
            gate->Leave();
        // Closed or reopened by the handler: what was read belongs to the connection that went.
        if (!alive || fGeneration != generation)
            return;
    }
}

} // namespace telvaran
