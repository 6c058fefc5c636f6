/*
 * Holds the wording a user reads in the mail dialogs as plain constants without logic, so a text
 * can be reworded in one place. Names are grouped by prefix: Column for a grid, Label and Hint for
 * one input, Empty for the warning when that input is blank. The texts are UTF-16 literals with
 * letters such as ş and ı, so the compiler has to read this source as UTF-8 or they come out
 * garbled. As inline constants they are one object across the program, however many sources
 * include them.
 */
#pragma once

// Turkish texts of the mail area: the accountant, mail-account and firm stores, their dialogs and
// the bulk sender.
namespace telvaran::mail_texts {

// Period table of the firm store (VAT and accounting periods), by number.
inline constexpr char16_t PeriodMonthly[] = u"Aylık";
inline constexpr char16_t PeriodQuarterly[] = u"3 Aylık";
inline constexpr char16_t PeriodNone[] = u"Yok";

// Company-type table of the firm store, by number.
inline constexpr char16_t CompanySoleProprietor[] = u"Şahıs Firması";
inline constexpr char16_t CompanyLimited[] = u"Limited Şirket";
inline constexpr char16_t CompanyJointStock[] = u"Anonim Şirket";
inline constexpr char16_t CompanyCollective[] = u"Kollektif Şirket";
inline constexpr char16_t CompanyCommandite[] = u"Komandit Şirket";
inline constexpr char16_t CompanyCooperative[] = u"Kooperatif";
inline constexpr char16_t CompanyFoundation[] = u"Vakıf";
inline constexpr char16_t CompanyAssociation[] = u"Dernek";
inline constexpr char16_t CompanySchool[] = u"Okul";
inline constexpr char16_t CompanySimple[] = u"Yalın Şirket";

// Account types of the mail-account store, by number.
inline constexpr char16_t AccountHotMail[] = u"HotMail";
inline constexpr char16_t AccountOffice365[] = u"Office365";
inline constexpr char16_t AccountGMail[] = u"GMail";
inline constexpr char16_t AccountYahoo[] = u"Yahoo";
// Of the five account types only this one is translated; the other four are service names and keep
// their spelling.
inline constexpr char16_t AccountOther[] = u"Diğer";

// Connection types of the mail-account store, by number; the word before the colon is the TLS mode.
inline constexpr char16_t ConnectionNoTls[] = u"NoTLSSupport: Güvenli Bağlantı Gerektirmez";
inline constexpr char16_t ConnectionImplicitTls[] = u"UseImplicitTLS: Örtülü Güvenli Bağlantı Kullan";
inline constexpr char16_t ConnectionRequireTls[] = u"UseRequireTLS: Güvenli Bağlantı İste";
// An edit may reword the Turkish part but not what stands before the colon: cut there, this text
// gives "UseExplicitTLS", and a translated or respelled word would no longer name the mode.
inline constexpr char16_t ConnectionExplicitTls[] = u"UseExplicitTLS: Açık Güvenli Bağlantı Kullan";

// Column captions of the managers' grids.
inline constexpr char16_t ColumnAccountName[] = u"Hesap Adı";
inline constexpr char16_t ColumnDefault[] = u"VarSayılan";
inline constexpr char16_t ColumnAccountType[] = u"Hesap Türü";
inline constexpr char16_t ColumnSenderName[] = u"Ad, SoyAd";
inline constexpr char16_t ColumnOrganisation[] = u"Kuruluş";
inline constexpr char16_t ColumnAddress[] = u"E-Posta Adresi";
inline constexpr char16_t ColumnReplyAddress[] = u"Yanıt Adresi";
inline constexpr char16_t ColumnUser[] = u"Kullanıcı";
inline constexpr char16_t ColumnSmtpHost[] = u"SMTP Sunucu";
inline constexpr char16_t ColumnSmtpPort[] = u"SMTP Kanalı";
inline constexpr char16_t ColumnConnectionType[] = u"Bağlantı Türü";
inline constexpr char16_t ColumnUserCode[] = u"Kullanıcı Kodu";

// The mail-account editor.
inline constexpr char16_t EMailAddCaption[] = u"E-Posta Ekle";
inline constexpr char16_t EMailAddInformation[] = u"E-Posta hesabı eklenmesini sağlar.";
inline constexpr char16_t EMailEditCaption[] = u"E-Posta Düzenleme";
inline constexpr char16_t EMailEditInformation[] = u"E-Posta hesabının düzenlenmesini sağlar.";
inline constexpr char16_t LabelAccountType[] = u"Hesap Türü";
inline constexpr char16_t LabelDefault[] = u"VarSayılan";
inline constexpr char16_t LabelAccountName[] = u"Hesap Adı";
inline constexpr char16_t LabelSenderName[] = u"Ad, SoyAd";
inline constexpr char16_t LabelOrganisation[] = u"Kuruluş";
inline constexpr char16_t LabelAddress[] = u"E-Posta Adresi";
inline constexpr char16_t LabelReplyAddress[] = u"Yanıt Adresi";
inline constexpr char16_t LabelUser[] = u"Kullanıcı Adı";
inline constexpr char16_t LabelPassword[] = u"Parola";
inline constexpr char16_t LabelSmtpHost[] = u"SMTP Sunucu";
inline constexpr char16_t LabelSmtpPort[] = u"SMTP Kanalı";
inline constexpr char16_t LabelConnectionType[] = u"Bağlantı Türü";
inline constexpr char16_t HintAccountType[] = u"Hesap türünü seçiniz.";
inline constexpr char16_t HintDefault[] = u"Varsayılan olarak kullanılmasını isterseniz seçiniz.";
inline constexpr char16_t HintAccountName[] = u"Kolay hatırlamak için bu e-posta hesabına bir isim veriniz.";
inline constexpr char16_t HintSenderName[] = u"Ad ve soyad giriniz.";
inline constexpr char16_t HintOrganisation[] = u"Şirket ya da unvan giriniz.";
inline constexpr char16_t HintAddress[] = u"E-Posta adresi giriniz.";
// Only a suggestion to the user: the reply address is a field of its own with its own blank
// warning, so code must not assume that it equals the e-mail address.
inline constexpr char16_t HintReplyAddress[] = u"Yanıt e-posta adresi giriniz. Genellikle e-posta adresi ile aynıdır.";
inline constexpr char16_t HintUser[] = u"Kullanıcı adı giriniz. Genellikle e-posta adresi ile aynıdır.";
inline constexpr char16_t HintPassword[] = u"Parola giriniz.";
inline constexpr char16_t HintSmtpHost[] = u"SMTP sunucu adresini giriniz.";
inline constexpr char16_t HintSmtpPort[] = u"SMTP sunucu kanal (port) numarasını giriniz.";
inline constexpr char16_t HintConnectionType[] = u"Güvenlik türünü seçiniz.";
// The nine typed fields each have a blank warning; account type, default and connection type have
// none, since their hints ask the user to choose, not to type. A blank account name would also be
// ambiguous later, because TEMailSenderModel::AccountName returns an empty string for "none
// chosen".
inline constexpr char16_t EmptyAccountName[] = u"Hesap adı boş bırakılamaz !";
inline constexpr char16_t EmptySenderName[] = u"Ad ve soyad boş bırakılamaz !";
inline constexpr char16_t EmptyOrganisation[] = u"Kuruluş boş bırakılamaz !";
inline constexpr char16_t EmptyAddress[] = u"E-Posta adresi boş bırakılamaz !";
inline constexpr char16_t EmptyReplyAddress[] = u"Yanıt adresi boş bırakılamaz !";
inline constexpr char16_t EmptyUser[] = u"Kullanıcı adı boş bırakılamaz !";
inline constexpr char16_t EmptyPassword[] = u"Parola boş bırakılamaz !";
inline constexpr char16_t EmptySmtpHost[] = u"SMTP sunucu boş bırakılamaz !";
inline constexpr char16_t EmptySmtpPort[] = u"SMTP kanalı boş bırakılamaz !";
// Accounts are picked by name alone, as in TEMailSenderModel::SelectAccount, so two accounts with
// the same name could not be told apart there.
inline constexpr char16_t DuplicateAccountName[] = u"Hesap adı daha önce tanımlanmış !";

// The accountant editor.
inline constexpr char16_t AccountantAddCaption[] = u"Serbest Muhasebeci, Mali Müşavir Ekle";
inline constexpr char16_t AccountantAddInformation[] = u"Serbest muhasebeci, mali müşavir eklenmesini sağlar.";
inline constexpr char16_t AccountantEditCaption[] = u"Serbest Muhasebeci, Mali Müşavir Düzenleme";
inline constexpr char16_t AccountantEditInformation[] =
    u"Serbest muhasebeci, mali müşavir bilgilerinin düzenlenmesini sağlar.";
inline constexpr char16_t LabelUserCode[] = u"Kullanıcı Kodu";
// Worded differently from the mail account's "Parola", which lets a user tell the two passwords
// apart; using one word for both would lose that.
inline constexpr char16_t LabelSecondPassword[] = u"Şifre";
inline constexpr char16_t LabelFirstName[] = u"Ad";
inline constexpr char16_t LabelSurname[] = u"SoyAd";
inline constexpr char16_t HintUserCode[] = u"Kullanıcı kodunu giriniz.";
inline constexpr char16_t HintSecondPassword[] = u"Şifre giriniz.";
inline constexpr char16_t HintFirstName[] = u"Kullanıcı adını giriniz.";
inline constexpr char16_t HintSurname[] = u"Kullanıcı soyadını giriniz.";
inline constexpr char16_t EmptyUserCode[] = u"Kullanıcı kodu boş bırakılamaz !";
inline constexpr char16_t EmptySecondPassword[] = u"Şirfe boş bırakılamaz !";
// Qt turns the letter after "&" into the Alt shortcut, here Alt+E, so it has to differ from the
// other shortcuts of the same dialog.
inline constexpr char16_t ButtonEMail[] = u"&E-Posta...";

// Both editors.
inline constexpr char16_t SaveChangesQuestion[] = u"Değişiklikler kayıt edilsin mi ?";

// The managers.
inline constexpr char16_t EMailManagerCaption[] = u"E-Posta Hesapları";
inline constexpr char16_t EMailManagerInformation[] = u"Toplu e-posta gönderiminde kullanılan e-posta hesaplarını düzenler.";
inline constexpr char16_t AccountantManagerCaption[] = u"Serbest Muhasebeci, Mali Müşavirler";
inline constexpr char16_t AccountantManagerInformation[] =
    u"Serbest muhasebeci, mali müşavir tanımlarını düzenler ve seçmenizi sağlar.";
inline constexpr char16_t ButtonNew[] = u"&Yeni...";
inline constexpr char16_t ButtonEdit[] = u"&Düzenle...";
inline constexpr char16_t ButtonDelete[] = u"&Sil...";
// The shortcut sits on the "e" because "&Sil..." already takes S; the four buttons thus answer to
// Y, D, S and E. If two shared a letter, Qt would only move the focus between them instead of
// pressing one.
inline constexpr char16_t ButtonSelect[] = u"S&eç";
inline constexpr char16_t DeleteEMailQuestion[] = u"E-Posta tanımını silmek istediğinize emin misiniz ?";
inline constexpr char16_t DeleteAccountantQuestion[] =
    u"Serbest muhasebeci, mali müşavir tanımını silmek istediğinize emin misiniz ?";
// Footer of a grid; "|" is the number of records.
inline constexpr char16_t RecordCount[] = u"Kayıt Sayısı: |";

// The bulk sender.
inline constexpr char16_t SenderCaption[] = u"E-Posta Gönder";
inline constexpr char16_t SenderInformation[] =
    u"Seçili beyanname ve tahakkukların ilgili mükelleflere gönderilmesini sağlar.";
inline constexpr char16_t NoEMailAccount[] = u"Hiç e-posta tanımı yok ! Lütfen önce e-posta tanımı yapınız.";
inline constexpr char16_t NoTaxpayerAddress[] =
    u"İlgili mükelleflerin e-posta tanımları yok ! Lütfen önce e-posta tanımlarını yapınız.";
// First half of the warning for a partly addressed selection; SomeTaxpayersNotSent adds what
// follows for those taxpayers. With 5 taxpayers of whom 2 lack an address this pair fits; when all
// 5 lack one, NoTaxpayerAddress does.
inline constexpr char16_t SomeTaxpayersWithoutAddress[] = u"İlgili mükelleflerden bazılarının e-posta tanımları yok !";
inline constexpr char16_t SomeTaxpayersNotSent[] = u"Söz konusu mükelleflere e-posta gönderilemeyecektir.";
inline constexpr char16_t HintSenderAccount[] = u"Kullanmak istediğiniz e-posta hesabınızı seçiniz.";
inline constexpr char16_t HintSubject[] = u"E-Posta konusunu giriniz.";
// The title is more than a display name: it also fills @Unvan@ in the message body, so what the
// user enters here changes the letter itself.
inline constexpr char16_t HintRecipientTitle[] = u"Mükellef unvanını giriniz.";
inline constexpr char16_t HintRecipientAddress[] = u"Mükellef e-posta adresini seçiniz.";
inline constexpr char16_t HintAttachments[] =
    u"Ekli dosyaları düzenleyiniz. Sürükle-bırak yönetmi ile yeni dosyalar ekleyebilirsiniz.";
// The key is spelled out in the text, so moving the shortcut to another key means editing this
// too.
inline constexpr char16_t HintEMailManager[] = u"F2: E-Posta Yönetici";
// Belongs to the check made before sending: a missing subject stops the whole run, not just the
// current message, as the model keeps one subject for all messages.
inline constexpr char16_t EmptySubject[] = u"E-Posta konusu boş bırakılamaz !";
inline constexpr char16_t SendingFailed[] = u"E-Posta gönderilirken hata oluştu !";
inline constexpr char16_t SendingSucceeded[] = u"İletiler başarıyla gönderildi.";
inline constexpr char16_t HintRemove[] = u"Seçili dosyayı ekler listesinden çıkarır.";
inline constexpr char16_t NavigateFirst[] = u"İlk";
inline constexpr char16_t NavigatePrior[] = u"Önceki";
inline constexpr char16_t NavigateNext[] = u"Sonraki";
inline constexpr char16_t NavigateLast[] = u"Son";
inline constexpr char16_t LabelSenderAccount[] = u"E-Posta Hesabı";
inline constexpr char16_t LabelSubject[] = u"Konu";
inline constexpr char16_t LabelRecipientTitle[] = u"Unvan";
inline constexpr char16_t LabelRecipientAddress[] = u"E-Posta";
inline constexpr char16_t LabelAttachments[] = u"Ekler";
// Type texts of the file list's type codes.
inline constexpr char16_t TypeDeclaration[] = u"Beyanname";
inline constexpr char16_t TypeAccrual[] = u"Tahakkuk";
// The parentheses reach a message body unchanged, because HTML escaping leaves them alone: a
// repeat line's "@Tur@" becomes "Beyanname (Düzeltme)".
inline constexpr char16_t TypeDeclarationCorrection[] = u"Beyanname (Düzeltme)";
inline constexpr char16_t TypeAccrualCorrection[] = u"Tahakkuk (Düzeltme)";

} // namespace telvaran::mail_texts
