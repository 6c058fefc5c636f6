#pragma once

// Turkish texts of the ledger certification: the command's wait window, reports and dialogs.
namespace telvaran::notary_texts {

inline constexpr char16_t SendingLedgers[] = u"Defterleriniz gönderiliyor...";
inline constexpr char16_t LedgersSent[] = u"Defterler başarıyla gönderildi.";

// Command reports; "|" is replaced as noted.
inline constexpr char16_t TaxpayerNotQueried[] = u"Mükellef sorgulanamadı (|) !"; // taxpayer number
inline constexpr char16_t SetNotSent[] = u"Defter takımı gönderilemedi (|) !";    // taxpayer's title
// Our own: the file could not be written back (path).
inline constexpr char16_t FileNotWritten[] = u"Dosya yazılamadı (|) !";

inline constexpr char16_t UnsentTaxpayers[] = u"Defterleri gönderilemeyen mükellefler: ";
inline constexpr char16_t AuthenticationFailed[] = u"Kullanıcı kimlik doğrulaması yapılamadı !";
inline constexpr char16_t AuthenticationHint[] =
    u"Lütfen \"Vergi\" ya da \"T.C. Kimlik\" numaranızı ve şifrenizi doğru girdiğinizden emin olunuz.";

} // namespace telvaran::notary_texts
