/*
 * Carries out one e-declaration operation, chosen by the number in the work's keys: preparing a
 * record, building a package, uploading it, or querying the site and downloading documents.
 * ThreadOpenGIB() checks the keys, sets up a TSiteRun and passes it down: PreparePackage() fills
 * the package, then RunSite() opens the browser, logs in and uploads or queries. Results and
 * counters land in the TOpenGIBWork, whose keys and lists are cleared on every way out. The
 * browser, the site and the downloads share the cancel check held in TSiteRun.
 */
#include "declarations/ThreadOpenGIB.h"

#include "core/Dispatcher.h"
#include "core/Identity.h"
#include "declarations/DeclarationPackage.h"
#include "declarations/DeclarationsTexts.h"
#include "declarations/DocumentDownload.h"
#include "declarations/DownloadList.h"
#include "declarations/GibSite.h"
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/Utils.h"
#include "framework/WaitWindow.h"
#include "govsites/DocumentFetch.h"
#include "govsites/GovSitesTexts.h"
#include "mail/DataModuleStores.h"
#include "platform/DataProtection.h"

#include <QDir>
#include <mutex>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

std::mutex gLaunchLock;
TGibBrowserLaunch gLaunch;

// The launcher is called with the lock held, so it must not call SetGibBrowserLaunch() itself: the
// mutex is not recursive and the thread would wait for itself.
TBrowserLaunch BrowserLaunch(TBrowserMode Mode) {
    std::lock_guard lock(gLaunchLock);
    return gLaunch ? gLaunch(Mode) : TBrowserLaunch::FromInstallConfig(Mode);
}

QString StoredToken(const TerminalSettings& Settings) {
    // A value kept in the clear by an older version still reads.
    const std::optional<std::string> token = DataProtection::unprotect(Settings.token());
    return token ? qstr(*token) : QString();
}

void StoreToken(TerminalSettings& Settings, const QString& Token) {
    const std::string kept = DataProtection::protect(str(Token));
    // Without a usable key the token is not kept at all rather than in the clear.
    if (!kept.empty())
        Settings.setToken(kept);
}

// "Dosya" as the sibling programs write it (a drive path) on this machine.
QString DeclarationPath(const TGibKeys& Keys) {
    return Identity::nativePath(Keys.value(u"Dosya"_s));
}

// State of one run, living on the stack of ThreadOpenGIB(). Work is a reference to the caller's
// record, while Cancelled is a copy that can be given a default without touching the caller's.
struct TSiteRun {
    TOpenGIBWork& Work;
    int Islem;
    std::function<bool()> Cancelled;
    TPreparedPackage Package;
};

void DownloadPage(TSiteRun& Run, TGibSite& Site, const QString& Token, TDocumentFetch& Fetch) {
    TOpenGIBWork& work = Run.Work;
    const bool archive = work.SLb.value(u"Kaynak"_s) == u"1"_s;
    const QString indir = work.SLb.value(u"Indir"_s);
    SetWaitHeader(text(declarations_texts::BuildingFileList));
    SetWaitInformation({});
    work.DownLoadList = BuildDownloadList(Site.ResultRows(), archive);
    SetWaitInformation(FillPlaceholders(text(declarations_texts::FilesFound), {QString::number(work.DownLoadList.size())}));
    SetWaitHeader(text(declarations_texts::DownloadingFiles));

    const QString userCode = work.SLb.value(u"KullaniciKodu"_s);
    TDataModuleStores& stores = TDataModuleStores::Instance();
    const TStoreLoad load = stores.ClientDataSetFirmsOpen(userCode);
    // When the firm store did not load, the documents get a null store pointer and the downloads
    // still go on.
    const TDocumentRun documents{work.StoreRoot, userCode, CurrentInstallConfig().Web.EDeclarationHost, Token,
                                 archive, &Fetch, load == TStoreLoad::Failed ? nullptr : &stores, Run.Cancelled};
    SetWaitMax(int(work.DownLoadList.size()));
    for (qsizetype i = 0; i < work.DownLoadList.size() && !Run.Cancelled(); ++i) {
        SetWaitPosition(int(i + 1));
        const TDownLoadItem& item = work.DownLoadList.at(i);
        for (const QString& kind : {u"B"_s, u"T"_s}) {
            // Indir "0" takes only the B document of an item, "1" only the T document and "2"
            // both, so three items with "2" make up to six downloads.
            const bool wanted = kind == u"B"_s ? (indir == u"0"_s || indir == u"2"_s) : (indir == u"1"_s || indir == u"2"_s);
            if (!wanted || Run.Cancelled())
                continue;
            const TDocumentOutcome outcome = DownloadDocument(documents, item, kind);
            // The comparison adds 1 or 0. An outcome that is neither Written nor Skipped shows in
            // neither counter.
            work.Written += outcome == TDocumentOutcome::Written;
            work.Skipped += outcome == TDocumentOutcome::Skipped;
        }
    }
    stores.ClientDataSetFirmsClose();
    work.DownLoadList.clear();
}

void QueryAndDownload(TSiteRun& Run, TGibSite& Site) {
    TOpenGIBWork& work = Run.Work;
    if (!Site.Query(work.SLb) || work.SLb.value(u"Durum"_s) != u"2"_s)
        return;
    TDocumentFetch fetch; // one connection for every document of the run
    // The first result page is handled before NextPage() is asked. A page without a token is
    // passed over, but paging goes on to the next one.
    do {
        const QString token = Site.PageToken();
        if (!token.isEmpty())
            DownloadPage(Run, Site, token, fetch);
    } while (!Run.Cancelled() && Site.NextPage());
}

