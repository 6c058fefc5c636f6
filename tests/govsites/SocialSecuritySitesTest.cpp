// The social-security and employment-agency commands through the dispatcher, against the stand-in
// sites (tests/peers/sgk_site.py) in headless Chromium: what reaches the sites, what the program
// set and clicked on their pages, and what the user is told.
#include "BrowserTestLaunch.h"
#include "BrowserTestSite.h"

#include "framework/Multipart.h"
#include "framework/Threads.h"
#include "govsites/SecurityCode.h"
#include "govsites/SiteRun.h"
#include "govsites/SocialSecuritySites.h"
#include "support/qt/DispatcherFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrlQuery>

#include <sys/stat.h>

namespace telvaran {
namespace {

using namespace Qt::StringLiterals;

// Logins every SGK page reads; the passwords hold what a form must encode.
const std::string kLoginKeys = "KullaniciKodu=12345678901\r\nIsYeriKodu=1234567\r\nSistemSifresi=gizli \xFE" "ifre&x=1+2\r\n"
                               "IsYeriSifresi=a%b\r\n";
// Those values as a urlencoded form carries them, with the prompt's code.
const QByteArray kLoginBody = "j_username=12345678901&isyeri_kod=1234567&j_password=gizli+%C5%9Fifre%26x%3D1%2B2"
                              "&isyeri_sifre=a%25b&isyeri_guvenlik=K7P2";

class SocialSecuritySites : public test::DispatcherFixture {
protected:
    static void SetUpTestSuite() { sSite = new test::BrowserTestSite("sgk_site.py"); }
    static void TearDownTestSuite() {
        delete sSite;
        sSite = nullptr;
    }

    // Order matters here: the base fixture comes first, and fStart is taken before the test can
    // cause a request. If the site isn't running, the fatal assertion keeps the test body from
    // being run.
    void SetUp() override {
        DispatcherFixture::SetUp();
        ASSERT_TRUE(sSite->running());
        InstallSocialSecuritySites();
        // The page table holds the command names without their "Cmd" prefix, so it is added here.
        for (const TSocialSecurityPage& page : SocialSecurityPages())
            fRegistered << u"Cmd"_s + QString::fromLatin1(page.Command);
        // Counting the launches lets a test prove that a command gave up before it needed a
        // browser. This hook and the prompt below capture the fixture, so TearDown must replace
        // both before the object goes.
        SetSiteBrowserLaunch([this] {
            ++fLaunches;
            return test::TestLaunch();
        });
        // The scripts' pauses give a remote site's scripts time; a local page needs a part of it.
        SetSitePausePercent(25);
        // Answers at once instead of opening a window. The kinds asked for are kept in order, and
        // an empty fCode plays the user who closes the prompt.
        SetSecurityCodePrompt([this](TSecurityCodeRequest& Request) {
            fAsked << Request.Kind();
            return fCode;
        });
        fStart = sSite->requests().size();
        hosts(u"s"_s);
    }
    // The hooks and the pause are process-wide. They are put back before the base fixture is torn
    // down, so that no later test runs with a lambda into a dead fixture or with shortened pauses.
    void TearDown() override {
        SetSecurityCodePrompt({});
        SetSitePausePercent(100);
        SetSiteBrowserLaunch({});
        DispatcherFixture::TearDown();
    }

    // Every host on the stand-in, with the page variants of the choice segment.
    void hosts(const QString& choice) {
        // Starts from the current configuration, so only the three hosts change. A test may call
        // this again to pick another page variant: hosts("s-ilk") makes the addresses begin with
        // "/s-ilk", and requests() then expects that prefix.
        InstallConfig config = CurrentInstallConfig();
        const std::string host = sSite->url(u"/"_s + choice).toStdString();
        config.Web.SgkEDeclarationHost = host;
        config.Web.SgkApplicationsHost = host;
        config.Web.IsKurHost = host;
        UseInstallConfig(config);
        fChoice = u"/"_s + choice;
    }

