/*
 * Files a remote-assistance request and later reads its waiting position, on one of two paths
 * chosen at each call from the connection's driver. A QODBC connection runs the server's own
 * procedure and function; other drivers work on the UzakErisimTalep table, which is created first
 * if missing. The GUID handed back by filing is the key for later position queries. No state is
 * held between calls, and a failed query yields an empty optional without the driver's error text.
 */
#include "vendorlink/CrmRequests.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace telvaran {

using namespace Qt::StringLiterals;

namespace {

// The CRM's columns are text(50) and text(100); longer values would make the routine fail.
QString fitted(const QString& value, qsizetype length) { return value.left(length); }

// The table compares GUIDs as text, so storing and looking up must both use this one form. It is
// 38 characters long (32 hex digits, 4 hyphens, 2 braces), which just fits Talep_GuID.
QString braced(const QUuid& guid) { return guid.toString(QUuid::WithBraces).toUpper(); }

bool onSqlServer(const QSqlDatabase& db) { return db.driverName() == u"QODBC"_s; }

// Can run before every use, since an existing table is left as it is. For the same reason, a
// column added here does not reach tables already created.
bool ensureRequestTable(QSqlDatabase& db) {
    QSqlQuery query(db);
    return query.exec(u"CREATE TABLE IF NOT EXISTS UzakErisimTalep ("
                      "Talep_Id INTEGER PRIMARY KEY, "
                      "Talep_GuID VARCHAR(38) NOT NULL UNIQUE, "
                      "Talep_LisansNo INTEGER, "
                      "Talep_TeamViewerID VARCHAR(50), "
                      "Talep_Aciklama VARCHAR(100), "
                      "Talep_Tarih TIMESTAMP, "
                      "Talep_Durum INTEGER NOT NULL DEFAULT 0)"_s);
}

// Counts the open requests with a smaller Talep_Id and adds one. With ids 3, 5 and 8, where 5 is
// already taken up, request 8 gets 1 + 1 = 2. An unknown GUID gives nothing, which is distinct
// from 0.
std::optional<int> positionInTable(QSqlDatabase& db, const QUuid& guid) {
    QSqlQuery query(db);
    query.prepare(u"SELECT Talep_Id, Talep_Durum FROM UzakErisimTalep WHERE Talep_GuID = ?"_s);
    query.addBindValue(braced(guid));
    if (!query.exec() || !query.next())
        return std::nullopt;
    const qlonglong id = query.value(0).toLongLong();
    // A request that was taken up has left the queue.
    if (query.value(1).toInt() != 0)
        return 0;
    QSqlQuery before(db);
    before.prepare(u"SELECT COUNT(*) FROM UzakErisimTalep WHERE Talep_Durum = 0 AND Talep_Id < ?"_s);
    before.addBindValue(id);
    if (!before.exec() || !before.next())
        return std::nullopt;
    return before.value(0).toInt() + 1;
}

std::optional<FiledRequest> fileInTable(QSqlDatabase& db, const RemoteRequest& request) {
    if (!ensureRequestTable(db))
        return std::nullopt;
    FiledRequest filed;
    filed.GuID = QUuid::createUuid();
    QSqlQuery insert(db);
    insert.prepare(u"INSERT INTO UzakErisimTalep (Talep_GuID, Talep_LisansNo, Talep_TeamViewerID, Talep_Aciklama, "
                   "Talep_Tarih, Talep_Durum) VALUES (?, ?, ?, ?, ?, 0)"_s);
    insert.addBindValue(braced(filed.GuID));
    insert.addBindValue(request.LisansNo);
    insert.addBindValue(fitted(request.TeamViewerID, 50));
    insert.addBindValue(fitted(request.Aciklama, 100));
    insert.addBindValue(QDateTime::currentDateTime());
    if (!insert.exec())
        return std::nullopt;
    const std::optional<int> position = positionInTable(db, filed.GuID);
    if (!position)
        return std::nullopt;
    filed.SiraNo = *position;
    return filed;
}

std::optional<FiledRequest> fileOnSqlServer(QSqlDatabase& db, const RemoteRequest& request) {
    QSqlQuery call(db);
    if (!call.prepare(u"{? = call dbo.PR_UzakErisimTalep(?, ?, ?, ?, ?)}"_s))
        return std::nullopt;
    const QUuid proposed = QUuid::createUuid();
    // Positions count every question mark in the call text, so 0 is the procedure's return value
    // and its arguments start at 1.
    call.bindValue(0, 0, QSql::Out);
    call.bindValue(1, request.LisansNo);
    call.bindValue(2, fitted(request.TeamViewerID, 50));
    call.bindValue(3, fitted(request.TeamViewerPW, 50));
    call.bindValue(4, fitted(request.Aciklama, 100));
    // In and out: the text's length is the buffer the driver may write the request's GUID into.
    call.bindValue(5, braced(proposed), QSql::InOut);
    if (!call.exec())
        return std::nullopt;
    FiledRequest filed;
    filed.SiraNo = call.boundValue(0).toInt();
    const QUuid returned(call.boundValue(5).toString().trimmed());
    // Text that does not parse as a GUID becomes a null QUuid; the proposed GUID is then kept.
    filed.GuID = returned.isNull() ? proposed : returned;
    return filed;
}

} // namespace

std::optional<FiledRequest> PR_UzakErisimTalep(QSqlDatabase& db, const RemoteRequest& request) {
    if (!db.isOpen())
        return std::nullopt;
    return onSqlServer(db) ? fileOnSqlServer(db, request) : fileInTable(db, request);
}

std::optional<int> FNC_UZAKTALEPSIRA_GUID(QSqlDatabase& db, const QUuid& guid) {
    if (!db.isOpen() || guid.isNull())
        return std::nullopt;
    if (!onSqlServer(db)) {
        if (!ensureRequestTable(db))
            return std::nullopt;
        return positionInTable(db, guid);
    }
    QSqlQuery query(db);
    if (!query.prepare(u"SELECT dbo.FNC_UZAKTALEPSIRA_GUID(CONVERT(uniqueidentifier, ?))"_s))
        return std::nullopt;
    query.addBindValue(braced(guid));
    // NULL has to be caught before the conversion: it would turn into 0, which on the table path
    // means a request already taken up.
    if (!query.exec() || !query.next() || query.value(0).isNull())
        return std::nullopt;
    bool ok = false;
    const int position = query.value(0).toInt(&ok);
    return ok ? std::optional<int>(position) : std::nullopt;
}

} // namespace telvaran
