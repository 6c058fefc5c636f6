/*
 * Checks how TDataModuleDataBaseTelvaran turns a DatabaseConfig into Qt SQL connections. The first
 * tests call its static helpers directly for the SQLite path, the ODBC text and the password. The
 * fixture tests then repoint, close and reopen the module's live connection on SQLite files, and
 * open another one from a second thread. The last test goes through the ODBC driver to a port
 * where nothing answers. Qt keeps connections by name in a global registry, so handles have to be
 * dropped before removeDatabase is called on their name.
 */
#include "VendorDatabaseFixture.h"
#include "platform/DataProtection.h"

#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// The suffix is added when the name has none: data/Vendor becomes /app/data/Vendor.db, while
// demo.sqlite keeps its own. An empty name falls back to Telvaran, and an absolute path is taken
// without the program folder.
TEST(VendorConnectionSettings, SqliteFileLiesInTheProgramFolderWithASuffix) {
    struct Case {
        const char* database;
        const char* expected;
    } const cases[] = {
        {"Telvaran", "/app/Telvaran.db"},     {"", "/app/Telvaran.db"},
        {"demo.sqlite", "/app/demo.sqlite"},  {"data/Vendor", "/app/data/Vendor.db"},
        {"/srv/vendor.db", "/srv/vendor.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        EXPECT_EQ(
            TDataModuleDataBaseTelvaran::SqliteFile(QString::fromUtf8(c.database), QStringLiteral("/app")),
            QString::fromUtf8(c.expected));
    }
}

TEST(VendorConnectionSettings, OdbcTextQuotesEveryValue) {
    DatabaseConfig config;
    config.Driver = "QODBC";
    // The semicolon and the DATABASE= after it are part of the server value. The braces in the
    // expected text keep them from being read as a second attribute.
    config.Server = "sql.example;DATABASE=master";
    config.Port = 1433;
    config.Database = "Telvaran";
    config.User = "zent";
    // A closing brace inside a braced value is doubled, so p}w;d is written as {p}}w;d}.
    EXPECT_EQ(
        TDataModuleDataBaseTelvaran::OdbcConnectionString(config, QStringLiteral("p}w;d")),
        QStringLiteral("DRIVER={FreeTDS};SERVER={sql.example;DATABASE=master};PORT=1433;DATABASE={Telvaran};"
                       "UID={zent};PWD={p}}w;d};TDS_Version=7.4;ClientCharset=UTF-8;"));
    // Port 0 stands for no port: the attribute is left out instead of being written as PORT=0.
    config.Port = 0;
    EXPECT_FALSE(
        TDataModuleDataBaseTelvaran::OdbcConnectionString(config, {}).contains(QStringLiteral("PORT=")));
}

