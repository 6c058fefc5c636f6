/*
 * Runs the backup commands end to end against a temporary folder tree mapped to drives C: and D:.
 * The tests write source files with chosen times, start a backup through a command, the hook or
 * the job itself, and judge it by the archive read back with libzip and by the notify log, where
 * dialogs and balloons leave their lines. The drive map, hooks and tray icon are shared by the
 * whole process, so the fixture sets them before a test and puts them back after it. Two tests
 * also act on the wait window from inside the running command.
 */
#include "core/Backups.h"

#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/Overrides.h"
#include "core/RunningCommands.h"
#include "support/qt/TestTrayIcon.h"
#include "framework/DataModuleCommon.h"
#include "framework/WaitWindow.h"
#include "framework/ui/FormWait.h"
#include "platform/DriveMap.h"
#include "support/TempDir.h"
#include "support/qt/EventWait.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::readFileBytes;
using telvaran::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Fixed file time, so that "newer" and "same time" do not depend on the clock. Tests add 10 or 20
// seconds for a newer file, well over the two-second step of the basic ZIP time field.
constexpr time_t T0 = 1700000000;

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QString kDone = q("Yedekleme işlemi başarıyla tamamlandı.");
const QString kConfirmContent =
    q("Yedeğin doğru oluşturulması için sisteminizdeki ve varsa ağ üzerindeki Zent programlarından çıkılması "
      "gerekmektedir ! Söz konusu yedekleme işlemi yalnızca ek veri güvenliği sağlamak amacıyla "
      "düşünülmüştür ! "
      "Lütfen normal yedeklerinizi oluşturmayı unutmayınız !");

// Both places are filled by one arg() call, so a percent sign inside the source path cannot be
// taken for the second place.
QString confirmTitle(const char* source, const char* destination) {
    return q("\"%1\" dizini, \"%2\" dizinine yedeklenecek, onaylıyor musunuz ?")
        .arg(q(source), q(destination));
}

// Entry name -> content.
std::map<std::string, std::string> archiveContents(const fs::path& file) {
    std::map<std::string, std::string> contents;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, nullptr);
    if (!za) {
        ADD_FAILURE() << "cannot open " << file;
        return contents;
    }
    // Folder entries are kept too: their name ends in a slash and their size is 0, so they map to
    // an empty string and tests can look for "Resim/".
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        // Sized to the uncompressed length beforehand, because zip_fread fills a buffer and does
        // not grow it. An entry that cannot be opened stays in the map as that many zero bytes.
        std::string data(st.size, '\0');
        if (zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0)) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        contents[st.name] = data;
    }
    // Discarding closes the archive without writing anything, so reading it cannot change the
    // bytes that other checks compare.
    zip_discard(za);
    return contents;
}

