// The tray window's socket against the real client the launcher uses, inside a running event loop.
#include "core/ProcessMessages.h"
#include "core/ProcessMessageQueue.h"

#include "platform/CopyData.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace telvaran {
namespace {

// Records every call as text; code 7 does what the test asks with the reply.
class RecordingHandler : public ProcessMessageHandler {
public:
    std::vector<QString> calls;
    std::function<void(const ProcessRunRequest&, ProcessMessageReply)> onRun;
    std::function<void()> onWaitPosition;

    void closeWithoutAsking() override { calls.push_back(QStringLiteral("close")); }
    void showWaitWindow(const QString& header, const QString& information) override {
        calls.push_back(QStringLiteral("show:") + header + QLatin1Char('|') + information);
    }
    void setWaitHeader(const QString& header) override {
        calls.push_back(QStringLiteral("header:") + header);
    }
    void setWaitInformation(const QString& information) override {
        calls.push_back(QStringLiteral("info:") + information);
    }
    void setWaitPosition(int position) override {
        calls.push_back(QStringLiteral("position:") + QString::number(position));
        if (onWaitPosition)
            onWaitPosition();
    }
    void setWaitMaximum(int maximum) override {
        calls.push_back(QStringLiteral("maximum:") + QString::number(maximum));
    }
    void closeWaitWindow() override { calls.push_back(QStringLiteral("closeWait")); }
    void runRequest(const ProcessRunRequest& request, ProcessMessageReply reply) override {
        calls.push_back(QStringLiteral("run:") + request.terminalNo + QLatin1Char('|') + request.folder +
                        QLatin1Char('|') + QString::number(request.wait));
        if (onRun)
            onRun(request, reply);
    }
    void networkExit() override { calls.push_back(QStringLiteral("networkExit")); }
};

// Runs the event loop for `milliseconds`, or less once `done` holds; whether it holds.
bool runEventsFor(int milliseconds, const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// A message sent by the launcher's client from its own thread, since the client blocks.
struct Sent {
    int result = -1000;
    bool found = false;
};

class ProcessMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fServer.listen()) << fServer.errorString().toStdString(); }

    // Starts a send on a thread; `finished` turns true when its answer is in.
    std::thread sendAsync(std::uint32_t code, std::string bytes, Sent& sent, std::atomic<bool>& finished) {
        return std::thread([code, bytes = std::move(bytes), &sent, &finished] {
            sent.result = SendCopyData(code, bytes, sent.found);
            finished = true;
        });
    }

    // Runs the event loop until `done` holds (or 10 s pass, which fails the caller's checks).
    static void runUntil(const std::function<bool()>& done) { runEventsFor(10000, done); }

    Sent send(std::uint32_t code, std::string bytes) {
        Sent sent;
        std::atomic<bool> finished{false};
        std::thread sender = sendAsync(code, std::move(bytes), sent, finished);
        runUntil([&] { return finished.load(); });
        sender.join();
        return sent;
    }

    test::TempDir fTemp;
    test::EnvGuard fRuntime{"XDG_RUNTIME_DIR", fTemp.path().c_str()};
    RecordingHandler fHandler;
    ProcessMessageServer fServer{fHandler};
};

TEST_F(ProcessMessagesTest, EachCodeReachesItsHandlerAndIsAnswered0) {
    const std::string wait = WaitRecord{"Başlık", "Bilgi", 3, 10}.encode();
    const std::string run = RunRecord{"005", " D:\\Zent ", false}.encode();
    struct Case {
        std::uint32_t code;
        std::string data;
        std::optional<QString> call; // none: the handler is not called
    };
    const Case cases[] = {
        {0, "", QStringLiteral("close")},
        {1, wait, QStringLiteral("show:Başlık|Bilgi")},
        {2, wait, QStringLiteral("header:Başlık")},
        {3, wait, QStringLiteral("info:Bilgi")},
        {4, wait, QStringLiteral("position:3")},
        {5, wait, QStringLiteral("maximum:10")},
        {6, "", QStringLiteral("closeWait")},
        {7, run, QStringLiteral("run:005| D:\\Zent |0")},
        {8, "", QStringLiteral("networkExit")},
        {9, "", std::nullopt},
        {255, wait, std::nullopt},
        {0x107, run, QStringLiteral("run:005| D:\\Zent |0")}, // only the low byte counts
        {0x100, "", QStringLiteral("close")},
        // Records shorter than their layout are not read.
        {1, wait.substr(0, 1031), std::nullopt},
        {7, run.substr(0, 1024), std::nullopt},
    };
    for (const Case& c : cases) {
        fHandler.calls.clear();
        const Sent sent = send(c.code, c.data);
        EXPECT_TRUE(sent.found) << c.code;
        EXPECT_EQ(sent.result, 0) << c.code;
        if (c.call)
            EXPECT_EQ(fHandler.calls, std::vector<QString>{*c.call}) << c.code;
        else
            EXPECT_TRUE(fHandler.calls.empty()) << c.code;
    }
}

