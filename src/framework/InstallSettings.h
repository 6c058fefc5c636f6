#pragma once

#include "platform/InstallConfig.h"

#include <QStringList>
#include <string>

namespace telvaran {

// Telvaran.Conf of the program folder (or of appDir), with every setting it left at its default
// written to the local log; callable from any thread.
InstallConfig LoadInstallConfig();
InstallConfig LoadInstallConfig(const std::string& appDir);

// The installation's settings as the program loaded them once at start (UseInstallConfig); the
// defaults until then. Tests give their own. Any thread.
InstallConfig CurrentInstallConfig();
void UseInstallConfig(InstallConfig config);

// Writes the settings that load() left at their defaults to the local log; any thread.
void LogIgnoredSettings(const InstallConfig& config);

// The log lines for the settings that load() left at their defaults.
QStringList IgnoredSettingsMessages(const InstallConfig& config);

} // namespace telvaran
