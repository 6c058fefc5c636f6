// The internet tax office pages driven in headless Chromium against the stand-in site
// (tests/peers/ivd_site.py, over HTTPS with a throwaway authority). One browser serves the suite;
// every run logs in again, as a command does.
#include "BrowserTestLaunch.h"
#include "BrowserTestSite.h"

#include "framework/DataModuleCommon.h"
#include "framework/StringConversions.h"
#include "framework/InstallSettings.h"
#include "govsites/BrowserSession.h"
#include "govsites/DeclarationStore.h"
#include "govsites/GovSitesTexts.h"
#include "govsites/InternetTaxOffice.h"
#include "govsites/InternetTaxOfficeKeys.h"
#include "govsites/SecurityCode.h"
#include "mail/DataModuleStores.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/qt/InstallConfigGuard.h"
#include "support/qt/NotifyLog.h"
#include "support/qt/TestTrayIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

using Values = QList<std::pair<QString, QString>>;

// Pauses short enough for a test, long enough for the stand-in's own scripts.
constexpr TIvdPauses kPauses{400, 400, 100, 10000};

// RunPage puts these in front of each test's own keys. The ampersand, the blank and the ş show
// whether values are encoded on their way out: the login body must carry par%26ola and
// %C5%9Fifre%201, while the accountants' store must hold the text as typed.
const Values kLogin = {{u"KullaniciKodu"_s, u"40404040"_s}, {u"Parola"_s, u"par&ola"_s}, {u"Sifre"_s, u"şifre 1"_s}};

class InternetTaxOfficeSiteTest : public ::testing::Test {
protected:
    // The settings folder has to exist before the site, which gets the path of site.json as an
    // argument. The file itself is first written by SetUp, so no page may be run before that.
    static void SetUpTestSuite() {
        sSettings = new test::TempDir;
        const test::TestCertificates& certificates = test::TestCertificates::Shared();
        sSite = new test::BrowserTestSite(
            "ivd_site.py",
            test::BrowserTestSite::LogFileAnd({(*sSettings / "site.json").string(), certificates.serverPem()}),
            u"https"_s);
        TBrowserLaunch launch = test::TestLaunch();
        launch.ExtraArguments << u"--ignore-certificate-errors"_s;
        sSession = new TBrowserSession(launch, [] { return false; });
        // The outcome is kept instead of asserted here, so that SetUp can fail each test with it
        // before a page is run in a browser that never opened.
        sOpened = sSession->OpenBrowser();
    }
    // Taken down in reverse order of creation: the browser goes before the site it talks to, and
    // the site before the folder its settings file lies in.
    static void TearDownTestSuite() {
        delete sSession;
        sSession = nullptr;
        delete sSite;
        sSite = nullptr;
        delete sSettings;
        sSettings = nullptr;
    }
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can use
    // sSite and the session without checking them again.
    void SetUp() override {
        ASSERT_TRUE(sSite->running());
        ASSERT_TRUE(sOpened);
        InstallConfig config = CurrentInstallConfig();
        config.Web.IvdHost = config.Web.IvdNewHost = sSite->origin().toStdString();
        // The browser flag above acts on Chromium alone. Code that takes its CA file from the
        // configuration finds the test authority here.
        config.System.CaBundle = test::TestCertificates::Shared().caFile();
        UseInstallConfig(config);
        // The settings file is shared by the suite, so an empty object is written over whatever
        // the test before had asked for, such as a missing menu or a login error.
        Settings(QJsonObject());
        TDataModuleCommon::instance().SetTrayIcon(&fIcon);
        TDataModuleCommon::instance().ShowTrayIcon();
    }
    // fIcon is a member and is destroyed soon after this, so the singleton must let go of it here.
    // The hint is expired first, while the icon is still attached.
    void TearDown() override {
        TDataModuleCommon::instance().ExpireBalloonHint();
        TDataModuleCommon::instance().SetTrayIcon(nullptr);
    }

