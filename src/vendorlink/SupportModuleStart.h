#pragma once

// Starting the support module (the remote-control program shipped beside the executable) on an
// assistant's order: any running copy of it is ended first, the module is started, and its ID is
// read once it shows one. Runs on the main thread's event loop; nothing blocks.
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QProcess;
class QTimer;

namespace telvaran {

class SupportModuleStart : public QObject {
    Q_OBJECT

public:
    struct Limits {
        int PollMs = 250;            // between looks at the process list and reads of the ID
        int AppearMs = 60000;        // the module's process must show within this
        int IdSearchMs = 120000;     // its ID is looked for this long
    };

    // `done` hears the module's ID, or nothing when none was read in time; it is not called when the
    // module is missing or did not start (the user was told). The object frees itself at the end.
    static SupportModuleStart* Run(std::function<void(std::optional<int> id)> done, Limits limits);

    // The process names of a running copy, ended before the start.
    static constexpr const char* ProcessName = "TeamViewer.Exe";
    static constexpr const char* ServiceName = "TeamViewer_Service.Exe";

private:
    SupportModuleStart(std::function<void(std::optional<int>)> done, Limits limits);
    void Begin();
    void EndRunning(const char* name, std::function<void()> next);
    void StartModule();
    void WaitForProcess();
    void ReadId();
    void Finish(std::optional<int> id);
    void Later(std::function<void()> step);

    std::function<void(std::optional<int>)> fDone;
    Limits fLimits;
    QTimer* fStep = nullptr;
    std::function<void()> fNext;
    qint64 fDeadline = 0;
};

} // namespace telvaran
