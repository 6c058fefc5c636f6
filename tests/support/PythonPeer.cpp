/*
 * Runs a Python script as a child process with pipes on its standard input and output. The
 * constructor spawns it and waits for the READY line, and stop() closes its input and ends it. A
 * start that fails along the way leaves fPort at 0, so running() is false.
 */
#include "support/PythonPeer.h"

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace telvaran::test {

namespace {

// Debian's interpreter: the PATH one may be a private build that cannot see Debian's modules.
const char* const kPython = "/usr/bin/python3";

} // namespace

PythonPeer::PythonPeer(std::vector<std::string> arguments) {
    int in[2];
    int out[2];
    if (pipe(in) != 0)
        return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // If the child kept this write end of its own input, it would never see end of file when the
    // parent closes its copy.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    arguments.insert(arguments.begin(), kPython);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&fPid, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With the parent's copy closed, a child that dies early shows up as end of file in the loop
    // below instead of a full timeout.
    close(out[1]);
    if (rc != 0) {
        fPid = -1;
        close(in[1]);
        close(out[0]);
        return;
    }
    fStdin = in[1];
    // The READY line, with a deadline: a peer that cannot start must fail the test, not hang it.
    std::string line;
    pollfd waitFor{out[0], POLLIN, 0};
    // The line may arrive in pieces, so chunks are collected until a newline. The 15 seconds apply
    // to each wait.
    while (line.find('\n') == std::string::npos && poll(&waitFor, 1, 15000) > 0) {
        char buffer[64];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    if (line.rfind("READY ", 0) == 0)
        fPort = std::stoi(line.substr(6));
    else
        stop();
}

PythonPeer::~PythonPeer() {
    stop();
}

void PythonPeer::stop() {
    fPort = 0;
    if (fStdin >= 0) {
        close(fStdin);
        fStdin = -1;
    }
    // A repeated stop() ends here. The check also keeps -1 away from kill, where it would address
    // every process this one may signal.
    if (fPid <= 0)
        return;
    kill(fPid, SIGTERM);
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