TEST_F(ProcessMessagesTest, RunWithoutWaitFlagIsAnsweredAtOnce) {
    std::optional<ProcessMessageReply> kept;
    fHandler.onRun = [&](const ProcessRunRequest&, ProcessMessageReply reply) { kept = reply; };
    const Sent sent = send(7, RunRecord{"001", "C:\\Zent", false}.encode());
    EXPECT_EQ(sent.result, 0);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->sent());
    kept->send(5); // too late, and harmless
}

TEST_F(ProcessMessagesTest, RunWithWaitFlagIsAnsweredWhenTheHandlerIsDone) {
    // The handler finishes later; meanwhile the loop keeps serving other messages, and the waiting
    // sender gets its answer only when the handler sends it.
    std::optional<ProcessMessageReply> pending;
    fHandler.onRun = [&](const ProcessRunRequest&, ProcessMessageReply reply) { pending = reply; };
    Sent first;
    std::atomic<bool> firstDone{false};
    std::thread waiting = sendAsync(7, RunRecord{"002", "C:\\Zent", true}.encode(), first, firstDone);
    runUntil([&] { return pending.has_value(); });
    ASSERT_TRUE(pending);

    const Sent second = send(4, WaitRecord{"", "", 50, 0}.encode());
    EXPECT_EQ(second.result, 0);
    EXPECT_FALSE(firstDone);
    EXPECT_EQ(fHandler.calls,
              (std::vector<QString>{QStringLiteral("run:002|C:\\Zent|1"), QStringLiteral("position:50")}));

    pending->send(42);
    runUntil([&] { return firstDone.load(); });
    waiting.join();
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.result, 42);
}

TEST_F(ProcessMessagesTest, RunWithWaitFlagAnsweredInsideTheHandlerOrDropped) {
    fHandler.onRun = [](const ProcessRunRequest&, ProcessMessageReply reply) { reply.send(7); };
    EXPECT_EQ(send(7, RunRecord{"1", "C:\\", true}.encode()).result, 7);
    // A handler that lets the reply go unsent must not leave the sender waiting.
    fHandler.onRun = [](const ProcessRunRequest&, ProcessMessageReply) {};
    const Sent dropped = send(7, RunRecord{"1", "C:\\", true}.encode());
    EXPECT_TRUE(dropped.found);
    EXPECT_EQ(dropped.result, 0);
}

// A raw client for what the launcher never does: partial writes, probes, leaving early.
int connectRaw() {
    const std::string path = CopyDataSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(ProcessMessagesTest, MessageArrivingInPiecesIsReadWhole) {
    const std::string message = CopyData::encodeMessage(1, WaitRecord{"Parça", "Bilgi", 0, 0}.encode());
    const int fd = connectRaw();
    ASSERT_GE(fd, 0);
    std::atomic<int> answer{-1000};
    std::thread writer([&] {
        for (const auto& [from, size] : {std::pair{0, 3}, std::pair{3, 600}, std::pair{603, -1}}) {
            const std::string piece = message.substr(from, size < 0 ? std::string::npos : std::size_t(size));
            ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // let the reader see each piece alone
        }
        char bytes[4];
        if (::recv(fd, bytes, 4, MSG_WAITALL) == 4)
            answer = *CopyData::decodeResult(std::string_view(bytes, 4));
    });
    runUntil([&] { return answer != -1000; });
    writer.join();
    ::close(fd);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(fHandler.calls, std::vector<QString>{QStringLiteral("show:Parça|Bilgi")});
}

TEST_F(ProcessMessagesTest, ProbesOversizedAndAbandonedMessagesLeaveTheServerWorking) {
    // A bare connect is the launcher's "does the window exist" probe.
    EXPECT_TRUE(CopyDataWindowExists());
    // An announced record far beyond any of ours is refused without being buffered.
    const Sent oversized = send(1, std::string(1 << 20, 'x'));
    EXPECT_TRUE(oversized.found);
    EXPECT_EQ(oversized.result, 0);
    // A waiting sender that gives up before the answer.
    std::optional<ProcessMessageReply> pending;
    fHandler.onRun = [&](const ProcessRunRequest&, ProcessMessageReply reply) { pending = reply; };
    const int fd = connectRaw();
    ASSERT_GE(fd, 0);
    const std::string message = CopyData::encodeMessage(7, RunRecord{"3", "C:\\", true}.encode());
    ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL), ssize_t(message.size()));
    runUntil([&] { return pending.has_value(); });
    ::close(fd);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pending);
    pending->send(1);

    fHandler.onRun = nullptr;
    EXPECT_EQ(send(6, "").result, 0);
    EXPECT_EQ(fHandler.calls.back(), QStringLiteral("closeWait"));
    EXPECT_EQ(fHandler.calls.size(), 2u); // the refused record reached no handler
}

