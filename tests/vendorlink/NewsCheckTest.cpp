/*
 * Runs TNewsCheck::Run and TNewsCheck::Click against a database and reads back the client and view
 * rows, the balloons and the opened links. A check first saves the installation in oClients, then
 * makes view rows in oViews for the news items, then goes through those rows until one is shown.
 * What it showed stays in fState, which Click later uses to mark the view and open its link. The
 * time comes from fNow, so tests move from day to day without waiting. Since checks leave their
 * marks in the database, the order of Check and NextDay calls decides what is due.
 */
#include "vendorlink/NewsCheck.h"

#include "VendorDatabaseFixture.h"
#include "framework/StringConversions.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QMutex>
#include <gtest/gtest.h>
#include <vector>

using namespace telvaran;

namespace {

// One recorded ShowBalloon call. The fields stand in the order of the callback's arguments,
// because the recorder fills them by position.
struct Balloon {
    QString Title, Text;
    int TimeOut = 0;
    TBalloonIconType Icon = TBalloonIconType::bitNone;
};

const QString kGUId = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");

// One installation against the news tables, with a clock the test moves and recorded balloons
// and links.
class NewsCheckTest : public test::VendorDatabaseFixture {
protected:
    void SetUp() override {
        VendorDatabaseFixture::SetUp();
        // The fixture's database comes with a news item of its own. It is removed so that the
        // tests see just the items they add.
        Sql(QStringLiteral("Delete From oNews"));
        fNow = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
        // Reads fNow at the time of the call, so a test can move the clock after SetUp.
        fEnv.Now = [this] { return fNow; };
        fEnv.ShowBalloon = [this](const QString& title, const QString& body, int timeOut,
                                  TBalloonIconType icon) {
            fBalloons.push_back({title, body, timeOut, icon});
        };
        fEnv.OpenLink = [this](const QString& url) { fLinks << url; };
    }

    // An invalid QVariant for start, finish or link means not set and is bound as a typed null, so
    // the column holds NULL. The title and text are built from the id, which lets a test recognise
    // the item by its balloon.
    void AddNews(int id, int repeat, bool needClick, const QVariant& start = {}, const QVariant& finish = {},
                 const QVariant& link = {}, int icon = 1) {
        Sql(QStringLiteral(
                "Insert Into oNews (News_Id, News_Title, News_Text, News_Icon, News_Repeat, News_NeedClick, "
                "News_StartDate, News_FinishDate, News_Link) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, QStringLiteral("Başlık %1").arg(id), QStringLiteral("Metin %1").arg(id), icon, repeat,
             needClick, start.isValid() ? start : QVariant(QMetaType::fromType<QDateTime>()),
             finish.isValid() ? finish : QVariant(QMetaType::fromType<QDateTime>()),
             link.isValid() ? link : QVariant(QMetaType::fromType<QString>())});
    }
    // Runs one check and returns the balloons it raised.
    std::vector<Balloon> Check() {
        // Cleared first, so the result holds the balloons of this check alone. fState is not
        // cleared and carries over to the next check or click.
        fBalloons.clear();
        QSqlDatabase db = Db();
        TNewsCheck::Run(db, fClient, fEnv, fState);
        return fBalloons;
    }
    QStringList Titles(const std::vector<Balloon>& balloons) const {
        QStringList titles;
        for (const Balloon& b : balloons)
            titles << b.Title;
        return titles;
    }
    // Gives an empty record when the item has no view row. Its values then read as 0, false or
    // null, so a test that expects those should also check something that proves the row is there.
    QSqlRecord View(int newsId) {
        QSqlQuery query = Sql(QStringLiteral("Select * From oViews Where View_News_Id = ?"), {newsId});
        return query.next() ? query.record() : QSqlRecord();
    }
    // Adds whole days and keeps the time of day, 9:30 unless a test has set another.
    void NextDay(int days = 1) { fNow = fNow.addDays(days); }

