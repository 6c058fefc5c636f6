#pragma once

// The stand-in notary services (tests/peers/notary_peer.py) for one test: a scenario in, the
// requests it received out.
#include "notary/NotaryServices.h"
#include "support/ReadyServerProcess.h"
#include "support/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace telvaran::test {

// One request as the peer logged it.
struct PeerRequest {
    QString Service;
    QString Op;
    QString Invalid; // why the peer refused it; empty when it passed every check
    QList<QPair<QString, QString>> Fields;

    QString field(const QString& path) const {
        for (const auto& [name, value] : Fields)
            if (name == path)
                return value;
        return {};
    }
    QStringList all(const QString& path) const {
        QStringList values;
        for (const auto& [name, value] : Fields)
            if (name == path)
                values << value;
        return values;
    }
};

class NotaryPeer {
public:
    // scenario: the peer's settings without the namespace (added here from the client's table).
    explicit NotaryPeer(QJsonObject scenario = {}, const std::string& certificate = {}) {
        scenario.insert(QStringLiteral("namespace"), QString::fromLatin1(notary::DBS.Namespace));
        fDir.write("scenario.json", QJsonDocument(scenario).toJson().toStdString());
        std::vector<std::string> arguments{kDebianPython, std::string(TELVARAN_SOURCE_DIR) + "/tests/peers/notary_peer.py",
                                           (fDir / "scenario.json").string(), (fDir / "log.jsonl").string()};
        if (!certificate.empty())
            arguments.push_back(certificate);
        fPeer.start(arguments);
    }

    bool running() const { return fPeer.running(); }
    QString host(const char* scheme = "http") const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(fPeer.port());
    }

    QList<PeerRequest> requests() const {
        QList<PeerRequest> result;
        for (const QByteArray& line : QByteArray::fromStdString(readFileBytes(fDir / "log.jsonl")).split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            PeerRequest request;
            request.Service = entry.value(QStringLiteral("service")).toString();
            request.Op = entry.value(QStringLiteral("op")).toString();
            request.Invalid = entry.value(QStringLiteral("invalid")).toString();
            for (const QJsonValue& field : entry.value(QStringLiteral("fields")).toArray())
                request.Fields << qMakePair(field.toArray().at(0).toString(), field.toArray().at(1).toString());
            result << request;
        }
        return result;
    }
    QList<PeerRequest> requests(const QString& op) const {
        QList<PeerRequest> result;
        for (const PeerRequest& request : requests())
            if (request.Op == op)
                result << request;
        return result;
    }
    // Reasons of the requests the peer refused.
    QStringList invalid() const {
        QStringList reasons;
        for (const PeerRequest& request : requests())
            if (!request.Invalid.isEmpty())
                reasons << request.Invalid;
        return reasons;
    }
    // The whole log, to look for text that must never be sent.
    std::string log() const { return readFileBytes(fDir / "log.jsonl"); }

private:
    TempDir fDir;
    ReadyServerProcess fPeer; // after fDir: stopped before its files go
};

} // namespace telvaran::test
