/*
 * Checks which tray menu items are enabled in a given program state, and the fixed facts about the
 * items: order, names, hints and web pages. The state tests start from one idle state, change a
 * few fields and look at the items concerned. The state is plain data, so no window, command or
 * backup has to run for them.
 */
#include "core/TrayMenuModel.h"

#include "platform/InstallConfig.h"

#include <gtest/gtest.h>

#include <set>

using namespace telvaran;
using enum telvaran::TrayItem;

namespace {

// The values of TrayItem serve as indexes into the result, the same numbering as the menu order
// checked below.
bool enabled(const TrayMenuState& state, TrayItem item) {
    return EvaluateTrayMenu(state)[static_cast<std::size_t>(item)];
}

// The backup items need their source folders and the open-folder item needs the backup folder, so
// those are set; the other fields keep their defaults, which disable nothing.
TrayMenuState idleState() {
    TrayMenuState state;
    state.zentSourceExists = state.zentBriSourceExists = state.zentBriSQLSourceExists = true;
    state.backupFolderExists = true;
    return state;
}

TEST(TrayMenuModel, ItemsAreInMenuOrderWithUniqueNames) {
    std::set<std::string> names;
    int index = 0;
    for (const TrayItemInfo& info : trayItems()) {
        // The first item must have the value 0 and each next one more, with no gap.
        EXPECT_EQ(static_cast<int>(info.item), index++);
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
    }
    EXPECT_EQ(index, TrayItemCount);
}

TEST(TrayMenuModel, HintsJoinShortAndLongParts) {
    EXPECT_EQ(trayItemHint(trayItemInfo(ApplicationExit)), QStringLiteral("Çıkış|Uygulamadan çıkar."));
    EXPECT_EQ(trayItemHint(trayItemInfo(TrayZIPZentBriSQL)),
              QStringLiteral("Zent - Brimsel 2012'yi Yedekle|WinBrimsel dizininin yedeklenmesini sağlar."));
    // An item without hint texts gives an empty string, not a lone bar.
    EXPECT_EQ(trayItemHint(trayItemInfo(TrayArchives)), QString());
}

TEST(TrayMenuModel, EverythingIsEnabledWhenIdle) {
    const auto states = EvaluateTrayMenu(idleState());
    for (int i = 0; i < TrayItemCount; ++i)
        EXPECT_TRUE(states[i]) << trayItems()[i].name;
}

TEST(TrayMenuModel, NothingIsEnabledWhileCreating) {
    TrayMenuState state = idleState();
    state.creating = true;
    const auto states = EvaluateTrayMenu(state);
    for (int i = 0; i < TrayItemCount; ++i)
        EXPECT_FALSE(states[i]) << trayItems()[i].name;
}

TEST(TrayMenuModel, AnUpdateDisablesAllButTheWebPages) {
    TrayMenuState state = idleState();
    state.updateRunning = true;
    // A selection: the other two backup items, for example, are not in the list.
    for (TrayItem item : {TrayOpenMailSender, TraySysInfo, TrayUpDates, TrayDownLoads, TrayRemoteAssistance,
                          TrayFileManager, TrayArchives, TrayZIPZent, TrayZIPOpenFolder, TrayOptions, HelpAbout,
                          TrayApplicationExitAll, ApplicationExit})
        EXPECT_FALSE(enabled(state, item)) << trayItemInfo(item).name;
    EXPECT_TRUE(enabled(state, TrayOpenZentWeb));
}

TEST(TrayMenuModel, AnOpenWindowDisablesOnlyItsOwnItem) {
    TrayMenuState state = idleState();
    state.openWindows = {TrayOptions};
    EXPECT_FALSE(enabled(state, TrayOptions));
    EXPECT_TRUE(enabled(state, HelpAbout));
}

TEST(TrayMenuModel, ARunningBackupDisablesItselfAndTheExit) {
    TrayMenuState state = idleState();
    // Running commands are known by name: this one disables the backup item it belongs to, while
    // the exit is disabled by unrelated commands too.
    state.runningCommands = {QStringLiteral("CmdZIPZent")};
    EXPECT_FALSE(enabled(state, TrayZIPZent));
    EXPECT_TRUE(enabled(state, TrayZIPZentBri));
    EXPECT_FALSE(enabled(state, ApplicationExit));
    EXPECT_TRUE(enabled(state, TrayApplicationExitAll));
}

TEST(TrayMenuModel, BackupItemsNeedTheirSourceAndTheOpenItemTheBackupFolder) {
    TrayMenuState state = idleState();
    state.zentBriSourceExists = false;
    state.backupFolderExists = false;
    EXPECT_TRUE(enabled(state, TrayZIPZent));
    EXPECT_FALSE(enabled(state, TrayZIPZentBri));
    EXPECT_FALSE(enabled(state, TrayZIPOpenFolder));
}

TEST(TrayMenuModel, ExitRules) {
    // apply changes a fresh idle state, so no case sees the changes of another. The lambdas
    // capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* what;
        void (*apply)(TrayMenuState&);
        bool expected;
    };
    const Case cases[] = {
        {"modal window", [](TrayMenuState& s) { s.modalWindowOpen = true; }, false},
        {"remote assistance", [](TrayMenuState& s) { s.remoteAssistanceOpen = true; }, false},
        {"any command", [](TrayMenuState& s) { s.runningCommands = {QStringLiteral("CmdGIBEBeyanname")}; }, false},
        {"network exit forces it",
         [](TrayMenuState& s) {
             // Each of these three disables the exit on its own, as other cases and tests show;
             // closeImmediately must outweigh them together.
             s.modalWindowOpen = true;
             s.updateRunning = true;
             s.runningCommands = {QStringLiteral("CmdZIPZent")};
             s.closeImmediately = true;
         },
         true},
        {"network exit while creating",
         [](TrayMenuState& s) {
             s.creating = true;
             s.closeImmediately = true;
         },
         true},
    };
    for (const Case& c : cases) {
        TrayMenuState state = idleState();
        c.apply(state);
        EXPECT_EQ(enabled(state, ApplicationExit), c.expected) << c.what;
    }
}

TEST(TrayMenuModel, WebItemsOpenTheConfiguredPages) {
    InstallConfig config;
    config.Vendor.WebSite = "http://127.0.0.1/";
    config.Web.YouTubePage = "http://127.0.0.1/yt";
    EXPECT_EQ(trayItemUrl(TrayOpenZentWeb, config), QStringLiteral("http://127.0.0.1/"));
    EXPECT_EQ(trayItemUrl(TrayOpenZentYouTube, config), QStringLiteral("http://127.0.0.1/yt"));
    // No forum page was set above, and TrayOptions is not a web item; both give an empty address
    // rather than a fallback page.
    EXPECT_EQ(trayItemUrl(TrayOpenZentForum, config), QString());
    EXPECT_EQ(trayItemUrl(TrayOptions, config), QString());
}

} // namespace
