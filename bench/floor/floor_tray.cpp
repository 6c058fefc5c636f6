// The floor of the resident program's idle footprint: the smallest Qt 6 tray program of the same
// shape (an icon with a 20-item menu, three timers, a UDP socket and a local server that answers
// the launcher's messages). Nothing of ours is linked in.
//   floor_tray <socket path>
#include <QApplication>
#include <QHostAddress>
#include <QIcon>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QNetworkDatagram>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUdpSocket>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

constexpr qsizetype HeaderSize = 8;
constexpr quint32 RunCode = 7;
constexpr qsizetype WaitFlagOffset = HeaderSize + 1024;

quint32 readU32(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= quint32(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

QIcon icon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QColor(0, 128, 0));
    painter.drawEllipse(2, 2, 28, 28);
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_tray <socket path>\n");
        return 2;
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    QMenu menu;
    for (int i = 1; i <= 20; ++i)
        menu.addAction(QStringLiteral("Menu item %1").arg(i));
    QSystemTrayIcon tray(icon());
    tray.setContextMenu(&menu);
    tray.show();

    using namespace std::chrono_literals;
    QTimer news, run, keepAlive;
    news.start(180min);
    run.setSingleShot(true);
    run.setInterval(500ms);
    keepAlive.start(30s);

    QUdpSocket udp;
    udp.bind(QHostAddress::LocalHost, 0);
    QObject::connect(&udp, &QUdpSocket::readyRead, [&udp] {
        while (udp.hasPendingDatagrams())
            udp.receiveDatagram();
    });

    // One message per connection: a header (code, size), the record, then a 4-byte answer.
    QLocalServer server;
    QLocalServer::removeServer(QString::fromLocal8Bit(argv[1]));
    if (!server.listen(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "floor_tray: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QLocalServer::newConnection, [&server, &run] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &run] {
                if (socket->bytesAvailable() < HeaderSize)
                    return;
                const QByteArray header = socket->peek(HeaderSize);
                const quint32 size = readU32(header, 4);
                if (socket->bytesAvailable() < HeaderSize + qsizetype(size))
                    return;
                const QByteArray message = socket->read(HeaderSize + size);
                if (readU32(message, 0) == RunCode && message.size() > WaitFlagOffset &&
                    message[WaitFlagOffset] == 0)
                    run.start();
                socket->write(QByteArray(4, '\0'));
                socket->flush();
                socket->disconnectFromServer();
            });
        }
    });
    return app.exec();
}
