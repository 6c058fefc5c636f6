/*
 * Prepares declaration files for upload or for copying to a drive, and tidies the package folder
 * afterwards. An upload starts in PrepareSinglePackage or PrepareMultiPackage, where ZipMoveUpdate
 * builds the archive, and ends in CleanUpAfterUpload. The package folder is the state they share:
 * a sent multi-declaration package is renamed to the kept name, and BuildFileList unpacks it once
 * no XML file is left there. The other path needs PrepareBdpRecord first, because SendToBdp and
 * CopyToBdpFolder work from the record it fills. Steps return failures as text, while SendToBdp
 * shows its messages itself.
 */
#include "declarations/DeclarationPackage.h"

#include "core/Dispatcher.h"
#include "core/FolderArchiver.h"
#include "core/Identity.h"
#include "declarations/DeclarationDialogs.h"
#include "declarations/DeclarationFileName.h"
#include "declarations/DeclarationsTexts.h"
#include "framework/FileOps.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "govsites/DeclarationStore.h"
#include "govsites/GovSitesTexts.h"
#include "platform/AtomicFile.h"
#include "platform/DriveMap.h"
#include "platform/PrivateFiles.h"
#include "platform/TerminalSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <utime.h>
#include <zip.h>

namespace telvaran {

namespace {

// A kept package is ours and holds declarations of a few kilobytes each; far past that it is not ours.
constexpr zip_uint64_t kMaxKeptEntries = 10000;
// Limits the sum of the unpacked sizes (536,870,912 bytes), not the size of the ZIP file.
constexpr zip_uint64_t kMaxKeptBytes = 512ull * 1024 * 1024;

// The name must be relative: QDir::filePath returns an absolute name unchanged and ignores the
// folder.
QString in(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

QString filled(const char16_t* pattern, const QString& value) {
    return FillPlaceholders(text(pattern), {value});
}

TPackageStep fail(QString error) {
    return {false, std::move(error)};
}

// A failed zip_open leaves no archive to ask for its error, so a temporary zip_error_t is built
// from the code. The text is copied before zip_error_fini releases it.
QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString message = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return message;
}

// Copies a file whole or not at all.
bool copyFile(const QString& from, const QString& to, unsigned mode) {
    // The source is read completely before the target is touched, so a failed read leaves the
    // target as it was.
    const auto bytes = readWholeFile(str(from));
    return bytes && writeFileAtomically(str(to), *bytes, mode);
}

// An entry of a kept package may only be a plain file name: no folder, no way out, no link.
bool flatEntry(zip_t* archive, zip_uint64_t index, const std::string& name) {
    if (!SafeEntryName(qstr(name)) || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    zip_uint8_t host = 0;
    zip_uint32_t attributes = 0;
    // Unix hosts keep the file mode in the upper 16 bits: 0x81A40000 gives 0x81A4, a regular file
    // with mode 0644, while a link gives 0xA1FF and is refused. A mode of 0 says nothing about the
    // type and passes.
    if (zip_file_get_external_attributes(archive, index, 0, &host, &attributes) == 0 && host == ZIP_OPSYS_UNIX &&
        (attributes >> 16) != 0 && !S_ISREG(attributes >> 16))
        return false;
    return true;
}

// Unpacks a kept package of plain file names into the folder; every entry is checked before any is
// written.
bool unpackFlat(const QString& zipFile, const QString& folder) {
    int code = 0;
    zip_t* archive = zip_open(str(zipFile).c_str(), ZIP_RDONLY, &code);
    if (!archive)
        return false;
    struct Entry {
        zip_uint64_t Index;
        std::string Name;
        zip_uint64_t Size;
        time_t Time;
    };
    std::vector<Entry> entries;
    zip_uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    bool ok = count >= 0 && static_cast<zip_uint64_t>(count) <= kMaxKeptEntries;
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        zip_stat_t stat;
        const auto index = static_cast<zip_uint64_t>(i);
        // The name and size flags are tested before those fields are used. Subtracting from the
        // limit cannot wrap, because total never exceeds it: with 500 MiB counted, an entry of 13
        // MiB is refused as only 12 MiB remain.
        ok = zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_NAME) &&
             (stat.valid & ZIP_STAT_SIZE) && flatEntry(archive, index, stat.name) && stat.size <= kMaxKeptBytes - total;
        if (ok) {
            total += stat.size;
            // A missing time becomes 0, which the write loop takes as "leave the file's time
            // alone".
            entries.push_back({index, stat.name, stat.size, (stat.valid & ZIP_STAT_MTIME) ? stat.mtime : 0});
        }
    }
    for (const Entry& entry : entries) {
        if (!ok)
            break;
        // The first loop has already capped this size, so the archive cannot ask for more than
        // kMaxKeptBytes here.
        std::string bytes(static_cast<std::size_t>(entry.Size), '\0');
        zip_file_t* file = zip_fopen_index(archive, entry.Index, 0);
        ok = file != nullptr;
        if (ok) {
            const zip_int64_t got = zip_fread(file, bytes.data(), entry.Size);
            char extra = 0;
            // The size is the archive's word: the data must end exactly there (and pass its checksum).
            ok = got == static_cast<zip_int64_t>(entry.Size) && zip_fread(file, &extra, 1) == 0;
            zip_fclose(file);
        }
        const std::string out = str(in(folder, qstr(entry.Name)));
        ok = ok && writeFileAtomically(out, bytes, 0600);
        // Restores the declaration's own time, which ZipMoveUpdate stores again when the file is
        // packed the next time.
        if (ok && entry.Time) {
            const struct utimbuf times {
                entry.Time, entry.Time
            };
            utime(out.c_str(), &times);
        }
    }
    zip_discard(archive);
    return ok;
}

// Lists regular files, hidden ones included and links left out, sorted by name. Captions are bare
// file names, which PrepareMultiPackage joins to the folder again.
TSelectFiles listXml(const QString& folder) {
    TSelectFiles files;
    // Without QDir::CaseSensitive the pattern matches ".xml" as well, as on the sibling programs' system.
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.XML")},
                                                     QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QString& name : names)
        files.append({true, name});
    return files;
}

} // namespace

