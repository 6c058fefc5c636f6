/*
 * Sends and receives one fixed eight-byte UDP datagram that asks running copies to close.
 * NetworkExitDatagram() both supplies what is sent and serves as the pattern for what is received,
 * so the two ends cannot drift apart. The listener is bound by start(), reads its socket empty
 * whenever data arrives and turns matching datagrams into exitRequested().
 */
#include "core/NetworkExit.h"

#include <QHostAddress>
#include <QNetworkDatagram>

namespace telvaran {

QByteArray NetworkExitDatagram() {
    static const char bytes[] = {'E', 0, 'x', 0, 'i', 0, 't', 0};
    // The length is passed because the second byte is zero: read as a C string, the array would
    // end after "E".
    return QByteArray(bytes, sizeof bytes);
}

bool IsNetworkExitDatagram(const QByteArray& datagram) {
    return datagram == NetworkExitDatagram();
}

bool SendNetworkExit(const NetworkConfig& config) {
    const QHostAddress address(QString::fromStdString(config.ExitBroadcast));
    if (address.isNull() || config.ExitPort < 1 || config.ExitPort > 65535)
        return false;
    QUdpSocket socket;
    const QByteArray datagram = NetworkExitDatagram();
    return socket.writeDatagram(datagram, address, static_cast<quint16>(config.ExitPort)) == datagram.size();
}

NetworkExitListener::NetworkExitListener(QObject* parent) : QObject(parent) {
    connect(&fSocket, &QUdpSocket::readyRead, this, &NetworkExitListener::readDatagrams);
}

bool NetworkExitListener::start(const NetworkConfig& config) {
    // Closing first allows a restart with other settings; it also means that a failed start leaves
    // the listener unbound.
    stop();
    QHostAddress address(QHostAddress::AnyIPv4);
    if (!config.ExitBind.empty() && !address.setAddress(QString::fromStdString(config.ExitBind)))
        return false;
    if (config.ExitPort < 0 || config.ExitPort > 65535)
        return false;
    // Not shared: a port another program holds counts as taken, as it did on Windows.
    return fSocket.bind(address, static_cast<quint16>(config.ExitPort), QAbstractSocket::DontShareAddress);
}

void NetworkExitListener::stop() {
    fSocket.close();
}

bool NetworkExitListener::isListening() const {
    return fSocket.state() == QAbstractSocket::BoundState;
}

quint16 NetworkExitListener::port() const {
    return fSocket.localPort();
}

void NetworkExitListener::readDatagrams() {
    bool exit = false;
    // The call stands left of the "or", so reading goes on after an exit is found.
    while (fSocket.hasPendingDatagrams())
        exit = IsNetworkExitDatagram(fSocket.receiveDatagram().data()) || exit;
    // Several exits in one read close only once.
    if (exit)
        emit exitRequested();
}

} // namespace telvaran
