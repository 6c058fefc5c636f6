#pragma once

// Starting programs and listing running processes.

#include <string>
#include <string_view>
#include <vector>

namespace telvaran {

// A command line of a setting split into words at blanks and tabs; double quotes group blanks into
// a word and are dropped ("/opt/bir araç/tool" -a). No other character is special.
std::vector<std::string> SplitCommandLine(const std::string& line);

// Starts the program with an argument vector (never through a shell; a name without "/" is looked up in PATH)
// in a new process group. wait=false: returns 0 and sets *processId; the child is reaped in the background
// (no zombies are left behind), and WaitForProcess() can collect its exit code. wait=true: waits without
// limit and returns the exit code (128 + signal number when a signal ended it). -1 when the start fails,
// including a program that cannot be executed or a working folder that does not exist.
int RunProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait,
               int* processId = nullptr, const std::string& workingFolder = {});

// Like RunProcess with wait=true, with standard output and error written to outputFile (created/truncated).
int RunProcessToFile(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& outputFile);

// Like RunProcessToFile, with standard output and error going to an open descriptor, which stays open; what
// the program writes goes where the descriptor's offset is.
int RunProcessToFd(const std::string& program, const std::vector<std::string>& arguments, int outputFd);

// Waits for a process started by RunProcess without waiting and returns its exit code as RunProcess would;
// -1 for any other process id or when its exit code was already collected.
int WaitForProcess(int processId);

struct TProcessItem {
    std::string ExeFile; // file name only, e.g. "TeamViewer.exe" (Wine shows Windows paths in argv[0])
    int ProcessId = 0;
    int ParentProcessId = 0;
    int BasePriority = 0; // the nice value: 0 normal, -20 highest, 19 lowest
    int Threads = 0;

    // Asks the process to end (SIGTERM, which it may handle to clean up); false when it cannot be signalled.
    bool TerminateProcess() const;
};

// Snapshot of the running processes from /proc. Zombies are left out (they no longer run); kernel threads
// are listed under their kernel name.
class TProcessInfo {
public:
    void UpDateProcesses();
    const std::vector<TProcessItem>& RunningProcesses() const { return fProcesses; }
    // First process whose ExeFile equals name, ignoring ASCII letter case; nullptr when none.
    const TProcessItem* FindByName(std::string_view name) const;

private:
    std::vector<TProcessItem> fProcesses;
};

} // namespace telvaran