    static void Settings(const QJsonObject& settings) {
        sSettings->write("site.json", QJsonDocument(settings).toJson().toStdString());
    }
    // A true result does not say that something was fetched: a POS query without its list table, a
    // plate that was refused and a new-site login answered without a token all return true. What a
    // run did has to be read from the log, the files or the balloons.
    static bool RunPage(TWebSite Page, const Values& Keys) {
        return TInternetTaxOfficeRun(*sSession, Page, TSiteKeys::FromValues(InternetTaxOfficeKeys(Page), kLogin + Keys),
                                     kPauses)
            .Run();
    }
    // The calls of the site's own functions, in order: each {"name", "args", "fields"}.
    static QList<QJsonObject> SiteCalls(const QString& Name = {}) {
        // Each body posted under this path is parsed as one JSON object. With no Name given every
        // entry counts, so a size taken before a run can serve as the offset for mid() afterwards;
        // a filtered list needs an offset filtered the same way.
        QList<QJsonObject> calls;
        for (const test::SiteRequest& request : sSite->requests(u"/internetvd/olay"_s)) {
            const QJsonObject call = QJsonDocument::fromJson(request.Body).object();
            if (Name.isEmpty() || call.value(u"name").toString() == Name)
                calls << call;
        }
        return calls;
    }
    // The paths keep their query string, which lets the new site's login be compared parameter by
    // parameter.
    static QStringList Requests(const QString& Start) {
        QStringList paths;
        for (const test::SiteRequest& request : sSite->requests(Start))
            paths << request.Path;
        return paths;
    }
    // Matches by the start of the body, so a command whose name merely begins with Command would
    // be listed too. The log reaches back over the suite; callers take last() or compare sizes.
    static QStringList Posted(const QString& Command) {
        QStringList bodies;
        for (const test::SiteRequest& request : sSite->requests(u"/internetvd/dispatch"_s))
            if (request.Method == u"POST"_s && request.Body.startsWith((u"cmd="_s + Command).toUtf8()))
                bodies << QString::fromUtf8(request.Body);
        return bodies;
    }
    // Reads the live value from the page the last run left open in the shared session, so it must
    // be called before another run. A missing element gives null, which toString turns into an
    // empty string, the same as an empty field.
    static QString Value(const QString& Id) {
        return sSession->ExecuteScript({}, u"var e = document.getElementById(arguments[0]); return e ? e.value : null;"_s, {Id})
            .toString();
    }
    static qsizetype LogSize() { return sSite->requests().size(); }
    // The log lies in the test's own folder, so it holds this test's balloons only. Entries read
    // as kind, title and text joined by a bar, for example "error|Hata|...".
    QStringList Balloons() const { return test::NotifyLogBalloons(fDir / "notify.log"); }

    static inline test::TempDir* sSettings = nullptr;
    static inline test::BrowserTestSite* sSite = nullptr;
    static inline TBrowserSession* sSession = nullptr;
    static inline bool sOpened = false;
    // Must stay above fNotify: members are initialised in the order of their declaration, and the
    // guard's value is built from this folder's path.
    test::TempDir fDir;
    test::EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    test::InstallConfigGuard fConfig;
    test::TestTrayIcon fIcon;
};