// The sibling folders on drive C: (the program folder is C:\Zent, so the backups go to
// C:\ZentYedek), a visible tray icon for the balloons, a notify log and unattended answers.
class BackupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ZentYedek and WinBrimsel are left out on purpose: tests check that a refused backup does
        // not create the first, and use the second as a missing source.
        for (const char* folder : {"C/Zent", "C/ZentBri", "D", "registry", "config"})
            fs::create_directories(fDir / folder);
        DriveMap map;
        map.set('C', (fDir / "C").string());
        map.set('D', (fDir / "D").string());
        DriveMap::setActive(map);
        fDir.write("C/Zent/Telvaran.001", "[Settings]\r\nMinutes=5\r\n");
        Overrides::setTerminalNo({});
        Overrides::setSiblingFolder({});
        Hooks() = CoreHooks();

        // The singleton outlives the test while the icon is a member of the fixture, so TearDown
        // has to detach it again before the members are destroyed.
        TDataModuleCommon::instance().SetTrayIcon(&fIcon);
        TDataModuleCommon::instance().ShowTrayIcon();

        IdentityContext context;
        context.programFile = q("C:\\Zent\\Telvaran");
        fModule = std::make_unique<TDataModuleCommonTelvaran>(context);
    }
    void TearDown() override {
        // Balloons are ended while the icon is still attached; only then is the icon taken away.
        TDataModuleCommon::instance().ExpireBalloonHint();
        TDataModuleCommon::instance().SetTrayIcon(nullptr);
        Hooks() = CoreHooks();
        DriveMap::setActive(DriveMap());
    }

    // Writes a file and then sets both its access and modification time to the given second. The
    // time must be set last, since writing would move it to now. Rewriting a file with the default
    // time gives new content under an unchanged time.
    fs::path put(const std::string& name, const std::string& bytes, time_t time = T0) {
        const fs::path file = fDir.write(name, bytes);
        const timespec times[2] = {{time, 0}, {time, 0}};
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
        return file;
    }

    // Notify-log lines without their time: kind, icon, title, text[, answer].
    QList<QStringList> logged() const {
        QList<QStringList> lines;
        const QString all = QString::fromStdString(readFileBytes(fDir / "notify.log"));
        for (const QString& line : all.split(u'\n', Qt::SkipEmptyParts))
            lines << line.split(u'\t').mid(1);
        // mid(1) drops the time, so index 0 is the kind, 1 the icon, 2 the title, 3 the text and,
        // for dialogs, 4 the answer. The file is read again on each call and holds the lines of
        // the whole test unless the test removes it.
        return lines;
    }
    QList<QStringList> logged(const QString& kind) const {
        QList<QStringList> lines;
        for (const QStringList& line : logged())
            if (line.value(0) == kind)
                lines << line;
        return lines;
    }
    // Looks for the completion text in the title field, because that dialog carries its message
    // there and leaves the text empty.
    bool completionShown() const {
        for (const QStringList& line : logged(q("dialog")))
            if (line.value(2) == kDone)
                return true;
        return false;
    }
    // Waits for the balloon the worker handed to the main thread.
    QStringList balloon() const {
        // The wait needs a running event loop, since the balloon is shown by the main thread.
        // After 10 seconds without one, value(0) gives an empty list and the caller's comparison
        // fails instead of hanging.
        telvaran::test::SpinEventsUntil([this] { return !logged(q("balloon")).isEmpty(); }, 10000);
        return logged(q("balloon")).value(0);
    }

    // CmdZIPZent takes no date, so its archive is looked up under the current month: a run in May
    // 2024 gives 2024.05.Zent.ZIP.
    fs::path monthArchive() const {
        return fDir / "C/ZentYedek/Zent" /
               QString(QDate::currentDate().toString(q("yyyy.MM.")) + q("Zent.ZIP")).toStdString();
    }

    // Must stay the first member: the guards below build their values from it, and members are
    // destroyed in reverse, so the folder outlives the module, the icon and the guards.
    TempDir fDir;
    EnvGuard fRegistry{"TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str()};
    EnvGuard fConfig{"XDG_CONFIG_HOME", (fDir / "config").c_str()};
    EnvGuard fDialogs{"TELVARAN_DIALOGS", "yes"};
    EnvGuard fAppDir{"TELVARAN_APPDIR", (fDir / "C/Zent").c_str()};
    EnvGuard fLog{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    test::TestTrayIcon fIcon;
    std::unique_ptr<TDataModuleCommonTelvaran> fModule;
};

TEST_F(BackupsTest, TwoBackupsInOneMonthUpdateOneArchive) {
    put("C/Zent/Veri/fis.txt", "fis 1");
    put("C/Zent/Veri/Sabit.txt", "sabit 1");
    put("C/Zent/Resim/logo.jpg", std::string(5000, 'j'));

    // The first run has no archive to update and creates both the folder and the file. The command
    // returns only after the completion dialog, so the log can be read at once.
    ASSERT_TRUE(CmdZIPZent(*fModule));
    const QList<QStringList> first = logged(q("dialog"));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0], (QStringList{q("dialog"), q("confirmation"),
                                     confirmTitle("C:\\Zent", "C:\\ZentYedek"), kConfirmContent, q("Yes")}));
    EXPECT_EQ(first[1], (QStringList{q("dialog"), q("information"), kDone, QString(), q("Ok")}));
    EXPECT_TRUE(logged(q("balloon")).isEmpty());
    EXPECT_TRUE(RunningCommands::isEmpty());

    put("C/Zent/Veri/fis.txt", "fis 2", T0 + 10); // newer: replaced
    put("C/Zent/Veri/Sabit.txt", "sabit 2", T0);  // same time: the archived copy stays
    put("C/Zent/Veri/yeni.txt", "yeni", T0 + 20);
    ASSERT_TRUE(CmdZIPZent(*fModule));

    // The folder must hold exactly one file, which rules out both a second archive for the month
    // and a leftover temporary one.
    std::vector<std::string> archives;
    for (const auto& entry : fs::directory_iterator(monthArchive().parent_path()))
        archives.push_back(entry.path().filename().string());
    EXPECT_EQ(archives, std::vector<std::string>{monthArchive().filename().string()});
    const auto contents = archiveContents(monthArchive());
    EXPECT_EQ(contents.at("Veri/fis.txt"), "fis 2");
    // The content on disk is "sabit 2" by now. Finding "sabit 1" proves that the decision is made
    // by time and not by comparing contents.
    EXPECT_EQ(contents.at("Veri/Sabit.txt"), "sabit 1");
    EXPECT_EQ(contents.at("Veri/yeni.txt"), "yeni");
    EXPECT_EQ(contents.at("Resim/logo.jpg"), std::string(5000, 'j'));
    EXPECT_TRUE(contents.count("Telvaran.001"));
    EXPECT_TRUE(contents.count("Resim/"));
}

