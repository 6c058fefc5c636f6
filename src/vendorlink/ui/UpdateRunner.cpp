/*
 * Opens the update window, at most one at a time in the process, and puts it and the
 * system-information window behind the program's hooks. The tray item, the silent check and the
 * command hook share one entry: it raises the updating flag, gives way to a window that exists,
 * else builds one, tests its lock, prepares it and runs it modally. The window pointer and the
 * nesting depth are the state these calls share.
 */
#include "vendorlink/ui/UpdateRunner.h"

#include "core/CoreCommands.h"
#include "core/CoreHooks.h"
#include "core/DataModuleCommonTelvaran.h"
#include "core/RunningCommands.h"
#include "framework/FtpClient.h"
#include "framework/InstallSettings.h"
#include "framework/Messages.h"
#include "platform/AppDir.h"
#include "platform/InstallConfig.h"
#include "vendorlink/ui/UpdateDownloadsWindow.h"
#include "vendorlink/SysInfo.h"
#include "vendorlink/TransferServers.h"
#include "vendorlink/ui/SysInfoWindow.h"
#include "vendorlink/VendorLinkTexts.h"

#include <QPointer>
#include <memory>

namespace telvaran {

namespace {

// Turns null by itself when the window is destroyed, so the early returns need no reset.
QPointer<TDialogTelvaranDownLoads> gWindow;
int gDepth = 0;

// The updating flag belongs to the outermost call: a nested call that only raises the open window
// must not clear it while that window still works.
struct UpdatingFlag {
    UpdatingFlag() {
        // A tray click during the modal loop takes the depth from 1 to 2 and back to 1, so the
        // flag stays set.
        if (gDepth++ == 0)
            UpdateRunning::set(true);
    }
    ~UpdatingFlag() {
        if (--gDepth == 0)
            UpdateRunning::set(false);
    }
};

} // namespace

UpdateSetup UpdateSetupFor(TDataModuleCommonTelvaran& Module) {
    const Identity& identity = Module.identity();
    UpdateSetup setup;
    setup.ProgramFile = AppDir() + "/Telvaran";
    const QString program = identity.context().programFile;
    // Cuts at the last separator of either kind: "C:\Zent\Telvaran" gives "C:\Zent".
    setup.OwnFolder = program.left(std::max(program.lastIndexOf(u'\\'), program.lastIndexOf(u'/')));
    setup.ZentFolder = identity.GetSrcPathZent();
    setup.BriFolder = identity.GetSrcPathZentBri();
    setup.BriSQLFolder = identity.GetSrcPathZentBriSQL();
    setup.UpdateKey = CurrentInstallConfig().Transfer.UpdateKey;
    return setup;
}

void RunUpdates(TDataModuleCommonTelvaran& Module, TCallMode CallMode, const QString& ModuleCode,
                bool Force) {
    UpdatingFlag flag;
    if (gWindow) {
        gWindow->raise();
        gWindow->activateWindow();
        return;
    }
    auto window = std::make_unique<TDialogTelvaranDownLoads>(UpdateSetupFor(Module), TransferServer(CurrentInstallConfig()));
    gWindow = window.get();
    // Tested before Prepare: without the lock the window is dropped unused, and only the internal
    // check says nothing about it.
    if (!window->HasLock()) {
        if (CallMode != TCallMode::cmFromInternal)
            ShowError(QString::fromUtf16(vendorlink_texts::UpdatesBusyElsewhere), QString());
        return;
    }
    window->Prepare(CallMode, ModuleCode.trimmed(), Force);
    // The check runs before anything is shown; with nothing offered the window is destroyed
    // unseen.
    if (CallMode == TCallMode::cmFromInternal) {
        window->StartCheck();
        if (window->OfferedCount() == 0)
            return;
    }
    if (Hooks().RunModal)
        Hooks().RunModal(*window);
    else
        window->exec();
}

void InstallUpdates(TDataModuleCommonTelvaran& Module) {
    // The hooks outlive this call, so they copy the pointer, and the module must outlive them.
    TDataModuleCommonTelvaran* module = &Module;
    Hooks().RunUpdates = [module](TCallMode mode, const QString& code, bool force) {
        RunUpdates(*module, mode, code, force);
    };
    Hooks().SilentUpdateCheck = [module] {
        RunUpdates(*module, TCallMode::cmFromInternal, QString(), false);
    };
    Hooks().Windows[TrayItem::TrayDownLoads] = {
        [module] { RunUpdates(*module, TCallMode::cmFromMenu, QString(), false); },
        [] { return !gWindow.isNull(); }};
    Hooks().Windows[TrayItem::TraySysInfo] = {[module] { SendSystemInfo(*module); },
                                              [] { return SystemInfoWindowOpen(); }};
}

} // namespace telvaran
