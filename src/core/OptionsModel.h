#pragma once

#include <QString>
#include <QStringList>

namespace telvaran {

class DriveMap;
class Identity;

// The choices of the options dialog, without widgets.
struct DriveLists {
    QStringList zent;     // roots "X:\" that hold a "Zent" folder
    QStringList zentBri;  // roots that hold a "ZentBri" folder
    QStringList backup;   // every usable root
};

// Drives C: to Z: of the map whose folder exists.
DriveLists BuildDriveLists(const DriveMap& drives);

// Index of the entry to select for a stored drive setting: the trimmed value, its path root when
// longer than three characters, or `fallback` when empty; the first entry when none matches; -1
// for an empty list.
int SelectDrive(const QStringList& list, const QString& setting, const QString& fallback);

struct OptionsValues {
    bool startWithOS = true;
    int minutes = 180;
    QString sourceDriveZent;
    QString sourceDriveZentBri;
    QString destinationDrive;
    QString description;
    bool descriptionVisible = false;  // only for customer number 1
};

inline constexpr int MinutesMinimum = 1;
inline constexpr int MinutesMaximum = 480;

// "Minutes" as the news timer and the dialog use it: out-of-range stored values fall to the nearest end.
int ClampNewsMinutes(int minutes);

// The stored settings as the dialog shows them first. A visible office name falls back to the
// licence name, customer look-up included (which may wait for the vendor database).
OptionsValues LoadOptions(Identity& identity);

// Writes the settings, the start-at-logon entry and the licence name cache (not from a hidden empty
// office name, which would only erase a name found before); errors are ignored.
void SaveOptions(Identity& identity, const OptionsValues& values);

// Creates or removes the start-at-logon entry for this program.
bool RegisterAtLogon(bool start);

} // namespace telvaran
