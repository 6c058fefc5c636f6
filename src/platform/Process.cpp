/*
 * Starts programs through posix_spawn and turns their wait status into one exit code. Callers
 * either wait at once or leave the child to a detached thread, which stores the code in a table
 * shared under one mutex. WaitForProcess takes the code out of that table, so it can be collected
 * once. An entry nobody collects stays there until the same process id is started again in the
 * background.
 */
#include "platform/Process.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace telvaran {

namespace {

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

int waitForChild(pid_t pid) {
    int status = 0;
    // A signal handled by this process can interrupt the wait, so EINTR tries again; other errors
    // give -1.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return exitCodeOf(status);
}

// Exit codes of children started without waiting, collected by one detached thread per child.
// Never destroyed, so a reaper finishing during process exit does not touch a dead object.
struct Reaped {
    std::mutex mutex;
    std::condition_variable finished;
    // An entry without a value means the child is still running; no entry means the id is unknown
    // or its code was already collected.
    std::map<pid_t, std::optional<int>> exits;
};

Reaped& reaped() {
    static Reaped* instance = new Reaped;
    return *instance;
}

void reapInBackground(pid_t pid) {
    {
        // The entry is made before the thread starts, so a WaitForProcess call right after
        // RunProcess finds it. It also clears a code left by an earlier child with the same id.
        std::lock_guard lock(reaped().mutex);
        reaped().exits[pid] = std::nullopt;
    }
    std::thread([pid] {
        // Waits without holding the mutex, or one long-running child would block every other start
        // and collection.
        const int code = waitForChild(pid);
        std::lock_guard lock(reaped().mutex);
        reaped().exits[pid] = code;
        reaped().finished.notify_all();
    }).detach();
}

// Starts the child; the pid, or -1 when the start or the exec failed (posix_spawn reports both).
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& workingFolder, int outputFd) {
    if (program.empty())
        return -1;
    std::vector<std::string> strings{program};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    // argv points into the buffers of strings, so it is filled only once that vector has stopped
    // growing, and strings must live until the spawn call.
    std::vector<char*> argv;
    for (auto& text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    // Own process group; and no blocked or ignored signals carried over from us (e.g. an ignored SIGPIPE).
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (outputFd >= 0) {
        // The copies made by dup2 do not inherit close-on-exec, so output still arrives when
        // outputFd itself was opened with O_CLOEXEC.
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    }
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Tells an empty quoted word from no word at all: a "" b gives three words, the second empty,
    // while extra blanks between a and b add none.
    bool any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    // The last word has no blank after it to end it; an unclosed quote also ends here.
    if (any)
        words.push_back(word);
    return words;
}

int RunProcess(const std::string& program, const std::vector<std::string>& arguments, bool wait,
               int* processId, const std::string& workingFolder) {
    if (processId)
        *processId = 0;
    const pid_t pid = spawn(program, arguments, workingFolder, -1);
    if (pid < 0)
        return -1;
    if (processId)
        *processId = pid;
    if (wait)
        return waitForChild(pid);
    reapInBackground(pid);
    return 0;
}

int RunProcessToFile(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& outputFile) {
    // The file is truncated before the program starts, so a failed start leaves it empty.
    const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    const int code = RunProcessToFd(program, arguments, fd);
    ::close(fd);
    return code;
}

int RunProcessToFd(const std::string& program, const std::vector<std::string>& arguments, int outputFd) {
    if (outputFd < 0)
        return -1;
    const pid_t pid = spawn(program, arguments, {}, outputFd);
    return pid < 0 ? -1 : waitForChild(pid);
}

int WaitForProcess(int processId) {
    std::unique_lock lock(reaped().mutex);
    for (;;) {
        // Looked up anew after each wake-up: notify_all also wakes waiters for other children, and
        // another caller may have erased the entry while the mutex was released.
        const auto found = reaped().exits.find(processId);
        if (found == reaped().exits.end())
            return -1;
        if (found->second) {
            const int code = *found->second;
            reaped().exits.erase(found);
            return code;
        }
        reaped().finished.wait(lock);
    }
}

bool TProcessItem::TerminateProcess() const {
    // 0 and negative ids would signal whole process groups.
    return ProcessId > 0 && ::kill(ProcessId, SIGTERM) == 0;
}

} // namespace telvaran
