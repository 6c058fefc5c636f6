#pragma once

// The application core's own Turkish texts, each written once.
namespace telvaran::core_texts {

inline constexpr char16_t ApplicationTitle[] = u"Zent - Haberler";
inline constexpr char16_t ErrorTitle[] = u"Hata";

// Start-up and closing.
inline constexpr char16_t NoTerminalNumber[] = u"Terminal numarası tanımlanmamış !";
inline constexpr char16_t FirstRunSettings[] = u"Lütfen ilk çalıştırma için uygulama ayarlarını kayıt ediniz !";
inline constexpr char16_t GreetingTitle[] = u"| uygulaması çalışıyor.";
inline constexpr char16_t GreetingText[] = u"Simgeye sağ tıklayarak uygulama menüsüne erişebilirsiniz.";
inline constexpr char16_t ConfirmExit[] = u"Uygulamadan çıkmak istediğinize emin misiniz ?";
inline constexpr char16_t NotAvailableYet[] = u"Bu işlem bu sürümde henüz kullanılamıyor.";
inline constexpr char16_t PageNotConfigured[] = u"Sayfanın adresi ayarlarda tanımlanmamış.";
// Our own: the per-user run-time folder (single-instance lock, launcher socket) cannot be used; "|" is
// the folder.
inline constexpr char16_t RuntimeFolderUnusable[] = u"Oturum klasörü kullanılamıyor (|) !";
inline constexpr char16_t RuntimeFolderUnusableContent[] =
    u"Uygulama başlatılamadı. Klasör oluşturulamadı ya da bir bağlantı veya başka bir kullanıcıya ait. "
    u"Klasörü silip uygulamayı yeniden başlatınız.";

// Command file. The first two are shown after "[" + command word + "] ".
inline constexpr char16_t CommandRunning[] = u"komutu şu anda çalışıyor !";
inline constexpr char16_t CommandNotAvailable[] = u"komutu bu sürümde kullanılamıyor !";
inline constexpr char16_t UnknownCommand[] = u"Bilinmeyen komut !";
inline constexpr char16_t CommandFileTooLarge[] = u"Komut dosyası çok büyük, hiçbir komut çalıştırılmadı (|) !";
// Local log: a failure that carried no message.
inline constexpr char16_t UnknownFailure[] = u"Bilinmeyen hata";
// Local log: jobs that had not stopped when the program had to end.
inline constexpr char16_t JobsNotStopped[] = u"Kapanışta durmayan işler: ";

// The command-file checker ("Telvaran --check"); "|" is replaced as noted, in order.
inline constexpr char16_t CheckNearestCommand[] = u"En yakın komut sözcüğü: | (büyük/küçük harf ya da bir harf farklı)."; // word
inline constexpr char16_t CheckNoKeysRead[] = u"| anahtarını bu komut okumaz."; // key
inline constexpr char16_t CheckUnknownKey[] = u"| anahtarını bu komut okumaz; en yakın anahtar: |."; // key, nearest
inline constexpr char16_t CheckSilentMissing[] = u"| değer(ler)i boş: komut hiçbir şey yapmaz."; // key names
inline constexpr char16_t CheckValueCut[] = u"| değeri \";\" işaretinde kesilir; kullanılacak değer: \"|\"."; // key, value
inline constexpr char16_t CheckValueTaken[] =
    u"| değeri başka bir anahtarın \";\" işaretinden sonraki kısmından okunur: \"|\"."; // key, value
inline constexpr char16_t CheckDriveUnresolved[] = u"| yolu bu bilgisayarda çözülemiyor (sürücü eşlemesinde yok): |"; // key, path
inline constexpr char16_t CheckNoDrive[] = u"| yolu tam bir Windows yolu değil: |"; // key, path
inline constexpr char16_t CheckSourceMissing[] = u"| dosyası bulunamadı: | (|)"; // key, path, native path
inline constexpr char16_t CheckTargetFolderMissing[] = u"| için hedef klasör yok ya da yazılamıyor: | (|)"; // key, path, native folder
inline constexpr char16_t CheckInvalidBytes[] = u"Satır |: ANSI kod sayfasında (|) geçersiz bayt(lar) var."; // line, page
inline constexpr char16_t CheckRepeatedSection[] = u"Bu bölüm adı | satırında da var; yalnızca ilki okunur."; // line
inline constexpr char16_t CheckSameKeys[] =
    u"Bu komut anahtarlarını her zaman [|] bölümünden okur; | satırındaki bölüm de aynı anahtarlarla çalışır."; // section, line
inline constexpr char16_t CheckWordSectionValue[] =
    u"| değeri komutun kendisi için [|] bölümünden okunur (\"|\"); bu bölümdeki değer (\"|\") yalnızca işte kullanılır."; // key, section, values
inline constexpr char16_t CheckKeysElsewhere[] =
    u"Bu bölümdeki anahtarlar okunmaz; komut anahtarlarını [|] bölümünden okur."; // section
inline constexpr char16_t CheckKeySectionMissing[] = u"[|] bölümü dosyada yok."; // section
inline constexpr char16_t CheckRepeatedKey[] = u"| anahtarı bölümde birden çok kez var; ilki kullanılır."; // key
inline constexpr char16_t CheckFileMissing[] = u"Komut dosyası bulunamadı (|) !"; // path
inline constexpr char16_t CheckFileUnreadable[] = u"Komut dosyası okunamadı (|) !"; // path
inline constexpr char16_t CheckHeaderFile[] = u"Komut dosyası: |"; // path
inline constexpr char16_t CheckHeaderNative[] = u"Bu bilgisayarda: |"; // native path
inline constexpr char16_t CheckHeaderTerminal[] = u"Terminal numarası: |";
inline constexpr char16_t CheckHeaderCodePage[] = u"ANSI kod sayfası: |";
inline constexpr char16_t CheckNoSections[] = u"Dosyada bölüm yok; çalışacak komut yok.";
inline constexpr char16_t CheckSectionHeader[] = u"[|] (satır |)"; // section, line
inline constexpr char16_t CheckSectionCommand[] = u"Komut: | (|)"; // word, handler
inline constexpr char16_t CheckSectionKeysFrom[] = u"Anahtarlar [|] bölümünden okunur."; // section
inline constexpr char16_t CheckSectionNoKeys[] = u"Bu komut anahtar okumaz.";
inline constexpr char16_t CheckKeyDefault[] = u"(varsayılan)";
inline constexpr char16_t CheckKeyEmpty[] = u"(boş)";
inline constexpr char16_t CheckErrorLabel[] = u"HATA";
inline constexpr char16_t CheckWarningLabel[] = u"UYARI";
inline constexpr char16_t CheckRuns[] = u"Sonuç: çalışır.";
inline constexpr char16_t CheckDoesNotRun[] = u"Sonuç: çalışmaz.";
inline constexpr char16_t CheckSummary[] = u"| bölümden | tanesi çalışır, | tanesi çalışmaz."; // all, running, not
inline constexpr char16_t CheckUsage[] =
    u"Kullanım: Telvaran --check [dosya] [--terminal NNN] [--json]\n"
    u"          Telvaran --check --list-keys [--markdown]";
inline constexpr char16_t CheckBadArguments[] = u"Geçersiz argüman: |"; // argument

// Reports the areas' commands and jobs share; "|" is replaced as noted.
inline constexpr char16_t MissingValues[] = u"| değer(ler)i tanımsız ya da boş !"; // key names
inline constexpr char16_t FileNotFound[] = u"Dosya bulunamadı (|) !";              // path
inline constexpr char16_t FileNotRead[] = u"Dosya okunamadı (|) !";                // path

// Network-wide exit; every "|" is the application title.
inline constexpr char16_t ExitAllTitle[] = u"\"|\" ağ üzerinde yer alan tüm sistemlerde kapatılacak, emin misiniz ?";
inline constexpr char16_t ExitAllContent[] =
    u"Bu işlemi yalnızca \"|\" güncelleme ve benzeri işler için kullanınız. Onaylamadan önce ağ üzerinde yer "
    u"alan diğer sistemlerde \"|\" ile ilgili sürmekte olan bir işlem olmadığından emin olunuz.";

// Backups.
inline constexpr char16_t LastBackup[] = u"Son Yedekleme:";
inline constexpr char16_t NotBackedUp[] = u"Yedeklenmemiş";
inline constexpr char16_t BackupWaitZent[] = u"Zent yedeği oluşturuluyor...";
inline constexpr char16_t BackupWaitZentBri[] = u"Zent - Brimsel yedeği oluşturuluyor...";
inline constexpr char16_t BackupWaitZentBriSQL[] = u"Zent - Brimsel 2012 yedeği oluşturuluyor...";
inline constexpr char16_t BackupConfirmTitle[] = u"\"|\" dizini, \"|\" dizinine yedeklenecek, onaylıyor musunuz ?";
inline constexpr char16_t BackupConfirmContent[] =
    u"Yedeğin doğru oluşturulması için sisteminizdeki ve varsa ağ üzerindeki Zent programlarından çıkılması "
    u"gerekmektedir ! Söz konusu yedekleme işlemi yalnızca ek veri güvenliği sağlamak amacıyla düşünülmüştür ! "
    u"Lütfen normal yedeklerinizi oluşturmayı unutmayınız !";
inline constexpr char16_t PleaseWait[] = u"Lütfen bekleyiniz...";
inline constexpr char16_t JobDone[] = u"İşlem başarıyla tamamlandı.";
inline constexpr char16_t BackupDone[] = u"Yedekleme işlemi başarıyla tamamlandı.";
inline constexpr char16_t BackupSourceMissing[] = u"Kaynak yol bulunamadı (|) !";
inline constexpr char16_t BackupTargetMissing[] = u"Hedef yol bulunamadı (|) !";
// Our own: the archiver's failure (archive, reason) and the files it had to leave out.
inline constexpr char16_t BackupArchiveFailed[] = u"Yedek arşivi yazılamadı (|) ! |";
inline constexpr char16_t BackupFilesSkipped[] = u"Yedeğe alınamayan dosyalar (|): |";

// Options dialog.
inline constexpr char16_t OptionsCaption[] = u"Seçenekler";
inline constexpr char16_t OptionsInformation[] = u"Genel ayar ve seçeneklerin düzenlenmesini sağlar.";
inline constexpr char16_t ButtonSave[] = u"F9: Kaydet";
inline constexpr char16_t OptionsStartWithOS[] = u"İşl&etim sistemi ile birlikte başlasın";
inline constexpr char16_t OptionsMinutes[] = u"Yeni &haber denetleme sıklığı (dakika):";
inline constexpr char16_t OptionsSrcDriveZent[] = u"&Zent'nın bulunduğu sürücü:";
inline constexpr char16_t OptionsSrcDriveZentBri[] = u"Zent - &Brimsel'in bulunduğu sürücü:";
inline constexpr char16_t OptionsDstDrive[] = u"&Yedeğin oluşturulacağı sürücü:";
inline constexpr char16_t OptionsDescription[] = u"İsi&m / Unvan:";

} // namespace telvaran::core_texts
