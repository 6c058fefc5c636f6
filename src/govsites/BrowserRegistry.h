#pragma once

// What the browser's start writes into the user's registry hive first: URL action 2500 (protected
// mode) off in the four security zones, and the compatibility-view list of the government sites'
// domains. The values are written again on every start and never undone; registry failures are
// ignored, the browser starts anyway.

#include <QStringList>

#include <cstdint>
#include <vector>

namespace telvaran {

// The domains of the list: "Web/CompatibilityDomains" of Telvaran.Conf (separated by commas,
// semicolons or blanks), or when that is empty the registrable domains of the revenue
// administration, the social-security institution and the employment agency, in that order.
QStringList CompatibilityDomains();

// The list in its binary form: a 24-byte header, then per domain u32 12, the FILETIME the entry was
// added (fixed stamps a few seconds apart), u32 1, u16 length and the domain in UTF-16LE.
std::vector<std::uint8_t> CompatibilityViewList(const QStringList& Domains);

void PrepareBrowserRegistry();

} // namespace telvaran
