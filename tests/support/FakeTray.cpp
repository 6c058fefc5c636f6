/*
 * Plays the tray program's side of the message socket. The constructor takes the lock, creates the
 * stop pipe and starts a thread that runs serve() once listen() has bound the socket. For each
 * message that thread stores the data under fMutex, wakes waitForMessages() and then answers if
 * the options say so. The destructor wakes the thread through the stop pipe and joins it before
 * closing the descriptors.
 */
#include "support/FakeTray.h"

#include "platform/CopyData.h"

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace telvaran::test {

FakeTray::FakeTray(Options options) : fOptions(options) {
    // If the lock cannot be taken, no thread starts and listening() stays false.
    if (fOptions.holdLock && !fLock.tryAcquire())
        return;
    if (::pipe(fStopPipe) != 0)
        return;
    // Without a delay the socket is bound before the constructor returns, so a test can connect at
    // once.
    if (fOptions.listenDelay.count() == 0) {
        if (listen())
            fThread = std::thread([this] { serve(); });
        return;
    }
    // A tray program that is still starting: the lock is taken, the window comes later.
    fThread = std::thread([this] {
        pollfd stop{fStopPipe[0], POLLIN, 0};
        // Poll returns 0 only when the delay has run out; a byte from the destructor ends the wait
        // early.
        if (::poll(&stop, 1, static_cast<int>(fOptions.listenDelay.count())) != 0 || !listen())
            return;
        serve();
    });
}

bool FakeTray::listen() {
    const std::string path = CopyDataSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero too, so one of exactly the buffer's size is
    // refused.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ::unlink(path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 8) != 0) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    fListenFd = fd;
    return true;
}

FakeTray::~FakeTray() {
    if (fThread.joinable()) {
        (void)!::write(fStopPipe[1], "x", 1);
        fThread.join();
    }
    for (const int fd : {fListenFd.load(), fStopPipe[0], fStopPipe[1]})
        if (fd >= 0)
            ::close(fd);
    if (fListenFd >= 0)
        ::unlink(CopyDataSocketPath().c_str());
}

void FakeTray::serve() {
    for (;;) {
        pollfd fds[2] = {{fListenFd, POLLIN, 0}, {fStopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        const int client = ::accept(fListenFd, nullptr, nullptr);
        if (client < 0)
            continue;
        const auto header = CopyData::decodeHeader(CopyData::receiveUpTo(client, CopyData::HeaderSize));
        if (header) { // a bare connect (window probe) sends nothing
            ReceivedMessage message{header->code, CopyData::receiveUpTo(client, header->cbData)};
            {
                // The lock is released before the answer delay, so a test can see the message
                // while the client still waits.
                std::lock_guard lock(fMutex);
                fMessages.push_back(std::move(message));
            }
            fArrived.notify_all();
            std::this_thread::sleep_for(fOptions.answerDelay);
            if (fOptions.answer) {
                // Set first, so that a client holding the answer never finds answered() still
                // false.
                fAnswered = true;
                const std::string answer = CopyData::encodeResult(fOptions.result);
                (void)!::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
        }
        ::close(client);
    }
}

std::vector<ReceivedMessage> FakeTray::messages() const {
    std::lock_guard lock(fMutex);
    return fMessages;
}

bool FakeTray::waitForMessages(std::size_t count) const {
    std::unique_lock lock(fMutex);
    // The condition is tested before sleeping, so messages that came earlier count as well.
    return fArrived.wait_for(lock, std::chrono::seconds(10), [&] { return fMessages.size() >= count; });
}

} // namespace telvaran::test
