#include "framework/ui/WindowNotify.h"

#include <QApplication>
#include <QWidget>

#include <canberra.h>

namespace telvaran {

namespace {

// One sound context for the program; opened on first use and kept (libcanberra's contexts are
// thread-safe and play without blocking).
ca_context* soundContext() {
    static ca_context* context = [] {
        ca_context* created = nullptr;
        if (ca_context_create(&created) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(created, CA_PROP_APPLICATION_NAME, "Telvaran", CA_PROP_APPLICATION_ID,
                                "telvaran", nullptr);
        if (ca_context_open(created) != CA_SUCCESS) {
            ca_context_destroy(created);
            return static_cast<ca_context*>(nullptr);
        }
        return created;
    }();
    return context;
}

} // namespace

void FlashWindowNotify(QWidget* Window, int Count) {
    if (!Window)
        return;
    // A flash of the caption lasts about a second; the desktop shows the hint, not a blinking frame.
    QApplication::alert(Window->window(), Count <= 0 ? 0 : Count * 1000);
}

void PlayNotificationSound() {
    ca_context* context = soundContext();
    const bool played = context && ca_context_play(context, 0, CA_PROP_EVENT_ID, "message-new-instant",
                                                   CA_PROP_EVENT_DESCRIPTION, "Yeni ileti", nullptr) == CA_SUCCESS;
    if (!played)
        QApplication::beep();
}

} // namespace telvaran
