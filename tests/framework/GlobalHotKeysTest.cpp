#include "framework/GlobalHotKeys.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace telvaran;
using telvaran::test::EnvGuard;

namespace {

// A private X server for the keys; the test's own Qt application stays offscreen.
class XServer {
public:
    XServer() {
        for (int number = 70; number < 99 && fPid <= 0; ++number) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            fName = ":" + std::to_string(number);
            fPid = fork();
            if (fPid == 0) {
                execlp("Xvfb", "Xvfb", fName.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~XServer() {
        if (fPid > 0) {
            kill(fPid, SIGTERM);
            waitpid(fPid, nullptr, 0);
        }
    }
    const std::string& name() const { return fName; }

private:
    pid_t fPid = -1;
    std::string fName;
};

// Presses Windows key + `key` as a keyboard would, through the XTest extension.
void pressWithSuper(const std::string& displayName, KeySym key) {
    Display* display = XOpenDisplay(displayName.c_str());
    ASSERT_NE(display, nullptr);
    const KeyCode super = XKeysymToKeycode(display, XK_Super_L);
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, super, True, 0);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XTestFakeKeyEvent(display, super, False, 0);
    XFlush(display);
    XCloseDisplay(display);
}

bool waitForSignal(int& counter, int expected) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(10000);
    while (counter < expected && limit.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return counter >= expected;
}

TEST(GlobalHotKeys, NoneWithoutAnX11Session) {
    EnvGuard noDisplay("DISPLAY", nullptr);
    GlobalHotKeys keys;
    EXPECT_FALSE(keys.Register());
    EXPECT_FALSE(keys.IsRegistered());
}

TEST(GlobalHotKeys, WindowsKeyWithUpAndDownReachTheProgram) {
    XServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    EnvGuard display("DISPLAY", server.name().c_str());
    GlobalHotKeys keys;
    int up = 0, down = 0;
    QObject::connect(&keys, &GlobalHotKeys::HotKey1, [&] { ++up; });
    QObject::connect(&keys, &GlobalHotKeys::HotKey2, [&] { ++down; });
    ASSERT_TRUE(keys.Register());

    pressWithSuper(server.name(), XK_Up);
    ASSERT_TRUE(waitForSignal(up, 1));
    pressWithSuper(server.name(), XK_Down);
    ASSERT_TRUE(waitForSignal(down, 1));
    EXPECT_EQ(up, 1);

    // A second program cannot take keys that are held.
    GlobalHotKeys second;
    EXPECT_FALSE(second.Register());
    keys.Unregister();
    EXPECT_TRUE(second.Register());
}

} // namespace