    // The keys follow the section line directly, so each key line has to bring its own CR LF.
    void command(const std::string& section, const std::string& keys) {
        commandFile("[" + section + "]\r\n" + keys);
        run();
    }

    // This test's requests whose path, after the choice segment, starts so.
    QList<test::SiteRequest> requests(const QString& method, const QString& path) const {
        // Path includes the query, so "/IsverenSistemi?" finds the login while
        // "/IsverenSistemi/PG" finds the captcha page. An empty path matches every request of that
        // method under the choice. The pages' own reports to "/_alan" and "/_tik" lack the choice
        // segment and are therefore not counted.
        QList<test::SiteRequest> result;
        const QList<test::SiteRequest> all = sSite->requests();
        for (qsizetype i = fStart; i < all.size(); ++i)
            if (all[i].Method == method && all[i].Path.startsWith(fChoice + path))
                result << all[i];
        return result;
    }
    // What the program did on the pages: "page|form|name=value" of each field change or click.
    QStringList changes() const { return recorded(u"/_alan"_s); }
    QStringList clicks() const { return recorded(u"/_tik"_s); }
    // The reports are matched by their whole path, without the choice segment, and keep the order
    // in which they arrived. That order is what lets the tests compare complete lists.
    QStringList recorded(const QString& path) const {
        QStringList result;
        const QList<test::SiteRequest> all = sSite->requests();
        for (qsizetype i = fStart; i < all.size(); ++i)
            if (all[i].Path == path)
                result << QString::fromUtf8(all[i].Body);
        return result;
    }
    // The changes made on one page, "name=value".
    QStringList changesOn(const QString& page) const {
        // Section 0 is the page title, and everything from section 2 on is the change, so a '|'
        // inside a value survives. "Ana Menü|f|tckno=1" would give "tckno=1".
        QStringList result;
        for (const QString& change : changes())
            if (change.section(u'|', 0, 0) == page)
                result << change.section(u'|', 2);
        return result;
    }
    // Works like changesOn(), but also cuts at the first '=', because only the name of the clicked
    // element matters.
    QStringList clickedOn(const QString& page) const {
        QStringList result;
        for (const QString& click : clicks())
            if (click.section(u'|', 0, 0) == page)
                result << click.section(u'|', 2).section(u'=', 0, 0);
        return result;
    }
    void expectNoBalloons() const { EXPECT_TRUE(balloons().isEmpty()) << balloons().join(u'\n').toStdString(); }

    // Shared by all tests of the suite, also by those of the derived EBorcuYoktur fixture, which
    // calls the same inherited suite functions.
    static inline test::BrowserTestSite* sSite = nullptr;
    // Index of this test's first entry in the shared request log.
    qsizetype fStart = 0;
    QString fChoice;
    QString fCode = u"K7P2"_s;
    QList<int> fAsked;
    int fLaunches = 0;
};

const std::string kEmployee = "TCKimlikNo=11111111110\r\nGun=5\r\nAy=3\r\nYil=2026\r\n";

// Gun holds a single blank, which has to count as empty. The check must come before any launch,
// prompt or request, so all of these are expected to be absent.
TEST_F(SocialSecuritySites, HiringWithoutDayNamesTheKeyAndStartsNoBrowser) {
    command("SGKIseGiris", kLoginKeys + "TCKimlikNo=11111111110\r\nGun= \r\nAy=3\r\nYil=2026\r\n");
    EXPECT_EQ(balloons(), QStringList{error(u"Gun değer(ler)i tanımsız ya da boş !"_s)});
    EXPECT_EQ(fLaunches, 0);
    EXPECT_TRUE(fAsked.isEmpty());
    EXPECT_TRUE(requests(u"GET"_s, {}).isEmpty());
    EXPECT_TRUE(requests(u"POST"_s, {}).isEmpty());
}

TEST_F(SocialSecuritySites, FirstHiringFillsTheFirstHiringFields) {
    hosts(u"s-ilk"_s);
    command("SGKIseGiris1", kLoginKeys + kEmployee +
                                "MeslekAdi=Muhasebeci\r\nIsKolu=00\r\nCinsiyeti=K\r\nMedeniHali=E\r\nOgrenimDurumu=4\r\n"
                                "OtuzGundenAz=h\r\nGunSayisi=12\r\n");
    expectNoBalloons();
    // This login asks for a code of kind 2, exactly once.
    EXPECT_EQ(fAsked, QList<int>{2});
    ASSERT_EQ(requests(u"GET"_s, u"/SigortaliTescil/PG"_s).size(), 1);
    // The login and the form page get the same body, byte for byte.
    const auto login = requests(u"POST"_s, u"/SigortaliTescil/amp/loginldap"_s);
    // A fatal assertion, since the lines below index the list and would read past its end if the
    // request had not been made.
    ASSERT_EQ(login.size(), 1);
    EXPECT_EQ(login[0].Body, kLoginBody);
    EXPECT_TRUE(login[0].ContentType.startsWith(u"application/x-www-form-urlencoded"_s));
    const auto menu = requests(u"POST"_s, u"/SigortaliTescil/jsp/anamenu.jsp"_s);
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu[0].Body, kLoginBody);
    // The menu page has to receive the session cookie too; the right login body alone isn't
    // enough.
    EXPECT_TRUE(menu[0].Cookie.contains(u"JSESSIONID=sgk42"_s));

