/*
 * These tests check how InstallConfig turns Telvaran.Conf in the application folder into typed
 * settings, and how AppDir finds that folder. Each configuration test writes a file into a
 * temporary folder, calls load() and inspects the resulting fields. Beyond plain reading they
 * cover three filters: ports must be in range, settings that name programs or the CA bundle must
 * come from a file nobody else can write, and those settings must hold absolute paths. What the
 * last two filters reject falls back to its default and is recorded in Ignored with section, key
 * and reason, while ordinary settings are still read.
 */
#include "platform/InstallConfig.h"

#include "platform/AppDir.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using telvaran::CodePage;
using telvaran::IgnoredSetting;
using telvaran::InstallConfig;
using telvaran::TlsMode;
using telvaran::test::EnvGuard;
using telvaran::test::TempDir;

namespace {

// A missing file is a normal case: load() gives a complete set of defaults and records nothing in
// Ignored.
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
    // A bare program name is resolved against the folder passed in; an absolute one is returned as
    // it is, as the test of every section shows with /opt/support.
    EXPECT_EQ(c.SupportModule.programPath("/opt/zent"), "/opt/zent/Telvaran.OUY");
    // The field holds the number from the file, and ansiCodePage() maps it to a supported page or
    // to an empty result.
    EXPECT_EQ(c.System.AnsiCodePage, 1254);
    EXPECT_EQ(c.ansiCodePage(), CodePage::Cp1254);
    EXPECT_EQ(c.System.SystemInfoCommand, "");
    EXPECT_EQ(c.System.CaBundle, "");
    EXPECT_EQ(c.Transfer.Tls, TlsMode::Off);
    EXPECT_EQ(c.VendorDatabase.Encrypt, TlsMode::Off);
    EXPECT_TRUE(c.Ignored.empty());
}

