// The social-security pages without a browser: addresses, keys, login texts and the pop-up login
// page with its file.
#include "core/CommandTable.h"
#include "core/Dispatcher.h"
#include "govsites/LoginPageFile.h"
#include "govsites/SocialSecurityPages.h"
#include "govsites/SocialSecuritySites.h"
#include "support/TempDir.h"
#include "support/qt/InstallConfigGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;
using enum TWebSite;

// Builds the keys as a command for that page would have them, from the page's own list of key
// names and the values given.
TSiteKeys Keys(TWebSite WebSite, const QList<std::pair<QString, QString>>& Values) {
    return TSiteKeys::FromValues(SocialSecurityKeys(WebSite), Values);
}

// Between them the two passwords hold a blank, a letter outside ASCII and the characters &, =, +
// and %, each of which would change the meaning of a form body if it were sent as it is.
const QList<std::pair<QString, QString>> kLogin = {{u"KullaniciKodu"_s, u"12345678901"_s},
                                                   {u"IsYeriKodu"_s, u"7"_s},
                                                   {u"SistemSifresi"_s, u"gizli şifre&x=1"_s},
                                                   {u"IsYeriSifresi"_s, u"a+b%c"_s}};

TEST(SocialSecurityPages, EveryCommandWordHasItsPageAndHandler) {
    // Has to come first: the loop asks for a registered handler for each page's command.
    InstallSocialSecuritySites();
    int pages = 0;
    for (const TSocialSecurityPage& page : SocialSecurityPages()) {
        SCOPED_TRACE(page.Command);
        const CommandWord* word = MatchCommand(QString::fromLatin1(page.Command));
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(word->Word(), QString::fromLatin1(page.Command)); // no longer word swallows it
        EXPECT_TRUE(IsCommandHandlerRegistered(u"Cmd"_s + QString::fromLatin1(page.Command)));
        // Compares addresses, not contents. The lookup must return the table's own entry, and the
        // loop variable has to stay a reference for this to hold.
        EXPECT_EQ(FindSocialSecurityPage(page.WebSite), &page);
        ++pages;
    }
    // Catches an empty or shortened table, for which the loop alone would pass. The number goes up
    // with each page added.
    EXPECT_EQ(pages, 11);
    EXPECT_EQ(FindSocialSecurityPage(wsIVDSitesi), nullptr);
}

TEST(SocialSecurityPages, AddressesLieOnTheirHosts) {
    test::InstallConfigGuard guard;
    InstallConfig config = CurrentInstallConfig();
    config.Web.SgkEDeclarationHost = "ebildirge.test";
    // This host carries a path of its own, /s, which must stay in front of each page's path.
    config.Web.SgkApplicationsHost = "http://127.0.0.1:9/s";
    UseInstallConfig(config);
    const struct {
        TWebSite page;
        const char16_t* adr1;
        const char16_t* adr2;
    } cases[] = {
        {wsSSKSitesi, u"https://ebildirge.test/WPEB/amp/loginldap", u""},
        {wsSSKHizmetBildirimi, u"https://ebildirge.test/WPEB/amp/loginldap", u""},
        {wsSGKEBorcuYoktur, u"http://127.0.0.1:9/s/EBorcuYoktur5510/amp/loginldap", u""},
        {wsSGKYenidenYapilandirma, u"http://127.0.0.1:9/s/IsverenSistemi", u""},
        {wsSGKCalisamazlik, u"http://127.0.0.1:9/s/vizite/welcome.do", u""},
        {wsSGKIseGiris, u"http://127.0.0.1:9/s/SigortaliTescil/amp/loginldap", u"http://127.0.0.1:9/s/SigortaliTescil/jsp/anamenu.jsp"},
        {wsSGKIstenAyrilma, u"http://127.0.0.1:9/s/SigortaliTescil/amp/loginldap",
         u"http://127.0.0.1:9/s/SigortaliTescil/jsp/istenAyrilis.jsp"},
    };
    for (const auto& c : cases) {
        // The same section name is given for every page to show that it is passed through
        // untouched and does not influence the addresses.
        const TOpenSGKRec rec = MakeOpenSGKRec(c.page, u"SGKIseGiris2"_s);
        EXPECT_EQ(rec.WebAdr1, QString::fromUtf16(c.adr1));
        EXPECT_EQ(rec.WebAdr2, QString::fromUtf16(c.adr2));
        EXPECT_EQ(rec.Section, u"SGKIseGiris2"_s);
    }
    // Unset host: no address to go to.
    EXPECT_EQ(MakeOpenSGKRec(wsIsKurSitesi, u"IsKurSitesi"_s).WebAdr1, QString());
}

