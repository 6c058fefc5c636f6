// The whole road of a request with real processes: the launcher next to the tray program in the
// sibling programs' folder, handing over the command file or starting the runner.
#include "ProgramFixture.h"
#include "platform/Registry.h"
#include "platform/SessionLock.h"

#include <QUdpSocket>

#include <csignal>

using namespace telvaran;
using telvaran::test::EnvGuard;

namespace {

// The sign that a command ran is the file "c/Zent/IE.txt". SetUp writes a command file whose
// section names it, and the registry value that becomes its text. Tests watch for that file, for
// the lock of the tray program and for the lines in the notification log.
class HandOverProcessTest : public telvaran::test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Copied, so that each test has the two programs side by side in a folder of its own, with
        // the command file next to them.
        for (const char* name : {"Telvaran", "Ravelkin"})
            std::filesystem::copy_file(telvaran::test::builtProgram(name), fDir / "c/Zent" / name);
        fDir.write("c/Zent/Ravelkin.001", "[IESurumu]\r\nHedefDosya=C:\\Zent\\IE.txt\r\n");
        // The test process writes the registry itself, so it needs the variable that points
        // Registry at this test's folder.
        EnvGuard registry("TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str());
        Registry(RegistryRoot::LocalMachine)
            .writeString("\\SoftWare\\MicroSoft\\Internet Explorer", "svcVersion", "11.0.9600.19596");
    }

    // Runs the launcher to its end; true when it ended normally with status 0.
    bool launch(const QStringList& arguments = {}) {
        QProcess launcher;
        start(launcher, path("c/Zent/Ravelkin"), arguments);
        // False also when the launcher hangs past 60 seconds. True says that the launcher ended
        // well, not that the commands ran: without "-B" they may still be to come.
        return launcher.waitForFinished(60000) && launcher.exitStatus() == QProcess::NormalExit &&
               launcher.exitCode() == 0;
    }
    // Returns after the program has logged that it runs, so a launch that follows meets a copy
    // that is up. The caller owns the process and has to keep it in scope, as the destructor of
    // QProcess kills it.
    void startResident(QProcess& resident) {
        start(resident, path("c/Zent/Telvaran"));
        ASSERT_TRUE(waitFor([&] { return noticed(QStringLiteral("uygulaması çalışıyor.")); }));
    }
    bool trayRunning() const {
        // The lock is looked up from the test process, which has to use the run folder of the
        // started programs during the call.
        EnvGuard runtime("XDG_RUNTIME_DIR", (fDir / "run").c_str());
        return MutexExists("Zent_News");
    }
    bool versionWritten() const { return std::filesystem::exists(fDir / "c/Zent/IE.txt"); }
    // The answers logged for the dialogs whose title holds `question`, in order.
    QStringList answers(const QString& question) const {
        // The fields of a log line are parted by tabs and the answer is the last one, such as
        // "Held" for a question that is still open.
        QStringList result;
        for (const QString& line : notifyLines())
            if (line.contains(QLatin1String("\tdialog\t")) && line.contains(question))
                result << line.section(u'\t', -1);
        return result;
    }
    // UDP confirms nothing, so the tests learn what a datagram did from whether the program ends.
    void sendDatagram(const QByteArray& bytes) const {
        QUdpSocket socket;
        socket.writeDatagram(bytes, QHostAddress::LocalHost, static_cast<quint16>(fExitPort));
    }
};

