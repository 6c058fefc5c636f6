#include "vendorlink/ChatTransfers.h"

#include "framework/StringConversions.h"
#include "framework/TurkishText.h"
#include "framework/Utils.h"
#include "platform/AppDir.h"
#include "platform/PrivateFiles.h"
#include "vendorlink/TransferServers.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace telvaran {

namespace {

constexpr QChar kUpload = u'0';
constexpr QChar kDownload = u'1';
// How long a chat going away waits for its worker before leaving it to end on its own.
constexpr int kStopWaitMs = 5000;

QString Filled(const char16_t* Text, const QString& Value) {
    QString result = text(Text);
    return result.replace(result.indexOf(u'|'), 1, Value);
}

// The text the listing and the local file are compared by: to the second, in local time.
QString TimeText(const QDateTime& Time) {
    return Time.toLocalTime().toString(GetDateTimeFormat(false));
}

// A sender's folder on the server: only a GUID, so a name from outside cannot lead elsewhere.
bool IsGuidFolder(const QString& Folder) {
    return Folder.startsWith(u'{') && !QUuid::fromString(Folder).isNull();
}

const FtpEntry* FindFile(const std::vector<FtpEntry>& Listing, const std::string& Name) {
    auto it = std::find_if(Listing.begin(), Listing.end(),
                           [&](const FtpEntry& Entry) { return Entry.Name == Name && !Entry.IsFolder; });
    return it == Listing.end() ? nullptr : &*it;
}

} // namespace

FtpSettings ChatTransferServer(const InstallConfig& Config) {
    FtpSettings settings = TransferServer(Config);
    settings.Active = true;
    return settings;
}

QString ChatDownloadsFolder() {
    return QDir(qstr(AppDir())).filePath(QStringLiteral("DownLoads"));
}

