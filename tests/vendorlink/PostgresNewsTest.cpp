// The news queries and the connection life cycle against a real PostgreSQL server: a throwaway
// cluster on a free loopback port, made and removed by the suite.
#include "VendorDatabaseFixture.h"
#include "platform/DataProtection.h"
#include "support/TestCertificates.h"
#include "vendorlink/CustomerLookup.h"
#include "vendorlink/NewsCheck.h"
#include "vendorlink/NewsNotifier.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QDir>
#include <QEventLoop>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// Starts throwaway PostgreSQL clusters and runs the news check, the reseller lookup and TLS
// connections against them. PostgresCluster creates and starts a server; each of the two fixtures
// keeps one for its whole suite and skips its tests with the recorded error if set-up failed.
// PostgresNewsTest adds a module, a settable clock and recorders for balloons and links per test,
// while the news rows stay in the shared database. Checks run either directly through CheckOnce or
// through the notifier, whose worker may report from another thread. The password is the cluster
// superuser's, given to initdb and used again by the clients.
const QString kPassword = QStringLiteral("Gizli-Parola-1");

// Port 0 makes the kernel pick a free port. The listener closes on return, so the number is free
// but not reserved; callers use it either to start a server or as a port where nobody answers. The
// result is 0 if listening failed.
int freeTcpPort() {
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// The newest installed server's programs.
QString postgresBin() {
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares as numbers because text order would put "9" ahead of "16". Names that are not whole
    // numbers convert to 0 and sort last.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : versions)
        if (QFile::exists(root.filePath(version + QStringLiteral("/bin/initdb"))))
            return root.filePath(version + QStringLiteral("/bin"));
    return {};
}

// A cluster of its own, optionally serving TLS with the given server certificate. The server
// refuses to run as root, so as root its programs run as the "postgres" account (or "nobody")
// through runuser.
class PostgresCluster {
public:
    bool Start(QString* error, const test::TestCertificates* tls = nullptr) {
        const QString bin = postgresBin();
        if (bin.isEmpty())
            return fail(error, QStringLiteral("PostgreSQL programs not installed"));
        // Stays null when not running as root; the programs then run as the current user and no
        // ownership has to change.
        const passwd* account = nullptr;
        if (::geteuid() == 0) {
            account = ::getpwnam("postgres");
            if (!account)
                account = ::getpwnam("nobody");
            // The account must own the folder, since initdb creates the data directory inside it
            // under that account.
            if (!account || ::chown(fDir.path().c_str(), account->pw_uid, account->pw_gid) != 0)
                return fail(error, QStringLiteral("no account to run the server as"));
            fRunAs = QString::fromLocal8Bit(account->pw_name);
        }
        const QString dir = QString::fromStdString(fDir.path().string());
        QString tlsOptions;
        if (tls) {
            // The server wants its key readable by itself alone.
            for (const auto& [from, to] : {std::pair{tls->serverCertificate(), "server.crt"},
                                           std::pair{tls->serverKey(), "server.key"}}) {
                const QString target = dir + QLatin1Char('/') + QLatin1String(to);
                // Works on copies, so the mode and owner can be changed without touching the
                // originals. As root the copies belong to root at first, and chown hands them to
                // the account that will read them.
                if (!QFile::copy(QString::fromStdString(from), target) ||
                    !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner) ||
                    (account &&
                     ::chown(target.toLocal8Bit().constData(), account->pw_uid, account->pw_gid) != 0))
                    return fail(error, QStringLiteral("cannot install the server certificate"));
            }
            // One arg call fills both places, because QString replaces each occurrence of the
            // lowest numbered marker.
            tlsOptions =
                QStringLiteral(" -c ssl=on -c ssl_cert_file=%1/server.crt -c ssl_key_file=%1/server.key")
                    .arg(dir);
        }
        fData = dir + QStringLiteral("/data");
        const QString pwFile = dir + QStringLiteral("/pw");
        QFile pw(pwFile);
        if (!pw.open(QIODevice::WriteOnly) || pw.write(kPassword.toUtf8() + "\n") < 0)
            return fail(error, QStringLiteral("cannot write the password file"));
        pw.close();
        // When running as root this file belongs to root while initdb runs as another account,
        // hence the read permission for others. Closing it first makes sure the password has been
        // written out before initdb reads it.
        pw.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        // Makes "zent" the superuser and demands the password on local and TCP connections alike,
        // so the clients' credentials are really exercised.
        if (!Run(bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), fData, QStringLiteral("-U"), QStringLiteral("zent"),
                  QStringLiteral("--pwfile"), pwFile, QStringLiteral("--auth=scram-sha-256"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale")},
                 error))
            return false;
        fPort = freeTcpPort();
        fPgCtl = bin + QStringLiteral("/pg_ctl");
        // The Unix socket goes into the cluster's own folder; the packaged default directory may
        // not exist or be writable for this account.
        const QString options =
            QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -k %2").arg(fPort).arg(dir) + tlsOptions;
        // With -w, pg_ctl returns only once the server is ready or the wait has failed, so callers
        // can connect right after Start. Its limit of 120 seconds is below the 180 seconds Run
        // allows, which leaves pg_ctl time to report the failure itself.
        if (!Run(fPgCtl,
                 {QStringLiteral("-D"), fData, QStringLiteral("-l"), dir + QStringLiteral("/server.log"),
                  QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-o"),
                  options, QStringLiteral("start")},
                 error))
            return false;
        fStarted = true;
        return true;
    }
    // Does nothing unless Start succeeded, and clearing the flag makes a second call harmless.
    // Fast mode disconnects remaining clients instead of waiting for them to leave. A failure to
    // stop is ignored, as no error string is passed.
    void Stop() {
        if (fStarted)
            Run(fPgCtl,
                {QStringLiteral("-D"), fData, QStringLiteral("-m"), QStringLiteral("fast"),
                 QStringLiteral("-w"), QStringLiteral("stop")},
                nullptr);
        fStarted = false;
    }
    // The body runs before the members are destroyed, so the server is told to stop while fDir,
    // which holds its data, still exists.
    ~PostgresCluster() { Stop(); }

    int Port() const { return fPort; }
    const TempDir& Dir() const { return fDir; }

private:
    // Runs one program to its end and succeeds only on a normal exit with code 0; otherwise the
    // error gets the program's name and its standard error output. A program that cannot be
    // started fails in the same way, through waitForFinished.
    bool Run(const QString& program, QStringList arguments, QString* error) {
        QProcess process;
        // The account used under root may have no access to the directory the tests were started
        // from, so the programs run in the cluster's folder.
        process.setWorkingDirectory(QString::fromStdString(fDir.path().string()));
        if (!fRunAs.isEmpty()) {
            // Prepending builds the command from back to front: the result reads "runuser -u
            // postgres -- program arguments". The "--" keeps runuser from taking the program's
            // options, such as -D, as its own.
            arguments.prepend(program);
            arguments.prepend(QStringLiteral("--"));
            arguments.prepend(fRunAs);
            arguments.prepend(QStringLiteral("-u"));
            process.start(QStringLiteral("runuser"), arguments);
        } else {
            process.start(program, arguments);
        }
        if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return fail(error, program + QStringLiteral(": ") +
                                   QString::fromLocal8Bit(process.readAllStandardError()));
        return true;
    }
    // Returns false in every case so that callers can report and leave in one statement; a null
    // error means the message is not wanted.
    static bool fail(QString* error, const QString& message) {
        if (error)
            *error = message;
        return false;
    }

    TempDir fDir;
    QString fRunAs;
    QString fData;
    QString fPgCtl;
    int fPort = 0;
    bool fStarted = false;
};

