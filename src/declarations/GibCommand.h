#pragma once

// "GIBEBeyanname": the e-declaration command of the command file.
#include <functional>

namespace telvaran {

class CommandContext;
class Identity;
class TDataModuleCommonTelvaran;
class TGibKeys;

// Runs the operation of the section's "Islem": "0" and "2" on the worker alone, "1", "3" and "9"
// behind the wait window ("3" after the selection of declarations), "8" opens the file manager
// with the keys; "0" then offers the copy to the preparation program.
void CmdGIBEBeyanname(CommandContext& context);

// The file manager's download: the worker with the keys handed over in memory (operation "8"),
// behind the wait window.
void RunGibDownload(const Identity& identity, const TGibKeys& Keys);

// Opens the file manager filled with the keys of operation "8"; empty while the file manager is
// not in this build (the command says so).
std::function<void(const TGibKeys& Keys)>& GibFileManagerHook();

} // namespace telvaran
