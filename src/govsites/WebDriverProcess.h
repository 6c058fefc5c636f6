#pragma once

#include <QString>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace telvaran {

// The private folder of one browser run: "telvaran-browser-XXXXXX" in the temporary folder, mode
// 0700, holding the browser profile, the temporary files of the driver and browser (TMPDIR points
// here) and the driver's log. A run holds a lock on the folder while it drives the browser. Folders
// of earlier runs that are neither locked nor used by a running browser are removed when a new one
// is made (a visible run's browser outlives the run that made it).
class BrowserRunFolder {
public:
    BrowserRunFolder() = default;
    ~BrowserRunFolder() { Release(); }
    BrowserRunFolder(const BrowserRunFolder&) = delete;
    BrowserRunFolder& operator=(const BrowserRunFolder&) = delete;
    bool Create();  // false when no private folder can be made
    void Release(); // the run is over; the folder stays for the browser left open
    void Remove();  // the folder and all in it
    const std::string& Path() const { return fPath; }
    std::string Profile() const { return fPath + "/profile"; }
    std::string Temp() const { return fPath + "/tmp"; }

    // Removes the run folders under Base (the temporary folder when empty) that belong to this user
    // and are no longer used by a running program or browser.
    static void RemoveStale(const std::string& Base = {});
    static std::string Prefix() { return "telvaran-browser-"; }

private:
    std::string fPath;
    int fLock = -1;
};

// chromedriver for one run: started on loopback on a port of the kernel's choice, under a secret
// URL prefix (a local process that does not know it gets only "unknown command"), in its own process
// group, with the run folder as its temporary folder. The browser it starts is in that group.
class WebDriverProcess {
public:
    WebDriverProcess() = default;
    ~WebDriverProcess(); // Stop(true)
    WebDriverProcess(const WebDriverProcess&) = delete;
    WebDriverProcess& operator=(const WebDriverProcess&) = delete;

    // Starts the driver and waits (polling, asking Cancelled) until it has said its port. False
    // with Error set when it cannot start.
    bool Start(const std::string& Program, const BrowserRunFolder& Folder, const std::function<bool()>& Cancelled);
    // "http://127.0.0.1:<port>/<secret>", the base of every command.
    const std::string& Base() const { return fBase; }
    pid_t Pid() const { return fPid; }
    bool Running() const { return fPid > 0; }
    const QString& Error() const { return fError; }

    // Ends the driver. WithBrowser: its whole process group (the browser included), SIGTERM then
    // SIGKILL; otherwise the driver alone, so that a browser left for the user stays open.
    void Stop(bool WithBrowser);

private:
    pid_t fPid = -1;
    int fOutput = -1;
    std::string fBase;
    QString fError;
};

// The executable a Web setting names: an absolute path as it is; a bare name is looked up first
// in /usr/lib/<name>/<name> (Debian's browser lies there behind a shell wrapper that the driver
// must not run), then in PATH. Empty when not found.
std::string ResolveBrowserProgram(const std::string& Name);
std::string ResolveProgram(const std::string& Name);

} // namespace telvaran
