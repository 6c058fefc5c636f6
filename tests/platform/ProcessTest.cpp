/*
 * These tests start real programs through the RunProcess family and compare exit codes, output
 * files and the process list with what the system reports. A run either waits and gives the exit
 * code, or returns at once with a pid that WaitForProcess must collect later. TProcessInfo is a
 * snapshot: it shows changes only after UpDateProcesses, so tests refresh it before each lookup.
 * Failures come back as -1 from the run functions and as false from TerminateProcess.
 */
#include "platform/Process.h"

#include "support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace telvaran {
namespace {

// Points into the list that info hands out, so the result must be used before info is refreshed.
// Returns nullptr when the pid is not listed.
const TProcessItem* findByPid(const TProcessInfo& info, int pid) {
    for (const auto& item : info.RunningProcesses())
        if (item.ProcessId == pid)
            return &item;
    return nullptr;
}

TEST(RunProcess, WaitReturnsTheExitCode) {
    struct Case {
        const char* script;
        int code;
    };
    // A program ended by a signal reports 128 plus the signal number, as shells do: SIGTERM is 15,
    // which gives 143.
    for (const Case& c :
         {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{"exit 255", 255}, Case{"kill -TERM $$", 143}}) {
        int pid = 0;
        EXPECT_EQ(RunProcess("sh", {"-c", c.script}, true, &pid), c.code) << c.script;
        EXPECT_GT(pid, 0);
    }
}

TEST(RunProcess, FailedStartsGiveMinusOne) {
    test::TempDir temp;
    const auto notExecutable = temp.write("plain.txt", "echo hi\n");
    const std::string noSuchFolder = (temp / "missing").string();
    struct Case {
        std::string program;
        std::string folder;
    };
    // Covers a missing path, a name not found in the search path, a file without execute
    // permission, an empty name, and a valid program with a missing working folder.
    for (const auto& c : {Case{"/no/such/program", ""}, Case{"telvaran-no-such-program", ""},
                          Case{notExecutable.string(), ""}, Case{"", ""}, Case{"true", noSuchFolder}}) {
        for (const bool wait : {true, false}) {
            // Starts with a value other than 0 to show that a failed start resets it. This must
            // hold without waiting too, so a failed exec has to be reported back to the caller.
            int pid = 12345;
            EXPECT_EQ(RunProcess(c.program, {}, wait, &pid, c.folder), -1) << c.program << " " << c.folder;
            EXPECT_EQ(pid, 0);
        }
    }
}

TEST(RunProcess, ArgumentsReachTheProgramUnchangedInTheWorkingFolder) {
    test::TempDir temp;
    const std::string folder = (temp / "work dir").string();
    std::filesystem::create_directory(folder);
    // After the script, sh takes the first argument as $0; shift then drops "skipped". The other
    // five are printed with "|" after each, so the empty last one shows as the second bar of "||".
    // Nothing may be expanded or split on the way.
    ASSERT_EQ(RunProcess("sh",
                         {"-c", "pwd > out.txt; shift; printf '%s|' \"$@\" >> out.txt", "sh", "skipped",
                          "a b", "$HOME", "*", "\"q\"", ""},
                         true, nullptr, folder),
              0);
    EXPECT_EQ(test::readFileBytes(folder + "/out.txt"), folder + "\na b|$HOME|*|\"q\"||");
}

TEST(RunProcess, WithoutWaitRunsInOwnGroupIsListedAndCanBeTerminated) {
    int pid = 0;
    // bash's exec -a sets argv[0] the way Wine shows a Windows program.
    ASSERT_EQ(RunProcess("bash", {"-c", "exec -a 'C:\\Program Files\\Zent\\TelvaranProbe.Exe' sleep 30"},
                         false, &pid),
              0);
    ASSERT_GT(pid, 0);
    // Leading its own process group keeps the program apart from signals sent to the group of the
    // tests.
    EXPECT_EQ(getpgid(pid), pid);

    // bash may not have run exec yet; the name appears once it has.
    TProcessInfo info;
    const TProcessItem* item = nullptr;
    while (!item) {
        info.UpDateProcesses();
        item = info.FindByName("telvaranprobe.exe");
        // Ends the loop with a failure if the process disappears, since the name would then never
        // turn up.
        ASSERT_NE(findByPid(info, pid), nullptr);
    }
    EXPECT_EQ(item->ProcessId, pid);
    EXPECT_EQ(item->ExeFile, "TelvaranProbe.Exe");
    EXPECT_EQ(item->ParentProcessId, getpid());
    EXPECT_EQ(item->Threads, 1);
    EXPECT_EQ(item->BasePriority, getpriority(PRIO_PROCESS, 0)); // inherited; the suite may run under nice

    EXPECT_TRUE(item->TerminateProcess());
    // Termination only sends the signal; this wait collects the process and its status, here 143.
    // After that the pid is no longer a child, so the second wait fails.
    EXPECT_EQ(WaitForProcess(pid), 128 + SIGTERM);
    EXPECT_EQ(WaitForProcess(pid), -1); // already collected

    info.UpDateProcesses(); // reaped: not even a zombie is left
    EXPECT_EQ(findByPid(info, pid), nullptr);
    EXPECT_EQ(info.FindByName("TelvaranProbe.Exe"), nullptr);
}

TEST(RunProcess, WaitForUnknownProcessIsMinusOne) {
    // A process is not its own child, so there is nothing to wait for. To waitpid, 0 would mean
    // any child of the caller's group, yet here it must give -1.
    EXPECT_EQ(WaitForProcess(getpid()), -1);
    EXPECT_EQ(WaitForProcess(0), -1);
}

TEST(TProcessInfo, ListsThisProcess) {
    TProcessInfo info;
    info.UpDateProcesses();
    const TProcessItem* self = findByPid(info, getpid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->ExeFile, program_invocation_short_name);
    EXPECT_EQ(self->ParentProcessId, getppid());
    EXPECT_GE(self->Threads, 1);
    EXPECT_EQ(info.FindByName("no such program.exe"), nullptr);
}

TEST(TProcessItem, TerminateRefusesGroupIdsAndGoneProcesses) {
    // To kill(), 0 means the caller's whole process group and -1 every process it may signal, so
    // both must be refused before a signal is sent.
    for (const int id : {0, -1}) {
        TProcessItem item;
        item.ProcessId = id;
        EXPECT_FALSE(item.TerminateProcess()) << id;
    }
    int pid = 0;
    // Waiting has already collected the process, so its pid no longer names anything that could be
    // signalled.
    ASSERT_EQ(RunProcess("true", {}, true, &pid), 0);
    TProcessItem gone;
    gone.ProcessId = pid;
    EXPECT_FALSE(gone.TerminateProcess());
}

TEST(RunProcessToFile, CapturesOutputAndErrorAndTruncates) {
    test::TempDir temp;
    // The old content is far longer than the new output, so any bytes left over would show up if
    // the file were not truncated.
    const auto output = temp.write("info.txt", std::string(1000, 'x'));
    EXPECT_EQ(RunProcessToFile("sh", {"-c", "echo out; echo hata >&2; exit 5"}, output.string()), 5);
    EXPECT_EQ(test::readFileBytes(output), "out\nhata\n");
}

TEST(RunProcessToFd, WritesAtTheDescriptorsOffsetAndLeavesItOpen) {
    test::TempDir temp;
    const auto output = temp / "info.txt";
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The program must write after these 7 bytes. Its 9 bytes move the shared offset on to 16,
    // where "son" then follows without a seek.
    ASSERT_EQ(::write(fd, "baslik\n", 7), 7);
    EXPECT_EQ(RunProcessToFd("sh", {"-c", "echo out; echo hata >&2; exit 3"}, fd), 3);
    EXPECT_EQ(::write(fd, "son\n", 4), 4);
    EXPECT_EQ(RunProcessToFd("/no/such/program", {}, fd), -1);
    EXPECT_EQ(RunProcessToFd("true", {}, -1), -1);
    // Closing succeeds only if none of the runs, including the failed ones, closed the descriptor.
    EXPECT_EQ(::close(fd), 0);
    EXPECT_EQ(test::readFileBytes(output), "baslik\nout\nhata\nson\n");
}

TEST(RunProcessToFile, FailuresGiveMinusOne) {
    test::TempDir temp;
    // First the output file cannot be created, then the program cannot be started; the caller sees
    // -1 for both.
    EXPECT_EQ(RunProcessToFile("true", {}, (temp / "missing" / "out.txt").string()), -1);
    EXPECT_EQ(RunProcessToFile("/no/such/program", {}, (temp / "out.txt").string()), -1);
}

} // namespace
} // namespace telvaran