// The login form gets the user code and both passwords, and the site's login function sends them;
// the contract page follows "HedefSayfa" (missing: the authorisation contract) and the taxpayer's
// name is fetched by tax number when one is given, else by identity number.
TEST_F(InternetTaxOfficeSiteTest, ContractPageFollowsTheTargetAndTheNumberGiven) {
    // NameLookup does two jobs: it is the function expected as the last call, and its ending, Vkn
    // or Tckn, decides below which of the two number fields must be filled and which must be
    // empty.
    struct Case {
        const char* Name;
        Values Keys;
        QString Command;
        QString NameLookup;
    };
    const Case cases[] = {
        {"target missing", {{u"MukVergiNo"_s, u"1234567890"_s}, {u"MuhOdaSicil"_s, u"ODA-7"_s}},
         u"IVD_EBYNYETKIARASOZLESMEGIRIS"_s, u"mukellefGetirVkn"_s},
        {"agency contract", {{u"HedefSayfa"_s, u"AS"_s}, {u"MukTCKimlikNo"_s, u"12345678901"_s}, {u"MuhOdaSicil"_s, u"ODA-7"_s}},
         u"IVD_EBYNYETKIARASORSOZLESMEGIRIS"_s, u"mukellefGetirTckn"_s},
    };
    for (const Case& c : cases) {
        // Both counts are taken anew for each case, since the second case finds the first one's
        // calls and login still in the log.
        const qsizetype before = SiteCalls().size();
        const qsizetype loginsBefore = sSite->requests(u"/internetvd/eyeks"_s).size();
        EXPECT_TRUE(RunPage(TWebSite::wsIVDSozlesme, c.Keys)) << c.Name;
        const QList<test::SiteRequest> logins = sSite->requests(u"/internetvd/eyeks"_s);
        ASSERT_EQ(logins.size(), loginsBefore + 1) << c.Name;
        // Parola travels as password2 and Sifre as password1. The ampersand becomes %26, ş becomes
        // its two UTF-8 bytes %C5%9F, and the blank becomes %20, not a plus sign.
        EXPECT_EQ(logins.last().Body, "username=40404040&password2=par%26ola&password1=%C5%9Fifre%201") << c.Name;
        const QList<QJsonObject> calls = SiteCalls().mid(before);
        // The first call must be the opening of the contract page and the last one the name
        // lookup, so fewer than two calls would make the checks below look at the same entry or at
        // none.
        ASSERT_GE(calls.size(), 2) << c.Name;
        EXPECT_EQ(calls[0].value(u"args").toArray().at(2).toString(), u"cmd="_s + c.Command) << c.Name;
        EXPECT_EQ(calls.last().value(u"name").toString(), c.NameLookup) << c.Name;
        const QJsonObject fields = calls.last().value(u"fields").toObject();
        EXPECT_EQ(fields.value(u"muhOdaSicil").toString(), u"ODA-7"_s) << c.Name;
        // The field of the other kind is checked as well: a tax number must leave the identity
        // field empty, and the reverse.
        EXPECT_EQ(fields.value(u"mukellefVergiNoText").toString(), c.NameLookup.endsWith(u"Vkn"_s) ? u"1234567890"_s : QString())
            << c.Name;
        EXPECT_EQ(fields.value(u"mukellefTcKimlikNoText").toString(),
                  c.NameLookup.endsWith(u"Tckn"_s) ? u"12345678901"_s : QString())
            << c.Name;
    }
    EXPECT_TRUE(Balloons().isEmpty()) << Balloons().join(u'\n').toStdString();
}

// The list's rows go to the target file in the installation's ANSI page with CRLF lines, the header,
// the blank and total cells left out; without the second list table no file is written.
TEST_F(InternetTaxOfficeSiteTest, PosListIsWrittenFromTheSecondListTable) {
    const QString target = QString::fromStdString((fDir / "pos.txt").string());
    EXPECT_TRUE(RunPage(TWebSite::wsIVDPOSSorgulama, {{u"Ay"_s, u"11"_s}, {u"Yil"_s, u"2026"_s}, {u"HedefDosya"_s, target}}));
    const QList<QJsonObject> inputs = SiteCalls(u"checkInput"_s);
    ASSERT_FALSE(inputs.isEmpty());
    EXPECT_EQ(inputs.last().value(u"fields").toObject().value(u"ay1").toString(), u"11"_s);
    EXPECT_EQ(inputs.last().value(u"fields").toObject().value(u"yil1").toString(), u"2026"_s);
    // The bytes are those of the Turkish ANSI page, where FD is ı, DD is İ and FE is ş. A cell
    // that is left out takes its semicolon with it, so the three rows end up with four, three and
    // one values.
    EXPECT_EQ(fDir.read("pos.txt"), "12345;Ziraat & Ortaklar\xFD;11/2026;1.250,00\r\n"
                                    "67890;\xDD\xFE Bankas\xFD;11/2026\r\n"
                                    "1.250,00\r\n");
    EXPECT_EQ(SiteCalls(u"_dmlc"_s).last().value(u"args").toArray().at(0).toString(), u"dm0m0i8tbl"_s);

    // With a single list table the run still returns true and shows no balloon; the file that was
    // not written is the only sign of it.
    Settings(QJsonObject{{u"posTables"_s, 1}});
    const QString absent = QString::fromStdString((fDir / "yok.txt").string());
    EXPECT_TRUE(RunPage(TWebSite::wsIVDPOSSorgulama, {{u"Ay"_s, u"11"_s}, {u"Yil"_s, u"2026"_s}, {u"HedefDosya"_s, absent}}));
    EXPECT_FALSE(QFileInfo::exists(absent));
    EXPECT_TRUE(Balloons().isEmpty()) << Balloons().join(u'\n').toStdString();
}