TEST(VendorConnectionSettings, ProtectedPasswordIsUnprotectedForTheServerOnly) {
    TempDir dir;
    // Set before the table below is built, because protect() already runs in its initialiser, and
    // kept until ApplyConfig has read the value back.
    EnvGuard keys("TELVARAN_REGISTRY_DIR", dir.path().c_str());
    struct Case {
        std::string stored;
        // What the connection must end up with. A plain stored text such as açık passes through
        // unchanged.
        const char* sent;
    } const cases[] = {
        {DataProtection::protect("gizli"), "gizli"},
        {"açık", "açık"},
        {"DP1:bozuk", ""}, // damaged: never sent as if it were the password
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        DatabaseConfig config;
        config.Driver = "QPSQL";
        config.Server = "127.0.0.1";
        config.Port = 5999;
        config.Database = "Telvaran";
        config.User = "zent";
        config.Password = c.stored;
        {
            // Adding and configuring a connection does not open it, so no server has to run on
            // port 5999.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pw"));
            TDataModuleDataBaseTelvaran::ApplyConfig(db, config, QStringLiteral("/app"));
            EXPECT_EQ(db.password(), QString::fromUtf8(c.sent));
            EXPECT_EQ(db.hostName(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(db.port(), 5999);
        }
        // The block above has already destroyed the handle, so Qt does not warn of a connection
        // still in use. The name is free again for the next case.
        QSqlDatabase::removeDatabase(QStringLiteral("pw"));
    }
}

class VendorConnectionTest : public test::VendorDatabaseFixture {
protected:
    // A second database file with a table of its own, to tell the two apart.
    DatabaseConfig Other() {
        DatabaseConfig config = DatabaseConfig::named((fDir / "Other.db").string());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(QString::fromStdString(config.Database));
        EXPECT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("Create Table OnlyHere (X INTEGER)"));
        db.close();
        // Assigning an empty handle drops the last reference to the connection. Without it
        // removeDatabase would warn that the connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        return config;
    }
    bool HasTable(const QString& table) { return Db().tables().contains(table, Qt::CaseInsensitive); }
};

TEST_F(VendorConnectionTest, RepointingAnOpenConnectionOpensItAgainOnTheNewDatabase) {
    ASSERT_TRUE(Db().isOpen());
    fModule->SetConnectionStringZezod(Other());
    EXPECT_TRUE(Db().isOpen());
    EXPECT_TRUE(HasTable(QStringLiteral("OnlyHere")));
    // The fixture's own database has oNews, so its absence shows that the old file is no longer
    // the one in use.
    EXPECT_FALSE(HasTable(QStringLiteral("oNews")));
}

TEST_F(VendorConnectionTest, RepointingAClosedConnectionLeavesItClosed) {
    Db().close();
    fModule->SetConnectionStringZezod(Other());
    EXPECT_FALSE(Db().isOpen());
    // The new settings were kept although nothing was opened: the later Open lands on the second
    // file.
    ASSERT_TRUE(fModule->Open(TVendorConnection::Zezod));
    EXPECT_TRUE(HasTable(QStringLiteral("OnlyHere")));
}

TEST_F(VendorConnectionTest, RepointingToAnotherDriverKeepsTheOpenState) {
    DatabaseConfig config;
    config.Driver = "QPSQL";
    config.Server = "127.0.0.1";
    config.Port = 1; // nothing listens there
    config.Database = "Telvaran";
    fModule->SetConnectionStringZezod(config);
    EXPECT_EQ(Db().driverName(), QStringLiteral("QPSQL"));
    // The driver has changed, but with no server on port 1 the connection cannot be open.
    EXPECT_FALSE(Db().isOpen());
    // Going back to a file swaps the driver once more, even though the connection before it never
    // opened.
    fModule->SetConnectionStringZezod(DatabaseConfig::named((fDir / "Telvaran.db").string()));
    EXPECT_EQ(Db().driverName(), QStringLiteral("QSQLITE"));
}

TEST_F(VendorConnectionTest, EachThreadHasItsOwnConnectionUntilItReleasesIt) {
    const QString mine = Db().connectionName();
    const int before = QSqlDatabase::connectionNames().size();
    QString theirs;
    // Stays -1 if the query fails, which tells a failure from an empty table.
    int news = -1;
    std::thread worker([&] {
        // Declared first and so destroyed last: the query and the handle are gone by the time the
        // guard releases this thread's connection.
        TThreadConnections guard(*fModule);
        auto db = fModule->Open(TVendorConnection::Zezod);
        // A failure here leaves just the lambda. The test goes on after join, where news is still
        // -1.
        ASSERT_TRUE(db);
        theirs = db->connectionName();
        QSqlQuery query(*db);
        if (query.exec(QStringLiteral("Select Count(*) From oNews")) && query.next())
            news = query.value(0).toInt();
    });
    worker.join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(news, 1);
    // Counted after join, when the guard has run, so the worker's connection must be out of the
    // registry again.
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
    EXPECT_TRUE(Db().isOpen());
}

TEST_F(VendorConnectionTest, TheTwoDatabasesAreSeparateConnections) {
    EXPECT_NE(fModule->ADOConnectionZezod().connectionName(), fModule->ADOConnectionZent().connectionName());
    EXPECT_EQ(fModule->Config(TVendorConnection::Zent).Database, "ZentCRM");
}

} // namespace

namespace {

// SQL Server goes through unixODBC and FreeTDS: with nothing listening the driver itself reports
// the failed connection, which shows that the connection text reached FreeTDS.
TEST(VendorOdbcConnection, FreeTdsIsReachedAndAFailedConnectReportsIt) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "Qt ODBC driver not installed";
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the listener then gives a number on which a
    // connect is refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close(); // nothing listens there now
    DatabaseConfig config;
    config.Driver = "QODBC";
    config.Server = "127.0.0.1";
    config.Port = port;
    config.Database = "Telvaran";
    config.User = "zent";
    config.Password = "parola";
    TDataModuleDataBaseTelvaran module(QStringLiteral("/nonexistent"), config,
                                       DatabaseConfig::named("ZentCRM"));
    EXPECT_FALSE(module.Open(TVendorConnection::Zezod));
    const QString error = module.Connection(TVendorConnection::Zezod).lastError().text();
    EXPECT_TRUE(error.contains(QStringLiteral("[FreeTDS]"))) << error.toStdString();
    // The password is part of the connection text, so this makes sure that the driver's message
    // does not repeat it.
    EXPECT_FALSE(error.contains(QStringLiteral("parola"))) << error.toStdString();
}

} // namespace
