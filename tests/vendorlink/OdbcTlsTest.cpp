// Encrypted SQL Server connections over FreeTDS: the server is named by a section of our private
// FreeTDS file, which requires encryption and checks the certificate; FreeTDS itself is driven
// against a stand-in server that speaks the first TDS exchange on loopback.
#include "platform/InstallConfig.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"
#include "vendorlink/FreeTdsTls.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace telvaran;

namespace {

// Builds SQL Server settings that demand TLS and tests them at two levels. The first test compares
// generated text only: the ODBC connection string and the FreeTDS section it points to. The second
// drives the installed ODBC driver against PreLoginServer, whose thread declines encryption and
// notes which packet types still arrive. The client has to finish before those types are
// collected, because collecting them stops the thread. This helper sets Encrypt to Required, and
// the second test overrides that for its comparison run.
DatabaseConfig encrypted(const std::string& server, int port, const std::string& caBundle) {
    DatabaseConfig config;
    config.Driver = "QODBC";
    config.Server = server;
    config.Port = port;
    config.Database = "Telvaran";
    config.User = "zent";
    config.Encrypt = TlsMode::Required;
    config.CaBundle = caBundle;
    return config;
}

TEST(OdbcTls, TheConnectionTextNamesOurSectionWhichRequiresAndChecksTls) {
    const DatabaseConfig config = encrypted("sql.example", 1433, "/etc/telvaran/ca.pem");
    const QString name = QString::fromStdString(FreeTdsSectionName(config));
    EXPECT_TRUE(name.startsWith(QStringLiteral("telvaran-tls-")));
    EXPECT_EQ(TDataModuleDataBaseTelvaran::OdbcConnectionString(config, QStringLiteral("pw")),
              QStringLiteral("DRIVER={FreeTDS};SERVERNAME={") + name +
                  QStringLiteral("};DATABASE={Telvaran};UID={zent};PWD={pw};TDS_Version=7.4;"
                                 "ClientCharset=UTF-8;Encryption=require;"));
    // Each body pins one way of writing the server. A backslash part becomes an instance line and
    // port 0 yields no port line, while "sql.example,1500" splits into host and port 1500. An
    // empty bundle becomes "system". The line break in the last bundle must come out as a space,
    // otherwise "encryption = off" would stand as a setting of its own.
    struct Case {
        std::string server;
        int port;
        std::string caBundle;
        std::string body;
    } const cases[] = {
        {"sql.example", 1433, "/etc/telvaran/ca.pem",
         "\thost = sql.example\n\tport = 1433\n\tencryption = require\n\tca file = /etc/telvaran/ca.pem\n"
         "\tcheck certificate hostname = yes\n"},
        {"sql.example\\ZENT", 0, "",
         "\thost = sql.example\n\tinstance = ZENT\n\tencryption = require\n\tca file = system\n"
         "\tcheck certificate hostname = yes\n"},
        {"sql.example,1500", 0, "/x\nencryption = off",
         "\thost = sql.example\n\tport = 1500\n\tencryption = require\n\tca file = /x encryption = off\n"
         "\tcheck certificate hostname = yes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const DatabaseConfig other = encrypted(c.server, c.port, c.caBundle);
        EXPECT_EQ(FreeTdsSection(other), "[" + FreeTdsSectionName(other) + "]\n" + c.body);
    }
    // Only the bundle differs here, so the section name has to depend on it; with equal names, two
    // configurations of one server would share a section and its CA file.
    EXPECT_NE(FreeTdsSectionName(config), FreeTdsSectionName(encrypted("sql.example", 1433, "")));
}

// A stand-in SQL Server: accepts one connection, answers the pre-login with "encryption not
// supported" and records the types of the packets that follow (0x10: the login, password inside).
class PreLoginServer {
public:
    // Binding to port 0 lets the kernel choose, and getsockname reads the choice back. If a step
    // fails, fPort stays 0 and no thread starts, which the test catches by asserting a positive
    // port. Listening begins before the thread does, so a client may connect at once and wait in
    // the backlog.
    PreLoginServer() {
        fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fListen < 0 || ::bind(fListen, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fListen, 4) != 0 ||
            ::getsockname(fListen, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { serve(); });
    }
    // The thread polls and accepts on fListen, so it is joined before the socket is closed. It is
    // no longer joinable if packetsAfterPreLogin has already joined it.
    ~PreLoginServer() {
        fStop = true;
        if (fThread.joinable())
            fThread.join();
        if (fListen >= 0)
            ::close(fListen);
    }
    int port() const { return fPort; }
    bool connected() const { return fConnected; }
    // Packet types after the pre-login; read once the server has finished.
    std::vector<int> packetsAfterPreLogin() {
        // Stopping ends the thread's waits early, and the join makes its writes to fTypes visible
        // here without a lock. Call it after the client is done: once fStop is set, readFor gives
        // up even if data is pending.
        fStop = true;
        if (fThread.joinable())
            fThread.join();
        return fTypes;
    }

private:
    // Waits in slices of 100 ms so that a stop request is noticed within about one slice; 20000 ms
    // means at most 200 polls. A hang-up also counts as readable, and the read that follows then
    // reports the end.
    bool readFor(int fd, int ms) {
        pollfd wait{fd, POLLIN, 0};
        for (int waited = 0; waited < ms && !fStop; waited += 100)
            if (::poll(&wait, 1, 100) > 0)
                return true;
        return false;
    }
    // One TDS packet: its type, or -1 when the peer closed or said nothing.
    int readPacket(int fd, int ms) {
        unsigned char header[8];
        std::size_t got = 0;
        while (got < sizeof header) {
            if (!readFor(fd, ms))
                return -1;
            const ssize_t n = ::read(fd, header + got, sizeof header - got);
            if (n <= 0)
                return -1;
            got += static_cast<std::size_t>(n);
        }
        // Bytes 2 and 3 hold the packet length, high byte first and header included: 0x00 0x2F is
        // 47, which leaves 39 bytes to drain. Draining them puts the next read at the start of a
        // header.
        std::size_t rest = ((header[2] << 8) | header[3]) - sizeof header;
        while (rest > 0) {
            char buffer[512];
            if (!readFor(fd, ms))
                return -1;
            const ssize_t n = ::read(fd, buffer, std::min(rest, sizeof buffer));
            if (n <= 0)
                return -1;
            rest -= static_cast<std::size_t>(n);
        }
        return header[0];
    }
    void serve() {
        if (!readFor(fListen, 20000))
            return;
        const int fd = ::accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        fConnected = true;
        if (readPacket(fd, 10000) == 0x12) {
            // Reply: VERSION and ENCRYPTION options, encryption 2 = not supported.
            const unsigned char reply[] = {0x04, 0x01, 0x00, 26,   0x00, 0x00, 0x01, 0x00, // header
                                           0x00, 0x00, 11,   0x00, 6,                      // VERSION
                                           0x01, 0x00, 17,   0x00, 1,                      // ENCRYPTION
                                           0xFF,                                           // end
                                           0x0F, 0x00, 0x07, 0xD0, 0x00, 0x00,             // 15.0.2000
                                           0x02};
            // The reply's own numbers must agree: 8 header bytes, two options of 5, the end mark,
            // 6 version bytes and 1 encryption byte make 26. Offsets count from after the header,
            // so VERSION data starts at 11 and ENCRYPTION at 17. Recording then runs until the
            // client closes, 3 seconds pass in silence or a stop is requested.
            if (::write(fd, reply, sizeof reply) == static_cast<ssize_t>(sizeof reply))
                for (int type; (type = readPacket(fd, 3000)) >= 0;)
                    fTypes.push_back(type);
        }
        ::close(fd);
    }

    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::atomic<bool> fConnected{false};
    std::vector<int> fTypes;
    std::thread fThread;
};

TEST(OdbcTls, FreeTdsTakesTheServerFromOurFileAndNeverLogsInInClear) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "Qt ODBC driver not installed";
    for (const TlsMode mode : {TlsMode::Off, TlsMode::Required}) {
        const bool required = mode == TlsMode::Required;
        SCOPED_TRACE(required ? "required" : "off");
        // A fresh server for each mode, since one instance accepts a single connection.
        PreLoginServer server;
        ASSERT_GT(server.port(), 0);
        DatabaseConfig config = encrypted("127.0.0.1", server.port(), "");
        config.Encrypt = mode;
        config.Password = "parola";
        {
            TDataModuleDataBaseTelvaran module(QStringLiteral("/nonexistent"), config,
                                               DatabaseConfig::named("ZentCRM"));
            EXPECT_FALSE(module.Open(TVendorConnection::Zezod));
            module.ReleaseThreadConnections();
        }
        EXPECT_TRUE(server.connected()) << "FreeTDS found the server";
        const std::vector<int> after = server.packetsAfterPreLogin();
        const bool loggedIn = std::find(after.begin(), after.end(), 0x10) != after.end();
        EXPECT_EQ(loggedIn, !required) << "a login in clear";
    }
    // FreeTDS reads the path of its configuration file from this variable. The test does not set
    // it, so a value here comes from the code under test.
    const char* file = std::getenv("FREETDSCONF");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(file), FreeTdsConfigFile());
    struct stat info {};
    ASSERT_EQ(::stat(file, &info), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