QString ChatStoredName(const QString& PathOrName) {
    QString name = PathOrName;
    const qsizetype cut = std::max({name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'), name.lastIndexOf(u':')});
    if (cut >= 0)
        name = name.mid(cut + 1);
    name = TurkishToAscii(name);
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    for (const QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127)
            return {};
    return name;
}

ChatTransfers::ChatTransfers(QString AssistGuid, QString InstallationGuid, FtpSettings Settings,
                             QString DownloadsFolder, QObject* Parent)
    : QObject(Parent), fAssistGuid(std::move(AssistGuid)), fInstallationGuid(std::move(InstallationGuid)),
      fSettings(std::move(Settings)), fDownloadsFolder(std::move(DownloadsFolder)),
      fState(std::make_shared<ChatTransferState>()) {}

ChatTransfers::~ChatTransfers() {
    fState->Closing = true;
    if (ThreadGetPutFiles) {
        ThreadGetPutFiles->MarkTerminated();
        // The transfer polls the stop every few milliseconds; a worker stuck anyway (a silent peer
        // while it tidies up) ends on its own and frees itself, holding only the shared state.
        ThreadGetPutFiles->wait(QDeadlineTimer(kStopWaitMs));
    }
}

void ChatTransfers::QueueUpload(const QString& LocalPath) {
    std::lock_guard lock(fState->Lock);
    fState->FileList.append(kUpload + LocalPath);
}

void ChatTransfers::QueueDownload(const QString& FileName) {
    std::lock_guard lock(fState->Lock);
    fState->FileList.append(kDownload + FileName);
}

void ChatTransfers::GetPutFiles() {
    {
        std::lock_guard lock(fState->Lock);
        if (fState->WorkerActive || fState->FileList.isEmpty() || fState->Closing)
            return;
        fState->WorkerActive = true;
        fState->Aborted = false;
    }
    auto* worker = new TThreadGetPutFiles({fAssistGuid, fInstallationGuid, fSettings, fDownloadsFolder}, fState);
    connect(worker, &TThreadGetPutFiles::ProgressShown, this, &ChatTransfers::ProgressShown);
    connect(worker, &TThreadGetPutFiles::ProgressChanged, this, &ChatTransfers::ProgressChanged);
    connect(worker, &TThreadGetPutFiles::ProgressHidden, this, &ChatTransfers::ProgressHidden);
    connect(worker, &TThreadGetPutFiles::Uploaded, this, &ChatTransfers::Uploaded);
    connect(worker, &TThreadGetPutFiles::Downloaded, this, &ChatTransfers::Downloaded);
    connect(worker, &TThreadGetPutFiles::SendFileToAssist, this, &ChatTransfers::SendFileToAssist);
    connect(worker, &TThreadGetPutFiles::TransferFailed, this, &ChatTransfers::TransferFailed);
    connect(worker, &TThreadGetPutFiles::Ended, this, &ChatTransfers::WorkerEnded);
    ThreadGetPutFiles = worker;
    worker->start();
}

void ChatTransfers::Abort() {
    if (Running())
        fState->Aborted = true;
}

bool ChatTransfers::Running() const {
    std::lock_guard lock(fState->Lock);
    return fState->WorkerActive;
}

QStringList ChatTransfers::FileList() const {
    std::lock_guard lock(fState->Lock);
    return fState->FileList;
}

void ChatTransfers::WorkerEnded() {
    // A worker that ended after a newer one took over says nothing: the newer one reports its end.
    if (!Running())
        emit Finished();
}

TThreadGetPutFiles::TThreadGetPutFiles(Setup Work, std::shared_ptr<ChatTransferState> State)
    : TThreadEx({}), fWork(std::move(Work)), fState(std::move(State)) {
    setObjectName(QStringLiteral("TThreadGetPutFiles"));
}

bool TThreadGetPutFiles::Stopping() const {
    return fState->Closing || IsTerminated();
}

void TThreadGetPutFiles::Execute() {
    FtpClient ftp(fWork.Settings);
    ftp.setAbortCheck([this] {
        return (fInTransfer && fState->Aborted) || (!fCleaningUp && Stopping());
    });
    ftp.setProgress([this](int64_t Done, int64_t) { OnProgress(Done); });

    if (!Stopping() && !ftp.connect()) {
        // The queue stays; the next start works it off.
        if (!Stopping())
            emit TransferFailed(text(vendorlink_texts::ChatTransferNoServer));
        std::lock_guard lock(fState->Lock);
        fState->WorkerActive = false;
        emit ProgressHidden();
        emit Ended();
        return;
    }
    QString entry;
    while (NextEntry(entry)) {
        const QString target = entry.mid(1);
        const Outcome outcome = entry.front() == kUpload ? Upload(ftp, target) : Download(ftp, target);
        DropEntry();
        fState->Aborted = false;
        // A failure that took the server away leaves the rest of the queue for the next start.
        if (outcome == Outcome::Failed && !Stopping() && !ftp.connect()) {
            emit TransferFailed(text(vendorlink_texts::ChatTransferNoServer));
            std::lock_guard lock(fState->Lock);
            fState->WorkerActive = false;
            emit ProgressHidden();
            break;
        }
    }
    ftp.disconnect();
    emit Ended();
}

// The first entry, left in the queue until it is dealt with. With none left (or the chat going
// away) the worker gives up the queue under the lock, so an entry added now starts a new worker.
bool TThreadGetPutFiles::NextEntry(QString& Entry) {
    std::lock_guard lock(fState->Lock);
    if (!fState->WorkerActive)
        return false;
    while (!fState->FileList.isEmpty() && fState->FileList.front().isEmpty())
        fState->FileList.removeFirst();
    if (fState->FileList.isEmpty() || Stopping()) {
        // Hidden before the queue is given up: a newer worker's panel comes after this.
        emit ProgressHidden();
        fState->WorkerActive = false;
        return false;
    }
    Entry = fState->FileList.front();
    return true;
}

void TThreadGetPutFiles::DropEntry() {
    std::lock_guard lock(fState->Lock);
    if (!fState->FileList.isEmpty())
        fState->FileList.removeFirst();
}

// The sender's folder under the login folder, listed; created when missing if Create, else an
// empty listing. Nothing when the server fails.
std::optional<std::vector<FtpEntry>> TThreadGetPutFiles::EnterFolder(FtpClient& Ftp, const QString& Folder,
                                                                     bool Create) {
    const std::string folder = str(Folder);
    auto root = Ftp.list("");
    if (!root)
        return std::nullopt;
    const bool exists = std::any_of(root->begin(), root->end(), [&](const FtpEntry& Entry) {
        return Entry.Name == folder;
    });
    if (!exists) {
        if (!Create)
            return std::vector<FtpEntry>{};
        if (!Ftp.makeFolder(folder))
            return std::nullopt;
    }
    return Ftp.list(folder);
}

bool TThreadGetPutFiles::Transfer(FtpClient& Ftp, qint64 Max, const QString& Text,
                                  const std::function<bool()>& Run) {
    fMax = Max;
    fShown = -1;
    fState->Working = true;
    emit ProgressShown(Max, Text);
    fInTransfer = true;
    const bool ok = Run();
    fInTransfer = false;
    fState->Working = false;
    if (ok)
        OnProgress(Max);
    return ok && !Ftp.aborted();
}

// Every few hundredth of the whole, so that a fast transfer does not flood the main thread.
void TThreadGetPutFiles::OnProgress(int64_t Done) {
    const qint64 step = std::max<qint64>(1, fMax / 200);
    if (Done == fShown || (Done < fMax && fShown >= 0 && Done - fShown < step))
        return;
    fShown = Done;
    emit ProgressChanged(Done);
}

TThreadGetPutFiles::Outcome TThreadGetPutFiles::Upload(FtpClient& Ftp, const QString& LocalPath) {
    const QFileInfo local(LocalPath);
    const QString stored = ChatStoredName(local.fileName());
    if (stored.isEmpty()) {
        emit TransferFailed(Filled(vendorlink_texts::ChatFileNameRefused, LocalPath));
        return Outcome::Done;
    }
    if (!local.isFile() || !local.isReadable()) {
        emit TransferFailed(Filled(vendorlink_texts::ChatFileNotFound, LocalPath));
        return Outcome::Done;
    }
    if (!IsGuidFolder(fWork.InstallationGuid)) {
        emit TransferFailed(Filled(vendorlink_texts::ChatUploadFailed, local.fileName()));
        return Outcome::Done;
    }
    auto listing = EnterFolder(Ftp, fWork.InstallationGuid, true);
    if (!listing) {
        emit TransferFailed(Filled(vendorlink_texts::ChatUploadFailed, local.fileName()));
        return Outcome::Failed;
    }
    const std::string path = str(fWork.InstallationGuid + u'/' + stored);
    const QDateTime localTime = local.lastModified();
    bool same = false;
    if (const FtpEntry* there = FindFile(*listing, str(stored))) {
        const int64_t size = there->Size >= 0 ? there->Size : Ftp.fileSize(path).value_or(-1);
        const auto time = there->Modified ? there->Modified : Ftp.fileTime(path);
        same = size == local.size() && time &&
               TimeText(QDateTime::fromSecsSinceEpoch(*time, Qt::UTC)) == TimeText(localTime);
    }
    if (!same) {
        const bool ok = Transfer(Ftp, local.size(), stored, [&] { return Ftp.upload(str(LocalPath), path); });
        if (!ok) {
            // What arrived of it is no file for the assistant.
            const bool aborted = Ftp.aborted();
            fCleaningUp = true;
            Ftp.remove(path);
            fCleaningUp = false;
            if (aborted)
                return Outcome::Aborted;
            emit TransferFailed(Filled(vendorlink_texts::ChatUploadFailed, local.fileName()));
            return Outcome::Failed;
        }
        // A server without MFMT keeps its own time: the file is sent again next time, nothing worse.
        Ftp.setFileTime(path, localTime.toSecsSinceEpoch());
    }
    emit SendFileToAssist(stored);
    emit Uploaded(LocalPath);
    return Outcome::Done;
}

TThreadGetPutFiles::Outcome TThreadGetPutFiles::Download(FtpClient& Ftp, const QString& FileName) {
    const QString stored = ChatStoredName(FileName);
    if (stored.isEmpty()) {
        emit TransferFailed(Filled(vendorlink_texts::ChatFileNameRefused, FileName));
        return Outcome::Done;
    }
    // Nothing of another sender's folder is listed: the file is not there.
    if (!IsGuidFolder(fWork.AssistGuid))
        return Outcome::Done;
    auto listing = EnterFolder(Ftp, fWork.AssistGuid, false);
    if (!listing) {
        emit TransferFailed(Filled(vendorlink_texts::ChatDownloadFailed, stored));
        return Outcome::Failed;
    }
    const FtpEntry* there = FindFile(*listing, str(stored));
    if (!there)
        return Outcome::Done;
    const std::string path = str(fWork.AssistGuid + u'/' + stored);
    const int64_t size = there->Size >= 0 ? there->Size : Ftp.fileSize(path).value_or(0);

    // Only this user decides what lies in the folder, and the file lands directly in it.
    const QString folder = QDir::cleanPath(fWork.DownloadsFolder);
    const QString target = QDir(folder).filePath(stored);
    if (!makePrivateFolder(str(folder)) || QFileInfo(target).absolutePath() != QFileInfo(folder).absoluteFilePath()) {
        emit TransferFailed(Filled(vendorlink_texts::ChatDownloadsFolderRefused, folder));
        return Outcome::Done;
    }
    // Into a private side file renamed over the target: an aborted or failed download leaves
    // nothing behind, and a link at the name is replaced, never written through.
    const bool ok = Transfer(Ftp, size, stored, [&] { return Ftp.download(path, str(target), 0, true); });
    if (!ok) {
        if (Ftp.aborted())
            return Outcome::Aborted;
        emit TransferFailed(Filled(vendorlink_texts::ChatDownloadFailed, stored));
        return Outcome::Failed;
    }
    emit Downloaded(target);
    return Outcome::Done;
}

} // namespace telvaran
