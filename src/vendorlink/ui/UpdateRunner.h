#pragma once

#include "core/CallMode.h"

#include <QString>
#include <functional>

namespace telvaran {

class TDataModuleCommonTelvaran;
struct FtpSettings;
struct UpdateSetup;

// The update window's single entry: start-up (cmFromInternal: check silently, show the window only
// when something is offered), the tray menu (cmFromMenu) and the "Guncelle" command (cmFromDOS with a
// module code and force: that module only, downloaded at once). Sets the process-wide updating flag
// while it runs. A window that exists already is brought to the front.
void RunUpdates(TDataModuleCommonTelvaran& Module, TCallMode CallMode, const QString& ModuleCode, bool Force);

// Where the update state lives and where modules go, for this program's identity.
UpdateSetup UpdateSetupFor(TDataModuleCommonTelvaran& Module);

// Attaches the update and system-information windows: the tray items, the silent start-up check and
// the "Guncelle" command.
void InstallUpdates(TDataModuleCommonTelvaran& Module);

} // namespace telvaran
