/*
 * Keeps the kinds of backup in a constant table and works out, for one of them, where its files
 * come from, where its monthly archives go and when it was last made. The folders come from the
 * Identity passed in. archiveName and newestArchive share one naming scheme and must change
 * together. lastBackupTime builds on newestArchive, and its result suits BackupMenuCaption, which
 * shows a fixed text when there is no time.
 */
#include "core/BackupPlan.h"

#include "core/Identity.h"
#include "core/CoreTexts.h"
#include "framework/Utils.h"

#include <QDir>
#include <QFileInfo>

namespace telvaran {
namespace {

// The rows must stay in the numeric order of BackupKind, since backupPlan uses the kind as an
// index without a range check.
const BackupPlan plans[] = {
    {BackupKind::Zent, "ArsivleZent", "CmdZIPZent", "Zent", core_texts::BackupWaitZent},
    {BackupKind::ZentBri, "ArsivleZentBri", "CmdZIPZentBri", "ZentBri", core_texts::BackupWaitZentBri},
    {BackupKind::ZentBriSQL, "ArsivleZentBriSQL", "CmdZIPZentBriSQL", "WinBrimsel", core_texts::BackupWaitZentBriSQL},
};

} // namespace

const BackupPlan& backupPlan(BackupKind kind) { return plans[static_cast<int>(kind)]; }

QString BackupPlan::sourceFolder(const Identity& identity) const {
    switch (kind) {
    case BackupKind::Zent:
        return identity.GetSrcPathZent();
    case BackupKind::ZentBri:
        return identity.GetSrcPathZentBri();
    case BackupKind::ZentBriSQL:
        return identity.GetSrcPathZentBriSQL();
    }
    return {};
}

QString BackupPlan::archiveFolder(const Identity& identity) const {
    const QString destination = identity.GetDstPath();
    if (destination.isEmpty())
        return {};
    return Identity::joinPath(destination, QLatin1String(folderName));
}

// With a folderName of Zent, March 2024 gives 2024.03.Zent.ZIP. The year first and a two-digit
// month make text order the same as date order, which newestArchive relies on.
QString BackupPlan::archiveName(QDate month) const {
    return month.toString(QStringLiteral("yyyy.MM.")) + QLatin1String(folderName) + QStringLiteral(".ZIP");
}

QString BackupPlan::newestArchive(const Identity& identity) const {
    const QString folder = Identity::nativePath(archiveFolder(identity));
    // An empty path must stop here, because QDir would take it as the working directory and list
    // that.
    if (folder.isEmpty())
        return {};
    const QString suffix = u'.' + QLatin1String(folderName) + QStringLiteral(".ZIP");
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            names << name;
    if (names.isEmpty())
        return {};
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return QDir(folder).filePath(names.last());
}

std::optional<QDateTime> BackupPlan::lastBackupTime(const Identity& identity) const {
    const QString archive = newestArchive(identity);
    if (archive.isEmpty())
        return std::nullopt;
    // The name decides which archive is the newest, but the time shown is that file's last
    // modification.
    return QFileInfo(archive).lastModified();
}

QString BackupMenuCaption(const QString& baseCaption, const std::optional<QDateTime>& lastBackup) {
    const QString date = lastBackup ? lastBackup->toString(GetDateTimeFormat(false))
                                    : QString::fromUtf16(core_texts::NotBackedUp);
    return baseCaption + QStringLiteral("\t\t\t(") + QString::fromUtf16(core_texts::LastBackup) + u' ' + date + u')';
}

} // namespace telvaran
