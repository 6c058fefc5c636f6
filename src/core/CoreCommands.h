#pragma once

#include "core/CallMode.h"

#include <QString>
#include <functional>

namespace telvaran {

class CommandContext;

// Windows of later modules that the core's commands open with arguments the tray menu does not
// pass. An empty hook means the window is not in this build: the command reports that instead.
struct CommandWindowHooks {
    // The update window for one program (RunUpdates): call mode, module code, force.
    std::function<void(TCallMode CallMode, const QString& ModuleCode, bool Force)> RunUpdates;
    // The remote-assistance window with all texts empty; a modal one returns when it is closed.
    std::function<void(bool Modal)> OpenRemoteAssistance;
};

CommandWindowHooks& CommandHooks();

// The core's own command handlers.
void CmdRegister(CommandContext& context);         // "Kur"
void CmdUnRegister(CommandContext& context);       // "Kaldir"
void CmdUpDates(CommandContext& context);          // "Haberler"
void CmdDownLoads(CommandContext& context);        // "Guncelle"
void CmdRemoteAssistance(CommandContext& context); // "UzaktanYardim"
void CmdIEVersion(CommandContext& context);        // "IESurumu"
void CmdZIPZent(CommandContext& context);          // "ArsivleZent"
void CmdZIPZentBri(CommandContext& context);       // "ArsivleZentBri"
void CmdZIPZentBriSQL(CommandContext& context);    // "ArsivleZentBriSQL"

// Registers the handlers above; with `replace` false, only those not registered yet.
void RegisterCoreCommands(bool replace);

} // namespace telvaran