class PostgresNewsTest : public ::testing::Test {
protected:
    // Leaves sReady false on any failure, and SetUp then skips each test with sError as the
    // reason. The cluster object is kept even if it did not start, and TearDownTestSuite deletes
    // it.
    static void SetUpTestSuite() {
        sCluster = new PostgresCluster();
        if (!sCluster->Start(&sError))
            return;
        // The vendor database, made from the same script as the demo folder's.
        DatabaseConfig admin = Config("postgres");
        {
            // The inner scope ends the life of this handle before removeDatabase is called; Qt
            // warns that a connection is still in use if a handle to it remains.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pgadmin"));
            TDataModuleDataBaseTelvaran::ApplyConfig(db, admin, {});
            if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("Create Database telvaran"))) {
                sError = db.lastError().text();
            } else {
                db.close();
                // A PostgreSQL session is tied to one database, so reaching the new one takes a
                // close, a new name and a fresh open.
                db.setDatabaseName(QStringLiteral("telvaran"));
                if (!db.open() || !RunSqlScript(db, test::VendorSchemaScript(), &sError) ||
                    !QSqlQuery(db).exec(
                        QStringLiteral("Insert Into oNews (News_Id, News_Title, News_Text, News_Icon, "
                                       "News_Repeat, News_NeedClick) Values (2, 'İkinci', 'Metin', 1, "
                                       "1, FALSE)")))
                    sError = sError.isEmpty() ? db.lastError().text() : sError;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pgadmin"));
        sReady = sError.isEmpty();
    }
    static void TearDownTestSuite() {
        delete sCluster;
        sCluster = nullptr;
    }
    // Takes the port from the cluster, so it is useful only after Start. The password is in plain
    // form here; SetUp replaces it with the protected form for the module.
    static DatabaseConfig Config(const char* database) {
        DatabaseConfig config;
        config.Driver = "QPSQL";
        config.Server = "127.0.0.1";
        config.Port = sCluster ? sCluster->Port() : 0;
        config.Database = database;
        config.User = "zent";
        config.Password = kPassword.toStdString();
        return config;
    }

