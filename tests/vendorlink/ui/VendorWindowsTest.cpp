/*
 * Checks the text helpers, the release notes window, the about box and the hooks that open windows
 * from tray items. The release notes window reads the fixture's database after it is shown, so its
 * tests wait for Loaded() before they look at the grid. The about box gets its facts, log and
 * clock through its constructor, and the tests call Timer1Timer() themselves instead of waiting
 * for real seconds. Program start time and Hooks() are shared by the process, so the tests that
 * change them set them again at the end.
 */
#include "vendorlink/ui/VendorWindows.h"

#include "VendorDatabaseFixture.h"
#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "framework/LocalLog.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "vendorlink/AboutInfo.h"
#include "vendorlink/ui/AboutWindow.h"
#include "vendorlink/ui/ReleaseNotesWindow.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace telvaran;

namespace {

// Splits seconds from the largest unit down and leaves out units that are zero, so 0 gives empty
// text. For example, 90061 is 86400 + 3600 + 60 + 1, one of each from day to second. A month
// counts as 2592000 seconds, which is 30 days, and a year as 31557600, which is 365.25 days.
TEST(RunningTimeText, PartsWithTheirUnits) {
    struct Case {
        std::int64_t seconds;
        const char* expected;
    } const cases[] = {
        {0, ""},
        {59, "59 Saniye"},
        {60, "1 Dakika"},
        {3600, "1 Saat"},
        {86400, "1 Gün"},
        {90061, "1 Gün, 1 Saat, 1 Dakika, 1 Saniye"},
        {2592000 + 7200, "1 Ay, 2 Saat"},
        {31557600 + 2592000 * 2 + 5, "1 Yıl, 2 Ay, 5 Saniye"},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT line, so the trace tells which input failed.
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(RunningTimeText(c.seconds), QString::fromUtf8(c.expected));
    }
}

// Digits are grouped by three from the right with dots, and up to three digits get no dot.
TEST(MemoryText, ThousandsSeparatorsWithoutDecimals) {
    EXPECT_EQ(MemoryText(0), QStringLiteral("0"));
    EXPECT_EQ(MemoryText(999), QStringLiteral("999"));
    EXPECT_EQ(MemoryText(1234567), QStringLiteral("1.234.567"));
}

TEST(RichTextToPlain, TitlesBecomeOneLineOfPlainText) {
    struct Case {
        const char* rich;
        const char* plain;
    } const cases[] = {
        {"D\xC3\xBCz metin", "Düz metin"},
        {"{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs16 Beyanname {\\b toplu} "
         "yazd\\'fdrma\\par "
         "eklendi.}",
         "Beyanname toplu yazdırma eklendi."},
        {"{\\rtf1 \\u351?irket \\{x\\}}", "şirket {x}"},
        {"<html><body><p>Yeni <b>rapor</b></p><p>eklendi</p></body></html>", "Yeni rapor eklendi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rich);
        EXPECT_EQ(RichTextToPlain(QString::fromUtf8(c.rich)), QString::fromUtf8(c.plain));
    }
}

// The window keeps its place in the program folder's Telvaran.Ini: a temporary one here.
class UpDatesWindowTest : public test::VendorDatabaseFixture {
protected:
    // The base fixture's fDir is constructed before this member, so its path can be used here. The
    // guard lasts as long as the test.
    test::EnvGuard fAppDir{"TELVARAN_APPDIR", fDir.path().c_str()};
};

TEST_F(UpDatesWindowTest, NotesNewestFirstWithHintsAndLinks) {
    auto* dialog = new TDialogTelvaranUpDates(*fModule);
    QStringList opened;
    // Records the addresses instead of opening them. The list is captured by reference, so the
    // dialog must open no link after the test has ended.
    dialog->OpenLink = [&](const QString& url) { opened << url; };
    EXPECT_EQ(dialog->windowTitle(), text(vendorlink_texts::UpDatesCaption));
    EXPECT_EQ(dialog->OkButton()->text(), text(vendorlink_texts::ButtonClose));
    // The button is disabled until loading has ended.
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Loaded(); }, 60000));
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    EXPECT_TRUE(dialog->Grid()->isEnabled());

    const TUpDatesModel* model = dialog->Model();
    // An ASSERT, because the rows 0 to 2 are read below.
    ASSERT_EQ(model->rowCount(), 3);
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model->data(model->index(row, column), role).toString();
    };
    // The order follows the date and not its text: sorted as text, 15.10.2026 would come before
    // 02.11.2026.
    EXPECT_EQ(cell(0, TUpDatesModel::ColDate), QStringLiteral("20.11.2026"));
    EXPECT_EQ(cell(1, TUpDatesModel::ColDate), QStringLiteral("02.11.2026"));
    EXPECT_EQ(cell(2, TUpDatesModel::ColDate), QStringLiteral("15.10.2026"));
    EXPECT_EQ(cell(1, TUpDatesModel::ColTitle),
              QStringLiteral("Beyanname listesine toplu yazdırma eklendi."));
    EXPECT_EQ(cell(1, TUpDatesModel::ColTitle, Qt::ToolTipRole), cell(1, TUpDatesModel::ColTitle));
    // The project and kind columns give their meaning in words as a tooltip; the kind cell also
    // carries an icon.
    EXPECT_EQ(cell(0, TUpDatesModel::ColProject, Qt::ToolTipRole), text(vendorlink_texts::ProjectCommercial));
    EXPECT_EQ(cell(0, TUpDatesModel::ColKind, Qt::ToolTipRole), text(vendorlink_texts::KindFix));
    EXPECT_EQ(cell(1, TUpDatesModel::ColProject, Qt::ToolTipRole), text(vendorlink_texts::ProjectAccountant));
    EXPECT_EQ(cell(1, TUpDatesModel::ColKind, Qt::ToolTipRole), text(vendorlink_texts::KindNew));
    EXPECT_FALSE(model->data(model->index(0, TUpDatesModel::ColKind), Qt::DecorationRole).isNull());
    EXPECT_EQ(model->data(model->index(0, TUpDatesModel::ColDate), Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter));

    // Notes without a link (null, empty) open nothing; the one with a link opens it.
    dialog->GridDblClick(model->index(0, TUpDatesModel::ColTitle));
    dialog->GridDblClick(model->index(2, TUpDatesModel::ColTitle));
    EXPECT_TRUE(opened.isEmpty());
    // This click falls on the date column and the earlier ones on the title, since the link
    // belongs to the whole row.
    dialog->GridDblClick(model->index(1, TUpDatesModel::ColDate));
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://127.0.0.1/surum/1")});
    dialog->close();
}

