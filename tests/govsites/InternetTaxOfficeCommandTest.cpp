// The internet tax office commands as the command file reaches them: the keys are checked before
// any browser starts.
#include "govsites/InternetTaxOffice.h"

#include "framework/InstallSettings.h"
#include "support/qt/DispatcherFixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace telvaran {
namespace {

class InternetTaxOfficeCommandTest : public test::DispatcherFixture {
protected:
    void SetUp() override {
        DispatcherFixture::SetUp();
        for (const char* word : {"IVDSitesi", "IVDYeniSitesi", "IVDSozlesme", "IVDPOSSorgulama", "IVDVLSorgulama",
                                 "IVDMukellefBildir", "IVDAdresNoBul"})
            fRegistered << u"Cmd"_s + QString::fromLatin1(word);
        RegisterInternetTaxOfficeCommands();
        // A browser that cannot start: had the run tried one, its balloon would show.
        InstallConfig config = CurrentInstallConfig();
        config.Web.Browser = (fDir / "no-browser").string();
        config.Web.WebDriver = (fDir / "no-driver").string();
        UseInstallConfig(config);
    }
};

TEST_F(InternetTaxOfficeCommandTest, EveryPageHasItsHandler) {
    for (const QString& handler : fRegistered)
        EXPECT_TRUE(IsCommandHandlerRegistered(handler)) << handler.toStdString();
}

// The missing keys come in one message, in the order of the rules, and no browser is started.
TEST_F(InternetTaxOfficeCommandTest, MissingKeysAreReportedTogetherWithoutABrowser) {
    commandFile("[IVDPOSSorgulama]\r\nKullaniciKodu=1234\r\nSifre=s\r\nParola=  \r\nAy=11\r\n"
                "[IVDMukellefBildir]\r\nKullaniciKodu=1234\r\nSifre=s\r\nParola=p\r\nVergiNo=1234567890\r\n"
                "HukukiMahiyeti=09\r\nIsYeriNitelik=001\r\nFaaliyetKodu1=471111\r\nFaaliyetKodu1Satis=5;6\r\n"
                "IsYeriMulkiyetDurumu=1\r\n");
    run();
    EXPECT_EQ(balloons(), (QStringList{error(u"Parola, HedefDosya değer(ler)i tanımsız ya da boş !"_s),
                                       error(u"HukukiMahiyetiDigerAciklama değer(ler)i tanımsız ya da boş !"_s)}));
}

} // namespace
} // namespace telvaran
