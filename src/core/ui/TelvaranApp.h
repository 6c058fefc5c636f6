#pragma once

#include <functional>

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the subsystems (command handlers, tray windows, vendor link) to the core once the
// application's data module exists; the program's main() knows them, the core does not.
using InstallSubsystems = std::function<void(TDataModuleCommonTelvaran&)>;

// The tray program's entry: single instance, data modules, first-run steps, the hidden main
// window and the message loop. Returns the process exit code.
int RunTelvaran(int argc, char** argv, const InstallSubsystems& installSubsystems = {});

} // namespace telvaran