TEST_F(UpDatesWindowTest, FailingQueryLeavesAnEmptyUsableGrid) {
    // Dropped before the dialog is created, so that its query is bound to fail.
    Sql(QStringLiteral("Drop Table oUpDates"));
    auto* dialog = new TDialogTelvaranUpDates(*fModule);
    dialog->show();
    // Loaded() has to become true after a failed query too, otherwise the close button would stay
    // disabled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Loaded(); }, 60000));
    EXPECT_EQ(dialog->Model()->rowCount(), 0);
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    dialog->close();
}

class AboutBoxTest : public ::testing::Test {
protected:
    // Sets only the values that tests look up; the other fields keep their defaults.
    TAboutFacts Facts() const {
        TAboutFacts facts;
        facts.IPAddress = QStringLiteral("127.0.0.1");
        facts.TerminalNo = QStringLiteral("001");
        facts.LicenseNo = QStringLiteral("1234");
        facts.ReSeller = QStringLiteral("Anadolu Bilgi");
        facts.TeamViewerNo = QStringLiteral("987654321");
        return facts;
    }
    test::TempDir fDir;
};

TEST_F(AboutBoxTest, PropertyRowsInTheirCategories) {
    auto* dialog = new TDialogTelvaranAbout(Facts(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), text(vendorlink_texts::AboutCaption));
    QTreeWidget* grid = dialog->Properties();
    ASSERT_EQ(grid->topLevelItemCount(), 2);
    EXPECT_EQ(grid->topLevelItem(0)->text(0), text(vendorlink_texts::CategorySystem));
    EXPECT_EQ(grid->topLevelItem(1)->text(0), text(vendorlink_texts::CategoryUser));
    QStringList system;
    for (int i = 0; i < grid->topLevelItem(0)->childCount(); ++i)
        system << grid->topLevelItem(0)->child(i)->text(0);
    // Compares the whole list, so a row added, removed or moved in this category fails the test.
    EXPECT_EQ(system, (QStringList{text(vendorlink_texts::RowIPAddress), text(vendorlink_texts::RowIEVersion),
                                   text(vendorlink_texts::RowTerminalNo), text(vendorlink_texts::RowTerminalName),
                                   text(vendorlink_texts::RowWorkPath), text(vendorlink_texts::RowRunningTime),
                                   text(vendorlink_texts::RowTeamViewer), text(vendorlink_texts::RowMemory)}));
    EXPECT_EQ(dialog->PropertyValue(text(vendorlink_texts::RowLicenseNo)), QStringLiteral("1234"));
    EXPECT_EQ(dialog->PropertyValue(text(vendorlink_texts::RowReSeller)), QStringLiteral("Anadolu Bilgi"));
    EXPECT_EQ(dialog->PropertyValue(text(vendorlink_texts::RowTeamViewer)), QStringLiteral("987654321"));
    EXPECT_EQ(dialog->OkButton()->text(), text(vendorlink_texts::ButtonClose));
    QStringList tabs;
    for (int i = 0; i < dialog->Tabs()->count(); ++i)
        tabs << dialog->Tabs()->tabText(i);
    // The log tab is listed although no log was passed in: a hidden tab still counts in a
    // QTabWidget and keeps its text.
    EXPECT_EQ(tabs, (QStringList{text(vendorlink_texts::TabContact), text(vendorlink_texts::TabInfo),
                                 text(vendorlink_texts::TabLog)}));
    delete dialog;
}