// Two approvals of 2019 give one plate, the latest, stored as the 2018 plate with the approval's
// time; a plate of that year in another colour goes; the accountant and the firm are stored.
TEST_F(InternetTaxOfficeSiteTest, OnePlatePerApprovalYearInThePreviousYearsFolder) {
    const QString taxNo = u"1111111111"_s;
    // Three approvals in two years must lead to two downloads. An approval of 2019 is filed under
    // 2018 and one of 2018 under 2017, so K-2019b lands in the folder below and K-2019a is not
    // fetched.
    Settings(QJsonObject{{u"name"_s, u"Deniz Ticaret A.Ş."_s},
                         {u"plates"_s, QJsonArray{QJsonObject{{u"code"_s, u"K-2019b"_s}, {u"time"_s, u"15.03.2019 10:11:12"_s}},
                                                  QJsonObject{{u"code"_s, u"K-2019a"_s}, {u"time"_s, u"02.01.2019 09:00:00"_s}},
                                                  QJsonObject{{u"code"_s, u"K-2018"_s}, {u"time"_s, u"10.02.2018 08:30:00"_s}}}}});
    const QDir folder(DeclarationStoreRoot() + u"/40404040/"_s + taxNo + u"/2018"_s);
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    {
        // The run is given no Renk key and stores the grey plate, ending in VG; this VK file of
        // the same year is the one that must disappear. The block closes the file before the run,
        // so its content is on disk by then.
        QFile red(folder.filePath(u"VL_1111111111_012018-122018-VK.PDF"_s));
        ASSERT_TRUE(red.open(QIODevice::WriteOnly));
        red.write("%PDF eski");
    }
    QStringList shown;
    // The viewer refers to the local list, so it is taken back right after the run; left in place
    // it would outlive the list it writes to.
    SetTaxPlateViewer([&](const QString& File) { shown << File; });
    const qsizetype before = LogSize();
    EXPECT_TRUE(RunPage(TWebSite::wsIVDVLSorgulama, {{u"VergiNo"_s, taxNo}, {u"Goruntule"_s, u"1"_s}}));
    SetTaxPlateViewer({});

    // A ten-digit number goes into the tax number parameter, and the identity parameter is still
    // sent, but empty.
    EXPECT_EQ(Posted(u"IVD_VRG_LVH_LISTELE"_s).last(),
              u"cmd=IVD_VRG_LVH_LISTELE&mukellefVergiNo=1111111111&mukellefTCKimlikNo="_s);
    QStringList plates;
    for (const test::SiteRequest& request : sSite->requests().mid(before))
        if (request.Path.startsWith(u"/internetvd/dispatch?cmd=IMAJ"_s))
            plates << request.Path;
    // One request per approval year, the newer year first. The token tok+en/1 has to arrive as
    // tok%2Ben%2F1, because a bare plus sign in a query may be read as a blank.
    EXPECT_EQ(plates, (QStringList{u"/internetvd/dispatch?cmd=IMAJ&subcmd=IVD_VRG_LVH_GORUNTULE&onayKodu=K-2019b&TOKEN=tok%2Ben%2F1"
                                   u"&vrgLvhBoyut=buyuk&vrgLvhRenk=gri"_s,
                                   u"/internetvd/dispatch?cmd=IMAJ&subcmd=IVD_VRG_LVH_GORUNTULE&onayKodu=K-2018&TOKEN=tok%2Ben%2F1"
                                   u"&vrgLvhBoyut=buyuk&vrgLvhRenk=gri"_s}));
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{u"VL_1111111111_012018-122018-VG.PDF"_s});
    const QString plate2018 = folder.filePath(u"VL_1111111111_012018-122018-VG.PDF"_s);
    QFile stored(plate2018);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), "%PDF-1.4 levha K-2019b gri");
    // The time set on the file is the approval's, 15.03.2019 10:11:12 in local time, although the
    // folder and the file name say 2018.
    EXPECT_EQ(QFileInfo(plate2018).lastModified(), QDateTime(QDate(2019, 3, 15), QTime(10, 11, 12)));
    const QString plate2017 = DeclarationStoreRoot() + u"/40404040/1111111111/2017/VL_1111111111_012017-122017-VG.PDF"_s;
    EXPECT_TRUE(QFileInfo::exists(plate2017));
    // With Goruntule set to 1 each stored plate is handed to the viewer, in the order of the
    // downloads.
    EXPECT_EQ(shown, (QStringList{plate2018, plate2017}));

    TDataModuleStores& stores = TDataModuleStores::Instance();
    // Each store is opened before Locate and closed after reading. The firms are opened for one
    // user code, so the taxpayer is looked up among that accountant's firms only.
    stores.ClientDataSetAccountantsOpen();
    ASSERT_TRUE(stores.ClientDataSetAccountants.Locate(u"KullaniciKodu"_s, u"40404040"_s));
    EXPECT_EQ(stores.ClientDataSetAccountants.AsString(u"Parola"_s), u"par&ola"_s);
    EXPECT_EQ(stores.ClientDataSetAccountants.AsString(u"Sifre"_s), u"şifre 1"_s);
    stores.ClientDataSetAccountantsClose();
    stores.ClientDataSetFirmsOpen(u"40404040"_s);
    ASSERT_TRUE(stores.ClientDataSetFirms.Locate(u"VergiNo"_s, taxNo));
    EXPECT_EQ(stores.ClientDataSetFirms.AsString(u"Unvan"_s), u"Deniz Ticaret A.Ş."_s);
    stores.ClientDataSetFirmsClose();
    EXPECT_TRUE(Balloons().isEmpty()) << Balloons().join(u'\n').toStdString();
}

