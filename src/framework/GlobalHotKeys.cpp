/*
 * Grabs two key combinations on the X11 root window and turns their presses into Qt signals.
 * Register() opens a separate connection, takes the grabs and watches the socket with a notifier,
 * which calls ReadEvents() from Qt's event loop. Unregister() undoes this and also runs on
 * destruction; a non-null fDisplay marks the registered state.
 */
#include "framework/GlobalHotKeys.h"

#include <QSocketNotifier>

// Xlib last: its macros (None, Bool, Status, ...) must not reach Qt's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace telvaran {
namespace {

Display* display(void* handle) { return static_cast<Display*>(handle); }

// The keys work whatever the state of Caps Lock and Num Lock.
constexpr unsigned int lockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Global because an X error handler receives no user data; Register() clears it before grabbing.
bool grabFailed = false;
// BadAccess means another client already holds a combination. Xlib's default handler would end the
// program instead.
int onGrabError(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess)
        grabFailed = true;
    return 0;
}

} // namespace

GlobalHotKeys::GlobalHotKeys(QObject* parent) : QObject(parent) {}

GlobalHotKeys::~GlobalHotKeys() { Unregister(); }

bool GlobalHotKeys::Register() {
    if (fDisplay)
        return true;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    Display* connection = XOpenDisplay(nullptr);
    if (!connection)
        return false;
    const Window root = DefaultRootWindow(connection);
    fUpKey = XKeysymToKeycode(connection, XK_Up);
    fDownKey = XKeysymToKeycode(connection, XK_Down);
    grabFailed = false;
    const auto previous = XSetErrorHandler(onGrabError);
    // A grab matches its modifiers exactly, so two keys with four lock states need eight grabs.
    for (int key : {fUpKey, fDownKey})
        for (unsigned int locks : lockVariants)
            XGrabKey(connection, key, Mod4Mask | locks, root, False, GrabModeAsync, GrabModeAsync);
    // Grab errors arrive asynchronously; without this round trip they could come after the old
    // handler is back.
    XSync(connection, False);
    XSetErrorHandler(previous);
    // Closing the connection also releases those grabs that did succeed. Keycode 0 means the
    // keyboard has no such key.
    if (grabFailed || fUpKey == 0 || fDownKey == 0) {
        XCloseDisplay(connection);
        return false;
    }
    XSelectInput(connection, root, KeyPressMask);
    fDisplay = connection;
    fNotifier = new QSocketNotifier(ConnectionNumber(connection), QSocketNotifier::Read, this);
    connect(fNotifier, &QSocketNotifier::activated, this, &GlobalHotKeys::ReadEvents);
    return true;
}

void GlobalHotKeys::Unregister() {
    if (!fDisplay)
        return;
    // Goes before the connection, so the notifier never watches a closed socket.
    delete fNotifier;
    fNotifier = nullptr;
    Display* connection = display(fDisplay);
    const Window root = DefaultRootWindow(connection);
    for (int key : {fUpKey, fDownKey})
        for (unsigned int locks : lockVariants)
            XUngrabKey(connection, key, Mod4Mask | locks, root);
    // Wait until the server has released the keys, so whoever grabs them next right after us gets them.
    XSync(connection, False);
    XCloseDisplay(connection);
    fDisplay = nullptr;
}

void GlobalHotKeys::ReadEvents() {
    Display* connection = display(fDisplay);
    // Drains the queue, because events Xlib has already read no longer make the socket readable.
    while (XPending(connection) > 0) {
        XEvent event;
        XNextEvent(connection, &event);
        if (event.type != KeyPress || !(event.xkey.state & Mod4Mask))
            continue;
        if (static_cast<int>(event.xkey.keycode) == fUpKey)
            emit HotKey1();
        else if (static_cast<int>(event.xkey.keycode) == fDownKey)
            emit HotKey2();
    }
}

} // namespace telvaran
