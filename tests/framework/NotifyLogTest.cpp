/*
 * Tests the notification log: how NotifyLogLine forms a line, and how LogBalloon and LogDialog
 * append to the file named by TELVARAN_NOTIFY_LOG. A line is the local time with its offset,
 * followed by the fields, separated by tabs and ended by LF, so nothing inside a field may look
 * like a separator. The environment is shared by the whole process, so guards change it and
 * restore it for each test.
 */
#include "framework/NotifyLog.h"

#include "support/TempDir.h"

#include <QStringList>
#include <QTimeZone>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// Local time follows TZ; the old zone comes back (and is re-read) when the guard goes.
class TimeZoneGuard {
public:
    // The old value is copied into a string before setenv, since the pointer from getenv may no
    // longer be valid afterwards. tzset makes the C library take up the new zone.
    explicit TimeZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            fOld = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneGuard() {
        if (fOld)
            setenv("TZ", fOld->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all. That differs from an empty TZ, so the destructor removes
    // the variable in that case.
    std::optional<std::string> fOld;
};

TEST(NotifyLogLine, TimeWithOffsetThenBlankedFields) {
    struct Case {
        const char* zone;
        const char* expected;
    };
    // 2024-03-05 11:07:09 UTC
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1709636829, QTimeZone::utc());
    // In a TZ string the sign is the reverse of the usual offset: TRT-3 lies three hours ahead of
    // UTC, so 11:07 becomes 14:07, and XYZ+5:30 lies behind, giving 05:37.
    const Case cases[] = {
        {"TRT-3", "2024-03-05T14:07:09+03:00\t"},
        {"XYZ+5:30", "2024-03-05T05:37:09-05:30\t"},
        {"UTC0", "2024-03-05T11:07:09+00:00\t"},
    };
    for (const Case& c : cases) {
        TimeZoneGuard zone(c.zone);
        // Each CR, LF, tab and U+2028 becomes one space, so CR LF leaves two and the single tab
        // one. The line separator counts as one character although it takes three bytes in UTF-8.
        const QByteArray line =
            NotifyLogLine(when, {QStringLiteral("balloon"), QStringLiteral("error"), QStringLiteral("Hata"),
                                 QStringLiteral("satır 1\r\nsatır\t2\n\u2028son")});
        EXPECT_EQ(line, QByteArray(c.expected) + "balloon\terror\tHata\tsatır 1  satır 2  son\n") << c.zone;
    }
}

TEST(NotifyLogLine, EmptyFieldsKeepTheirColumns) {
    // The time is the current one, so only the end of the line is compared. Both empty fields keep
    // their tabs, and later columns would not shift.
    const QByteArray line =
        NotifyLogLine(QDateTime::currentDateTime(), {QStringLiteral("dialog"), QString(), QString()});
    EXPECT_TRUE(line.endsWith("\tdialog\t\t\n")) << line.toStdString();
}

TEST(NotifyLog, AppendsLinesOnlyWhenSwitchedOn) {
    TempDir dir;
    {
        // This guard has its own scope, so it is gone before the next one sets the same variable.
        EnvGuard off("TELVARAN_NOTIFY_LOG", nullptr);
        LogBalloon(QStringLiteral("info"), QStringLiteral("A"), QStringLiteral("B"));
    }
    EnvGuard on("TELVARAN_NOTIFY_LOG", (dir / "n.log").c_str());
    // The file already has a line, to show that logging appends and does not start the file anew.
    dir.write("n.log", "earlier line\n");
    LogBalloon(QStringLiteral("info"), QStringLiteral("A"), QStringLiteral("B"));
    LogDialog(QStringLiteral("warning"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("Ok"));
    const QStringList lines = QString::fromStdString(dir.read("n.log")).split(u'\n');
    // Three lines, plus the empty piece that split leaves after the final LF.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("earlier line"));
    // Starts at field 1 to leave out the time, which differs on every run.
    EXPECT_EQ(lines[1].section(u'\t', 1), QStringLiteral("balloon\tinfo\tA\tB"));
    EXPECT_EQ(lines[2].section(u'\t', 1), QStringLiteral("dialog\twarning\tC\tD\tOk"));
    EXPECT_EQ(lines[3], QString());
}

// With a link in the log's place the entry is dropped: the file behind it keeps its content, and
// the link is not replaced by a new file.
TEST(NotifyLog, ALinkAtTheLogsNameIsNotWrittenThrough) {
    TempDir dir;
    const auto target = dir.write("profile", "export PATH\n");
    std::filesystem::create_symlink(target, dir / "n.log");
    EnvGuard on("TELVARAN_NOTIFY_LOG", (dir / "n.log").c_str());
    LogBalloon(QStringLiteral("error"), QStringLiteral("Hata"), QStringLiteral("metin"));
    EXPECT_EQ(dir.read("profile"), "export PATH\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "n.log"));
}

TEST(NotifyLog, LinesFromManyWritersStayWhole) {
    TempDir dir;
    EnvGuard on("TELVARAN_NOTIFY_LOG", (dir / "n.log").c_str());
    const QString text(3000, u'x'); // longer than a stdio buffer would take in one go
    std::vector<std::thread> writers;
    // t is captured by value because the loop goes on changing it while the threads run. The other
    // captures are references, valid because all threads are joined before the test ends.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                LogBalloon(QStringLiteral("info"), QString::number(t), text);
        });
    for (auto& writer : writers)
        writer.join();
    const QStringList lines = QString::fromStdString(dir.read("n.log")).split(u'\n', Qt::SkipEmptyParts);
    // 4 threads with 50 lines each. A torn or mixed line would break this count, the five fields
    // (time, kind, level, title, text) or the comparison of the text.
    ASSERT_EQ(lines.size(), 200);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 5);
        EXPECT_EQ(fields[4], text);
    }
}

} // namespace
