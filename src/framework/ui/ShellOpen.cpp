#include "framework/ui/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace telvaran {

bool ShellOpen(const QString& File, const QString& /*Parameters*/) {
    if (File.isEmpty())
        return false;
    // A scheme of two letters or more is an address ("https:", "mailto:"); anything else is a path.
    const QUrl address(File);
    const bool isAddress = address.isValid() && address.scheme().size() > 1 && !QFileInfo::exists(File);
    return QDesktopServices::openUrl(isAddress ? address
                                               : QUrl::fromLocalFile(QFileInfo(File).absoluteFilePath()));
}

} // namespace telvaran
