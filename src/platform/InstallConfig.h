#pragma once

#include "platform/CodePage.h"

#include <optional>
#include <string>
#include <vector>

namespace telvaran {

// Installation-wide settings: AppDir/Telvaran.Conf, an INI file read by every terminal (decoded by
// its BOM, else in its own System/AnsiCodePage, else Windows-1254). Missing keys take the defaults
// below; a port outside 1..65535 takes its default (database ports: 0..65535, 0 = the driver's).
// Passwords are returned as stored: they may carry the "DP1:" protection prefix, which the data
// protection module removes. Never log them.
//
// The settings that name programs to run or certificates to trust (Web/Browser, Web/WebDriver,
// SupportModule/Program, SupportModule/IdProbe, System/SystemInfoCommand, System/CaBundle) are
// taken only from a file owned by root or by this user that nobody else may write, and only as
// absolute paths (the program word of a command line); otherwise they keep their defaults and
// load() lists them in Ignored for the caller's log. Every workstation runs what they name.
//
// | section          | key                  | default          | meaning
// |------------------|----------------------|------------------|-----------------------------------------
// | Network          | ExitPort             | 8855             | UDP port of the network-wide exit
// |                  | ExitBroadcast        | 255.255.255.255  | address the exit is sent to
// |                  | ExitBind             | (empty)          | local address to listen on; empty = every address (a socket bound to one address misses broadcasts)
// | Assistance       | Host                 | (empty)          | vendor's assistance server
// |                  | Port                 | 8856             |
// | Transfer         | Host                 | (empty)          | FTP server: chat files, updates, system info
// |                  | Port                 | 21               |
// |                  | User, Password       | (empty)          |
// |                  | UpdateKey            | (empty)          | base64 of the raw 32-byte Ed25519 key that signs update packages; empty = unsigned
// |                  | Tls                  | off              | off, or required: FTPS (AUTH TLS), certificate checked
// | VendorDatabase   | Driver               | QSQLITE          | QODBC (SQL Server over FreeTDS), QSQLITE, QPSQL
// |                  | Server               | (empty)          | host; unused for QSQLITE
// |                  | Port                 | 0                | 0 = the driver's default
// |                  | Database             | Telvaran         | database name (QSQLITE: file, relative to AppDir)
// |                  | User, Password       | (empty)          |
// |                  | Encrypt              | off              | off (the driver's own default), or required: TLS with the server's certificate checked against CaBundle
// | CrmDatabase      | (as VendorDatabase)  | Database ZentCRM | the vendor's CRM database
// | SupportMail      | Host                 | (empty)          | SMTP server of support e-mail
// |                  | Port                 | 465              |
// |                  | User, Password, SenderAddress, SenderName, Organization, SupportAddress | (empty)
// | Notary           | Host                 | (empty)          | notary union's web services
// | Web              | Browser              | chromium         | browser program
// |                  | WebDriver            | chromedriver     | WebDriver program for the browser
// |                  | EDeclarationHost, SgkEDeclarationHost, SgkApplicationsHost, IsKurHost,
// |                  | IvdHost, IvdNewHost  | (empty)          | government sites; may carry a scheme
// |                  | CompatibilityDomains | (empty)          | domains of the compatibility-view list; empty: the
// |                  |                      |                  | three default domains (govsites/BrowserRegistry)
// |                  | NewsPage, TwitterPage, FaceBookPage, GooglePlusPage, YouTubePage | (empty) | vendor pages of the tray menu
// | SupportModule    | Program              | Telvaran.OUY     | support program; the default lies in AppDir
// |                  | IdProbe              | (empty)          | command printing the module's ID
// |                  | Password             | (empty)          |
// | System           | AnsiCodePage         | 1254             | page of BOM-less INI and text files
// |                  | SystemInfoCommand    | (empty)          | system-information command (stdout to file)
// |                  | CaBundle             | (empty)          | PEM file replacing the trusted CAs; empty = system
// | MailProviders    | HotMailHost, Office365Host, GMailHost, YahooHost | (empty) | submission hosts
// | Vendor           | Company, Address, Phone, Fax, WebSite, Forum, EMail | (empty) | vendor's contact data; WebSite and Forum are also tray menu pages

struct NetworkConfig {
    int ExitPort = 8855;
    std::string ExitBroadcast = "255.255.255.255";
    std::string ExitBind;
};

struct AssistanceConfig {
    std::string Host;
    int Port = 8856;
};

// A TLS setting: "off", or "required" (any other value is read as required: a misspelt
// setting must not quietly send in clear).
enum class TlsMode { Off, Required };

struct TransferConfig {
    std::string Host;
    int Port = 21;
    std::string User;
    std::string Password;
    std::string UpdateKey;
    TlsMode Tls = TlsMode::Off;
};

struct DatabaseConfig {
    std::string Driver = "QSQLITE";
    std::string Server;
    int Port = 0;
    std::string Database;
    std::string User;
    std::string Password;
    TlsMode Encrypt = TlsMode::Off;
    std::string CaBundle; // System/CaBundle, set by load()

