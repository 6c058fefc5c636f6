/*
 * Runs the core command handlers from command file to visible effect. A test writes the file,
 * calls run() and then inspects what is left: files under the folder that stands for drive C, the
 * autostart entry, or the calls its hooks recorded. Windows and backups are reached through
 * Hooks(), so a test has to set its hook before run(). An empty balloons() shows that no message
 * was raised along the way.
 */
#include "support/qt/DispatcherFixture.h"
#include "platform/Autostart.h"
#include "platform/Registry.h"

#include <QCoreApplication>

using namespace telvaran;
using telvaran::test::DispatcherFixture;

namespace {

class CoreCommandsTest : public DispatcherFixture {
protected:
    // Both version values live under one key, so a test decides what the handler finds by choosing
    // which names it writes.
    void browserVersion(const char* name, const char* value) {
        Registry(RegistryRoot::LocalMachine)
            .writeString("\\SoftWare\\MicroSoft\\Internet Explorer", name, value);
    }
    std::string autostartEntry() const { return fDir.read("config/autostart/telvaran.desktop"); }
    bool autostartExists() const {
        return std::filesystem::exists(fDir / "config/autostart/telvaran.desktop");
    }
};

TEST_F(CoreCommandsTest, IEVersionIsWrittenToTheTargetFileInTheAnsiPage) {
    // With both values present svcVersion wins. The old content is longer than the new line, so a
    // write that did not truncate the file would leave a tail behind.
    browserVersion("Version", "9.11.9600.19596");
    browserVersion("svcVersion", "11.0.9600.19596");
    fDir.write("C/Zent/Temp/IE.txt", "an older and much longer content\r\nsecond line\r\n");
    // The handler reads the word's section, also when another section name matched.
    commandFile("[IESurumuX]\r\n[IESurumu]\r\nHedefDosya= C:\\Zent\\Temp\\IE.txt \r\n");
    run();
    // Both sections ran the handler on this same target, so a single line also rules out
    // appending.
    EXPECT_EQ(fDir.read("C/Zent/Temp/IE.txt"), "11.0.9600.19596\r\n");
    EXPECT_TRUE(balloons().isEmpty());
}

TEST_F(CoreCommandsTest, IEVersionFallsBackToTheVersionValue) {
    browserVersion("Version", "9.11.9600.19596");
    commandFile("[IESurumu]\r\nHedefDosya=C:\\Zent\\IE.txt\r\n");
    run();
    EXPECT_EQ(fDir.read("C/Zent/IE.txt"), "9.11.9600.19596\r\n");
}

TEST_F(CoreCommandsTest, IEVersionWithoutATargetWritesNothing) {
    browserVersion("svcVersion", "11.0.9600.19596");
    // Four ways to end up without a usable target: no key, a blank value, a path on drive Q, and a
    // folder that does not exist.
    for (const char* bytes :
         {"[IESurumu]\r\n", "[IESurumu]\r\nHedefDosya=  \r\n", "[IESurumu]\r\nHedefDosya=Q:\\IE.txt\r\n",
          "[IESurumu]\r\nHedefDosya=C:\\Yok\\IE.txt\r\n"}) {
        SCOPED_TRACE(bytes);
        commandFile(bytes);
        run();
        // The whole tree is listed instead of testing one path, so a newly created "Yok" folder or
        // a stray file fails too. The order is stable because the folder is visited before the one
        // file in it.
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fDir / "C"))
            files.push_back(entry.path().lexically_relative(fDir.path()));
        EXPECT_EQ(files, (std::vector<std::filesystem::path>{"C/Zent", "C/Zent/Ravelkin.001"}));
    }
    EXPECT_TRUE(balloons().isEmpty());
}

TEST_F(CoreCommandsTest, RegisterCreatesTheEntryOnlyWhenMissingAndUnRegisterRemovesIt) {
    commandFile("[Kur]\r\n");
    run();
    ASSERT_TRUE(autostartExists());
    EXPECT_NE(autostartEntry().find("Name=Zent - Haberler\n"), std::string::npos);
    // The entry holds the program path in the form Autostart::execValue gives it, so the raw path
    // is not searched for.
    EXPECT_NE(
        autostartEntry().find(Autostart::execValue(QCoreApplication::applicationFilePath().toStdString())),
        std::string::npos);

    commandFile("[Kaldir]\r\n");
    run();
    EXPECT_FALSE(autostartExists());
    // A second removal finds no entry and has to pass silently.
    run();
    EXPECT_FALSE(autostartExists());
    EXPECT_TRUE(balloons().isEmpty());
}

TEST_F(CoreCommandsTest, RegisterLeavesAnExistingEntryWithAnotherPath) {
    const std::string existing =
        "[Desktop Entry]\nType=Application\nName=Zent - Haberler\nExec=\"/opt/eski/Telvaran\"\n";
    fDir.write("config/autostart/telvaran.desktop", existing);
    // "Kur2" matches the word "Kur" as well, so registering is tried twice and neither attempt may
    // replace the old path.
    commandFile("[Kur]\r\n[Kur2]\r\n");
    run();
    EXPECT_EQ(autostartEntry(), existing);
}

