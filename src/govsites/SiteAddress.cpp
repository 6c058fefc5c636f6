/*
 * Builds a page address by trimming the host, completing its scheme and cutting its trailing
 * slashes before the path is joined on.
 */
#include "govsites/SiteAddress.h"

#include "framework/StringConversions.h"

namespace telvaran {

QString SiteAddress(const std::string& Host, const QString& Path) {
    QString host = qstr(Host).trimmed();
    if (host.isEmpty())
        return {};
    if (!host.contains(u"://"))
        host.prepend(u"https://");
    while (host.endsWith(u'/'))
        host.chop(1);
    if (!Path.isEmpty() && !Path.startsWith(u'/'))
        host += u'/';
    return host + Path;
}

} // namespace telvaran
