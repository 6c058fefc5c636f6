/*
 * Finds loopback ports by binding to port 0 and asking getsockname which number the kernel chose.
 */
#include "support/Ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telvaran::test {

// Returns 0 when bind or getsockname fails. The socket is closed before returning, so the port is
// not reserved and another process may take it first.
int freeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

SilentPort::SilentPort() {
    fSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Nothing ever calls accept, yet the kernel completes connections for a listening socket. If a
    // step fails, fPort stays 0.
    if (::bind(fSocket, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fSocket, 4) == 0 &&
        ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        fPort = ntohs(address.sin_port);
}

SilentPort::~SilentPort() {
    if (fSocket >= 0)
        ::close(fSocket);
}

} // namespace telvaran::test
