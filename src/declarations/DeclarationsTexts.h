#pragma once

#include "core/CoreTexts.h"
#include "govsites/GovSitesTexts.h"

// Turkish texts of the e-declaration worker's own pieces: its keys, file names, packages and dialogs.
// The texts the declaration store shares with the other site commands are in govsites_texts.
namespace telvaran::declarations_texts {

// "|": the missing key names joined with ", ".
inline constexpr const auto& KeysMissing = core_texts::MissingValues;
// "|": the declaration file's path.
inline constexpr const auto& FileNotFound = core_texts::FileNotFound;
inline constexpr char16_t FileNameNotMade[] = u"Dosya adı oluşturulamadı !";
// "|": the package or copy that could not be written.
inline constexpr char16_t FileNotCopied[] = u"Dosya kopyalanamadı (|) !";
inline constexpr char16_t PackageNotMade[] = u"E-Beyanname paketi oluşturulamadı (|) !";
inline constexpr char16_t PackageNotOpened[] = u"E-Beyanname paketi açılamadı (|) !";
inline constexpr char16_t BdpCopied[] = u"Dosya, seçilen B.D.P. dizinine kopyalandı.";

// The selection of declarations for a package.
inline constexpr char16_t SelectFilesCaption[] = u"E-Beyanname Seçimi";
inline constexpr char16_t SelectFilesText[] = u"Lütfen gönderilmesini istediğiniz beyannameleri seçiniz.";
inline constexpr char16_t Send[] = u"F9: Gönder";
inline constexpr char16_t Cancel[] = u"F10: İptal";
inline constexpr char16_t Delete[] = u"F4: Sil";
inline constexpr char16_t DeleteQuestion[] = u"Seçili dosya silinecek, emin misiniz ?";
inline constexpr char16_t ExportHtml[] = u"F8: Listele (HTML)";
inline constexpr char16_t ExportHtmlItem[] = u"Listele (HTML)";
inline constexpr char16_t ExportXml[] = u"Listele (XML)";
inline constexpr char16_t ExportExcel[] = u"Listele (Excel)";
inline constexpr char16_t ExportText[] = u"Listele (Metin)";
inline constexpr char16_t FileCreated[] = u"Dosya oluşturuldu.";
inline constexpr char16_t SelectAll[] = u"Tümünü Seç";
inline constexpr char16_t SelectNone[] = u"Tümünden Seçimi Kaldır";
inline constexpr char16_t PurchasesTotal[] = u"Alışlar Toplamı:";
inline constexpr char16_t SalesTotal[] = u"Satışlar Toplamı:";
inline constexpr char16_t AmountToPay[] = u"Ödenecek Tutar:";

// Column captions of the selection list.
inline constexpr char16_t ColumnSecim[] = u"Seçim";
inline constexpr char16_t ColumnBeyanname[] = u"Beyanname";
inline constexpr char16_t ColumnVergiNo[] = u"Vergi No";
inline constexpr char16_t ColumnUnvan[] = u"Ünvan";
inline constexpr char16_t ColumnDonem[] = u"Dönem";
inline constexpr char16_t ColumnAciklama[] = u"Açıklama";
inline constexpr char16_t ColumnTutar[] = u"Tutar";
inline constexpr char16_t ColumnDosyaAdi[] = u"Dosya Adı";

// The preparation program's drive.
inline constexpr char16_t AskBdpCaption[] = u"B.D.P. Programına E-Beyanname Gönderimi";
inline constexpr char16_t AskBdpText[] = u"Lütfen B.D.P. programının bulunduğu sürücüyü seçiniz.";
inline constexpr char16_t AskBdpUnderScore[] = u"&Dosya Adının Sonunda _ (Alt-Çizgi) Kullanılsın Mı ?";
inline constexpr char16_t Ok[] = u"F9: Tamam";

// The site run: the wait window while it logs in, lists and downloads; "|": the number of files.
inline constexpr char16_t LoggingIn[] = u"G.İ.B. web sitesi e-beyanname sayfasına giriş yapılıyor...";
inline constexpr char16_t BuildingFileList[] = u"Dosya listesi oluşturuluyor...";
inline constexpr char16_t FilesFound[] = u"Bulunan dosya sayısı: |";
inline constexpr const auto& DownloadingFiles = govsites_texts::DownloadingFiles;
// "|": the package that the site's upload page did not take.
inline constexpr char16_t PackageNotSent[] = u"E-Beyanname paketi gönderilemedi (|) !";

} // namespace telvaran::declarations_texts