void RunSite(TSiteRun& Run) {
    TOpenGIBWork& work = Run.Work;
    // Only a download of accepted declarations runs in the background.
    const bool visible = !(Run.Islem == 8 && work.SLb.value(u"Durum"_s) == u"2"_s);
    TBrowserSession browser(BrowserLaunch(visible ? TBrowserMode::Visible : TBrowserMode::Background), Run.Cancelled);
    // A visible run first goes through a scratch browser, which must be waited for and quit before
    // the working browser is opened.
    if (visible) {
        if (!browser.OpenScratchBrowser())
            return;
        browser.WaitForScratchBrowser();
        browser.QuitScratchBrowser();
    }
    if (!browser.OpenBrowser())
        return;
    TGibSite site(browser, CurrentInstallConfig().Web.EDeclarationHost, Run.Cancelled);
    const TGibSite::TLoginResult login = site.Login(work.SLb, StoredToken(work.Settings), Run.Islem != 1);
    // The token is stored before Ok is looked at, so one that came with an unsuccessful login is
    // kept for the next run too.
    if (!login.Token.isEmpty())
        StoreToken(work.Settings, login.Token);
    if (!login.Ok)
        return;
    switch (Run.Islem) {
    case 1:
    case 3:
        work.Uploaded = site.UploadPackage(Run.Package.Package);
        if (!work.Uploaded && !Run.Cancelled())
            ShowCommandError(FillPlaceholders(text(declarations_texts::PackageNotSent),
                                              {QDir::toNativeSeparators(Run.Package.Package)}));
        // Runs whether the upload succeeded, failed or was cancelled; the error message above has
        // to come first because it names the package.
        CleanUpAfterUpload(Run.Islem, Run.Package);
        break;
    case 8:
        QueryAndDownload(Run, site);
        // Only a background run that was not cancelled logs out here; after a visible query the
        // session is left logged in.
        if (!visible && !Run.Cancelled())
            site.Logout();
        break;
    default:
        break;
    }
}

// The package steps of operations "1", "2" and "3"; false when the run ends here.
bool PreparePackage(TSiteRun& Run) {
    TOpenGIBWork& work = Run.Work;
    if (!MakePackageFolder(work.PackageFolder)) {
        ShowCommandError(FillPlaceholders(text(govsites_texts::FolderNotMade), {QDir::toNativeSeparators(work.PackageFolder)}));
        return false;
    }
    // Progress arrives as a percentage, hence the maximum of 100 set for operations 1 and 3.
    // Operation 2 passes an empty function and sets no maximum.
    const auto progress = [](int percent) { SetWaitPosition(percent); };
    if (Run.Islem == 3) {
        SetWaitMax(100);
        Run.Package = PrepareMultiPackage(work.PackageFolder, work.FileList, progress);
        work.FileList.clear();
    } else {
        if (Run.Islem == 1)
            SetWaitMax(100);
        Run.Package = PrepareSinglePackage(Run.Islem, DeclarationPath(work.SLb), work.PackageFolder, work.Rec,
                                           Run.Islem == 1 ? std::function<void(int)>(progress) : std::function<void(int)>());
    }
    // Set before the result is checked, so the percentage scale is gone on the failure path as
    // well.
    SetWaitMax(-1);
    if (!Run.Package.Step.Ok) {
        ShowCommandError(Run.Package.Step.Error);
        return false;
    }
    // Operation 2 ends with the finished package; 1 and 3 go on to the site.
    return Run.Islem != 2;
}

} // namespace

void SetGibBrowserLaunch(TGibBrowserLaunch Launch) {
    std::lock_guard lock(gLaunchLock);
    gLaunch = std::move(Launch);
}

void CleanUpThreadOpenGIB(TOpenGIBWork& Work) {
    Work.SLb = TGibKeys();
    Work.FileList.clear();
    Work.DownLoadList.clear();
}

void ThreadOpenGIB(TOpenGIBWork& Work) {
    // Its destructor clears the keys and lists on each return below, including the one for missing
    // keys. Written, Skipped and Uploaded stay for the caller to read.
    struct TCleanUp {
        TOpenGIBWork& Work;
        ~TCleanUp() { CleanUpThreadOpenGIB(Work); }
    } cleanUp{Work};

    const QString missing = Work.SLb.MissingKeysMessage();
    if (!missing.isEmpty()) {
        ShowCommandError(missing);
        return;
    }
    TSiteRun run{Work, Work.SLb.Islem(), Work.Cancelled, {}};
    // Without a cancel function from the caller, the current worker's check point decides. On a
    // thread that is no TThreadEx, Current() yields null and the run counts as not cancelled.
    if (!run.Cancelled)
        run.Cancelled = [] {
            TThreadEx* worker = TThreadEx::Current();
            return worker && !worker->CheckPoint();
        };
    switch (run.Islem) {
    case 0: {
        const TPackageStep step = PrepareBdpRecord(DeclarationPath(Work.SLb), Work.Rec);
        if (!step.Ok)
            ShowCommandError(step.Error);
        return;
    }
    case 1:
    case 2:
    case 3:
        if (!PreparePackage(run))
            return;
        RunSite(run);
        return;
    case 8:
    // Operation 9 has no case in RunSite(), so it ends after the login.
    case 9:
        RunSite(run);
        return;
    default:
        return;
    }
}

} // namespace telvaran