TEST_F(ProcessMessagesTest, ListenReplacesLeftoverSocketFileAndKeepsItPrivate) {
    fServer.close();
    EXPECT_FALSE(CopyDataWindowExists());
    fTemp.write("telvaran/TFormTelvaran", "left by a crashed copy");
    ASSERT_TRUE(fServer.listen());
    struct stat info {};
    ASSERT_EQ(::lstat(CopyDataSocketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_EQ(send(0, "").result, 0);
    EXPECT_EQ(fHandler.calls, std::vector<QString>{QStringLiteral("close")});
}

// Before the window exists the messages are kept: senders without the wait flag are answered at
// once, a waiting sender only after its run; kept messages reach the window in order, ahead of what
// arrives after it exists.
TEST(ProcessMessageQueueTest, KeepsMessagesUntilTheWindowExistsThenHandsThemOverInOrder) {
    test::TempDir temp;
    test::EnvGuard runtime("XDG_RUNTIME_DIR", temp.path().c_str());
    ProcessMessageQueue queue;
    ProcessMessageServer server(queue);
    ASSERT_TRUE(server.listen());
    RecordingHandler window;

    const auto runUntil = [](const std::function<bool()>& done) { return runEventsFor(20000, done); };
    // Senders block until answered; every one is joined, also when a check fails.
    std::vector<std::thread> senders;
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner() {
            for (std::thread& thread : threads)
                if (thread.joinable())
                    thread.join();
        }
    } joiner{senders};
    const auto sendFrom = [&senders](std::uint32_t code, std::string bytes, std::atomic<bool>& answered) {
        senders.emplace_back([code, bytes = std::move(bytes), &answered] {
            bool found = false;
            SendCopyData(code, bytes, found);
            answered = found;
        });
    };

    std::atomic<bool> first{false}, position{false}, waiting{false}, later{false};
    sendFrom(7, RunRecord{"001", "C:\\Zent", false}.encode(), first);
    ASSERT_TRUE(runUntil([&] { return first.load(); })) << "no wait flag: answered while kept";
    sendFrom(4, WaitRecord{"", "", 40, 0}.encode(), position);
    ASSERT_TRUE(runUntil([&] { return position.load(); }));
    sendFrom(7, RunRecord{"002", "C:\\Zent", true}.encode(), waiting);
    ASSERT_TRUE(runUntil([&] { return queue.pending() == 3; }));
    runEventsFor(100, [] { return false; });
    EXPECT_FALSE(waiting) << "the waiting sender is kept waiting";
    EXPECT_TRUE(window.calls.empty());

    queue.setTarget(&window);
    // Arrives after the window exists, but before the kept ones were handed over.
    sendFrom(6, "", later);
    ASSERT_TRUE(runUntil([&] { return waiting && later; }));
    EXPECT_EQ(window.calls, (std::vector<QString>{QStringLiteral("run:001|C:\\Zent|0"), QStringLiteral("position:40"),
                                                  QStringLiteral("run:002|C:\\Zent|1"), QStringLiteral("closeWait")}));
    EXPECT_EQ(queue.pending(), 0u);
}

TEST(ProcessMessageServerListen, FailsWithoutUsableRuntimeFolder) {
    test::TempDir temp;
    test::EnvGuard runtime("XDG_RUNTIME_DIR", temp.path().c_str());
    temp.write("telvaran", "a file where the folder should be");
    RecordingHandler handler;
    ProcessMessageServer server(handler);
    EXPECT_FALSE(server.listen());
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(server.errorString().isEmpty());
}

} // namespace
} // namespace telvaran
