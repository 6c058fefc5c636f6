#include "framework/ui/CloseBox.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

// Xlib last: its macros (None, Bool, Status, ...) must not reach Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace telvaran {
namespace {

constexpr char kFlagsBefore[] = "telvaranFlagsBeforeCloseBox";

// Motif window-manager hints: five longs, the functions in the second. With the "all" bit set
// the bits that follow name what is taken away.
constexpr unsigned long kHintsFunctions = 1UL << 0;
constexpr unsigned long kFunctionAll = 1UL << 0;
constexpr unsigned long kFunctionClose = 1UL << 5;

// Qt leaves every window function to a dialog without minimise or maximise buttons whatever its
// close hint says, so on X11 the close function is taken away in the hints themselves.
void withdrawCloseFunction(QWidget* widget) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (display == nullptr || !widget->windowHandle())
        return;
    const Window window = static_cast<Window>(widget->winId());
    const Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    unsigned long hints[5] = {0, 0, 0, 0, 0};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, hintsAtom, 0, 5, False, hintsAtom, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32)
            for (unsigned long i = 0; i < count && i < 5; ++i)
                hints[i] = reinterpret_cast<unsigned long*>(data)[i];
        XFree(data);
    }
    hints[0] |= kHintsFunctions;
    hints[1] = kFunctionAll | kFunctionClose;
    XChangeProperty(display, window, hintsAtom, hintsAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
}

void applyFlags(QWidget* Window, Qt::WindowFlags Flags) {
    Window->overrideWindowFlags(Flags);
    if (QWindow* handle = Window->windowHandle())
        handle->setFlags(Flags);
}

} // namespace

void SetCloseBoxEnabled(QWidget* Window, bool On) {
    if (Window == nullptr || CloseBoxEnabled(Window) == On)
        return;
    if (On) {
        // The flags it had, so the window manager gives back exactly what it offered before.
        const QVariant before = Window->property(kFlagsBefore);
        Window->setProperty(kFlagsBefore, QVariant());
        applyFlags(Window, before.isValid() ? Qt::WindowFlags::fromInt(before.toInt())
                                            : Window->windowFlags() | Qt::WindowCloseButtonHint);
        return;
    }
    const Qt::WindowFlags before = Window->windowFlags();
    Window->setProperty(kFlagsBefore, before.toInt());
    applyFlags(Window, (before | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint) &
                           ~Qt::WindowCloseButtonHint);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        withdrawCloseFunction(Window);
}

// Qt adds the close hint to every dialog and window that is not customised, so the hint tells.
bool CloseBoxEnabled(const QWidget* Window) {
    return Window != nullptr && Window->windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

} // namespace telvaran
