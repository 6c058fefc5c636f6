#pragma once

namespace telvaran::test {

// A UDP port on 127.0.0.1 that was free a moment ago, for servers a test starts.
int freeUdpPort();

// A TCP port on 127.0.0.1 that takes connections (the kernel's backlog) and never says a word:
// for clients that must give up on a silent server.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return fPort; }

private:
    int fSocket = -1;
    int fPort = 0;
};

} // namespace telvaran::test
