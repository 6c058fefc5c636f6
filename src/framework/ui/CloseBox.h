#pragma once

class QWidget;

namespace telvaran {

// Greys (or restores) a shown window's close box, the window's Close command, without hiding the
// window: changing its flags the usual way re-creates it, which would end a modal dialog's exec().
// What the window does with a close request meanwhile is still its own closeEvent's business.
void SetCloseBoxEnabled(QWidget* Window, bool On);
bool CloseBoxEnabled(const QWidget* Window);

} // namespace telvaran