TEST_F(CoreCommandsTest, UpdateRequestOpensTheUpdateWindowForTheNamedProgram) {
    struct Call {
        TCallMode mode;
        QString module;
        bool force;
    };
    std::vector<Call> calls;
    Hooks().RunUpdates = [&](TCallMode mode, const QString& module, bool force) {
        calls.push_back({mode, module, force});
    };
    // Both sections start the handler, but it reads Uygulama from [Guncelle] each time. That is
    // why "yok" is never passed on and both calls name ZentBordro, trimmed of its blanks.
    commandFile("[Guncelle2]\r\nUygulama=yok\r\n[Guncelle]\r\nUygulama= ZentBordro \r\n");
    run();
    ASSERT_EQ(calls.size(), 2u);
    for (const Call& call : calls) {
        EXPECT_EQ(call.mode, TCallMode::cmFromDOS);
        EXPECT_EQ(call.module, QStringLiteral("ZentBordro"));
        EXPECT_TRUE(call.force);
    }

    calls.clear();
    commandFile("[Guncelle]\r\nUygulama=\r\n");
    run();
    EXPECT_TRUE(calls.empty());
    // Without the update window an empty request still does nothing.
    Hooks().RunUpdates = nullptr;
    run();
    EXPECT_TRUE(balloons().isEmpty());
}

// Without a main window the handler stops before connecting, so not even the first step is
// recorded. The same file is run again once the window exists.
TEST_F(CoreCommandsTest, RemoteAssistanceConnectsThenOpensModallyOnlyWithAMainWindow) {
    QStringList steps;
    Hooks().ConnectToServer = [&] { steps << QStringLiteral("connect"); };
    Hooks().OpenRemoteAssistance = [&](bool modal) {
        steps << (modal ? QStringLiteral("modal") : QStringLiteral("modeless"));
    };
    commandFile("[UzaktanYardim]\r\n");
    run();
    EXPECT_TRUE(steps.isEmpty());
    fPresenter.MainWindow = true;
    run();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("connect"), QStringLiteral("modal")}));
}

TEST_F(CoreCommandsTest, ReleaseNotesOpenThroughTheTrayWindowHook) {
    std::vector<TrayItem> opened;
    // The command goes through the entry registered for TrayUpDates, so only that window's Open is
    // filled in.
    Hooks().Windows[TrayItem::TrayUpDates].Open = [&] { opened.push_back(TrayItem::TrayUpDates); };
    commandFile("[Haberler]\r\n");
    run();
    EXPECT_EQ(opened, std::vector<TrayItem>{TrayItem::TrayUpDates});
}

TEST_F(CoreCommandsTest, BackupsMarkThemselvesRunning) {
    std::vector<std::pair<BackupKind, bool>> backups;
    // As the backups do: the command is marked for as long as the backup runs.
    Hooks().RunBackup = [&](BackupKind kind) {
        // The guard can be acquired only if nobody holds the name, so true here proves that the
        // dispatcher has not marked the command itself before calling the hook. It is released
        // when the lambda returns.
        const RunningCommandGuard running(QString::fromLatin1(backupPlan(kind).handler));
        backups.emplace_back(kind, running.acquired());
    };
    commandFile("[ArsivleZentBriSQL]\r\n[ArsivleZentBri]\r\n[ArsivleZent]\r\n");
    run();
    EXPECT_EQ(backups,
              (std::vector<std::pair<BackupKind, bool>>{
                  {BackupKind::ZentBriSQL, true}, {BackupKind::ZentBri, true}, {BackupKind::Zent, true}}));
    EXPECT_TRUE(balloons().isEmpty());
}

TEST_F(CoreCommandsTest, BackupStartedFromTheMenuRefusesTheSameCommand) {
    std::vector<BackupKind> backups;
    Hooks().RunBackup = [&](BackupKind kind) { backups.push_back(kind); };
    // Has to outlive run(): the held name is what makes the dispatcher refuse [ArsivleZentBri].
    // The refusal skips that section alone, and [ArsivleZent] still runs.
    const RunningCommandGuard fromMenu(QStringLiteral("CmdZIPZentBri"));
    commandFile("[ArsivleZentBri]\r\n[ArsivleZent]\r\n");
    run();
    EXPECT_EQ(backups, std::vector<BackupKind>{BackupKind::Zent});
    EXPECT_EQ(balloons(), QStringList{error(QStringLiteral("[ArsivleZentBri] komutu şu anda çalışıyor !"))});
}

TEST_F(CoreCommandsTest, InstalledDispatcherAnswersTheTrayWindowsHooks) {
    ASSERT_TRUE(Hooks().ExecuteCommands);
    ASSERT_TRUE(Hooks().DispatcherBusy);
    EXPECT_FALSE(Hooks().DispatcherBusy());
    commandFile("[Kur]\r\n");
    // Goes through the installed hook instead of run(), to show that it leads to a dispatcher that
    // really executes the file.
    Hooks().ExecuteCommands();
    EXPECT_TRUE(autostartExists());
}

} // namespace