QString PackageFolder(const Identity& identity) {
    const QString temp = identity.GetFolderZentTemp();
    if (temp.isEmpty())
        return {};
    return Identity::nativePath(Identity::joinPath(temp, text(kPackageFolderName)));
}

// Refuses the empty path that PackageFolder returns without a temporary folder, so both Prepare
// functions report it like a folder that cannot be made.
bool MakePackageFolder(const QString& Folder) {
    return !Folder.isEmpty() && makePrivateFolder(str(Folder));
}

// Copies nothing, and changes Rec only on success. XMLFileName is a bare name here because
// CopyToBdpFolder joins it to its own folder; PrepareSinglePackage stores a full path in the same
// field.
TPackageStep PrepareBdpRecord(const QString& Dosya, TOpenGIBRec& Rec) {
    const TSiteFileNameResult name = MakeSiteFileName(Dosya);
    if (!name.Error.isEmpty())
        return fail(name.Error);
    Rec.TaxNo = name.TaxNo;
    Rec.SrcFileName = Dosya;
    Rec.XMLFileName = name.Name;
    return {true, {}};
}

TPreparedPackage PrepareSinglePackage(int Islem, const QString& Dosya, const QString& PackageFolder,
                                      TOpenGIBRec& Rec, const std::function<void(int)>& Progress) {
    TPreparedPackage result;
    const TSiteFileNameResult name = MakeSiteFileName(Dosya);
    if (!name.Error.isEmpty()) {
        result.Step = fail(name.Error);
        return result;
    }
    if (!MakePackageFolder(PackageFolder)) {
        result.Step = fail(filled(govsites_texts::FolderNotMade, PackageFolder));
        return result;
    }
    result.XmlFile = in(PackageFolder, name.Name);
    // Only the last extension is exchanged, so "A_1.xml" gives "A_1.ZIP". The path is set for
    // operation 2 as well, although no ZIP is made then.
    result.Package = in(PackageFolder, QFileInfo(name.Name).completeBaseName() + QStringLiteral(".ZIP"));
    Rec.XMLFileName = result.XmlFile;
    // Remains of an earlier attempt go first; ZipMoveUpdate would otherwise update an old ZIP
    // instead of starting an empty one.
    ForceDeleteFile(result.XmlFile);
    ForceDeleteFile(result.Package);
    if (!copyFile(Dosya, result.XmlFile, 0600)) {
        result.Step = fail(filled(declarations_texts::FileNotCopied, result.XmlFile));
        return result;
    }
    // ZipMoveUpdate deletes what it has packed, so it is given the copy and Dosya stays where it
    // is. After success XmlFile names a file that has been moved into the package.
    if (Islem == 1) {
        const TZipMoveResult zip = ZipMoveUpdate(result.Package, {result.XmlFile}, Progress);
        if (!zip.Ok) {
            result.Step = fail(filled(declarations_texts::PackageNotMade, result.Package));
            return result;
        }
    }
    result.Step = {true, {}};
    return result;
}

