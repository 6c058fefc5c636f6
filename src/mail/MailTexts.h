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
inline constexpr char16_t AccountOther[] = u"Diğer";

// Connection types of the mail-account store, by number; the word before the colon is the TLS mode.
inline constexpr char16_t ConnectionNoTls[] = u"NoTLSSupport: Güvenli Bağlantı Gerektirmez";
inline constexpr char16_t ConnectionImplicitTls[] = u"UseImplicitTLS: Örtülü Güvenli Bağlantı Kullan";
inline constexpr char16_t ConnectionRequireTls[] = u"UseRequireTLS: Güvenli Bağlantı İste";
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

} // namespace telvaran::mail_texts