// An answer that is no plate is not written, and the plate already stored stays.
TEST_F(InternetTaxOfficeSiteTest, AnEmptyOrForeignAnswerKeepsTheStoredPlate) {
    // A tax number of its own keeps this test's folder apart from the one the plate test fills.
    const QString taxNo = u"2222222222"_s;
    const QDir folder(DeclarationStoreRoot() + u"/40404040/"_s + taxNo + u"/2020"_s);
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    {
        // The stored plate is grey while the runs ask for red. Had a red one been written, the
        // grey one would have gone as the other colour of that year, so its survival shows that
        // the old plate is not removed ahead of a good answer.
        QFile grey(folder.filePath(u"VL_2222222222_012020-122020-VG.PDF"_s));
        ASSERT_TRUE(grey.open(QIODevice::WriteOnly));
        grey.write("%PDF onceki");
    }
    for (const char* body : {"empty", "html"}) {
        Settings(QJsonObject{{u"plateBody"_s, QString::fromLatin1(body)},
                             {u"plates"_s, QJsonArray{QJsonObject{{u"code"_s, u"K1"_s}, {u"time"_s, u"01.02.2021 10:00:00"_s}}}}});
        EXPECT_TRUE(RunPage(TWebSite::wsIVDVLSorgulama, {{u"VergiNo"_s, taxNo}, {u"Renk"_s, u"Kırmızı"_s}})) << body;
        EXPECT_EQ(folder.entryList(QDir::Files), QStringList{u"VL_2222222222_012020-122020-VG.PDF"_s}) << body;
    }
    // The message names the red file that would have been written. Two runs leave one balloon
    // between them.
    EXPECT_EQ(Balloons(), QStringList{u"error|Hata|VL_2222222222_012020-122020-VK.PDF dosyası .PDF biçiminde değil, "
                                      u"kayıt edilmedi !"_s});
}

