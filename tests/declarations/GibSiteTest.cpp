// The e-declaration worker against the stand-in site (tests/peers/edeclaration_site.py) over HTTPS
// in headless Chromium: the login and its token, the query's filters, the result pages downloaded
// into the declaration store, versions, a page instead of a PDF, a package upload and a cancel.
#include "declarations/DeclarationPackage.h"
#include "declarations/GibSite.h"
#include "declarations/ThreadOpenGIB.h"
#include "framework/InstallSettings.h"
#include "framework/Multipart.h"
#include "EDeclarationTestSite.h"
#include "mail/DataModuleStores.h"
#include "platform/DataProtection.h"
#include "support/TempDir.h"
#include "support/qt/NotifyLog.h"
#include "support/qt/TestTrayIcon.h"
#include "framework/DataModuleCommon.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

// Runs the worker, ThreadOpenGIB, against a test site that the whole suite shares. A test sets the
// site's declarations with WriteSite, starts a run with Run and Keys, and then looks at the
// requests the site logged, the files under Store and the balloons in the notify log. The site's
// log goes on growing from test to test, so fLogStart marks where the part of interest begins and
// has to be moved before a run that is judged alone. Files and settings live in a temporary folder
// of the test, so several runs in one test build on each other.
constexpr char kUser[] = "1234567";
constexpr char kPassword2[] = "parola2";
constexpr char kPassword1[] = "parola1";

// One declaration as the site lists it. The tests fill it by position (oid, taxNo, uploaded, idNo,
// status), so a field added or moved among these would silently shift their values.
struct SiteDocument {
    QString oid;
    QString taxNo;
    QString uploaded; // "dd.MM.yyyy hh:mm:ss"
    QString idNo;
    QString status = u"2"_s;
    QString body = u"pdf"_s;
    int delayMs = 0;
    QString code = u"KDV1"_s;
    QString period = u"10/2018-10/2018"_s;

    // The second document of the same declaration: B0000000000001 becomes T0000000000001.
    QString oid2() const { return u"T"_s + oid.mid(1); }
    // The Turkish letters and the ampersand make the tests notice a title that is wrongly decoded
    // on its way to the firm store.
    QString firm() const { return u"Mükellef "_s + taxNo + u" & Oğulları"_s; }
    // The identity number wins over the tax number when both are set; the store uses the result as
    // folder name and in the file name.
    QString number() const { return idNo.isEmpty() ? taxNo : idNo; }
};

// Must give byte for byte what the site serves for a pdf body. The first lines carry the kind and
// the oid, and for T also oid2, so a document saved under another one's name is noticed.
QByteArray PdfBytes(const QString& kind, const SiteDocument& document) {
    const QString text = u"%PDF-1.4\n"_s + kind + u' ' + document.oid + (kind == u"T"_s ? u' ' + document.oid2() : QString()) + u'\n';
    return text.toLatin1() + '%' + QByteArray(2000, 'x') + "\n%%EOF\n";
}

// Read as local time, to be compared with the modified time of the stored file.
QDateTime Uploaded(const SiteDocument& document) {
    return QDateTime::fromString(document.uploaded, u"dd.MM.yyyy HH:mm:ss"_s);
}


