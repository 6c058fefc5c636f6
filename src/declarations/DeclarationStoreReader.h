#pragma once

// Reading an accountant's part of the declaration store into the file manager's list: the folder
// tree is walked, each file name is taken apart by the store's naming and kept when it passes the
// filter. The store has no index; the names and last-write times are the whole record.
#include "mail/SenderFiles.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace telvaran {

// A stored document's name: code "_" number "_" mmyyyy "-" mmyyyy "-" kind "." extension.
struct TStoredFileName {
    QString Code;
    QString Number;
    QString Donem;       // "yyyy/mm-yyyy/mm"
    QString PeriodStart; // "yyyymm"
    QString PeriodEnd;   // "yyyymm"
    QString Kind;        // "B", "T", "B1", ...; a longer numbered one reads "BD" / "TD"
};

// Empty when the name does not follow the naming (a part empty, the period not digits).
std::optional<TStoredFileName> ParseStoredFileName(const QString& FileName);

// Which documents are listed. Empty texts and absent bounds do not filter.
struct TStoreFilter {
    enum class Kinds { Declarations, Accruals, All };

    QString Code;
    QString TaxNo;
    QString IdentityNo;
    // Upload-date range, by the day of the last-write time.
    std::optional<QDate> UploadFrom;
    std::optional<QDate> UploadTo;
    // Period range, "yyyymm": the document's period start not below From, its end not above To.
    QString PeriodFrom;
    QString PeriodTo;
    Kinds Kind = Kinds::Declarations;
};

bool AcceptsStoredFile(const TStoreFilter& Filter, const TStoredFileName& Name, const QDateTime& LastWrite);

// The walk's partners: each kept row (false stops the walk), and a call before each entry that
// lets the caller keep its window alive (false stops the walk).
struct TStoreWalk {
    std::function<bool(TSenderFile&& Row)> Row;
    std::function<bool()> Pump;
};

// Walks Folder (native path) recursively in the order the file system gives the entries, a
// sub-folder as soon as it is met; folders and files that cannot be read are skipped, symbolic
// links are not followed. Rows carry code, number, period, upload time, kind and full path;
// Unvan stays empty. True when the walk ran to its end.
bool ReadDeclarationStore(const QString& Folder, const TStoreFilter& Filter, const TStoreWalk& Walk);

} // namespace telvaran
