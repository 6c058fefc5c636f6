/*
 * Supplies drive choices for the options dialog and moves its values between the terminal
 * settings, the licence name cache and the logon entry. LoadOptions() and SaveOptions() each open
 * the settings through settingsOf(), which takes the file name and code page from the identity.
 * Both pass the minutes through ClampNewsMinutes(), so an out-of-range number is neither shown nor
 * stored. SelectDrive() finds a stored drive in a list of roots such as BuildDriveLists() makes.
 */
#include "core/OptionsModel.h"

#include "core/CoreHooks.h"
#include "core/Identity.h"
#include "framework/StringConversions.h"
#include "platform/AppDir.h"
#include "platform/Autostart.h"
#include "platform/DriveMap.h"
#include "platform/TerminalSettings.h"
#include "platform/WinPath.h"

#include <QCoreApplication>

#include <algorithm>

namespace telvaran {
namespace {

TerminalSettings settingsOf(const Identity& identity) {
    return TerminalSettings(str(Identity::nativePath(identity.GetTelvaranIniFileName())),
                            identity.context().ansiCodePage);
}

} // namespace

DriveLists BuildDriveLists(const DriveMap& drives) {
    DriveLists lists;
    for (char letter : drives.availableLetters()) {
        // The comparison is by capital letters, so a lower-case letter would be skipped just like
        // A and B.
        if (letter < 'C' || letter > 'Z')
            continue;
        const QString root = QString(QLatin1Char(letter)) + QStringLiteral(":\\");
        if (drives.directoryExists(str(root + QStringLiteral("Zent"))))
            lists.zent << root;
        if (drives.directoryExists(str(root + QStringLiteral("ZentBri"))))
            lists.zentBri << root;
        // No folder is required here: a drive with neither "Zent" nor "ZentBri" is offered for
        // backup only.
        lists.backup << root;
    }
    return lists;
}

int SelectDrive(const QStringList& list, const QString& setting, const QString& fallback) {
    if (list.isEmpty())
        return -1;
    QString value = setting.trimmed();
    if (value.isEmpty())
        value = qstr(WinPath::pathRoot(str(fallback)));
    // "D:\" has three characters and is compared as it stands, while "D:\Backup" is first cut to
    // its root. A bare "D:" is not extended, so it equals no "D:\" entry and ends at index 0.
    if (value.size() > 3)
        value = qstr(WinPath::pathRoot(str(value)));
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const QString& entry) { return entry.compare(value, Qt::CaseInsensitive) == 0; });
    return found == list.end() ? 0 : static_cast<int>(found - list.begin());
}

// For example, 0 becomes 1 and 600 becomes 480.
int ClampNewsMinutes(int minutes) {
    return std::clamp(minutes, MinutesMinimum, MinutesMaximum);
}

OptionsValues LoadOptions(Identity& identity) {
    const TerminalSettings settings = settingsOf(identity);
    OptionsValues values;
    values.startWithOS = settings.startWithOS();
    values.minutes = ClampNewsMinutes(settings.minutes());
    values.sourceDriveZent = qstr(settings.sourceDriveZent());
    values.sourceDriveZentBri = qstr(settings.sourceDriveZentBri());
    values.destinationDrive = qstr(settings.destinationDrive());
    values.description = qstr(settings.description());
    // A number that does not convert gives 0, which leaves the field hidden.
    values.descriptionVisible = identity.GetLicenseNo().toInt() == 1;
    // A hidden field writes back exactly what was stored.
    if (values.descriptionVisible && values.description.isEmpty())
        values.description =
            Hooks().GetLicenseName ? Hooks().GetLicenseName(identity) : identity.GetLicenseName();
    return values;
}

void SaveOptions(Identity& identity, const OptionsValues& values) {
    RegisterAtLogon(values.startWithOS);
    TerminalSettings settings = settingsOf(identity);
    settings.setStartWithOS(values.startWithOS);
    settings.setMinutes(ClampNewsMinutes(values.minutes));
    settings.setSourceDriveZent(str(values.sourceDriveZent));
    settings.setSourceDriveZentBri(str(values.sourceDriveZentBri));
    settings.setDestinationDrive(str(values.destinationDrive));
    settings.setDescription(str(values.description));
    if (values.descriptionVisible || !values.description.isEmpty())
        identity.setLicenseNameCache(values.description);
}

bool RegisterAtLogon(bool start) {
    if (!start)
        return Autostart::remove();
    // applicationFilePath() needs an application object; without one the path stays empty and the
    // program name under AppDir() is registered instead.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return Autostart::create(program.isEmpty() ? AppDir() + "/Telvaran" : str(program));
}

} // namespace telvaran
