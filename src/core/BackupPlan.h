#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace telvaran {

class Identity;

enum class BackupKind { Zent, ZentBri, ZentBriSQL };

// What one of the three folder backups copies where. The archives are monthly: a later backup in
// the same month updates that month's archive.
struct BackupPlan {
    BackupKind kind;
    const char* command;      // the command-file word
    const char* handler;      // the running-command name
    const char* folderName;   // archive subfolder and archive name part
    const char16_t* waitInformation;

    QString sourceFolder(const Identity& identity) const;   // Windows form
    QString archiveFolder(const Identity& identity) const;  // Windows form: GetDstPath\<folderName>
    QString archiveName(QDate month) const;                  // "2018.03.Zent.ZIP"
    // Native path of the newest archive (the last name in ascending order); empty when none.
    QString newestArchive(const Identity& identity) const;
    std::optional<QDateTime> lastBackupTime(const Identity& identity) const;
};

const BackupPlan& backupPlan(BackupKind kind);

// The tray caption: the base caption, three tabs, then "(Son Yedekleme: <date>)" with the date
// in the long date-time format, or "Yedeklenmemiş".
QString BackupMenuCaption(const QString& baseCaption, const std::optional<QDateTime>& lastBackup);

} // namespace telvaran
