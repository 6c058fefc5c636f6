#pragma once

class QMenu;
class QTextEdit;

namespace telvaran {

// The edit pop-up menu of a text editor in Turkish ("&Geri Al" … "&Tümünü Seç"), each entry enabled
// as the editor's state allows; a read-only editor offers only copying and selecting.
QMenu* CreateEditMenu(QTextEdit* Editor);
// Replaces the editor's own context menu with that menu.
void AttachEditMenu(QTextEdit* Editor);

} // namespace telvaran
