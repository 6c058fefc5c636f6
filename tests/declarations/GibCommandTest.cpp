// "GIBEBeyanname" through the dispatcher: the operations' routes (file manager, package folder,
// preparation program, the selection before a multi-declaration upload) and the key check.
#include "EDeclarationTestSite.h"

#include "core/Identity.h"
#include "declarations/DeclarationDialogs.h"
#include "declarations/DeclarationPackage.h"
#include "declarations/GibCommand.h"
#include "declarations/GibKeys.h"
#include "declarations/SelectFilesModel.h"
#include "framework/Multipart.h"
#include "support/qt/DispatcherFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

// Fixture that runs command files through the dispatcher with the handler registered under its
// command name. The tests replace the file manager and the dialogs with lambdas, so no window is
// needed to answer them.
class GibCommandTest : public test::DispatcherFixture {
protected:
    void SetUp() override {
        DispatcherFixture::SetUp();
        RegisterCommandHandler(u"CmdGIBEBeyanname"_s, [](CommandContext& context) { CmdGIBEBeyanname(context); });
        fRegistered << u"CmdGIBEBeyanname"_s;
    }
    void TearDown() override {
        // The hook and the dialogs outlive a test, and the lambdas put there capture its local
        // variables by reference. Left in place, a later call would reach variables that no longer
        // exist.
        GibFileManagerHook() = {};
        DeclarationDialogs() = TDeclarationDialogs();
        DispatcherFixture::TearDown();
    }
    QString Packages() const { return PackageFolder(fModule->identity()); }
};

TEST_F(GibCommandTest, OperationEightHandsTheKeysToTheFileManagerOrSaysItIsMissing) {
    commandFile("[GIBEBeyanname]\r\nIslem=8\r\nKullaniciKodu= 1234567 \r\nParola=a;b\r\nSifre=s\r\nVergiNo=1000000001\r\n"
                "Durum=2\r\nIndir=2\r\n");
    run();
    // No file manager hook is set during the first run, so the command can only report that the
    // operation is not available.
    EXPECT_EQ(balloons(), QStringList{error(u"[GIBEBeyanname] komutu bu sürümde kullanılamıyor !"_s)});

    std::map<QString, QString> received;
    GibFileManagerHook() = [&](const TGibKeys& keys) {
        for (const auto& [key, value] : keys.entries())
            received[key] = value;
    };
    // The same command file runs again, this time with the hook in place.
    run();
    EXPECT_EQ(received[u"KullaniciKodu"_s], u"1234567"_s);
    EXPECT_EQ(received[u"Parola"_s], u"a"_s); // the command file cuts a value at its first ";"
    EXPECT_EQ(received[u"VergiNo"_s], u"1000000001"_s);
    // The command file has no Tarih line: a value can reach the hook under another key than the
    // one in the file, so a hook must go by the names in TGibKeys.
    EXPECT_EQ(received[u"Tarih"_s], u"2"_s);
    EXPECT_EQ(received[u"Indir"_s], u"2"_s);
    // Still the one balloon of the first run; the second run added none.
    EXPECT_EQ(balloons().size(), 1);
}

TEST_F(GibCommandTest, MissingKeysAreNamedAndNothingRuns) {
    // The declaration exists and Sifre is given below, so the two absent keys are the only reason
    // to stop. Both are named in a single balloon.
    fDir.write("C/Zent/beyan.xml", test::Declaration("1234567890", "10"));
    commandFile("[GIBEBeyanname]\r\nIslem=1\r\nDosya=C:\\Zent\\beyan.xml\r\nSifre=s\r\n");
    run();
    ASSERT_EQ(balloons().size(), 1);
    EXPECT_TRUE(balloons()[0].contains(u"KullaniciKodu, Parola değer(ler)i tanımsız ya da boş !"_s)) << balloons()[0].toStdString();
    // Passes when the package folder was not created as well as when it is empty.
    EXPECT_FALSE(QFileInfo::exists(Packages()) && !QDir(Packages()).isEmpty());
}

TEST_F(GibCommandTest, OperationTwoPutsTheDeclarationIntoThePackageFolderAndZeroOffersItToThePreparationProgram) {
    fDir.write("C/Zent/beyan.xml", test::Declaration("1234567890", "10"));
    // The name is built from the declaration's content: the number 1234567890 and month 10 give
    // the period 01102018-31102018. The source name beyan.xml plays no part in it.
    const QString name = u"034251_1234567890_KDV1_41_01102018-31102018.xml"_s;
    // Operation two works on local files only, so it runs without a user code or passwords.
    commandFile("[GIBEBeyanname]\r\nIslem=2\r\nDosya=C:\\Zent\\beyan.xml\r\n");
    run();
    EXPECT_TRUE(balloons().isEmpty()) << balloons().join(u'\n').toStdString();
    EXPECT_EQ(QDir(Packages()).entryList(QDir::Files), QStringList{name});

    std::filesystem::create_directories(fDir / "C/EByn");
    QStringList offered;
    // Stands in for the drive question: it notes the drives offered and picks C:, where the EByn
    // folder has just been made.
    DeclarationDialogs().AskBDP = [&](const TAskBDPRequest& request) {
        offered = request.Drives;
        return TAskBDPAnswer{u"C:\\"_s, false};
    };
    commandFile("[GIBEBeyanname]\r\nIslem=0\r\nDosya=C:\\Zent\\beyan.xml\r\n");
    run();
    EXPECT_EQ(offered, QStringList{u"C:\\"_s});
    // The copy goes into a subfolder named after the taxpayer's number, under the same built name
    // and with unchanged content.
    EXPECT_EQ(fDir.read("C/EByn/Beyannameler/1234567890/" + name.toStdString()), test::Declaration("1234567890", "10"));
}

