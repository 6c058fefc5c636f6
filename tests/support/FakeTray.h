#pragma once

// A stand-in for the running tray program: holds the "Zent_News" lock and answers messages on the tray
// window's socket from a thread of its own, recording what arrived.

#include "platform/SessionLock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace telvaran::test {

struct ReceivedMessage {
    std::uint32_t code = 0;
    std::string data;
};

class FakeTray {
public:
    struct Options {
        bool holdLock = true;
        bool answer = true; // false: close the connection without answering
        std::int32_t result = 0;
        std::chrono::milliseconds answerDelay{0}; // time "spent handling" before the answer
        std::chrono::milliseconds listenDelay{0}; // lock held at once, window listening only after this
    };

    FakeTray() : FakeTray(Options{}) {}
    explicit FakeTray(Options options);
    ~FakeTray();
    FakeTray(const FakeTray&) = delete;
    FakeTray& operator=(const FakeTray&) = delete;

    bool listening() const { return fListenFd >= 0; }
    std::vector<ReceivedMessage> messages() const;
    // Waits until `count` messages with a header have arrived; false after 10 s.
    bool waitForMessages(std::size_t count) const;
    // True once the answer to the last message has been written (set just before writing it).
    bool answered() const { return fAnswered; }

private:
    bool listen();
    void serve();

    Options fOptions;
    SessionLock fLock{"Zent_News"};
    std::atomic<int> fListenFd{-1};
    int fStopPipe[2] = {-1, -1};
    std::atomic<bool> fAnswered{false};
    mutable std::mutex fMutex;
    mutable std::condition_variable fArrived;
    std::vector<ReceivedMessage> fMessages;
    std::thread fThread;
};

} // namespace telvaran::test