    void SetUp() override {
        if (!sReady)
            GTEST_SKIP() << "PostgreSQL: " << sError.toStdString();
        // Set before the password is protected and kept until the fixture is destroyed, so that
        // protecting and later use within a test see the same registry folder.
        fKeys = std::make_unique<EnvGuard>("TELVARAN_REGISTRY_DIR", fDir.path().c_str());
        // The password as an installation stores it: protected.
        DatabaseConfig config = Config("telvaran");
        config.Password = DataProtection::protect(kPassword.toStdString());
        ASSERT_FALSE(config.Password.empty());
        fModule = std::make_unique<TDataModuleDataBaseTelvaran>(QString::fromStdString(fDir.path().string()),
                                                                config, DatabaseConfig::named("ZentCRM"));
        // The check asks this function for the time, so a test moves to the next day just by
        // changing fNow.
        fEnv.Now = [this] { return fNow; };
        // The lock is needed because the notifier's check can show a balloon from its worker
        // thread while the test runs on the main one. Title and text are joined as "title: text",
        // which is the form the expectations use.
        fEnv.ShowBalloon = [this](const QString& title, const QString& text, int, TBalloonIconType) {
            QMutexLocker lock(&fLock);
            fBalloons << title + QStringLiteral(": ") + text;
        };
        fEnv.OpenLink = [this](const QString& url) { fLinks << url; };
    }
    void TearDown() override { fModule.reset(); }

    // Hands over the balloons and empties the list in one locked step, so each expectation sees
    // only what was shown since the previous call.
    QStringList TakeBalloons() {
        QMutexLocker lock(&fLock);
        return std::exchange(fBalloons, {});
    }
    // Runs one check on the calling thread, without notifier or timer. The caller's state carries
    // over from one check to the next, and a click later reads the view id from it.
    QStringList CheckOnce(TNewsState& state) {
        QSqlDatabase db = fModule->Connection(TVendorConnection::Zezod);
        TNewsCheck::Run(db, fClient, fEnv, state);
        return TakeBalloons();
    }

    static inline PostgresCluster* sCluster = nullptr;
    static inline QString sError;
    static inline bool sReady = false;

    TempDir fDir;
    std::unique_ptr<EnvGuard> fKeys;
    std::unique_ptr<TDataModuleDataBaseTelvaran> fModule;
    TNewsEnvironment fEnv;
    TNewsClient fClient{QStringLiteral("{ABCDEF01-2345-4678-9ABC-DEF012345678}"), QStringLiteral("1234"),
                        QStringLiteral("002"), QStringLiteral("77")};
    // A fixed starting time in the middle of the morning: adding whole days changes the date
    // without coming near midnight.
    QDateTime fNow{QDate(2026, 5, 4), QTime(10, 0)};
    QMutex fLock;
    QStringList fBalloons;
    QStringList fLinks;
};

