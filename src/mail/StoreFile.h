#pragma once

// The store files: one SQLite database per store, holding the records in a table named by the
// layout (columns in field order, texts with their width) and the next record number. Password
// fields are kept protected for the current user; clear values of older files are read as they
// stand and protected when written again.
#include "mail/StoreLayouts.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace telvaran {

struct TStoreContents {
    std::vector<std::vector<QVariant>> Rows; // in layout order, passwords in the clear
    int NextRecId = 1;
};

enum class TStoreRead { Ok, Missing, Damaged, Failed };

// Reads a store file. Damaged: not a database of ours (garbage, another format, a foreign table
// set); Failed: a readable file that could not be read now (locked, no access).
TStoreRead ReadStoreFile(const QString& file, const TStoreLayout& layout, TStoreContents& contents);

// Replaces the file's records in one transaction; false, with the file as it was, on failure.
bool WriteStoreFile(const QString& file, const TStoreLayout& layout, const TStoreContents& contents);

// Deletes a store file (read-only or not) and what SQLite keeps beside it; failures are ignored.
void RemoveStoreFile(const QString& file);

} // namespace telvaran
