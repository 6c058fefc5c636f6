/*
 * Runs the vendor link against a real SQLite file in a temporary program folder and checks what
 * reaches the tables, the options and the local log. Each test installs the link on the fixture's
 * module and then drives it from outside, through the global Hooks() table, the balloon click
 * signal or LoadOptions. News checks and clicks finish later in the event loop, so their results
 * are waited for. Hooks, tray icon, drive map and terminal number are shared by the whole process,
 * so SetUp sets them and TearDown resets them.
 */
#include "vendorlink/ui/VendorLink.h"

#include "VendorDatabaseFixture.h"
#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/OptionsModel.h"
#include "core/Overrides.h"
#include "support/qt/TestTrayIcon.h"
#include "framework/DataModuleCommon.h"
#include "framework/LocalLog.h"
#include "platform/DriveMap.h"
#include "platform/Registry.h"
#include "support/qt/InstallConfigGuard.h"
#include "vendorlink/NewsNotifier.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// The program's wiring: a program folder with the demo database, a visible tray icon, and the
// vendor link attached as main() attaches it.
class VendorLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(fDir / "app");
        std::filesystem::create_directories(fDir / "C/Zent");
        // The guards are kept in a member so that they last for the whole test and not just for
        // SetUp.
        fEnv.push_back(std::make_unique<EnvGuard>("TELVARAN_APPDIR", (fDir / "app").c_str()));
        fEnv.push_back(std::make_unique<EnvGuard>("TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str()));
        // The browser stands in as a program that does nothing.
        fDir.write("app/Telvaran.Conf",
                   "[VendorDatabase]\nDriver=QSQLITE\nDatabase=Telvaran\n[Web]\nBrowser=/bin/true\n");
        fInstall.load(fDir / "app");
        {
            // The inner scope ends the handle before removeDatabase(), because Qt warns about a
            // connection that is still in use when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
            db.setDatabaseName(QString::fromStdString((fDir / "app/Telvaran.db").string()));
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(RunSqlScript(db, test::VendorSchemaScript()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        DriveMap map;
        // Maps C: to the temporary C folder, so C:\Zent\Lisans.Set is the file written below as
        // C/Zent/Lisans.Set.
        map.set('C', (fDir / "C").string());
        DriveMap::setActive(map);
        fDir.write("C/Zent/Lisans.Set", "1234\r\n");
        Overrides::setTerminalNo(QStringLiteral("001"));
        // The support module's id, recorded with the installation.
        Registry(RegistryRoot::LocalMachine)
            .writeDWord("\\SoftWare\\TeamViewer\\Version6", "ClientId", 555666777);
        // Starts from an empty table, so a hook found later was put there by the test's own
        // InstallVendorLink call.
        Hooks() = CoreHooks();

        TDataModuleCommon::instance().SetTrayIcon(&fIcon);
        TDataModuleCommon::instance().ShowTrayIcon();

        IdentityContext context;
        context.programFile = QStringLiteral("C:\\Zent\\Telvaran");
        fModule = std::make_unique<TDataModuleCommonTelvaran>(context);
        fModule->GUId = QUuid::createUuid();
    }
    void TearDown() override {
        // The link goes first, while the module and the tray icon still exist. It is null, and the
        // delete does nothing, when a test stopped before installing it.
        delete fLink;
        TDataModuleCommon::instance().ExpireBalloonHint();
        TDataModuleCommon::instance().SetTrayIcon(nullptr);
        Hooks() = CoreHooks();
        Overrides::setTerminalNo({});
        DriveMap::setActive(DriveMap());
    }
    // Runs one statement over its own connection to the database file. A failed ASSERT leaves only
    // this helper, so the calling test continues.
    void Sql(const QString& sql) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(QString::fromStdString((fDir / "app/Telvaran.db").string()));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    }
    // Returns the first column of the first row. A failed open, a failed query or an empty result
    // gives an invalid QVariant, which reads as 0, false or empty text, so callers can poll before
    // the row exists.
    QVariant Value(const QString& sql) {
        QVariant value;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(QString::fromStdString((fDir / "app/Telvaran.db").string()));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(sql) && query.next())
                    value = query.value(0);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return value;
    }

    // Declared first and therefore destroyed last, after the guards, the icon and the module.
    TempDir fDir;
    std::vector<std::unique_ptr<EnvGuard>> fEnv;
    telvaran::test::InstallConfigGuard fInstall;
    test::TestTrayIcon fIcon;
    std::unique_ptr<TDataModuleCommonTelvaran> fModule;
    // Owned by the fixture and deleted in TearDown.
    QObject* fLink = nullptr;
};

TEST_F(VendorLinkTest, NewsCheckAndBalloonClickGoThroughTheHooks) {
    fLink = InstallVendorLink(*fModule);
    ASSERT_TRUE(Hooks().CheckNews);
    ASSERT_TRUE(Hooks().Windows.count(TrayItem::HelpAbout));
    EXPECT_FALSE(Hooks().IsWindowOpen(TrayItem::HelpAbout));

    auto* news = fLink->findChild<TNewsNotifier*>();
    ASSERT_TRUE(news);
    // Both spies are connected before the check starts, so that no signal is missed.
    QSignalSpy shown(&TDataModuleCommon::instance(), &TDataModuleCommon::BalloonHintShown);
    QSignalSpy finished(news, &TNewsNotifier::CheckFinished);
    Hooks().CheckNews();
    // wait() counts only signals that arrive while it waits, so the check has to finish after
    // CheckNews() has returned.
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(shown.count(), 1);
    // The client row holds the GUId with braces and in upper case, so the expected text is built
    // the same way.
    EXPECT_EQ(Value(QStringLiteral("Select Client_GUId From oClients")).toString(),
              fModule->GUId.toString(QUuid::WithBraces).toUpper());
    EXPECT_EQ(Value(QStringLiteral("Select Client_LicenseNo From oClients")).toInt(), 1234);
    EXPECT_EQ(Value(QStringLiteral("Select Client_TVId From oClients")).toInt(), 555666777);

    // The user clicks the balloon: its news row is marked clicked.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Value(QStringLiteral("Select Count(*) From oViews")).toInt() == 1; }));
    // The wait above ensures that the one oViews row exists before the click that has to mark it.
    emit TDataModuleCommon::instance().BalloonHintClicked();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Value(QStringLiteral("Select View_Clicked From oViews Where View_News_Id = 1")).toBool();
        },
        60000));
}

