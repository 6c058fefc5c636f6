#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace telvaran {

class Identity;
class TDataModuleDataBaseTelvaran;

// Running time as its non-zero parts, largest first: years of 31557600 s, months of 2592000 s,
// days, hours, minutes and seconds, e.g. "1 Gün, 1 Saat, 1 Dakika, 1 Saniye"; empty for 0.
QString RunningTimeText(std::int64_t seconds);

// Bytes with thousands separators and no decimals ("1.234.567").
QString MemoryText(std::uint64_t bytes);

// When the program started: taken when the vendor link attaches, early in start-up.
QDateTime ProgramStartTime();
void SetProgramStartTime(const QDateTime& when);

// The rows of the about box's "Sistem" and "Kullanıcı" categories.
struct TAboutFacts {
    QString IPAddress, IEVersion, TerminalNo, TerminalName, WorkPath, RunningTime, Memory;
    QString TeamViewerNo, LicenseNo, ReSeller;
};
TAboutFacts CollectAboutFacts(Identity& identity, TDataModuleDataBaseTelvaran& database,
                              const QDateTime& now);

} // namespace telvaran