// The taxpayer's number goes into the field of its kind; an 11-digit one also fills the sign title.
// A tax office the site does not list gives the first one listed. Other sales of 1500.25 show as
// 1500,25 once all six activities have sales.
TEST_F(InternetTaxOfficeSiteTest, NotificationIsFilledTabByTab) {
    // TaxNoField and IdentityField are the values expected in the posted body. The sign title is
    // given in both cases, but only the identity number lets it through.
    struct Case {
        const char* Name;
        QString Number;
        QString TaxNoField;
        QString IdentityField;
        QString SignTitle;
    };
    const Case cases[] = {
        {"identity number", u"12345678901"_s, QString(), u"12345678901"_s, u"Deniz Kırtasiye"_s},
        {"tax number", u"1234567890"_s, u"1234567890"_s, QString(), QString()},
    };
    Values keys = {{u"VergiDairesiKodu"_s, u"999999"_s}, {u"TabelaUnvani"_s, u"Deniz Kırtasiye"_s},
                   {u"HukukiMahiyeti"_s, u"01"_s}, {u"IsYeriNitelik"_s, u"001"_s}, {u"SicilNo1"_s, u"S1"_s},
                   {u"SicilNo2"_s, u"S2"_s}, {u"TicaretOdasi"_s, u"İTO"_s}, {u"TicaretOdasiSicilNo"_s, u"77"_s},
                   {u"ElkKurumu1"_s, u"2200"_s}, {u"ElkKurumu1AboneNo"_s, u"A-9"_s}, {u"ElkKurumu1DigerAciklama"_s, u"OSB"_s},
                   {u"FaaliyetKoduDigerSatis"_s, u"1500.25"_s}, {u"IsYeriMulkiyetSahibiVergiKimlikNo"_s, u"9876543210"_s},
                   {u"AdresNo"_s, u"1234567890"_s}, {u"MukIrtibatTelefonu"_s, u"2161234567"_s},
                   {u"MukEPostaAdresi"_s, u"ali@ornek.com.tr"_s}, {u"DuzenleyenGorevi"_s, u"Mali Müşavir"_s}};
    // Gives the codes 471111 to 471116 with sales of 1.5 to 6.5. All six are needed, since the
    // other sales are only shown once each activity has its own.
    for (int n = 1; n <= 6; ++n)
        keys += {{u"FaaliyetKodu%1"_s.arg(n), u"47111%1"_s.arg(n)}, {u"FaaliyetKodu%1Satis"_s.arg(n), u"%1.5"_s.arg(n)}};
    const qsizetype callsBefore = SiteCalls().size();
    for (const Case& c : cases) {
        EXPECT_TRUE(RunPage(TWebSite::wsIVDMukellefBildir, keys + Values{{u"VergiNo"_s, c.Number}})) << c.Name;
        const QString entered = Posted(u"IVD_MUK_BILGI_BILDIRIM_VKN_GIRIS"_s).last();
        EXPECT_EQ(entered, u"cmd=IVD_MUK_BILGI_BILDIRIM_VKN_GIRIS&mukellefVergiNo=%1&mukellefTCKimlikNo=%2"_s.arg(
                               c.TaxNoField, c.IdentityField))
            << c.Name;
        EXPECT_EQ(Value(u"tabelaunvan"_s), c.SignTitle) << c.Name;
        EXPECT_EQ(Value(u"uyruk"_s), u"052"_s) << c.Name;
        EXPECT_EQ(Value(u"sgksicilno2"_s), u"S2"_s) << c.Name;
        EXPECT_EQ(Value(u"ticaretoda"_s), u"İTO"_s) << c.Name;
        EXPECT_EQ(Value(u"elkkurum1digeraciklama"_s), u"OSB"_s) << c.Name;
        // The field on show uses the decimal comma and no thousands separator, while the one
        // without "Displayed" keeps the point: 1500,25 against 1500.25.
        EXPECT_EQ(Value(u"faaliyetkodu6satisDisplayed"_s), u"6,5"_s) << c.Name;
        EXPECT_EQ(Value(u"faaliyetkodudigersatisDisplayed"_s), u"1500,25"_s) << c.Name;
        EXPECT_EQ(Value(u"faaliyetkodudigersatis"_s), u"1500.25"_s) << c.Name;
        // The six activities add up to 24 (1.5 + 2.5 + 3.5 + 4.5 + 5.5 + 6.5), and the other sales
        // of 1500.25 bring the total to 1524.25.
        EXPECT_EQ(Value(u"toplamsatis"_s), u"1524.25"_s) << c.Name;
        EXPECT_EQ(Value(u"isyerimulkiyetsahibivkngelen"_s), u"9876543210"_s) << c.Name;
        // No key of this test supplies this text; a single full stop is expected in it all the
        // same.
        EXPECT_EQ(Value(u"adresnitelikdigeraciklama"_s), u"."_s) << c.Name;
        // The telephone number 2161234567 is split, and this field takes the part after the first
        // three digits. The mail address is split at the @ in the same way.
        EXPECT_EQ(Value(u"adresirtibattelno"_s), u"1234567"_s) << c.Name;
        EXPECT_EQ(Value(u"adresepostadomain"_s), u"ornek.com.tr"_s) << c.Name;
        EXPECT_EQ(Value(u"gorevi"_s), u"Mali Müşavir"_s) << c.Name;
        // A ticked state does not show in an element's value, so the box and the option button are
        // asked for it directly.
        const bool checked = sSession->ExecuteScript({}, u"return document.getElementById('ticaretodadurumCheck').checked "
                                                         u"&& document.getElementById('isyerimulkiyetdurumukira').checked;"_s)
                                 .toBool();
        EXPECT_TRUE(checked) << c.Name;
    }
    QStringList opened;
    for (const QJsonObject& call : SiteCalls().mid(callsBefore))
        if (call.value(u"name").toString() == u"loadAJAXUsingPOST"_s &&
            call.value(u"args").toArray().at(2).toString().contains(u"IVD_MUK_BILGI_BILDIRIM_YENIGIRIS"_s))
            opened << call.value(u"args").toArray().at(2).toString();
    // One opening per case. The size is asserted before opened[0] is read, and the office sent is
    // 034251 in place of the unlisted 999999.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].startsWith(u"vdkodu=034251&"_s)) << opened[0].toStdString();
    EXPECT_TRUE(Balloons().isEmpty()) << Balloons().join(u'\n').toStdString();
}

