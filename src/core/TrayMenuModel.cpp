/*
 * Describes the tray menu as data and decides which items are enabled, without touching a window
 * or a menu object. The form builds its actions from trayItems() and later passes a TrayMenuState
 * snapshot to EvaluateTrayMenu(), which returns one flag per item. The table, the flags and the
 * form's actions share one index, the numeric value of TrayItem. A new item therefore needs its
 * enum value, its table row and its enable rule together.
 */
#include "core/TrayMenuModel.h"

#include "core/BackupPlan.h"
#include "platform/InstallConfig.h"

#include <algorithm>

namespace telvaran {

// Rows must stand in the order of the enum, because trayItemInfo() finds a row by position and
// does not compare its item field. The same order is the order in the menu. The "&" in a caption
// marks the shortcut letter.
const std::vector<TrayItemInfo>& trayItems() {
    using enum TrayItem;
    // Built once, on the first call. The texts are literals, so the pointers in the rows stay
    // valid as long as the program runs.
    static const std::vector<TrayItemInfo> items = {
        {TrayOpenZentWeb, "TrayOpenZentWeb", u"Zent &Web Sayfası", u"Zent Web Sayfası", u"Zent web sayfasını açar.",
         false, false},
        {TrayOpenZentForum, "TrayOpenZentForum", u"Zent &Forum Sayfası", u"Zent Forum Sayfası",
         u"Zent forum sayfasını açar.", false, false},
        {TrayOpenZentYenilikler, "TrayOpenZentYenilikler", u"Zent &Yenilikler Sayfası", u"Zent Yenilikler Sayfası",
         u"Zent Yenilikler sayfasını açar.", false, false},
        {TrayOpenZentTwitter, "TrayOpenZentTwitter", u"Zent &Twitter Sayfası", u"Zent Twitter Sayfası",
         u"Zent Twitter sayfasını açar.", false, false},
        {TrayOpenZentFaceBook, "TrayOpenZentFaceBook", u"Zent Face&Book Sayfası", u"Zent FaceBook Sayfası",
         u"Zent FaceBook sayfasını açar.", false, false},
        {TrayOpenZentGooglePlus, "TrayOpenZentGooglePlus", u"Zent &Google+ Sayfası", u"Zent Google+ Sayfası",
         u"Zent Google+ sayfasını açar.", false, false},
        {TrayOpenZentYouTube, "TrayOpenZentYouTube", u"Zent &YouTube Sayfası", u"Zent YouTube Sayfası",
         u"Zent YouTube sayfasını açar.", false, false},
        {TrayOpenMailSender, "TrayOpenMailSender", u"Zent'ya E-&Posta Gönder...", u"Zent'ya E-Posta Gönder",
         u"Zent'ya e-posta gönderir.", false, true},
        {TraySysInfo, "TraySysInfo", u"Zent'ya Sistem &Bilgisi Gönder...", u"Zent'ya Sistem Bilgisi Gönder",
         u"Sistem bilgilerinin Zent'ya gönderilmesini sağlar.", false, false},
        {TrayUpDates, "TrayUpDates", u"H&aberler...", u"Zent'dan Haberler",
         u"Zent uygulamalarında yapılan yenilik ve güncellemeleri listeler.", false, false},
        {TrayDownLoads, "TrayDownLoads", u"&Güncellemeler...", u"Güncellemeler",
         u"Zent uygulamalarında yapılan güncellemelerin indirilip kurulmasını sağlar.", false, false},
        {TrayRemoteAssistance, "TrayRemoteAssistance", u"&Uzaktan Yardım...", u"Uzaktan Yardım",
         u"Uzaktan yardım isteminde bulunulmasını sağlar.", false, true},
        {TrayFileManager, "TrayFileManager", u"&E-Beyanname Yönetici...", u"E-Beyanname Yönetici",
         u"E-Beyanname görüntüleme, silme, yazdırma, yedekleme ve indirme işlemlerini yönetir.", false, false},
        {TrayArchives, "TrayArchives", u"&Yedekler", u"", u"", false, true},
        {TrayZIPZent, "TrayZIPZent", u"&Zent'yı Yedekle...", u"Zent'yı Yedekle",
         u"Zent dizininin yedeklenmesini sağlar.", true, false},
        {TrayZIPZentBri, "TrayZIPZentBri", u"Zent - B&rimsel'i Yedekle...", u"Zent - Brimsel'i Yedekle",
         u"ZentBri dizininin yedeklenmesini sağlar.", true, false},
        {TrayZIPZentBriSQL, "TrayZIPZentBriSQL", u"Zent - Brimsel &2012'yi Yedekle...",
         u"Zent - Brimsel 2012'yi Yedekle", u"WinBrimsel dizininin yedeklenmesini sağlar.", true, false},
        {TrayZIPOpenFolder, "TrayZIPOpenFolder", u"Yedek &Dizinini Aç", u"Yedek Dizinini Aç",
         u"Yedeklerin oluşturulduğu dizine erişilmesini sağlar.", true, true},
        {TrayOptions, "TrayOptions", u"&Seçenekler...", u"Genel ayar ve seçeneklerin düzenlenmesini sağlar.",
         u"Genel ayar ve seçeneklerin düzenlenmesini sağlar.", false, true},
        {HelpAbout, "HelpAbout", u"&Hakkında...", u"Hakkında", u"Uygulama hakkında kısa açıklama görüntüler.", false,
         false},
        {TrayApplicationExitAll, "TrayApplicationExitAll", u"&Tüm Sistemlerde Kapat...", u"Tüm Sistemlerde Kapat",
         u"Uygulamanın tüm sistemlerde kapatılmasını sağlar.", false, true},
        {ApplicationExit, "ApplicationExit", u"Çı&kış...", u"Çıkış", u"Uygulamadan çıkar.", false, false},
    };
    return items;
}

// at() throws for a value without a row instead of reading past the end.
const TrayItemInfo& trayItemInfo(TrayItem item) { return trayItems().at(static_cast<std::size_t>(item)); }

// An item without a page and a page left empty in the configuration both give an empty string; the
// form reports the latter as not configured.
QString trayItemUrl(TrayItem item, const InstallConfig& config) {
    using enum TrayItem;
    const std::string* url = nullptr;
    switch (item) {
    case TrayOpenZentWeb: url = &config.Vendor.WebSite; break;
    case TrayOpenZentForum: url = &config.Vendor.Forum; break;
    case TrayOpenZentYenilikler: url = &config.Web.NewsPage; break;
    case TrayOpenZentTwitter: url = &config.Web.TwitterPage; break;
    case TrayOpenZentFaceBook: url = &config.Web.FaceBookPage; break;
    case TrayOpenZentGooglePlus: url = &config.Web.GooglePlusPage; break;
    case TrayOpenZentYouTube: url = &config.Web.YouTubePage; break;
    default: break;
    }
    return url ? QString::fromStdString(*url) : QString();
}

QString trayItemHint(const TrayItemInfo& info) {
    const QString shortHint = QString::fromUtf16(info.shortHint);
    // The web page item gives "Zent Web Sayfası|Zent web sayfasını açar."; TrayArchives has no
    // short hint and gives an empty string, without a lone bar.
    return shortHint.isEmpty() ? QString() : shortHint + u'|' + QString::fromUtf16(info.longHint);
}

// Depends on the snapshot alone, so the same state gives the same flags.
std::array<bool, TrayItemCount> EvaluateTrayMenu(const TrayMenuState& state) {
    using enum TrayItem;
    // Starts with everything disabled; an item that no rule below mentions stays disabled.
    std::array<bool, TrayItemCount> enabled{};
    // The common condition: the form is fully built and no update is running. The web pages ask
    // only for the first half.
    const bool base = !state.creating && !state.updateRunning;
    const auto isOpen = [&](TrayItem item) {
        return std::find(state.openWindows.begin(), state.openWindows.end(), item) != state.openWindows.end();
    };
    const auto set = [&](TrayItem item, bool value) { enabled[static_cast<std::size_t>(item)] = value; };

    // The web pages open in the browser and stay available.
    for (TrayItem item : {TrayOpenZentWeb, TrayOpenZentForum, TrayOpenZentYenilikler, TrayOpenZentTwitter,
                          TrayOpenZentFaceBook, TrayOpenZentGooglePlus, TrayOpenZentYouTube})
        set(item, !state.creating);
    // Each of these has a single window, so its item is disabled while that window is open.
    for (TrayItem item : {TrayOpenMailSender, TraySysInfo, TrayUpDates, TrayDownLoads, TrayRemoteAssistance,
                          TrayFileManager, TrayOptions, HelpAbout})
        set(item, base && !isOpen(item));
    set(TrayArchives, base);
    set(TrayApplicationExitAll, base);
    // Ties each backup item to its kind and to the flag for its source folder.
    const struct {
        TrayItem item;
        BackupKind kind;
        bool sourceExists;
    } backups[] = {{TrayZIPZent, BackupKind::Zent, state.zentSourceExists},
                   {TrayZIPZentBri, BackupKind::ZentBri, state.zentBriSourceExists},
                   {TrayZIPZentBriSQL, BackupKind::ZentBriSQL, state.zentBriSQLSourceExists}};
    // A running backup blocks only its own item. While the Zent backup runs, ZentBri can still be
    // started if its folder exists, but the exit item below is disabled because runningCommands is
    // not empty.
    for (const auto& backup : backups)
        set(backup.item, base && backup.sourceExists &&
                             !state.runningCommands.contains(QLatin1String(backupPlan(backup.kind).handler)));
    set(TrayZIPOpenFolder, base && state.backupFolderExists);
    set(ApplicationExit, state.closeImmediately ||
                             (base && !state.modalWindowOpen && state.runningCommands.isEmpty() &&
                              !state.remoteAssistanceOpen));
    // An immediate close enables the exit item on its own, even during creation, an update or a
    // running command. Otherwise all the conditions must hold together.
    return enabled;
}

} // namespace telvaran