TEST_F(AboutBoxTest, TimerRefreshesRunningTimeAndMemory) {
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    // The running time is the injected clock minus this start time, so moving "now" by 59 or 86400
    // seconds gives "59 Saniye" or "1 Gün".
    SetProgramStartTime(start);
    QDateTime now = start.addSecs(59);
    auto* dialog = new TDialogTelvaranAbout(Facts(), nullptr, [&] { return now; });
    EXPECT_EQ(dialog->Timer()->interval(), 1000);
    dialog->Timer1Timer();
    EXPECT_EQ(dialog->PropertyValue(text(vendorlink_texts::RowRunningTime)), QStringLiteral("59 Saniye"));
    now = start.addSecs(86400);
    dialog->Timer1Timer();
    EXPECT_EQ(dialog->PropertyValue(text(vendorlink_texts::RowRunningTime)), QStringLiteral("1 Gün"));
    // The amount depends on the running process, so the test asks only that there is one.
    EXPECT_FALSE(dialog->PropertyValue(text(vendorlink_texts::RowMemory)).isEmpty());
    delete dialog;
    SetProgramStartTime(QDateTime::currentDateTime());
}

// The tab shows this run's log: the file may still hold the previous run's entries or another
// terminal's, in a shared program folder.
TEST_F(AboutBoxTest, LogTabShowsOnlyThisRunsEntries) {
    // Written before the log is opened, so both entries count as coming from earlier runs or other
    // terminals.
    fDir.write(
        "Telvaran.Log",
        "DateTime\tDescription\n15.12.2026 10:00:00\tDünkü hata\n15.12.2026 10:05:00\tBaşka terminal\n");
    TLocalLog log(QString::fromStdString((fDir / "Telvaran.Log").string()));
    log.Open();
    auto* dialog = new TDialogTelvaranAbout(Facts(), &log);
    EXPECT_FALSE(dialog->LogTabVisible());
    EXPECT_EQ(dialog->LogGrid()->rowCount(), 0);

    // Added after the dialog was built. The next timer tick has to fetch the new row and make the
    // tab visible.
    log.dxMemDataLogsInsert(QStringLiteral("Bu çalışmanın hatası"));
    dialog->Timer1Timer();
    EXPECT_TRUE(dialog->LogTabVisible());
    ASSERT_EQ(dialog->LogGrid()->rowCount(), 1);
    EXPECT_EQ(dialog->LogGrid()->item(0, 1)->text(), QStringLiteral("Bu çalışmanın hatası"));
    // The expected time is formatted with the same function, so the test does not depend on the
    // date format in use.
    EXPECT_EQ(dialog->LogGrid()->item(0, 0)->text(),
              log.Rows().front().DateTime.toString(GetDateTimeFormat(false)));
    EXPECT_EQ(dialog->LogGrid()->horizontalHeaderItem(0)->text(), text(vendorlink_texts::LogDateTime));
    delete dialog;

    // A null log is allowed and leaves the tab hidden.
    dialog = new TDialogTelvaranAbout(Facts(), nullptr);
    EXPECT_FALSE(dialog->LogTabVisible()) << "no log open";
    delete dialog;
}

TEST(VendorWindowHooks, TrayItemsReachTheWindowsAndOthersStayTheirOwners) {
    // The whole table is copied first and put back at the end, because the entry added below
    // refers to the local list passedOn and must not outlive it.
    CoreHooks saved = Hooks();
    QList<TrayItem> passedOn;
    // An entry is a pair: the first function opens the window and the second tells whether it is
    // open. This one stands for a window owned by another module and reports itself as open.
    Hooks().Windows[TrayItem::TraySysInfo] = {[&] { passedOn << TrayItem::TraySysInfo; }, [] { return true; }};
    TDataModuleCommonTelvaran module(IdentityContext{});
    TDataModuleDataBaseTelvaran database(QStringLiteral("/nonexistent"), DatabaseConfig::named("x"),
                                         DatabaseConfig::named("y"));
    // Must add its own entries and leave the existing TraySysInfo entry alone.
    InstallVendorWindows(module, database);
    EXPECT_FALSE(Hooks().IsWindowOpen(TrayItem::TrayUpDates));
    EXPECT_FALSE(Hooks().IsWindowOpen(TrayItem::HelpAbout));
    EXPECT_TRUE(Hooks().IsWindowOpen(TrayItem::TraySysInfo));
    // OpenWindow returns true when an entry exists for the item and false when there is none, as
    // for TrayFileManager below.
    EXPECT_TRUE(Hooks().OpenWindow(TrayItem::TraySysInfo));
    EXPECT_EQ(passedOn, QList<TrayItem>{TrayItem::TraySysInfo});
    EXPECT_FALSE(Hooks().OpenWindow(TrayItem::TrayFileManager)) << "no module provides it";
    Hooks() = saved;
}

} // namespace
