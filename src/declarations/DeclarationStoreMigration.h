#pragma once

#include "platform/CodePage.h"

#include <QString>

namespace telvaran {

// Once per installation, when the file manager opens: a store of the older layout is put aside as
// "<root>.Eski" and an empty store begins; the settings file's "RunOnce" key
// "Zent_Beyannameler_ReNamed" records that it was done. Nothing happens while "<root>.Eski" exists
// or the key is not "0". Errors are ignored (the next opening tries again while the key stays "0").
void MigrateDeclarationStore(const QString& StoreRoot, const QString& NativeIniFile,
                             CodePage AnsiCodePage = CodePage::Cp1254);

} // namespace telvaran