    TNewsClient fClient{kGUId, QStringLiteral("1234"), QStringLiteral("001"), QStringLiteral("987654321")};
    TNewsEnvironment fEnv;
    TNewsState fState;
    QDateTime fNow;
    std::vector<Balloon> fBalloons;
    QStringList fLinks;
};

TEST_F(NewsCheckTest, EmptyNewsTableRegistersTheInstallationOnly) {
    EXPECT_TRUE(Check().empty());
    QSqlQuery client = Sql(QStringLiteral("Select * From oClients"));
    ASSERT_TRUE(client.next());
    EXPECT_EQ(client.record().value(QStringLiteral("Client_GUId")).toString(), kGUId);
    EXPECT_EQ(client.record().value(QStringLiteral("Client_LicenseNo")).toInt(), 1234);
    // The client's numbers arrive as text and are stored as integers, so "001" is read back as 1.
    EXPECT_EQ(client.record().value(QStringLiteral("Client_TerminalNo")).toInt(), 1);
    EXPECT_EQ(client.record().value(QStringLiteral("Client_TVId")).toInt(), 987654321);
    EXPECT_FALSE(client.next());
    EXPECT_EQ(Value(QStringLiteral("Select Count(*) From oViews")).toInt(), 0);
    // No view was shown, so there is nothing that a click could refer to.
    EXPECT_EQ(fState.ViewId, -1);
}

// The usual workstation here has no support module and therefore no id: it still sees the news.
TEST_F(NewsCheckTest, WithoutATeamViewerIdTheInstallationIsRegisteredWithNoneAndSeesNews) {
    AddNews(1, 3, false);
    for (const QString& none : {QString(), QStringLiteral("  ")}) {
        SCOPED_TRACE(none.toStdString());
        // Both tables are emptied so that each pass is a first run. A view left from the pass
        // before would carry today's date and raise no balloon.
        Sql(QStringLiteral("Delete From oViews"));
        Sql(QStringLiteral("Delete From oClients"));
        fClient.TVId = none;
        const auto balloons = Check();
        ASSERT_EQ(balloons.size(), 1u);
        EXPECT_EQ(balloons[0].Title, QStringLiteral("Başlık 1"));
        QSqlQuery client = Sql(QStringLiteral("Select * From oClients"));
        ASSERT_TRUE(client.next());
        EXPECT_TRUE(client.record().value(QStringLiteral("Client_TVId")).isNull());
        EXPECT_EQ(client.record().value(QStringLiteral("Client_LicenseNo")).toInt(), 1234);
        EXPECT_FALSE(client.next());
    }
    // A support module installed later fills the id in on the same row.
    fClient.TVId = QStringLiteral("987654321");
    Check();
    // Still one row: the id was written into the existing one, whose GUID is the same.
    EXPECT_EQ(Value(QStringLiteral("Select Count(*) From oClients")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("Select Client_TVId From oClients")).toInt(), 987654321);
}

TEST_F(NewsCheckTest, FirstRunMakesOneViewPerItemAndShowsTheFirstDueItem) {
    AddNews(1, 3, false, {}, {}, {}, 2);
    AddNews(2, 5, false);
    const auto balloons = Check();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].Title, QStringLiteral("Başlık 1"));
    EXPECT_EQ(balloons[0].Text, QStringLiteral("Metin 1"));
    EXPECT_EQ(balloons[0].TimeOut, 20);
    EXPECT_EQ(balloons[0].Icon, TBalloonIconType::bitWarning);

    const QSqlRecord shown = View(1);
    // The count starts at News_Repeat and drops by one when the item is shown: 3 becomes 2.
    EXPECT_EQ(shown.value(QStringLiteral("View_Remaining")).toInt(), 2);
    EXPECT_TRUE(shown.value(QStringLiteral("View_Active")).toBool());
    EXPECT_EQ(shown.value(QStringLiteral("View_LastView")).toDate(), QDate(2026, 3, 10));
    EXPECT_FALSE(shown.value(QStringLiteral("View_Clicked")).toBool());
    // The state holds the id of the view row, not that of the news item.
    EXPECT_EQ(fState.ViewId, shown.value(QStringLiteral("View_Id")).toInt());

    // The second item already has its view row, but its count is still the full 5 and it has no
    // view date, because the check ended with the first balloon.
    const QSqlRecord waiting = View(2);
    EXPECT_EQ(waiting.value(QStringLiteral("View_Remaining")).toInt(), 5);
    EXPECT_TRUE(waiting.value(QStringLiteral("View_LastView")).isNull());
}

