#pragma once

#include <QString>

#include <string>

namespace telvaran {

// A page on a government site whose host is a setting of Telvaran.Conf ("Web" section). The host
// may carry its scheme ("http://127.0.0.1:8080"); without one it is reached over https. Empty when
// the host is not set.
QString SiteAddress(const std::string& Host, const QString& Path);

} // namespace telvaran
