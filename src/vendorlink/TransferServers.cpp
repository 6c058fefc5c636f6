#include "vendorlink/TransferServers.h"

#include "platform/DataProtection.h"
#include "platform/InstallConfig.h"

namespace telvaran {
namespace {

// Both services take the transfer server's login and TLS setting; only the host differs.
FtpSettings LoginAt(const std::string& Host, const InstallConfig& Config) {
    FtpSettings settings;
    settings.Host = Host;
    settings.Port = Config.Transfer.Port;
    settings.User = Config.Transfer.User;
    settings.Password = DataProtection::unprotect(Config.Transfer.Password).value_or(std::string());
    settings.UseTls = Config.Transfer.Tls == TlsMode::Required;
    settings.CaBundle = Config.System.CaBundle;
    return settings;
}

} // namespace

FtpSettings TransferServer(const InstallConfig& Config) {
    return LoginAt(Config.Transfer.Host, Config);
}

FtpSettings SystemInfoServer(const InstallConfig& Config) {
    return LoginAt(Config.Assistance.Host, Config);
}

} // namespace telvaran
