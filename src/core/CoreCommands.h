#pragma once

namespace telvaran {

class CommandContext;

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
