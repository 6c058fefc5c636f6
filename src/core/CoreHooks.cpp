/*
 * Opens or queries a tray item's window through the callbacks registered for it; a missing entry
 * or an empty callback yields false.
 */
#include "core/CoreHooks.h"

namespace telvaran {

bool CoreHooks::OpenWindow(TrayItem item) const {
    const auto window = Windows.find(item);
    if (window == Windows.end() || !window->second.Open)
        return false;
    window->second.Open();
    return true;
}

bool CoreHooks::IsWindowOpen(TrayItem item) const {
    const auto window = Windows.find(item);
    return window != Windows.end() && window->second.IsOpen && window->second.IsOpen();
}

CoreHooks& Hooks() {
    // Built on the first call; every caller then shares and changes this one instance.
    static CoreHooks hooks;
    return hooks;
}

} // namespace telvaran
