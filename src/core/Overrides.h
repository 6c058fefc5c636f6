#pragma once

#include <QString>

namespace telvaran {

// Process-wide values handed over by the launcher or the command line; empty until set.
// Set before any command runs and kept for the rest of the run.
class Overrides {
public:
    static QString terminalNo();
    static void setTerminalNo(const QString& value);
    static QString siblingFolder();
    static void setSiblingFolder(const QString& value);
};

} // namespace telvaran
