// A stand-in for the vendor's assistance server, for trying the remote-assistance window by hand
// on loopback: it lists two help channels (both on this server, one of them out of service),
// answers a request with a greeting of an assistant and every chat message with a short reply,
// and sends each line typed on its standard input as a message text to every open connection.
// Everything it receives is printed.
//
//   assistance_peer [port]        (default 8856, the port of Telvaran.Conf's [Assistance])
#include "peers/AssistanceTestServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <unistd.h>

using telvaran::test::AssistanceTestServer;
using namespace Qt::StringLiterals;

namespace {

const QString AssistGuid = u"{5A5A5A5A-0000-4000-8000-00000000A55A}"_s;
const QString AssistName = u"Uzman Ayşe"_s;

QString now() { return QDateTime::currentDateTime().toString(u"dd/MM/yyyy HH:mm:ss"_s); }

QString chat(const QString& message) {
    return u"SendMessageToClient|"_s + AssistGuid + u'|' + AssistName + u'|' + message + u'|' + now();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? static_cast<quint16>(QString::fromLocal8Bit(argv[1]).toUInt()) : 8856;
    AssistanceTestServer server(port);
    if (!server.IsListening()) {
        std::fprintf(stderr, "assistance_peer: 127.0.0.1:%u dinlenemiyor\n", port);
        return 1;
    }
    const QString channels = u"GetServerList|{C0000001-0000-4000-8000-000000000001}|127.0.0.1|%1|Genel Destek|1|1|2|"
                             "{C0000002-0000-4000-8000-000000000002}|127.0.0.1|%1|Bordro Destek|0|0|0"_s.arg(port);

    server.OnText = [&server, &channels](int connection, const QString& text) {
        std::cout << connection << " < " << text.toStdString() << std::endl;
        const QStringList fields = text.split(u'|');
        const QString name = fields.value(0);
        if (name == u"AddNotify"_s && fields.value(2) == u"GetServerList"_s) {
            server.Send(channels, connection);
        } else if (name == u"AddNotify"_s && fields.value(2) == u"GetWaitOrder"_s) {
            server.Send(u"GetWaitOrder|Genel Destek"_s, connection);
        } else if (name == u"AddClient"_s && fields.value(9) == u"1"_s && !fields.value(10).isEmpty()) {
            // A request: an assistant answers a little later on the help channel.
            const QString description = fields.value(10);
            QTimer::singleShot(3000, &server, [&server, connection, description] {
                server.Send(chat(u"Merhaba, isteğinizi aldım: "_s + description), connection);
            });
        } else if (name == u"SendMessageToAssist"_s) {
            server.Send(chat(u"İletiniz alındı, inceliyorum."_s), connection);
        }
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray typed;
    QObject::connect(&input, &QSocketNotifier::activated, [&server, &input, &typed] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        typed.append(buffer, static_cast<qsizetype>(got));
        qsizetype end;
        while ((end = typed.indexOf('\n')) >= 0) {
            const QString text = QString::fromUtf8(typed.left(end)).trimmed();
            typed.remove(0, end + 1);
            if (text.isEmpty())
                continue;
            for (int i = 0; i < server.Connections(); ++i)
                if (!server.At(i).Closed)
                    server.Send(text, i);
        }
    });
    std::cout << "assistance_peer: 127.0.0.1:" << port << " dinleniyor" << std::endl;
    return app.exec();
}
