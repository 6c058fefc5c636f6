/*
 * Holds the date, backup, autostart and greeting rules used at start; a pinned date reaches
 * WeeklyBackupDue() only through callers that pass it CurrentDate().
 */
#include "core/StartupRules.h"

#include "core/CoreTexts.h"
#include "framework/TurkishText.h"
#include "platform/Registry.h"

namespace telvaran {

namespace {
QDate pinnedDate;
} // namespace

QDate CurrentDate() { return pinnedDate.isValid() ? pinnedDate : QDate::currentDate(); }
void SetCurrentDateForTests(QDate date) { pinnedDate = date; }

// With the 3rd, a Tuesday, recorded, another start that day or on the 4th gives false; the 10th
// gives true.
bool WeeklyBackupDue(QDate lastTuesday, QDate today) {
    return today > lastTuesday && today.dayOfWeek() == Qt::Tuesday;
}

bool CleanRunKey(const QString& programFile) {
    static constexpr const char* runKey = "\\SoftWare\\MicroSoft\\Windows\\CurrentVersion\\Run";
    Registry registry(RegistryRoot::CurrentUser);
    const QString value = QString::fromStdString(registry.readString(runKey, "").value_or(std::string()));
    // An empty programFile must stop here: every string contains the empty one, so another
    // program's entry would be cleared.
    if (value.isEmpty() || programFile.isEmpty() ||
        !TurkishUpperCase(value).contains(TurkishUpperCase(programFile)))
        return false;
    return registry.writeString(runKey, "", "");
}

QString GreetingTitle() {
    return QString::fromUtf16(core_texts::GreetingTitle).replace(u'|', QString::fromUtf16(core_texts::ApplicationTitle));
}

} // namespace telvaran
