#pragma once

// One TCP connection of the assistance server link: frames out in one write each, frames in as
// they arrive, one message handled at a time on the main thread.
#include "vendorlink/AssistanceFrame.h"

#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;
class QTimer;

namespace telvaran {

// Shared by the connections one reader serves: while a message of any of them is being handled
// (a message box may wait in a nested event loop), none of them hands on the next one.
class AssistanceReadGate : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    bool Busy() const { return fBusy; }
    void Enter() { fBusy = true; }
    void Leave();

signals:
    // Handling ended; the connections look at what arrived meanwhile.
    void Released();

private:
    bool fBusy = false;
};

class AssistanceConnection : public QObject {
    Q_OBJECT

public:
    // How long the rest of a begun frame may keep us waiting before the connection is given up.
    static constexpr int DefaultReadTimeOutMs = 20000;

    AssistanceConnection(AssistanceReadGate& gate, QObject* parent = nullptr);

    // Each incoming message text, on the main thread; the next one waits until this returns.
    std::function<void(const QString& text)> OnMessage;

    // Starts connecting (IPv4); a connection or attempt still open is dropped first. An empty host
    // connects nowhere.
    void ConnectTo(const QString& host, quint16 port);
    bool IsConnected() const;
    bool IsConnecting() const;
    // Sends one frame when connected; false otherwise or when it could not be written.
    bool Send(const QString& text);
    bool SendKeepAlive();
    // Hands what was written to the system and closes.
    void Disconnect();
    void SetReadTimeOut(int ms);
    // Bytes read of a frame not yet complete.
    qsizetype PendingBytes() const { return fDecoder.PendingBytes(); }

signals:
    void Connected();
    // An attempt of ConnectTo did not connect.
    void ConnectFailed();
    void Disconnected();

private:
    bool Write(const QByteArray& frame);
    void ReadAvailable();
    void Drop();

    AssistanceReadGate& fGate;
    QTcpSocket* fSocket = nullptr;
    QTimer* fReadTimeOut = nullptr;
    AssistanceFrameDecoder fDecoder;
    bool fWasConnected = false;
    unsigned fGeneration = 0; // counts closings, so a handler that closes ends the reading
};

} // namespace telvaran