// The finder's province, district and quarter are chosen by their names in Turkish upper case.
TEST_F(InternetTaxOfficeSiteTest, AddressFinderPreselectsTheGivenPlaces) {
    // Turkish upper case turns i into İ and ı into I: "istanbul" has to match as İSTANBUL and
    // "Kadıköy" as KADIKÖY, which the rules of other languages would miss. The tax office 006260
    // is one the site lists, so it is sent unchanged.
    EXPECT_TRUE(RunPage(TWebSite::wsIVDAdresNoBul, {{u"VergiNo"_s, u"1234567890"_s}, {u"VergiDairesiKodu"_s, u"006260"_s},
                                                    {u"Il"_s, u"istanbul"_s}, {u"Ilce"_s, u"Kadıköy"_s},
                                                    {u"Mahalle"_s, u"caferağa"_s}}));
    EXPECT_EQ(Value(u"adresNoBulIlCombo"_s), u"34"_s);
    EXPECT_EQ(Value(u"adresNoBulIlceCombo"_s), u"1421"_s);
    EXPECT_EQ(Value(u"adresNoBulMahalleCombo"_s), u"40001"_s);
    // The value of the chosen district, 1421, must be what the site's own function was called
    // with, not merely what the box shows.
    EXPECT_EQ(SiteCalls(u"adresNoBulBucaklarGetir"_s).last().value(u"args").toArray().at(0).toString(), u"1421"_s);
    // Openings from earlier tests are still in the log; overwriting on every match leaves the
    // latest one.
    QString chosen;
    for (const QJsonObject& call : SiteCalls(u"loadAJAXUsingPOST"_s))
        if (call.value(u"args").toArray().at(2).toString().contains(u"IVD_MUK_BILGI_BILDIRIM_YENIGIRIS"_s))
            chosen = call.value(u"args").toArray().at(2).toString();
    EXPECT_TRUE(chosen.startsWith(u"vdkodu=006260&"_s)) << chosen.toStdString();
}

