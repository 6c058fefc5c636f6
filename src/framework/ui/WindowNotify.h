#pragma once

class QWidget;

namespace telvaran {

// Asks the desktop to draw attention to the window (its urgency hint) for Count flashes of about a
// second each; with 0 until the window is activated. Nothing happens for an active window.
void FlashWindowNotify(QWidget* Window, int Count);

// Plays the desktop's "new message" sound without waiting for it (through the sound theme); a
// plain beep where no sound can be played.
void PlayNotificationSound();

} // namespace telvaran
