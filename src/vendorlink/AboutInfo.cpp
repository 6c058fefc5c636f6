/*
 * Gathers the values of the about box as ready-made texts. CollectAboutFacts asks the terminal,
 * the identity and the database for them, and passes the running time and the memory figure
 * through RunningTimeText and MemoryText. The running time counts from a start time that the
 * functions here share and that is read and written only under a mutex.
 */
#include "vendorlink/AboutInfo.h"

#include "core/Identity.h"
#include "core/Terminal.h"
#include "framework/StringConversions.h"
#include "platform/AppDir.h"
#include "platform/SystemInfo.h"
#include "vendorlink/CustomerLookup.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QLocale>
#include <QMutex>
#include <QStringList>

namespace telvaran {

namespace {

QMutex gStartLock;
// Set while the program loads, so a start time exists even before SetProgramStartTime replaces it.
QDateTime gStart = QDateTime::currentDateTime();

} // namespace

QString RunningTimeText(std::int64_t seconds) {
    struct Unit {
        std::int64_t size;
        const char16_t* name;
    };
    // Must stay in descending order, because each unit divides what the larger ones left over.
    static const Unit units[] = {{31557600, vendorlink_texts::UnitYear}, {2592000, vendorlink_texts::UnitMonth},
                                 {86400, vendorlink_texts::UnitDay},     {3600, vendorlink_texts::UnitHour},
                                 {60, vendorlink_texts::UnitMinute},     {1, vendorlink_texts::UnitSecond}};
    QStringList parts;
    // A clock set back can make the span negative; it then counts as 0 and gives an empty text.
    std::int64_t rest = std::max<std::int64_t>(0, seconds);
    for (const Unit& unit : units) {
        // 7205 seconds give 2 hours with rest 5; the minutes count 0 and are left out, then 5
        // seconds follow.
        const std::int64_t count = rest / unit.size;
        rest %= unit.size;
        if (count > 0)
            parts << QStringLiteral("%1 %2").arg(count).arg(text(unit.name));
    }
    return parts.join(QStringLiteral(", "));
}

QString MemoryText(std::uint64_t bytes) {
    QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    // The default options do not include OmitGroupSeparator, so the thousands stay separated.
    turkish.setNumberOptions(QLocale::DefaultNumberOptions);
    return turkish.toString(qulonglong(bytes));
}

QDateTime ProgramStartTime() {
    QMutexLocker lock(&gStartLock);
    return gStart;
}

void SetProgramStartTime(const QDateTime& when) {
    QMutexLocker lock(&gStartLock);
    gStart = when;
}

TAboutFacts CollectAboutFacts(Identity& identity, TDataModuleDataBaseTelvaran& database,
                              const QDateTime& now) {
    TAboutFacts facts;
    TTerminal& terminal = Terminal();
    facts.IPAddress = terminal.IPAddress();
    facts.IEVersion = terminal.IEVersion();
    facts.TerminalNo = identity.GetTerminalNo(true);
    facts.TerminalName = terminal.ComputerName();
    facts.WorkPath = QString::fromStdString(AppDir());
    facts.RunningTime = RunningTimeText(ProgramStartTime().secsTo(now));
    facts.Memory = MemoryText(GetWorkingSetSize());
    facts.TeamViewerNo = identity.GetTeamViewerId();
    facts.LicenseNo = identity.GetLicenseNo();
    facts.ReSeller = GetReSellerName(identity, database);
    return facts;
}

} // namespace telvaran
