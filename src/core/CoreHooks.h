#pragma once

#include "core/BackupPlan.h"
#include "core/CallMode.h"
#include "core/TrayMenuModel.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>

class QDialog;

namespace telvaran {

class Identity;

// The one way a subsystem attaches to the core, beside the command handler registry
// (Dispatcher.h): the entry points that the tray window and the core's commands call and that
// other modules provide (the command dispatcher, the backups, the vendor link, the windows of the
// tray menu and of the core's commands), and what the tray window offers them in return. Each
// module fills in its own hooks when the program's main() installs it; tests set what they need
// and reset the whole structure. An empty hook means the feature is not in this build: the caller
// reports that instead.
struct CoreHooks {
    // Runs the command file of this terminal (Timer2, hand-over).
    std::function<void()> ExecuteCommands;
    // A dispatcher run of this copy is still in progress (a hand-over may nest one).
    std::function<bool()> DispatcherBusy;
    // Backs up one folder with its own confirmation.
    std::function<void(BackupKind)> RunBackup;
    // Vendor link: the news check (Timer1), the silent update check, the assistance server link
    // (start-up and Timer3).
    std::function<void()> CheckNews;
    std::function<void()> SilentUpdateCheck;
    std::function<void()> ConnectToServer;
    std::function<void()> KeepAlive;
    // Leaves the assistance server when the program ends.
    std::function<void()> DisconnectFromServer;
    // Announces the workstation again after the options were saved (new office name).
    std::function<void()> AnnounceToServer;
    // The customer (office) name with the vendor database's customer look-up behind the settings
    // and the cache; without it only those two answer (Identity::GetLicenseName).
    std::function<QString(Identity&)> GetLicenseName;
    // The stamp duty of declarations filed in a year, from the vendor database; nullopt when the
    // database has no row for it or cannot be reached.
    std::function<std::optional<double>(int Year)> TaxValueOfYear;
    // The windows behind tray items (mail, updates, file manager, about, ...), one entry per item,
    // registered by the module that owns the window.
    struct TrayWindow {
        std::function<void()> Open;
        std::function<bool()> IsOpen;
    };
    std::map<TrayItem, TrayWindow> Windows;
    // Windows the core's commands open with arguments the tray menu does not pass: the update window
    // for one program ("Guncelle": call mode, module code, force) and the remote-assistance window with
    // all texts empty (a modal one returns when it is closed).
    std::function<void(TCallMode CallMode, const QString& ModuleCode, bool Force)> RunUpdates;
    std::function<void(bool Modal)> OpenRemoteAssistance;

    // Offered by the tray window while it exists: its news timer (Timer1) on or off.
    std::function<void(bool On)> SetNewsTimer;
    // Offered by the tray window while it exists: the program closes at once, asking nothing.
    std::function<void()> TerminateProgram;
    // How a subsystem's modal window runs; empty: its exec(). Tests take it over to look at the
    // window and act on it.
    std::function<void(QDialog& Window)> RunModal;

    // Opens the item's window; false when no module provides it in this build.
    bool OpenWindow(TrayItem item) const;
    bool IsWindowOpen(TrayItem item) const;
};

CoreHooks& Hooks();

} // namespace telvaran
