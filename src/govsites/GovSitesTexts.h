#pragma once

// Turkish texts of the government-site automation.
namespace telvaran::govsites_texts {

// The security-code prompt.
inline constexpr char16_t AskCaptchaTitle[] = u"Güvenlik Kodunu Giriniz";
inline constexpr char16_t AskCaptchaText[] = u"Lütfen resimde görülen güvenlik kodunu altta bulunan sahaya giriniz.";
inline constexpr char16_t ReloadCaptcha[] = u"Yenile";
inline constexpr char16_t ReloadCaptchaHint[] = u"Güvenlik kodu resmini yeniler (F5).";

} // namespace telvaran::govsites_texts
