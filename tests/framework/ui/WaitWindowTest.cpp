/*
 * Checks the wait window in two ways: tables of inputs and results for the calculations behind it
 * (progress figures, cube edges, position), and live tests that open it with ShowWait and read its
 * widgets. FormWait() and LastThread() reach state that is not tied to one test, so the window
 * fixture hides the window and flushes posted events around each test. After a setter the tests
 * run the event loop before they look at the result. The cancel tests close the window from a
 * queued call while a worker is running, with the answer to the question supplied through the
 * environment.
 */
#include "framework/WaitWindow.h"
#include "framework/ui/FormWait.h"

#include "framework/Threads.h"
#include "support/TempDir.h"
#include "support/qt/EventWait.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace telvaran {
namespace {

using test::SpinEventsUntil;

// ---- Progress bar rules -------------------------------------------------------------------

struct ProgressCase {
    // A value of -1 stands for "not given"; the view is a marquee as long as either of the two is
    // missing.
    int max, pos;
    bool marquee;
    // For a marquee both are 0, because QProgressBar shows a busy indicator when its minimum and
    // maximum are both 0.
    int maximum, value;
    const char* text;
};

class WaitProgressViewTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(WaitProgressViewTest, ShowsMaximumPositionAndPercent) {
    const ProgressCase& c = GetParam();
    const TWaitProgressView view = WaitProgressView(c.max, c.pos);
    EXPECT_EQ(view.Marquee, c.marquee);
    EXPECT_EQ(view.Maximum, c.maximum);
    EXPECT_EQ(view.Value, c.value);
    EXPECT_EQ(view.Text, QString::fromUtf8(c.text));
}

// The percentage is cut down to a whole number: 2 of 3 gives 200 / 3 = 66. In the last row
// 1999999999 * 100 does not fit into 32 bits, so the row fails if that product is formed in a
// 32-bit int. A position past the end is held at the maximum (150 becomes 100), and a maximum of 0
// is shown as 1 so that the bar does not turn into a marquee.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitProgressViewTest,
    ::testing::Values(ProgressCase{-1, -1, true, 0, 0, ""},  // nothing given yet
                      ProgressCase{200, -1, true, 0, 0, ""}, // position still missing
                      ProgressCase{-1, 50, true, 0, 0, ""},  // maximum taken back
                      ProgressCase{200, 50, false, 200, 50, "%25"},
                      ProgressCase{100, 45, false, 100, 45, "%45"},
                      ProgressCase{3, 2, false, 3, 2, "%66"}, // integer division
                      ProgressCase{100, 0, false, 100, 0, "%0"},
                      ProgressCase{100, 100, false, 100, 100, "%100"},
                      ProgressCase{100, 150, false, 100, 100, ""}, // beyond the end: no text
                      ProgressCase{0, 0, false, 1, 0, ""},         // empty bar, not a marquee
                      ProgressCase{2000000000, 1999999999, false, 2000000000, 1999999999, "%99"}));

// ---- Cube -------------------------------------------------------------------------------

// Corners worked out by hand from the tilt (10 and 30 degrees) and the turn, then (x + 52, 52 - y).
TEST(WaitCubeTest, EdgesAtAngleZero) {
    // The first corner has x = -38.15 and y = 34.75 after the tilt, so it is drawn at 13.85 and
    // 17.25, rounded to (14, 17).
    const QPoint c[8] = {{14, 17}, {66, 17}, {9, 76}, {61, 76}, {43, 28}, {95, 28}, {38, 87}, {90, 87}};
    // Four edges of one face, four that join the two faces, then four of the other face. QLine
    // compares its start and end separately, so the direction of an edge matters as well as its
    // place in the list.
    const TWaitCubeLines expected = {QLine(c[0], c[1]), QLine(c[1], c[3]), QLine(c[3], c[2]),
                                     QLine(c[2], c[0]), QLine(c[0], c[4]), QLine(c[1], c[5]),
                                     QLine(c[2], c[6]), QLine(c[3], c[7]), QLine(c[4], c[5]),
                                     QLine(c[5], c[7]), QLine(c[7], c[6]), QLine(c[6], c[4])};
    EXPECT_EQ(WaitCubeLines(0), expected);
}

