#pragma once

#include <QUuid>

#include <chrono>

namespace telvaran {

// The installation identifier of this workstation: value "GUId" of the current user's key
// "\SoftWare\Telvaran". Created and stored in braced form at the first start; a value that does
// not parse is replaced. Never null: when the hive cannot be written, a fresh id serves this run
// and is written as soon as the hive can be (retried every `retry` while the event loop runs, and
// on the next call).
QUuid LoadOrCreateInstallationId(std::chrono::milliseconds retry = std::chrono::minutes(1));

// Writes the id that is still waiting for the hive; true when none waits any more. An id that
// another copy has stored meanwhile is kept, not overwritten.
bool StorePendingInstallationId();

} // namespace telvaran
