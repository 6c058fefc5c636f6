#pragma once

namespace telvaran {

// The tray program's entry: single instance, data modules, first-run steps, the hidden main
// window and the message loop. Returns the process exit code.
int RunTelvaran(int argc, char** argv);

} // namespace telvaran
