/*
 * Starts a server program as a child, learns its port from the READY line and stops it again.
 * start() calls stop() first, so one object can run several servers in turn. When start() returns
 * false, fPort is 0 and no child is left running.
 */
#include "support/ReadyServerProcess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace telvaran::test {

bool ReadyServerProcess::start(const std::vector<std::string>& args) {
    stop();
    int in[2];
    int out[2];
    // The flag keeps the parent's pipe ends out of this child and of ones spawned later, where a
    // stray write end would hold off end of file. The dup2 copies on 0 and 1 do not carry the flag
    // and stay open.
    if (pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& arg : copy)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        fPid = -1;
        close(in[1]);
        close(out[0]);
        return false;
    }
    fStdin = in[1];
    std::string line;
    pollfd waitFor{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&waitFor, 1, 15000) > 0) {
        char buffer[64];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    // Text that is not a number gives 0 here and so counts as a failed start.
    if (line.rfind("READY ", 0) == 0)
        fPort = std::atoi(line.c_str() + 6);
    if (fPort <= 0)
        stop();
    return fPort > 0;
}

void ReadyServerProcess::stop() {
    fPort = 0;
    if (fStdin >= 0) {
        close(fStdin);
        fStdin = -1;
    }
    if (fPid <= 0)
        return;
    kill(fPid, SIGTERM);
    // 100 tries of 50 ms make the five seconds; the successful waitpid also reaps the child.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(fPid, nullptr, WNOHANG) == fPid) {
            fPid = -1;
            return;
        }
        usleep(50000);
    }
    kill(fPid, SIGKILL);
    waitpid(fPid, nullptr, 0);
    fPid = -1;
}

} // namespace telvaran::test
