#include "framework/GlobalHotKeys.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace telvaran;
using telvaran::test::EnvGuard;

namespace {

// A private X server for the keys; the test's own Qt application stays offscreen. Xvfb picks a
// free display itself and reports it through -displayfd once it accepts clients, so tests running
// side by side never race for one number. -noreset: by default the server resets when its last
// client leaves, and a connection opened during the reset fails.
class XServer {
public:
    XServer() {
        int report[2];
        if (pipe(report) != 0)
            return;
        fPid = fork();
        if (fPid == 0) {
            close(report[0]);
            const std::string fd = std::to_string(report[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
                   "640x480x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(report[1]);
        std::string number;
        pollfd readable{report[0], POLLIN, 0};
        char c = 0;
        while (fPid > 0 && poll(&readable, 1, 10000) > 0 && read(report[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(report[0]);
        if (c == '\n' && !number.empty())
            fName = ":" + number;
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
