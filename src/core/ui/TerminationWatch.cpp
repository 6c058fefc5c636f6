/*
 * Turns SIGTERM and SIGHUP into a Qt event: the handler writes to one end of a process-wide socket
 * pair, and a notifier on the other end calls the window's CloseWithoutAsking.
 */
#include "core/ui/TerminationWatch.h"

#include "core/ui/FormTelvaran.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace telvaran {
namespace {

int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls and allocation are not allowed; write is
// async-signal-safe.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

bool installHandlers() {
    // A later call reuses the existing pair and handlers.
    if (signalPipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    return true;
}

} // namespace

void CloseOnTermination(TFormTelvaran& form) {
    if (!installHandlers())
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        form.CloseWithoutAsking();
    });
}

} // namespace telvaran
