#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace telvaran {

// Adds a folder tree to a ZIP archive, creating the archive or updating it.
//
// - Entry names are the paths relative to the source folder, "/"-separated and UTF-8; every
//   folder gets its own entry, so empty folders are kept. A name that an extractor could place
//   outside its target (absolute, drive letter, a ".." part, also after mapping "\" to "/") is
//   never written: such a file is skipped.
// - Symbolic links: a link to a file is archived with the file's content when its target lies
//   inside the source tree, else skipped. Links to folders are never followed (no loops, and a
//   folder inside the tree is archived under its real path anyway).
// - Update: a file already in the archive is replaced only when the file on disk is newer. Each
//   entry carries an extended-timestamp field with its exact UTC time, which is what is compared;
//   entries written by other tools without it are compared on the DOS time, which counts in local
//   time and 2-second steps, so the disk time is rounded down to even seconds first.
// - Files with an already-packed type (StoredExtension) are stored, all others deflated at
//   level 6.
// - The archive is written to a temporary file beside it and renamed over it at the end, so a
//   failure or a cancel leaves the previous archive as it was. The temporary file a run killed
//   midway left ("<archive>.XXXXXX") is removed by the next run on the same archive; only names of
//   that exact form, and never while another run of this program works in the same folder.
// - Files that cannot be read are skipped and listed, rather than failing the whole archive.
// - File data is read when the archive is written, by a descriptor opened without following a link
//   that must lead to a regular file at the path the walk took: a file made a link in between, or
//   reached through a folder made a link, fails the archive, naming the file, and the previous
//   archive stays.
struct FolderArchiveOptions {
    // The overall percentage, 0..100, reported when it changes; called on the archiving thread.
    std::function<void(int)> progress;
    // True asks to stop; checked while walking the tree and while writing.
    std::function<bool()> cancelled;
};

struct FolderArchiveResult {
    bool ok = false;
    bool cancelled = false;
    QString message;     // why it failed; empty on success
    int added = 0;       // files new to the archive
    int replaced = 0;    // files newer on disk than in the archive
    int unchanged = 0;   // files left as archived
    QStringList skipped; // source-relative paths not archived (unreadable, unsafe name, outside link)
};

// ArchivePath and SourceFolder are native paths. The archive file itself is never added, even when
// it lies inside the source tree. Never throws.
FolderArchiveResult ArchiveFolder(const QString& ArchivePath, const QString& SourceFolder,
                                  const FolderArchiveOptions& Options = {});

// Whether a file of this name is stored without compression (case-insensitive extension).
bool StoredExtension(const QString& FileName);

// Whether an entry name stays inside any extraction folder: relative, no drive letter, no ".."
// part (with "\" taken as a separator too), not empty.
bool SafeEntryName(const QString& Name);

} // namespace telvaran
