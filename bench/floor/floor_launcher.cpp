// The floor of the launcher's hand-over: a plain C++ program that sends the run message (terminal
// "001", its own folder, no wait: 8 + 1025 bytes) over a Unix socket and waits for the 4-byte answer.
// No settings, no drive map, no registry, no code-page conversion.
//   floor_launcher <socket path>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// ASCII text into a 512-byte UTF-16LE field.
void putText(char* field, const std::string& text) {
    for (std::size_t i = 0; i < text.size() && i < 255; ++i)
        field[2 * i] = text[i];
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_launcher <socket path>\n");
        return 2;
    }
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string folder = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string("/");
    folder.erase(folder.rfind('/') == 0 ? 1 : folder.rfind('/'));

    char message[8 + 1025] = {};
    const std::uint32_t header[2] = {7, 1025}; // little-endian machine
    std::memcpy(message, header, sizeof(header));
    putText(message + 8, "001");
    putText(message + 8 + 512, folder);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[1], sizeof(address.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        std::perror("floor_launcher");
        return 1;
    }
    if (::send(fd, message, sizeof(message), MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof(message))) {
        std::perror("floor_launcher");
        return 1;
    }
    char answer[4];
    std::size_t have = 0;
    while (have < sizeof(answer)) {
        const ssize_t got = ::recv(fd, answer + have, sizeof(answer) - have, 0);
        if (got <= 0)
            return 1;
        have += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return 0;
}
