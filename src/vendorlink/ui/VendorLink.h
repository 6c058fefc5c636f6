#pragma once

class QObject;

namespace telvaran {

class TDataModuleCommonTelvaran;

// Attaches the vendor database link to the program: the database module, the news check on
// Timer1 with its balloon clicks, the licence name's customer look-up, and the release-notes and
// about windows of the tray menu, and the assistance server link.
// Returns the object that owns all of it, a child of the application object; deleting it detaches
// the news (tests do).
QObject* InstallVendorLink(TDataModuleCommonTelvaran& module);

} // namespace telvaran
