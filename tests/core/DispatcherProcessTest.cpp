// The dispatcher inside the real tray program: a runner executes the command file it was handed.
#include "ProgramFixture.h"
#include "platform/Registry.h"

using namespace telvaran;
using telvaran::test::EnvGuard;

namespace {

class DispatcherProcess : public telvaran::test::ProgramFixture {};

TEST_F(DispatcherProcess, RunnerExecutesTheCommandFileAndEnds) {
    fDir.write("c/Zent/Ravelkin.005", "[IESurumu]\r\nHedefDosya=C:\\Zent\\IE.txt\r\n[Kur]\r\n");
    {
        // The variable is overridden only while the test writes the version value; the block ends
        // before the program is started.
        EnvGuard registry("TELVARAN_REGISTRY_DIR", (fDir / "registry").c_str());
        Registry(RegistryRoot::LocalMachine)
            .writeString("\\SoftWare\\MicroSoft\\Internet Explorer", "svcVersion", "11.0.9600.19596");
    }
    QProcess runner;
    // Terminal 005 and the folder C:\Zent together name the Ravelkin.005 written above. Its second
    // section, [Kur], shows that the run goes on after the first.
    start(runner, built("Telvaran"), {QStringLiteral("-X"), QStringLiteral("005"), QStringLiteral("C:\\Zent")});
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitCode(), 0);
    EXPECT_EQ(fDir.read("c/Zent/IE.txt"), "11.0.9600.19596\r\n");
    EXPECT_TRUE(std::filesystem::exists(fDir / "config/autostart/telvaran.desktop"));
    EXPECT_FALSE(std::filesystem::exists(fDir / "notify.log")) << "no balloon";
}

} // namespace