    static DatabaseConfig named(std::string database) {
        DatabaseConfig config;
        config.Database = std::move(database);
        return config;
    }
};

struct SupportMailConfig {
    std::string Host;
    int Port = 465;
    std::string User;
    std::string Password;
    std::string SenderAddress;
    std::string SenderName;
    std::string Organization;
    std::string SupportAddress;
};

struct NotaryConfig {
    std::string Host;
};

struct WebConfig {
    std::string Browser = "chromium";
    std::string WebDriver = "chromedriver";
    std::string EDeclarationHost;
    std::string SgkEDeclarationHost;
    std::string SgkApplicationsHost;
    std::string IsKurHost;
    std::string IvdHost;
    std::string IvdNewHost;
    std::string CompatibilityDomains;
    std::string NewsPage;
    std::string TwitterPage;
    std::string FaceBookPage;
    std::string GooglePlusPage;
    std::string YouTubePage;
};

struct SupportModuleConfig {
    std::string Program = "Telvaran.OUY";
    std::string IdProbe;
    std::string Password;
    // Program as a native path: the default's relative name lies in appDir.
    std::string programPath(const std::string& appDir) const;
};

struct SystemConfig {
    int AnsiCodePage = 1254;
    std::string SystemInfoCommand;
    std::string CaBundle;
    // nullopt when AnsiCodePage names a page we do not support.
    std::optional<CodePage> ansiCodePage() const { return codePageFromNumber(AnsiCodePage); }
};

struct MailProvidersConfig {
    std::string HotMailHost;
    std::string Office365Host;
    std::string GMailHost;
    std::string YahooHost;
};

struct VendorConfig {
    std::string Company;
    std::string Address;
    std::string Phone;
    std::string Fax;
    std::string WebSite;
    std::string Forum;
    std::string EMail;
};

// A setting load() left at its default, and why; the caller logs it.
struct IgnoredSetting {
    enum class Reason {
        FileNotTrusted, // the file may be written by others than its owner, or belongs to another user
        NotAbsolute,    // the program or file is not named by an absolute path
    };
    std::string Section;
    std::string Key;
    Reason Why = Reason::FileNotTrusted;
};

struct InstallConfig {
    NetworkConfig Network;
    AssistanceConfig Assistance;
    TransferConfig Transfer;
    DatabaseConfig VendorDatabase = DatabaseConfig::named("Telvaran");
    DatabaseConfig CrmDatabase = DatabaseConfig::named("ZentCRM");
    SupportMailConfig SupportMail;
    NotaryConfig Notary;
    WebConfig Web;
    SupportModuleConfig SupportModule;
    SystemConfig System;
    MailProvidersConfig MailProviders;
    VendorConfig Vendor;
    std::vector<IgnoredSetting> Ignored;

    // The ANSI page of the installation; nullopt when the setting names no supported page.
    std::optional<CodePage> ansiCodePage() const { return System.ansiCodePage(); }

    static std::string fileName(const std::string& appDir); // appDir + "/Telvaran.Conf"
    // Defaults for whatever the file lacks; all defaults when it is missing.
    static InstallConfig load(const std::string& appDir);
};

} // namespace telvaran
