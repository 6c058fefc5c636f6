/*
 * Gives each thread its own named Qt SQL connection to either of two databases and turns a
 * DatabaseConfig into the settings the chosen driver understands. Connection makes the object on
 * first use, Open also opens it, and Repoint replaces the stored settings together with the
 * calling thread's connection. The stored settings are shared between threads and guarded by
 * fLock; connections are kept apart by the thread's address in their names.
 * ReleaseThreadConnections must therefore run on the thread that made the connections, since it
 * finds them by that name.
 */
#include "vendorlink/DataModuleDataBaseTelvaran.h"

#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "platform/AppDir.h"
#include "platform/DataProtection.h"
#include "vendorlink/FreeTdsTls.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <atomic>

namespace telvaran {

namespace {

// A plain pointer without ownership; atomic because it may be read on one thread while another
// sets it.
std::atomic<TDataModuleDataBaseTelvaran*> gInstance{nullptr};
// Counts modules made and does not go down again, so prefixes run Vendor0, Vendor1 and are not
// reused.
std::atomic<int> gModules{0};

// A value inside ODBC braces: a closing brace is doubled.
QString braced(const QString& value) {
    // For example a}b becomes {a}}b}; an undoubled brace would end the value after the a.
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

// A libpq connection value, quoted.
QString conninfoValue(const QString& value) {
    QString escaped = value;
    // Backslashes go first. In the other order the backslash put before a quote would itself be
    // doubled, and the quote would end the value early.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

bool encryptedOdbc(const DatabaseConfig& config) {
    return config.Driver == "QODBC" && config.Encrypt == TlsMode::Required;
}

QString clearPassword(const std::string& stored) {
    // A damaged protected value must not be sent as if it were the password.
    const auto clear = DataProtection::unprotect(stored);
    // The connection attempt then goes ahead with an empty password, and the server decides.
    return clear ? qstr(*clear) : QString();
}

} // namespace

TDataModuleDataBaseTelvaran::TDataModuleDataBaseTelvaran()
    : TDataModuleDataBaseTelvaran(qstr(AppDir()), CurrentInstallConfig()) {}

TDataModuleDataBaseTelvaran::TDataModuleDataBaseTelvaran(QString appDir, const InstallConfig& config)
    : TDataModuleDataBaseTelvaran(std::move(appDir), config.VendorDatabase, config.CrmDatabase) {}

TDataModuleDataBaseTelvaran::TDataModuleDataBaseTelvaran(QString appDir, DatabaseConfig zezod,
                                                         DatabaseConfig zent)
    : fAppDir(std::move(appDir)), fPrefix(QStringLiteral("Vendor%1").arg(gModules.fetch_add(1))),
      fZezod(std::move(zezod)), fZent(std::move(zent)) {
    // FreeTDS reads its configuration file from the environment: set it up here, on the thread that
    // makes the module, before workers open connections.
    for (const DatabaseConfig* config : {&fZezod, &fZent})
        if (encryptedOdbc(*config))
            PrepareFreeTdsSection(*config);
}

TDataModuleDataBaseTelvaran::~TDataModuleDataBaseTelvaran() {
    // Reaches the destroying thread's connections alone; workers must have released theirs before
    // the module goes.
    ReleaseThreadConnections();
    TDataModuleDataBaseTelvaran* self = this;
    // Clears the pointer just when it still names this module, so a module registered later stays
    // in place. The exchange writes the value it found into its first argument on failure, hence
    // the local copy of this.
    gInstance.compare_exchange_strong(self, nullptr);
}

TDataModuleDataBaseTelvaran* TDataModuleDataBaseTelvaran::Instance() {
    return gInstance.load();
}
void TDataModuleDataBaseTelvaran::SetInstance(TDataModuleDataBaseTelvaran* module) {
    gInstance.store(module);
}

// Returns a copy made under the lock, so the caller can go on using it while another thread
// changes the settings.
DatabaseConfig TDataModuleDataBaseTelvaran::Config(TVendorConnection which) const {
    QMutexLocker lock(&fLock);
    return which == TVendorConnection::Zezod ? fZezod : fZent;
}

void TDataModuleDataBaseTelvaran::SetConnectionStringZezod() {
    Repoint(TVendorConnection::Zezod, CurrentInstallConfig().VendorDatabase);
}
void TDataModuleDataBaseTelvaran::SetConnectionStringZezod(const DatabaseConfig& config) {
    Repoint(TVendorConnection::Zezod, config);
}
void TDataModuleDataBaseTelvaran::SetConnectionStringZent() {
    Repoint(TVendorConnection::Zent, CurrentInstallConfig().CrmDatabase);
}
void TDataModuleDataBaseTelvaran::SetConnectionStringZent(const DatabaseConfig& config) {
    Repoint(TVendorConnection::Zent, config);
}

void TDataModuleDataBaseTelvaran::Repoint(TVendorConnection which, const DatabaseConfig& config) {
    {
        // The lock covers the assignment alone. Open further down reaches Config, which takes
        // fLock again, and a QMutex of this kind would deadlock if it were still held.
        QMutexLocker lock(&fLock);
        (which == TVendorConnection::Zezod ? fZezod : fZent) = config;
    }
    const QString name = ConnectionName(which);
    if (!QSqlDatabase::contains(name))
        return;
    // The false keeps Qt from opening the connection just because it is looked up.
    QSqlDatabase db = QSqlDatabase::database(name, false);
    const bool wasOpen = db.isOpen();
    db.close();
    if (db.driverName() != qstr(config.Driver)) {
        // Another driver needs another connection object; it is made again on next use.
        db = QSqlDatabase();
        // Qt wants no handle on a connection that is being removed, which is why db was emptied
        // first.
        QSqlDatabase::removeDatabase(name);
        if (wasOpen)
            Open(which);
        return;
    }
    // The driver is the same, so the object is reused. New settings take effect at the next open,
    // hence the close above.
    ApplyConfig(db, config, fAppDir);
    if (wasOpen)
        db.open();
}

QString TDataModuleDataBaseTelvaran::ConnectionName(TVendorConnection which) const {
    // Gives names such as "Vendor0.Zezod.7f3a10", the last part being the thread object's address
    // in hex. A later thread can get the address of one that has ended, so a worker that kept its
    // connection would leave it to a stranger.
    return QStringLiteral("%1.%2.%3")
        .arg(fPrefix, which == TVendorConnection::Zezod ? QStringLiteral("Zezod") : QStringLiteral("Zent"))
        .arg(quintptr(QThread::currentThread()), 0, 16);
}

QSqlDatabase TDataModuleDataBaseTelvaran::Connection(TVendorConnection which) {
    const QString name = ConnectionName(which);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    const DatabaseConfig config = Config(which);
    QSqlDatabase db = QSqlDatabase::addDatabase(qstr(config.Driver), name);
    ApplyConfig(db, config, fAppDir);
    return db;
}

std::optional<QSqlDatabase> TDataModuleDataBaseTelvaran::Open(TVendorConnection which) {
    QSqlDatabase db = Connection(which);
    // A failed open leaves the closed connection registered, so the next call tries it again.
    if (db.isOpen() || db.open())
        return db;
    return std::nullopt;
}

void TDataModuleDataBaseTelvaran::ReleaseThreadConnections() {
    for (TVendorConnection which : {TVendorConnection::Zezod, TVendorConnection::Zent}) {
        const QString name = ConnectionName(which);
        if (!QSqlDatabase::contains(name))
            continue;
        {
            // The inner block ends this handle's life before removeDatabase runs on the name.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QString TDataModuleDataBaseTelvaran::SqliteFile(const QString& database, const QString& appDir) {
    // With appDir "/opt/app", an empty setting gives "/opt/app/Telvaran.db" and "news" gives
    // "/opt/app/news.db", while "/data/v.sqlite" stays as it is.
    QString file = database.isEmpty() ? QStringLiteral("Telvaran") : database;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".db");
    return QDir::isAbsolutePath(file) ? file : QDir(appDir).filePath(file);
}

QString TDataModuleDataBaseTelvaran::OdbcConnectionString(const DatabaseConfig& config,
                                                          const QString& password) {
    QString text;
    if (config.Encrypt == TlsMode::Required) {
        // Host, port and the certificate check live in the section of our FreeTDS file.
        text =
            QStringLiteral("DRIVER={FreeTDS};SERVERNAME=%1;").arg(braced(qstr(FreeTdsSectionName(config))));
    } else {
        text = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;").arg(braced(qstr(config.Server)));
        if (config.Port > 0)
            text += QStringLiteral("PORT=%1;").arg(config.Port);
    }
    // One arg call takes the three values together. Chained calls would also replace markers
    // inside a value put in earlier, such as a password holding "%3".
    text += QStringLiteral("DATABASE=%1;UID=%2;PWD=%3;TDS_Version=7.4;ClientCharset=UTF-8;")
                .arg(braced(qstr(config.Database)), braced(qstr(config.User)), braced(password));
    if (config.Encrypt == TlsMode::Required)
        text += QStringLiteral("Encryption=require;");
    return text;
}

// Only sets the connection up; opening it is left to the caller. It should be closed at this
// point, or the values wait for the next open.
void TDataModuleDataBaseTelvaran::ApplyConfig(QSqlDatabase& db, const DatabaseConfig& config,
                                              const QString& appDir) {
    const QString driver = qstr(config.Driver);
    if (driver == QLatin1String("QSQLITE")) {
        db.setDatabaseName(SqliteFile(qstr(config.Database), appDir));
        // Workers and the main thread write the same file; let them queue instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        return;
    }
    const QString password = clearPassword(config.Password);
    if (driver == QLatin1String("QODBC")) {
        // Needed here as well as in the constructor, because Repoint can bring in a server the
        // constructor did not see.
        if (config.Encrypt == TlsMode::Required)
            PrepareFreeTdsSection(config);
        db.setDatabaseName(OdbcConnectionString(config, password));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CONNECTION_TIMEOUT=15"));
        return;
    }
    // QPSQL and any other server driver take the parts one by one.
    db.setHostName(qstr(config.Server));
    // Without a positive port the driver keeps its own default.
    if (config.Port > 0)
        db.setPort(config.Port);
    db.setDatabaseName(qstr(config.Database));
    db.setUserName(qstr(config.User));
    db.setPassword(password);
    if (driver != QLatin1String("QPSQL"))
        return;
    QString options = QStringLiteral("connect_timeout=15");
    if (config.Encrypt == TlsMode::Required) {
        // verify-full: the chain and the host name; libpq 15 knows no "system" store, so name Debian's.
        const QString authorities = config.CaBundle.empty()
                                        ? QStringLiteral("/etc/ssl/certs/ca-certificates.crt")
                                        : qstr(config.CaBundle);
        // Quoted because a path with a space would otherwise be read as two settings.
        options += QStringLiteral(";sslmode=verify-full;sslrootcert=") + conninfoValue(authorities);
    }
    db.setConnectOptions(options);
}

} // namespace telvaran
