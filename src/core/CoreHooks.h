#pragma once

#include "core/BackupPlan.h"
#include "core/TrayMenuModel.h"

#include <QString>

#include <functional>
#include <map>

namespace telvaran {

class Identity;

// Entry points that the tray window calls and that other modules provide: the command
// dispatcher, the backups, the network-wide exit, the vendor link and the windows of the tray
// menu. An empty hook means the feature is not in this build: the tray reports that instead.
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
    // The customer (office) name with the vendor database's customer look-up behind the settings
    // and the cache; without it only those two answer (Identity::GetLicenseName).
    std::function<QString(Identity&)> GetLicenseName;
    // The windows behind tray items (mail, updates, file manager, about, ...), one entry per item,
    // registered by the module that owns the window.
    struct TrayWindow {
        std::function<void()> Open;
        std::function<bool()> IsOpen;
    };
    std::map<TrayItem, TrayWindow> Windows;

    // Opens the item's window; false when no module provides it in this build.
    bool OpenWindow(TrayItem item) const;
    bool IsWindowOpen(TrayItem item) const;
};

CoreHooks& Hooks();

} // namespace telvaran