// At 90 degrees each turn swaps axes: corner 1 (-38.15, 34.75, -6.08) after the tilt becomes
// (-6.08, 34.75, ...), drawn at (46, 17).
TEST(WaitCubeTest, EdgesAtNinetyDegrees) {
    // The turn is about the vertical axis, so each corner keeps the y it had at angle zero and
    // only x changes: the first corner moves from (14, 17) to (46, 17).
    const QPoint c[8] = {{46, 17}, {16, 17}, {37, 76}, {7, 76}, {97, 28}, {67, 28}, {88, 87}, {58, 87}};
    const TWaitCubeLines expected = {QLine(c[0], c[1]), QLine(c[1], c[3]), QLine(c[3], c[2]),
                                     QLine(c[2], c[0]), QLine(c[0], c[4]), QLine(c[1], c[5]),
                                     QLine(c[2], c[6]), QLine(c[3], c[7]), QLine(c[4], c[5]),
                                     QLine(c[5], c[7]), QLine(c[7], c[6]), QLine(c[6], c[4])};
    EXPECT_EQ(WaitCubeLines(90), expected);
}

TEST(WaitCubeTest, AngleAdvancesAndWraps) {
    // One step is 3.6 degrees, so 100 steps make a full turn. Past 360 the remainder is kept: 358
    // + 3.6 = 361.6 becomes 1.6 and does not restart at 0.
    EXPECT_NEAR(NextWaitAngle(0), 3.6, 1e-9);
    EXPECT_NEAR(NextWaitAngle(358), 1.6, 1e-9);
    EXPECT_NEAR(NextWaitAngle(356.4), 0, 1e-9);
    // 1000 steps are ten full turns. Each result is fed back in, so rounding errors add up, and
    // the angle must still stay at or above 0 and below 360.
    double angle = 0;
    for (int i = 0; i < 1000; ++i) {
        angle = NextWaitAngle(angle);
        ASSERT_GE(angle, 0);
        ASSERT_LT(angle, 360);
    }
}

// ---- Placement ----------------------------------------------------------------------------

struct PlaceCase {
    // The usable area in desktop coordinates; its corner need not be (0, 0), so the result has to
    // include the offset of the screen.
    QRect available;
    QSize frame;
    bool atBottom;
    QPoint expected;
};

class WaitWindowPositionTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(WaitWindowPositionTest, CentredOrAboveTheBottom) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(WaitWindowPosition(c.available, c.frame, c.atBottom), c.expected);
}

// Centred: (1920 - 651) / 2 = 634 and (1040 - 140) / 2 = 450, with halves dropped. At the bottom a
// gap of 50 pixels remains: 1040 - 140 - 50 = 850. On the second screen the offset is added: x =
// 1920 + (1280 - 641) / 2 = 2239, y = 30 + 994 - 113 - 50 = 861.
INSTANTIATE_TEST_SUITE_P(Cases, WaitWindowPositionTest,
                         ::testing::Values(PlaceCase{{0, 0, 1920, 1040}, {651, 140}, false, {634, 450}},
                                           PlaceCase{{0, 0, 1920, 1040}, {651, 140}, true, {634, 850}},
                                           // second screen to the right, panel at the top
                                           PlaceCase{{1920, 30, 1280, 994}, {641, 113}, true, {2239, 861}},
                                           PlaceCase{{1920, 30, 1280, 994}, {641, 113}, false, {2239, 470}}));

// ---- The window ---------------------------------------------------------------------------

class WaitWindowTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, so no widget is created without a
    // QApplication.
    void SetUp() override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a widget application";
        // A window left open would make the next ShowWait do nothing. The flush then delivers what
        // is still queued, so that it cannot reach the window of the coming test.
        HideWait();
        test::FlushPostedEvents();
    }
    void TearDown() override {
        HideWait();
        test::FlushPostedEvents();
    }

    // Looks the window up on each call, so it needs an open window and does not hold on to a bar
    // that has been destroyed.
    static QProgressBar* Bar() { return FormWait()->cxProgressBarWait; }
};

