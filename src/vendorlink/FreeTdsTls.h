#pragma once

#include "platform/InstallConfig.h"

#include <string>

namespace telvaran {

// FreeTDS checks a server's certificate only against the "ca file" of its own configuration file;
// no key of the ODBC connection text reaches it. An encrypted SQL Server connection therefore
// names a section (SERVERNAME) of a configuration file private to this process, in the run-time
// folder, that FREETDSCONF points FreeTDS at.

// The section's name and text for the database: its host and port, encryption required, the
// certificate checked against CaBundle (empty: the system's authorities) and the host name.
std::string FreeTdsSectionName(const DatabaseConfig& config);
std::string FreeTdsSection(const DatabaseConfig& config);

// Adds the database's section to the process's file and points FREETDSCONF at it (the first time,
// when the variable is unset); false when the file cannot be written or FREETDSCONF names
// another file, and the connection then finds no such server.
bool PrepareFreeTdsSection(const DatabaseConfig& config);

// The process's file: runtimeDir()/freetds-<pid>.conf, removed when the process ends.
std::string FreeTdsConfigFile();

} // namespace telvaran