// The site is started once for the suite, while the folder, the log position and the tray icon are
// new for each test.
class GibSiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sSite = new test::EDeclarationTestSite; }
    static void TearDownTestSuite() {
        delete sSite;
        sSite = nullptr;
    }

    // A failed assertion here also skips the test body, so no test runs against a site or
    // certificates that aren't there.
    void SetUp() override {
        ASSERT_TRUE(sSite->running());
        ASSERT_TRUE(test::TestCertificates::Shared().made());
        sSite->UseInInstallConfig();
        // Balloons go to the notify log through a tray icon.
        TDataModuleCommon::instance().SetTrayIcon(&fIcon);
        TDataModuleCommon::instance().ShowTrayIcon();
        // Taken before the test's first run, so requests of earlier tests stay out of its counts.
        fLogStart = sSite->requests().size();
        // Clears the declarations an earlier test may have left on the shared site.
        WriteSite({});
    }

    void TearDown() override {
        // The icon is a member of the fixture and dies with it, while the module is a singleton
        // that lives on. The balloon is ended first, then the pointer is taken back.
        TDataModuleCommon::instance().ExpireBalloonHint();
        TDataModuleCommon::instance().SetTrayIcon(nullptr);
    }

    // Replaces the site's whole list. With the default page size of 2, three documents make two
    // result pages.
    void WriteSite(const QList<SiteDocument>& documents, int pageSize = 2) {
        QJsonArray list;
        for (const SiteDocument& d : documents)
            list.append(QJsonObject{{u"oid"_s, d.oid}, {u"oid2"_s, d.oid2()}, {u"code"_s, d.code},
                                    {u"taxNo"_s, d.taxNo}, {u"idNo"_s, d.idNo}, {u"firm"_s, d.firm()},
                                    {u"period"_s, d.period}, {u"uploaded"_s, d.uploaded}, {u"status"_s, d.status},
                                    {u"office"_s, u"034251"_s}, {u"body"_s, d.body}, {u"delayMs"_s, d.delayMs}});
        sSite->WriteConfig(list, pageSize, QString::fromLatin1(kUser), QString::fromLatin1(kPassword2),
                           QString::fromLatin1(kPassword1));
    }

    // The keys for an operation with valid credentials. Entries in extra come last and so replace
    // a default of the same name.
    std::map<QString, QString> Keys(const QString& islem, std::map<QString, QString> extra = {}) const {
        std::map<QString, QString> keys{{u"Islem"_s, islem},
                                        {u"KullaniciKodu"_s, QString::fromLatin1(kUser)},
                                        {u"Parola"_s, QString::fromLatin1(kPassword2)},
                                        {u"Sifre"_s, QString::fromLatin1(kPassword1)}};
        for (auto& [key, value] : extra)
            keys[key] = value;
        return keys;
    }

    // One worker run on this thread.
    TOpenGIBWork Run(const std::map<QString, QString>& keys, std::function<bool()> cancelled = [] { return false; },
                     TSelectFiles files = {}) {
        // The worker takes its input from this object and leaves its results, such as Written,
        // Skipped and Uploaded, in it.
        TOpenGIBWork work;
        // The in-memory way, so the values aren't cut at a semicolon.
        work.SLb = TGibKeys::FromValues(keys);
        work.PackageFolder = QString::fromStdString((fDir / "EByn").string());
        work.StoreRoot = Store();
        // The same file for each run of a test; that is how the token kept by one run reaches the
        // next.
        work.Settings = TerminalSettings((fDir / "Telvaran.001").string());
        work.Cancelled = std::move(cancelled);
        work.FileList = std::move(files);
        ThreadOpenGIB(work);
        return work;
    }

    QString Store() const { return QString::fromStdString((fDir / "Zent_Beyannameler").string()); }
    // For tax number 1000000001 and the default code and period, kind B gives
    // 1234567/1000000001/2018/KDV1_1000000001_102018-102018-B.PDF under the store. A version
    // number follows the kind directly, as in B1.PDF. The year folder is fixed at 2018, so a
    // declaration of another year needs its path written out.
    QString DocumentPath(const SiteDocument& d, const QString& kind, const QString& version = {}) const {
        return Store() + u'/' + QString::fromLatin1(kUser) + u'/' + d.number() + u"/2018/"_s + d.code + u'_' + d.number() +
               u'_' + QString(d.period).remove(u'/') + u'-' + kind + version + u".PDF"_s;
    }

    // The requests of this test.
    QList<test::SiteRequest> Requests(const QString& pathStart) const {
        QList<test::SiteRequest> result;
        // One copy of the log for the whole loop, so its size can't change while the site goes on
        // serving.
        const QList<test::SiteRequest> all = sSite->requests();
        for (qsizetype i = fLogStart; i < all.size(); ++i)
            if (all.at(i).Path.startsWith(pathStart))
                result << all.at(i);
        return result;
    }
    // QUrlQuery leaves a plus sign as it is, so the form's coding of a space is undone first. A
    // real plus arrives as %2B and isn't touched.
    static QUrlQuery Form(const test::SiteRequest& request) {
        return QUrlQuery(QString::fromUtf8(request.Body).replace(u'+', u' '));
    }
    // Leaves out requests to the same path that aren't posts, since they carry no form.
    QList<QUrlQuery> Forms(const QString& path) const {
        QList<QUrlQuery> forms;
        for (const test::SiteRequest& request : Requests(path))
            if (request.Method == u"POST"_s)
                forms << Form(request);
        return forms;
    }
    // What the site saw in this test and the balloons raised, for failure messages.
    std::string Trail() const {
        QStringList lines;
        // Paths and bodies are shortened to keep the failure message readable, for instance when a
        // package was uploaded.
        for (const test::SiteRequest& request : Requests(u"/"_s))
            lines << request.Method + u' ' + request.Path.left(120) + u' ' + QString::fromUtf8(request.Body.left(300));
        return (lines + Balloons()).join(u'\n').toStdString();
    }
    // Counts requests, not files, so a document that was fetched and then rejected is included.
    int DocumentFetches() const { return int(Requests(u"/dispatch?cmd=IMAJ"_s).size()); }
    QStringList Balloons() const { return test::NotifyLogBalloons(fDir / "notify.log"); }
    QStringList StoredFiles() const {
        QStringList files;
        QDir root(Store());
        // A lambda can't name itself, so it gets itself as its first argument to go down into the
        // subfolders.
        const auto walk = [&](const auto& self, const QString& folder) -> void {
            const QDir dir(folder);
            // Hidden files are listed too, so that a leftover working file would show up. Sorting
            // by name gives the fixed order that whole-list comparisons need.
            for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
                if (info.isDir())
                    self(self, info.filePath());
                else
                    files << root.relativeFilePath(info.filePath());
        };
        walk(walk, Store());
        return files;
    }
    // A file that can't be opened reads as empty, which never equals PdfBytes, so a missing file
    // fails the comparison.
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static inline test::EDeclarationTestSite* sSite = nullptr;
    test::TempDir fDir;
    // Built from fDir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    test::EnvGuard fNotify{"TELVARAN_NOTIFY_LOG", (fDir / "notify.log").c_str()};
    // Index into the site's log of the first request that Requests returns.
    qsizetype fLogStart = 0;
    test::TestTrayIcon fIcon;
};

