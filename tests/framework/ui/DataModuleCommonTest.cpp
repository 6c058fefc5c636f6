/*
 * Checks the tray balloons and the rich hints of the common data module. The module is a single
 * shared instance, so the balloon fixture attaches its own tray icon before each test and detaches
 * it afterwards. The tests follow a balloon in three places: the module's count, the signals it
 * emits and the lines written to the notification log. The hint tests check how plain text becomes
 * rich text and that a user option can switch hints off.
 */
#include "framework/DataModuleCommon.h"
#include "framework/ui/RichHint.h"
#include "framework/ui/TrayIcon.h"

#include "WidgetTestUtil.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>
#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// Signals of the module counted as they arrive, with the thread they arrived on.
struct BalloonEvents {
    int shown = 0, timedOut = 0, clicked = 0;
    QList<int> counts;
    bool offMainThread = false;
    // The module outlives this object, and the connections end when the context is destroyed.
    // Being declared last it is destroyed first, so no slot can run on counters that are already
    // gone.
    QObject context;

    explicit BalloonEvents(TDataModuleCommon& module) {
        const auto onMain = [this] { offMainThread |= QThread::currentThread() != qApp->thread(); };
        // The copy capture is needed for onMain, a local of the constructor that is gone by the
        // time the signal arrives.
        QObject::connect(&module, &TDataModuleCommon::BalloonHintShown, &context,
                         [=, this] { onMain(), ++shown; });
        QObject::connect(&module, &TDataModuleCommon::BalloonHintTimedOut, &context, [this] { ++timedOut; });
        QObject::connect(&module, &TDataModuleCommon::BalloonHintClicked, &context, [this] { ++clicked; });
        QObject::connect(&module, &TDataModuleCommon::BalloonHintCountChanged, &context,
                         [this](int count) { counts << count; });
    }
};

class BalloonTest : public ::testing::Test {
protected:
    // The icon gets a picture before it is shown, since Qt warns about a tray icon without one.
    // Showing it matters because balloons are dropped while the icon is hidden.
    void SetUp() override {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::blue);
        icon.setIcon(QIcon(pixmap));
        module.SetTrayIcon(&port);
        module.ShowTrayIcon();
    }
    void TearDown() override {
        // Ends a balloon still up, such as one given 60 seconds, so that the next test starts from
        // a count of 0.
        module.ExpireBalloonHint();
        // The icon and its port die with the fixture, so the shared module must not keep pointing
        // at them.
        module.SetTrayIcon(nullptr);
    }
    // Cuts the first tab-separated field off each line, so the expected texts begin at "balloon".
    QStringList Logged() const {
        QStringList lines;
        for (const QString& line :
             QString::fromStdString(dir.read("notify.log")).split(u'\n', Qt::SkipEmptyParts))
            lines << line.section(u'\t', 1);
        return lines;
    }

    // The order matters: the log path is built from the directory, and the port takes the address
    // of the icon.
    TempDir dir;
    EnvGuard log{"TELVARAN_NOTIFY_LOG", (dir / "notify.log").c_str()};
    TDataModuleCommon& module = TDataModuleCommon::instance();
    QSystemTrayIcon icon;
    TTrayIcon port{&icon};
};

TEST_F(BalloonTest, ShownBalloonIsCountedAndLoggedUntilItTimesOut) {
    BalloonEvents events(module);
    ASSERT_TRUE(icon.isVisible());
    module.ShowBalloonHint(QStringLiteral("Hata"), QStringLiteral("Bağlantı\tkurulamadı"), 1,
                           TBalloonIconType::bitError);
    EXPECT_EQ(module.BalloonHintCount(), 1);
    EXPECT_EQ(events.shown, 1);
    // The tab inside the message is logged as a blank, which keeps the tab free to separate the
    // fields.
    EXPECT_EQ(Logged(), QStringList{QStringLiteral("balloon\terror\tHata\tBağlantı kurulamadı")});

    // Its own timer ends it.
    ASSERT_TRUE(test::WaitUntil([&] { return module.BalloonHintCount() == 0; }));
    EXPECT_EQ(events.timedOut, 1);
    EXPECT_EQ(events.clicked, 0);
    EXPECT_EQ(events.counts, (QList<int>{1, 0}));
}

TEST_F(BalloonTest, ClickEndsTheBalloonOnScreenOnce) {
    BalloonEvents events(module);
    module.ShowBalloonHint(QStringLiteral("Bilgi"), QStringLiteral("Yeni haber"), 60,
                           TBalloonIconType::bitInfo);
    // Emitting the icon's own signal stands in for a click, so no real desktop notification is
    // needed.
    emit icon.messageClicked();
    EXPECT_EQ(module.BalloonHintCount(), 0);
    emit icon.messageClicked(); // nothing left to click: the count stays at 0
    // Expiring after the click must have no effect either: timedOut stays at 0 and the counts
    // remain 1, 0.
    module.ExpireBalloonHint();
    EXPECT_EQ(module.BalloonHintCount(), 0);
    EXPECT_EQ(events.clicked, 1);
    EXPECT_EQ(events.timedOut, 0);
    EXPECT_EQ(events.counts, (QList<int>{1, 0}));
}