TEST_F(NewsCheckTest, SecondCheckUpdatesTheInstallationRowInsteadOfAddingOne) {
    Check();
    // The licence number changes while the GUID stays, so the row has to be found without relying
    // on the licence.
    fClient.LicenseNo = QStringLiteral("4321");
    Check();
    EXPECT_EQ(Value(QStringLiteral("Select Count(*) From oClients")).toInt(), 1);
    EXPECT_EQ(Value(QStringLiteral("Select Client_LicenseNo From oClients")).toInt(), 4321);
}

TEST_F(NewsCheckTest, TwoDueItemsAreShownOnePerCheck) {
    AddNews(1, 3, false);
    AddNews(2, 3, false);
    EXPECT_EQ(Titles(Check()), QStringList{QStringLiteral("Başlık 1")});
    EXPECT_EQ(Titles(Check()), QStringList{QStringLiteral("Başlık 2")});
    // Both were shown today.
    EXPECT_TRUE(Check().empty());
    // A new day makes both items due again, and the pass begins with item 1 once more.
    NextDay();
    EXPECT_EQ(Titles(Check()), QStringList{QStringLiteral("Başlık 1")});
}

// The count goes from 2 to 1 on the first day and to 0 on the second. The check on the third day
// finds 0, shows nothing and sets the view inactive, and it stays silent after that.
TEST_F(NewsCheckTest, RepeatTwoIsShownOnTwoDaysAndRetiredOnTheThird) {
    AddNews(1, 2, false);
    EXPECT_EQ(Check().size(), 1u);
    EXPECT_TRUE(Check().empty()); // same day
    NextDay();
    EXPECT_EQ(Check().size(), 1u);
    EXPECT_EQ(View(1).value(QStringLiteral("View_Remaining")).toInt(), 0);
    NextDay();
    EXPECT_TRUE(Check().empty());
    EXPECT_FALSE(View(1).value(QStringLiteral("View_Active")).toBool());
    NextDay();
    EXPECT_TRUE(Check().empty());
}

// With News_NeedClick set, the count does not limit the item. It starts at 0, stays at 0 instead
// of going negative, and the view remains active because nobody clicks it here.
TEST_F(NewsCheckTest, ItemNeedingAClickIsShownDailyWhateverItsCount) {
    AddNews(1, 0, true);
    for (int day = 0; day < 3; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(Check().size(), 1u);
        // The check passes the flag on in the state, next to the view id.
        EXPECT_TRUE(fState.NeedClick);
        NextDay();
    }
    EXPECT_TRUE(View(1).value(QStringLiteral("View_Active")).toBool());
    EXPECT_EQ(View(1).value(QStringLiteral("View_Remaining")).toInt(), 0);
}