TEST_F(WaitWindowTest, LayoutAndLabels) {
    ShowWait(QStringLiteral("Lütfen bekleyiniz..."), QStringLiteral("Dosya hazırlanıyor..."));
    TFormWait* w = FormWait();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(641, 113));
    EXPECT_EQ(w->PaintBox->size(), QSize(105, 105));
    EXPECT_LT(w->PaintBox->x(), w->cxLabelHeader->x());
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const QFont font = w->cxLabelHeader->font();
    EXPECT_EQ(font.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(w->cxLabelHeader->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(w->cxLabelHeader->text(), QStringLiteral("Lütfen bekleyiniz..."));
    EXPECT_EQ(w->cxLabelInformation->text(), QStringLiteral("Dosya hazırlanıyor..."));
    // Both values start as "not given", which is what makes the bar a marquee.
    EXPECT_EQ(w->Max(), -1);
    EXPECT_EQ(w->Pos(), -1);
    EXPECT_EQ(Bar()->maximum(), 0); // marquee at first
}

TEST_F(WaitWindowTest, SecondShowWaitChangesNothing) {
    ShowWait(QStringLiteral("Birinci"), QStringLiteral("ilk satır"));
    TFormWait* first = FormWait();
    // The window that is already open wins: the same object stays and keeps the texts of the first
    // call.
    ShowWait(QStringLiteral("İkinci"), QStringLiteral("ikinci satır"), true);
    test::FlushPostedEvents();
    EXPECT_EQ(FormWait(), first);
    EXPECT_EQ(first->cxLabelHeader->text(), QStringLiteral("Birinci"));
    EXPECT_EQ(first->cxLabelInformation->text(), QStringLiteral("ilk satır"));
}

TEST_F(WaitWindowTest, PositionOfTwoHundredShowsPercentThenMarqueeAgain) {
    ShowWait(QStringLiteral("H"), QStringLiteral("I"));
    SetWaitMax(200);
    SetWaitPosition(50);
    // 50 of 200 is 25 percent. The text is waited for, not read straight after the call, because
    // the update may need the event loop.
    ASSERT_TRUE(SpinEventsUntil([] { return Bar()->text() == QStringLiteral("%25"); }));
    EXPECT_EQ(Bar()->maximum(), 200);
    EXPECT_EQ(Bar()->value(), 50);
    EXPECT_TRUE(Bar()->isTextVisible());

    // Taking the maximum back is enough to return to the marquee, although a position of 50 was
    // given before.
    SetWaitMax(-1);
    ASSERT_TRUE(SpinEventsUntil([] { return FormWait()->Max() == -1; }));
    EXPECT_EQ(Bar()->minimum(), 0);
    EXPECT_EQ(Bar()->maximum(), 0);
    EXPECT_FALSE(Bar()->isTextVisible());
}

TEST_F(WaitWindowTest, SettersFromAWorkerApplyOnTheMainThread) {
    ShowWait(QStringLiteral("H"), QStringLiteral("I"));
    // The header is set twice to show that the later text wins. The position is set last, so once
    // Pos() is 5 the earlier updates are expected to have been applied too.
    RunThread(
        [] {
            SetWaitHeader(QStringLiteral("geçici"));
            SetWaitHeader(QStringLiteral("Başlık"));
            SetWaitInformation(QStringLiteral("Bilgi"));
            SetWaitMax(10);
            SetWaitPosition(5);
        },
        true);
    ASSERT_TRUE(SpinEventsUntil([] { return FormWait()->Pos() == 5; }));
    TFormWait* w = FormWait();
    EXPECT_EQ(w->cxLabelHeader->text(), QStringLiteral("Başlık"));
    EXPECT_EQ(w->cxLabelInformation->text(), QStringLiteral("Bilgi"));
    EXPECT_EQ(Bar()->text(), QStringLiteral("%50"));
}

TEST_F(WaitWindowTest, SettersWithoutAWindowAreIgnored) {
    SetWaitHeader(QStringLiteral("yok"));
    SetWaitInformation(QStringLiteral("yok"));
    SetWaitMax(10);
    SetWaitPosition(5);
    // Gives a posted update the chance to run while there is no window; it must neither fail nor
    // create one.
    test::FlushPostedEvents();
    EXPECT_EQ(FormWait(), nullptr);

    // Values set while no window existed must not be remembered: the new window shows its own
    // texts and starts with -1 for both numbers.
    ShowWait(QStringLiteral("H"), QStringLiteral("I"));
    test::FlushPostedEvents();
    TFormWait* w = FormWait();
    EXPECT_EQ(w->cxLabelHeader->text(), QStringLiteral("H"));
    EXPECT_EQ(w->cxLabelInformation->text(), QStringLiteral("I"));
    EXPECT_EQ(w->Max(), -1);
    EXPECT_EQ(w->Pos(), -1);
}

TEST_F(WaitWindowTest, HideWaitDestroysTheWindowAndClearsTheLastWorker) {
    // The worker reads this local by reference and runs until it is set, so the thread has to be
    // gone before the test returns.
    std::atomic<bool> release{false};
    QPointer<TThreadEx> worker = RunThread(
        [&] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        false);
    ShowWait(QStringLiteral("H"), QStringLiteral("I"));
    QPointer<TFormWait> window = FormWait();
    ASSERT_EQ(LastThread(), worker.data());

    HideWait();
    // Both lookups are empty as soon as HideWait returns, while the window object itself may live
    // on until the event loop has run. That is why its destruction is waited for separately.
    EXPECT_EQ(LastThread(), nullptr);
    EXPECT_EQ(FormWait(), nullptr);
    EXPECT_TRUE(SpinEventsUntil([&] { return window.isNull(); }));
    // HideWait only forgets the worker and does not end it; the job finishes once it is released
    // here.
    release = true;
    ASSERT_TRUE(SpinEventsUntil([&] { return worker.isNull(); }));
}

TEST_F(WaitWindowTest, ClosingWithoutARunningWorkerDoesNothing) {
    ShowWait(QStringLiteral("H"), QStringLiteral("I"));
    QPointer<TFormWait> window = FormWait();
    ClearLastThread();
    // QWidget::close() returns false when the close event is refused, so the window stays open and
    // remains the current one.
    EXPECT_FALSE(window->close());
    test::FlushPostedEvents();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(FormWait(), window.data());

    // A last worker that has already ended counts as none.
    QPointer<TThreadEx> ended = RunThread([] {}, true);
    ASSERT_EQ(LastThread(), ended.data());
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WaitWindowTest, AnimationStartsAtTheFirstPaint) {
    ShowWait(QStringLiteral("H"), QStringLiteral("I"));
    TFormWait* w = FormWait();
    // Showing the window does not paint it at once; the event loop has to deliver the paint event
    // before the timer can be active.
    ASSERT_TRUE(SpinEventsUntil([&] { return w->Timer->isActive(); }));
    EXPECT_EQ(w->Timer->interval(), 16);
    // The angle is static and so not bound to one window. It may hold a value from an earlier
    // test, hence the comparison with the value read here instead of with 0.
    const double before = TFormWait::Angle();
    EXPECT_TRUE(SpinEventsUntil([&] { return TFormWait::Angle() != before; }));
}

class WaitWindowPlacementTest : public WaitWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WaitWindowPlacementTest, PlacedOnTheScreen) {
    const bool atBottom = GetParam();
    ShowWait(QStringLiteral("H"), QStringLiteral("I"), atBottom);
    TFormWait* w = FormWait();
    const QRect available = w->screen()->availableGeometry();
    // The frame includes the title bar and borders, which size() leaves out; the position is
    // worked out from this outer size.
    const QRect frame = w->frameGeometry();
    EXPECT_EQ(w->size(), QSize(641, 113)); // keeps its size
    EXPECT_EQ(frame.x(), available.x() + (available.width() - frame.width()) / 2);
    if (atBottom)
        EXPECT_EQ(frame.y() + frame.height(), available.y() + available.height() - 50);
    else
        EXPECT_EQ(frame.y(), available.y() + (available.height() - frame.height()) / 2);
}

