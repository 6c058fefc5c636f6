#pragma once

// The pages of the social-security institution and the employment agency that the site commands
// open: addresses, keys, captcha pages and the login texts built from the keys.
#include "govsites/SiteKeys.h"
#include "govsites/WebSite.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>

namespace telvaran {

// Which worker drives a page.
enum class TSgkWorker { OpenSGK, OpenVizite, OpenIsKur };

// The institution host a page lies on (settings of the "Web" section).
enum class TSgkHost { EDeclaration, Applications, IsKur };

struct TSocialSecurityPage {
    TWebSite WebSite;
    const char* Command; // the command word
    TSgkHost Host;
    const char* WebAdr1; // path on the host
    const char* WebAdr2; // path opened after the login, or empty
    const char16_t* WaitText;
    TSgkWorker Worker;
};

std::span<const TSocialSecurityPage> SocialSecurityPages();
// The page of a value; null for pages that are not of these institutions.
const TSocialSecurityPage* FindSocialSecurityPage(TWebSite WebSite);

// A path on one of the institution hosts; empty while that host is not set.
QString SgkAddress(TSgkHost Host, const QString& Path);

struct TOpenSGKRec {
    QString Section;
    QString WebAdr1;
    QString WebAdr2;
    TWebSite WebSite = TWebSite::wsSSKSitesi;
};

struct TOpenIsKurRec {
    QString Section;
    TWebSite WebSite = TWebSite::wsIsKurSitesi;
};

// The record of a page with its addresses from the settings.
TOpenSGKRec MakeOpenSGKRec(TWebSite WebSite, const QString& Section);

// Every key a page reads, with its default, and the keys it cannot do without.
QList<TSiteKey> SocialSecurityKeys(TWebSite WebSite);
QStringList SocialSecurityRequiredKeys(TWebSite WebSite);
// The keys as the scripts use them: "IsKolu" "00" counts as not given.
void PrepareSocialSecurityKeys(TSiteKeys& Keys);
// "MeslekAdi" as the site's occupation list entries write it: with two blanks after a given name.
QString SiteOccupation(const TSiteKeys& Keys);

// The security-code step of a ThreadOpenSGK login: the prompt's kind and the captcha page.
struct TSgkCaptcha {
    int Kind = 0;
    TSgkHost Host = TSgkHost::Applications;
    const char* Path = "";
};
TSgkCaptcha SocialSecurityCaptcha(TWebSite WebSite);

// A value as an application/x-www-form-urlencoded form sends it (UTF-8; blanks as "+").
QByteArray FormUrlEncode(const QString& Value);

// How a page logs in after the security code.
enum class TSgkLogin { PostBody, QueryString };
TSgkLogin SocialSecurityLogin(TWebSite WebSite);
// "j_username=..&isyeri_kod=..&j_password=..&isyeri_sifre=..&isyeri_guvenlik=..".
QByteArray SgkLoginBody(const TSiteKeys& Keys, const QString& Code);
// WebAdr1 "?" the login pairs "&_target=self"; the e-declaration upload page names the user and
// password fields "j_username" and "j_password", the employer system "username" and "password".
QString SgkLoginAddress(TWebSite WebSite, const QString& WebAdr1, const TSiteKeys& Keys, const QString& Code);

// &, <, > and the double quote as character references.
QString HtmlEscape(const QString& Value);
// The page that posts the EBorcuYoktur login into a window of its own.
QString EBorcuYokturLoginPage(const QString& WebAdr1, const TSiteKeys& Keys);

} // namespace telvaran