TEST_F(BackupsTest, ANewMonthStartsANewArchive) {
    put("C/Zent/a.txt", "a");
    // The job is built and run directly with a given date, so the change of month is tested
    // without touching the clock, and no dialog is involved.
    BackupJobData march = MakeBackupJobData(fModule->identity(), BackupKind::Zent, QDate(2024, 3, 31));
    EXPECT_EQ(march.sourceFolder, q("C:\\Zent"));
    EXPECT_EQ(march.archiveFolder, q("C:\\ZentYedek\\Zent"));
    EXPECT_EQ(march.archiveName, q("2024.03.Zent.ZIP"));
    BackupJob(march);
    ASSERT_TRUE(march.succeeded);
    const fs::path marchFile = fDir / "C/ZentYedek/Zent/2024.03.Zent.ZIP";
    const std::string marchBytes = readFileBytes(marchFile);

    put("C/Zent/a.txt", "a2", T0 + 10);
    BackupJobData april = MakeBackupJobData(fModule->identity(), BackupKind::Zent, QDate(2024, 4, 1));
    BackupJob(april);
    ASSERT_TRUE(april.succeeded);
    // Compared as a plain condition so that a failure does not print two binary archives. The
    // whole file must match, not only its entries.
    EXPECT_TRUE(readFileBytes(marchFile) == marchBytes);
    EXPECT_EQ(archiveContents(fDir / "C/ZentYedek/Zent/2024.04.Zent.ZIP").at("a.txt"), "a2");
    // Both months lie in the folder at this point, so the answer must be April's file and not just
    // some archive.
    EXPECT_EQ(backupPlan(BackupKind::Zent).newestArchive(fModule->identity()),
              QString::fromStdString((fDir / "C/ZentYedek/Zent/2024.04.Zent.ZIP").string()));
}

