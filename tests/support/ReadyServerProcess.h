#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace telvaran::test {

// Debian's interpreter: the PATH one may be a private build that cannot see Debian's python3-*
// packages.
inline constexpr const char* kDebianPython = "/usr/bin/python3";

// A server child that binds 127.0.0.1 port 0 and prints "READY <port>" once it listens. start()
// waits for that line with a deadline, so a server that cannot start fails the test instead of
// hanging it. stop() sends SIGTERM to its PID and SIGKILL after five seconds. The child holds the
// read end of a pipe on its standard input and ends when this process dies.
class ReadyServerProcess {
public:
    ReadyServerProcess() = default;
    ~ReadyServerProcess() { stop(); }
    ReadyServerProcess(const ReadyServerProcess&) = delete;
    ReadyServerProcess& operator=(const ReadyServerProcess&) = delete;

    // argv[0] is the program's path; true when READY came.
    bool start(const std::vector<std::string>& argv);
    bool running() const { return fPort > 0; }
    int port() const { return fPort; }
    void stop();

private:
    pid_t fPid = -1;
    int fStdin = -1;
    int fPort = 0;
};

} // namespace telvaran::test