// Adds a local test site that is started once for the suite and shared by its tests. Its request
// log goes on growing, so a test must note the log's size first and look only at what follows.
class GibCommandSiteTest : public GibCommandTest {
protected:
    static void SetUpTestSuite() { sSite = new test::EDeclarationTestSite; }
    static void TearDownTestSuite() {
        delete sSite;
        sSite = nullptr;
    }
    void SetUp() override {
        GibCommandTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is sent when
        // the site is not running.
        ASSERT_TRUE(sSite->running());
        sSite->UseInInstallConfig();
        // The user code and the two passwords have to equal those in the command file of the test
        // below; change them together.
        sSite->WriteConfig({}, 50, u"1234567"_s, u"parola2"_s, u"parola1"_s);
    }
    static inline test::EDeclarationTestSite* sSite = nullptr;
};

TEST_F(GibCommandSiteTest, OperationThreeSendsTheTwoTickedOfThreeAndKeepsTheThird) {
    // An empty folder name would turn the paths below into paths from the root of the disk.
    ASSERT_FALSE(Packages().isEmpty());
    ASSERT_TRUE(QDir().mkpath(Packages()));
    const QStringList names{u"034251_1000000001_KDV1_41_01092018-30092018.xml"_s, u"034251_1000000002_KDV1_41_01102018-31102018.xml"_s,
                            u"034251_1000000003_KDV1_41_01112018-30112018.xml"_s};
    for (int i = 0; i < 3; ++i) {
        QFile file(Packages() + u'/' + names[i]);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Numbers and months follow the names above: i = 0 gives 1000000001 and month 9, hence
        // 01092018-30092018.
        file.write(QByteArray::fromStdString(test::Declaration("100000000" + std::to_string(i + 1), std::to_string(9 + i))));
    }
    QStringList shown;
    DeclarationDialogs().SelectFiles = [&](TSelectFilesModel& model) {
        for (int row = 0; row < model.rows().size(); ++row) {
            shown << model.rows()[row].DosyaAdi;
            // Unticks only the middle declaration, so a mix-up of row order or of ticked and
            // unticked rows would show in the result.
            model.setChecked(row, model.rows()[row].DosyaAdi != names[1]);
        }
        return 1;
    };
    const qsizetype logStart = sSite->requests().size();
    commandFile("[GIBEBeyanname]\r\nIslem=3\r\nKullaniciKodu=1234567\r\nParola=parola2\r\nSifre=parola1\r\n");
    run();
    EXPECT_TRUE(balloons().isEmpty()) << balloons().join(u'\n').toStdString();
    // The order of the rows is not under test; names is already in sorted order.
    shown.sort();
    EXPECT_EQ(shown, names);

    // The two sent declarations have left the folder, the unticked one stays, and the package has
    // got an underscore in its name after the upload.
    EXPECT_EQ(QDir(Packages()).entryList(QDir::Files, QDir::Name), (QStringList{names[1], u"EBeyannamePaketi_.ZIP"_s}));
    QList<test::SiteRequest> uploads;
    const QList<test::SiteRequest> all = sSite->requests();
    for (qsizetype i = logStart; i < all.size(); ++i)
        if (all[i].ContentType.startsWith(u"multipart/form-data"_s))
            uploads << all[i];
    ASSERT_EQ(uploads.size(), 1);
    // The expected body is rebuilt from a copy under the name without the underscore, the one the
    // package was uploaded with.
    const QString sent = Packages() + u"/EBeyannamePaketi.ZIP"_s;
    ASSERT_TRUE(QFile::copy(Packages() + u"/EBeyannamePaketi_.ZIP"_s, sent));
    EXPECT_EQ(uploads[0].Body, BuildMultipartBody({u"paket"_s}, {sent}, {}, {}));
    // The copy must go before the folder is listed again, or the same declarations would be there
    // in two packages.
    QFile::remove(sent);

    // The package holds the two ticked ones: unpacked again once the folder has no declaration left.
    ASSERT_TRUE(QFile::remove(Packages() + u'/' + names[1]));
    QStringList unpacked;
    for (const TSelectFile& file : BuildFileList(Packages()))
        unpacked << file.Caption;
    unpacked.sort();
    EXPECT_EQ(unpacked, (QStringList{names[0], names[2]}));
}

} // namespace
} // namespace telvaran
