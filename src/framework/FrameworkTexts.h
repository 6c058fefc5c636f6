#pragma once

#include <QString>

// The framework's own Turkish texts, in one place.
namespace telvaran::framework_texts {

inline QString ButtonOkF9() {
    return QStringLiteral("F9: Tamam");
}
inline QString ButtonCancelF10() {
    return QStringLiteral("F10: İptal");
}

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
inline QString TaskAbort() {
    return QStringLiteral("Durdur");
}
inline QString TaskReTry() {
    return QStringLiteral("Yeniden Dene");
}
inline QString TaskIgnore() {
    return QStringLiteral("Yoksay");
}

inline QString SkinsInForms() {
    return QStringLiteral("Pencereler Tarz Kullansın");
}

// The wait window's question when the user closes it during a job.
inline QString CancelJobQuestion() {
    return QStringLiteral("İşlemi sonlandırmak istediğinize emin misiniz ?");
}

// Local log: an address that was not handed to the browser (the address follows).
inline QString AddressRefused() {
    return QStringLiteral("Tarayıcıya verilmeyen adres: ");
}

// Local log: a setting of Telvaran.Conf left at its default (section/key follows).
inline QString SettingIgnoredFileNotTrusted() {
    return QStringLiteral("Telvaran.Conf başka kullanıcılarca değiştirilebildiği için kullanılmayan ayar: ");
}
inline QString SettingIgnoredNotAbsolute() {
    return QStringLiteral("Tam yol olmadığı için kullanılmayan ayar: ");
}

// Mail composing and sending ("|" is replaced by the address, file or server).
inline QString MailAddressInvalid() {
    return QStringLiteral("Geçersiz e-posta adresi (|) !");
}
inline QString MailNoRecipient() {
    return QStringLiteral("E-Postanın alıcısı yok !");
}
inline QString MailAttachmentUnreadable() {
    return QStringLiteral("Ek dosya okunamadı (|) !");
}
inline QString SmtpHostInvalid() {
    return QStringLiteral("SMTP sunucusunun adı geçersiz (|) !");
}
inline QString SmtpHostNotFound() {
    return QStringLiteral("SMTP sunucusu bulunamadı (|) !");
}
inline QString SmtpConnectFailed() {
    return QStringLiteral("SMTP sunucusuna bağlanılamadı (|) !");
}
inline QString SmtpTimedOut() {
    return QStringLiteral("SMTP sunucusu zamanında yanıt vermedi (|) !");
}
inline QString SmtpLoginDenied() {
    return QStringLiteral("SMTP sunucusu kullanıcı adını ya da parolayı kabul etmedi (|) !");
}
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
inline QString SmtpCancelled() {
    return QStringLiteral("E-Posta gönderimi iptal edildi.");
}
inline QString SmtpFailed() {
    return QStringLiteral("E-Posta gönderilemedi (|) !");
}

} // namespace telvaran::framework_texts
