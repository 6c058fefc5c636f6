/*
 * Lays the values of one INI file over built-in defaults to form the installation's settings.
 * load() fetches the bytes once, together with a verdict on who may write the file, parses them,
 * and parses them again when they name another supported code page. A filter then puts settings
 * that name programs or certificates back to their defaults unless both file and value qualify. It
 * has to follow the last parse, and the databases get their certificate bundle only after it.
 */
#include "platform/InstallConfig.h"

#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/TextFile.h"

#include <fcntl.h>
#include <limits>
#include <strings.h>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace telvaran {
namespace {

// A number out of range is treated like a missing key: with a default of 21, both 70000 and 0 give
// 21. Passing 0 as lowest lets a database port stay 0.
int readPort(const IniFile& ini, std::string_view section, std::string_view key, int defaultValue,
             int lowest = 1) {
    const int port = ini.readInteger(section, key, defaultValue);
    return port >= lowest && port <= 65535 ? port : defaultValue;
}

// value goes in as the fallback and comes out as the result, so callers pass a field that still
// holds its default.
void readString(const IniFile& ini, std::string_view section, std::string_view key, std::string& value) {
    value = ini.readString(section, key, value);
}

// Letter case is ignored and an empty text counts as Off, so "OFF" is Off too, while "no" or "0"
// gives Required.
TlsMode readTls(const IniFile& ini, std::string_view section, std::string_view key) {
    const std::string value = ini.readString(section, key);
    return value.empty() || strcasecmp(value.c_str(), "off") == 0 ? TlsMode::Off : TlsMode::Required;
}

void readDatabase(const IniFile& ini, std::string_view section, DatabaseConfig& db) {
    readString(ini, section, "Driver", db.Driver);
    readString(ini, section, "Server", db.Server);
    db.Port = readPort(ini, section, "Port", db.Port, 0);
    readString(ini, section, "Database", db.Database);
    readString(ini, section, "User", db.User);
    readString(ini, section, "Password", db.Password);
    db.Encrypt = readTls(ini, section, "Encrypt");
}

// Each call starts from a fresh InstallConfig, so nothing carries over from an earlier parse. A
// new setting needs a line here as well as its field.
InstallConfig read(const IniFile& ini) {
    InstallConfig c;
    c.Network.ExitPort = readPort(ini, "Network", "ExitPort", c.Network.ExitPort);
    readString(ini, "Network", "ExitBroadcast", c.Network.ExitBroadcast);
    readString(ini, "Network", "ExitBind", c.Network.ExitBind);

    readString(ini, "Assistance", "Host", c.Assistance.Host);
    c.Assistance.Port = readPort(ini, "Assistance", "Port", c.Assistance.Port);

    readString(ini, "Transfer", "Host", c.Transfer.Host);
    c.Transfer.Port = readPort(ini, "Transfer", "Port", c.Transfer.Port);
    readString(ini, "Transfer", "User", c.Transfer.User);
    readString(ini, "Transfer", "Password", c.Transfer.Password);
    readString(ini, "Transfer", "UpdateKey", c.Transfer.UpdateKey);
    c.Transfer.Tls = readTls(ini, "Transfer", "Tls");

    readDatabase(ini, "VendorDatabase", c.VendorDatabase);
    readDatabase(ini, "CrmDatabase", c.CrmDatabase);

    SupportMailConfig& mail = c.SupportMail;
    readString(ini, "SupportMail", "Host", mail.Host);
    mail.Port = readPort(ini, "SupportMail", "Port", mail.Port);
    // The pointers let readString write into the fields. The first entry spells out std::pair so
    // that the element type can be deduced; the others can then be plain braces.
    for (auto [key, value] : {std::pair{"User", &mail.User},
                              {"Password", &mail.Password},
                              {"SenderAddress", &mail.SenderAddress},
                              {"SenderName", &mail.SenderName},
                              {"Organization", &mail.Organization},
                              {"SupportAddress", &mail.SupportAddress}})
        readString(ini, "SupportMail", key, *value);

    readString(ini, "Notary", "Host", c.Notary.Host);

    WebConfig& web = c.Web;
    for (auto [key, value] : {std::pair{"Browser", &web.Browser},
                              {"WebDriver", &web.WebDriver},
                              {"EDeclarationHost", &web.EDeclarationHost},
                              {"SgkEDeclarationHost", &web.SgkEDeclarationHost},
                              {"SgkApplicationsHost", &web.SgkApplicationsHost},
                              {"IsKurHost", &web.IsKurHost},
                              {"IvdHost", &web.IvdHost},
                              {"IvdNewHost", &web.IvdNewHost},
                              {"CompatibilityDomains", &web.CompatibilityDomains},
                              {"NewsPage", &web.NewsPage},
                              {"TwitterPage", &web.TwitterPage},
                              {"FaceBookPage", &web.FaceBookPage},
                              {"GooglePlusPage", &web.GooglePlusPage},
                              {"YouTubePage", &web.YouTubePage}})
        readString(ini, "Web", key, *value);

    readString(ini, "SupportModule", "Program", c.SupportModule.Program);
    readString(ini, "SupportModule", "IdProbe", c.SupportModule.IdProbe);
    readString(ini, "SupportModule", "Password", c.SupportModule.Password);

    c.System.AnsiCodePage = ini.readInteger("System", "AnsiCodePage", c.System.AnsiCodePage);
    readString(ini, "System", "SystemInfoCommand", c.System.SystemInfoCommand);
    readString(ini, "System", "CaBundle", c.System.CaBundle);

    MailProvidersConfig& providers = c.MailProviders;
    for (auto [key, value] : {std::pair{"HotMailHost", &providers.HotMailHost},
                              {"Office365Host", &providers.Office365Host},
                              {"GMailHost", &providers.GMailHost},
                              {"YahooHost", &providers.YahooHost}})
        readString(ini, "MailProviders", key, *value);

    VendorConfig& vendor = c.Vendor;
    for (auto [key, value] : {std::pair{"Company", &vendor.Company},
                              {"Address", &vendor.Address},
                              {"Phone", &vendor.Phone},
                              {"Fax", &vendor.Fax},
                              {"WebSite", &vendor.WebSite},
                              {"Forum", &vendor.Forum},
                              {"EMail", &vendor.EMail}})
        readString(ini, "Vendor", key, *value);
    return c;
}

// The settings that name what every workstation runs or trusts; command lines are checked by
// their program word.
struct TrustedSetting {
    const char* section;
    const char* key;
    bool commandLine;
    std::string& (*value)(InstallConfig&);
};

// A new setting that names a program or certificate file needs a row here, or it is accepted even
// from a file that others can write.
const TrustedSetting kTrustedSettings[] = {
    {"Web", "Browser", false, [](InstallConfig& c) -> std::string& { return c.Web.Browser; }},
    {"Web", "WebDriver", false, [](InstallConfig& c) -> std::string& { return c.Web.WebDriver; }},
    {"SupportModule", "Program", false,
     [](InstallConfig& c) -> std::string& { return c.SupportModule.Program; }},
    {"SupportModule", "IdProbe", true,
     [](InstallConfig& c) -> std::string& { return c.SupportModule.IdProbe; }},
    {"System", "SystemInfoCommand", true,
     [](InstallConfig& c) -> std::string& { return c.System.SystemInfoCommand; }},
    {"System", "CaBundle", false, [](InstallConfig& c) -> std::string& { return c.System.CaBundle; }},
};

// Compares each listed value with that of an untouched InstallConfig. With a trusted file,
// Browser=/opt/web/browser stays, while Browser=browser goes back to chromium and is noted as
// NotAbsolute; with an untrusted file both are reset as FileNotTrusted.
void guardTrustedSettings(InstallConfig& c, bool fileTrusted) {
    InstallConfig defaults;
    for (const TrustedSetting& setting : kTrustedSettings) {
        std::string& value = setting.value(c);
        const std::string& fallback = setting.value(defaults);
        // A value equal to its default passes even when relative, as chromium is, and is not
        // reported, since a reset would change nothing.
        if (value == fallback)
            continue;
        IgnoredSetting ignored{setting.section, setting.key, IgnoredSetting::Reason::FileNotTrusted};
        if (fileTrusted) {
            // An empty value names nothing; anything else must not depend on PATH or the working folder.
            const std::vector<std::string> words =
                setting.commandLine ? SplitCommandLine(value) : std::vector<std::string>{value};
            // Only the first word of a command line counts: "/opt/my tool/id" -q splits into
            // /opt/my tool/id and -q, and the slash at the start of the first lets it pass.
            if (words.empty() || words.front().empty() || words.front().front() == '/')
                continue;
            ignored.Why = IgnoredSetting::Reason::NotAbsolute;
        }
        value = fallback;
        c.Ignored.push_back(std::move(ignored));
    }
}

// The file's bytes through one descriptor, and whether only its owner, root or this user, may write it.
std::optional<std::string> readConfigFile(const std::string& file, bool& trusted) {
    trusted = false;
    // Non-blocking: a FIFO planted under the name must not hold the program up.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    // Checks and read share one descriptor, so a file swapped in under the name meanwhile cannot
    // lend its owner or mode to other bytes.
    struct stat info {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Mode 0644 passes, 0664 does not. A file that fails is still read; the result matters
        // only to the settings in kTrustedSettings.
        trusted =
            (info.st_uid == 0 || info.st_uid == ::geteuid()) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
        // The limit is the largest size_t, so in effect there is none. With any status but Read,
        // load() goes on as if there were no file.
        BoundedFile read = readDescriptorBounded(fd, std::numeric_limits<std::size_t>::max());
        if (read.status == BoundedFile::Status::Read)
            bytes = std::move(read.bytes);
    }
    ::close(fd);
    return bytes;
}

} // namespace