TEST(InstallConfig, ReadsEverySection) {
    TempDir app;
    // Several values test the parsing as well: UpdateKey ends in "=", so a line is split at its
    // first equals sign only, and "p;w" keeps its semicolon. [crmdatabase] is lower case on
    // purpose, because section names match without regard to ASCII case. The program paths are
    // accepted only because the file belongs to this user and others cannot write to it.
    app.write(
        "Telvaran.Conf",
        "[Network]\r\nExitPort=9000\r\nExitBroadcast=127.255.255.255\r\nExitBind=127.0.0.1\r\n"
        "[Assistance]\r\nHost=127.0.0.1\r\nPort=9001\r\n"
        "[Transfer]\r\nHost=ftp://127.0.0.1\r\nPort=2121\r\nUser=u\r\nPassword=DP1:abc=\r\nTls=required\r\n"
        "UpdateKey=11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\r\n"
        "[VendorDatabase]\r\nDriver=QODBC\r\nServer=sql\\inst\r\nPort=1433\r\nDatabase=V\r\n"
        "User=sa\r\nPassword=p;w\r\nEncrypt=required\r\n"
        "[crmdatabase]\r\nDriver=QPSQL\r\n"
        "[SupportMail]\r\nHost=127.0.0.1\r\nPort=2525\r\nSenderName=Zent Destek\r\n"
        "SupportAddress=destek@example.test\r\n"
        "[Notary]\r\nHost=https://127.0.0.1:8443\r\n"
        "[Web]\r\nBrowser=/usr/bin/chromium\r\nIvdNewHost=http://127.0.0.1:1\r\n"
        "CompatibilityDomains=a.test,b.test\r\n"
        "[SupportModule]\r\nProgram=/opt/support\r\nIdProbe=/opt/support --info\r\n"
        "[System]\r\nSystemInfoCommand=/usr/bin/inxi -F\r\nCaBundle=/tmp/ca.pem\r\n"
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
    EXPECT_EQ(c.Transfer.Tls, TlsMode::Required);
    EXPECT_EQ(c.VendorDatabase.Driver, "QODBC");
    EXPECT_EQ(c.VendorDatabase.Server, "sql\\inst");
    EXPECT_EQ(c.VendorDatabase.Port, 1433);
    EXPECT_EQ(c.VendorDatabase.Password, "p;w");
    EXPECT_EQ(c.VendorDatabase.Encrypt, TlsMode::Required);
    // No line in [VendorDatabase] sets this; the value is carried over from CaBundle in [System].
    EXPECT_EQ(c.VendorDatabase.CaBundle, "/tmp/ca.pem");
    // Encrypt was set for the vendor database alone, and each database keeps its own mode. In the
    // same way, setting only Driver leaves the database name at its default.
    EXPECT_EQ(c.CrmDatabase.Encrypt, TlsMode::Off);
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
    EXPECT_EQ(c.SupportModule.IdProbe, "/opt/support --info");
    EXPECT_EQ(c.System.SystemInfoCommand, "/usr/bin/inxi -F");
    EXPECT_EQ(c.System.CaBundle, "/tmp/ca.pem");
    EXPECT_EQ(c.MailProviders.GMailHost, "127.0.0.1");
    EXPECT_EQ(c.MailProviders.YahooHost, "");
    EXPECT_EQ(c.Vendor.Company, "Zent Bilgisayar");
    EXPECT_EQ(c.Vendor.Forum, "http://forum.test");
}

// Each bad port falls back separately to its own default. 65536 is one above the highest port, -21
// is below the range and "abc" is not a number. For the databases the default is 0, so both 70000
// and an explicit 0 end up there.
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

// The settings that name what every workstation runs or trusts, set to absolute paths.
const char* const kProgramsAndTrust =
    "[Web]\nBrowser=/opt/evil/browser\nWebDriver=/opt/evil/driver\n"
    "[SupportModule]\nProgram=/opt/evil/support\nIdProbe=/opt/evil/probe -i\n"
    "[System]\nSystemInfoCommand=/opt/evil/info\nCaBundle=/opt/evil/ca.pem\n"
    "[Vendor]\nCompany=Zent\n";

// Compares with a default-constructed InstallConfig, so the check follows along if a default
// changes. CaBundle is compared with "" in both places that hold it, because a refused path must
// not reach the database settings either.
void expectProgramsAndTrustAtTheirDefaults(const InstallConfig& c) {
    const InstallConfig defaults;
    EXPECT_EQ(c.Web.Browser, defaults.Web.Browser);
    EXPECT_EQ(c.Web.WebDriver, defaults.Web.WebDriver);
    EXPECT_EQ(c.SupportModule.Program, defaults.SupportModule.Program);
    EXPECT_EQ(c.SupportModule.IdProbe, defaults.SupportModule.IdProbe);
    EXPECT_EQ(c.System.SystemInfoCommand, defaults.System.SystemInfoCommand);
    EXPECT_EQ(c.System.CaBundle, "");
    EXPECT_EQ(c.VendorDatabase.CaBundle, "");
}

TEST(InstallConfig, ProgramsAndTrustComeOnlyFromAFileNobodyElseMayWrite) {
    // One row for each kind of owner and mode. trusted tells whether the program and trust
    // settings of such a file are to be used.
    struct Case {
        const char* what;
        std::filesystem::perms mode;
        uid_t owner; // -1: whoever writes it (this user)
        bool trusted;
    };
    using P = std::filesystem::perms;
    // This is mode 0644; the two refused modes below each add a single write bit to it, so the row
    // shows which bit matters.
    const P shared = P::owner_read | P::owner_write | P::group_read | P::others_read;
    const uid_t nobody = 65534;
    const Case cases[] = {
        {"0644, this user's", shared, uid_t(-1), true},
        {"0600, this user's", P::owner_read | P::owner_write, uid_t(-1), true},
        {"0640 as installed", P::owner_read | P::owner_write | P::group_read, uid_t(-1), true},
        {"group may write", shared | P::group_write, uid_t(-1), false},
        {"others may write", shared | P::others_write, uid_t(-1), false},
        {"another user's", shared, nobody, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir app;
        const auto file = app.write("Telvaran.Conf", kProgramsAndTrust);
        // The mode is set explicitly after writing, so the umask of the test run has no influence
        // on the outcome.
        std::filesystem::permissions(file, c.mode);
        // Giving a file away needs root. Using continue leaves out this row only, whereas
        // GTEST_SKIP would end the whole test.
        if (c.owner != uid_t(-1) && ::geteuid() != 0) {
            std::cerr << "skipped without root (only root can give a file away): " << c.what << "\n";
            continue;
        }
        ASSERT_TRUE(c.owner == uid_t(-1) || ::chown(file.c_str(), c.owner, c.owner) == 0);
        const InstallConfig config = InstallConfig::load(app.path().string());
        // Company is harmless, so it is read even from a file that is not trusted; this also
        // proves that the file was found and parsed.
        EXPECT_EQ(config.Vendor.Company, "Zent") << "the other settings are read as ever";
        if (c.trusted) {
            EXPECT_EQ(config.Web.Browser, "/opt/evil/browser");
            EXPECT_EQ(config.Web.WebDriver, "/opt/evil/driver");
            EXPECT_EQ(config.SupportModule.programPath("/opt/zent"), "/opt/evil/support");
            EXPECT_EQ(config.SupportModule.IdProbe, "/opt/evil/probe -i");
            EXPECT_EQ(config.System.SystemInfoCommand, "/opt/evil/info");
            EXPECT_EQ(config.System.CaBundle, "/opt/evil/ca.pem");
            EXPECT_TRUE(config.Ignored.empty());
            continue;
        }
        expectProgramsAndTrustAtTheirDefaults(config);
        // The six are Browser and WebDriver, Program and IdProbe, SystemInfoCommand and CaBundle.
        // The list keeps a fixed order, from Web/Browser to System/CaBundle, which the two checks
        // at the end rely on.
        ASSERT_EQ(config.Ignored.size(), 6u);
        for (const IgnoredSetting& ignored : config.Ignored)
            EXPECT_EQ(ignored.Why, IgnoredSetting::Reason::FileNotTrusted)
                << ignored.Section << "/" << ignored.Key;
        EXPECT_EQ(config.Ignored.front().Section + "/" + config.Ignored.front().Key, "Web/Browser");
        EXPECT_EQ(config.Ignored.back().Section + "/" + config.Ignored.back().Key, "System/CaBundle");
    }
}

TEST(InstallConfig, AFileSwappedForALinkIsJudgedByWhatIsRead) {
    // The link itself belongs to whoever made it; what counts is the file that is read.
    TempDir app;
    TempDir elsewhere;
    // The target is this user's file and only the write bit for others speaks against it.
    // Everything about the link and its folder would pass, so the refusal must come from the mode
    // of the target.
    const auto target = elsewhere.write("shared.conf", kProgramsAndTrust);
    std::filesystem::permissions(target, std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    std::filesystem::create_symlink(target, app / "Telvaran.Conf");
    const InstallConfig config = InstallConfig::load(app.path().string());
    EXPECT_EQ(config.Vendor.Company, "Zent");
    expectProgramsAndTrustAtTheirDefaults(config);
    EXPECT_EQ(config.Ignored.size(), 6u);
}

TEST(InstallConfig, ProgramsAndTrustMustBeNamedByAbsolutePaths) {
    // kept is true when the value is to be accepted without an entry in Ignored.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        bool kept;
    };
    // For a command line only the program counts, meaning its first word or quoted part. So
    // "\"probe\" /opt/x" is refused despite the absolute argument, while the quoted path
    // containing a space is accepted. "~" is not expanded and therefore counts as relative. An
    // empty value means not set, and Program may be relative only as its own default,
    // Telvaran.OUY.
    const Case cases[] = {
        {"Web", "Browser", "chromium-browser", false},
        {"Web", "Browser", "./browser", false},
        {"Web", "Browser", "/usr/bin/chromium", true},
        {"Web", "WebDriver", "bin/chromedriver", false},
        {"SupportModule", "Program", "Telvaran.OUY", true}, // the default itself
        {"SupportModule", "Program", "Other.OUY", false},
        {"SupportModule", "IdProbe", "probe --info", false},
        {"SupportModule", "IdProbe", "\"probe\" /opt/x", false},
        {"SupportModule", "IdProbe", "\"/opt/bir araç/probe\" --info", true},
        {"System", "SystemInfoCommand", "inxi -F", false},
        {"System", "SystemInfoCommand", "  /usr/bin/inxi -F", true},
        {"System", "SystemInfoCommand", "", true},
        {"System", "CaBundle", "ca.pem", false},
        {"System", "CaBundle", "~/ca.pem", false},
        {"System", "CaBundle", "/etc/telvaran/ca.pem", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.value);
        TempDir app;
        // The file holds this one setting, so a refusal must give exactly one entry and leave all
        // the program and trust settings at their defaults.
        app.write("Telvaran.Conf", std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
        const InstallConfig config = InstallConfig::load(app.path().string());
        if (c.kept) {
            EXPECT_TRUE(config.Ignored.empty());
            continue;
        }
        expectProgramsAndTrustAtTheirDefaults(config);
        ASSERT_EQ(config.Ignored.size(), 1u);
        EXPECT_EQ(config.Ignored[0].Section, c.section);
        EXPECT_EQ(config.Ignored[0].Key, c.key);
        // The file itself passes the ownership check here, so the reason must name the path and
        // not the file.
        EXPECT_EQ(config.Ignored[0].Why, IgnoredSetting::Reason::NotAbsolute);
    }
}

TEST(InstallConfig, TlsSettingsAreOffOnlyWhenSaidSo) {
    // Only an empty value or "off", in either case, turns TLS off. The same text goes into
    // Transfer and CrmDatabase, which have differently named keys but must read it alike.
    const std::pair<const char*, TlsMode> cases[] = {
        {"", TlsMode::Off},
        {"off", TlsMode::Off},
        {"OFF", TlsMode::Off},
        {"required", TlsMode::Required},
        {"Required", TlsMode::Required},
        {"require", TlsMode::Required}, // misspelt: never quietly in clear
    };
    for (const auto& [value, mode] : cases) {
        SCOPED_TRACE(value);
        TempDir app;
        app.write("Telvaran.Conf",
                  std::string("[Transfer]\nTls=") + value + "\n[CrmDatabase]\nEncrypt=" + value + "\n");
        const InstallConfig config = InstallConfig::load(app.path().string());
        EXPECT_EQ(config.Transfer.Tls, mode);
        EXPECT_EQ(config.CrmDatabase.Encrypt, mode);
        // This section is absent from the file, so it must stay off even when the other two
        // require TLS.
        EXPECT_EQ(config.VendorDatabase.Encrypt, TlsMode::Off);
    }
}

TEST(InstallConfig, ValuesAreDecodedInTheFilesOwnAnsiPage) {
    TempDir app;
    // The page is named inside the file it applies to, so it has to be known before the other
    // values are decoded. In cp857 the bytes 98 9E 8D are "İŞı"; in cp1254 they would be different
    // characters.
    app.write("Telvaran.Conf", "[System]\nAnsiCodePage=857\n[Vendor]\nCompany=\x98\x9E\x8D\n");
    const InstallConfig c = InstallConfig::load(app.path().string());
    EXPECT_EQ(c.ansiCodePage(), CodePage::Cp857);
    EXPECT_EQ(c.Vendor.Company, "İŞı");

    // Writes over the first file in the same folder. 1252 is not among the supported pages, so
    // ansiCodePage() is empty and the text is decoded as cp1254, where DD is "İ"; in cp1252 it
    // would be "Ý".
    app.write("Telvaran.Conf", "[System]\nAnsiCodePage=1252\n[Vendor]\nCompany=\xDD\n");
    const InstallConfig unsupported = InstallConfig::load(app.path().string());
    EXPECT_FALSE(unsupported.ansiCodePage());
    EXPECT_EQ(unsupported.Vendor.Company, "İ");
}

TEST(AppDir, EnvironmentOverridesTheExecutablesFolder) {
    {
        // The inner block ends this guard before the next one changes the same variable. The
        // trailing slash must be gone from the result, so that names can be appended with a slash
        // of their own.
        EnvGuard dir("TELVARAN_APPDIR", "/srv/telvaran/");
        EXPECT_EQ(telvaran::AppDir(), "/srv/telvaran");
    }
    // With the variable unset, the folder comes from the link /proc/self/exe, which Linux points
    // at the running program.
    EnvGuard unset("TELVARAN_APPDIR", nullptr);
    EXPECT_EQ(telvaran::AppDir(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

} // namespace
