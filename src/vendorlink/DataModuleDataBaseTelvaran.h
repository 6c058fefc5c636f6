#pragma once

#include "platform/InstallConfig.h"

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace telvaran {

// Which vendor database a connection talks to.
enum class TVendorConnection {
    Zezod, // the notification database: workstations, news, customers, release notes
    Zent,  // the customer-relations database: the remote-assistance queue
};

// The vendor's two databases over Qt SQL, configured by the VendorDatabase and CrmDatabase
// sections of Telvaran.Conf. Nothing connects until a query needs it.
//
// A Qt SQL connection belongs to the thread that made it, so every thread gets its own connection
// per database, made by name from the current settings on first use; a worker drops its
// connections with a TThreadConnections guard before it ends. The main thread's connections stay
// open until the module goes away.
//
// Passwords are kept as stored (possibly "DP1:" protected) and unprotected only when a connection
// is pointed at its server; they never reach a log, a balloon or an error text of ours.
class TDataModuleDataBaseTelvaran {
public:
    // Settings from AppDir's Telvaran.Conf.
    TDataModuleDataBaseTelvaran();
    // Settings given; appDir anchors relative SQLite file names.
    TDataModuleDataBaseTelvaran(QString appDir, DatabaseConfig zezod, DatabaseConfig zent);
    TDataModuleDataBaseTelvaran(QString appDir, const InstallConfig& config);
    ~TDataModuleDataBaseTelvaran();
    TDataModuleDataBaseTelvaran(const TDataModuleDataBaseTelvaran&) = delete;
    TDataModuleDataBaseTelvaran& operator=(const TDataModuleDataBaseTelvaran&) = delete;

    // Re-point a database from Telvaran.Conf (or from the given settings). The calling thread's
    // connection, when open, is closed and opened again on the new settings; other threads pick
    // the settings up with their next connection.
    void SetConnectionStringZezod();
    void SetConnectionStringZezod(const DatabaseConfig& config);
    void SetConnectionStringZent();
    void SetConnectionStringZent(const DatabaseConfig& config);

    DatabaseConfig Config(TVendorConnection which) const;

    // The calling thread's connection, not opened.
    QSqlDatabase Connection(TVendorConnection which);
    QSqlDatabase ADOConnectionZezod() { return Connection(TVendorConnection::Zezod); }
    QSqlDatabase ADOConnectionZent() { return Connection(TVendorConnection::Zent); }

    // The calling thread's connection, opened when it is not; nullopt when it cannot be opened.
    std::optional<QSqlDatabase> Open(TVendorConnection which);

    // Closes and removes the calling thread's connections (a worker, before it ends).
    void ReleaseThreadConnections();

    // The process's module, when the program made one (null in tests that make their own).
    static TDataModuleDataBaseTelvaran* Instance();
    static void SetInstance(TDataModuleDataBaseTelvaran* module);

    // Points a connection at the database a setting names. Exposed for tests.
    static void ApplyConfig(QSqlDatabase& db, const DatabaseConfig& config, const QString& appDir);
    // The SQLite file a QSQLITE setting names: relative names lie in appDir, and a name without a
    // suffix gets ".db", so that "Telvaran" never means the program file beside it.
    static QString SqliteFile(const QString& database, const QString& appDir);
    // The ODBC connection text for SQL Server over FreeTDS; values are brace-quoted. With Encrypt
    // required the server is named by its section of our FreeTDS file (PrepareFreeTdsSection).
    static QString OdbcConnectionString(const DatabaseConfig& config, const QString& password);

private:
    void Repoint(TVendorConnection which, const DatabaseConfig& config);
    QString ConnectionName(TVendorConnection which) const;

    const QString fAppDir;
    const QString fPrefix; // unique per module, so that tests may hold several
    mutable QMutex fLock;
    DatabaseConfig fZezod;
    DatabaseConfig fZent;
};

// Drops the calling worker's connections when the job ends, however it ends.
class TThreadConnections {
public:
    explicit TThreadConnections(TDataModuleDataBaseTelvaran& module) : fModule(module) {}
    ~TThreadConnections() { fModule.ReleaseThreadConnections(); }
    TThreadConnections(const TThreadConnections&) = delete;
    TThreadConnections& operator=(const TThreadConnections&) = delete;

private:
    TDataModuleDataBaseTelvaran& fModule;
};

} // namespace telvaran
