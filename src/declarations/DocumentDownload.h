#pragma once

// One document of a result list fetched into the declaration store.
#include "govsites/DeclarationStore.h"

#include <QString>
#include <functional>
#include <string>

namespace telvaran {

class TDataModuleStores;
class TDocumentFetch;

// What every document of one run shares.
struct TDocumentRun {
    QString StoreRoot; // DeclarationStoreRoot()
    QString UserCode;  // KullaniciKodu
    std::string Host;  // the site's host (Web/EDeclarationHost)
    QString Token;     // the page's session token
    bool Archive = false;
    TDocumentFetch* Fetch = nullptr;      // one per run: its connection is reused
    TDataModuleStores* Stores = nullptr;  // the accountant's firm store, open; null: not recorded
    std::function<bool()> Cancelled;
};

enum class TDocumentOutcome {
    Written,   // stored (a new file or a new version)
    Skipped,   // already stored with this upload time
    NotPdf,    // the answer was no PDF: nothing written
    Failed,    // fetch, folder or write failed: nothing written
    Cancelled, // the run was cancelled during the fetch: nothing written
};

// Kind "B" the declaration, "T" the accrual. Reports failures with the error balloon, shows the
// path in the wait window and adds the taxpayer to the firm store (except after a cancel). The
// document is written whole or not at all, with the upload time as its last-write time; an older
// version of it is renamed only once the new one has arrived as a PDF.
TDocumentOutcome DownloadDocument(const TDocumentRun& Run, const TDownLoadItem& Item, const QString& Kind);

} // namespace telvaran
