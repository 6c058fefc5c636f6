#pragma once

#include "platform/InstallConfig.h"

#include <QStringList>
#include <string>

namespace telvaran {

// Telvaran.Conf of the program folder (or of appDir), with every setting it left at its default
// written to the local log; callable from any thread.
InstallConfig LoadInstallConfig();
InstallConfig LoadInstallConfig(const std::string& appDir);

// The log lines for the settings that load() left at their defaults.
QStringList IgnoredSettingsMessages(const InstallConfig& config);

} // namespace telvaran
