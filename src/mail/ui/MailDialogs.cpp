/*
 * Opens the mail dialogs and registers the command that starts the bulk sender. Each opening
 * routine first looks for an open dialog of its class and brings that forward; otherwise runModal
 * creates one, waits for it and lets a callback read the outcome before the dialog is freed. The
 * editors also require their store to be open already, whereas the sender first makes sure that
 * there is an account to send from.
 */
#include "mail/ui/MailDialogs.h"

#include "core/CommandContext.h"
#include "core/CoreHooks.h"
#include "core/Dispatcher.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "mail/EMailSenderModel.h"
#include "mail/MailTexts.h"
#include "mail/SenderCommand.h"
#include "framework/ui/FormRoot.h"
#include "mail/ui/DialogTelvaranAccountantEdit.h"
#include "mail/ui/DialogTelvaranAccountantManager.h"
#include "mail/ui/DialogTelvaranEMailManager.h"
#include "mail/ui/DialogTelvaranEMailEdit.h"
#include "mail/ui/DialogTelvaranEMailSender.h"

#include <exception>
#include <memory>

namespace telvaran {

namespace {

// Brings the open dialog of the class forward; false when there is none.
template <class Dialog> bool bringForward() {
    Dialog* open = FindForm<Dialog>();
    if (!open)
        return false;
    open->raise();
    open->activateWindow();
    return true;
}

// Shows the dialog modally (through the hook when a test takes it over) and frees it; `after`
// reads the outcome while the dialog still exists. Exceptions end here.
template <class Dialog, class After, class... Args> bool runModal(After after, Args&&... args) {
    // Construction is inside the try as well, so a dialog that throws while being built gives
    // false, just like one that throws while shown. The unique_ptr frees it on every path.
    try {
        auto dialog = std::make_unique<Dialog>(std::forward<Args>(args)...);
        if (Hooks().RunModal)
            Hooks().RunModal(*dialog);
        else
            dialog->exec();
        // Runs before the unique_ptr goes out of scope, so the callback may read the dialog but
        // must copy what it wants to keep.
        return after(*dialog);
    } catch (const std::exception&) {
    } catch (...) {
    }
    return false;
}

// Takes the common base class, so the same callback serves both editors.
bool saved(TDialogStoreEdit& dialog) {
    return dialog.Model().Saved();
}

} // namespace

void OpenEMailManager(const QString& UserCode, bool UseExistingConnection, TDataModuleStores& Stores) {
    if (bringForward<TDialogTelvaranEMailManager>())
        return;
    runModal<TDialogTelvaranEMailManager>([](TDialogTelvaranEMailManager&) { return true; }, Stores, UserCode,
                                          UseExistingConnection);
}

bool SelectAccountant(QString& UserCode, QString& PassWord1, QString& PassWord2, TDataModuleStores& Stores) {
    if (bringForward<TDialogTelvaranAccountantManager>())
        return false;
    // Starts as the caller's values and is replaced only when the dialog ends normally. If an
    // exception cuts it short before that, the assignments below write the same values back.
    TAccountantChoice choice{UserCode, PassWord1, PassWord2};
    const bool chosen = runModal<TDialogTelvaranAccountantManager>(
        [&choice](TDialogTelvaranAccountantManager& dialog) {
            choice = dialog.Choice();
            return dialog.Chosen();
        },
        Stores, choice);
    // Copied back even when nothing was chosen, because the dialog may have changed the choice,
    // for example to empty texts; callers must go by the result and not by the values alone.
    UserCode = choice.UserCode;
    PassWord1 = choice.PassWord1;
    PassWord2 = choice.PassWord2;
    return chosen;
}

bool OpenEMailEditor(bool Editing, const QString& HesapAdi, TDataModuleStores& Stores) {
    // The editor works on the current content of the open store, so a closed store is refused here
    // rather than opened.
    if (bringForward<TDialogTelvaranEMailEdit>() || !Stores.ClientDataSetEMails.Active())
        return false;
    return runModal<TDialogTelvaranEMailEdit>(saved, Stores.ClientDataSetEMails, Editing, HesapAdi);
}

bool OpenAccountantEditor(bool Editing, const QString& KullaniciKodu, TDataModuleStores& Stores) {
    if (bringForward<TDialogTelvaranAccountantEdit>() || !Stores.ClientDataSetAccountants.Active())
        return false;
    return runModal<TDialogTelvaranAccountantEdit>(saved, Stores, Editing, KullaniciKodu);
}

void OpenEMailSender(const QString& UserCode, const QString& SourceFile, TSenderFileList* Files,
                     TDataModuleStores& Stores) {
    if (bringForward<TDialogTelvaranEMailSender>())
        return;
    const QString key = SenderStoreKey(UserCode, SourceFile);
    // With no account the user is warned and gets the manager, which opens the store itself
    // because of the false argument. The count is then taken again, since the manager may be
    // closed without anything added; still 0 means no sender, 1 or more goes on.
    if (CountEMailAccounts(Stores, key) == 0) {
        ShowWarning(text(mail_texts::NoEMailAccount), QString(), 10);
        OpenEMailManager(key, false, Stores);
        if (CountEMailAccounts(Stores, key) == 0)
            return;
    }
    runModal<TDialogTelvaranEMailSender>([](TDialogTelvaranEMailSender&) { return true; }, Stores, key, Files);
}

bool EMailSenderOpen() {
    return FindForm<TDialogTelvaranEMailSender>() != nullptr;
}

void InstallMail(TDataModuleCommonTelvaran&) {
    RegisterMailCommandKeys();
    // No file list is passed, so a sender started by this command gets a null Files and works on
    // the process's own stores.
    RegisterCommandHandler(QStringLiteral("CmdSendEMail2"), [](CommandContext& context) {
        const TSenderCommandArgs args = ReadSenderCommandArgs(context);
        OpenEMailSender(args.KullaniciKodu, args.KaynakDosya);
    });
}

} // namespace telvaran
