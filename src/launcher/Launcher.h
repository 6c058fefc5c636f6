#pragma once

// Ravelkin's one step: hand a sibling program's request to the running tray program, or start the tray
// program with the matching switches. Qt-free, so the launcher starts in a few milliseconds.

#include <chrono>
#include <string>
#include <vector>

namespace telvaran {

struct LauncherSetup {
    std::string ProgramName = "Ravelkin"; // registry key of its terminal number: \SoftWare\<ProgramName>
    std::string OwnFolder;                // native folder of the launcher, without trailing "/"
    std::string TrayProgram;              // full path of the tray program next to the launcher
    std::chrono::milliseconds PollInterval{200};
    std::chrono::milliseconds WindowWaitLimit{60000}; // "-Run": longest wait for the tray window
    std::chrono::milliseconds SettleTime{4000};       // "-Run": time the new tray program gets after that
    // A tray program holds its lock from its first moment and listens a moment later; a message is
    // retried this long before it is given up.
    std::chrono::milliseconds HandOverRetryLimit{5000};
    std::chrono::milliseconds HandOverRetryInterval{50};

    // Taken from the running executable (/proc/self/exe).
    static LauncherSetup fromExecutable();
};

// The folder as the sibling programs name it: the Windows form of the native folder by the drive map,
// else the native folder itself.
std::string LauncherFolder(const std::string& nativeFolder);

// Runs the launcher for its command-line arguments (without the program name). Exactly zero or one
// argument; anything else does nothing. Errors are not reported here: the caller prints exceptions.
void RunLauncher(const std::vector<std::string>& arguments, const LauncherSetup& setup);

} // namespace telvaran
