#include "platform/InstallConfig.h"

#include "platform/IniFile.h"

namespace telvaran {
namespace {

int readPort(const IniFile& ini, std::string_view section, std::string_view key, int defaultValue,
             int lowest = 1) {
    const int port = ini.readInteger(section, key, defaultValue);
    return port >= lowest && port <= 65535 ? port : defaultValue;
}

void readString(const IniFile& ini, std::string_view section, std::string_view key, std::string& value) {
    value = ini.readString(section, key, value);
}

void readDatabase(const IniFile& ini, std::string_view section, DatabaseConfig& db) {
    readString(ini, section, "Driver", db.Driver);
    readString(ini, section, "Server", db.Server);
    db.Port = readPort(ini, section, "Port", db.Port, 0);
    readString(ini, section, "Database", db.Database);
    readString(ini, section, "User", db.User);
    readString(ini, section, "Password", db.Password);
}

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

    readDatabase(ini, "VendorDatabase", c.VendorDatabase);
    readDatabase(ini, "CrmDatabase", c.CrmDatabase);

    SupportMailConfig& mail = c.SupportMail;
    readString(ini, "SupportMail", "Host", mail.Host);
    mail.Port = readPort(ini, "SupportMail", "Port", mail.Port);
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

} // namespace

std::string SupportModuleConfig::programPath(const std::string& appDir) const {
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
    const IniFile first(fileName(appDir), CodePage::Cp1254);
    InstallConfig config = read(first);
    const std::optional<CodePage> page = config.ansiCodePage();
    if (page && *page != CodePage::Cp1254)
        config = read(IniFile(fileName(appDir), *page));
    return config;
}

} // namespace telvaran