TPreparedPackage PrepareMultiPackage(const QString& PackageFolder, const TSelectFiles& Files,
                                     const std::function<void(int)>& Progress) {
    TPreparedPackage result;
    if (!MakePackageFolder(PackageFolder)) {
        result.Step = fail(filled(govsites_texts::FolderNotMade, PackageFolder));
        return result;
    }
    result.Package = in(PackageFolder, text(kMultiPackageName));
    // Without this, declarations from an earlier package would stay in the archive and be sent
    // along with the ticked ones.
    ForceDeleteFile(result.Package);
    QStringList paths;
    // A ticked caption that is not a plain name part is left out without an error.
    for (const TSelectFile& file : Files)
        if (file.Checked && IsSafeNamePart(file.Caption))
            paths << in(PackageFolder, file.Caption);
    const TZipMoveResult zip = ZipMoveUpdate(result.Package, paths, Progress);
    result.Step = zip.Ok ? TPackageStep{true, {}} : fail(filled(declarations_texts::PackageNotMade, result.Package));
    return result;
}

// Works in three stages: changes are collected in memory, zip_close writes them, and then the
// files are deleted. Each failure returns before the deleting loop.
TZipMoveResult ZipMoveUpdate(const QString& ZipPath, const QStringList& Files,
                             const std::function<void(int)>& Progress) {
    TZipMoveResult result;
    int code = 0;
    // ZIP_CREATE opens an existing archive or begins a new one; nothing reaches the disk before
    // zip_close.
    zip_t* archive = zip_open(str(ZipPath).c_str(), ZIP_CREATE, &code);
    if (!archive) {
        result.Error = zipErrorText(code);
        return result;
    }
    for (const QString& file : Files) {
        const QFileInfo info(file);
        // One missing file ends the whole run, and zip_discard drops the changes collected so far.
        if (!info.isFile()) {
            result.Error = file;
            zip_discard(archive);
            return result;
        }
        const std::string entry = str(info.fileName());
        const time_t modified = info.lastModified().toSecsSinceEpoch();
        const zip_int64_t existing = zip_name_locate(archive, entry.c_str(), ZIP_FL_ENC_UTF_8);
        if (existing >= 0) {
            // An entry time of 1000 keeps the entry for a file time of 1000 and replaces it for
            // 1002. A file skipped here still counts as packed and is deleted with the others at
            // the end.
            zip_stat_t stat;
            // Update: an entry as new as the file stays.
            if (zip_stat_index(archive, static_cast<zip_uint64_t>(existing), 0, &stat) == 0 &&
                (stat.valid & ZIP_STAT_MTIME) && stat.mtime >= modified)
                continue;
        }
        // The range 0, -1 means the whole file. libzip reads it during zip_close, so the file must
        // still exist then.
        zip_source_t* source = zip_source_file(archive, str(file).c_str(), 0, -1);
        zip_int64_t index = -1;
        if (source) {
            if (existing >= 0) {
                // zip_file_replace returns 0 or -1 rather than an index, so the known index is
                // carried on for setting the time.
                index = zip_file_replace(archive, static_cast<zip_uint64_t>(existing), source, ZIP_FL_ENC_UTF_8) == 0
                            ? existing
                            : -1;
            } else {
                index = zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
            }
            // The archive takes over the source only when adding or replacing succeeds; after a
            // failure it must be released here.
            if (index < 0)
                zip_source_free(source);
        }
        // Also catches a source that could not be created, since index is then still -1.
        if (index < 0) {
            result.Error = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            return result;
        }
        // This is the time that a later update compares with the file's.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), modified, 0);
    }
    // libzip takes a plain function, so Progress travels through the state pointer and must live
    // until zip_close returns. It reports in steps of about 0.01, and a value of 0.25 becomes 25
    // percent.
    if (Progress)
        zip_register_progress_callback_with_state(
            archive, 0.01,
            [](zip_t*, double done, void* state) {
                (*static_cast<const std::function<void(int)>*>(state))(static_cast<int>(done * 100));
            },
            nullptr, const_cast<std::function<void(int)>*>(&Progress));
    // libzip writes the archive beside and renames it over the old one: a failure keeps the old.
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open: its error is read first, then zip_discard
        // frees it.
        result.Error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return result;
    }
    // Move: only now, with every file safely in the package, do the files leave the folder.
    for (const QString& file : Files)
        ForceDeleteFile(file);
    result.Ok = true;
    return result;
}

TSelectFiles BuildFileList(const QString& PackageFolder, QString* Error) {
    TSelectFiles files = listXml(PackageFolder);
    const QString kept = in(PackageFolder, text(kKeptPackageName));
    // XML files already in the folder take precedence, so the kept package is not unpacked among
    // them.
    if (!files.isEmpty() || !QFileInfo(kept).isFile())
        return files;
    // On failure the kept package stays, and the list shows the XML files that the folder holds by
    // then.
    if (!unpackFlat(kept, PackageFolder)) {
        if (Error)
            *Error = filled(declarations_texts::PackageNotOpened, kept);
        return listXml(PackageFolder);
    }
    // Its declarations are now files in the folder. Left there, the package would be unpacked
    // again the next time the folder has no XML files.
    ForceDeleteFile(kept);
    return listXml(PackageFolder);
}

