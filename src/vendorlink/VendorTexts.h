/*
 * Holds a smaller set of Turkish texts for news, release notes and the About box, as compile-time
 * UTF-16 arrays in a namespace of its own. Many names and wordings also exist in vendorlink_texts,
 * and nothing ties the two sets together. TDialogTelvaranAbout reads vendorlink_texts, so an edit
 * made here does not reach that window. Name the namespace in full where both headers are
 * included, since using directives for both would make the shared names ambiguous.
 */
#pragma once

// The vendor link's own Turkish texts (news, customer look-ups, release notes, about box).
namespace telvaran::vendortexts {

// A literal of its own, where vendorlink_texts refers to core_texts; a change to the core wording
// does not carry over to this one.
inline constexpr char16_t ErrorTitle[] = u"Hata";

// News check.
inline constexpr char16_t ClientTableNotOpened[] = u"İstemci tablosu açılamadı !";
inline constexpr char16_t ClientNotSaved[] = u"İstemci kaydı yapılamadı !";
inline constexpr char16_t ClientTableNotClosed[] = u"İstemci tablosu kapatılamadı !";
inline constexpr char16_t NewNewsFailed[] = u"Yeni haberler araştırılırken hata oluştu !";
inline constexpr char16_t OldNewsFailed[] = u"Eski haberler araştırılırken hata oluştu !";

// Reseller named by the sibling programs' support file.
inline constexpr char16_t VendorReSeller[] = u"Zent Bilgisayar";

// Release notes.
inline constexpr char16_t UpDatesCaption[] = u"Haberler";
inline constexpr char16_t UpDatesText[] = u"Zent uygulamalarında yapılan yenilik ve güncellemeleri listeler.";
inline constexpr char16_t ProjectAccountant[] = u"Zent Mali Müşavir Paket Programı";
inline constexpr char16_t ProjectCommercial[] = u"Zent Brimsel Ticari Paket Programı";
inline constexpr char16_t KindNew[] = u"Yenilik";
inline constexpr char16_t KindFix[] = u"Düzeltme";
// Same word as Date below, but named for the release notes' column, so the two can be worded
// independently.
inline constexpr char16_t ColumnDate[] = u"Tarih";
inline constexpr char16_t ColumnTitle[] = u"Açıklama";
inline constexpr char16_t ButtonClose[] = u"F9: Kapat";

// About box.
inline constexpr char16_t AboutCaption[] = u"Hakkında";
// "&" marks the Alt letter in a Qt tab caption: E, B and G for the three tabs.
inline constexpr char16_t TabContact[] = u"İl&etişim";
inline constexpr char16_t TabInfo[] = u"&Bilgi";
inline constexpr char16_t TabLog[] = u"&Günlük";
inline constexpr char16_t CategorySystem[] = u"Sistem";
inline constexpr char16_t CategoryUser[] = u"Kullanıcı";
inline constexpr char16_t RowIPAddress[] = u"IP Adresi:";
inline constexpr char16_t RowIEVersion[] = u"I.E. Sürümü:";
inline constexpr char16_t RowTerminalNo[] = u"Terminal No:";
inline constexpr char16_t RowTerminalName[] = u"Terminal Adı:";
inline constexpr char16_t RowWorkPath[] = u"Çalışma Yolu:";
inline constexpr char16_t RowRunningTime[] = u"Çalışma Süresi:";
inline constexpr char16_t RowTeamViewer[] = u"TeamViewer No:";
inline constexpr char16_t RowMemory[] = u"Hafıza Kullanımı:";
inline constexpr char16_t RowLicenseNo[] = u"Lisans No:";
inline constexpr char16_t RowReSeller[] = u"Bayi:";
inline constexpr char16_t LogDateTime[] = u"Tarih / Saat";
// Header for the log's text column; ColumnTitle has the same wording for the release notes.
inline constexpr char16_t LogDescription[] = u"Açıklama";
inline constexpr char16_t Version[] = u"Sürüm";
inline constexpr char16_t Date[] = u"Tarih";

// Units of the running time, largest first.
inline constexpr char16_t UnitYear[] = u"Yıl";
inline constexpr char16_t UnitMonth[] = u"Ay";
inline constexpr char16_t UnitDay[] = u"Gün";
inline constexpr char16_t UnitHour[] = u"Saat";
inline constexpr char16_t UnitMinute[] = u"Dakika";
inline constexpr char16_t UnitSecond[] = u"Saniye";

} // namespace telvaran::vendortexts