INSTANTIATE_TEST_SUITE_P(Place, WaitWindowPlacementTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AtBottom" : "Centred"; });

// ---- Cancelling through the close box -----------------------------------------------------

struct CancelCase {
    // Becomes the last part of the test's name.
    const char* name;
    const char* answer; // TELVARAN_DIALOGS
    // Expected both for the result of close() and for whether the job is stopped at its check
    // point.
    bool cancelled;
};

class WaitCancelTest : public WaitWindowTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(WaitCancelTest, CloseAsksAndActsOnTheAnswer) {
    const CancelCase& c = GetParam();
    test::TempDir dir;
    const std::string log = (dir / "notify.log").string();
    test::EnvGuard dialogs("TELVARAN_DIALOGS", c.answer);
    test::EnvGuard notify("TELVARAN_NOTIFY_LOG", log.c_str());

    // The atomics are shared between the worker and the main thread. The plain variables below are
    // used on the main thread only.
    std::atomic<int> cleanUps{0}, passes{0};
    std::atomic<bool> started{false}, stop{false}, stoppedByCheckPoint{false};
    bool closed = false;
    int passesAtAnswer = 0;
    // Starts as true so that the check at the end fails if the queued call never gets as far as
    // recording the real state.
    bool pausedAfterAnswer = true;

    ShowWait(QStringLiteral("Lütfen bekleyiniz..."), QStringLiteral("İş sürüyor"));
    QPointer<TFormWait> window = FormWait();
    // Queued before RunThread is called, because that call returns only after the job has ended.
    // The queued call runs while RunThread waits, which works only because that wait handles
    // events.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            // Runs inside the command's wait, as the user's click would.
            ASSERT_TRUE(SpinEventsUntil([&] { return started.load(); }));
            closed = window->close();
            // The count at the moment of the answer is the mark for "No": a higher count later
            // proves that the job left its pause.
            passesAtAnswer = passes;
            pausedAfterAnswer = LastThread()->PauseRequested();
            if (!c.cancelled) {
                // The job goes on after "No"; then the command ends it normally.
                if (!SpinEventsUntil([&] { return passes > passesAtAnswer; })) {
                    ADD_FAILURE() << "the job stayed paused after No";
                    LastThread()->Resume(); // end the test instead of hanging
                }
                stop = true;
            }
        },
        Qt::QueuedConnection);

    RunThread(
        [&] {
            // Counts the clean-up calls; exactly one is expected whether the job is cancelled or
            // ends normally.
            TThreadEx::Current()->SetOnCleanUp([&](TThreadEx&) { ++cleanUps; });
            started = true;
            // Bounds the loop, so a job that is neither stopped nor cancelled ends after 30
            // seconds.
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!stop && std::chrono::steady_clock::now() < limit) {
                // A false result tells the job that it was cancelled, and it has to return by
                // itself. After "No" the call returns true and the loop goes on.
                if (!TThreadEx::Current()->CheckPoint()) {
                    stoppedByCheckPoint = true;
                    return;
                }
                ++passes;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        },
        true);

    EXPECT_EQ(closed, c.cancelled);
    // With "Yes" the job must leave through the check point; with "No" it must leave through the
    // stop flag.
    EXPECT_EQ(stoppedByCheckPoint.load(), c.cancelled);
    EXPECT_FALSE(pausedAfterAnswer);
    EXPECT_EQ(cleanUps, 1);
    test::FlushPostedEvents();
    if (c.cancelled) {
        EXPECT_TRUE(SpinEventsUntil([&] { return window.isNull(); }));
        EXPECT_EQ(FormWait(), nullptr);
    } else {
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(FormWait(), window.data());
    }

    // The log shows that the question was really put, as a confirmation, and which answer was
    // taken.
    const QString logged = QString::fromStdString(test::readFileBytes(log));
    EXPECT_TRUE(logged.contains(QStringLiteral("İşlemi sonlandırmak istediğinize emin misiniz ?")))
        << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("confirmation")));
    EXPECT_TRUE(logged.contains(c.cancelled ? QStringLiteral("\tYes") : QStringLiteral("\tNo")));
}

INSTANTIATE_TEST_SUITE_P(Answers, WaitCancelTest,
                         ::testing::Values(CancelCase{"Yes", "yes", true}, CancelCase{"No", "no", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace telvaran
