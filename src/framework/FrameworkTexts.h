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

} // namespace telvaran::framework_texts
