#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace telvaran {

struct InstallConfig;

// The items of the tray menu, top to bottom.
enum class TrayItem {
    TrayOpenZentWeb,
    TrayOpenZentForum,
    TrayOpenZentYenilikler,
    TrayOpenZentTwitter,
    TrayOpenZentFaceBook,
    TrayOpenZentGooglePlus,
    TrayOpenZentYouTube,
    TrayOpenMailSender,
    TraySysInfo,
    TrayUpDates,
    TrayDownLoads,
    TrayRemoteAssistance,
    TrayFileManager,
    TrayArchives,
    TrayZIPZent,
    TrayZIPZentBri,
    TrayZIPZentBriSQL,
    TrayZIPOpenFolder,
    TrayOptions,
    HelpAbout,
    TrayApplicationExitAll,
    ApplicationExit,
};
inline constexpr int TrayItemCount = static_cast<int>(TrayItem::ApplicationExit) + 1;

struct TrayItemInfo {
    TrayItem item;
    const char* name;           // the action's object name
    const char16_t* caption;
    const char16_t* shortHint;
    const char16_t* longHint;
    bool inArchivesMenu;        // lives in the "&Yedekler" submenu
    bool separatorBefore;
};

const std::vector<TrayItemInfo>& trayItems();
const TrayItemInfo& trayItemInfo(TrayItem item);
// The vendor page an item opens (Telvaran.Conf); empty for the other items.
QString trayItemUrl(TrayItem item, const InstallConfig& config);
// "short|long", as the rich hint shows it.
QString trayItemHint(const TrayItemInfo& info);

// What the enable rules look at, gathered by the tray window when the program is idle.
struct TrayMenuState {
    bool creating = false;
    bool updateRunning = false;
    bool modalWindowOpen = false;
    bool remoteAssistanceOpen = false;
    bool closeImmediately = false;
    // Items whose window is open right now.
    std::vector<TrayItem> openWindows;
    QStringList runningCommands;
    bool zentSourceExists = false;
    bool zentBriSourceExists = false;
    bool zentBriSQLSourceExists = false;
    bool backupFolderExists = false;
};

// Enabled state of every item, indexed by TrayItem.
std::array<bool, TrayItemCount> EvaluateTrayMenu(const TrayMenuState& state);

} // namespace telvaran
