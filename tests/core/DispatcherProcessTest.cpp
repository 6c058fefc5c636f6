// The dispatcher inside the real tray program: a runner executes the command file it was handed.
#include "platform/Registry.h"
#include "support/Ports.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace telvaran;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

TEST(DispatcherProcess, RunnerExecutesTheCommandFileAndEnds) {
    TempDir dir;
    for (const char* folder : {"app", "run", "config", "registry", "c/Zent"})
        std::filesystem::create_directories(dir / folder);
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    dir.write("app/Telvaran.Drives", "[Drives]\nC=" + (dir / "c").string() + "\n");
    dir.write("app/Telvaran.Conf", "[Network]\nExitBind=127.0.0.1\nExitBroadcast=127.0.0.1\nExitPort=" +
                                       std::to_string(telvaran::test::freeUdpPort()) + "\n");
    dir.write("c/Zent/Ravelkin.005", "[IESurumu]\r\nHedefDosya=C:\\Zent\\IE.txt\r\n[Kur]\r\n");
    {
        EnvGuard registry("TELVARAN_REGISTRY_DIR", (dir / "registry").c_str());
        Registry(RegistryRoot::LocalMachine)
            .writeString("\\SoftWare\\MicroSoft\\Internet Explorer", "svcVersion", "11.0.9600.19596");
    }

    const auto path = [&](const char* name) { return QString::fromStdString((dir / name).string()); };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TELVARAN_APPDIR"), path("app"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
    environment.insert(QStringLiteral("TELVARAN_REGISTRY_DIR"), path("registry"));
    environment.insert(QStringLiteral("TELVARAN_NOTIFY_LOG"), path("notify.log"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess runner;
    runner.setProcessEnvironment(environment);
    QString bin = QString::fromLocal8Bit(qgetenv("TELVARAN_TEST_BIN"));
    if (bin.isEmpty())
        bin = QCoreApplication::applicationDirPath();
    runner.start(bin + QStringLiteral("/Telvaran"),
                 {QStringLiteral("-X"), QStringLiteral("005"), QStringLiteral("C:\\Zent")});
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitCode(), 0);
    EXPECT_EQ(dir.read("c/Zent/IE.txt"), "11.0.9600.19596\r\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "config/autostart/telvaran.desktop"));
    EXPECT_FALSE(std::filesystem::exists(dir / "notify.log")) << "no balloon";
}

} // namespace
