#pragma once

#include <QString>

namespace telvaran {

// The web browser's version as the sibling programs read it: the local machine's registry values
// "svcVersion", else "Version", of "\SoftWare\MicroSoft\Internet Explorer" (set by the installer
// or by tests); when neither exists, the version that the configured browser (or Browser) prints
// for "--version", waiting at most TimeoutMs for it. Empty when none is found.
QString GetIEVersion();
QString GetIEVersion(const QString& Browser, int TimeoutMs = 5000);

} // namespace telvaran
