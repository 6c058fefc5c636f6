#pragma once

// Turkish texts of the government-site scripts and the browser they drive.
namespace telvaran::govsites_texts {

// Balloon when the run's browser cannot be started.
inline constexpr char16_t BrowserNotOpened[] = u"Internet Explorer açılamadı !";
inline constexpr char16_t FormNotSelected[] = u"Form ataması yapılamadı !";
// "|": the caption of the value (the command key or label it came from).
inline constexpr char16_t FieldNotSet[] = u"| sahasına değer ataması yapılamadı !";

// The input of a result list that leads to the next page, and the wait window while it loads.
inline constexpr char16_t NextPageTitle[] = u"Sonraki Sayfa";
inline constexpr char16_t GoingToNextPage[] = u"Sonraki sayfaya geçiliyor...";

// The security-code prompt.
inline constexpr char16_t AskCaptchaTitle[] = u"Güvenlik Kodunu Giriniz";
inline constexpr char16_t AskCaptchaText[] = u"Lütfen resimde görülen güvenlik kodunu altta bulunan sahaya giriniz.";
inline constexpr char16_t ReloadCaptcha[] = u"Yenile";
inline constexpr char16_t ReloadCaptchaHint[] = u"Güvenlik kodu resmini yeniler (F5).";

// The declaration store and its document fetches. "|": the folder, or the document's path.
inline constexpr char16_t FolderNotMade[] = u"Dizin oluşturulamadı (|) !";
inline constexpr char16_t NotPdf[] = u"| dosyası .PDF biçiminde değil, kayıt edilmedi !";
inline constexpr char16_t NotDownloaded[] = u"| dosyası indirilemedi !";
inline constexpr char16_t NotWritten[] = u"| dosyası kayıt edilemedi !";

// Wait-window texts of the social-security and employment-agency pages.
inline constexpr char16_t SSKSitesiWait[] = u"S.S.K. web sitesine giriş yapılıyor...";
inline constexpr char16_t SSKHizmetBildirimiWait[] = u"S.S.K. web sitesi hizmet bildirimi sayfasına giriş yapılıyor...";
inline constexpr char16_t SGKSitesiWait[] = u"S.G.K. web sitesine giriş yapılıyor...";
inline constexpr char16_t SGKEBorcuYokturWait[] = u"S.G.K. web sitesi EBorcuYoktur sayfasına giriş yapılıyor...";
inline constexpr char16_t SGKYenidenYapilandirmaWait[] = u"S.G.K. web sitesi yeniden yapılandırma sayfasına giriş yapılıyor...";
inline constexpr char16_t SGKViziteWait[] = u"S.G.K. web sitesi vizite sayfasına giriş yapılıyor...";
inline constexpr char16_t SGKCalisamazlikWait[] = u"S.G.K. web sitesi çalışamazlık sayfasına giriş yapılıyor...";
inline constexpr char16_t SGKIsKazasiBildirWait[] = u"S.G.K. web sitesi iş kazası bildirim sayfasına giriş yapılıyor...";
inline constexpr char16_t SGKIseGirisWait[] = u"S.G.K. web sitesi işe giriş sayfasına giriş yapılıyor...";
inline constexpr char16_t SGKIstenAyrilmaWait[] = u"S.G.K. web sitesi işten ayrılma sayfasına giriş yapılıyor...";
inline constexpr char16_t IsKurSitesiWait[] = u"İşKur web sitesine giriş yapılıyor...";
// The first-hiring notification page says so.
inline constexpr char16_t FirstHiringHeading[] = u"SİGORTALI İLK İŞE GİRİŞ BİLDİRGESİ";
// The site's host is not set in Telvaran.Conf.
inline constexpr char16_t SiteAddressNotSet[] = u"Web sitesinin adresi ayarlarda tanımlı değil !";
// The EBorcuYoktur login page could not be written.
inline constexpr char16_t LoginPageNotWritten[] = u"Giriş sayfası geçici klasöre yazılamadı !";
// The internet tax office commands: the wait window while each page opens.
inline constexpr char16_t IvdLogin[] = u"Internet Vergi Dairesi web sitesine giriş yapılıyor...";
inline constexpr char16_t IvdContract[] = u"Internet Vergi Dairesi web sitesi sözleşme sayfasına giriş yapılıyor...";
inline constexpr char16_t IvdPos[] = u"Internet Vergi Dairesi web sitesi POS sorgulama sayfasına giriş yapılıyor...";
inline constexpr char16_t IvdTaxPlates[] =
    u"Internet Vergi Dairesi web sitesi Vergi Levhası sorgulama sayfasına giriş yapılıyor...";
inline constexpr char16_t IvdTaxpayerNotification[] =
    u"Internet Vergi Dairesi web sitesi Mükellef Bilgileri Bildirim sayfasına giriş yapılıyor...";
inline constexpr char16_t IvdAddressFinder[] =
    u"Internet Vergi Dairesi web sitesi Adres Sorgulama sayfasına giriş yapılıyor...";
inline constexpr char16_t DownloadingFiles[] = u"Dosyalar indiriliyor...";
// The menu cell of the taxpayer's own notification page, and what the user is told without it.
inline constexpr char16_t IvdNotificationMenu[] = u"Mükellef Bilgileri Bildirimi";
inline constexpr char16_t IvdNotificationMissing[] =
    u"Internet Vergi Dairesi sitesinde 'Mükellef Bilgileri Bildirimi' adlı sayfa bulunamadı. "
    u"Konuyla ilgili olarak 'Gelir İdaresi Başkanlığı' ya da 'Serbest Muhasebeci Mali Müşavir''iniz ile görüşünüz.";
// The cell before the taxpayer's name on the tax-plate list.
inline constexpr char16_t IvdNameCaption[] = u"Ad Soyad / Ünvan";

} // namespace telvaran::govsites_texts
