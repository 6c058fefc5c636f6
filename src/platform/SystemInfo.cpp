/*
 * Answers questions about the host and this process from POSIX calls and /proc, with no state kept
 * between calls; a query that fails gives an empty string, 0 or false.
 */
#include "platform/SystemInfo.h"

#include "platform/AtomicFile.h"

#include <arpa/inet.h>
#include <climits>
#include <malloc.h>
#include <netdb.h>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

namespace telvaran {

namespace {

// The AF_INET hint is what makes the cast to sockaddr_in valid. The address is turned into text
// before freeaddrinfo releases the list it points into.
std::string firstIPv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    return ok ? text : std::string();
}

} // namespace

std::string GetComputerNameStr() {
    utsname names{};
    if (::uname(&names) != 0)
        return {};
    std::string name(names.nodename);
    return name.substr(0, 256);
}

bool GetHostNameAndIP(std::string& hostName, std::string& ipAddress, std::string& error) {
    hostName.clear();
    ipAddress.clear();
    error.clear();
    // gethostname may leave a cut-off name without a terminator; the zeroed last byte, kept out of
    // the size passed, supplies one.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        error = "WinSock is not responding !";
        return false;
    }
    hostName = name;
    ipAddress = firstIPv4(hostName);
    return true;
}

std::uint64_t GetWorkingSetSize() {
    // statm: size resident shared ... in pages.
    const auto statm = readWholeFile("/proc/self/statm");
    if (!statm)
        return 0;
    std::istringstream fields(*statm);
    std::uint64_t size = 0, resident = 0;
    if (!(fields >> size >> resident))
        return 0;
    // sysconf gives -1 on failure, so only a positive page size is used: 500 resident pages of
    // 4096 bytes give 2048000.
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? resident * static_cast<std::uint64_t>(page) : 0;
}

void TrimWorkingSet() {
    ::malloc_trim(0);
}

} // namespace telvaran