TEST_F(HandOverProcessTest, WithoutATrayProgramTheLauncherStartsARunnerThatEndsOnItsOwn) {
    ASSERT_TRUE(launch());
    // The runner writes the file while this test looks: wait for the whole line.
    EXPECT_TRUE(waitFor([&] { return versionWritten() && fDir.read("c/Zent/IE.txt") == "11.0.9600.19596\r\n"; }));
    EXPECT_TRUE(waitFor([&] { return !trayRunning(); })) << "the runner ends";
    // The lambda keeps the changed variable to this one read.
    const auto terminal = [&] {
        EnvGuard registry("TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str());
        return Registry(RegistryRoot::CurrentUser).readString("\\SoftWare\\Telvaran", "TerminalNo");
    }();
    EXPECT_EQ(terminal, "001");
}

TEST_F(HandOverProcessTest, AResidentCopyRunsHandOversLaterOrWhileTheLauncherWaits) {
    QProcess resident;
    startResident(resident);

    ASSERT_TRUE(launch());
    EXPECT_FALSE(versionWritten()) << "flag 0: the launcher returns before the run";
    ASSERT_TRUE(waitFor([&] { return versionWritten(); }));

    // The file of the first launch has to go, or the check after "-B" would pass on it.
    std::filesystem::remove(fDir / "c/Zent/IE.txt");
    ASSERT_TRUE(launch({QStringLiteral("-B")}));
    EXPECT_TRUE(versionWritten()) << "-B: the launcher returns after the last command";
    EXPECT_EQ(resident.state(), QProcess::Running);

    ASSERT_TRUE(launch({QStringLiteral("-Kill")}));
    ASSERT_TRUE(resident.waitForFinished(30000));
    EXPECT_EQ(resident.exitCode(), 0);
    EXPECT_FALSE(noticed(QStringLiteral("\tdialog\t"))) << "closed without the question";
}

// A resident copy still in its start-up steps, held at a question, already holds the lock: the
// launcher's "-B" is kept, and returns only after its commands ran, once the question is answered.
TEST_F(HandOverProcessTest, HandOversDuringStartUpAreKeptUntilTheyRan) {
    // The weekly backup runs only on a Tuesday: the program's clock is moved to the next one.
    const QDate today = QDate::currentDate();
    // Qt counts Monday as 1 and Tuesday as 2. On a Friday this is (2 - 5 + 7) % 7 = 4 and on a
    // Tuesday 0; the added 7 keeps the value from turning negative later in the week.
    const int toTuesday = (Qt::Tuesday - today.dayOfWeek() + 7) % 7;
    const QString tuesday = today.addDays(toTuesday).toString(QStringLiteral("dd.MM.yyyy"));
    // Two ways to stop at a question during start-up: with no settings the first-run options are
    // asked for, and with a LastTuesday one week before the moved clock the weekly backup is due.
    const struct {
        const char* name;
        std::string settings; // empty: a first run without settings
        bool onTuesday;
        const char* question;
    } cases[] = {
        {"first-run options", "", false, "ilk çalıştırma için uygulama ayarlarını"},
        {"weekly backup question",
         "[Settings]\r\nStartWithOS=0\r\nMinutes=180\r\nSourceDriveZent=D:\\\r\nSourceDriveZentBri=D:\\\r\n"
         "DestinationDrive=D:\\\r\nLastTuesday=" +
             today.addDays(toTuesday - 7).toString(QStringLiteral("dd.MM.yyyy")).toStdString() + "\r\n",
         true, "yedeklenecek, onaylıyor musunuz ?"},
    };
    // Ties the drive letters to folders of the test, so "D:\" in the settings means "d", where the
    // file to back up is written next.
    fDir.write("app/Telvaran.Drives",
               "[Drives]\nC=" + (fDir / "c").string() + "\nD=" + (fDir / "d").string() + "\nZ=/\n");
    fDir.write("d/Zent/Defter.Dat", "kayıt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A log or result file from the previous case would satisfy the waits below at once.
        std::filesystem::remove(fDir / "notify.log");
        std::filesystem::remove(fDir / "c/Zent/IE.txt");
        if (c.settings.empty())
            std::filesystem::remove(fDir / "app/Telvaran.001");
        else
            fDir.write("app/Telvaran.001", c.settings);
        // With "hold" a question is logged as "Held" and stays open until the process gets
        // SIGUSR1.
        QProcessEnvironment held = fEnvironment;
        held.insert(QStringLiteral("TELVARAN_DIALOGS"), QStringLiteral("hold"));
        if (c.onTuesday) {
            // The clock is moved for the resident copy alone; an offset of 4 gives "+4d". The
            // monotonic clock and the file times stay real, so that timers and waits are not
            // disturbed.
            held.insert(QStringLiteral("LD_PRELOAD"),
                        QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"));
            held.insert(QStringLiteral("FAKETIME"), QStringLiteral("+%1d").arg(toTuesday));
            held.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
            held.insert(QStringLiteral("NO_FAKE_STAT"), QStringLiteral("1"));
        }
        QProcess resident;
        resident.setProcessEnvironment(held);
        resident.start(path("c/Zent/Telvaran"), {});
        ASSERT_TRUE(resident.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(fDir / "run/telvaran/TFormTelvaran"); }));

        const QString question = QString::fromUtf8(c.question);
        // The launcher may start no sooner than this: the copy has to be stuck at its question for
        // the case to mean something.
        ASSERT_TRUE(waitFor([&] { return answers(question) == QStringList{QStringLiteral("Held")}; }));

        QProcess launcher;
        start(launcher, path("c/Zent/Ravelkin"), {QStringLiteral("-B")});
        EXPECT_FALSE(launcher.waitForFinished(1500)) << "kept while the question is open";
        EXPECT_FALSE(versionWritten());

        ::kill(static_cast<pid_t>(resident.processId()), SIGUSR1); // the question is answered
        ASSERT_TRUE(launcher.waitForFinished(60000));
        EXPECT_TRUE(versionWritten()) << "-B returned after its commands ran";
        EXPECT_GE(answers(question).size(), 2) << "held, then answered";
        // The settings began with the Tuesday a week earlier, so finding the new date shows that
        // the backup went through.
        if (c.onTuesday)
            EXPECT_NE(fDir.read("app/Telvaran.001").find("LastTuesday=" + tuesday.toStdString()), std::string::npos)
                << "the weekly backup ran on the Tuesday";
        else
            EXPECT_TRUE(std::filesystem::exists(fDir / "app/Telvaran.001")) << "first-run settings saved";

        ASSERT_TRUE(launch({QStringLiteral("-Kill")}));
        ASSERT_TRUE(resident.waitForFinished(30000));
        EXPECT_EQ(resident.exitCode(), 0);
    }
}

