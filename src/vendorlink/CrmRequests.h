#pragma once

// The remote-assistance request in the vendor's CRM database ("Zent" connection): filing a request
// and reading its place in the queue.
//
// On SQL Server (QODBC) these are the CRM's own routines, called with bound parameters. Any other
// driver (the embedded SQLite default, PostgreSQL) keeps the requests in a table of ours,
// UzakErisimTalep, made on first use: a request is open until someone marks it done
// (Talep_Durum = 1), and its waiting position is 1 + the number of open requests filed before it.
// The support-module password is handed only to the CRM's own routine; the table does not keep it.
#include <QSqlDatabase>
#include <QString>
#include <QUuid>

#include <optional>

namespace telvaran {

struct RemoteRequest {
    int LisansNo = -1;
    QString TeamViewerID;
    QString TeamViewerPW;
    QString Aciklama;
};

struct FiledRequest {
    int SiraNo = -1; // the queue number; -1 when the CRM refused the request
    QUuid GuID;
};

// "dbo.PR_UzakErisimTalep": files the request. Nothing when the database could not be asked.
std::optional<FiledRequest> PR_UzakErisimTalep(QSqlDatabase& db, const RemoteRequest& request);

// "dbo.FNC_UZAKTALEPSIRA_GUID": the request's current waiting position. Nothing when it cannot be
// read (no database, unknown request).
std::optional<int> FNC_UZAKTALEPSIRA_GUID(QSqlDatabase& db, const QUuid& guid);

} // namespace telvaran