TEST(SocialSecurityPages, CaptchaKindAndPageFollowTheLogin) {
    // The captcha's kind and its page are separate matters. Kind 3 leads CaptchaAddress to the tax
    // office's new site, whereas the restructuring page of kind 3 has its captcha on the
    // applications host, so its address must come from Host and Path. The login form is separate
    // too: the first two rows share a captcha but send the login in different ways.
    const struct {
        TWebSite page;
        int kind;
        TSgkHost host;
        const char* path;
        TSgkLogin login;
    } cases[] = {
        {wsSSKSitesi, 1, TSgkHost::EDeclaration, "/WPEB/PG", TSgkLogin::PostBody},
        {wsSSKHizmetBildirimi, 1, TSgkHost::EDeclaration, "/WPEB/PG", TSgkLogin::QueryString},
        {wsSGKSitesi, 2, TSgkHost::Applications, "/SigortaliTescil/PG", TSgkLogin::PostBody},
        {wsSGKIseGiris, 2, TSgkHost::Applications, "/SigortaliTescil/PG", TSgkLogin::PostBody},
        {wsSGKIstenAyrilma, 2, TSgkHost::Applications, "/SigortaliTescil/PG", TSgkLogin::PostBody},
        {wsSGKYenidenYapilandirma, 3, TSgkHost::Applications, "/IsverenSistemi/PG", TSgkLogin::QueryString},
    };
    for (const auto& c : cases) {
        const TSgkCaptcha captcha = SocialSecurityCaptcha(c.page);
        EXPECT_EQ(captcha.Kind, c.kind);
        EXPECT_EQ(captcha.Host, c.host);
        EXPECT_STREQ(captcha.Path, c.path);
        EXPECT_EQ(SocialSecurityLogin(c.page), c.login);
    }
}

TEST(SocialSecurityKeys, RequiredKeysPerPage) {
    // The lists are compared in order as well as content, and the names reported as missing are
    // taken from them.
    const QStringList login = {u"KullaniciKodu"_s, u"IsYeriKodu"_s, u"SistemSifresi"_s, u"IsYeriSifresi"_s};
    const QStringList employee = login + QStringList{u"TCKimlikNo"_s, u"Gun"_s, u"Ay"_s, u"Yil"_s};
    EXPECT_EQ(SocialSecurityRequiredKeys(wsSSKSitesi), login);
    EXPECT_EQ(SocialSecurityRequiredKeys(wsSGKEBorcuYoktur), login);
    EXPECT_EQ(SocialSecurityRequiredKeys(wsSSKHizmetBildirimi), login + QStringList{u"KaynakDosya"_s});
    EXPECT_EQ(SocialSecurityRequiredKeys(wsSGKIseGiris), employee);
    EXPECT_EQ(SocialSecurityRequiredKeys(wsSGKIstenAyrilma), employee);
    // These two pages do without SistemSifresi, so the common login list cannot be used for them.
    EXPECT_EQ(SocialSecurityRequiredKeys(wsSGKIsKazasiBildir),
              (QStringList{u"KullaniciKodu"_s, u"IsYeriKodu"_s, u"IsYeriSifresi"_s}));
    EXPECT_EQ(SocialSecurityRequiredKeys(wsSGKCalisamazlik),
              (QStringList{u"KullaniciKodu"_s, u"IsYeriKodu"_s, u"IsYeriSifresi"_s, u"TCKimlikNo"_s}));
    EXPECT_EQ(SocialSecurityRequiredKeys(wsIsKurSitesi), (QStringList{u"TCKimlikNo"_s, u"Sifre"_s, u"IsKurNo"_s}));

    // Without "Gun" the hiring names it, and only it.
    QList<std::pair<QString, QString>> values = kLogin;
    // The login comes from kLogin and the day is given as three blanks: a key that is present but
    // blank counts as missing, just like one left out.
    values << std::pair{u"TCKimlikNo"_s, u"1"_s} << std::pair{u"Ay"_s, u"3"_s} << std::pair{u"Yil"_s, u"2026"_s}
           << std::pair{u"Gun"_s, u"   "_s};
    EXPECT_EQ(Keys(wsSGKIseGiris, values).Missing(SocialSecurityRequiredKeys(wsSGKIseGiris)), QStringList{u"Gun"_s});
}

