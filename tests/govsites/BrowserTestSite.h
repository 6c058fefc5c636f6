#pragma once

// The stand-in site (tests/peers/browser_site.py) for one test suite, and the requests it logged.
#include "support/ReadyServerProcess.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <string>
#include <vector>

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
    BrowserTestSite() : BrowserTestSite("browser_site.py") {}
    // Another stand-in of tests/peers: its log file first, then the arguments given; Secure when it
    // serves HTTPS.
    explicit BrowserTestSite(const std::string& Peer, const std::vector<std::string>& Arguments = {}, bool Secure = false)
        : fSecure(Secure) {
        std::vector<std::string> command{kDebianPython, std::string(TELVARAN_SOURCE_DIR) + "/tests/peers/" + Peer,
                                         (fDir / "log.jsonl").string()};
        command.insert(command.end(), Arguments.begin(), Arguments.end());
        fPeer.start(command);
    }
    bool running() const { return fPeer.running(); }
    QString origin() const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(fSecure ? QStringLiteral("https") : QStringLiteral("http")).arg(fPeer.port());
    }
    QString url(const QString& path) const { return origin() + path; }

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
    bool fSecure = false;
    TempDir fDir;
    ReadyServerProcess fPeer; // after fDir: stopped before its files go
};

} // namespace telvaran::test