    EXPECT_EQ(changesOn(u"Ana Menü"_s), QStringList{u"tckno=11111111110"_s});
    EXPECT_EQ(clickedOn(u"Ana Menü"_s), QStringList{u"button1"_s});
    EXPECT_EQ(clickedOn(u"Seçim"_s), QStringList{u"button2"_s});
    // The whole list is compared, so an extra, missing or reordered change fails. Several values
    // have no key in this command: cmb_SigTur becomes 0, cmb_Ozurkod and cmb_eskiHukumlu become H,
    // and cbgorev becomes 02. The occupation is entered with two blanks after it. GunSayisi=12 is
    // given but must not appear, as OtuzGundenAz is "h".
    EXPECT_EQ(clickedOn(u"Liste"_s), QStringList{u"devam"_s}); // the form's sixth element
    // "IsKolu" "00" and "OtuzGundenAz" other than "E" leave their fields as the site filled them.
    EXPECT_EQ(changesOn(u"İşe Giriş"_s),
              (QStringList{u"tx_IsGirTarGG=5"_s, u"tx_IsGirTarAA=3"_s, u"tx_IsGirTarYY=2026"_s, u"cmb_SigTur=0"_s,
                           u"cmb_Cinsiyeti=K"_s, u"cmb_MedeniHal=E"_s, u"cmb_OgrenimDurum=4"_s, u"cmb_Ozurkod=H"_s,
                           u"cmb_eskiHukumlu=H"_s, u"30gundenaz=h"_s, u"cbMeslek=Muhasebeci  "_s, u"cbgorev=02"_s}));
}

// The counterpart of the first hiring: the same kind of keys end up in other field names.
// OtuzGundenAz=E now lets GunSayisi through as gunsayisi=12, and IsKolu=4711 is written because it
// isn't "00". Cinsiyeti is given but has no field among the expected changes, and Gorevi=01
// replaces the 02 used when the key is absent.
TEST_F(SocialSecuritySites, RepeatedHiringFillsTheRepeatFieldsThroughTheThirdButton) {
    hosts(u"s-b3"_s);
    command("SGKIseGiris", kLoginKeys + kEmployee +
                               "SigortalilikKodu=7\r\nIsKolu=4711\r\nOtuzGundenAz=E\r\nGunSayisi=12\r\nGorevi=01\r\n"
                               "Cinsiyeti=K\r\nMezuniyetYili=2001\r\n");
    expectNoBalloons();
    EXPECT_EQ(clickedOn(u"Seçim"_s), QStringList{u"button3"_s});
    EXPECT_EQ(changesOn(u"İşe Giriş"_s),
              (QStringList{u"tx_TekIsGirTarGG=5"_s, u"tx_TekIsGirTarAA=3"_s, u"tx_TekIsGirTarYY=2026"_s,
                           u"mezuniyetYil=2001"_s, u"cmb_Ozurkod=H"_s, u"cmb_eskiHukumlu=H"_s, u"sigtur=7"_s,
                           u"30gundenaz=E"_s, u"gunsayisi=12"_s, u"csgbiskolukod=4711"_s, u"cbgorev=01"_s}));
}

// The keys are split over two pages: identity number and date go into the query, the rest into the
// notification that follows the click. IsKolu=00 again leaves no trace. The bytes E7 and FD in the
// occupation are Turkish letters in the Windows code page and must arrive as "çı", while the comma
// in the wage stays as it is.
TEST_F(SocialSecuritySites, LeavingFillsTheQueryAndTheNotification) {
    command("SGKIstenAyrilma", kLoginKeys + kEmployee +
                                   "BelgeTuru=1\r\nGunSayisi=20\r\nUcret=1500,25\r\nAyrilisNedeni=03\r\nCSGBSektor=S\r\n"
                                   "CSGBIl=34\r\nIsKolu=00\r\nMeslekAdi=Kaynak\xE7\xFD\r\n");
    expectNoBalloons();
    // value(0) yields an empty request if none was made, so a missing post fails the comparison
    // instead of crashing the test.
    EXPECT_EQ(requests(u"POST"_s, u"/SigortaliTescil/jsp/istenAyrilis.jsp"_s).value(0).Body, kLoginBody);
    EXPECT_EQ(changesOn(u"İşten Ayrılış"_s),
              (QStringList{u"tckno=11111111110"_s, u"tx_TekIsCikTarGG=5"_s, u"tx_TekIsCikTarAA=3"_s, u"tx_TekIsCikTarYY=2026"_s}));
    EXPECT_EQ(clickedOn(u"İşten Ayrılış"_s), QStringList{u"button1"_s});
    EXPECT_EQ(changesOn(u"Ayrılış Bildirgesi"_s),
              (QStringList{u"belgetur1=1"_s, u"gun1=20"_s, u"heu1=1500,25"_s, u"txtnedenKodu=03"_s,
                           u"cbMeslek=Kaynakçı  "_s, u"tx_csgb_S=S"_s, u"tx_csgb_Il=34"_s}));
}

// Slash, hyphen and blank all become dots, but the parts keep their order: "01/02-2026" turns into
// "01.02.2026" and "2026 03 15" into "2026.03.15". This login has no security code, hence the
// empty fAsked.
TEST_F(SocialSecuritySites, ViziteDatesReachTheSiteWithDots) {
    command("SGKCalisamazlik", "KullaniciKodu=u1\r\nIsYeriKodu=i2\r\nIsYeriSifresi=p3\r\nTCKimlikNo=11111111110\r\n"
                               "RaporBaslamaTarihi=01/02-2026\r\nIseBaslamaTarihi=2026 03 15\r\n");
    expectNoBalloons();
    EXPECT_TRUE(fAsked.isEmpty());
    EXPECT_EQ(changesOn(u"Vizite Giriş"_s), (QStringList{u"kullaniciAdi=u1"_s, u"isyeriKodu=i2"_s, u"isyeriSifresi=p3"_s}));
    EXPECT_EQ(clickedOn(u"Vizite Giriş"_s), QStringList{u"kaydet"_s});
    ASSERT_EQ(requests(u"GET"_s, u"/vizite/gooLoginCalisamama.do"_s).size(), 1);
    EXPECT_EQ(changesOn(u"Vizite Sorgu"_s), QStringList{u"mernisNo=11111111110"_s});
    EXPECT_EQ(clickedOn(u"Vizite Sorgu"_s), QStringList{u"sorgula"_s}); // the form's third element
    EXPECT_EQ(changesOn(u"Çalışmazlık"_s), (QStringList{u"ayrilmatarih=01.02.2026"_s, u"baslamatarih=2026.03.15"_s}));
}

// The click alone isn't proof enough, so the single post to the approval address shows that the
// form was really submitted.
TEST_F(SocialSecuritySites, WorkAccidentClicksTheSubmitInsideTheForm) {
    command("SGKIsKazasiBildir", "KullaniciKodu=u1\r\nIsYeriKodu=i2\r\nIsYeriSifresi=p3\r\n");
    expectNoBalloons();
    EXPECT_EQ(clickedOn(u"İş Kazası"_s), QStringList{u"onayla"_s});
    EXPECT_EQ(requests(u"POST"_s, u"/vizite/bildirimOnay.do"_s).size(), 1);
}

// The login takes two pages: the identity number first, then the password and the company number.
// The byte FE in the password must reach the page as "ş", and its '&' unchanged.
TEST_F(SocialSecuritySites, EmploymentAgencyLogsInAndOpensTheChartList) {
    command("IsKurSitesi", "TCKimlikNo=11111111110\r\nSifre=i\xFE" "kur&1\r\nIsKurNo=998877\r\n");
    expectNoBalloons();
    EXPECT_EQ(clickedOn(u"İşKur"_s), QStringList{u"secici"_s});
    EXPECT_EQ(changesOn(u"İşveren Girişi"_s), QStringList{u"ctl02_PageRight1_UserLogin1_ctlEmployerUserId=11111111110"_s});
    EXPECT_EQ(clickedOn(u"İşveren Girişi"_s), QStringList{u"ctl02_PageRight1_UserLogin1_ctlEmployerLogin"_s});
    EXPECT_EQ(changesOn(u"İşveren Şifre"_s),
              (QStringList{u"ctl02_PageRight1_UserLogin1_ctlEmployerPassword=işkur&1"_s,
                           u"ctl02_PageRight1_UserLogin1_ctlFirmaListe=998877"_s}));
    // The message box has to be closed before the login button is clicked, and the list keeps that
    // order.
    EXPECT_EQ(clickedOn(u"İşveren Şifre"_s),
              (QStringList{u"ctl02_ctlMessageBox_btnClose"_s, u"ctl02_PageRight1_UserLogin1_ctlEmployerLogin"_s}));
    EXPECT_EQ(requests(u"GET"_s, u"/Isgucu/IsgucuCizelgesiListele.aspx"_s).size(), 1);
}

// Both logins carry their values in the address instead of a posted body, encoded as in a form:
// blank as '+', "ş" as %C5%9F, '&' as %26, '=' as %3D and '+' as %2B. The employer system expects
// "username" and "password", the service declaration the names with "j_".
TEST_F(SocialSecuritySites, QueryLoginsAndTheServiceUpload) {
    // The employer system: kind 3 on its own captcha page, the login in the address.
    fCode = u"K7P2Q"_s;
    command("SGKYenidenYapilandirma", kLoginKeys);
    expectNoBalloons();
    EXPECT_EQ(requests(u"GET"_s, u"/IsverenSistemi/PG"_s).size(), 1);
    EXPECT_EQ(requests(u"GET"_s, u"/IsverenSistemi?"_s).value(0).Path,
              fChoice + u"/IsverenSistemi?username=12345678901&isyeri_kod=1234567&password=gizli+%C5%9Fifre%26x%3D1%2B2"
                        "&isyeri_sifre=a%25b&isyeri_guvenlik=K7P2Q&_target=self"_s);

    // The service declaration: its own field names in the address, then the file into "frame1".
    fCode = u"K7P2"_s;
    // The first command has already left its kind in the list, so it is emptied to see only what
    // the second one asks.
    fAsked.clear();
    // The length is given because the content holds a zero byte, at which the string would
    // otherwise end. With the CR LF and the "--" it also contains what a multipart body uses
    // itself, so the upload must treat the file as plain bytes.
    const std::string package = std::string("PK\x03\x04\0\xFF\r\n--x", 11);
    fDir.write("C/Zent/hizmet.zip", package);
    command("SSKHizmetBildirimi", kLoginKeys + "KaynakDosya=C:\\Zent\\hizmet.zip\r\n");
    expectNoBalloons();
    EXPECT_EQ(fAsked, QList<int>{1});
    EXPECT_EQ(requests(u"GET"_s, u"/WPEB/PG"_s).size(), 1);
    EXPECT_EQ(requests(u"GET"_s, u"/WPEB/amp/loginldap?"_s).value(0).Path,
              fChoice + u"/WPEB/amp/loginldap?j_username=12345678901&isyeri_kod=1234567&j_password=gizli+%C5%9Fifre%26x%3D1%2B2"
                        "&isyeri_sifre=a%25b&isyeri_guvenlik=K7P2&_target=self"_s);
    const auto uploads = requests(u"POST"_s, u"/WPEB/amp/dosyatransfer"_s);
    ASSERT_EQ(uploads.size(), 1);
    // The command file names the package by its drive path; the test folder's "C" directory stands
    // for that drive.
    const QString file = QString::fromStdString((fDir / "C/Zent/hizmet.zip").string());
    // The expected body comes from the program's own builder, so this holds only as long as equal
    // input gives equal bytes, boundary included.
    EXPECT_EQ(uploads[0].Body, BuildMultipartBody({u"dosya"_s}, {file}, {}, {}));
    EXPECT_TRUE(uploads[0].ContentType.startsWith(u"multipart/form-data"_s));
}

// Three commands run in one test, and the balloons, launches and prompts add up over them. The
// later expectations therefore count on the earlier results.
TEST_F(SocialSecuritySites, MissingUploadFileOrCodeEndsBeforeTheLogin) {
    command("SSKHizmetBildirimi", kLoginKeys + "KaynakDosya=C:\\Zent\\yok.zip\r\n");
    EXPECT_EQ(balloons(), QStringList{error(u"Dosya bulunamadı (C:\\Zent\\yok.zip) !"_s)});
    EXPECT_EQ(fLaunches, 0);

    fCode.clear(); // the prompt closed without a code
    command("SSKSitesi", kLoginKeys);
    // One entry in all: the command with the missing file ended before it came to the prompt.
    EXPECT_EQ(fAsked, QList<int>{1});
    EXPECT_EQ(requests(u"GET"_s, u"/WPEB/PG"_s).size(), 1);
    EXPECT_TRUE(requests(u"POST"_s, {}).isEmpty());
    // Still only the balloon of the missing file, as closing the prompt is the user's own choice
    // and isn't reported.
    EXPECT_EQ(balloons().size(), 1);

    // A host not set: said so, and no browser for nowhere.
    InstallConfig config = CurrentInstallConfig();
    config.Web.IsKurHost.clear();
    UseInstallConfig(config);
    command("IsKurSitesi", "TCKimlikNo=11111111110\r\nSifre=s\r\nIsKurNo=9\r\n");
    EXPECT_EQ(balloons().value(1), error(u"Web sitesinin adresi ayarlarda tanımlı değil !"_s));
    // The one launch belongs to SSKSitesi, which needs the browser to show its captcha page.
    EXPECT_EQ(fLaunches, 1);
}

// The pop-up login page of EBorcuYoktur, watched from the main thread while the run waits.
class EBorcuYoktur : public SocialSecuritySites {
protected:
    // What was found while the page file existed. It is copied because path and permissions are
    // checked after the file is gone.
    struct Seen {
        QString path;
        unsigned fileMode = 0;
        unsigned folderMode = 0;
    };
    // Runs the command; Each is called on the main thread with the page file found meanwhile.
    void runWatching(const std::string& keys, const std::function<void(const Seen&)>& Each) {
        // The timer lives on the main thread and can fire only while the run lets that thread
        // handle events. Being local, it stops watching when this function returns.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const QDir temp(QDir::tempPath());
            for (const QString& folderName : temp.entryList({u"telvaran-giris-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString path = temp.filePath(folderName + u"/Temp.HTM"_s);
                // The run may remove the file or its folder between the listing and these calls,
                // so a failed stat is skipped and not treated as an error.
                struct stat file {}, folder {};
                if (stat(path.toLocal8Bit().constData(), &file) != 0 ||
                    stat(temp.filePath(folderName).toLocal8Bit().constData(), &folder) != 0)
                    continue;
                // The mask keeps the permission bits and drops the file type, so the modes can be
                // compared with 0600 and 0700. A later sighting overwrites an earlier one.
                fSeen = {path, unsigned(file.st_mode & 0777), unsigned(folder.st_mode & 0777)};
                if (Each)
                    Each(fSeen);
            }
        });
        // Ten milliseconds is short against the delayed answer, so the page file is seen before it
        // is removed.
        timer.start(10);
        command("SGKEBorcuYoktur", keys);
    }
    Seen fSeen;
};

// The values hold quotes, tags and character references, which would end an attribute or the form,
// or change their meaning, if written into the page as they are. The site must still receive each
// one exactly as the command file gave it.
TEST_F(EBorcuYoktur, PopUpLoginPostsTheValuesUnchangedAndTheFileGoes) {
    hosts(u"s-yavas"_s); // the pop-up's answer takes long enough to see the file
    runWatching("KullaniciKodu=a&b<c>\"d'\xFE\r\nIsYeriKodu=&lt&amp\r\nSistemSifresi=</Form><b>\r\nIsYeriSifresi=x\" y\r\n", {});
    expectNoBalloons();
    EXPECT_TRUE(fAsked.isEmpty());
    const auto login = requests(u"POST"_s, u"/EBorcuYoktur5510/amp/loginldap"_s);
    ASSERT_EQ(login.size(), 1);
    // QUrlQuery leaves '+' alone, while a form uses it for a blank. Replacing it first is correct
    // because a real plus sign arrives as %2B.
    const QUrlQuery form(QString::fromUtf8(QByteArray(login[0].Body).replace('+', ' ')));
    const auto value = [&form](const QString& name) { return form.queryItemValue(name, QUrl::FullyDecoded); };
    EXPECT_EQ(value(u"j_username"_s), u"a&b<c>\"d'ş"_s);
    EXPECT_EQ(value(u"isyeri_kod"_s), u"&lt&amp"_s); // references a browser would decode
    EXPECT_EQ(value(u"j_password"_s), u"</Form><b>"_s);
    EXPECT_EQ(value(u"isyeri_sifre"_s), u"x\" y"_s);
    // Exactly the four login values: no security code is asked for here, so no field for one may
    // be sent.
    EXPECT_EQ(form.queryItems().size(), 4);

    ASSERT_FALSE(fSeen.path.isEmpty()) << "the login page was never seen";
    EXPECT_EQ(fSeen.fileMode, 0600u);
    EXPECT_EQ(fSeen.folderMode, 0700u);
    // Both the page and the folder made for it must be gone, since the page holds the passwords.
    EXPECT_FALSE(QFileInfo::exists(fSeen.path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(fSeen.path).absolutePath()));
}

// Cancelling must clean up just as a finished run does. The site holds back its answer, so the run
// can't end by itself before the cancel.
TEST_F(EBorcuYoktur, CancelledWhileWaitingForThePopUpRemovesTheFile) {
    hosts(u"s-asili"_s); // the pop-up never gets its answer
    bool cancelled = false;
    runWatching(kLoginKeys, [&](const Seen&) {
        // Once the page has posted: the run waits for the pop-up's address now.
        if (cancelled || !LastThread() || requests(u"POST"_s, u"/EBorcuYoktur5510/amp/loginldap"_s).isEmpty())
            return;
        cancelled = true;
        // The timer keeps firing until the run has ended, so the flag set above makes sure that
        // the worker is cancelled only once.
        LastThread()->CleanUp();
        LastThread()->MarkTerminated();
    });
    // Without this, a run that ended in another way would pass the checks on the removed file.
    EXPECT_TRUE(cancelled);
    ASSERT_FALSE(fSeen.path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fSeen.path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(fSeen.path).absolutePath()));
    EXPECT_EQ(requests(u"POST"_s, u"/EBorcuYoktur5510/amp/loginldap"_s).size(), 1);
    // A cancel is no failure, so the user gets no message.
    expectNoBalloons();
}

} // namespace
} // namespace telvaran