TEST(SocialSecurityKeys, DefaultsAndPreparedValues) {
    TSiteKeys hiring = Keys(wsSGKIseGiris, {{u"MeslekAdi"_s, u" Muhasebeci "_s}, {u"IsKolu"_s, u"00"_s}});
    // The values are read only after this step, which works on the keys in place; "00" for IsKolu
    // is emptied by then.
    PrepareSocialSecurityKeys(hiring);
    EXPECT_EQ(hiring.Value(u"SigortalilikKodu"_s), u"0"_s);
    EXPECT_EQ(hiring.Value(u"OzurlulukKodu"_s), u"H"_s);
    EXPECT_EQ(hiring.Value(u"EskiHukumlu"_s), u"H"_s);
    EXPECT_EQ(hiring.Value(u"OtuzGundenAz"_s), u"H"_s);
    EXPECT_EQ(hiring.Value(u"Gorevi"_s), u"02"_s);
    // Not every hiring key has a default: this one stays empty when it is not given.
    EXPECT_EQ(hiring.Value(u"Cinsiyeti"_s), QString());
    EXPECT_EQ(SiteOccupation(hiring), u"Muhasebeci  "_s); // trimmed, then the list's two blanks
    EXPECT_EQ(hiring.Value(u"IsKolu"_s), QString());            // "00": not given

    // Only "00" means not given. A single "0" is a value of its own and has to survive the
    // preparation.
    TSiteKeys other = Keys(wsSGKIstenAyrilma, {{u"IsKolu"_s, u"0"_s}});
    PrepareSocialSecurityKeys(other);
    EXPECT_EQ(other.Value(u"IsKolu"_s), u"0"_s);
    EXPECT_EQ(SiteOccupation(other), QString()); // no blanks for an empty occupation
    EXPECT_EQ(other.Value(u"Gorevi"_s), QString());    // a hiring key only
}

TEST(SocialSecurityLoginTexts, ValuesAreFormEncoded) {
    // The rules of form encoding, not those of a path: the blank becomes a plus sign, a real plus
    // becomes %2B, ~ is encoded, and * - . _ stay. The ş is encoded byte by byte from its UTF-8
    // form, %C5%9F.
    EXPECT_EQ(FormUrlEncode(u"a b&c=d+e%f/ş~*-._Z9"_s), QByteArray("a+b%26c%3Dd%2Be%25f%2F%C5%9F%7E*-._Z9"));
    const TSiteKeys keys = Keys(wsSGKSitesi, kLogin);
    // The security code is encoded like the other values, so the blank in "AB 1" leaves as a plus
    // sign.
    EXPECT_EQ(SgkLoginBody(keys, u"AB 1"_s),
              QByteArray("j_username=12345678901&isyeri_kod=7&j_password=gizli+%C5%9Fifre%26x%3D1"
                         "&isyeri_sifre=a%2Bb%25c&isyeri_guvenlik=AB+1"));
    // This page names its fields username and password, where the service notification below uses
    // j_username and j_password. Both put the login into the address and end it with _target=self.
    EXPECT_EQ(SgkLoginAddress(wsSGKYenidenYapilandirma, u"https://x.test/IsverenSistemi"_s, keys, u"K7P2Q"_s),
              u"https://x.test/IsverenSistemi?username=12345678901&isyeri_kod=7&password=gizli+%C5%9Fifre%26x%3D1"
              "&isyeri_sifre=a%2Bb%25c&isyeri_guvenlik=K7P2Q&_target=self"_s);
    EXPECT_EQ(SgkLoginAddress(wsSSKHizmetBildirimi, u"https://x.test/WPEB/amp/loginldap"_s, keys, u"K7P2"_s),
              u"https://x.test/WPEB/amp/loginldap?j_username=12345678901&isyeri_kod=7&j_password=gizli+%C5%9Fifre%26x%3D1"
              "&isyeri_sifre=a%2Bb%25c&isyeri_guvenlik=K7P2&_target=self"_s);
}

