#pragma once

namespace telvaran {

class TFormTelvaran;

// SIGTERM and SIGHUP (the session ending) close the tray window without asking. The signal only
// writes a byte; the window closes from its own event loop. Main thread; the window must outlive
// the watch it gets (the watch is the window's child).
void CloseOnTermination(TFormTelvaran& form);

} // namespace telvaran