// Through the hook, as the tray menu and the command file start them.
TEST_F(BackupsTest, DecliningTheConfirmationDoesNothing) {
    const struct {
        BackupKind kind;
        const char* source;
    } cases[] = {{BackupKind::Zent, "C:\\Zent"},
                 {BackupKind::ZentBri, "C:\\ZentBri"},
                 {BackupKind::ZentBriSQL, "C:\\WinBrimsel"}};
    // Replaces the fixture's "yes" for the rest of this test, so the confirmation is answered No.
    EnvGuard no("TELVARAN_DIALOGS", "no");
    InstallBackups(*fModule);
    for (const auto& c : cases) {
        // logged() reads the whole file, so the previous round's line must go for the comparison
        // to expect exactly one.
        fs::remove(fDir / "notify.log");
        Hooks().RunBackup(c.kind);
        // The WinBrimsel round gets the same question although that folder does not exist here:
        // the user is asked before the source is looked at.
        EXPECT_EQ(logged(),
                  (QList<QStringList>{{q("dialog"), q("confirmation"),
                                       confirmTitle(c.source, "C:\\ZentYedek"), kConfirmContent, q("No")}}))
            << c.source;
        EXPECT_FALSE(fs::exists(fDir / "C/ZentYedek"));
        EXPECT_TRUE(RunningCommands::isEmpty());
    }
}

