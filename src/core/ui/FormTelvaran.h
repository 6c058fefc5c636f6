#pragma once

#include "core/ProcessMessages.h"
#include "core/StartArguments.h"
#include "core/TrayMenuModel.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <array>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace telvaran {

class GlobalHotKeys;
class NetworkExitListener;
class TProcessList;
class TTrayIcon;
class TDataModuleCommonTelvaran;

// The hidden main window: the tray icon with its menu, the timers, the role chosen by the command
// line and the program's end. It is never shown.
class TFormTelvaran : public QWidget, public ProcessMessageHandler {
    Q_OBJECT

public:
    TFormTelvaran(TDataModuleCommonTelvaran& module, StartArguments arguments, bool trayIconVisible = true,
                  QWidget* parent = nullptr);
    ~TFormTelvaran() override;

    bool Creating = true;
    bool AskForTerminate = false;
    bool DontAsk = false;
    bool CloseImmediately = false;

    QTimer* Timer1 = nullptr;  // news check
    QTimer* Timer2 = nullptr;  // starts the command run 500 ms after a hand-over
    QTimer* Timer3 = nullptr;  // assistance link keep-alive

    const StartArguments& arguments() const { return fArguments; }
    TDataModuleCommonTelvaran& module() { return fModule; }
    QSystemTrayIcon* TrayIcon() const { return fTrayIcon; }
    QMenu* PopUpMenuTray() const { return fMenu; }
    QAction* action(TrayItem item) const { return fActions[static_cast<std::size_t>(item)]; }
    // The running processes, kept current while the window runs.
    TProcessList* ProcessList() const { return fProcessList; }

    // Re-evaluates the enable rules; with refreshFolders also the folder checks and the backup
    // captions (when the menu opens).
    void UpdateActions(bool refreshFolders = false);
    // Timer1's interval from "Minutes".
    void ApplyMinutes();
    // Runs what a tray item does.
    void Execute(TrayItem item);
    // The options dialog; afterwards "Minutes" is read again.
    void ShowOptions(bool firstRun);

    // Closing: asks in the resident role unless told not to. True when the program ends.
    bool RequestClose();
    // The session ends, SIGTERM or the launcher's close code: end without asking.
    void CloseWithoutAsking();
    // A network exit request arrived: the exit item is forced enabled and the program closes.
    void CloseForNetworkExit();
    // Asks (unless DontAsk) and sends the network-wide exit datagram.
    void ApplicationExitAll();

    // The launcher's messages.
    void closeWithoutAsking() override;
    void showWaitWindow(const QString& header, const QString& information) override;
    void setWaitHeader(const QString& header) override;
    void setWaitInformation(const QString& information) override;
    void setWaitPosition(int position) override;
    void setWaitMaximum(int maximum) override;
    void closeWaitWindow() override;
    void runRequest(const ProcessRunRequest& request, ProcessMessageReply reply) override;
    void networkExit() override;
    bool IsClosing() const { return fClosing; }

signals:
    void Closed();

protected:
    // The exit action of any window closes this one: the same question and rules as the tray's item.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateTrayIcon(bool visible);
    void StartRole();
    void TakeHandOver(const QString& terminalNo, const QString& siblingFolder);
    void EndAtOnce();
    void Shutdown(bool closingSteps);
    void QuitWhenUnwound();
    void StartResident();
    void RunWeeklyBackup();
    void Timer2Timer();
    void WaitBeforeClosing();
    void FormClose();
    void OnIdle();

    TDataModuleCommonTelvaran& fModule;
    StartArguments fArguments;
    QSystemTrayIcon* fTrayIcon = nullptr;
    TTrayIcon* fTrayPort = nullptr; // what balloons go to; a child of fTrayIcon
    QMenu* fMenu = nullptr;
    QMenu* fArchivesMenu = nullptr;
    std::array<QAction*, TrayItemCount> fActions{};
    TrayMenuState fFolderState;  // folder checks of the last menu opening
    QElapsedTimer fLastTrim;
    NetworkExitListener* fExitListener = nullptr;
    GlobalHotKeys* fHotKeys = nullptr;
    TProcessList* fProcessList = nullptr;
    bool fClosing = false;
};

} // namespace telvaran
