#include "platform/InstallConfig.h"

#include "platform/AppDir.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using telvaran::CodePage;
using telvaran::InstallConfig;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

TEST(InstallConfig, DefaultsWhenTheFileIsMissing) {
    TempDir app;
    const InstallConfig c = InstallConfig::load(app.path().string());
    EXPECT_EQ(c.Network.ExitPort, 8855);
    EXPECT_EQ(c.Network.ExitBroadcast, "255.255.255.255");
    EXPECT_EQ(c.Network.ExitBind, "");
    EXPECT_EQ(c.Assistance.Port, 8856);
    EXPECT_EQ(c.Transfer.Port, 21);
    EXPECT_EQ(c.Transfer.UpdateKey, "");
    EXPECT_EQ(c.VendorDatabase.Driver, "QSQLITE");
    EXPECT_EQ(c.VendorDatabase.Database, "Telvaran");
    EXPECT_EQ(c.CrmDatabase.Database, "ZentCRM");
    EXPECT_EQ(c.CrmDatabase.Port, 0);
    EXPECT_EQ(c.SupportMail.Port, 465);
    EXPECT_EQ(c.Web.Browser, "chromium");
    EXPECT_EQ(c.Web.WebDriver, "chromedriver");
    EXPECT_EQ(c.Web.IvdHost, "");
    EXPECT_EQ(c.SupportModule.Program, "Telvaran.OUY");
    EXPECT_EQ(c.SupportModule.programPath("/opt/zent"), "/opt/zent/Telvaran.OUY");
    EXPECT_EQ(c.System.AnsiCodePage, 1254);
    EXPECT_EQ(c.ansiCodePage(), CodePage::Cp1254);
    EXPECT_EQ(c.System.SystemInfoCommand, "");
    EXPECT_EQ(c.System.CaBundle, "");
}

