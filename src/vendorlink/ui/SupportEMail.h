#pragma once

#include "vendorlink/SupportMail.h"

namespace telvaran {

class TDataModuleCommonTelvaran;
class TDataModuleDataBaseTelvaran;

// The support e-mail window: nothing happens while it is open; otherwise it is made, every
// non-empty argument goes into its field (the description as a line of it, the attachments
// appended 1 to 4), and it is shown modally and freed when closed.
void OpenSupportEMail(TDataModuleCommonTelvaran& Module, TDataModuleDataBaseTelvaran& Database,
                      const TSupportEMailArgs& Args = {});
bool SupportEMailOpen();

// The tray item "TrayOpenMailSender" and the command "EPostaGonder" (CmdSendEMail).
void InstallSupportEMail(TDataModuleCommonTelvaran& Module, TDataModuleDataBaseTelvaran& Database);

} // namespace telvaran