// The options dialog's office name for customer number 1 reaches the vendor database's customer row.
TEST_F(VendorLinkTest, TheOfficeNameOfTheOptionsComesFromTheCustomerRow) {
    // Replaces the 1234 from SetUp before the link is installed and the options are loaded.
    fDir.write("C/Zent/Lisans.Set", "1\r\n");
    fLink = InstallVendorLink(*fModule);
    Identity& identity = fModule->identity();
    const OptionsValues values = LoadOptions(identity);
    ASSERT_TRUE(values.descriptionVisible);
    EXPECT_EQ(values.description, QStringLiteral("Zent Bilgisayar"));
    EXPECT_EQ(identity.licenseNameCache(), QStringLiteral("Zent Bilgisayar"));
}

// A click whose database work fails ends in the local log; nothing is thrown through the event loop.
TEST_F(VendorLinkTest, AFailedBalloonClickIsWrittenToTheLocalLog) {
    TLocalLog log(QString::fromStdString((fDir / "app/Telvaran.Log").string()));
    log.Open();
    TLocalLog::SetProgram(&log);
    // Declared after the log, so it is destroyed before it, also when an ASSERT returns early. The
    // global pointer is thus cleared while the log still exists.
    struct Unset {
        ~Unset() { TLocalLog::SetProgram(nullptr); }
    } unset;
    fLink = InstallVendorLink(*fModule);
    auto* news = fLink->findChild<TNewsNotifier*>();
    ASSERT_TRUE(news);
    QSignalSpy finished(news, &TNewsNotifier::CheckFinished);
    Hooks().CheckNews();
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return news->NewsBalloonOnScreen(); }, 60000));

    // Dropped only once the balloon is up, so that the check could use the table and the click is
    // what meets the missing one.
    Sql(QStringLiteral("Drop Table oViews"));
    QSignalSpy clicked(news, &TNewsNotifier::ClickFinished);
    emit TDataModuleCommon::instance().BalloonHintClicked();
    ASSERT_TRUE(clicked.wait(60000));
    // The entry may arrive after ClickFinished, so it is polled for. One failed click must give
    // exactly one row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log.Rows().empty(); }, 5000));
    ASSERT_EQ(log.Rows().size(), 1u);
    EXPECT_TRUE(log.Rows().front().Description.contains(QStringLiteral("oViews"), Qt::CaseInsensitive))
        << log.Rows().front().Description.toStdString();
    // The entry has to be in the file while the log is still open.
    EXPECT_NE(fDir.read("app/Telvaran.Log").find("oViews"), std::string::npos);
}

} // namespace
