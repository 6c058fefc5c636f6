#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace telvaran::test {

// A peer written in Python (Debian's /usr/bin/python3) on 127.0.0.1: started in the constructor
// with the given arguments (a script file, or "-c" and its text, then its own), it prints
// "READY <port>" once it listens. Stopped by its PID in the destructor; it also ends when this
// process dies, when its script watches the pipe on its standard input.
class PythonPeer {
public:
    explicit PythonPeer(std::vector<std::string> arguments);
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    bool running() const { return fPort > 0; }
    int port() const { return fPort; }
    void stop();

private:
    pid_t fPid = -1;
    int fStdin = -1;
    int fPort = 0;
};

} // namespace telvaran::test
