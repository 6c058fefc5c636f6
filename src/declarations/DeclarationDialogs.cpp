#include "declarations/DeclarationDialogs.h"

#include "framework/StringConversions.h"
#include "platform/DriveMap.h"

#include <QDir>
#include <QFileInfo>

namespace telvaran {

TDeclarationDialogs& DeclarationDialogs() {
    static TDeclarationDialogs dialogs;
    return dialogs;
}

QStringList BdpDrives() {
    // The drive map's drives stand for the fixed and network drives: each is a folder of this machine.
    const DriveMap& map = DriveMap::active();
    QStringList drives;
    for (const char letter : map.availableLetters()) {
        const auto folder = map.folder(letter);
        if (folder && QFileInfo(QDir(qstr(*folder)).filePath(QStringLiteral("EByn"))).isDir())
            drives << QString(QChar::fromLatin1(letter)) + QStringLiteral(":\\");
    }
    return drives;
}

} // namespace telvaran
