/*
 * Drives TNewsNotifier as the tray does: a timer tick starts a check on a worker thread, and a
 * click on the news balloon marks the item and opens its link. The tests wait for CheckFinished
 * and ClickFinished through QSignalSpy, whose wait runs the event loop, and then compare the
 * recorded titles, links and timer states with the database. A click counts while the news balloon
 * is on screen, which the notifier follows through the signals of TDataModuleCommon.
 */
#include "vendorlink/NewsNotifier.h"

#include "VendorDatabaseFixture.h"
#include "framework/DataModuleCommon.h"

#include <QMutex>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace telvaran;

namespace {

// The tray's side: the check runs on a worker, the timer is off while it runs and on again after.
class NewsNotifierTest : public test::VendorDatabaseFixture {
protected:
    void SetUp() override {
        VendorDatabaseFixture::SetUp();
        // The clock stands still, so all checks of a test fall on the same day and an item shown
        // once is not due again by itself.
        fEnv.Now = [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 30)); };
        fEnv.ShowBalloon = [this](const QString& title, const QString&, int, TBalloonIconType) {
            // The balloon may be raised from the worker, while the test reads the list through
            // Titles().
            QMutexLocker lock(&fLock);
            fTitles << title;
        };
        fEnv.OpenLink = [this](const QString& url) { fLinks << url; };
        fNotifier = std::make_unique<TNewsNotifier>(
            *fModule,
            [] {
                return TNewsClient{QStringLiteral("{11111111-2222-4333-8444-555555555555}"),
                                   QStringLiteral("1234"), QStringLiteral("001"), QStringLiteral("42")};
            },
            fEnv, [this](bool enabled) { fTimerStates << enabled; });
    }
    void TearDown() override {
        // The notifier was built on the fixture's module, so it goes first, before the fixture is
        // torn down.
        fNotifier.reset();
        VendorDatabaseFixture::TearDown();
    }
    QStringList Titles() {
        QMutexLocker lock(&fLock);
        return fTitles;
    }

    TNewsEnvironment fEnv;
    std::unique_ptr<TNewsNotifier> fNotifier;
    QMutex fLock;
    QStringList fTitles;
    QStringList fLinks;
    QList<bool> fTimerStates;
};

TEST_F(NewsNotifierTest, CheckRunsOnAWorkerAndTurnsTheTimerOnAgain) {
    QSignalSpy finished(fNotifier.get(), &TNewsNotifier::CheckFinished);
    fNotifier->Timer1Timer();
    // Turned off within the tick itself, before any event is processed.
    EXPECT_EQ(fTimerStates, QList<bool>{false});
    EXPECT_TRUE(fNotifier->Checking());
    // A tick during a running check does not start a second one.
    fNotifier->Timer1Timer();
    ASSERT_TRUE(finished.wait(60000));
    // Just one pair of entries: the second tick did not touch the timer.
    EXPECT_EQ(fTimerStates, (QList<bool>{false, true}));
    EXPECT_FALSE(fNotifier->Checking());
    EXPECT_EQ(Titles(), QStringList{QStringLiteral("Zent Haberler")});
    EXPECT_GT(fNotifier->State().ViewId, 0);
    EXPECT_EQ(Value(QStringLiteral("Select Count(*) From oClients")).toInt(), 1);
}

TEST_F(NewsNotifierTest, ClickOnTheShownBalloonMarksItAndOpensItsLink) {
    QSignalSpy finished(fNotifier.get(), &TNewsNotifier::CheckFinished);
    fNotifier->Timer1Timer();
    ASSERT_TRUE(finished.wait(60000));
    // Created before the click, so that the signal cannot be missed.
    QSignalSpy clicked(fNotifier.get(), &TNewsNotifier::ClickFinished);
    fNotifier->TrayIconBalloonHintClick();
    ASSERT_TRUE(clicked.wait(60000));
    EXPECT_EQ(fLinks, QStringList{QStringLiteral("http://127.0.0.1/haberler")});
    EXPECT_TRUE(Value(QStringLiteral("Select View_Clicked From oViews Where View_News_Id = 1")).toBool());
}

TEST_F(NewsNotifierTest, ClickDatabaseErrorGoesToTheErrorHandler) {
    QSignalSpy finished(fNotifier.get(), &TNewsNotifier::CheckFinished);
    fNotifier->Timer1Timer();
    ASSERT_TRUE(finished.wait(60000));
    // Dropped after the check, so the state names a view but marking it fails.
    Sql(QStringLiteral("Drop Table oViews"));
    QString failure;
    fNotifier->OnClickError = [&](const QString& message) { failure = message; };
    QSignalSpy clicked(fNotifier.get(), &TNewsNotifier::ClickFinished);
    fNotifier->TrayIconBalloonHintClick();
    ASSERT_TRUE(clicked.wait(60000));
    EXPECT_FALSE(failure.isEmpty());
    // The link is opened after the view is marked, so a failed mark opens nothing.
    EXPECT_TRUE(fLinks.isEmpty());
}

// Clicks that are not on the news balloon leave the item alone: after another balloon replaced
// it, after it timed out, a second click, and before any check.
TEST_F(NewsNotifierTest, ClickOnAnyOtherBalloonIsNoNewsClick) {
    QSignalSpy clicked(fNotifier.get(), &TNewsNotifier::ClickFinished);
    fNotifier->TrayIconBalloonHintClick(); // before any check
    QSignalSpy finished(fNotifier.get(), &TNewsNotifier::CheckFinished);
    fNotifier->Timer1Timer();
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(fNotifier->NewsBalloonOnScreen());
    emit TDataModuleCommon::instance().BalloonHintShown(); // an error balloon of some command
    EXPECT_FALSE(fNotifier->NewsBalloonOnScreen());
    fNotifier->TrayIconBalloonHintClick();

    // With the state reset and the view date cleared, the same item is due again under the fixed
    // clock. Otherwise the second check would show no balloon to time out.
    fNotifier->SetState({});
    Sql(QStringLiteral("Update oViews Set View_LastView = Null"));
    fNotifier->Timer1Timer();
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(fNotifier->NewsBalloonOnScreen());
    emit TDataModuleCommon::instance().BalloonHintTimedOut();
    fNotifier->TrayIconBalloonHintClick();
    // Lets a queued ClickFinished arrive before the count is taken. The spy was created first, so
    // it covers all clicks of this test.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_TRUE(fLinks.isEmpty());
    EXPECT_FALSE(Value(QStringLiteral("Select View_Clicked From oViews Where View_News_Id = 1")).toBool());
}

} // namespace
