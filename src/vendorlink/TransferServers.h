#pragma once

#include "framework/FtpClient.h"

namespace telvaran {

struct InstallConfig;

// The transfer server of Telvaran.Conf (updates, chat files), its password in clear.
FtpSettings TransferServer(const InstallConfig& Config);
// The FTP service on the assistance host (system information), logged in as on the transfer server.
FtpSettings SystemInfoServer(const InstallConfig& Config);

} // namespace telvaran
