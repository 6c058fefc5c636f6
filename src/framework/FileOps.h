#pragma once

#include <QString>

namespace telvaran {

// Deletes a file even when it is read-only; every error is ignored. Folders are left alone.
void ForceDeleteFile(const QString& FileName);

// Deletes a folder, making it (and with Recursive, every folder inside) writable first so that
// read-only folders do not stop the deletion. Without Recursive only an empty folder goes.
// Symbolic links are removed as links; their targets are never touched. Errors are ignored.
void ForceDeleteDirectory(const QString& Folder, bool Recursive);

} // namespace telvaran