TEST_F(PostgresNewsTest, NewsQueriesRunUnchanged) {
    TNewsState state;
    EXPECT_EQ(CheckOnce(state),
              QStringList{QStringLiteral("Zent Haberler: Yeni sürümler yayınlandı. Ayrıntılar için "
                                         "tıklayınız.")});
    // Kept because the next check moves ViewId on to the second item; putting this value back
    // later makes the click act on the first.
    const int firstView = state.ViewId;
    EXPECT_EQ(CheckOnce(state), QStringList{QStringLiteral("İkinci: Metin")});
    EXPECT_TRUE(CheckOnce(state).isEmpty()); // both shown today

    // The click acts on the last examined row: the second item, which has no link.
    QSqlDatabase db = fModule->Connection(TVendorConnection::Zezod);
    TNewsCheck::Click(db, state, fEnv);
    EXPECT_TRUE(fLinks.isEmpty());
    state.ViewId = firstView;
    TNewsCheck::Click(db, state, fEnv);
    EXPECT_EQ(fLinks, QStringList{QStringLiteral("http://127.0.0.1/haberler")});

    // The clock goes from 4 May to 5 and then 6 May. Each new day brings exactly one balloon,
    // because the second item, with a repeat of 1, used up its showing on the first day.
    fNow = fNow.addDays(1);
    EXPECT_EQ(CheckOnce(state).size(), 1);
    fNow = fNow.addDays(1);
    EXPECT_EQ(CheckOnce(state).size(), 1);
    // Item 2 was shown once (repeat 1) and retires; item 1 is on its third and last showing.
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(
        QStringLiteral("Select View_News_Id, View_Active, View_Remaining, View_Clicked From oViews "
                       "Order By View_News_Id")));
    ASSERT_TRUE(query.next());
    EXPECT_TRUE(query.value(1).toBool());
    // Zero remaining does not yet mean inactive: the first item has just had its last showing and
    // its row is still active, while the second item's row has already been switched off.
    EXPECT_EQ(query.value(2).toInt(), 0);
    EXPECT_TRUE(query.value(3).toBool());
    ASSERT_TRUE(query.next());
    EXPECT_FALSE(query.value(1).toBool());
    query.finish();
    // One installation row, found again by its GUID on every check.
    ASSERT_TRUE(query.exec(QStringLiteral("Select Count(*) From oClients")) && query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
}

TEST_F(PostgresNewsTest, ReSellerLookUp) {
    QSqlDatabase db = fModule->Connection(TVendorConnection::Zezod);
    // The reseller comes from the schema script, as the suite's set-up itself adds only a news
    // item.
    const auto rec = LookupReSeller(db, QStringLiteral("1234"));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Id, 1);
    EXPECT_EQ(rec->Name, QStringLiteral("Zent Bilgisayar"));
}

// The tray's notifier against a server that cannot be reached: the error balloon, the timer on
// again, and the main thread free while the worker waits for the server.
class UnreachableCase {
public:
    // The timer callback records each switch in fTimer instead of driving a real timer. It holds a
    // pointer to this object, which therefore has to stay in place while the notifier lives.
    explicit UnreachableCase(TDataModuleDataBaseTelvaran& module, TNewsEnvironment env)
        : fNotifier(
              module,
              [] {
                  return TNewsClient{QStringLiteral("{00000000-0000-4000-8000-000000000001}"),
                                     QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};
              },
              std::move(env), [this](bool enabled) { fTimer << enabled; }) {}
    TNewsNotifier fNotifier;
    QList<bool> fTimer;
};

TEST_F(PostgresNewsTest, UnreachableServerGivesTheBalloonAndTheNextCheckOneIntervalLater) {
    DatabaseConfig config = Config("telvaran");
    config.Port = freeTcpPort(); // nothing listens there
    fModule->SetConnectionStringZezod(config);
    UnreachableCase c(*fModule, fEnv);
    // Connected before the check starts, so the signal cannot be missed however quickly the
    // connection is refused.
    QSignalSpy finished(&c.fNotifier, &TNewsNotifier::CheckFinished);
    c.fNotifier.Timer1Timer();
    ASSERT_TRUE(finished.wait(120000));
    // Off when the check starts and on again when it ends, in that order and with no further
    // switches, even though the server was never reached.
    EXPECT_EQ(c.fTimer, (QList<bool>{false, true}));
    EXPECT_EQ(TakeBalloons(),
              QStringList{QStringLiteral("Hata: ") + QString::fromUtf16(vendorlink_texts::ClientTableNotOpened)});
}

