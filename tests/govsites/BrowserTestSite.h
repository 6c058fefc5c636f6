#pragma once

// A stand-in site of tests/peers for one test suite, and the requests it logged (log.jsonl in the
// suite's folder).
#include "support/ReadyServerProcess.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <string>
#include <vector>

#include <functional>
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
    // tests/peers/browser_site.py.
    BrowserTestSite() : BrowserTestSite("browser_site.py") {}
    // Another peer script; Arguments makes its arguments from the suite's folder (by default its
    // request log there). Scheme: how url() reaches it.
    explicit BrowserTestSite(const std::string& Script,
                             const std::function<std::vector<std::string>(const std::filesystem::path&)>& Arguments =
                                 LogFileArgument,
                             QString Scheme = QStringLiteral("http")) : fScheme(std::move(Scheme)) {
        std::vector<std::string> argv{kDebianPython, std::string(TELVARAN_SOURCE_DIR) + "/tests/peers/" + Script};
        for (std::string& argument : Arguments(fDir.path()))
            argv.push_back(std::move(argument));
        fPeer.start(argv);
    }
    bool running() const { return fPeer.running(); }
    int port() const { return fPeer.port(); }
    const std::filesystem::path& folder() const { return fDir.path(); }
    QString origin() const { return QStringLiteral("%1://127.0.0.1:%2").arg(fScheme).arg(fPeer.port()); }
    QString url(const QString& path) const { return origin() + path; }
    static std::vector<std::string> LogFileArgument(const std::filesystem::path& dir) {
        return {(dir / "log.jsonl").string()};
    }
    // The request log, then further arguments.
    static auto LogFileAnd(std::vector<std::string> Further) {
        return [Further](const std::filesystem::path& dir) {
            std::vector<std::string> arguments = LogFileArgument(dir);
            arguments.insert(arguments.end(), Further.begin(), Further.end());
            return arguments;
        };
    }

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
    QString fScheme;
    TempDir fDir;
    ReadyServerProcess fPeer; // after fDir: stopped before its files go
};

} // namespace telvaran::test
