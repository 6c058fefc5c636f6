/*
 * Keeps a held dialog waiting until SIGUSR1 arrives. The signal handler sets a flag that is not
 * reset and writes a byte to a socket pair, whose other end wakes the nested event loop in
 * WaitForDialogRelease. Without an installed pair the wait returns at once.
 */
#include "framework/DialogHold.h"

#include "framework/Closing.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QString>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace telvaran {
namespace {

std::atomic<bool> gReleased{false};
int gReleasePipe[2] = {-1, -1};

void onRelease(int) {
    // The flag is set before the byte is sent, so whoever is woken by the byte finds it set.
    gReleased.store(true);
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gReleasePipe[1], &byte, 1);
}

} // namespace

void InstallDialogRelease() {
    if (gReleasePipe[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gReleasePipe) != 0)
        return;
    // The handler goes in only after the pair exists, as it writes to it.
    struct sigaction action {};
    action.sa_handler = onRelease;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

bool DialogsHeldMode() {
    return qEnvironmentVariable("TELVARAN_DIALOGS").trimmed().toLower() == u"hold";
}

bool DialogsReleased() {
    return gReleased.load();
}

void WaitForDialogRelease() {
    if (gReleased.load() || gReleasePipe[0] < 0 || ProgramClosing::IsClosing())
        return;
    QEventLoop loop;
    QSocketNotifier notifier(gReleasePipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&loop] {
        // Emptied completely, or the notifier would fire again for the bytes left.
        char bytes[16];
        while (::read(gReleasePipe[0], bytes, sizeof bytes) > 0) {
        }
        loop.quit();
    });
    QObject::connect(&ProgramClosing::instance(), &ProgramClosing::Started, &loop, &QEventLoop::quit);
    // The signal may have come between the first look and the notifier.
    if (!gReleased.load())
        loop.exec();
}

} // namespace telvaran
