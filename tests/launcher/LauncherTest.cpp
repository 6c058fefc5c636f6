// Ravelkin as the sibling programs run it: a copy of the real program next to a stand-in "Telvaran"
// script that records how it was started, with or without a stand-in tray window running.
#include "launcher/Launcher.h"

#include "support/FakeTray.h"
#include "platform/CopyData.h"
#include "platform/DriveMap.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/SessionLock.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace telvaran {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

const char* const FakeTrayScript = R"(#!/bin/sh
dir=$(dirname "$0")
{ for a in "$@"; do printf '%s\n' "$a"; done; echo '--'; } >> "$dir/calls"
case "$1" in
-B) sleep 0.3 ;;
-KillAll) ;;
*) [ -e "$dir/exit-at-once" ] || while [ ! -e "$dir/release" ]; do sleep 0.05; done ;;
esac
echo "${1:-none}" >> "$dir/ended"
)";

fs::path builtLauncher() { return telvaran::test::builtProgram("Ravelkin"); }

class LauncherProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(fApp);
        fs::copy_file(builtLauncher(), fApp / "Ravelkin");
        fTemp.write("Zent Programs/Telvaran", FakeTrayScript);
        fs::permissions(fApp / "Telvaran", fs::perms::owner_all);
        // The sibling programs see the temporary folder as drive D:.
        fTemp.write("Zent Programs/Telvaran.Drives", "[Drives]\nD=" + fTemp.path().string() + "\n");
    }

    void TearDown() override {
        // Let every stand-in that still waits end, and wait for it, so nothing outlives the test.
        fTemp.write("Zent Programs/release", "");
        for (int i = 0; i < 200 && lineCount("ended") < calls().size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    int runLauncher(const Arguments& arguments) {
        return RunProcess((fApp / "Ravelkin").string(), arguments, true);
    }
    int startLauncher(const Arguments& arguments) {
        int processId = 0;
        EXPECT_EQ(RunProcess((fApp / "Ravelkin").string(), arguments, false, &processId), 0);
        return processId;
    }

    // Every start of the stand-in tray program, with its arguments.
    std::vector<Arguments> calls() const {
        std::vector<Arguments> result(1);
        std::istringstream in(test::readFileBytes(fApp / "calls"));
        for (std::string line; std::getline(in, line);)
            if (line == "--")
                result.emplace_back();
            else
                result.back().push_back(line);
        result.pop_back();
        return result;
    }
    std::size_t lineCount(const char* file) const {
        const std::string text = test::readFileBytes(fApp / file);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    bool waitForCalls(std::size_t count) const {
        for (int i = 0; i < 200; ++i) {
            if (calls().size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    test::TempDir fTemp;
    fs::path fApp = fTemp / "Zent Programs";
    const std::string fFolder = "D:\\Zent Programs";
    test::EnvGuard fRuntime{"XDG_RUNTIME_DIR", fTemp.path().c_str()};
    test::EnvGuard fRegistry{"TELVARAN_REGISTRY_DIR", (fTemp / "registry").c_str()};
    test::EnvGuard fAppDir{"TELVARAN_APPDIR", nullptr};
    test::EnvGuard fZent{"Zent", nullptr};
    test::EnvGuard fZentUpper{"ZENT", nullptr};
    test::EnvGuard fSystemRoot{"SystemRoot", nullptr};
    test::EnvGuard fWinDir{"WinDir", nullptr};
};

TEST_F(LauncherProcessTest, NoArgumentWithoutTrayStartsRunnerRoleAndDoesNotWait) {
    EXPECT_EQ(runLauncher({}), 0);
    // The stand-in is still waiting for "release", so the launcher did not wait for it.
    EXPECT_EQ(lineCount("ended"), 0u);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls(), std::vector<Arguments>({{"-X", "001", fFolder}}));
}

TEST_F(LauncherProcessTest, TerminalNumberFromTheLaunchersOwnRegistryKey) {
    ASSERT_TRUE(Registry(RegistryRoot::CurrentUser).writeString("\\SoftWare\\Ravelkin", "TerminalNo", "007"));
    ASSERT_TRUE(Registry(RegistryRoot::CurrentUser).writeString("\\SoftWare\\Telvaran", "TerminalNo", "009"));
    EXPECT_EQ(runLauncher({}), 0);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls(), std::vector<Arguments>({{"-X", "007", fFolder}}));
}

// Without SystemRoot and WinDir the launcher reads the line where a sibling program under Wine
// does, so both name the same command file.
TEST_F(LauncherProcessTest, TerminalNumberFromAutoExecOnDriveC) {
    fTemp.write("Zent Programs/Telvaran.Drives",
                "[Drives]\nD=" + fTemp.path().string() + "\nC=" + (fTemp / "c").string() + "\n");
    fTemp.write("c/Windows/System32/AutoExec.NT", "@echo off\r\nset zent = 005\r\n");
    ASSERT_TRUE(Registry(RegistryRoot::CurrentUser).writeString("\\SoftWare\\Ravelkin", "TerminalNo", "007"));
    EXPECT_EQ(runLauncher({}), 0);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls(), std::vector<Arguments>({{"-X", "005", fFolder}}));
}

TEST_F(LauncherProcessTest, NoArgumentWithTrayHandsOverWithoutWaitFlag) {
    test::FakeTray tray;
    ASSERT_TRUE(tray.listening());
    EXPECT_EQ(runLauncher({}), 0);
    ASSERT_TRUE(tray.waitForMessages(1));
    const auto message = tray.messages().at(0);
    EXPECT_EQ(message.code, 7u);
    EXPECT_EQ(message.data, (RunRecord{"001", fFolder, false}.encode()));
    EXPECT_TRUE(calls().empty());
}

TEST_F(LauncherProcessTest, WaitSwitchWithTrayBlocksUntilTheTrayAnswers) {
    test::FakeTray tray({.answerDelay = std::chrono::milliseconds(500)});
    EXPECT_EQ(runLauncher({"-B"}), 0);
    // Captured right after the launcher ended: it must have had the answer by then.
    EXPECT_TRUE(tray.answered());
    ASSERT_EQ(tray.messages().size(), 1u);
    EXPECT_EQ(tray.messages()[0].code, 7u);
    EXPECT_EQ(tray.messages()[0].data, (RunRecord{"001", fFolder, true}.encode()));
    EXPECT_TRUE(calls().empty());
}

TEST_F(LauncherProcessTest, WaitSwitchWithoutTrayWaitsForTheRunner) {
    EXPECT_EQ(runLauncher({"-B"}), 0);
    // The stand-in writes "ended" only after its pause; the launcher must have waited for that.
    EXPECT_EQ(lineCount("ended"), 1u);
    EXPECT_EQ(calls(), std::vector<Arguments>({{"-B", "001", fFolder}}));
}

TEST_F(LauncherProcessTest, KillAndKillAllWithTraySendTheirCodes) {
    test::FakeTray tray;
    EXPECT_EQ(runLauncher({"-Kill"}), 0);
    EXPECT_EQ(runLauncher({"-KillAll"}), 0);
    ASSERT_TRUE(tray.waitForMessages(2));
    const auto messages = tray.messages();
    EXPECT_EQ(messages[0].code, 0u);
    EXPECT_EQ(messages[0].data, "");
    EXPECT_EQ(messages[1].code, 8u);
    EXPECT_EQ(messages[1].data, "");
    EXPECT_TRUE(calls().empty());
}

// A tray program that is still starting holds its lock before its window listens: every message
// waits for the window instead of being dropped, and "-B" still returns only after the answer.
TEST_F(LauncherProcessTest, MessagesWaitForAWindowThatListensLate) {
    const struct {
        Arguments arguments;
        std::uint32_t code;
    } cases[] = {{{}, 7u}, {{"-B"}, 7u}, {{"-Kill"}, 0u}, {{"-KillAll"}, 8u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        test::FakeTray tray({.listenDelay = std::chrono::milliseconds(700)});
        EXPECT_EQ(runLauncher(c.arguments), 0);
        EXPECT_TRUE(tray.answered()) << "the launcher ended only after the window answered";
        ASSERT_EQ(tray.messages().size(), 1u);
        EXPECT_EQ(tray.messages()[0].code, c.code);
    }
    EXPECT_TRUE(calls().empty()) << "nothing started while a tray program runs";
}

// The lock holder ends without ever listening: the request goes to a runner instead of nowhere.
TEST_F(LauncherProcessTest, HandOverStartsARunnerWhenTheLockHolderEndsWithoutAWindow) {
    auto lock = std::make_unique<SessionLock>("Zent_News");
    ASSERT_TRUE(lock->tryAcquire());
    std::thread release([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        lock.reset();
    });
    EXPECT_EQ(runLauncher({}), 0);
    release.join();
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls(), std::vector<Arguments>({{"-X", "001", fFolder}}));
}

TEST_F(LauncherProcessTest, KillWithoutTrayDoesNothingKillAllStartsTheTray) {
    EXPECT_EQ(runLauncher({"-Kill"}), 0);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(runLauncher({"-KillAll"}), 0);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls(), std::vector<Arguments>({{"-KillAll"}}));
}

TEST_F(LauncherProcessTest, OtherArgumentsDoNothing) {
    const std::vector<Arguments> cases = {{"-B", "-Kill"}, {"a", "b"}, {"-b"}, {"-kill"}, {"-KILLALL"},
                                          {"-run"},        {""},       {"/B"}, {"-X"}};
    for (const bool trayRunning : {false, true}) {
        std::optional<test::FakeTray> tray;
        if (trayRunning)
            tray.emplace();
        for (const Arguments& arguments : cases)
            EXPECT_EQ(runLauncher(arguments), 0);
        if (tray) {
            EXPECT_TRUE(tray->messages().empty());
        }
    }
    EXPECT_TRUE(calls().empty());
}

TEST_F(LauncherProcessTest, RunStartsTrayWaitsForItsWindowThenSecondRunReturns) {
    const int launcher = startLauncher({"-Run"});
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(calls(), std::vector<Arguments>({{}}));
    // The stand-in "opens its window".
    test::FakeTray tray;
    ASSERT_TRUE(tray.listening());
    EXPECT_EQ(WaitForProcess(launcher), 0);
    EXPECT_EQ(lineCount("ended"), 0u); // the tray program keeps running
    EXPECT_TRUE(tray.messages().empty());

    EXPECT_EQ(runLauncher({"-Run"}), 0);
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(LauncherProcessTest, RunStopsWaitingWhenTheStartedTrayEnds) {
    fTemp.write("Zent Programs/exit-at-once", "");
    EXPECT_EQ(runLauncher({"-Run"}), 0);
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(lineCount("ended"), 1u);
}

TEST_F(LauncherProcessTest, MissingTrayProgramIsNotReported) {
    fs::remove(fApp / "Telvaran");
    for (const Arguments& arguments : std::vector<Arguments>{{}, {"-B"}, {"-KillAll"}, {"-Run"}})
        EXPECT_EQ(runLauncher(arguments), 0);
}

TEST(LauncherFolder, WindowsFormByDriveMapElseNative) {
    DriveMap map;
    map.set('D', "/srv/zent-d");
    DriveMap::setActive(map);
    EXPECT_EQ(LauncherFolder("/srv/zent-d/Zent Programs"), "D:\\Zent Programs");
    EXPECT_EQ(LauncherFolder("/srv/zent-d/Zent/"), "D:\\Zent");
    EXPECT_EQ(LauncherFolder("/srv/zent-d"), "D:\\");
    EXPECT_EQ(LauncherFolder("/opt/zent"), "/opt/zent");
    DriveMap::setActive(DriveMap());
}

} // namespace
} // namespace telvaran
