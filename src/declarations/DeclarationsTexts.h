/*
 * Holds the fixed Turkish strings that the e-declaration code shows, grouped by the window or step
 * they belong to. The strings defined here are inline constexpr char16_t arrays, so source files
 * share one copy and a table such as kActions in FileManagerActions.cpp can keep a plain pointer
 * to them. The calling code turns an array into a QString with text() and, where the string has a
 * "|", fills it through FillPlaceholders. A mark added or dropped here therefore needs a matching
 * change where the values are passed. A few names are references to texts of other headers, whose
 * wording is changed there.
 */
#pragma once

#include "core/CoreTexts.h"
#include "govsites/GovSitesTexts.h"
#include "mail/MailTexts.h"

// Turkish texts of the e-declaration worker's own pieces: its keys, file names, packages and dialogs.
// The texts the declaration store shares with the other site commands are in govsites_texts.
namespace telvaran::declarations_texts {

// "|": the missing key names joined with ", ".
inline constexpr const auto& KeysMissing = core_texts::MissingValues;
// "|": the declaration file's path.
inline constexpr const auto& FileNotFound = core_texts::FileNotFound;
// Has no "|", unlike its neighbours: when making the name is what failed, there is no name to
// quote.
inline constexpr char16_t FileNameNotMade[] = u"Dosya adı oluşturulamadı !";
// "|": the package or copy that could not be written.
inline constexpr char16_t FileNotCopied[] = u"Dosya kopyalanamadı (|) !";
// The mark stands inside the brackets here and in PackageNotOpened, so a package a.zip reads
// "(a.zip) !". Keep one mark in each, or the user no longer learns which package is meant.
inline constexpr char16_t PackageNotMade[] = u"E-Beyanname paketi oluşturulamadı (|) !";
inline constexpr char16_t PackageNotOpened[] = u"E-Beyanname paketi açılamadı (|) !";
inline constexpr char16_t BdpCopied[] = u"Dosya, seçilen B.D.P. dizinine kopyalandı.";

// The selection of declarations for a package.
inline constexpr char16_t SelectFilesCaption[] = u"E-Beyanname Seçimi";
inline constexpr char16_t SelectFilesText[] = u"Lütfen gönderilmesini istediğiniz beyannameleri seçiniz.";
// The key name is only part of the caption. Nothing here binds F10, nor the F4 and F8 of the
// captions below, so a changed shortcut must be changed in this text as well as where the key is
// handled.
inline constexpr char16_t Cancel[] = u"F10: İptal";
inline constexpr char16_t Delete[] = u"F4: Sil";
// Speaks of one selected file, while DeleteDeclarationsQuestion speaks of several; the two cannot
// stand in for each other.
inline constexpr char16_t DeleteQuestion[] = u"Seçili dosya silinecek, emin misiniz ?";
inline constexpr char16_t ExportHtml[] = u"F8: Listele (HTML)";
// The caption without the key prefix of ExportHtml. kActions uses this one for GridExportToHTML,
// and ExportXml, ExportExcel and ExportText for its other exports, so rewording any of them also
// changes the file manager.
inline constexpr char16_t ExportHtmlItem[] = u"Listele (HTML)";
inline constexpr char16_t ExportXml[] = u"Listele (XML)";
inline constexpr char16_t ExportExcel[] = u"Listele (Excel)";
inline constexpr char16_t ExportText[] = u"Listele (Metin)";
inline constexpr char16_t FileCreated[] = u"Dosya oluşturuldu.";
// This and SelectNone are also the captions of GridSelectAll and GridUnSelectAll in kActions, so
// they have to make sense in both windows.
inline constexpr char16_t SelectAll[] = u"Tümünü Seç";
inline constexpr char16_t SelectNone[] = u"Tümünden Seçimi Kaldır";
// The three total labels end in a colon and carry no mark: the amount has to be shown beside them,
// as there is nothing in the text to fill.
inline constexpr char16_t PurchasesTotal[] = u"Alışlar Toplamı:";
inline constexpr char16_t SalesTotal[] = u"Satışlar Toplamı:";
inline constexpr char16_t AmountToPay[] = u"Ödenecek Tutar:";

// Column captions of the selection list.
inline constexpr char16_t ColumnSecim[] = u"Seçim";
inline constexpr char16_t ColumnBeyanname[] = u"Beyanname";
// Equal wording does not mean a shared constant: DetailsVergiNo also reads "Vergi No", and
// changing one leaves the other as it was.
inline constexpr char16_t ColumnVergiNo[] = u"Vergi No";
inline constexpr char16_t ColumnUnvan[] = u"Ünvan";
inline constexpr char16_t ColumnDonem[] = u"Dönem";
inline constexpr char16_t ColumnAciklama[] = u"Açıklama";
inline constexpr char16_t ColumnTutar[] = u"Tutar";
inline constexpr char16_t ColumnDosyaAdi[] = u"Dosya Adı";

// The preparation program's drive.
inline constexpr char16_t AskBdpCaption[] = u"B.D.P. Programına E-Beyanname Gönderimi";
inline constexpr char16_t AskBdpText[] = u"Lütfen B.D.P. programının bulunduğu sürücüyü seçiniz.";
// In a Qt caption "&" is not shown but makes the next letter the access key, here D. A visible
// ampersand would have to be written "&&".
inline constexpr char16_t AskBdpUnderScore[] = u"&Dosya Adının Sonunda _ (Alt-Çizgi) Kullanılsın Mı ?";

// The file manager's actions.
inline constexpr char16_t DeleteDeclarationsQuestion[] = u"Seçili e-beyanname dosyaları silinecek, emin misiniz ?";
inline constexpr char16_t DeleteTaxpayersQuestion[] = u"Seçili mükellef(ler) silinecek, emin misiniz ?";
// A question of its own, apart from DeleteTaxpayersQuestion, because removing a taxpayer and
// removing the stored files are two decisions; HintDeleteTaxpayers likewise calls the files
// optional ("istenirse").
inline constexpr char16_t DeleteTaxpayerFilesQuestion[] =
    u"Seçili mükelleflere ait e-beyanname dosyalarının silinmesini ister misiniz ?";
inline constexpr char16_t FileNotMade[] = u"Dosya oluşturulamadı !";
// The taxpayer import from the sibling program.
inline constexpr char16_t ChooseSiblingDrive[] = u"Lütfen Zent'nın bulunduğu sürücüyü seçiniz !";
inline constexpr char16_t FirmsImported[] = u"Mükellef (firma) bilgileri Zent'dan güncellendi...";
// "^1": updated, "^2": added.
inline constexpr char16_t FirmsImportedCounts[] = u"Güncellenen: ^1, Eklenen: ^2";
inline constexpr char16_t Warning[] = u"Uyarı";
// "|": the number of files refused.
inline constexpr char16_t FirmsRefused[] =
    u"| adet mükellef (firma) \"Vergi\" ya da \"T.C. Kimlik\" numarası olmadığı için kayıt edilmedi.";
// The tax plate's colour; the values are what the site run takes as "Renk".
inline constexpr char16_t AskColorCaption[] = u"Vergi Levhası Rengi";
inline constexpr char16_t AskColorText[] = u"Lütfen indirmek istediğiniz vergi levhası rengini seçiniz.";
// The four plain words double as values, so they must stay free of "&" and keep their exact
// spelling: "&Gri" would be a different value from "Gri".
inline constexpr char16_t ColorGrey[] = u"Gri";
inline constexpr char16_t ColorBlue[] = u"Mavi";
inline constexpr char16_t ColorGreen[] = u"Yeşil";
inline constexpr char16_t ColorRed[] = u"Kırmızı";
// The button forms differ from the plain words only by the access key. G, M, Y and K are all
// different, which a reworded colour should preserve so that each key still reaches one button.
inline constexpr char16_t ColorGreyButton[] = u"&Gri";
inline constexpr char16_t ColorBlueButton[] = u"&Mavi";
inline constexpr char16_t ColorGreenButton[] = u"&Yeşil";
inline constexpr char16_t ColorRedButton[] = u"&Kırmızı";
// The printer choice.
inline constexpr char16_t SelectPrinterCaption[] = u"Yazıcı Seçimi";
inline constexpr char16_t SelectPrinterLabel[] = u"&Yazıcı:";
inline constexpr char16_t SelectPrinterOk[] = u"F9: Seç";

// The taxpayer's details: the categories and the rows of the vertical grid.
inline constexpr char16_t CustomerDetailsCaption[] = u"Mükellef Ayrıntıları";
// The texts from here to DetailsBank are the category headings; the row captions start at
// DetailsFirmaKodu. Some rows, such as "Parola" or "Bölge Müdürlüğü", do not name their
// institution and are clear only under the right heading.
inline constexpr char16_t DetailsIdentity[] = u"Kimlik";
inline constexpr char16_t DetailsContact[] = u"İletişim";
inline constexpr char16_t DetailsTaxOffice[] = u"Vergi Dairesi";
inline constexpr char16_t DetailsInternetTaxOffice[] = u"Internet Vergi Dairesi";
inline constexpr char16_t DetailsSocialSecurity[] = u"Sosyal Güvenlik Kurumu (S.G.K.)";
inline constexpr char16_t DetailsEmploymentAgency[] = u"Türkiye İş Kurumu (İş-Kur)";
inline constexpr char16_t DetailsBank[] = u"Banka";
inline constexpr char16_t DetailsFirmaKodu[] = u"Firma Kodu";
inline constexpr char16_t DetailsVergiNo[] = u"Vergi No";
inline constexpr char16_t DetailsUnvan[] = u"İsim / Unvan";
inline constexpr char16_t DetailsAd[] = u"Ad";
inline constexpr char16_t DetailsSoyAd[] = u"SoyAd";
inline constexpr char16_t DetailsSirketTuru[] = u"Şirket Türü";
inline constexpr char16_t DetailsAktif[] = u"Aktif ?";
inline constexpr char16_t DetailsAdres1[] = u"Adres 1";
inline constexpr char16_t DetailsAdres2[] = u"Adres 2";
inline constexpr char16_t DetailsSemt[] = u"Semt";
inline constexpr char16_t DetailsKapiNo[] = u"Kapı No";
inline constexpr char16_t DetailsDaireNo[] = u"Daire No";
inline constexpr char16_t DetailsPostaKodu[] = u"P.K.";
inline constexpr char16_t DetailsIlce[] = u"İlçe";
inline constexpr char16_t DetailsIl[] = u"İl";
// The digits in this and the other numbered captions are plain text, not marks to be filled, and
// each numbered row has its own constant.
inline constexpr char16_t DetailsTelefon1[] = u"Telefon 1";
inline constexpr char16_t DetailsTelefon2[] = u"Telefon 2";
inline constexpr char16_t DetailsFaks1[] = u"Faks 1";
inline constexpr char16_t DetailsFaks2[] = u"Faks 2";
inline constexpr char16_t DetailsGSM1[] = u"GSM 1";
inline constexpr char16_t DetailsGSM2[] = u"GSM 2";
inline constexpr char16_t DetailsEPosta1[] = u"E-Posta 1";
inline constexpr char16_t DetailsEPosta2[] = u"E-Posta 2";
inline constexpr char16_t DetailsEPosta3[] = u"E-Posta 3";
inline constexpr char16_t DetailsEPosta4[] = u"E-Posta 4";
inline constexpr char16_t DetailsVDKodu[] = u"V.D. Kodu";
inline constexpr char16_t DetailsVDIli[] = u"V.D. İli";
inline constexpr char16_t DetailsKDVDonemi[] = u"K.D.V. Dönemi";
inline constexpr char16_t DetailsMuhDonemi[] = u"Muhtasar Dönemi";
inline constexpr char16_t DetailsKullaniciKodu[] = u"Kullanıcı Kodu";
// Both this and DetailsSifre mean "password" in Turkish, yet they are captions of two separate
// rows. Merging them would leave the user unable to tell the two apart.
inline constexpr char16_t DetailsParola[] = u"Parola";
inline constexpr char16_t DetailsSifre[] = u"Şifre";
inline constexpr char16_t DetailsSGKBolgeMd[] = u"Bölge Müdürlüğü";
inline constexpr char16_t DetailsSGKNo[] = u"S.G.K. No";
inline constexpr char16_t DetailsSGKIsYeriKodu[] = u"İşyeri Kodu";
inline constexpr char16_t DetailsSGKSistemSifresi[] = u"Sistem Şifresi";
inline constexpr char16_t DetailsSGKIsYeriSifresi[] = u"İşyeri Şifresi";
inline constexpr char16_t DetailsIsKurNo[] = u"İş-Kur No";
inline constexpr char16_t DetailsIsKurTCKimlikNo[] = u"T.C. Kimlik No";
inline constexpr char16_t DetailsIBAN[] = u"IBAN";

// The site run: the wait window while it logs in, lists and downloads; "|": the number of files.
inline constexpr char16_t LoggingIn[] = u"G.İ.B. web sitesi e-beyanname sayfasına giriş yapılıyor...";
inline constexpr char16_t BuildingFileList[] = u"Dosya listesi oluşturuluyor...";
// With 12 files the filled text reads "Bulunan dosya sayısı: 12".
inline constexpr char16_t FilesFound[] = u"Bulunan dosya sayısı: |";
// Bound by reference to the shared site text, so no second copy exists and a rewording in
// govsites_texts shows here too.
inline constexpr const auto& DownloadingFiles = govsites_texts::DownloadingFiles;
// "|": the package that the site's upload page did not take.
inline constexpr char16_t PackageNotSent[] = u"E-Beyanname paketi gönderilemedi (|) !";


// The file manager ("E-Beyanname Yönetici").
inline constexpr char16_t FileManagerCaption[] = u"E-Beyanname Yönetici";
inline constexpr char16_t FileManagerText[] =
    u"E-Beyanname görüntüleme, silme, yazdırma, yedekleme ve indirme işlemlerini yönetir.";
inline constexpr char16_t SelectAccountantFirst[] = u"Lütfen serbest muhasebeci / mali müşavir seçiniz !";
// The access keys of the labels down to LabelTarih are M, V, K, a, D, e, L and h, all different. A
// new label needs a letter outside this set, and outside those of the tabs, to be reachable by one
// key press.
inline constexpr char16_t LabelMaliMusavir[] = u"&Mali Müşavir:";
inline constexpr char16_t LabelVergiNo[] = u"&Vergi No:";
inline constexpr char16_t LabelTCKimlikNo[] = u"T.C. &Kimlik No:";
inline constexpr char16_t LabelKaynak[] = u"K&aynak:";
inline constexpr char16_t LabelDurum[] = u"&Durum:";
inline constexpr char16_t LabelBeyanname[] = u"B&eyanname:";
inline constexpr char16_t LabelListeleIndir[] = u"&Listele/İndir:";
inline constexpr char16_t LabelTarih[] = u"Tari&h:";
inline constexpr char16_t LabelBaslangic[] = u"Başlangıç:";
inline constexpr char16_t LabelBitis[] = u"Bitiş:";
// The "&" stands inside the word, so a search of the sources for the caption as it appears on
// screen does not find this line.
inline constexpr char16_t TabDeclarations[] = u"E-Beya&nnameler";
inline constexpr char16_t TabTaxpayers[] = u"&Mükellefler";
inline constexpr char16_t KaynakNormal[] = u"Normal";
inline constexpr char16_t KaynakArsiv[] = u"Arşiv";
inline constexpr char16_t DurumHatalilar[] = u"Hatalılar";
inline constexpr char16_t DurumOnayBekleyenler[] = u"Onay Bekleyenler";
inline constexpr char16_t DurumOnaylananlar[] = u"Onaylananlar";
inline constexpr char16_t DurumIptalEdilenler[] = u"İptal Edilenler";
// The three list choices stand in the same order as TStoreFilter::Kinds: declarations, accruals,
// all. Keep both in step if a choice is added.
inline constexpr char16_t ListDeclarations[] = u"Beyannameler";
inline constexpr char16_t ListAccruals[] = u"Tahakkuklar";
inline constexpr char16_t ListAll[] = u"Tümü";
// The two meanings a date range can have: the upload day, as in UploadFrom and UploadTo of
// TStoreFilter, or the taxation period, as in PeriodFrom and PeriodTo.
inline constexpr char16_t TarihUpload[] = u"Yükleme Tarih Aralığı";
inline constexpr char16_t TarihPeriod[] = u"Vergilendirme Dönemi";
inline constexpr char16_t TaxPlateItem[] = u"VL: Vergi Levhası";

// Kinds of stored documents: picture texts and hints.
inline constexpr char16_t KindDeclaration[] = u"Beyanname";
inline constexpr char16_t KindDeclarationCorrection[] = u"Beyanname (Düzeltme)";
inline constexpr char16_t KindAccrual[] = u"Tahakkuk";
inline constexpr char16_t KindAccrualCorrection[] = u"Tahakkuk (Düzeltme)";
// The plates run grey, red, blue, green, whereas the colour choices above run grey, blue, green,
// red. Pair them by name; the same position in both groups gives different colours.
inline constexpr char16_t KindPlateGrey[] = u"Vergi Levhası (Gri)";
inline constexpr char16_t KindPlateRed[] = u"Vergi Levhası (Kırmızı)";
inline constexpr char16_t KindPlateBlue[] = u"Vergi Levhası (Mavi)";
inline constexpr char16_t KindPlateGreen[] = u"Vergi Levhası (Yeşil)";

// Columns of the file manager's lists.
inline constexpr char16_t ColumnIsimUnvan[] = u"İsim / Unvan";
inline constexpr char16_t ColumnYuklemeTarihi[] = u"Yükleme Tarihi";
inline constexpr char16_t ColumnTur[] = u"Tür";
inline constexpr char16_t ColumnEPostaVar[] = u"E-Postası Var ?";
// This and EPostaYok answer the question asked by the ColumnEPostaVar caption, so the three must
// be reworded together.
inline constexpr char16_t EPostaVar[] = u"Var";
inline constexpr char16_t EPostaYok[] = u"Yok";
inline constexpr char16_t RecordCount[] = u"Kayıt sayısı: |";
// The declarations grid's header menu.
inline constexpr char16_t GroupByColumn[] = u"Bu sütuna göre &grupla";
inline constexpr char16_t GroupNone[] = u"Gruplamayı &kaldır";

// The file manager's actions: captions, and hints that follow the visible list ("|": the export's
// extension).
inline constexpr char16_t ActionReQuery[] = u"Alt.F2: Araştır";
// Concerns the selected taxpayer, which is why ActionEnabled allows it only on the taxpayers tab
// and only when that list has rows.
inline constexpr char16_t ActionReQuery2[] = u"Seçili Mükellef İçin Araştır";
inline constexpr char16_t ActionSynchronize[] = u"Mükellef (Firma) Bilgilerini Zent - DOS'tan Güncelle";
inline constexpr char16_t ActionSynchronize2[] = u"Mükellef (Firma) Bilgilerini Zent - WinBrimsel'ten Güncelle";
inline constexpr char16_t ActionDetails[] = u"Seçili Mükellefe İlişkin Ayrıntılı Bilgileri Görüntüle...";
inline constexpr char16_t ActionOpen[] = u"Alt.F3: Aç";
inline constexpr char16_t ActionDelete[] = u"Alt.F4: Sil";
inline constexpr char16_t ActionPrint[] = u"Alt.F5: Yazdır";
inline constexpr char16_t ActionZip[] = u"Alt.F6: Yedekle";
inline constexpr char16_t ActionDownLoad[] = u"Alt.F7: İndir";
inline constexpr char16_t ActionSendEMail[] = u"Alt.F8: Gönder";
// The hints from here on come in pairs, one for each tab, and ActionHint picks by the visible
// list. A hint for a further action needs both forms and a case there.
inline constexpr char16_t HintOpenDeclarations[] = u"Seçili e-beyanname dosyasını açar.";
inline constexpr char16_t HintDeleteDeclarations[] = u"Seçili e-beyanname dosyalarını siler.";
inline constexpr char16_t HintZipDeclarations[] = u"Seçili e-beyanname dosyalarını yedekler.";
// ActionHint fills this and HintExportTaxpayers in the same way, with the one extension from
// ListExportExtension, so both need exactly one "|".
inline constexpr char16_t HintExportDeclarations[] = u"E-Beyanname dosyalarının listesini | dosya biçiminde hazırlar.";
// On the taxpayers tab the open action is described as opening the taxpayer's folder, not a single
// document.
inline constexpr char16_t HintOpenTaxpayers[] = u"Seçili mükellefin e-beyanname dizinini açar.";
inline constexpr char16_t HintDeleteTaxpayers[] =
    u"Seçili mükellefleri ve (istenirse) e-beyanname dosyalarını siler.";
inline constexpr char16_t HintZipTaxpayers[] = u"Seçili mükelleflerin e-beyanname dosyalarını yedekler.";
inline constexpr char16_t HintExportTaxpayers[] = u"Mükelleflerin listesini | dosya biçiminde hazırlar.";

} // namespace telvaran::declarations_texts