// The taxpayer's own login without the notification page tells the user and stops there.
TEST_F(InternetTaxOfficeSiteTest, OwnLoginWithoutTheNotificationPageStops) {
    Settings(QJsonObject{{u"taxpayerMenu"_s, false}});
    // The run must stop before the taxpayer's number is entered, so the count of these posts stays
    // where it was, whatever earlier tests added to it.
    const qsizetype before = Posted(u"IVD_MUK_BILGI_BILDIRIM_VKN_GIRIS"_s).size();
    EXPECT_FALSE(RunPage(TWebSite::wsIVDAdresNoBul, {{u"Musavir"_s, u"0"_s}, {u"VergiNo"_s, u"1234567890"_s}}));
    EXPECT_EQ(Posted(u"IVD_MUK_BILGI_BILDIRIM_VKN_GIRIS"_s).size(), before);
    EXPECT_EQ(Balloons(), QStringList{u"error|Hata|"_s + text(govsites_texts::IvdNotificationMissing)});
}

// The new site: security code and image id sent with the login, every value percent-encoded; the
// token of the answer opens the main page. An answer without a token opens nothing.
TEST_F(InternetTaxOfficeSiteTest, NewSiteLogsInWithTheTokenOfItsAnswer) {
    // The prompt is global and TearDown does not reset it, hence the reset on the last line. The #
    // in the code would end the query if it were sent bare; it must go out as %23.
    SetSecurityCodePrompt([](TSecurityCodeRequest&) { return u"X2#4Y"_s; });
    EXPECT_TRUE(RunPage(TWebSite::wsIVDYeniSitesi, {}));
    EXPECT_EQ(Requests(u"/intvrg_server/assos-login"_s).last(),
              u"/intvrg_server/assos-login?assoscmd=login&rtype=json&userid=40404040&sifre=%C5%9Fifre%201"
              u"&parola=par%26ola&dk=X2%234Y&imageID=resim-7f3"_s);
    // Compares against the whole log of the suite, which holds only as long as no other test opens
    // the new site's main page.
    EXPECT_EQ(Requests(u"/intvrg_side/main.jsp"_s), QStringList{u"/intvrg_side/main.jsp?token=a1b2c3d4e5f6"_s});

    // An error answer carries no token. The run still returns true, and the main page count stays
    // at the one request of the first login.
    Settings(QJsonObject{{u"loginAnswer"_s, u"{\"error\":\"Güvenlik kodu hatalı\"}"_s}});
    EXPECT_TRUE(RunPage(TWebSite::wsIVDYeniSitesi, {}));
    EXPECT_EQ(Requests(u"/intvrg_side/main.jsp"_s).size(), 1);

    // An empty code stands for a prompt that gave none: the run returns false and no login is
    // sent.
    SetSecurityCodePrompt([](TSecurityCodeRequest&) { return QString(); });
    const qsizetype logins = Requests(u"/intvrg_server/assos-login"_s).size();
    EXPECT_FALSE(RunPage(TWebSite::wsIVDYeniSitesi, {}));
    EXPECT_EQ(Requests(u"/intvrg_server/assos-login"_s).size(), logins);
    SetSecurityCodePrompt({});
}

} // namespace
} // namespace telvaran
