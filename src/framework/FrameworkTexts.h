/*
 * Supplies the Turkish captions, hints and messages as small inline functions without state, so
 * each including file can use them without a source file of their own. Some texts carry marks that
 * the caller has to know: "&" before a letter makes it the keyboard mnemonic, "|" is a place to
 * fill in, and a closing colon with a blank expects a value appended.
 */
#pragma once

#include <QString>

// The framework's own Turkish texts, in one place.
namespace telvaran::framework_texts {

// The caption only names the key and binds nothing; a changed key has to be changed here and where
// it is handled.
inline QString ButtonOkF9() {
    return QStringLiteral("F9: Tamam");
}
inline QString ButtonCancelF10() {
    return QStringLiteral("F10: İptal");
}
inline QString ButtonSendF9() {
    return QStringLiteral("F9: Gönder");
}
inline QString ButtonCloseF10() {
    return QStringLiteral("F10: Kapat");
}
// Takes the chosen entry out of a list (attachments).
inline QString ButtonRemove() {
    // K is the mnemonic, as it follows the "&".
    return QStringLiteral("&Kaldır");
}

// The answers of message dialogs, from here to TaskIgnore, carry no mnemonic mark and name no key.
inline QString TaskOk() {
    return QStringLiteral("Tamam");
}
inline QString TaskCancel() {
    return QStringLiteral("İptal");
}
inline QString TaskYes() {
    return QStringLiteral("Evet");
}
inline QString TaskYesToAll() {
    return QStringLiteral("Tümüne Evet");
}
inline QString TaskNo() {
    return QStringLiteral("Hayır");
}
inline QString TaskNoToAll() {
    return QStringLiteral("Tümüne Hayır");
}
inline QString TaskAll() {
    return QStringLiteral("Tümü");
}
// "Durdur" means stop, which keeps this answer apart from the "İptal" of TaskCancel.
inline QString TaskAbort() {
    return QStringLiteral("Durdur");
}
inline QString TaskReTry() {
    return QStringLiteral("Yeniden Dene");
}
inline QString TaskIgnore() {
    return QStringLiteral("Yoksay");
}

// Says that windows should use the skin.
inline QString SkinsInForms() {
    return QStringLiteral("Pencereler Tarz Kullansın");
}

// The wait window's question when the user closes it during a job.
inline QString CancelJobQuestion() {
    // Asks whether the user is sure to end the operation. The blank before the question mark is
    // part of the text, as it is before the "!" of the messages below.
    return QStringLiteral("İşlemi sonlandırmak istediğinize emin misiniz ?");
}

// Local log: an address that was not handed to the browser (the address follows).
inline QString AddressRefused() {
    // Ends with a blank, so the address can be appended as it is.
    return QStringLiteral("Tarayıcıya verilmeyen adres: ");
}

// Local log: a setting of Telvaran.Conf left at its default (section/key follows).
inline QString SettingIgnoredFileNotTrusted() {
    // The reason given is that other users can change the file; the next text instead gives a
    // value that is not a full path.
    return QStringLiteral("Telvaran.Conf başka kullanıcılarca değiştirilebildiği için kullanılmayan ayar: ");
}
inline QString SettingIgnoredNotAbsolute() {
    return QStringLiteral("Tam yol olmadığı için kullanılmayan ayar: ");
}

// Mail composing and sending ("|" is replaced by the address, file or server).
inline QString MailAddressInvalid() {
    // The bar must be replaced before the text is shown. HintRichText would take one left in for
    // the end of a caption.
    return QStringLiteral("Geçersiz e-posta adresi (|) !");
}
// Has no "|", as there is no address to name.
inline QString MailNoRecipient() {
    return QStringLiteral("E-Postanın alıcısı yok !");
}
inline QString MailAttachmentUnreadable() {
    return QStringLiteral("Ek dosya okunamadı (|) !");
}
inline QString SmtpHostInvalid() {
    return QStringLiteral("SMTP sunucusunun adı geçersiz (|) !");
}
// Host name invalid, host not found and connection failed are separate texts, so the user can tell
// a mistyped name from a server that does not answer.
inline QString SmtpHostNotFound() {
    return QStringLiteral("SMTP sunucusu bulunamadı (|) !");
}
inline QString SmtpConnectFailed() {
    return QStringLiteral("SMTP sunucusuna bağlanılamadı (|) !");
}
inline QString SmtpTimedOut() {
    return QStringLiteral("SMTP sunucusu zamanında yanıt vermedi (|) !");
}
// Leaves open whether the user name or the password was wrong.
inline QString SmtpLoginDenied() {
    return QStringLiteral("SMTP sunucusu kullanıcı adını ya da parolayı kabul etmedi (|) !");
}
// Only for a certificate that could not be verified; SmtpTlsFailed covers a secure connection that
// could not be set up, and SmtpStartTlsMissing a server that does not offer one.
inline QString SmtpCertificateRejected() {
    return QStringLiteral("SMTP sunucusunun sertifikası doğrulanamadı (|) !");
}
inline QString SmtpTlsFailed() {
    return QStringLiteral("SMTP sunucusuyla güvenli bağlantı kurulamadı (|) !");
}
inline QString SmtpStartTlsMissing() {
    return QStringLiteral("SMTP sunucusu güvenli bağlantı (STARTTLS) sunmuyor (|) !");
}
inline QString SmtpConnectionLost() {
    return QStringLiteral("SMTP sunucusuyla bağlantı koptu (|) !");
}
inline QString SmtpRefused() {
    return QStringLiteral("SMTP sunucusu e-postayı kabul etmedi (|) !");
}
// A plain statement with a full stop and no "|", unlike the failures around it.
inline QString SmtpCancelled() {
    return QStringLiteral("E-Posta gönderimi iptal edildi.");
}
// The general failure text: it names no cause.
inline QString SmtpFailed() {
    return QStringLiteral("E-Posta gönderilemedi (|) !");
}

// Rich-text editors: the formatting bars and the append.
inline QString BarFont() {
    return QStringLiteral("Yazı");
}
inline QString BarFormat() {
    return QStringLiteral("Biçimlendir");
}
// The mnemonics from here to FormatAlignRight are K, İ, A, t, M, S, O and H. They all differ, and
// a new or changed caption should keep it so.
inline QString FormatBold() {
    return QStringLiteral("&Kalın");
}
inline QString FormatItalic() {
    return QStringLiteral("&İtalik");
}
inline QString FormatUnderline() {
    return QStringLiteral("&Altı Çizili");
}
inline QString FormatStrikeOut() {
    return QStringLiteral("Üs&tü Çizili");
}
inline QString FormatBullets() {
    return QStringLiteral("&Madde İşaretleri");
}
inline QString FormatAlignLeft() {
    return QStringLiteral("&Sola Hizala");
}
inline QString FormatAlignCenter() {
    return QStringLiteral("&Ortala");
}
// Marks the second word, because S already belongs to FormatAlignLeft.
inline QString FormatAlignRight() {
    return QStringLiteral("Sağa &Hizala");
}
// Hints are shown as plain text and carry no "&".
inline QString FontNameHint() {
    return QStringLiteral("Yazı tipi");
}
inline QString FontSizeHint() {
    return QStringLiteral("Yazı boyutu");
}
inline QString FontColorHint() {
    return QStringLiteral("Yazı rengi");
}
inline QString RtfNotAppended() {
    return QStringLiteral("RTF veri eklenemedi !");
}
// The names of the sixteen basic colours, in the usual palette order: black and the dark shades
// first, the bright ones and white last.
inline QString ColourBlack() { return QStringLiteral("Siyah"); }
inline QString ColourMaroon() { return QStringLiteral("Kestane"); }
inline QString ColourGreen() { return QStringLiteral("Yeşil"); }
inline QString ColourOlive() { return QStringLiteral("Zeytin Yeşili"); }
inline QString ColourNavy() { return QStringLiteral("Lacivert"); }
inline QString ColourPurple() { return QStringLiteral("Mor"); }
// Literally "sea blue"; ColourAqua is "water blue", so the two stay distinct.
inline QString ColourTeal() { return QStringLiteral("Deniz Mavisi"); }
inline QString ColourGrey() { return QStringLiteral("Gri"); }
inline QString ColourSilver() { return QStringLiteral("Gümüş"); }
inline QString ColourRed() { return QStringLiteral("Kırmızı"); }
// Literally "light green", since plain "Yeşil" is ColourGreen.
inline QString ColourLime() { return QStringLiteral("Açık Yeşil"); }
inline QString ColourYellow() { return QStringLiteral("Sarı"); }
inline QString ColourBlue() { return QStringLiteral("Mavi"); }
inline QString ColourFuchsia() { return QStringLiteral("Fuşya"); }
inline QString ColourAqua() { return QStringLiteral("Su Mavisi"); }
inline QString ColourWhite() { return QStringLiteral("Beyaz"); }

// The exit action every window carries.
inline QString ActionExit() {
    // The mnemonic is the k inside the word, not its first letter.
    return QStringLiteral("Çı&kış...");
}
inline QString ActionExitHint() {
    return QStringLiteral("Uygulamadan çıkar.");
}

// The edit pop-up menu of text editors.
inline QString EditUndo() { return QStringLiteral("&Geri Al"); }
inline QString EditRedo() { return QStringLiteral("&Yinele"); }
inline QString EditCut() { return QStringLiteral("&Kes"); }
// Uses o, as K is the mnemonic of EditCut in the same menu.
inline QString EditCopy() { return QStringLiteral("K&opyala"); }
inline QString EditPaste() { return QStringLiteral("&Yapıştır"); }
inline QString EditDelete() { return QStringLiteral("&Sil"); }
inline QString EditSelectAll() { return QStringLiteral("&Tümünü Seç"); }

} // namespace telvaran::framework_texts
