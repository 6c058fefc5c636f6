/*
 * Runs the e-declaration operations by filling a TOpenGIBWork with keys, folders and settings and
 * handing it to ThreadOpenGIB on a thread. The command reads the operation number first: 8 goes to
 * the file manager hook without a worker, 3 lets the user tick files before the worker starts, and
 * 0 uses the file names in the work record afterwards. The file manager's own download takes the
 * same path with keys it already holds.
 */
#include "declarations/GibCommand.h"

#include "core/CommandContext.h"
#include "core/CoreTexts.h"
#include "core/Dispatcher.h"
#include "core/Identity.h"
#include "declarations/DeclarationPackage.h"
#include "declarations/DeclarationsTexts.h"
#include "declarations/GibKeys.h"
#include "declarations/SelectFilesModel.h"
#include "declarations/ThreadOpenGIB.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/WaitWindow.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

// Operation "3": the declarations of the package folder offered for selection; false when the
// user cancelled or ticked none.
bool SelectDeclarations(const Identity& identity, TOpenGIBWork& Work) {
    QString error;
    Work.FileList = BuildFileList(Work.PackageFolder, &error);
    // An error is shown but does not end the selection; any files that were still listed are
    // offered.
    if (!error.isEmpty())
        ShowCommandError(error);
    if (Work.FileList.isEmpty() ||
        SelectDeclarationFiles(identity, Work.PackageFolder, Work.FileList, Work.SLb.value(u"KullaniciKodu"_s)) != 1)
        return false;
    return std::any_of(Work.FileList.cbegin(), Work.FileList.cend(), [](const TSelectFile& file) { return file.Checked; });
}

// The worker's places: the package folder, the store and the program's own settings.
void prepareWork(const Identity& identity, TOpenGIBWork& Work) {
    Work.PackageFolder = PackageFolder(identity);
    Work.StoreRoot = DeclarationStoreRoot();
    Work.Settings =
        TerminalSettings(str(Identity::nativePath(identity.GetTelvaranIniFileName())), identity.context().ansiCodePage);
}

} // namespace

void RunGibDownload(const Identity& identity, const TGibKeys& Keys) {
    TOpenGIBWork work;
    work.SLb = Keys;
    prepareWork(identity, work);
    ShowWait(text(core_texts::PleaseWait), text(declarations_texts::LoggingIn));
    // The worker uses the local work object by reference, so RunThread must not return before the
    // worker has ended.
    RunThread([&work] { ThreadOpenGIB(work); }, true);
    HideWait();
}

// The reference lets the file manager install its function by assignment; the static exists from
// the first call on.
std::function<void(const TGibKeys& Keys)>& GibFileManagerHook() {
    static std::function<void(const TGibKeys&)> hook;
    return hook;
}

void CmdGIBEBeyanname(CommandContext& context) {
    Identity& identity = context.identity();
    bool isNumber = false;
    // A failed conversion yields 0, which is a real operation, so each test below also asks for
    // isNumber.
    const int islem = context.ReadString(QString::fromUtf16(kGibSection), u"Islem"_s).toInt(&isNumber);

    TOpenGIBWork work;
    work.SLb = TGibKeys::FromCommand(context, context.CurrSec());
    if (isNumber && islem == 8) {
        if (!GibFileManagerHook()) {
            ShowCommandError(CommandMessage(context.word(), text(core_texts::CommandNotAvailable)));
            return;
        }
        GibFileManagerHook()(work.SLb);
        return;
    }
    prepareWork(identity, work);
    if (isNumber && islem == 3 && !SelectDeclarations(identity, work))
        return;

    const bool behindWaitWindow = isNumber && (islem == 1 || islem == 3 || islem == 9);
    if (behindWaitWindow)
        ShowWait(text(core_texts::PleaseWait), text(declarations_texts::LoggingIn));
    RunThread([&work] { ThreadOpenGIB(work); }, true);
    if (behindWaitWindow)
        HideWait();

    // The names in Rec are looked at after the worker is done, and the copy is offered when both
    // are set.
    if (isNumber && islem == 0 && !work.Rec.SrcFileName.isEmpty() && !work.Rec.XMLFileName.isEmpty())
        SendToBdp(identity, work.Rec);
}

} // namespace telvaran
