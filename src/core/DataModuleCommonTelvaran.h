#pragma once

#include "core/Identity.h"

#include <QUuid>

namespace telvaran {

// The application's data module: identity, installation id and, through the hooks, the
// dispatcher of the command file. One per process, created at start-up before the tray window.
class TDataModuleCommonTelvaran {
public:
    explicit TDataModuleCommonTelvaran(IdentityContext context) : fIdentity(std::move(context)) {}

    Identity& identity() { return fIdentity; }
    const Identity& identity() const { return fIdentity; }

    QUuid GUId;
    // The launcher waits for the commands of this run ("-B").
    bool WaitForProcess = false;

private:
    Identity fIdentity;
};

} // namespace telvaran
