// "SablonDoldur" through the dispatcher: the handler's wait window and worker, its balloons and
// the program's own office on the user's cache folder.
#include "support/qt/DispatcherFixture.h"
#include "documents/FillTemplate.h"

#include <QDir>
#include <QFileInfo>

namespace telvaran {
namespace {

class FillTemplateCommand : public test::DispatcherFixture {
protected:
    void SetUp() override {
        // The base SetUp goes first, since InstallSpreadsheetFill dereferences fModule, which the
        // base fixture supplies.
        DispatcherFixture::SetUp();
        InstallSpreadsheetFill(*fModule);
        fRegistered << QStringLiteral("CmdFillTpl");
    }
    void TearDown() override {
        // fCache is a member and outlives TearDown, so the cache folder still lies under fDir
        // while the profile is looked up.
        const QString profile = DefaultOfficeOptions(false).profileFolder;
        EXPECT_TRUE(OfficeProcessesOfProfile(profile).empty()) << "an office was left running";
        // The expectation above has recorded the failure by now; killing the leftovers keeps them
        // from running on into later tests.
        for (pid_t pid : OfficeProcessesOfProfile(profile))
            ::kill(pid, SIGKILL);
        DispatcherFixture::TearDown();
    }
    // As a member initialiser this takes effect before SetUp, and fDir, a base member, is already
    // built.
    test::EnvGuard fCache{"XDG_CACHE_HOME", (fDir / "cache").c_str()};
};

TEST_F(FillTemplateCommand, FillsAndSavesWithoutShowing) {
    fDir.write("C/Zent/veri.txt", "1;A;1;;;;;;;S;\"Merhaba\";\r\n1;B;1;;;;;;;S;42;\r\n");
    commandFile("[SablonDoldur]\r\nKaynakDosya=C:\\Zent\\veri.txt\r\nKayitDosya=\\Cikti\\sonuc.xls\r\n"
                "Goruntule=Off\r\n");
    run();
    EXPECT_TRUE(balloons().isEmpty()) << balloons().join(u'\n').toStdString();
    // The destination was given without a drive letter and still lands under C/. The size check
    // rules out an empty file.
    EXPECT_TRUE(QFileInfo(QString::fromStdString((fDir / "C/Cikti/sonuc.xls").string())).size() > 0);
}

TEST_F(FillTemplateCommand, AFailedSaveIsReportedAsABalloon) {
    fDir.write("C/Zent/veri.txt", "1;A;1;;;;;;;S;\"Merhaba\";\r\n");
    // A folder where the workbook should go: the office cannot save there.
    std::filesystem::create_directories(fDir / "C/Cikti/sonuc.xls");
    commandFile("[SablonDoldur]\r\nKaynakDosya=C:\\Zent\\veri.txt\r\nKayitDosya=\\Cikti\\sonuc.xls\r\n"
                "Goruntule=Off\r\n");
    run();
    // Equality with a one-element list also pins that there is exactly one balloon; its text names
    // the data file, not the save target.
    EXPECT_EQ(balloons(), QStringList{error(QStringLiteral("Dosya okunamadı (C:\\Zent\\veri.txt) !"))});
}

TEST_F(FillTemplateCommand, ReportsAMissingDataFileKeyAsABalloon) {
    commandFile("[SablonDoldur]\r\nKayitDosya=C:\\Zent\\sonuc.xls\r\n");
    run();
    EXPECT_EQ(balloons(), QStringList{error(QStringLiteral("KaynakDosya değer(ler)i tanımsız ya da boş !"))});
}

} // namespace
} // namespace telvaran