std::string SupportModuleConfig::programPath(const std::string& appDir) const {
    // An empty Program stays empty, because joining it would name the folder itself. With appDir
    // /srv/app the default becomes /srv/app/Telvaran.OUY.
    if (Program.empty() || Program.front() == '/')
        return Program;
    return appDir + "/" + Program;
}

std::string InstallConfig::fileName(const std::string& appDir) {
    return appDir + "/Telvaran.Conf";
}

InstallConfig InstallConfig::load(const std::string& appDir) {
    // The file names its own ANSI page; its keys are ASCII, so a first read in the default page
    // finds it, and a second read decodes the values in the right one.
    bool trusted = false;
    const std::optional<std::string> bytes = readConfigFile(fileName(appDir), trusted);
    if (!bytes)
        return InstallConfig();
    const IniFile first(fileName(appDir), *bytes, CodePage::Cp1254);
    InstallConfig config = read(first);
    const std::optional<CodePage> page = config.ansiCodePage();
    // An unsupported page number keeps the first parse. The second parse works on the same bytes,
    // so the trust result holds for it too.
    if (page && *page != CodePage::Cp1254)
        config = read(IniFile(fileName(appDir), *bytes, *page));
    guardTrustedSettings(config, trusted);
    // A CaBundle that was rejected above reaches both databases as the empty default.
    config.VendorDatabase.CaBundle = config.CrmDatabase.CaBundle = config.System.CaBundle;
    return config;
}

} // namespace telvaran
