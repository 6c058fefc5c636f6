#pragma once

#include "core/BackupPlan.h"

#include <QDate>
#include <QString>

namespace telvaran {

class TDataModuleCommonTelvaran;

// The folder backups: each adds its source folder to this month's archive in its archive folder,
// asking first and waiting behind the wait window while a worker writes the archive. Each marks
// itself running for the time of the call; a second start meanwhile does nothing. Main thread.
// True when the archive was written (the completion message was shown).
bool CmdZIPZent(TDataModuleCommonTelvaran& module);
bool CmdZIPZentBri(TDataModuleCommonTelvaran& module);
bool CmdZIPZentBriSQL(TDataModuleCommonTelvaran& module);
bool RunBackup(TDataModuleCommonTelvaran& module, BackupKind kind);

// What the worker of one backup needs, worked out on the main thread: the folders in Windows
// form for the messages and in native form for the file system (empty when the drive is not
// mapped).
struct BackupJobData {
    QString sourceFolder;
    QString archiveFolder;
    QString nativeSourceFolder;
    QString nativeArchiveFolder;
    QString archiveName; // this month's, e.g. "2018.03.Zent.ZIP"
    bool succeeded = false;
};

BackupJobData MakeBackupJobData(const Identity& identity, BackupKind kind, QDate today);

// The worker's part: checks the folders (error balloons), makes the archive folder and adds the
// source tree to the archive, reporting progress to the wait window. Any thread; sets succeeded.
void BackupJob(BackupJobData& data);

// Makes the tray menu, the Tuesday rule and the command file run the backups of this module.
void InstallBackups(TDataModuleCommonTelvaran& module);

} // namespace telvaran