TEST_F(BackupsTest, MissingSourceGivesTheBalloonAndNoCompletion) {
    const struct {
        const char* label;
        BackupKind kind;
        const char* drive; // SourceDriveZent / SourceDriveZentBri; empty: the program's drive
        const char* message;
    } cases[] = {
        {"no WinBrimsel folder", BackupKind::ZentBriSQL, "", "Kaynak yol bulunamadı (C:\\WinBrimsel) !"},
        {"drive without Zent", BackupKind::Zent, "D:\\", "Kaynak yol bulunamadı (D:\\Zent) !"},
        {"unmapped drive", BackupKind::ZentBri, "E:\\", "Kaynak yol bulunamadı (E:\\ZentBri) !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(fDir / "notify.log");
        // Ends the balloon of the round before; otherwise the count checked below would include
        // it.
        TDataModuleCommon::instance().ExpireBalloonHint();
        // Both drive settings get the same value, whichever kind the round uses. The module is not
        // rebuilt, so the expected messages also show that the file's current content counts. An
        // empty value leads to C:, the drive of the program folder.
        fDir.write("C/Zent/Telvaran.001", std::string("[Settings]\r\nSourceDriveZent=") + c.drive +
                                              "\r\nSourceDriveZentBri=" + c.drive + "\r\n");
        EXPECT_FALSE(RunBackup(*fModule, c.kind));
        EXPECT_EQ(balloon(), (QStringList{q("balloon"), q("error"), q("Hata"), q(c.message)}));
        EXPECT_FALSE(completionShown());
        EXPECT_EQ(TDataModuleCommon::instance().BalloonHintCount(), 1);
        // A missing source must be noticed before the target folder is created.
        EXPECT_FALSE(fs::exists(fDir / "C/ZentYedek"));
    }
}

TEST_F(BackupsTest, UncreatableTargetGivesTheBalloonAndNoCompletion) {
    put("C/Zent/a.txt", "a");
    // A plain file under the folder's name makes creating ZentYedek\Zent below it impossible, for
    // root as well.
    fDir.write("C/ZentYedek", "a file where the folder should be");
    EXPECT_FALSE(CmdZIPZent(*fModule));
    EXPECT_EQ(balloon(), (QStringList{q("balloon"), q("error"), q("Hata"),
                                      q("Hedef yol bulunamadı (C:\\ZentYedek\\Zent) !")}));
    EXPECT_FALSE(completionShown());
}

TEST_F(BackupsTest, ReadOnlyTargetGivesTheBalloonAndNoCompletion) {
    // Permission bits do not stop root, so the backup would succeed and the test would fail for no
    // reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    put("C/Zent/a.txt", "a");
    fs::create_directories(fDir / "C/ZentYedek/Zent");
    // The folder exists and can be listed, but no file can be created in it. The user gets the
    // same message as for a folder that cannot be created.
    fs::permissions(fDir / "C/ZentYedek/Zent", fs::perms(0555));
    EXPECT_FALSE(CmdZIPZent(*fModule));
    EXPECT_EQ(balloon(), (QStringList{q("balloon"), q("error"), q("Hata"),
                                      q("Hedef yol bulunamadı (C:\\ZentYedek\\Zent) !")}));
    EXPECT_FALSE(completionShown());
}

TEST_F(BackupsTest, ArchiverFailureGivesAnErrorBalloonAndNoCompletion) {
    put("C/Zent/a.txt", "a");
    // Five bytes of text under the month's archive name: the backup finds an archive to update
    // that is no ZIP file.
    fDir.write("C/ZentYedek/Zent/" + monthArchive().filename().string(), "bozuk");
    EXPECT_FALSE(CmdZIPZent(*fModule));
    const QStringList shown = balloon();
    EXPECT_EQ(shown.mid(0, 3), (QStringList{q("balloon"), q("error"), q("Hata")}));
    // Only the start is compared, as the part in brackets carries the details of the failure.
    EXPECT_TRUE(shown.value(3).startsWith(q("Yedek arşivi yazılamadı ("))) << shown.value(3).toStdString();
    EXPECT_FALSE(completionShown());
    // The unreadable file must be left as it was and not be replaced by a fresh archive.
    EXPECT_EQ(readFileBytes(monthArchive()), "bozuk");
}

TEST_F(BackupsTest, AHeldCommandIsNotStartedAgain) {
    // Holds the command's name as if its job were running, until the end of the test.
    RunningCommandGuard running(q("CmdZIPZent"));
    EXPECT_FALSE(CmdZIPZent(*fModule));
    EXPECT_TRUE(logged().isEmpty()) << "not even asked";
    EXPECT_TRUE(RunningCommands::contains(q("CmdZIPZent")));
    EXPECT_TRUE(CmdZIPZentBri(*fModule)) << "the other backups still start";
    // These are the confirmation and the completion of the ZentBri backup; the refused command
    // added nothing.
    EXPECT_EQ(logged(q("dialog")).size(), 2);
}

// While the worker writes, the main thread keeps running: the wait window shows the backup and
// its progress, and the same backup refuses a second start.
TEST_F(BackupsTest, WhileRunningTheWaitWindowShowsProgressAndASecondStartIsRefused) {
    // Enough incompressible text to keep deflate busy for a while.
    std::mt19937 random(7);
    std::string noise(4 << 20, '\0');
    for (int i = 0; i < 6; ++i) {
        for (char& c : noise)
            c = char(random());
        put("C/Zent/Veri/dosya" + std::to_string(i) + ".txt", noise);
    }

    struct Seen {
        // The starting values are the failing ones, secondStarted included, so a probe that never
        // ran cannot pass for a good result.
        bool ran = false, running = false, secondStarted = true;
        QString header, information;
        QPoint position, expectedPosition;
        QList<int> positions;
    } seen;
    // Queued before the command starts, so it is carried out by the event loop that the command
    // keeps running on the main thread while the worker writes. A direct call would come before
    // there is a wait window.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            seen.ran = true;
            seen.running = RunningCommands::contains(q("CmdZIPZent"));
            // A nested call on the main thread while the outer one is still waiting; it must
            // return false without opening a second confirmation.
            seen.secondStarted = CmdZIPZent(*fModule);
            TFormWait* wait = FormWait();
            if (!wait)
                return;
            seen.header = wait->cxLabelHeader->text();
            seen.information = wait->cxLabelInformation->text();
            seen.position = wait->frameGeometry().topLeft();
            seen.expectedPosition =
                WaitWindowPosition(wait->screen()->availableGeometry(), wait->frameGeometry().size(), true);
            // The percentages arrive with maximum 100; the end turns the bar back to marquee (0..0).
            QObject::connect(wait->cxProgressBarWait, &QProgressBar::valueChanged, wait,
                             [&seen, wait](int value) {
                                 // Values that arrive while the bar is in marquee mode are no
                                 // percentages and would break the ascending order checked below.
                                 if (wait->cxProgressBarWait->maximum() == 100)
                                     seen.positions << value;
                             });
        },
        Qt::QueuedConnection);

    ASSERT_TRUE(CmdZIPZent(*fModule));
    // Checked first, because the values below mean nothing if the probe was not called.
    ASSERT_TRUE(seen.ran);
    EXPECT_TRUE(seen.running);
    EXPECT_FALSE(seen.secondStarted);
    EXPECT_EQ(logged(q("dialog")).size(), 2) << "one confirmation, one completion";
    EXPECT_EQ(seen.header, q("Lütfen bekleyiniz..."));
    EXPECT_EQ(seen.information, q("Zent yedeği oluşturuluyor..."));
    EXPECT_EQ(seen.position, seen.expectedPosition) << "at the bottom of the screen";
    ASSERT_FALSE(seen.positions.isEmpty());
    EXPECT_TRUE(std::is_sorted(seen.positions.begin(), seen.positions.end()));
    EXPECT_GT(seen.positions.last(), 0);
    EXPECT_EQ(FormWait(), nullptr);
    // Six data files, the folder entry "Veri/" and Telvaran.001 make eight.
    EXPECT_EQ(archiveContents(monthArchive()).size(), 8u);
}

} // namespace

