#pragma once

// Entry routines of the store dialogs, for the file manager and the bulk sender. Each brings an
// already open dialog of its kind to the front and returns instead of opening a second one;
// otherwise it shows the dialog modally and frees it. An exception while the dialog is shown is
// swallowed (the dialog is freed all the same). `Stores` is the process's stores unless a caller
// (a test) brings its own.
#include "mail/DataModuleStores.h"
#include "mail/SenderFiles.h"

#include <QString>

namespace telvaran {

// The mail accounts of the accountant UserCode. UseExistingConnection false: the manager opens
// that store itself and saves and closes it at the end. True: it works on the mail-account store
// the caller holds open (the sender) and leaves it open, saved, with the caller's current record
// current again.
void OpenEMailManager(const QString& UserCode, bool UseExistingConnection,
                      TDataModuleStores& Stores = TDataModuleStores::Instance());

// Lets the user manage the accountants and choose one. In: the accountant to start on (its code
// and passwords). Out: the chosen accountant's code and two passwords ("S&eç" or a double-click;
// the result is true); otherwise what came in while that accountant still exists, else three
// empty texts. The accountant store is reloaded from its file at the start and saved and closed
// at the end. With a manager already open: brought forward, values unchanged, false.
bool SelectAccountant(QString& UserCode, QString& PassWord1, QString& PassWord2,
                      TDataModuleStores& Stores = TDataModuleStores::Instance());

// Adds (Editing false) or edits the account named HesapAdi of the mail-account store that is open
// now; the store is neither opened nor closed. True when the editor posted the record.
bool OpenEMailEditor(bool Editing, const QString& HesapAdi,
                     TDataModuleStores& Stores = TDataModuleStores::Instance());

// Adds or edits the accountant with this code in the accountant store that is open now. The code
// is also the key whose mail accounts the editor's "&E-Posta..." button manages (for a new
// accountant the caller passes the code it started from). True when the editor posted the record.
// Both editors do nothing (false) while their store is closed.
bool OpenAccountantEditor(bool Editing, const QString& KullaniciKodu,
                          TDataModuleStores& Stores = TDataModuleStores::Instance());

// The bulk sender. Its mail accounts are those of the key SenderStoreKey(UserCode, SourceFile);
// when there are none the user is told so and may add some in the account manager, and the sender
// opens only if there are some afterwards. Files: the file manager's list, whose ticked rows become
// the messages (the ticks are cleared); without one the sender has no file to send.
void OpenEMailSender(const QString& UserCode, const QString& SourceFile, TSenderFileList* Files = nullptr,
                     TDataModuleStores& Stores = TDataModuleStores::Instance());
bool EMailSenderOpen();

class TDataModuleCommonTelvaran;
// The command "EPostaGonder2" (CmdSendEMail2).
void InstallMail(TDataModuleCommonTelvaran& Module);

} // namespace telvaran
