/*
 * Checks that a file writer killed at a random moment leaves either the old or the new state.
 * WriteUntilKilled() forks a child that writes states in turn and reports each finished one
 * through a pipe, while the parent sleeps, kills it and reads the last report.
 * ExpectOldOrNewAfterKills() compares that report with what readState finds and starts the next
 * round from there.
 */
#include "support/KillLoop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace telvaran::test {

namespace {

// Repeats interrupted and partial writes until all four bytes are out. It runs in the child, so a
// failure ends that process, which the parent sees as an exit and not as a kill.
void writeState(int fd, std::int32_t state) {
    const char* bytes = reinterpret_cast<const char*>(&state);
    std::size_t done = 0;
    while (done < sizeof state) {
        const ssize_t n = ::write(fd, bytes + done, sizeof state - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(3);
        done += std::size_t(n);
    }
}

} // namespace

KillRound WriteUntilKilled(int first, const std::function<bool(int)>& write, std::mt19937& random,
                           int maxDelayMicroseconds) {
    KillRound round;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return round;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return round;
    }
    // The child leaves only through _exit or a signal, so it never returns into the test runner or
    // flushes stdio buffers copied from the parent.
    if (child == 0) {
        ::close(pipeFds[0]);
        try {
            for (int state = first;; ++state) {
                if (!write(state))
                    ::_exit(1);
                // The report follows the finished write, so a kill between the two leaves the disk
                // one state ahead of the last report.
                writeState(pipeFds[1], state);
            }
        } catch (...) {
            ::_exit(2);
        }
    }
    ::close(pipeFds[1]);
    std::uniform_int_distribution<int> delay(0, maxDelayMicroseconds);
    ::usleep(useconds_t(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // If the child had already exited by itself, the late SIGKILL changes nothing and killed stays
    // false.
    round.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // Whole reports only: the child writes four bytes at once into a pipe, which never splits them.
    std::int32_t state = 0;
    // With the child dead and the parent's write end closed, read returns 0 after the last report
    // instead of blocking.
    while (::read(pipeFds[0], &state, sizeof state) == ssize_t(sizeof state))
        round.lastWritten = state;
    ::close(pipeFds[0]);
    return round;
}

void ExpectOldOrNewAfterKills(int rounds, int initial, const std::function<bool(int)>& write,
                              const std::function<std::optional<int>()>& readState, int maxDelayMicroseconds) {
    std::mt19937 random(std::random_device{}());
    int onDisk = initial;
    int killedMidway = 0;
    for (int round = 0; round < rounds; ++round) {
        const KillRound result = WriteUntilKilled(onDisk + 1, write, random, maxDelayMicroseconds);
        ASSERT_TRUE(result.killed) << "the writer stopped by itself in round " << round;
        // Without a report the state from the previous round still counts. With onDisk 7 the child
        // starts at 8; if it is killed at once, committed is 7 and both 7 and 8 pass.
        const int committed = result.lastWritten >= 0 ? result.lastWritten : onDisk;
        const std::optional<int> found = readState();
        ASSERT_TRUE(found.has_value()) << "round " << round << ": the file does not read back whole after "
                                       << "state " << committed;
        ASSERT_TRUE(*found == committed || *found == committed + 1)
            << "round " << round << ": state " << *found << " on disk, " << committed << " was written";
        if (*found == committed)
            ++killedMidway;
        onDisk = *found;
    }
    // Not a check: whether the kills landed inside writes depends on the machine's speed.
    std::printf("%d of %d kills left the state before the one being written\n", killedMidway, rounds);
}

} // namespace telvaran::test
