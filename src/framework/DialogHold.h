#pragma once

// TELVARAN_DIALOGS=hold: message dialogs and the first-run options show nothing and stay unanswered
// until the process receives SIGUSR1; from then on they answer as with "default". Scripts and tests use
// it to keep the program at a question while they act (hand a request over, end the program); a held
// message dialog is logged with the answer "Held" when it starts waiting.

namespace telvaran {

// Installs the SIGUSR1 handler. Call once, early, in the program's main (before anything can send it).
void InstallDialogRelease();

// The mode is "hold" (whether or not released yet).
bool DialogsHeldMode();
// SIGUSR1 has arrived.
bool DialogsReleased();

// Runs a nested event loop until SIGUSR1 has arrived (at once when it already has) or the program
// starts closing. Main thread.
void WaitForDialogRelease();

} // namespace telvaran
