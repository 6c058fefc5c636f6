#pragma once

// Crash tests of file writers: a child process writes states 0, 1, 2, ... in a loop and is killed
// with SIGKILL at a random moment; the caller then checks what is on disk.

#include <functional>
#include <optional>
#include <random>

namespace telvaran::test {

struct KillRound {
    // The last state the child reported as written (its writer had returned), -1 for none this
    // round; the state after it may or may not have been written when the kill came.
    int lastWritten = -1;
    bool killed = false; // false: the child ended by itself (a writer failed or threw)
};

// Forks a child that calls write(first), write(first + 1), ... and reports each state after its
// writer returned true; the child stops at the first false. The child is killed after a random
// delay of up to maxDelayMicroseconds. Call before anything in this process starts threads.
KillRound WriteUntilKilled(int first, const std::function<bool(int state)>& write, std::mt19937& random,
                           int maxDelayMicroseconds);

// `rounds` kill rounds on a file that holds state `initial` at the start. After each kill,
// readState answers the state on disk (nullopt when the file does not read back whole); it must be
// the last state the child reported or the one it was writing then: never older, never torn.
// Each round goes on from the state found. Reports a test failure and stops at the first break.
void ExpectOldOrNewAfterKills(int rounds, int initial, const std::function<bool(int state)>& write,
                              const std::function<std::optional<int>()>& readState, int maxDelayMicroseconds);

} // namespace telvaran::test