TEST(EBorcuYokturLoginPage, LinesAndEscapedValues) {
    // The single quote stays as it is, which is enough because the page puts its attribute values
    // in double quotes.
    EXPECT_EQ(HtmlEscape(u"a&b<c>d\"e'f"_s), u"a&amp;b&lt;c&gt;d&quot;e'f"_s);
    // The user code tries to close its attribute and start a script, and the workplace code
    // already looks escaped. It must be escaped again, to &amp;amp;, or the browser would send a
    // bare & in its place.
    const TSiteKeys keys = Keys(wsSGKEBorcuYoktur, {{u"KullaniciKodu"_s, u"k\"/><script>x</script>"_s},
                                                    {u"IsYeriKodu"_s, u"&amp;"_s},
                                                    {u"SistemSifresi"_s, u"ş"_s},
                                                    {u"IsYeriSifresi"_s, u"p"_s}});
    // The address ends up inside a script string and not in an attribute, so its quote is expected
    // with a backslash instead of as &quot;.
    const QStringList lines = EBorcuYokturLoginPage(u"http://h.test/E\"x"_s, keys).split(u"\r\n"_s);
    // Each line ends in CRLF, the last one too, so splitting yields one empty piece at the end.
    // Asserted because the checks below index up to 21.
    ASSERT_EQ(lines.size(), 22); // 21 lines and the end of the last
    EXPECT_EQ(lines[0], u"<HTML>"_s);
    EXPECT_EQ(lines[3], u"      function SubmitForm() {"_s);
    EXPECT_TRUE(lines[4].startsWith(u"        EBildirgeUygulamaPopUp = window.open(\"\", \"EBildirgeUygulamaPopUp\", \"Width = \" + screen.availWidth"_s));
    EXPECT_EQ(lines[5], u"        FormA.action = \"http://h.test/E\\\"x\";"_s);
    EXPECT_EQ(lines[12], u"  <Body OnLoad = \"SubmitForm();\">"_s);
    EXPECT_EQ(lines[14], u"      <InPut Type = \"Hidden\" Name = \"j_username\" Value = \"k&quot;/&gt;&lt;script&gt;x&lt;/script&gt;\"/>"_s);
    EXPECT_EQ(lines[15], u"      <InPut Type = \"Hidden\" Name = \"isyeri_kod\" Value = \"&amp;amp;\"/>"_s);
    EXPECT_EQ(lines[16], u"      <InPut Type = \"Hidden\" Name = \"j_password\" Value = \"ş\"/>"_s);
    EXPECT_EQ(lines[17], u"      <InPut Type = \"Hidden\" Name = \"isyeri_sifre\" Value = \"p\"/>"_s);
    EXPECT_EQ(lines[18], u"    </Form>"_s);
    EXPECT_EQ(lines[20], u"</HTML>"_s);
    EXPECT_EQ(lines[21], QString());
}

TEST(LoginPageFile, OwnerOnlyAndRemovedAtTheEnd) {
    test::TempDir temp;
    // Sends the temporary files into this test's folder, which makes the final check for emptiness
    // possible. The folder is declared first and so outlives the guard.
    test::EnvGuard tmp("TMPDIR", temp.path().c_str());
    QString path;
    {
        // The block ends the object's life while the folder is still there, so its destructor's
        // work can be checked afterwards.
        TLoginPageFile page;
        ASSERT_TRUE(page.Write(u"<p>ş</p>"_s));
        path = page.Path();
        EXPECT_EQ(QFileInfo(path).fileName(), u"Temp.HTM"_s);
        EXPECT_TRUE(path.startsWith(QString::fromStdString(temp.path().string())));
        struct stat file {}, folder {};
        ASSERT_EQ(stat(path.toLocal8Bit().constData(), &file), 0);
        ASSERT_EQ(stat(QFileInfo(path).absolutePath().toLocal8Bit().constData(), &folder), 0);
        // The login page holds the passwords in plain hidden fields, so neither the file nor its
        // folder may be open to other users of the machine.
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        QFile read(path);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        // The file begins with the UTF-8 byte order mark, EF BB BF, and ş follows as C5 9F; the
        // text is written as given, with no line end added.
        EXPECT_EQ(read.readAll(), QByteArray("\xEF\xBB\xBF<p>\xC5\x9F</p>"));

        // Written again: the former folder goes at once.
        ASSERT_TRUE(page.Write(u"x"_s));
        EXPECT_FALSE(QFileInfo::exists(path));
        // Taken again because the second writing uses another path; the check after the block then
        // concerns the file that was still there when the object ended.
        path = page.Path();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    // Looks at folders and hidden entries too, so a folder left behind by either writing would
    // fail the test even with its file gone.
    EXPECT_TRUE(QDir(QString::fromStdString(temp.path().string())).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace
} // namespace telvaran
