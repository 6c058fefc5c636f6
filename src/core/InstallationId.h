#pragma once

#include <QUuid>

namespace telvaran {

// The installation identifier of this workstation: value "GUId" of the current user's key
// "\SoftWare\Telvaran". Created and stored in braced form at the first start; a value that does
// not parse is replaced. A null id only when the registry cannot be written.
QUuid LoadOrCreateInstallationId();

} // namespace telvaran
