#pragma once

// A stand-in for the vendor's assistance server on loopback: accepts connections on a port of its
// own, records every frame it receives (keep-alives counted apart), sends any frame or raw bytes,
// and drops connections. It runs on the test's event loop; its frame reading is written apart from
// the program's so a fault in one is not hidden by the same fault in the other.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <functional>
#include <memory>
#include <vector>

namespace telvaran::test {

class AssistanceTestServer : public QObject {
public:
    struct Peer {
        QPointer<QTcpSocket> Socket;
        QByteArray Pending;
        QStringList Texts;
        int KeepAlives = 0;
        bool Closed = false;
    };

    AssistanceTestServer() : AssistanceTestServer(NoListen{}) { Listen(0); }

private:
    struct NoListen {};
    void Listen(quint16 port) { fServer.listen(QHostAddress::LocalHost, port); }
    explicit AssistanceTestServer(NoListen) {
        QObject::connect(&fServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = fServer.nextPendingConnection()) {
                auto peer = std::make_shared<Peer>();
                peer->Socket = socket;
                fPeers.push_back(peer);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, peer] { Read(*peer); });
                QObject::connect(socket, &QTcpSocket::disconnected, this, [peer] { peer->Closed = true; });
            }
        });
    }

public:
    // Listens on a port of its own, or on the one given (0: any).
    explicit AssistanceTestServer(quint16 port) : AssistanceTestServer(NoListen{}) { Listen(port); }

    // Each text as it arrives, with the index of its connection (after it was recorded).
    std::function<void(int connection, const QString& text)> OnText;

    bool IsListening() const { return fServer.isListening(); }
    quint16 Port() const { return fServer.serverPort(); }
    // Stops accepting (a server that is down); open connections stay.
    void StopListening() { fServer.close(); }

    int Connections() const { return static_cast<int>(fPeers.size()); }
    int OpenConnections() const {
        int open = 0;
        for (const auto& peer : fPeers)
            open += peer->Closed ? 0 : 1;
        return open;
    }
    const Peer& At(int index) const { return *fPeers.at(static_cast<std::size_t>(index)); }
    const Peer& Last() const { return *fPeers.back(); }
    // Every text received, over all connections, in order of connection.
    QStringList AllTexts() const {
        QStringList texts;
        for (const auto& peer : fPeers)
            texts += peer->Texts;
        return texts;
    }

    static QByteArray Frame(const QString& text) {
        QByteArray frame = Length(static_cast<qint32>(text.size() * 2));
        for (QChar c : text) {
            frame.append(static_cast<char>(c.unicode() & 0xFF));
            frame.append(static_cast<char>(c.unicode() >> 8));
        }
        return frame;
    }
    static QByteArray Length(qint32 length) {
        QByteArray bytes(4, '\0');
        qToBigEndian<qint32>(length, bytes.data());
        return bytes;
    }

    // On the newest connection unless told which.
    void Send(const QString& text, int index = -1) { SendRaw(Frame(text), index); }
    void SendRaw(const QByteArray& bytes, int index = -1) {
        QTcpSocket* socket = PeerAt(index).Socket;
        if (socket) {
            socket->write(bytes);
            socket->flush();
        }
    }
    void Drop(int index = -1) {
        if (QTcpSocket* socket = PeerAt(index).Socket)
            socket->abort();
        PeerAt(index).Closed = true;
    }

private:
    int IndexOf(const Peer& peer) const {
        for (std::size_t i = 0; i < fPeers.size(); ++i)
            if (fPeers[i].get() == &peer)
                return static_cast<int>(i);
        return -1;
    }
    Peer& PeerAt(int index) {
        return index < 0 ? *fPeers.back() : *fPeers.at(static_cast<std::size_t>(index));
    }
    void Read(Peer& peer) {
        peer.Pending += peer.Socket->readAll();
        while (peer.Pending.size() >= 4) {
            const qint32 length = qFromBigEndian<qint32>(peer.Pending.constData());
            if (length < 0 || peer.Pending.size() < 4 + length)
                return;
            if (length == 0) {
                ++peer.KeepAlives;
            } else {
                peer.Texts << QString::fromUtf16(reinterpret_cast<const char16_t*>(peer.Pending.constData() + 4),
                                                 length / 2);
                if (OnText)
                    OnText(IndexOf(peer), peer.Texts.last());
            }
            peer.Pending.remove(0, 4 + length);
        }
    }

    QTcpServer fServer;
    std::vector<std::shared_ptr<Peer>> fPeers;
};

} // namespace telvaran::test
