// The exit datagram byte for byte, and the listener on loopback with a port chosen at run time.
#include "core/NetworkExit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace telvaran {
namespace {

// Takes int values because 0xFF does not fit a signed char without narrowing. Appending byte by
// byte keeps the zeros, which a conversion from a C string would take for the end.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (const int v : values)
        out.append(static_cast<char>(v));
    return out;
}

TEST(NetworkExitDatagram, IsExitInUtf16LittleEndian) {
    // Each character takes two bytes with the low one first, and there is neither a byte-order
    // mark nor an ending zero: four characters, eight bytes.
    EXPECT_EQ(NetworkExitDatagram(), bytes({0x45, 0x00, 0x78, 0x00, 0x69, 0x00, 0x74, 0x00}));
}

TEST(NetworkExitDatagram, OnlyTheExactWordIsAccepted) {
    struct Case {
        const char* name;
        QByteArray datagram;
        bool accepted;
    };
    // The rejected datagrams are near misses, so a looser test such as a prefix or case-blind
    // comparison would let some through. Against the eight bytes accepted, the ending zero makes
    // ten, the odd extra byte nine and the cut one seven.
    const Case cases[] = {
        {"Exit", bytes({'E', 0, 'x', 0, 'i', 0, 't', 0}), true},
        {"lower case", bytes({'e', 0, 'x', 0, 'i', 0, 't', 0}), false},
        {"upper case", bytes({'E', 0, 'X', 0, 'I', 0, 'T', 0}), false},
        {"one-byte characters", QByteArrayLiteral("Exit"), false},
        {"big-endian", bytes({0, 'E', 0, 'x', 0, 'i', 0, 't'}), false},
        {"byte-order mark", bytes({0xFF, 0xFE, 'E', 0, 'x', 0, 'i', 0, 't', 0}), false},
        {"ending zero", bytes({'E', 0, 'x', 0, 'i', 0, 't', 0, 0, 0}), false},
        {"odd extra byte", bytes({'E', 0, 'x', 0, 'i', 0, 't', 0, 0}), false},
        {"cut short", bytes({'E', 0, 'x', 0, 'i', 0, 't'}), false},
        {"empty", QByteArray(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNetworkExitDatagram(c.datagram), c.accepted) << c.name;
}

class NetworkExitListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&fListener, &NetworkExitListener::exitRequested, &fListener, [this] { ++fExits; });
    }

    // Loopback only, on the port the listener got.
    NetworkConfig loopbackTo(quint16 port) const {
        NetworkConfig config;
        config.ExitPort = port;
        config.ExitBroadcast = "127.0.0.1";
        config.ExitBind = "127.0.0.1";
        return config;
    }

    // Waits until the total since the start of the test reaches count, not for that many more. It
    // gives up after ten seconds without reporting it, so the caller must check fExits afterwards.
    void runUntilExits(int count) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (fExits >= count)
                loop.quit();
        });
        poll.start(5);
        // The loop is the timer's context object, so a limit that has not yet expired is dropped
        // with the loop and cannot reach a destroyed object.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    NetworkExitListener fListener;
    int fExits = 0;
};

TEST_F(NetworkExitListenerTest, ValidDatagramRequestsExitOthersAreIgnored) {
    // Port 0 lets the system choose a free one. The real number is copied into the configuration
    // before sending, because 0 is no valid destination.
    NetworkConfig config = loopbackTo(0);
    ASSERT_TRUE(fListener.start(config));
    ASSERT_TRUE(fListener.isListening());
    config.ExitPort = fListener.port();
    ASSERT_NE(config.ExitPort, 0);

    QUdpSocket other;
    const QHostAddress loopback(QHostAddress::LocalHost);
    for (const QByteArray& ignored : {bytes({'e', 0, 'x', 0, 'i', 0, 't', 0}), QByteArrayLiteral("Exit"),
                                      bytes({'E', 0, 'x', 0, 'i', 0, 't', 0, 0, 0})})
        ASSERT_EQ(other.writeDatagram(ignored, loopback, fListener.port()), ignored.size());
    // Loopback keeps the order, so by the time the exit is seen the others have been read and dropped.
    ASSERT_TRUE(SendNetworkExit(config));
    runUntilExits(1);
    EXPECT_EQ(fExits, 1);

    // A second exit must arrive too: the listener goes on listening after the first request.
    ASSERT_TRUE(SendNetworkExit(config));
    runUntilExits(2);
    EXPECT_EQ(fExits, 2);
}

TEST_F(NetworkExitListenerTest, EmptyBindAddressListensOnEveryAddress) {
    NetworkConfig config = loopbackTo(0);
    // Only the listening side is opened to all addresses; the datagram is still sent to loopback.
    config.ExitBind.clear();
    ASSERT_TRUE(fListener.start(config));
    config.ExitPort = fListener.port();
    ASSERT_TRUE(SendNetworkExit(config));
    runUntilExits(1);
    EXPECT_EQ(fExits, 1);
}

TEST_F(NetworkExitListenerTest, TakenPortOrBadAddressFailsToStart) {
    QUdpSocket holder;
    // The holder stays in scope, so its port is still taken when the listener tries to bind it.
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0));
    EXPECT_FALSE(fListener.start(loopbackTo(holder.localPort())));
    EXPECT_FALSE(fListener.isListening());

    NetworkConfig config = loopbackTo(0);
    config.ExitBind = "not an address";
    EXPECT_FALSE(fListener.start(config));
    config = loopbackTo(0);
    // Cut to 16 bits, 70000 would become the valid port 4464, so the range has to be checked
    // before the conversion.
    config.ExitPort = 70000;
    EXPECT_FALSE(fListener.start(config));
}

TEST(SendNetworkExit, UnusableDestinationIsRefused) {
    // The first two pairs have a usable port and a bad address, the last two the reverse. 65536 is
    // the first value past the range and would wrap to 0.
    for (const auto& [address, port] : {std::pair{"", 8855}, std::pair{"nowhere", 8855},
                                        std::pair{"127.0.0.1", 0}, std::pair{"127.0.0.1", 65536}}) {
        NetworkConfig config;
        config.ExitBroadcast = address;
        config.ExitPort = port;
        EXPECT_FALSE(SendNetworkExit(config)) << address << ":" << port;
    }
}

} // namespace
} // namespace telvaran
