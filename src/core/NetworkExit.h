#pragma once

// The network-wide exit: one UDP datagram, the word "Exit" in UTF-16LE, broadcast to every workstation;
// each running copy that receives it closes. Addresses and port come from the Network section of
// Telvaran.Conf, so tests stay on loopback.

#include "platform/InstallConfig.h"

#include <QByteArray>
#include <QObject>
#include <QUdpSocket>

namespace telvaran {

// The 8 bytes 45 00 78 00 69 00 74 00.
QByteArray NetworkExitDatagram();
// Exactly that datagram: another case, one-byte text, a byte-order mark or anything extra is not an exit.
bool IsNetworkExitDatagram(const QByteArray& datagram);

// Broadcasts the exit to config.ExitBroadcast:ExitPort. Errors are left to the caller to ignore; false when
// the address is unusable or the datagram could not be sent.
bool SendNetworkExit(const NetworkConfig& config);

class NetworkExitListener : public QObject {
    Q_OBJECT

public:
    explicit NetworkExitListener(QObject* parent = nullptr);

    // Binds to config.ExitBind and config.ExitPort (0 = any free port, for tests). An empty ExitBind means
    // every IPv4 address of this workstation: on Linux a socket bound to one unicast address never sees
    // broadcasts. False when the address is unusable or the port is taken; the copy then simply cannot be
    // closed from the network.
    bool start(const NetworkConfig& config);
    void stop();
    bool isListening() const;
    quint16 port() const;

signals:
    // A valid exit datagram arrived (also our own broadcast).
    void exitRequested();

private:
    void readDatagrams();

    QUdpSocket fSocket;
};

} // namespace telvaran
