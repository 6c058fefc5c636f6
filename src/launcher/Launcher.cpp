#include "launcher/Launcher.h"

#include "platform/AppDir.h"
#include "platform/CopyData.h"
#include "platform/DriveMap.h"
#include "platform/InstallConfig.h"
#include "platform/Process.h"
#include "platform/SessionLock.h"
#include "platform/TerminalNo.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace telvaran {

namespace {

const char* const RunningMutex = "Zent_News";
const char* const TrayProgramName = "Telvaran";

// Tells when a process started without waiting has ended, so a wait can stop early.
class ProcessEndWatch {
public:
    explicit ProcessEndWatch(int processId) : fState(std::make_shared<State>()) {
        // Detached: if the tray program outlives the launcher, the thread simply ends with it.
        std::thread([state = fState, processId] {
            WaitForProcess(processId);
            std::lock_guard lock(state->mutex);
            state->ended = true;
            state->changed.notify_all();
        }).detach();
    }

    // Waits up to `interval`; true as soon as the process has ended.
    bool waitFor(std::chrono::milliseconds interval) {
        std::unique_lock lock(fState->mutex);
        return fState->changed.wait_for(lock, interval, [this] { return fState->ended; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };
    std::shared_ptr<State> fState;
};

bool trayRunning() {
    return MutexExists(RunningMutex);
}

// Sends to the running tray program. Its window may not listen yet while it starts, so the message is
// retried for a bounded time while the lock is still held. False when nobody took it: the tray program
// ended meanwhile (the lock is free again) or never answered within the limit.
bool sendCode(const LauncherSetup& setup, std::uint32_t code, const std::string& record = {}) {
    const auto deadline = std::chrono::steady_clock::now() + setup.HandOverRetryLimit;
    for (;;) {
        bool windowFound = false;
        SendCopyData(code, record, windowFound);
        if (windowFound)
            return true;
        if (!trayRunning() || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(setup.HandOverRetryInterval);
    }
}

std::string terminalNo(const LauncherSetup& setup) {
    const auto page = InstallConfig::load(AppDir()).ansiCodePage().value_or(CodePage::Cp1254);
    return LookupTerminalNo("", setup.ProgramName, true, page);
}

// No argument and "-B": hand the command file over, or start the tray program in its runner role.
void handOver(const LauncherSetup& setup, bool wait) {
    RunRecord request;
    request.TerminalNo = terminalNo(setup);
    request.Folder = LauncherFolder(setup.OwnFolder);
    request.Wait = wait;
    const bool sent = trayRunning() && sendCode(setup, CopyData::Run, request.encode());
    // A tray program that ended before it took the request leaves nobody to run it: start a runner.
    if (sent || trayRunning())
        return;
    RunProcess(setup.TrayProgram, {wait ? "-B" : "-X", request.TerminalNo, request.Folder}, wait);
}

void startAndWaitForWindow(const LauncherSetup& setup) {
    if (trayRunning())
        return;
    int processId = 0;
    if (RunProcess(setup.TrayProgram, {}, false, &processId) != 0)
        return;
    ProcessEndWatch watch(processId);
    const auto deadline = std::chrono::steady_clock::now() + setup.WindowWaitLimit;
    while (!CopyDataWindowExists()) {
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        if (watch.waitFor(setup.PollInterval))
            return; // it ended without a window: nothing to give time to
    }
    std::this_thread::sleep_for(setup.SettleTime);
}

} // namespace

LauncherSetup LauncherSetup::fromExecutable() {
    LauncherSetup setup;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        setup.OwnFolder = self.parent_path().string();
        if (!self.stem().empty())
            setup.ProgramName = self.stem().string();
    }
    setup.TrayProgram = setup.OwnFolder + "/" + TrayProgramName;
    return setup;
}

std::string LauncherFolder(const std::string& nativeFolder) {
    std::string folder = DriveMap::active().toWindows(nativeFolder);
    if (folder.empty())
        folder = nativeFolder;
    // The sibling programs name folders without a trailing separator; a drive root keeps its "\".
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

void RunLauncher(const std::vector<std::string>& arguments, const LauncherSetup& setup) {
    if (arguments.size() > 1)
        return;
    if (arguments.empty()) {
        handOver(setup, false);
        return;
    }
    const std::string& argument = arguments.front();
    if (argument == "-B")
        handOver(setup, true);
    else if (argument == "-Kill") {
        if (trayRunning())
            sendCode(setup, CopyData::Close);
    } else if (argument == "-KillAll") {
        const bool sent = trayRunning() && sendCode(setup, CopyData::NetworkExit);
        if (!sent && !trayRunning())
            RunProcess(setup.TrayProgram, {"-KillAll"}, false);
    } else if (argument == "-Run")
        startAndWaitForWindow(setup);
}

} // namespace telvaran
