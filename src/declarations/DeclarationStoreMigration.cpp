#include "declarations/DeclarationStoreMigration.h"

#include "framework/StringConversions.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>

namespace telvaran {

void MigrateDeclarationStore(const QString& StoreRoot, const QString& NativeIniFile, CodePage AnsiCodePage) {
    if (StoreRoot.isEmpty())
        return;
    const QString old = StoreRoot + QStringLiteral(".Eski");
    if (QFileInfo::exists(old))
        return;
    IniFile ini(str(NativeIniFile), AnsiCodePage);
    if (ini.readString("RunOnce", "Zent_Beyannameler_ReNamed", "0") != "0")
        return;
    // A store that could not be put aside is tried again next time, never taken for the new one.
    if (QFileInfo(StoreRoot).isDir() && !QDir().rename(StoreRoot, old))
        return;
    if (QDir().mkpath(StoreRoot) && QFileInfo(StoreRoot).isDir()) {
        ini.writeString("RunOnce", "Zent_Beyannameler_ReNamed", "1");
        ini.save();
    }
}

} // namespace telvaran