TEST(InstallConfig, ReadsEverySection) {
    TempDir app;
    app.write("Telvaran.Conf",
              "[Network]\r\nExitPort=9000\r\nExitBroadcast=127.255.255.255\r\nExitBind=127.0.0.1\r\n"
              "[Assistance]\r\nHost=127.0.0.1\r\nPort=9001\r\n"
              "[Transfer]\r\nHost=ftp://127.0.0.1\r\nPort=2121\r\nUser=u\r\nPassword=DP1:abc=\r\n"
              "UpdateKey=11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\r\n"
              "[VendorDatabase]\r\nDriver=QODBC\r\nServer=sql\\inst\r\nPort=1433\r\nDatabase=V\r\n"
              "User=sa\r\nPassword=p;w\r\n"
              "[crmdatabase]\r\nDriver=QPSQL\r\n"
              "[SupportMail]\r\nHost=127.0.0.1\r\nPort=2525\r\nSenderName=Zent Destek\r\n"
              "SupportAddress=destek@example.test\r\n"
              "[Notary]\r\nHost=https://127.0.0.1:8443\r\n"
              "[Web]\r\nBrowser=/usr/bin/chromium\r\nIvdNewHost=http://127.0.0.1:1\r\n"
              "CompatibilityDomains=a.test,b.test\r\n"
              "[SupportModule]\r\nProgram=/opt/support\r\nIdProbe=support --info\r\n"
              "[System]\r\nSystemInfoCommand=inxi -F\r\nCaBundle=/tmp/ca.pem\r\n"
              "[MailProviders]\r\nGMailHost=127.0.0.1\r\n"
              "[Vendor]\r\nCompany=Zent Bilgisayar\r\nForum=http://forum.test\r\n");
    const InstallConfig c = InstallConfig::load(app.path().string());
    EXPECT_EQ(c.Network.ExitPort, 9000);
    EXPECT_EQ(c.Network.ExitBroadcast, "127.255.255.255");
    EXPECT_EQ(c.Network.ExitBind, "127.0.0.1");
    EXPECT_EQ(c.Assistance.Host, "127.0.0.1");
    EXPECT_EQ(c.Assistance.Port, 9001);
    EXPECT_EQ(c.Transfer.Host, "ftp://127.0.0.1");
    EXPECT_EQ(c.Transfer.Port, 2121);
    EXPECT_EQ(c.Transfer.Password, "DP1:abc=");
    EXPECT_EQ(c.Transfer.UpdateKey, "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
    EXPECT_EQ(c.VendorDatabase.Driver, "QODBC");
    EXPECT_EQ(c.VendorDatabase.Server, "sql\\inst");
    EXPECT_EQ(c.VendorDatabase.Port, 1433);
    EXPECT_EQ(c.VendorDatabase.Password, "p;w");
    EXPECT_EQ(c.CrmDatabase.Driver, "QPSQL");
    EXPECT_EQ(c.CrmDatabase.Database, "ZentCRM");
    EXPECT_EQ(c.SupportMail.Port, 2525);
    EXPECT_EQ(c.SupportMail.SenderName, "Zent Destek");
    EXPECT_EQ(c.SupportMail.SupportAddress, "destek@example.test");
    EXPECT_EQ(c.Notary.Host, "https://127.0.0.1:8443");
    EXPECT_EQ(c.Web.Browser, "/usr/bin/chromium");
    EXPECT_EQ(c.Web.WebDriver, "chromedriver");
    EXPECT_EQ(c.Web.IvdNewHost, "http://127.0.0.1:1");
    EXPECT_EQ(c.Web.CompatibilityDomains, "a.test,b.test");
    EXPECT_EQ(c.SupportModule.programPath("/opt/zent"), "/opt/support");
    EXPECT_EQ(c.SupportModule.IdProbe, "support --info");
    EXPECT_EQ(c.System.SystemInfoCommand, "inxi -F");
    EXPECT_EQ(c.System.CaBundle, "/tmp/ca.pem");
    EXPECT_EQ(c.MailProviders.GMailHost, "127.0.0.1");
    EXPECT_EQ(c.MailProviders.YahooHost, "");
    EXPECT_EQ(c.Vendor.Company, "Zent Bilgisayar");
    EXPECT_EQ(c.Vendor.Forum, "http://forum.test");
}

TEST(InstallConfig, PortsOutOfRangeFallBackToTheirDefaults) {
    TempDir app;
    app.write("Telvaran.Conf",
              "[Network]\nExitPort=0\n[Assistance]\nPort=65536\n[Transfer]\nPort=-21\n"
              "[SupportMail]\nPort=abc\n[VendorDatabase]\nPort=70000\n[CrmDatabase]\nPort=0\n");
    const InstallConfig c = InstallConfig::load(app.path().string());
    EXPECT_EQ(c.Network.ExitPort, 8855);
    EXPECT_EQ(c.Assistance.Port, 8856);
    EXPECT_EQ(c.Transfer.Port, 21);
    EXPECT_EQ(c.SupportMail.Port, 465);
    EXPECT_EQ(c.VendorDatabase.Port, 0);
    EXPECT_EQ(c.CrmDatabase.Port, 0);
}

TEST(InstallConfig, ValuesAreDecodedInTheFilesOwnAnsiPage) {
    TempDir app;
    app.write("Telvaran.Conf", "[System]\nAnsiCodePage=857\n[Vendor]\nCompany=\x98\x9E\x8D\n");
    const InstallConfig c = InstallConfig::load(app.path().string());
    EXPECT_EQ(c.ansiCodePage(), CodePage::Cp857);
    EXPECT_EQ(c.Vendor.Company, "İŞı");

    app.write("Telvaran.Conf", "[System]\nAnsiCodePage=1252\n[Vendor]\nCompany=\xDD\n");
    const InstallConfig unsupported = InstallConfig::load(app.path().string());
    EXPECT_FALSE(unsupported.ansiCodePage());
    EXPECT_EQ(unsupported.Vendor.Company, "İ");
}

TEST(AppDir, EnvironmentOverridesTheExecutablesFolder) {
    {
        EnvGuard dir("TELVARAN_APPDIR", "/srv/telvaran/");
        EXPECT_EQ(telvaran::AppDir(), "/srv/telvaran");
    }
    EnvGuard unset("TELVARAN_APPDIR", nullptr);
    EXPECT_EQ(telvaran::AppDir(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

} // namespace
