/*
 * Runs the folder backups, from the user's question to the final message. RunBackup, on the main
 * thread, marks the command as running, fills a BackupJobData through MakeBackupJobData, asks for
 * confirmation and hands the data to BackupJob on a worker thread. BackupJob writes only the
 * succeeded flag into that data, and RunBackup reads it once the worker is done. Failures are told
 * by balloons from the worker, success by a message from the main thread.
 */
#include "core/Backups.h"

#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/FolderArchiver.h"
#include "core/Identity.h"
#include "core/RunningCommands.h"
#include "core/CoreTexts.h"
#include "framework/DataModuleCommon.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "framework/Messages.h"
#include "framework/Threads.h"
#include "framework/WaitWindow.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace telvaran {
namespace {

QString fill(const char16_t* pattern, const QStringList& values) {
    return FillPlaceholders(text(pattern), values);
}

void errorBalloon(const QString& message) {
    TDataModuleCommon::instance().ShowBalloonHint(text(core_texts::ErrorTitle), message, 20,
                                                  TBalloonIconType::bitError);
}

bool folderExists(const QString& nativeFolder) {
    return !nativeFolder.isEmpty() && QFileInfo(nativeFolder).isDir();
}

// A read-only medium may already hold the folder; it is as unusable as a missing one.
bool makeWritableFolder(const QString& nativeFolder) {
    if (nativeFolder.isEmpty() || !QDir().mkpath(nativeFolder))
        return false;
    // mkpath also succeeds for a folder that is already there, so it says nothing about write
    // access. Creating a file in a folder takes both the write and the search permission.
    return ::access(QFile::encodeName(nativeFolder).constData(), W_OK | X_OK) == 0;
}

QString skippedList(const QStringList& skipped) {
    // With seven skipped files the balloon names the first five and ends in ", ..."; with five or
    // fewer the list is complete.
    constexpr qsizetype shown = 5;
    QString list = skipped.mid(0, shown).join(QStringLiteral(", "));
    if (skipped.size() > shown)
        list += QStringLiteral(", ...");
    return list;
}

} // namespace

BackupJobData MakeBackupJobData(const Identity& identity, BackupKind kind, QDate today) {
    const BackupPlan& plan = backupPlan(kind);
    BackupJobData data;
    data.sourceFolder = plan.sourceFolder(identity);
    data.archiveFolder = plan.archiveFolder(identity);
    data.nativeSourceFolder =
        data.sourceFolder.isEmpty() ? QString() : Identity::nativePath(data.sourceFolder);
    data.nativeArchiveFolder =
        data.archiveFolder.isEmpty() ? QString() : Identity::nativePath(data.archiveFolder);
    data.archiveName = plan.archiveName(today);
    return data;
}

void BackupJob(BackupJobData& data) {
    // Cleared first, so that each early return below leaves the job marked as not done.
    data.succeeded = false;
    if (!folderExists(data.nativeSourceFolder))
        return errorBalloon(fill(core_texts::BackupSourceMissing, {data.sourceFolder}));
    if (!makeWritableFolder(data.nativeArchiveFolder))
        return errorBalloon(fill(core_texts::BackupTargetMissing, {data.archiveFolder}));

    FolderArchiveOptions options;
    options.progress = [](int percent) {
        SetWaitMax(100);
        SetWaitPosition(percent);
    };
    // The wait window's cancel: CheckPoint holds while the user is asked and is false once the
    // worker is terminated.
    options.cancelled = [] {
        // Outside a TThreadEx worker Current() gives null and the archiving cannot be cancelled.
        TThreadEx* worker = TThreadEx::Current();
        return worker && !worker->CheckPoint();
    };
    const QString archive = QDir(data.nativeArchiveFolder).filePath(data.archiveName);
    const FolderArchiveResult result = ArchiveFolder(archive, data.nativeSourceFolder, options);
    SetWaitMax(-1);

    // The user asked for the cancel, so no balloon follows; succeeded stays false.
    if (result.cancelled)
        return;
    if (!result.ok)
        return errorBalloon(fill(core_texts::BackupArchiveFailed, {archive, result.message}));
    // Skipped files cause only a warning: the archive was written, so the job still counts as
    // succeeded.
    if (!result.skipped.isEmpty())
        TDataModuleCommon::instance().ShowBalloonHint(
            text(core_texts::ErrorTitle),
            fill(core_texts::BackupFilesSkipped,
                 {QString::number(result.skipped.size()), skippedList(result.skipped)}),
            20, TBalloonIconType::bitWarning);
    data.succeeded = true;
}

bool RunBackup(TDataModuleCommonTelvaran& module, BackupKind kind) {
    const BackupPlan& plan = backupPlan(kind);
    // Taken before the question is asked, so a second start is refused even while the first still
    // waits for its answer.
    RunningCommandGuard running(QLatin1String(plan.handler));
    if (!running.acquired())
        return false;

    const Identity& identity = module.identity();
    BackupJobData data = MakeBackupJobData(identity, kind, QDate::currentDate());
    const QString question = fill(core_texts::BackupConfirmTitle, {data.sourceFolder, identity.GetDstPath()});
    if (AskConfirmation(question, text(core_texts::BackupConfirmContent), TTaskButton::tbYes) !=
        TTaskButton::tbYes)
        return false;

    ShowWait(text(core_texts::PleaseWait), text(plan.waitInformation), true);
    // The job holds a reference to the local data, and succeeded is read just below, so this call
    // must not return before the job has ended.
    RunThread([&data] { BackupJob(data); }, true);
    HideWait();

    if (data.succeeded)
        ShowInformation(text(core_texts::BackupDone), QString(), 10);
    return data.succeeded;
}

bool CmdZIPZent(TDataModuleCommonTelvaran& module) {
    return RunBackup(module, BackupKind::Zent);
}
bool CmdZIPZentBri(TDataModuleCommonTelvaran& module) {
    return RunBackup(module, BackupKind::ZentBri);
}
bool CmdZIPZentBriSQL(TDataModuleCommonTelvaran& module) {
    return RunBackup(module, BackupKind::ZentBriSQL);
}

void InstallBackups(TDataModuleCommonTelvaran& module) {
    // The hook keeps a reference to the module, which must outlive it. The result of RunBackup is
    // dropped here.
    Hooks().RunBackup = [&module](BackupKind kind) { RunBackup(module, kind); };
}

} // namespace telvaran