// The item starts at 12:00 and has a count of 3. Two checks at 9:30 lower it to 2 and then 1
// without a balloon, and the one at 12:30 shows the item and leaves 0.
TEST_F(NewsCheckTest, ItemNotYetStartedLosesItsCountAtEachCheckUntilItStarts) {
    AddNews(1, 3, false, QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    EXPECT_TRUE(Check().empty());
    EXPECT_EQ(View(1).value(QStringLiteral("View_Remaining")).toInt(), 2);
    EXPECT_TRUE(View(1).value(QStringLiteral("View_LastView")).isNull());
    // Not marked as viewed, so it is examined again at the next check the same day.
    EXPECT_TRUE(Check().empty());
    EXPECT_EQ(View(1).value(QStringLiteral("View_Remaining")).toInt(), 1);
    fNow = QDateTime(QDate(2026, 3, 10), QTime(12, 30));
    EXPECT_EQ(Check().size(), 1u);
    EXPECT_EQ(View(1).value(QStringLiteral("View_Remaining")).toInt(), 0);
}

TEST_F(NewsCheckTest, FinishedItemIsRetiredWithoutABalloon) {
    // It finished at 23:59 on the day before the clock's date. Needing a click does not keep it
    // alive.
    AddNews(1, 3, true, {}, QDateTime(QDate(2026, 3, 9), QTime(23, 59)));
    AddNews(2, 3, false, {}, QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    // The retired row does not end the pass: the next row is shown at the same check.
    EXPECT_EQ(Titles(Check()), QStringList{QStringLiteral("Başlık 2")});
    EXPECT_FALSE(View(1).value(QStringLiteral("View_Active")).toBool());
    // Retiring is not a view, so the date stays empty.
    EXPECT_TRUE(View(1).value(QStringLiteral("View_LastView")).isNull());
    NextDay();
    EXPECT_EQ(Titles(Check()), QStringList{QStringLiteral("Başlık 2")});
}

TEST_F(NewsCheckTest, ViewRowWithoutItsItemIsPassedOverUnchanged) {
    AddNews(2, 3, false);
    // Has to come before the insert below, which needs the id of the client row that this check
    // creates.
    Check(); // registers; shows item 2
    const int clientId = Value(QStringLiteral("Select Client_Id From oClients")).toInt();
    // No item 99 exists in oNews. The date is left out, so the row counts as not yet viewed and
    // the next check comes across it.
    Sql(QStringLiteral("Insert Into oViews (View_News_Id, View_Client_Id, View_Active, View_Remaining) "
                       "Values (99, ?, ?, 4)"),
        {clientId, true});
    NextDay();
    EXPECT_EQ(Titles(Check()), QStringList{QStringLiteral("Başlık 2")});
    // The count is still 4. An item that has not started yet would have lost one here.
    EXPECT_EQ(View(99).value(QStringLiteral("View_Remaining")).toInt(), 4);
    EXPECT_TRUE(View(99).value(QStringLiteral("View_Active")).toBool());
}

TEST_F(NewsCheckTest, ClickMarksTheViewAndOpensTheLink) {
    AddNews(1, 3, false, {}, {}, QStringLiteral("http://127.0.0.1/haber/1"));
    AddNews(2, 3, false);
    ASSERT_EQ(Check().size(), 1u);
    QSqlDatabase db = Db();
    // Works on the view that the check above left in fState, which is that of item 1.
    TNewsCheck::Click(db, fState, fEnv);
    EXPECT_TRUE(View(1).value(QStringLiteral("View_Clicked")).toBool());
    EXPECT_FALSE(View(2).value(QStringLiteral("View_Clicked")).toBool());
    EXPECT_EQ(fLinks, QStringList{QStringLiteral("http://127.0.0.1/haber/1")});
}

TEST_F(NewsCheckTest, ClickOnAnItemWithoutLinkOnlyMarksIt) {
    // Null, empty and blank links all count as no link.
    for (const QVariant& link :
         {QVariant(QMetaType::fromType<QString>()), QVariant(QString()), QVariant(QStringLiteral("  "))}) {
        SCOPED_TRACE(link.toString().toStdString());
        Sql(QStringLiteral("Delete From oNews"));
        // Without this the view of the pass before would count as shown today, and the check would
        // raise nothing to click on.
        Sql(QStringLiteral("Delete From oViews"));
        AddNews(1, 3, false, {}, {}, link);
        ASSERT_EQ(Check().size(), 1u);
        QSqlDatabase db = Db();
        TNewsCheck::Click(db, fState, fEnv);
        EXPECT_TRUE(View(1).value(QStringLiteral("View_Clicked")).toBool());
        // fLinks is not cleared between the passes, so this also covers the earlier ones.
        EXPECT_TRUE(fLinks.isEmpty());
    }
}

TEST_F(NewsCheckTest, ClickBeforeAnyCheckDoesNothing) {
    // A connection that cannot open proves that the database is not even asked.
    QSqlDatabase nowhere = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nowhere"));
    // SQLite creates a missing file but not a missing folder, so opening this path fails.
    nowhere.setDatabaseName(QString::fromStdString((fDir / "missing/folder/x.db").string()));
    EXPECT_NO_THROW(TNewsCheck::Click(nowhere, TNewsState{}, fEnv));
    EXPECT_TRUE(fLinks.isEmpty());
    // The handle has to be dropped before the name is removed, or Qt warns that the connection is
    // still in use.
    nowhere = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("nowhere"));
}

// One way for a check to fail and the text its balloon must carry. The message has to be the
// vendorlink_texts constant itself, because the test also compares it as a pointer.
struct ErrorCase {
    const char* name;
    const char* breakage; // statements that break the database, or null
    TNewsClient client;
    const char16_t* message;
};

// The cases break the check at successive steps: opening the client table, saving the client,
// making new views and going through the existing ones. Each step has its own message, apart from
// the three ways in which saving fails, which share one.
TEST_F(NewsCheckTest, EveryFailureEndsInItsErrorBalloon) {
    // Copied because fClient is overwritten in each pass.
    const TNewsClient good = fClient;
    const ErrorCase cases[] = {
        {"no client table", "Drop Table oClients", good, vendorlink_texts::ClientTableNotOpened},
        {"TeamViewer id not a number",
         nullptr,
         {kGUId, QStringLiteral("1234"), QStringLiteral("001"), QStringLiteral("98x")},
         vendorlink_texts::ClientNotSaved},
        {"licence not a number",
         nullptr,
         {kGUId, QStringLiteral("12a"), QStringLiteral("001"), QStringLiteral("5")},
         vendorlink_texts::ClientNotSaved},
        {"client table read-only",
         "Create Trigger NoInsert Before Insert On oClients Begin Select Raise(Abort, 'x'); End", good,
         vendorlink_texts::ClientNotSaved},
        {"no views table", "Drop Table oViews", good, vendorlink_texts::NewNewsFailed},
        {"views without last-view column",
         "Drop Table oViews;\nCreate Table oViews (View_Id INTEGER PRIMARY KEY, View_News_Id INTEGER, "
         "View_Client_Id INTEGER, View_Active BOOLEAN, View_Remaining INTEGER, View_Clicked BOOLEAN);",
         good, vendorlink_texts::OldNewsFailed},
    };
    int n = 0;
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass gets a file of its own, case1.db, case2.db and so on, because a dropped table
        // or an added trigger would spoil the cases after it.
        MakeDatabase("case" + std::to_string(++n) + ".db");
        Sql(QStringLiteral("Delete From oNews"));
        // A due item gives the view steps something to do, and would raise a balloon of its own if
        // the check did not fail.
        AddNews(1, 3, false);
        if (c.breakage) {
            QSqlDatabase db = Db();
            ASSERT_TRUE(RunSqlScript(db, QString::fromUtf8(c.breakage)));
        }
        fClient = c.client;
        const auto balloons = Check();
        // Exactly one balloon: the error ends the check, so the due item is not shown as well.
        ASSERT_EQ(balloons.size(), 1u);
        EXPECT_EQ(balloons[0].Title, text(vendorlink_texts::ErrorTitle));
        EXPECT_EQ(balloons[0].Text, text(c.message));
        EXPECT_EQ(balloons[0].TimeOut, 20);
        EXPECT_EQ(balloons[0].Icon, TBalloonIconType::bitError);
        // A failed save must not leave a partly filled client row behind.
        if (c.message == vendorlink_texts::ClientNotSaved) {
            EXPECT_EQ(Value(QStringLiteral("Select Count(*) From oClients")).toInt(), 0);
        }
    }
}

TEST_F(NewsCheckTest, UnreachableDatabaseCannotOpenTheClientTable) {
    // The folders do not exist, so SQLite cannot create the file. The failure shows up at the
    // first step, with the same message as a missing client table.
    DatabaseConfig config = DatabaseConfig::named((fDir / "no/such/folder/Telvaran.db").string());
    fModule->SetConnectionStringZezod(config);
    const auto balloons = Check();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].Text, text(vendorlink_texts::ClientTableNotOpened));
}

} // namespace
