/*
 * Fetches one declaration or accrual and files it in the store. DownloadDocument leaves the work
 * to Store, which plans the path, skips a document already held with the same upload time, fetches
 * it, checks that it is a PDF and only then settles the version and writes. The path comes back
 * through a reference, so the wait window can show it for failures too.
 */
#include "declarations/DocumentDownload.h"

#include "core/Dispatcher.h"
#include "declarations/DownloadList.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "framework/WaitWindow.h"
#include "govsites/DocumentFetch.h"
#include "govsites/GovSitesTexts.h"
#include "mail/DataModuleStores.h"

#include <QDir>
#include <QFileInfo>

namespace telvaran {

namespace {

void Report(const char16_t* Pattern, const QString& Path) {
    ShowCommandError(FillPlaceholders(text(Pattern), {QDir::toNativeSeparators(Path)}));
}

// Whether the document is stored already, under its name or as one of its versions (the name with
// a "*" before its first "."): a version is never fetched again, nor written over another one.
bool StoredAnyVersionWithTime(const QString& Planned, const QDateTime& Time) {
    // A free planned name ends the search without listing the folder; suffixed versions count only
    // while the plain name is taken.
    if (!QFileInfo::exists(Planned))
        return false;
    const QFileInfo planned(Planned);
    const QString name = planned.fileName();
    const qsizetype dot = name.indexOf(u'.');
    // "A_1.pdf" becomes "A_1*.pdf", which matches the plain name as well, since "*" also stands
    // for nothing. The upload time then decides.
    const QString pattern = dot < 0 ? QString(name + u'*') : QString(name.left(dot) + u'*' + name.mid(dot));
    const QFileInfoList family = QDir(planned.path()).entryInfoList({pattern}, QDir::Files | QDir::CaseSensitive);
    for (const QFileInfo& file : family)
        if (StoredWithTime(file.filePath(), Time))
            return true;
    return false;
}

TDocumentOutcome Store(const TDocumentRun& Run, const TDownLoadItem& Item, const QString& Kind, QString& Path) {
    QString folderError;
    Path = MakeDocumentFileName(Run.StoreRoot, Run.UserCode, Item, Kind, &folderError);
    if (Path.isEmpty()) {
        Report(govsites_texts::FolderNotMade, folderError);
        return TDocumentOutcome::Failed;
    }
    const QDateTime uploaded = UploadTime(Item);
    // Without a valid upload time nothing can be compared, so the document is fetched.
    if (uploaded.isValid() && StoredAnyVersionWithTime(Path, uploaded))
        return TDocumentOutcome::Skipped;

    const TDocumentFetchResult answer =
        Run.Fetch->Get(DocumentAddress(Run.Host, Run.Token, Item, Kind, Run.Archive), Run.Cancelled);
    // Asked before Ok, so that a cancel does not raise the download error.
    if (answer.Cancelled)
        return TDocumentOutcome::Cancelled;
    if (!answer.Ok) {
        Report(govsites_texts::NotDownloaded, Path);
        return TDocumentOutcome::Failed;
    }
    if (!LooksLikePdf(answer.Body)) {
        Report(govsites_texts::NotPdf, Path);
        return TDocumentOutcome::NotPdf;
    }
    // Versions are sorted out only now: a failed fetch leaves the stored files as they were.
    if (QFileInfo::exists(Path)) {
        const QString planned = Path;
        Path = ResolveDocumentVersion(planned, uploaded);
        if (Path.isEmpty()) {
            // The planned path is restored because an empty one would leave the message, and later
            // the wait window, without a name.
            Path = planned;
            Report(govsites_texts::NotWritten, Path);
            return TDocumentOutcome::Failed;
        }
    }
    if (!WriteDocumentAtomically(Path, answer.Body, uploaded)) {
        Report(govsites_texts::NotWritten, Path);
        return TDocumentOutcome::Failed;
    }
    return TDocumentOutcome::Written;
}

} // namespace

TDocumentOutcome DownloadDocument(const TDocumentRun& Run, const TDownLoadItem& Item, const QString& Kind) {
    QString path;
    const TDocumentOutcome outcome = Store(Run, Item, Kind, path);
    if (outcome == TDocumentOutcome::Cancelled)
        return outcome;
    if (!path.isEmpty())
        SetWaitInformation(QDir::toNativeSeparators(path));
    // Runs after skips and failures too: the taxpayer is known from the list row, whatever became
    // of the document.
    if (Run.Stores)
        Run.Stores->ClientDataSetFirmsInsert(Item.FileTaxNo, Item.FileFirmName);
    return outcome;
}

} // namespace telvaran