TEST_F(GibSiteTest, LoginEndsTheSessionOfTheStoredTokenAndKeepsTheNewOneProtected) {
    TerminalSettings settings((fDir / "Telvaran.001").string());
    // The question mark stands for a token that can't be unprotected, so that case shows up as a
    // mismatch.
    const auto storedToken = [&] { return QString::fromStdString(DataProtection::unprotect(settings.token()).value_or("?")); };
    // The token in the address of the last main page opened, which is the session the latest login
    // started.
    const auto tokenOfLastPage = [&] {
        const QString page = Requests(u"/main.html?TOKEN="_s).last().Path;
        return page.mid(page.indexOf(u'=') + 1);
    };

    // No token yet: a login only, with the three values in their fields.
    Run(Keys(u"9"_s));
    // A single post proves that no logout was sent while no token was stored.
    const QList<QUrlQuery> first = Forms(u"/eyeks"_s);
    ASSERT_EQ(first.size(), 1) << Balloons().join(u'\n').toStdString();
    EXPECT_EQ(first[0].queryItemValue(u"eyekscommand"_s), u"ajaxlogin"_s);
    EXPECT_EQ(first[0].queryItemValue(u"username"_s), QString::fromLatin1(kUser));
    EXPECT_EQ(first[0].queryItemValue(u"password2"_s), QString::fromLatin1(kPassword2));
    EXPECT_EQ(first[0].queryItemValue(u"password1"_s), QString::fromLatin1(kPassword1));
    EXPECT_TRUE(DataProtection::isProtected(settings.token()));
    // Kept for the next run, which has to send this value back when it ends the session.
    const QString token = storedToken();
    EXPECT_EQ(token, tokenOfLastPage());
    // Looks at the raw setting: the token itself must not be readable in it.
    EXPECT_FALSE(QString::fromStdString(settings.token()).contains(token));

    // The next login first ends that session, then logs in; the new token replaces the old one.
    fLogStart = sSite->requests().size();
    Run(Keys(u"9"_s));
    const QList<QUrlQuery> second = Forms(u"/eyeks"_s);
    // The order matters: the logout has to come first and use the old token, because the login
    // then replaces it.
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[0].queryItemValue(u"eyekscommand"_s), u"ajaxlogout"_s);
    EXPECT_EQ(second[0].queryItemValue(u"redirectionpath"_s), u"context1"_s);
    EXPECT_EQ(second[0].queryItemValue(u"TOKEN"_s), token);
    EXPECT_EQ(second[1].queryItemValue(u"eyekscommand"_s), u"ajaxlogin"_s);
    // Without this check the next one could pass on a token that had never been replaced.
    EXPECT_NE(storedToken(), token);
    EXPECT_EQ(storedToken(), tokenOfLastPage());

    // A token an older version kept in the clear still ends its session; a quote in it stays text.
    settings.setToken("eski\"-'anahtar");
    fLogStart = sSite->requests().size();
    Run(Keys(u"9"_s));
    const QList<QUrlQuery> third = Forms(u"/eyeks"_s);
    ASSERT_EQ(third.size(), 2);
    // Full decoding is asked for because the quote may travel percent-encoded and the comparison
    // is with the plain text.
    EXPECT_EQ(third[0].queryItemValue(u"TOKEN"_s, QUrl::FullyDecoded), u"eski\"-'anahtar"_s);
    // The run leaves a protected token where the plain one was.
    EXPECT_TRUE(DataProtection::isProtected(settings.token()));
    EXPECT_TRUE(Balloons().isEmpty()) << Balloons().join(u'\n').toStdString();
}

