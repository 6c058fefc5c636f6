/*
 * Opens the support e-mail window, one at a time, from a tray item or a command. Both routes end
 * in OpenSupportEMail(), which builds the window on the stack, fills it from the arguments and
 * runs it modally; a call made while it is open returns at once. gWindow marks the window as open
 * and, being a QPointer, becomes null when the window is destroyed.
 */
#include "vendorlink/ui/SupportEMail.h"

#include "core/CommandContext.h"
#include "core/CoreHooks.h"
#include "core/Dispatcher.h"
#include "framework/InstallSettings.h"
#include "framework/StringConversions.h"
#include "platform/InstallConfig.h"
#include "vendorlink/ui/DialogSendEMail.h"

#include <QPointer>

namespace telvaran {

namespace {
QPointer<TDialogTelvaranSendEMail> gWindow;
} // namespace

bool SupportEMailOpen() {
    return !gWindow.isNull();
}

void OpenSupportEMail(TDataModuleCommonTelvaran& Module, TDataModuleDataBaseTelvaran& Database,
                      const TSupportEMailArgs& Args) {
    if (gWindow)
        return;
    TDialogTelvaranSendEMail window(SupportLookupsFor(Module, Database),
                                    qstr(CurrentInstallConfig().SupportMail.SupportAddress).trimmed());
    gWindow = &window;
    window.Mail().Prefill(Args);
    window.ShowMail();
    if (Hooks().RunModal)
        Hooks().RunModal(window);
    else
        window.exec();
}

void InstallSupportEMail(TDataModuleCommonTelvaran& Module, TDataModuleDataBaseTelvaran& Database) {
    // The handlers keep the addresses of both modules, so the modules must outlive the
    // registrations.
    TDataModuleCommonTelvaran* module = &Module;
    TDataModuleDataBaseTelvaran* database = &Database;
    RegisterVendorLinkCommandKeys();
    Hooks().Windows[TrayItem::TrayOpenMailSender] = {
        [module, database] { OpenSupportEMail(*module, *database); }, [] { return SupportEMailOpen(); }};
    RegisterCommandHandler(QStringLiteral("CmdSendEMail"), [module, database](CommandContext& context) {
        OpenSupportEMail(*module, *database, ReadSupportEMailArgs(context));
    });
}

} // namespace telvaran