TEST_F(PostgresNewsTest, SilentServerDoesNotHoldUpTheTray) {
    // Accepts connections (the kernel does) and never answers, like a server behind a dead link.
    QTcpServer silent;
    silent.setMaxPendingConnections(1);
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Qt stops taking connections, but the kernel still completes the handshake for the listening
    // socket. The client therefore gets past connecting and waits for a reply that does not come,
    // unlike the refused port in the previous test.
    silent.pauseAccepting();
    DatabaseConfig config = Config("telvaran");
    config.Port = silent.serverPort();
    fModule->SetConnectionStringZezod(config);
    UnreachableCase c(*fModule, fEnv);
    QSignalSpy finished(&c.fNotifier, &TNewsNotifier::CheckFinished);
    c.fNotifier.Timer1Timer();
    // The event loop turns while the check is still waiting for the server.
    bool checkingWhileIdle = false;
    QEventLoop loop;
    // Fires on the first turn of the loop. Had Timer1Timer done the work itself before returning,
    // Checking would already be false here.
    QTimer::singleShot(0, &loop, [&] {
        checkingWhileIdle = c.fNotifier.Checking();
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(checkingWhileIdle);
    // The signal may have arrived during the loop above, and wait looks only for a new one, so the
    // count is tested first.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(120000));
    EXPECT_EQ(c.fTimer, (QList<bool>{false, true}));
    EXPECT_EQ(TakeBalloons(),
              QStringList{QStringLiteral("Hata: ") + QString::fromUtf16(vendorlink_texts::ClientTableNotOpened)});
}

// TLS to the vendor's PostgreSQL server: with Encrypt required the server's certificate and name
// are checked against CaBundle, and a server without TLS is refused; off is as it ever was.
class PostgresTlsTest : public ::testing::Test {
protected:
    // The certificates come first because Start copies them into the cluster. This suite has its
    // own cluster and its own sError, apart from those of PostgresNewsTest, whose server runs
    // without TLS.
    static void SetUpTestSuite() {
        sCertificates = new test::TestCertificates();
        sCluster = new PostgresCluster();
        if (!sCertificates->made())
            sError = QStringLiteral("openssl could not make the certificates");
        else
            sCluster->Start(&sError, sCertificates);
    }
    static void TearDownTestSuite() {
        delete sCluster;
        sCluster = nullptr;
        delete sCertificates;
        sCertificates = nullptr;
    }
    void SetUp() override {
        if (!sError.isEmpty())
            GTEST_SKIP() << "PostgreSQL: " << sError.toStdString();
    }

    // Opens the server's own database; nullopt when refused, else whether the session is encrypted.
    static std::optional<bool> OpenWith(TlsMode encrypt, const std::string& caBundle, QString* error) {
        DatabaseConfig config;
        config.Driver = "QPSQL";
        config.Server = "127.0.0.1";
        config.Port = sCluster->Port();
        config.Database = "postgres";
        config.User = "zent";
        config.Password = kPassword.toStdString();
        config.Encrypt = encrypt;
        config.CaBundle = caBundle;
        std::optional<bool> encrypted;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pgtls"));
            TDataModuleDataBaseTelvaran::ApplyConfig(db, config, {});
            if (db.open()) {
                QSqlQuery query(db);
                // Asks the server about this very session, so the answer reflects the connection
                // as made and not the settings requested. If the query gave no row, the result
                // would be nullopt as well, with the error text left empty.
                if (query.exec(QStringLiteral("Select ssl From pg_stat_ssl Where pid = pg_backend_pid()")) &&
                    query.next())
                    encrypted = query.value(0).toBool();
            } else {
                *error = db.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pgtls"));
        return encrypted;
    }

    static inline test::TestCertificates* sCertificates = nullptr;
    static inline PostgresCluster* sCluster = nullptr;
    static inline QString sError;
};

TEST_F(PostgresTlsTest, OnlyTheServerSignedByTheConfiguredAuthorityIsSpokenTo) {
    struct Case {
        const char* what;
        TlsMode encrypt;
        std::string caBundle;
        std::optional<bool> encrypted;
    };
    // The two middle cases fail because the test authority is neither in the unrelated bundle nor
    // among the system's, which an empty path selects. The last passes the unrelated bundle with
    // TLS off and still expects an encrypted session: the driver takes TLS when the server offers
    // it and does not check the certificate.
    const Case cases[] = {
        {"required, the signing authority", TlsMode::Required, sCertificates->caFile(), true},
        {"required, an unrelated authority", TlsMode::Required, sCertificates->otherCaFile(), std::nullopt},
        {"required, the system's authorities", TlsMode::Required, "", std::nullopt},
        {"off: the driver's default, unchecked", TlsMode::Off, sCertificates->otherCaFile(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(OpenWith(c.encrypt, c.caBundle, &error), c.encrypted) << error.toStdString();
    }
}

TEST_F(PostgresNewsTest, EncryptionRequiredRefusesAServerWithoutTls) {
    DatabaseConfig config = Config("telvaran");
    config.Encrypt = TlsMode::Required;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("plain"));
    TDataModuleDataBaseTelvaran::ApplyConfig(db, config, {});
    EXPECT_FALSE(db.open());
    // Assigning an empty handle drops the reference to "plain", which must be gone before the
    // connection is removed by name.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
}

} // namespace