TEST_F(GibSiteTest, EachFilterKindIsSetInTheSearchForm) {
    // Statuses 0, 1 and 3 are on the site but not 2, which the download tests use; so no run here
    // may fetch a document.
    WriteSite({{u"B0000000000001"_s, u"1000000001"_s, u"26.11.2018 14:33:21"_s, {}, u"0"_s},
               {u"B0000000000002"_s, u"1000000002"_s, u"26.11.2018 14:33:22"_s, u"12345678901"_s, u"1"_s},
               {u"B0000000000003"_s, u"1000000003"_s, u"26.11.2018 14:33:23"_s, {}, u"3"_s}});
    // Upload dates are padded and joined: day 5, month 1 and year 2018 are sent as 05, 01 and
    // 20180105. Periods keep their plain month, and the upload dates are widened to whole years
    // around them: 3/2018 to 4/2019 sends 20180101 to 20191231. In the last case BitisYil is
    // missing, which drops the period and the dates altogether.
    const struct {
        const char* name;
        std::map<QString, QString> keys;
        std::map<QString, QString> expected; // "" : the field is not sent (an unticked item)
    } cases[] = {
        {"tax number, code, upload dates, with errors",
         {{u"VergiNo"_s, u"1000000001"_s}, {u"Beyanname"_s, u"KDV1"_s}, {u"Tarih"_s, u"1"_s},
          {u"BaslangicGun"_s, u"5"_s}, {u"BaslangicAy"_s, u"1"_s}, {u"BaslangicYil"_s, u"2018"_s},
          {u"BitisGun"_s, u"28"_s}, {u"BitisAy"_s, u"12"_s}, {u"BitisYil"_s, u"2018"_s}, {u"Durum"_s, u"0"_s}},
         {{u"cmd"_s, u"BEYANNAMELISTESI"_s}, {u"sorguTipiN"_s, u"1"_s}, {u"vergiNo"_s, u"1000000001"_s},
          {u"sorguTipiB"_s, u"1"_s}, {u"btbeyannameTanim"_s, u"KDV1"_s}, {u"sorguTipiZ"_s, u"1"_s},
          {u"baslangicTarihiGun"_s, u"05"_s}, {u"baslangicTarihiAy"_s, u"01"_s}, {u"baslangicTarihiYil"_s, u"2018"_s},
          {u"baslangicTarihi"_s, u"20180105"_s}, {u"bitisTarihiGun"_s, u"28"_s}, {u"bitisTarihiAy"_s, u"12"_s},
          {u"bitisTarihiYil"_s, u"2018"_s}, {u"bitisTarihi"_s, u"20181228"_s}, {u"sorguTipiD"_s, u"1"_s},
          {u"durum"_s, u"0"_s}, {u"sorguTipiT"_s, u""_s}, {u"sorguTipiP"_s, u""_s}}},
        {"archive, identity number, periods (an empty Tarih), awaiting approval",
         {{u"Kaynak"_s, u"1"_s}, {u"TCKimlikNo"_s, u"12345678901"_s}, {u"BaslangicAy"_s, u"3"_s},
          {u"BaslangicYil"_s, u"2018"_s}, {u"BitisAy"_s, u"4"_s}, {u"BitisYil"_s, u"2019"_s}, {u"Durum"_s, u"1"_s}},
         {{u"cmd"_s, u"ARSIVBEYANNAMELISTESI"_s}, {u"sorguTipiT"_s, u"1"_s}, {u"tcKimlikNo"_s, u"12345678901"_s},
          {u"sorguTipiP"_s, u"1"_s}, {u"donemBasAy"_s, u"3"_s}, {u"donemBasYil"_s, u"2018"_s}, {u"donemBitAy"_s, u"4"_s},
          {u"donemBitYil"_s, u"2019"_s}, {u"baslangicTarihiGun"_s, u"01"_s}, {u"baslangicTarihiAy"_s, u"01"_s},
          {u"baslangicTarihiYil"_s, u"2018"_s}, {u"baslangicTarihi"_s, u"20180101"_s}, {u"bitisTarihiGun"_s, u"31"_s},
          {u"bitisTarihiAy"_s, u"12"_s}, {u"bitisTarihiYil"_s, u"2019"_s}, {u"bitisTarihi"_s, u"20191231"_s},
          {u"durum"_s, u"1"_s}, {u"sorguTipiZ"_s, u""_s}, {u"sorguTipiN"_s, u""_s}}},
        {"a period key missing: no date filter; cancelled ones",
         {{u"Tarih"_s, u"2"_s}, {u"BaslangicAy"_s, u"3"_s}, {u"BaslangicYil"_s, u"2018"_s}, {u"BitisAy"_s, u"4"_s},
          {u"Durum"_s, u"3"_s}},
         {{u"sorguTipiP"_s, u""_s}, {u"sorguTipiZ"_s, u""_s}, {u"donemBasAy"_s, u""_s}, {u"baslangicTarihi"_s, u""_s},
          {u"sorguTipiD"_s, u"1"_s}, {u"durum"_s, u"3"_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Moved for each case, so the query found below belongs to this run.
        fLogStart = sSite->requests().size();
        Run(Keys(u"8"_s, c.keys));
        // Other commands may be posted to the same path. Both list commands, the normal and the
        // archive one, end in LISTESI.
        QList<QUrlQuery> queries;
        for (const QUrlQuery& form : Forms(u"/dispatch"_s))
            if (form.queryItemValue(u"cmd"_s).endsWith(u"LISTESI"_s))
                queries << form;
        ASSERT_EQ(queries.size(), 1) << Trail();
        // A field that isn't in the form reads as an empty string, so one comparison covers sent
        // and unsent fields.
        for (const auto& [field, value] : c.expected)
            EXPECT_EQ(queries[0].queryItemValue(field), value) << field.toStdString();
        // Only accepted declarations are downloaded.
        EXPECT_EQ(DocumentFetches(), 0);
    }
    EXPECT_TRUE(Balloons().isEmpty()) << Balloons().join(u'\n').toStdString();
}

TEST_F(GibSiteTest, ResultPagesAreStoredSkippedWhenUnchangedAndKeptAsVersions) {
    // The third one has an identity number, so it is stored under 12345678901 and not under
    // 1000000003.
    QList<SiteDocument> documents{{u"B0000000000001"_s, u"1000000001"_s, u"26.11.2018 14:33:21"_s},
                                  {u"B0000000000002"_s, u"1000000002"_s, u"25.11.2018 09:05:00"_s},
                                  {u"B0000000000003"_s, u"1000000003"_s, u"24.11.2018 23:59:59"_s, u"12345678901"_s}};
    // A period of 2017 uploaded in 2018: the year folder has to follow the period, not the upload.
    documents[2].period = u"12/2017-12/2017"_s;
    WriteSite(documents); // two pages
    // With Indir 2 both the B and the T document are fetched, so three declarations make six
    // files; the tests with Indir 0 get B alone.
    const std::map<QString, QString> download{{u"Durum"_s, u"2"_s}, {u"Indir"_s, u"2"_s}};

    TOpenGIBWork work = Run(Keys(u"8"_s, download));
    EXPECT_EQ(work.Written, 6) << Trail();
    EXPECT_EQ(DocumentFetches(), 6);
    for (const SiteDocument& d : documents)
        for (const QString& kind : {u"B"_s, u"T"_s}) {
            // Written out because DocumentPath has 2018 built in.
            const QString path = d.period.startsWith(u"12/2017"_s)
                                     ? Store() + u"/1234567/12345678901/2017/KDV1_12345678901_122017-122017-"_s + kind + u".PDF"_s
                                     : DocumentPath(d, kind);
            EXPECT_EQ(Read(path), PdfBytes(kind, d)) << path.toStdString();
            // The stored file carries the upload time as its modified time; the checks below tell
            // versions apart by it.
            EXPECT_EQ(QFileInfo(path).lastModified(), Uploaded(d)) << path.toStdString();
        }
    EXPECT_EQ(StoredFiles().size(), 6) << StoredFiles().join(u' ').toStdString();
    // The site ended the background session.
    EXPECT_EQ(Forms(u"/eyeks"_s).last().queryItemValue(u"eyekscommand"_s), u"ajaxlogout"_s);
    // Every taxpayer is in the accountant's firm store.
    TDataModuleStores& stores = TDataModuleStores::Instance();
    stores.ClientDataSetFirmsOpen(QString::fromLatin1(kUser));
    for (const SiteDocument& d : documents) {
        // VergiNo holds the number used for the folder, so the third firm is found by its identity
        // number.
        ASSERT_TRUE(stores.ClientDataSetFirms.Locate(u"VergiNo"_s, d.number())) << d.number().toStdString();
        EXPECT_EQ(stores.ClientDataSetFirms.AsString(u"Unvan"_s), d.firm());
    }
    stores.ClientDataSetFirmsClose();

    // Unchanged: nothing is fetched again.
    fLogStart = sSite->requests().size();
    work = Run(Keys(u"8"_s, download));
    EXPECT_EQ(work.Skipped, 6);
    EXPECT_EQ(work.Written, 0);
    EXPECT_EQ(DocumentFetches(), 0);

    // Uploaded again later: the new one is version 1, the stored one keeps the plain name.
    const SiteDocument first = documents[0];
    documents[0].uploaded = u"27.11.2018 08:00:00"_s;
    WriteSite(documents);
    fLogStart = sSite->requests().size();
    work = Run(Keys(u"8"_s, download));
    // One changed declaration means two new files, B and T; the other four are skipped.
    EXPECT_EQ(work.Written, 2);
    EXPECT_EQ(work.Skipped, 4);
    EXPECT_EQ(QFileInfo(DocumentPath(first, u"B"_s)).lastModified(), Uploaded(first));
    EXPECT_EQ(QFileInfo(DocumentPath(first, u"B"_s, u"1"_s)).lastModified(), Uploaded(documents[0]));
    EXPECT_EQ(QFileInfo(DocumentPath(first, u"T"_s, u"1"_s)).lastModified(), Uploaded(documents[0]));
    // Stored as a version, it is not fetched again either.
    fLogStart = sSite->requests().size();
    // The newest upload now sits in version 1, so looking at the plain name alone would fetch it
    // again on each run.
    work = Run(Keys(u"8"_s, download));
    EXPECT_EQ(work.Skipped, 6);
    EXPECT_EQ(DocumentFetches(), 0);

    // An older one than both: it takes the plain name, the stored ones move up by one.
    documents[0].uploaded = u"20.11.2018 08:00:00"_s;
    WriteSite(documents);
    work = Run(Keys(u"8"_s, download));
    EXPECT_EQ(work.Written, 2);
    EXPECT_EQ(QFileInfo(DocumentPath(first, u"B"_s)).lastModified(), Uploaded(documents[0]));
    EXPECT_EQ(QFileInfo(DocumentPath(first, u"B"_s, u"1"_s)).lastModified(), Uploaded(first));
    // Written as a literal because documents[0] has been changed since that upload.
    EXPECT_EQ(QFileInfo(DocumentPath(first, u"B"_s, u"2"_s)).lastModified(),
              QDateTime::fromString(u"27.11.2018 08:00:00"_s, u"dd.MM.yyyy HH:mm:ss"_s));
    // The six files of the first run plus two for each of the two later uploads.
    EXPECT_EQ(StoredFiles().size(), 10) << StoredFiles().join(u' ').toStdString();
    EXPECT_TRUE(Balloons().isEmpty()) << Balloons().join(u'\n').toStdString();
}

TEST_F(GibSiteTest, APageInsteadOfAPdfIsRejectedAndTheNextDocumentFollows) {
    QList<SiteDocument> documents{{u"B0000000000001"_s, u"1000000001"_s, u"26.11.2018 14:33:21"_s},
                                  {u"B0000000000002"_s, u"1000000002"_s, u"26.11.2018 14:33:22"_s}};
    // The site answers this document with a page in place of a PDF.
    documents[0].body = u"html"_s;
    WriteSite(documents);
    const TOpenGIBWork work = Run(Keys(u"8"_s, {{u"Durum"_s, u"2"_s}, {u"Indir"_s, u"0"_s}}));
    EXPECT_EQ(work.Written, 1) << Trail();
    // Nothing may be left of the rejected document, neither under its own name nor under a working
    // one.
    EXPECT_EQ(StoredFiles(), QStringList{u"1234567/1000000002/2018/KDV1_1000000002_102018-102018-B.PDF"_s});
    // Indir 0 asks for one document per declaration, so one bad declaration gives one balloon.
    ASSERT_EQ(Balloons().size(), 1);
    EXPECT_TRUE(Balloons()[0].endsWith(QDir::toNativeSeparators(DocumentPath(documents[0], u"B"_s)) +
                                       u" dosyası .PDF biçiminde değil, kayıt edilmedi !"_s))
        << Balloons()[0].toStdString();
}

TEST_F(GibSiteTest, ACancelledRunLeavesEveryFinishedFileWholeAndNoPartialFile) {
    QList<SiteDocument> documents;
    for (int i = 1; i <= 5; ++i)
        documents << SiteDocument{u"B000000000000"_s + QString::number(i), u"100000000"_s + QString::number(i),
                                  u"26.11.2018 14:33:2"_s + QString::number(i)};
    documents[2].delayMs = 20000; // the third answers late: the cancel comes during its fetch
    // Five per page puts the whole list on one page, so turning pages plays no part in the cancel.
    WriteSite(documents, 5);

    // Atomic because the watcher thread writes it while the worker reads it on the test's thread.
    std::atomic<bool> cancel{false};
    std::atomic<bool> stop{false};
    // The run blocks this thread, so a second one polls the site's log every 50 ms and cancels
    // once the third document has been asked for.
    std::thread watcher([&] {
        while (!stop) {
            for (const test::SiteRequest& request : Requests(u"/dispatch?cmd=IMAJ"_s))
                if (request.Path.contains(documents[2].oid))
                    cancel = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const TOpenGIBWork work = Run(Keys(u"8"_s, {{u"Durum"_s, u"2"_s}, {u"Indir"_s, u"0"_s}}), [&] { return cancel.load(); });
    // Has to come before the join, since the watcher's loop ends on this flag alone.
    stop = true;
    watcher.join();

    // If the third fetch was never seen, the counts below would say nothing about a cancel.
    ASSERT_TRUE(cancel);
    // The first two were complete before the cancel; the third was still waiting for its answer.
    EXPECT_EQ(work.Written, 2);
    EXPECT_EQ(StoredFiles(), (QStringList{u"1234567/1000000001/2018/KDV1_1000000001_102018-102018-B.PDF"_s,
                                          u"1234567/1000000002/2018/KDV1_1000000002_102018-102018-B.PDF"_s}));
    // Compares the contents too, since a cut file would have the right name.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Read(DocumentPath(documents[i], u"B"_s)), PdfBytes(u"B"_s, documents[i]));
    // Nothing after the cancel was asked for.
    for (const test::SiteRequest& request : Requests(u"/dispatch?cmd=IMAJ"_s))
        EXPECT_FALSE(request.Path.contains(documents[3].oid) || request.Path.contains(documents[4].oid));
}

TEST_F(GibSiteTest, OneDeclarationIsUploadedAsItsOwnPackage) {
    const std::filesystem::path declaration = fDir.write("beyan.xml", test::Declaration("1234567890", "10"));
    // The source file is called beyan.xml, so the package name can't come from the file name. The
    // tax number 1234567890 and the October period match the arguments given to Declaration.
    const QString package = QString::fromStdString((fDir / "EByn").string()) + u"/034251_1234567890_KDV1_41_01102018-31102018.ZIP"_s;
    const TOpenGIBWork work = Run(Keys(u"1"_s, {{u"Dosya"_s, QString::fromStdString(declaration.string())}}));
    EXPECT_TRUE(work.Uploaded) << Balloons().join(u'\n').toStdString();

    QList<test::SiteRequest> uploads;
    // The login forms and the upload may share a path, so the upload is told by its content type.
    for (const test::SiteRequest& request : Requests(u"/dispatch"_s))
        if (request.ContentType.startsWith(u"multipart/form-data"_s))
            uploads << request;
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].ContentType, u"multipart/form-data; boundary="_s + QString::fromLatin1(MultipartBoundary()));
    // The file name sent is the package's full path in native form, not just its last part.
    const QByteArray part = QByteArray("Content-Disposition: form-data; name=\"paket\"; filename=\"") +
                            QDir::toNativeSeparators(package).toLatin1() + '"';
    EXPECT_TRUE(uploads[0].Body.contains(part));
    // The signature that opens an entry in a ZIP file; the entry's name, checked next, is stored
    // uncompressed.
    EXPECT_TRUE(uploads[0].Body.contains("PK\x03\x04"));
    EXPECT_TRUE(uploads[0].Body.contains("034251_1234567890_KDV1_41_01102018-31102018.xml"));
    // The login of an upload skips the search window; the declaration file itself stays.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(declaration.string())));
    // The copy and its package are gone.
    EXPECT_TRUE(QDir(QString::fromStdString((fDir / "EByn").string())).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace telvaran