// Ending a resident copy while a command waits at its question: whatever ends it, the program ends
// without asking anything more, the question gets its refusal and the next section does not run.
TEST_F(HandOverProcessTest, EveryExitEndsAProgramThatIsInsideACommand) {
    // The ways in differ, two through the launcher and one by signal, but the same ending is
    // expected of each: a normal exit with code 0.
    const struct {
        const char* name;
        std::function<void(QProcess&)> end;
    } exits[] = {
        {"Ravelkin -Kill", [this](QProcess&) { ASSERT_TRUE(launch({QStringLiteral("-Kill")})); }},
        {"Ravelkin -KillAll", [this](QProcess&) { ASSERT_TRUE(launch({QStringLiteral("-KillAll")})); }},
        {"SIGTERM", [](QProcess& resident) { ::kill(static_cast<pid_t>(resident.processId()), SIGTERM); }},
    };
    // The order matters: the first section stops at the backup question, so IE.txt would appear
    // just when the run went on to the second one after the refusal.
    fDir.write("c/Zent/Ravelkin.001", "[ArsivleZent]\r\n[IESurumu]\r\nHedefDosya=C:\\Zent\\IE.txt\r\n");
    const QString backupQuestion = QStringLiteral("yedeklenecek, onaylıyor musunuz ?");
    for (const auto& exit : exits) {
        SCOPED_TRACE(exit.name);
        std::filesystem::remove(fDir / "notify.log");
        QProcessEnvironment held = fEnvironment;
        held.insert(QStringLiteral("TELVARAN_DIALOGS"), QStringLiteral("hold"));
        QProcess resident;
        resident.setProcessEnvironment(held);
        resident.start(path("c/Zent/Telvaran"), {});
        ASSERT_TRUE(resident.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return noticed(QStringLiteral("uygulaması çalışıyor.")); }));

        // Without "-B", since the launcher has to return while the command still waits at its
        // question.
        ASSERT_TRUE(launch());
        ASSERT_TRUE(waitFor([&] { return answers(backupQuestion) == QStringList{QStringLiteral("Held")}; }));
        exit.end(resident);
        ASSERT_TRUE(resident.waitForFinished(30000));
        EXPECT_EQ(resident.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(resident.exitCode(), 0);
        EXPECT_EQ(answers(backupQuestion), QStringList{QStringLiteral("Held")}) << "refused unseen, not asked";
        EXPECT_FALSE(noticed(QStringLiteral("sonlandırmak istediğinize"))) << "no question on the way out";
        EXPECT_FALSE(noticed(QStringLiteral("çıkmak istediğinize")));
        EXPECT_FALSE(versionWritten()) << "the next section did not run";
        EXPECT_TRUE(std::filesystem::exists(fDir / "c/Zent/Ravelkin.001")) << "the command file is kept";
    }
}

TEST_F(HandOverProcessTest, OnlyTheExactExitDatagramClosesTheTrayProgram) {
    QProcess resident;
    startResident(resident);
    // The word has to come as "Exit" with two bytes a letter, low byte first. This one has a small
    // "e" and the next one has single bytes. The length 8 is given because the text holds null
    // bytes, at which QByteArray would otherwise stop.
    sendDatagram(QByteArray("e\0x\0i\0t\0", 8));
    sendDatagram(QByteArray("Exit"));
    EXPECT_FALSE(resident.waitForFinished(1500)) << "ignored";
    sendDatagram(QByteArray("E\0x\0i\0t\0", 8));
    ASSERT_TRUE(resident.waitForFinished(30000));
    EXPECT_EQ(resident.exitCode(), 0);
    EXPECT_FALSE(noticed(QStringLiteral("\tdialog\t")));
}

// Nothing to close is no error, and status 0 is expected. "-B" followed by another argument is not
// taken as "-B": no runner starts and the command file is not run.
TEST_F(HandOverProcessTest, KillWithNothingRunningStartsNothing) {
    ASSERT_TRUE(launch({QStringLiteral("-Kill")}));
    EXPECT_FALSE(trayRunning());
    ASSERT_TRUE(launch({QStringLiteral("-B"), QStringLiteral("extra")}));
    EXPECT_FALSE(trayRunning());
    EXPECT_FALSE(versionWritten());
}

} // namespace