namespace {

// Closing the wait window and confirming stops the worker: last run's archive stays as it was and
// no completion is shown.
TEST_F(BackupsTest, CancellingFromTheWaitWindowKeepsTheLastArchive) {
    put("C/Zent/a.txt", "a");
    ASSERT_TRUE(CmdZIPZent(*fModule));
    // Bytes of the finished archive, the state that must survive the cancelled second run.
    const std::string before = readFileBytes(monthArchive());

    std::mt19937 random(11);
    std::string noise(4 << 20, '\0');
    for (int i = 0; i < 6; ++i) {
        for (char& c : noise)
            c = char(random());
        // New files with a later time, so the second run has 24 MiB to add and is still busy when
        // the window is closed.
        put("C/Zent/Veri/dosya" + std::to_string(i) + ".txt", noise, T0 + 10);
    }
    bool closed = false;
    // Closed once the archive is being written, so the job is stopped in the middle.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            TFormWait* wait = FormWait();
            if (!wait)
                return;
            QObject::connect(wait->cxProgressBarWait, &QProgressBar::valueChanged, wait,
                             [&closed, wait](int value) {
                                 // The close is put off to the next turn of the event loop, so the
                                 // window is not closed inside its own bar's signal. The timer
                                 // belongs to the window and lapses if the window goes first.
                                 // closed becomes true only when close() was accepted, so a
                                 // refused attempt is repeated at the next percentage.
                                 if (value > 0 && wait->cxProgressBarWait->maximum() == 100 && !closed)
                                     QTimer::singleShot(0, wait, [&closed, wait] { closed = wait->close(); });
                             });
        },
        Qt::QueuedConnection);
    EXPECT_FALSE(CmdZIPZent(*fModule));
    ASSERT_TRUE(closed) << "the cancel question was answered Yes";
    EXPECT_EQ(FormWait(), nullptr);

    // The log still holds the first run's dialogs, so one completion is expected and not none.
    int completions = 0;
    for (const QStringList& line : logged(q("dialog")))
        completions += line.value(2) == kDone ? 1 : 0;
    EXPECT_EQ(completions, 1) << "only the first run's";
    // Cancelling is the user's choice and is not reported as an error.
    EXPECT_TRUE(logged(q("balloon")).isEmpty());
    EXPECT_TRUE(readFileBytes(monthArchive()) == before);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(monthArchive().parent_path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{monthArchive().filename().string()}) << "no temporary file left";
    EXPECT_TRUE(RunningCommands::isEmpty());
}

} // namespace