// Operation 2 matches neither branch, so its copy stays in the package folder.
void CleanUpAfterUpload(int Islem, const TPreparedPackage& Package) {
    if (Islem == 1) {
        ForceDeleteFile(Package.XmlFile);
        ForceDeleteFile(Package.Package);
    } else if (Islem == 3 && QFileInfo(Package.Package).isFile()) {
        const QString kept = QFileInfo(Package.Package).dir().filePath(text(kKeptPackageName));
        // QFile::rename does not overwrite, so the older kept package must go first. The test
        // above makes sure that there is a new one to take its place.
        ForceDeleteFile(kept);
        QFile::rename(Package.Package, kept);
    }
}

// The root "/mnt/c" and the number "123" give "/mnt/c/EByn/Beyannameler/123". The number is not
// checked here; CopyToBdpFolder does that before it creates the folder.
QString BdpFolder(const QString& NativeDriveRoot, const QString& TaxNo) {
    return QDir(NativeDriveRoot).filePath(QStringLiteral("EByn/Beyannameler/") + TaxNo);
}

TBdpCopyResult CopyToBdpFolder(const QString& NativeDriveRoot, const TOpenGIBRec& Rec, bool UnderScore) {
    TBdpCopyResult result;
    const QString folder = BdpFolder(NativeDriveRoot, Rec.TaxNo);
    // The order matters: both names are checked before mkpath, so a refused name creates no
    // folder.
    if (!IsSafeNamePart(Rec.TaxNo) || !IsSafeNamePart(Rec.XMLFileName) || !QDir().mkpath(folder)) {
        result.Error = filled(govsites_texts::FolderNotMade, folder);
        return result;
    }
    QString name = Rec.XMLFileName;
    if (UnderScore) {
        // "A_1.xml" becomes "A_1_.xml"; a name without a dot gets the underscore at its end.
        const qsizetype dot = name.lastIndexOf(u'.');
        name.insert(dot < 0 ? name.size() : dot, u'_');
    }
    result.Target = QDir(folder).filePath(name);
    ForceDeleteFile(result.Target);
    // The preparation program reads the copy as the user's other files.
    if (!copyFile(Rec.SrcFileName, result.Target, 0666)) {
        result.Error = filled(declarations_texts::FileNotCopied, result.Target);
        return result;
    }
    result.Ok = true;
    return result;
}

void SendToBdp(const Identity& identity, const TOpenGIBRec& Rec) {
    TerminalSettings settings(str(Identity::nativePath(identity.GetTelvaranIniFileName())),
                              identity.context().ansiCodePage);
    TAskBDPRequest request;
    request.Drives = BdpDrives();
    const QString stored = qstr(settings.defaultBDPDrive());
    // The remembered drive is offered only while it is still among the drives, compared without
    // regard to case. Otherwise the first one is preselected, or none when the list is empty.
    request.Selected = request.Drives.contains(stored, Qt::CaseInsensitive) ? stored
                       : request.Drives.isEmpty()                           ? QString()
                                                                            : request.Drives.first();
    request.UnderScore = settings.useUnderScore();
    // The empty drive means "cancelled", so without a registered dialog nothing is copied and the
    // underscore choice stays as it was.
    TAskBDPAnswer answer{{}, request.UnderScore};
    if (DeclarationDialogs().AskBDP)
        answer = DeclarationDialogs().AskBDP(request);
    // Set before the drive is tested, so the choice is kept even when the user cancels.
    settings.setUseUnderScore(answer.UnderScore);
    if (answer.Drive.isEmpty())
        return;
    settings.setDefaultBDPDrive(str(answer.Drive));
    const QString root = qstr(DriveMap::active().toNative(str(answer.Drive)));
    if (root.isEmpty()) {
        // There is no native path to show here, so the message is built with the drive as the user
        // chose it.
        ShowCommandError(filled(govsites_texts::FolderNotMade, BdpFolder(answer.Drive, Rec.TaxNo)));
        return;
    }
    const TBdpCopyResult copied = CopyToBdpFolder(root, Rec, answer.UnderScore);
    if (!copied.Ok) {
        ShowCommandError(copied.Error);
        return;
    }
    ShowInformation(text(declarations_texts::AskBdpCaption),
                    text(declarations_texts::BdpCopied) + u'\n' + copied.Target);
}

} // namespace telvaran