TEST_F(BalloonTest, NewBalloonReplacesTheOneOnScreen) {
    BalloonEvents events(module);
    module.ShowBalloonHint(QStringLiteral("A"), QStringLiteral("ilk"), 1, TBalloonIconType::bitNone);
    module.ShowBalloonHint(QStringLiteral("B"), QStringLiteral("ikinci"), 60, TBalloonIconType::bitWarning);
    EXPECT_EQ(module.BalloonHintCount(), 1);

    // The replaced balloon's time-out must not end the new one.
    bool waited = false;
    // The 1500 ms outlast the first balloon's 1 second but not the second one's 60, so a timer
    // left over from the first would show up here.
    QTimer::singleShot(1500, qApp, [&] { waited = true; });
    ASSERT_TRUE(test::WaitUntil([&] { return waited; }));
    EXPECT_EQ(module.BalloonHintCount(), 1);
    EXPECT_EQ(events.timedOut, 0);
    EXPECT_EQ(events.counts, QList<int>{1}); // never a passing 0 that a waiting runner could take for the end

    module.ExpireBalloonHint();
    EXPECT_EQ(module.BalloonHintCount(), 0);
    EXPECT_EQ(events.shown, 2);
    EXPECT_EQ(Logged(), (QStringList{QStringLiteral("balloon\tnone\tA\tilk"),
                                     QStringLiteral("balloon\twarning\tB\tikinci")}));
}

// Covers two cases, an icon that is attached but hidden and no icon at all. Neither leaves a
// signal, a count or a log line.
TEST_F(BalloonTest, HiddenOrMissingIconDropsBalloonsSilently) {
    BalloonEvents events(module);
    module.HideTrayIcon();
    module.ShowBalloonHint(QStringLiteral("Hata"), QStringLiteral("x"), 20, TBalloonIconType::bitError);
    module.SetTrayIcon(nullptr);
    module.ShowBalloonHint(QStringLiteral("Hata"), QStringLiteral("y"), 20, TBalloonIconType::bitError);
    EXPECT_EQ(module.BalloonHintCount(), 0);
    EXPECT_EQ(events.shown, 0);
    EXPECT_TRUE(events.counts.isEmpty());
    EXPECT_EQ(dir.read("notify.log"), "");
}

TEST_F(BalloonTest, WorkerThreadBalloonIsShownOnTheMainThread) {
    BalloonEvents events(module);
    QThread* worker = QThread::create([this] {
        module.ShowBalloonHint(QStringLiteral("Hata"), QStringLiteral("işçiden"), 60,
                               TBalloonIconType::bitError);
    });
    worker->start();
    // The main thread has to go on handling events until the balloon shows; worker->wait() blocks
    // it and therefore comes after.
    ASSERT_TRUE(test::WaitUntil([&] { return events.shown == 1; }));
    worker->wait();
    // QThread::create hands the thread object to the caller, who may delete it once it has
    // finished.
    delete worker;
    EXPECT_FALSE(events.offMainThread);
    EXPECT_EQ(module.BalloonHintCount(), 1);
    EXPECT_EQ(Logged(), QStringList{QStringLiteral("balloon\terror\tHata\tişçiden")});
}

// Only the first bar splits caption from text, so "A|b|c" keeps "b|c" as its text. Without a bar
// the whole hint is the caption. Markup in the hint is escaped and shows as typed, while a line
// break becomes a br tag.
TEST(RichHint, TextBecomesBoldCaptionAndText) {
    const std::pair<const char*, const char*> cases[] = {
        {"Tek satır", "<b>Tek satır</b>"},
        {"Başlık|Açıklama", "<b>Başlık</b><br>Açıklama"},
        {"A|b|c", "<b>A</b><br>b|c"},
        {"|yalnız metin", "<b></b><br>yalnız metin"},
        {"<i>x</i> & y", "<b>&lt;i&gt;x&lt;/i&gt; &amp; y</b>"},
        {"a\nb", "<b>a<br>b</b>"},
    };
    for (const auto& [hint, rich] : cases)
        EXPECT_EQ(TDataModuleCommon::HintRichText(QString::fromUtf8(hint)), QString::fromUtf8(rich)) << hint;
}

TEST(RichHint, ShownAtTheControlOnlyWhileTheOptionIsOn) {
    TDataModuleCommon& module = TDataModuleCommon::instance();
    QLineEdit edit;
    edit.resize(100, 20);
    edit.show();

    ShowHint(&edit, QStringLiteral("Vergi No|On haneli olmalı"));
    EXPECT_TRUE(HintActive());
    EXPECT_EQ(HintText(), QStringLiteral("<b>Vergi No</b><br>On haneli olmalı"));
    // A second hint replaces the first without a HideHint() between them.
    ShowHint(&edit, QStringLiteral("Yeni"));
    EXPECT_EQ(HintText(), QStringLiteral("<b>Yeni</b>"));
    HideHint();
    EXPECT_FALSE(HintActive());

    module.UserOptions().ShowBalloonHints = false;
    ShowHint(&edit, QStringLiteral("Gizli"));
    EXPECT_FALSE(HintActive());
    // The option belongs to the shared module, so it is put back for later tests. The check above
    // is an EXPECT, which lets the test reach this line even when it fails.
    module.UserOptions().ShowBalloonHints = true;
}

} // namespace
