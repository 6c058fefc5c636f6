/*
 * Makes a private folder for one browser run, starts the driver program with it, and clears up
 * afterwards. Create() has to come before Start(), which puts the driver's output, log and TMPDIR
 * in that folder. Start() rereads the output file until the driver names its port and builds the
 * base address from it. Stop() signals the driver alone or its whole process group and reaps the
 * driver. The folder's lock and the profile's lock link together tell RemoveStale() which earlier
 * folders are still in use.
 */
#include "govsites/WebDriverProcess.h"

#include <QByteArray>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace telvaran {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Signal 0 only tests for existence; EPERM means the process exists but belongs to another user.
// Zero and negative pids would address process groups, so they count as not alive.
bool ProcessAlive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

// The pid at the end of a "host-pid" lock link, 0 when there is none.
pid_t LockOwner(const fs::path& link) {
    std::error_code error;
    const std::string target = fs::read_symlink(link, error).string();
    if (error)
        return 0;
    // The last dash counts because a host name may hold dashes itself: "my-host-4711" gives 4711.
    const auto dash = target.rfind('-');
    return dash == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(target.c_str() + dash + 1));
}

// Whether a run still holds the folder's lock.
bool Locked(const fs::path& folder) {
    const int fd = open((folder / "lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A refused non-blocking lock means another descriptor holds it. If the lock is granted
    // instead, close() gives it up at once.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return locked;
}

std::string TempBase(const std::string& base) { return base.empty() ? QDir::tempPath().toStdString() : base; }

std::string Secret() {
    QByteArray bytes(16, Qt::Uninitialized);
    // Four 32-bit values fill the 16 bytes, which become 32 hex digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return bytes.toHex().toStdString();
}

std::string Executable(const fs::path& path) {
    std::error_code error;
    // Folders can pass the X_OK test too, so the path must also be a regular file.
    return fs::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0 ? path.string() : std::string();
}

} // namespace

bool BrowserRunFolder::Create() {
    RemoveStale();
    std::string pattern = TempBase({}) + "/" + Prefix() + "XXXXXX";
    // mkdtemp replaces the six X in place, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) // mode 0700
        return false;
    fPath = pattern;
    std::error_code error;
    fs::create_directory(Profile(), error);
    fs::create_directory(Temp(), error);
    chmod(Profile().c_str(), 0700);
    chmod(Temp().c_str(), 0700);
    // The lock lasts as long as a descriptor of this open file exists. O_CLOEXEC keeps the driver
    // and browser from inheriting one and holding the lock after Release().
    fLock = open((fPath + "/lock").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fLock < 0 || flock(fLock, LOCK_EX) != 0 || error) {
        // Also closes the descriptor and clears fPath, so a failed Create() leaves the object
        // empty.
        Remove();
        return false;
    }
    return true;
}

void BrowserRunFolder::Release() {
    if (fLock >= 0)
        close(fLock);
    fLock = -1;
}

void BrowserRunFolder::Remove() {
    Release();
    if (fPath.empty())
        return;
    std::error_code error;
    fs::remove_all(fPath, error);
    fPath.clear();
}

void BrowserRunFolder::RemoveStale(const std::string& Base) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(TempBase(Base), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(Prefix(), 0) != 0)
            continue;
        struct stat info {};
        // lstat does not follow links, so a symbolic link bearing the prefix is skipped rather
        // than taken for a run folder.
        if (lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
            continue;
        // The lock covers a run in progress; the profile's link covers a browser left open after
        // Release() gave the lock up.
        if (Locked(entry.path()) || ProcessAlive(LockOwner(entry.path() / "profile" / "SingletonLock")))
            continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

std::string ResolveProgram(const std::string& Name) {
    if (Name.empty())
        return {};
    if (Name.find('/') != std::string::npos)
        return Executable(Name);
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string folder;
    // Empty PATH parts, which a shell reads as the current folder, are skipped.
    while (std::getline(folders, folder, ':'))
        if (!folder.empty())
            if (std::string found = Executable(fs::path(folder) / Name); !found.empty())
                return found;
    return {};
}

std::string ResolveBrowserProgram(const std::string& Name) {
    if (!Name.empty() && Name.find('/') == std::string::npos)
        if (std::string found = Executable(fs::path("/usr/lib") / Name / Name); !found.empty())
            return found;
    return ResolveProgram(Name);
}

WebDriverProcess::~WebDriverProcess() { Stop(true); }

bool WebDriverProcess::Start(const std::string& Program, const BrowserRunFolder& Folder,
                             const std::function<bool()>& Cancelled) {
    const std::string executable = ResolveProgram(Program);
    if (executable.empty()) {
        fError = QStringLiteral("WebDriver program not found: ") + QString::fromStdString(Program);
        return false;
    }
    const std::string secret = Secret();
    const std::string outputFile = Folder.Path() + "/driver.out";
    std::vector<std::string> arguments{executable, "--port=0", "--url-base=/" + secret,
                                       "--log-path=" + Folder.Path() + "/driver.log", "--log-level=WARNING"};
    std::vector<std::string> environment;
    // The inherited TMPDIR is left out so that the entry added below is the only one.
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("TMPDIR=", 0) != 0)
            environment.emplace_back(*entry);
    environment.push_back("TMPDIR=" + Folder.Temp());
    // These pointers lead into the strings above, which must not change from here on. Everything
    // is built before fork() because the child of a threaded program must not allocate memory
    // before execve.
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (output < 0 || nothing < 0) {
        if (output >= 0)
            close(output);
        if (nothing >= 0)
            close(nothing);
        fError = QStringLiteral("WebDriver output not writable");
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // Ends with the thread that started it, should that thread go without stopping it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended before prctl took effect, no signal would ever come; a changed
        // parent pid reveals that.
        if (getppid() != parent)
            _exit(127);
        dup2(nothing, 0);
        // Start() reads the port from this file. The duplicates lose the close-on-exec flag, so
        // they survive execve while the originals close.
        dup2(output, 1);
        dup2(nothing, 2);
        execve(argv[0], argv.data(), envp.data());
        // _exit skips the exit handlers and buffered output copied from the parent.
        _exit(127);
    }
    close(output);
    close(nothing);
    if (pid < 0) {
        fError = QStringLiteral("WebDriver could not start");
        return false;
    }
    // Set on both sides of the fork, so the group exists whichever process runs first; once the
    // child has called execve, this call merely fails.
    setpgid(pid, pid);
    fPid = pid;

    static const QRegularExpression started(QStringLiteral("started successfully on port (\\d+)"));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(outputFile);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const QRegularExpressionMatch match = started.match(QString::fromStdString(text));
        if (match.hasMatch()) {
            fBase = "http://127.0.0.1:" + match.captured(1).toStdString() + "/" + secret;
            return true;
        }
        int status = 0;
        // This waitpid reaps the driver, so fPid is reset to keep Stop() from signalling a pid
        // that may be reused.
        if (waitpid(fPid, &status, WNOHANG) == fPid) {
            fPid = -1;
            fError = QStringLiteral("WebDriver ended at start: ") + QString::fromStdString(text).trimmed();
            return false;
        }
        if (Cancelled && Cancelled()) {
            fError = QStringLiteral("cancelled");
            Stop(true);
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    fError = QStringLiteral("WebDriver did not start in time");
    Stop(true);
    return false;
}

void WebDriverProcess::Stop(bool WithBrowser) {
    if (fPid <= 0)
        return;
    const pid_t group = fPid;
    // A negative pid addresses the whole group, which Start() numbered after the driver.
    kill(WithBrowser ? -group : fPid, SIGTERM);
    auto waitFor = [&](std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool driverGone = false;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!driverGone) {
                int status = 0;
                const pid_t ended = waitpid(fPid, &status, WNOHANG);
                driverGone = ended == fPid || (ended < 0 && errno == ECHILD);
            }
            // The browser is not our child: its processes count as gone when the group is empty.
            if (driverGone && (!WithBrowser || (kill(-group, 0) != 0 && errno == ESRCH)))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    };
    // SIGTERM gets five seconds. After SIGKILL the second wait reaps the driver, so the call can
    // block for about ten seconds in all.
    if (!waitFor(5s)) {
        kill(WithBrowser ? -group : fPid, SIGKILL);
        waitFor(5s);
    }
    fPid = -1;
}

} // namespace telvaran
