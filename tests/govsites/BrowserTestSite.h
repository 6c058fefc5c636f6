#pragma once

// The stand-in site (tests/peers/browser_site.py) for one test suite, and the requests it logged.
#include "support/ReadyServerProcess.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace telvaran::test {

struct SiteRequest {
    QString Method;
    QString Path;
    QString ContentType;
    QString Cookie;
    QByteArray Body;
};

class BrowserTestSite {
public:
    BrowserTestSite() {
        fPeer.start({kDebianPython, std::string(TELVARAN_SOURCE_DIR) + "/tests/peers/browser_site.py",
                     (fDir / "log.jsonl").string()});
    }
    bool running() const { return fPeer.running(); }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(fPeer.port()).arg(path); }

    QList<SiteRequest> requests() const {
        QList<SiteRequest> result;
        for (const QByteArray& line : QByteArray::fromStdString(readFileBytes(fDir / "log.jsonl")).split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            result << SiteRequest{entry.value(u"method").toString(), entry.value(u"path").toString(),
                                  entry.value(u"contentType").toString(), entry.value(u"cookie").toString(),
                                  QByteArray::fromBase64(entry.value(u"body").toString().toLatin1())};
        }
        return result;
    }
    // The requests whose path (with its query) starts so.
    QList<SiteRequest> requests(const QString& pathStart) const {
        QList<SiteRequest> result;
        for (const SiteRequest& request : requests())
            if (request.Path.startsWith(pathStart))
                result << request;
        return result;
    }

private:
    TempDir fDir;
    ReadyServerProcess fPeer; // after fDir: stopped before its files go
};

} // namespace telvaran::test
