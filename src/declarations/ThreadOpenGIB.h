#pragma once

// The e-declaration worker: packages, the site's login, upload, query and downloads.
#include "declarations/GibKeys.h"
#include "declarations/OpenGIBRecords.h"
#include "govsites/BrowserSession.h"
#include "govsites/DeclarationStore.h"
#include "platform/TerminalSettings.h"

#include <QList>
#include <QString>
#include <functional>

namespace telvaran {

// What one worker run reads and fills. The starter keeps it alive until the worker has returned.
struct TOpenGIBWork {
    TGibKeys SLb;
    TOpenGIBRec Rec;
    TSelectFiles FileList;       // operation "3": the declarations offered, with the user's ticks
    QString PackageFolder;       // PackageFolder() of the program
    QString StoreRoot;           // DeclarationStoreRoot()
    TerminalSettings Settings{std::string()}; // the program's own settings ("Settings"/"Token")
    std::function<bool()> Cancelled; // empty: the calling worker's check point
    QList<TDownLoadItem> DownLoadList;

    // What the run did, for the caller and the tests.
    int Written = 0;
    int Skipped = 0;
    bool Uploaded = false;
};

// The worker's job. Runs on a worker thread (or the caller's, in tests).
void ThreadOpenGIB(TOpenGIBWork& Work);

// Forgets the run's keys (passwords among them), lists and records. Called by the job when it ends,
// on its own thread: a cancel arrives on the main thread while the job still uses them.
void CleanUpThreadOpenGIB(TOpenGIBWork& Work);

// How the worker starts its browser; the installation's programs unless a test sets another.
using TGibBrowserLaunch = std::function<TBrowserLaunch(TBrowserMode Mode)>;
void SetGibBrowserLaunch(TGibBrowserLaunch Launch);

} // namespace telvaran
