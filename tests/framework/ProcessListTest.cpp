/*
 * Tests TProcessList against real processes: once active, it refreshes its list at an interval and
 * emits Updated after each refresh that goes through. Refreshes after the first run from the event
 * loop, so the tests wait by spinning events, with a generous limit, instead of sleeping. Child
 * processes that start and end on purpose show whether the list follows the system or stands
 * still.
 */
#include "framework/ProcessList.h"

#include "support/qt/EventWait.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace telvaran;

namespace {

// Looks only at the list as last refreshed and does not cause a refresh.
bool listed(const TProcessList& list, qint64 pid) {
    for (const TProcessItem& item : list.Processes().RunningProcesses())
        if (item.ProcessId == pid)
            return true;
    return false;
}

// A child that sleeps until the test ends it.
struct Sleeper {
    QProcess process;
    Sleeper() {
        process.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
        // The process id is valid only once the child has started.
        EXPECT_TRUE(process.waitForStarted());
    }
    ~Sleeper() {
        process.kill();
        // Waiting also collects the ended child; until then it would remain in the system's
        // process table and could still be listed.
        process.waitForFinished();
    }
    qint64 pid() const { return process.processId(); }
};

TEST(TProcessList, KeepsItselfCurrentWhileActive) {
    TProcessList list;
    EXPECT_EQ(list.UpDateInterval(), 1000);
    EXPECT_FALSE(listed(list, getpid())) << "nothing before activation";
    list.SetUpDateInterval(20);
    int updates = 0;
    QObject::connect(&list, &TProcessList::Updated, &list, [&] { ++updates; });

    // Refreshes before it returns, so the count below is exactly 1 without any events having run.
    list.SetActive(true);
    EXPECT_TRUE(listed(list, getpid())) << "refreshed at once on activation";
    EXPECT_EQ(updates, 1);

    qint64 childPid = 0;
    {
        Sleeper child;
        // Kept separately because the Sleeper is gone when its absence from the list is checked.
        childPid = child.pid();
        EXPECT_TRUE(test::SpinEventsUntil([&] { return listed(list, childPid); }, 10000));
    }
    EXPECT_TRUE(test::SpinEventsUntil([&] { return !listed(list, childPid); }, 10000));

    list.SetActive(false);
    const int atStop = updates;
    Sleeper later;
    // The condition never holds, so this always runs for the full 200 ms, giving a timer still
    // active the chance to show itself.
    test::SpinEventsUntil([] { return false; }, 200); // ten intervals
    EXPECT_EQ(updates, atStop);
    EXPECT_FALSE(listed(list, later.pid()));
}

TEST(TProcessList, ACancelledRefreshKeepsTheList) {
    TProcessList list;
    list.SetUpDateInterval(20);
    int asked = 0, updates = 0;
    bool cancel = false;
    // Asked before each refresh. Returning true leaves the old list in place, and Updated is not
    // emitted.
    list.CancelUpdate = [&] {
        ++asked;
        return cancel;
    };
    QObject::connect(&list, &TProcessList::Updated, &list, [&] { ++updates; });
    list.SetActive(true);
    ASSERT_EQ(updates, 1);

    // Set before the child starts, so no accepted refresh can have seen it.
    cancel = true;
    Sleeper child;
    const int before = asked;
    // Three further requests prove that refreshes were really attempted and turned down, not
    // merely that no time had passed.
    EXPECT_TRUE(test::SpinEventsUntil([&] { return asked >= before + 3; }, 10000));
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(listed(list, child.pid()));

    // Cancelling skips single refreshes and does not stop the timer: the child appears without
    // activating the list again.
    cancel = false;
    EXPECT_TRUE(test::SpinEventsUntil([&] { return listed(list, child.pid()); }, 10000));
}

} // namespace
