/*
 * Supplies the user-visible Turkish wording of the vendor link as compile-time UTF-16 arrays, with
 * no logic of its own. The About window, for one, passes them through text() where it builds its
 * tabs, rows and buttons. Because the constants are inline, source files that include the header
 * share one object per text. Two characters in the strings carry meaning: "|" marks the place of a
 * name or path, and "&" stands before a shortcut letter, so both must survive a rewording. Several
 * messages come as a short title and a longer explanation meant to be read together.
 */
#pragma once

#include "core/CoreTexts.h"

// The vendor link's own Turkish texts (news, customer look-ups, release notes, about box, updates,
// system information, support e-mail), each written once.
namespace telvaran::vendorlink_texts {

// A reference, not a copy: the wording is edited in core_texts and follows here by itself. "const
// auto&" keeps the array type, length included, where plain auto would decay it to a pointer.
inline constexpr const auto& ErrorTitle = core_texts::ErrorTitle;
// "F9" is plain wording here. Qt derives shortcuts from "&", so this caption binds no key and the
// window that shows it has to handle F9 itself.
inline constexpr char16_t ButtonClose[] = u"F9: Kapat";
// Carries no colon because its users add their own punctuation: the About heading appends ": " and
// the build time after it.
inline constexpr char16_t Date[] = u"Tarih";
// Serves as the second column's header in the About window's log table.
inline constexpr char16_t Description[] = u"Açıklama";

// News check.
inline constexpr char16_t ClientTableNotOpened[] = u"İstemci tablosu açılamadı !";
// Opening, saving and closing the client table each have a message of their own, so the wording
// tells which step failed.
inline constexpr char16_t ClientNotSaved[] = u"İstemci kaydı yapılamadı !";
inline constexpr char16_t ClientTableNotClosed[] = u"İstemci tablosu kapatılamadı !";
// New and old news are worded apart from each other, so a failed search tells the user which of
// the two lists is affected.
inline constexpr char16_t NewNewsFailed[] = u"Yeni haberler araştırılırken hata oluştu !";
inline constexpr char16_t OldNewsFailed[] = u"Eski haberler araştırılırken hata oluştu !";

// Reseller named by the sibling programs' support file.
inline constexpr char16_t VendorReSeller[] = u"Zent Bilgisayar";

// Release notes.
inline constexpr char16_t UpDatesCaption[] = u"Haberler";
// "UpDates" names belong to the release notes and "Updates" names to the update window further
// down. UpDatesCaption and UpdatesCaption differ only in the case of one letter, so a mix-up
// compiles and shows the wrong window title.
inline constexpr char16_t UpDatesText[] = u"Zent uygulamalarında yapılan yenilik ve güncellemeleri listeler.";
inline constexpr char16_t ProjectAccountant[] = u"Zent Mali Müşavir Paket Programı";
inline constexpr char16_t ProjectCommercial[] = u"Zent Brimsel Ticari Paket Programı";
// The two kinds a release note can be shown as: a novelty or a correction.
inline constexpr char16_t KindNew[] = u"Yenilik";
inline constexpr char16_t KindFix[] = u"Düzeltme";

// About box.
inline constexpr char16_t AboutCaption[] = u"Hakkında";
// The letter after "&" becomes the tab's Alt shortcut once the About window hands the text to
// QTabWidget: E here, B for TabInfo and G for TabLog. A reworded caption needs a letter that the
// other two tabs do not use.
inline constexpr char16_t TabContact[] = u"İl&etişim";
inline constexpr char16_t TabInfo[] = u"&Bilgi";
inline constexpr char16_t TabLog[] = u"&Günlük";
// Category titles of the About window's property tree. Its caption lookup compares the rows below
// a category, not the title itself.
inline constexpr char16_t CategorySystem[] = u"Sistem";
inline constexpr char16_t CategoryUser[] = u"Kullanıcı";
// The row captions double as lookup keys: TDialogTelvaranAbout::PropertyValue finds a value by
// comparing the whole caption, colon included. Asking for "IP Adresi" without the colon finds
// nothing, so callers should pass the constant and not retype the words.
inline constexpr char16_t RowIPAddress[] = u"IP Adresi:";
inline constexpr char16_t RowIEVersion[] = u"I.E. Sürümü:";
inline constexpr char16_t RowTerminalNo[] = u"Terminal No:";
inline constexpr char16_t RowTerminalName[] = u"Terminal Adı:";
inline constexpr char16_t RowWorkPath[] = u"Çalışma Yolu:";
// The value beside this caption changes while the About window is open, as does the one beside
// RowMemory; the window keeps hold of both rows and rewrites just their second column.
inline constexpr char16_t RowRunningTime[] = u"Çalışma Süresi:";
inline constexpr char16_t RowTeamViewer[] = u"TeamViewer No:";
inline constexpr char16_t RowMemory[] = u"Hafıza Kullanımı:";
inline constexpr char16_t RowLicenseNo[] = u"Lisans No:";
inline constexpr char16_t RowReSeller[] = u"Bayi:";
inline constexpr char16_t LogDateTime[] = u"Tarih / Saat";
// Without a colon, like Date: the About heading joins them as "Sürüm: <version> - Tarih: <time>".
inline constexpr char16_t Version[] = u"Sürüm";

// Units of the running time, largest first.
inline constexpr char16_t UnitYear[] = u"Yıl";
// One form per unit is enough, since a Turkish noun stays singular after a number: "1 Gün" and "3
// Gün" use the same word.
inline constexpr char16_t UnitMonth[] = u"Ay";
inline constexpr char16_t UnitDay[] = u"Gün";
inline constexpr char16_t UnitHour[] = u"Saat";
inline constexpr char16_t UnitMinute[] = u"Dakika";
inline constexpr char16_t UnitSecond[] = u"Saniye";


// Update window.
inline constexpr char16_t UpdatesCaption[] = u"Güncellemeler";
inline constexpr char16_t UpdatesHeaderText[] = u"Güncellemelerin indirilip kurulmasını sağlar.";
// Tells the user that another machine on the network is updating at the moment, so this is a
// reason to wait and not a failure of the update itself.
inline constexpr char16_t UpdatesBusyElsewhere[] = u"Ağınızdaki başka bir sistem şu an güncelleme yapıyor !";
inline constexpr char16_t UpdatesChecking[] = u"Güncellemeler denetlenirken lütfen bekleyiniz...";
// The angle brackets are part of the shown text and set it apart from a real entry. It must be
// shown as plain text or escaped, because rich text would take the whole phrase for a tag and
// display nothing.
inline constexpr char16_t UpdatesNone[] = u"<Yeni Güncelleme Yok>";
// Stands in for missing notes; its angle brackets need the same plain-text treatment as those of
// UpdatesNone.
inline constexpr char16_t UpdatesNoNotes[] = u"<Açıklama Yok>";
inline constexpr char16_t UpdatesColumnApplication[] = u"Uygulama";
inline constexpr char16_t UpdatesColumnTarget[] = u"Hedef";
inline constexpr char16_t UpdatesColumnProgress[] = u"Durum";
inline constexpr char16_t UpdatesColumnNotes[] = u"Neler Değişti Ya Da Eklendi ?";
// K is the shortcut letter. The dots at the end are part of the caption.
inline constexpr char16_t UpdatesButtonDownload[] = u"İndir ve &Kur...";
inline constexpr char16_t UpdatesButtonDownloadHint[] =
    u"Seçili güncellemelerin indirilip kurulumasını sağlar.";
// Answers an attempt to install with no module ticked; one selected module is enough.
inline constexpr char16_t UpdatesSelectOne[] = u"En az bir modül seçili olmalıdır !";
inline constexpr char16_t UpdatesDoneTitle[] = u"Güncelleme işlemi başarıyla tamamlandı.";
// Asks for a restart because unpacking moves files in use aside and puts new ones in their place:
// a program that is already running goes on with the old file until it is started again.
inline constexpr char16_t UpdatesDoneText[] =
    u"Değişikliklerin geçerli olması için lütfen Zent programlarından çıkıp yeniden çalıştırınız.";
// Shown after the package name when an entry would land outside its target folder.
inline constexpr char16_t UpdatesUnsafePackage[] =
    u"Güncelleme paketi güvenli olmayan dosya adları içeriyor, kurulmadı: |";
// "|" is the package's name.
inline constexpr char16_t UpdatesUnknownModule[] =
    u"Güncelleme paketinin kurulacağı klasör bilinmiyor, kurulmadı: |";
// Kept apart from UpdatesSignatureInvalid, though VerifyPackageSignature answers both cases with
// the same false. To show this text, the caller has to notice the absent signature itself, before
// or beside that check.
inline constexpr char16_t UpdatesSignatureMissing[] = u"Güncelleme paketinin imzası bulunamadı, kurulmadı: |";
// Covers a signature that is present but does not verify, which includes one that is not
// kUpdateSignatureSize bytes long.
inline constexpr char16_t UpdatesSignatureInvalid[] = u"Güncelleme paketinin imzası geçersiz, kurulmadı: |";
// Fits the case where DecodeUpdateKey returns nullopt: a key is set but does not decode to 32
// bytes. A key that is not set at all is a different case with its own log text,
// UpdatesUnsignedInstalled. The file and setting names are spelled out in the wording, so renaming
// either means editing both texts.
inline constexpr char16_t UpdatesKeyInvalid[] =
    u"Güncelleme imza anahtarı (Telvaran.Conf, UpdateKey) geçersiz, paket kurulmadı: |";
// One text for both bounds of UnpackLimits, the unpacked bytes and the number of entries, because
// UnpackResult::TooLarge does not say which was passed. With Entries at 100, a package of 101
// entries is turned away with this wording, as is one whose recorded sizes add up to more than
// Bytes.
inline constexpr char16_t UpdatesUnpackedTooLarge[] =
    u"Güncelleme paketi açıldığında izin verilen boyutu ya da dosya sayısını aşıyor, kurulmadı: |";
// "|" is the file's name on the server.
inline constexpr char16_t UpdatesFileTooLarge[] =
    u"Güncelleme sunucusundaki dosya izin verilen boyutu aşıyor, alınmadı: |";
// Has no "|": it concerns the server's listing as a whole, so there is no single file to name.
inline constexpr char16_t UpdatesListingTooLarge[] =
    u"Güncelleme sunucusunun dosya listesi izin verilen boyutu aşıyor !";
// Local log: a package installed while no signing key is set ("|" is its name).
inline constexpr char16_t UpdatesUnsignedInstalled[] =
    u"İmzasız güncelleme paketi kuruldu (Telvaran.Conf'ta UpdateKey yok): |";

// Module descriptions.
inline constexpr const auto& ModuleHbr = core_texts::ApplicationTitle; // this program
// The constant's suffix identifies the module in code, while the text is what the user reads; the
// wording can change without touching the code that picks the constant.
inline constexpr char16_t ModuleBil[] = u"Bilanço Usulü Muhasebe";
inline constexpr char16_t ModuleIsl[] = u"İşletme Defteri";
inline constexpr char16_t ModulePer[] = u"Personel Ücret Bordrosu";
inline constexpr char16_t ModuleSab[] = u"Sabit Kıymet / Demirbaş / Amortisman / Zimmet";
inline constexpr char16_t ModuleBYo[] = u"S.M.M.M. Büro Yönetimi";
// The ending matters: this module and the next share the words "Ticari Paket Program - Brimsel",
// and without "(DOS)" and "2012" the two would look alike in a list.
inline constexpr char16_t ModuleBri[] = u"Ticari Paket Program - Brimsel (DOS)";
inline constexpr char16_t ModuleBriSQL[] = u"Ticari Paket Program - Brimsel 2012";

// System information.
inline constexpr char16_t SysInfoCaption[] = u"Sistem Bilgisi";
// This and the following four texts follow the job in order: collecting, packing into a ZIP,
// connecting, sending, done. Showing them out of order would misreport how far the work has come.
inline constexpr char16_t SysInfoCollecting[] = u"Sistem bilgisi toplanıyor...";
inline constexpr char16_t SysInfoPacking[] = u"ZIP dosya oluşturuluyor...";
inline constexpr char16_t SysInfoConnecting[] = u"Sunucuya bağlantı kuruluyor...";
inline constexpr char16_t SysInfoSending[] = u"Sistem bilgisi gönderiliyor...";
inline constexpr char16_t SysInfoDone[] = u"Tamamlandı.";
// "|" is the tool's name.
inline constexpr char16_t SysInfoToolMissing[] = u"| uygulaması bulunamadı !";

// Support e-mail.
inline constexpr char16_t SupportMailCaption[] = u"Zent'ya E-Posta Gönder";
inline constexpr char16_t SupportMailText[] = u"Soru ve sorunlarınızla ilgili olarak Zent'ya e-posta gönderilmesini sağlar.";
inline constexpr char16_t SupportMailGroupCompany[] = u"Unvan";
inline constexpr char16_t SupportMailGroupContact[] = u"İletişim";
inline constexpr char16_t SupportMailGroupMessage[] = u"İleti";
inline constexpr char16_t SupportMailGroupCustomer[] = u"Lisans";
// The shortcut letters of this form's labels are chosen to differ: U, 1, 2, G, S, E, P, K, A, R,
// L, T, Y, B and C. That is why the paired fields mark different characters, as in "&GSM (1):" and
// "G&SM (2):". A changed or added label needs a letter outside this set, or the shortcut becomes
// ambiguous.
inline constexpr char16_t SupportMailLabelCompany[] = u"&Unvan:";
inline constexpr char16_t SupportMailLabelPhone1[] = u"Telefon (&1):";
inline constexpr char16_t SupportMailLabelPhone2[] = u"Telefon (&2):";
inline constexpr char16_t SupportMailLabelGSM1[] = u"&GSM (1):";
inline constexpr char16_t SupportMailLabelGSM2[] = u"G&SM (2):";
inline constexpr char16_t SupportMailLabelEMail1[] = u"&E-Posta (1):";
inline constexpr char16_t SupportMailLabelEMail2[] = u"E-&Posta (2):";
inline constexpr char16_t SupportMailLabelSubject[] = u"&Konu:";
inline constexpr char16_t SupportMailLabelDescription[] = u"&Açıklama:";
inline constexpr char16_t SupportMailLabelAttachments[] = u"Ekle&r:";
inline constexpr char16_t SupportMailLabelLicenseNo[] = u"&Lisans No:";
inline constexpr char16_t SupportMailLabelTerminalNo[] = u"&Terminal No:";
inline constexpr char16_t SupportMailLabelTeamViewerId[] = u"Uzaktan &Yardım No:";
inline constexpr char16_t SupportMailLabelReSeller[] = u"&Bayi:";
inline constexpr char16_t SupportMailLabelRecipient[] = u"Alı&cı:";
inline constexpr char16_t SupportMailRemoveHint[] = u"Seçili dosyayı ekler listesinden çıkarır.";
inline constexpr char16_t SupportMailHintCompany[] = u"Şirket, unvan ya da ad ve soyad giriniz.";
// One hint for both landline fields, as the next two are for both mobile and both e-mail fields,
// so the wording must not mention a field's number.
inline constexpr char16_t SupportMailHintPhone[] = u"Sabit telefon numaranızı giriniz.";
inline constexpr char16_t SupportMailHintGSM[] = u"Taşınabilir telefon numaranızı giriniz.";
inline constexpr char16_t SupportMailHintEMail[] = u"E-Posta adresinizi giriniz.";
inline constexpr char16_t SupportMailHintSubject[] = u"E-Posta konusunu giriniz.";
inline constexpr char16_t SupportMailHintDescription[] = u"Soru ve sorunlarınızı açıklayınız.";
// Describes dropping files onto the list, so it holds only as long as the list accepts drag and
// drop.
inline constexpr char16_t SupportMailHintAttachments[] =
    u"Eklemek istediğiniz dosyaları bu listeye sürükleyip bırakınız.";
inline constexpr char16_t SupportMailReading[] = u"Sunucudan bilgileriniz okunurken lütfen bekleyiniz...";
inline constexpr char16_t SupportMailSending[] = u"E-Posta gönderiliyor...";
// Shown as a subject line, so it also reaches the recipient of the mail and not just the user of
// the form.
inline constexpr char16_t SupportMailDefaultSubject[] = u"Zent Bilgisayar - Yardım";
// "|" is the file's path.
inline constexpr char16_t SupportMailFileNotFound[] = u"Dosya bulunamadı (|) !";
// Our own: a template that exists but cannot be read; "|" is its path.
inline constexpr char16_t SupportMailFileUnreadable[] = u"Dosya okunamadı (|) !";
// Title to SupportMailNoEMailText. One address in either of the two e-mail fields is enough, as
// the longer text says: a reply needs somewhere to go.
inline constexpr char16_t SupportMailNoEMailTitle[] = u"E-Posta sahası boş geçilemez !";
inline constexpr char16_t SupportMailNoEMailText[] =
    u"Size yanıt verebilmemiz için lütfen en az bir e-posta adresi giriniz.";
// Our own: the title over a send that failed (the mail layer's reason is the text) and what keeps
// it from starting.
inline constexpr char16_t SupportMailFailed[] = u"E-Posta gönderilemedi !";
// Names the file and section to fill in, so the wording must follow if the SupportMail section is
// renamed. SupportMailNoRecipient goes one level deeper and names the SupportAddress setting as
// well.
inline constexpr char16_t SupportMailNoServer[] = u"E-Posta sunucusu ayarlarda tanımlanmamış (Telvaran.Conf, SupportMail).";
inline constexpr char16_t SupportMailNoRecipient[] =
    u"Alıcı adresi ayarlarda tanımlanmamış (Telvaran.Conf, SupportMail, SupportAddress).";

// Chat file transfers (our own; "|" is the file's name or path).
inline constexpr char16_t ChatTransferNoServer[] = u"Dosya aktarım sunucusuna bağlanılamadı; bekleyen dosyalar bir sonraki aktarımla birlikte aktarılacak !";
// Upload and download failures differ in a single word, "gönderilemedi" against "alınamadı", which
// tells the user the direction of the transfer that failed.
inline constexpr char16_t ChatUploadFailed[] = u"Dosya gönderilemedi (|) !";
inline constexpr char16_t ChatDownloadFailed[] = u"Dosya alınamadı (|) !";
// A name that is refused, as opposed to ChatFileNotFound, where the name is acceptable but there
// is no such file.
inline constexpr char16_t ChatFileNameRefused[] = u"Dosya adı kullanılamıyor (|) !";
// Reads the same as SupportMailFileNotFound but is a constant of its own, so rewording one leaves
// the other as it is.
inline constexpr char16_t ChatFileNotFound[] = u"Dosya bulunamadı (|) !";
inline constexpr char16_t ChatDownloadsFolderRefused[] = u"İndirme klasörü kullanılamıyor (|) !";

// Assistance server link.
inline constexpr char16_t AssistanceBalloonTitle[] = u"Zent";
inline constexpr char16_t SupportModuleNotStarted[] = u"Uzaktan yardım programı başlatılamadı !";

// Remote assistance window.
inline constexpr char16_t RemoteCaption[] = u"Uzaktan Yardım (Yeni Sunucu)";
// "|" is the assistant's name.
inline constexpr char16_t RemoteChatCaption[] = u"Uzaktan Yardım - [|]";
inline constexpr char16_t RemoteHeading[] = u"Lütfen Dikkat";
inline constexpr char16_t RemoteHeadingText[] =
    u"Soru ve görüşlerinizi ayrıntılı olarak açıklayınız. Açıklayıcı olmayan isteklere geri dönüş yapılmayacaktır !";
inline constexpr char16_t RemoteColumnState[] = u"Durum";
inline constexpr char16_t RemoteColumnChannel[] = u"Yardım Kanalı";
inline constexpr char16_t RemoteColumnAssistants[] = u"Uzman";
inline constexpr char16_t RemoteColumnIP[] = u"IP";
inline constexpr char16_t RemoteColumnPort[] = u"Port";
inline constexpr char16_t RemoteColumnMaster[] = u"Ana Sunucu ?";
// The two values for the RemoteColumnState column: ready, or out of service.
inline constexpr char16_t RemoteStateReady[] = u"Hazır";
inline constexpr char16_t RemoteStateOut[] = u"Hizmet Dışı";
inline constexpr char16_t RemoteDescriptionHint[] =
    u"Yardım almak istediğiniz konuyu uzmanlarımızın daha kısa sürede anlamalarını ve size daha hızlı yardımcı "
    u"olmalarını sağlamak için lütfen soru ve görüşlerinizi ayrıntılı olarak açıklayınız.";
inline constexpr char16_t RemoteWaiting[] = u"Yardım kanalından yanıt bekleniyor, lütfen bekleyiniz...";
// These three labels carry no "&", so they offer no shortcut letter, unlike the labels of the
// support mail form.
inline constexpr char16_t RemoteLabelChannel[] = u"Yardım Kanalı:";
inline constexpr char16_t RemoteLabelOrder[] = u"Sıra:";
inline constexpr char16_t RemoteLabelImportant[] = u"Önemli:";
inline constexpr char16_t RemoteImportantText[] =
    u"Uzaktan yardım isteminiz sunucumuza ve destek uzmanlarımıza iletildi. Destek uzmanlarımız en kısa sürede "
    u"sisteminize bağlanacaklardır. Lütfen bu pencereyi ve \"Zent - Uzaktan Yardım\" uygulamasını kapatmayınız.";
// G is the shortcut for sending; RemoteTabClose takes S, which keeps the two apart.
inline constexpr char16_t RemoteButtonSend[] = u"&Gönder";
inline constexpr char16_t RemoteTabClose[] = u"&Sekmeyi Kapat";
inline constexpr char16_t RemoteTabCloseHint[] = u"Geçerli sekmeyi kapatır.";
// "|" is the assistant's name.
inline constexpr char16_t RemoteCloseChatHint[] = u"Söyleşiyi kapatır (|).";
inline constexpr char16_t RemoteAbortHint[] = u"İşlemi sonlandır.";
// Title to RemoteChannelNotReadyText, which explains that servers may be out of service outside
// working hours or during maintenance. That text repeats the words of RemoteStateOut, so the user
// can match the message to the state shown in the list.
inline constexpr char16_t RemoteChannelNotReady[] = u"Seçilen sunucu bağlantı için hazır değil !";
inline constexpr char16_t RemoteChannelNotReadyText[] =
    u"Çalışma saatleri dışında ve bakım yapıldığı sırada sunucuların hizmet dışı olması mümkündür. Lütfen bir süre "
    u"sonra yeniden deneyiniz.";
inline constexpr char16_t RemoteRequestFailed[] = u"Sunucuya bağlantı sırasında hata oluştu !";
// Concerns just the place in the waiting queue, whereas RemoteRequestFailed reports that the
// connection itself went wrong.
inline constexpr char16_t RemoteOrderUnknown[] = u"Sunucudaki bekleme sıra numaranız alınamadı !";
inline constexpr char16_t RemoteTransferRunning[] = u"Lütfen sürmekte olan dosya aktarım işlemi bitene kadar bekleyiniz !";
// "|" is the assistant's name.
inline constexpr char16_t RemoteAskCloseChat[] = u"| ile olan söyleşiniz sonlandırılacak, emin misiniz ?";
// Speaks of the conversations in the plural and names nobody, because closing the window ends them
// together; RemoteAskCloseChat is the question for one named assistant.
inline constexpr char16_t RemoteAskCloseWindow[] =
    u"Söyleşileriniz sonlandırılacak, pencereyi kapatmak istediğinize emin misiniz ?";
inline constexpr char16_t RemoteSecurityNotice[] = u"Güvenlik nedeniyle iletilerin kayıt edildiğini lütfen unutmayınız !";
inline constexpr char16_t RemoteWaitForSupportModule[] = u"Uzaktan yardım bağlantısı sağlanıncaya kadar lütfen bekleyiniz !";

} // namespace telvaran::vendorlink_texts
