#include "framework/Shell.h"
#include "framework/LocalLog.h"
#include "support/qt/InstallConfigGuard.h"

#include "support/TempDir.h"

#include <QDir>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace telvaran;
namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Waits (up to a generous limit) for a file the fake browser writes; empty when it never came.
std::string waitForFile(const fs::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(20);
    return test::readFileBytes(file);
}

int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace

TEST(OpenURLInIE, StartsBrowserWithArgumentsWithoutWaiting) {
    // Once with the browser named, once with the one of the installation's Telvaran.Conf.
    for (const bool configured : {false, true}) {
        test::TempDir dir;
        test::EnvGuard appDir("TELVARAN_APPDIR", dir.path().c_str());
        // The fake browser records its arguments, then stays until the test lets it go: if
        // OpenURLInIE waited for it, this test would never get to the release.
        const auto browser =
            dir.write("browser", "#!/bin/sh\n"
                                 "d=$(dirname \"$0\")\n"
                                 "printf '%s\\n' \"$@\" > \"$d/args.tmp\" && mv \"$d/args.tmp\" \"$d/args\"\n"
                                 "while [ -d \"$d\" ] && [ ! -e \"$d/release\" ]; do sleep 0.05; done\n");
        fs::permissions(browser, fs::perms::owner_all);
        dir.write("Telvaran.Conf", "[Web]\nBrowser=" + browser.string() + "\n");
        test::InstallConfigGuard install;
        install.load(dir.path());
        const QString url = QStringLiteral("  https://127.0.0.1/giriş?a=1&b=$(touch$IFS%1)ğ\t").arg(qpath(dir / "pwned"));

        ASSERT_TRUE(configured ? OpenURLInIE(url) : OpenURLInIE(url, qpath(browser)));
        const std::string args = waitForFile(dir / "args");
        dir.write("release", "");
        EXPECT_EQ(args, "--start-maximized\nhttps://127.0.0.1/giri%C5%9F?a=1&b=$(touch$IFS" + (dir / "pwned").string() +
                            ")%C4%9F\n")
            << "trimmed and fully encoded";
        EXPECT_FALSE(fs::exists(dir / "pwned")) << "the address went through a shell";
    }
}

TEST(OpenURLInIE, Refusals) {
    test::TempDir dir;
    EXPECT_FALSE(OpenURLInIE(QStringLiteral("http://127.0.0.1/"), qpath(dir / "no-such-browser")));
    EXPECT_FALSE(OpenURLInIE(QStringLiteral("http://127.0.0.1/"), QString()));
}

// Nothing but a web address reaches the browser: no option in disguise (the browser trims its
// arguments before it parses options), no file, script or data address. A stand-in browser records
// every start; each refusal is logged.
TEST(OpenURLInIE, OnlyWebAddressesStartTheBrowser) {
    test::TempDir dir;
    const auto browser = dir.write("browser", "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/started\"\n");
    fs::permissions(browser, fs::perms::owner_all);
    TLocalLog log(qpath(dir / "Telvaran.Log"));
    log.Open();
    TLocalLog::SetProgram(&log);
    const char* const refused[] = {
        "--renderer-cmd-prefix=x",  " --renderer-cmd-prefix=x", "\t--x",
        "file:///etc/passwd",       "javascript:1",            "data:text/html,<script>1</script>",
        "https://",                 "ftp://127.0.0.1/",        "https://127.0.0.1/a b",
        "http:/127.0.0.1/",         "",
    };
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(OpenURLInIE(QString::fromUtf8(address), qpath(browser)));
        EXPECT_TRUE(BrowserAddress(QString::fromUtf8(address)).isEmpty());
    }
    TLocalLog::SetProgram(nullptr);
    EXPECT_FALSE(fs::exists(dir / "started")) << dir.read("started");
    ASSERT_EQ(log.Rows().size(), std::size(refused));
    EXPECT_EQ(log.Rows()[1].Description, QStringLiteral("Tarayıcıya verilmeyen adres:  --renderer-cmd-prefix=x"));
    EXPECT_EQ(BrowserAddress(QStringLiteral(" HTTP://127.0.0.1:8080/haber?id=5 ")),
              QByteArray("http://127.0.0.1:8080/haber?id=5"));
}

TEST(PrintFile, UnreachablePrintServerFailsQuickly) {
    test::TempDir dir;
    const auto file = dir.write("belge.txt", "merhaba\n");
    const std::string server = "127.0.0.1:" + std::to_string(closedPort());
    test::EnvGuard cupsServer("CUPS_SERVER", server.c_str());
    EXPECT_FALSE(PrintFile(qpath(file), -1));
    EXPECT_FALSE(PrintFile(qpath(file), 0));
    EXPECT_FALSE(PrintFile(qpath(dir / "yok.txt"), -1));
    EXPECT_FALSE(PrintFile(qpath(dir.path()), -1));
    EXPECT_FALSE(PrintFile(qpath(file), -2));
}
