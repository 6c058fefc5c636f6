#pragma once

// Texts of the spreadsheet template filling; "|" is replaced at run time.
namespace telvaran::texts {

inline constexpr char16_t FillTplPreparing[] = u"Dosya hazırlanıyor...";
inline constexpr char16_t FillTplKeyMissing[] = u"| değer(ler)i tanımsız ya da boş !";
inline constexpr char16_t FillTplOfficeFailed[] = u"MicroSoft Office Excel açılamadı !";
inline constexpr char16_t FillTplCannotCreate[] = u"Dosya oluşturulamadı (|) !";
inline constexpr char16_t FillTplCannotRead[] = u"Dosya okunamadı (|) !";
inline constexpr char16_t FillTplPageSetupFailed[] = u"Sayfa ayarları yapılamadı (sayfa: |) !";

} // namespace telvaran::texts
