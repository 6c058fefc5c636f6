#pragma once

// The SMTP connection of a mail account of the store: its connection type as the TLS mode and the
// port the type calls for.
#include "framework/SmtpSender.h"

namespace telvaran {

class TClientDataSet;

// 0 plain, 1 TLS from the first byte, 2 STARTTLS required, 3 STARTTLS when offered; anything else
// plain.
SmtpTls SenderTls(int baglantiTuru);

// The account's port, except that TLS from the first byte never goes to the plain port 25 (it
// uses 465) and STARTTLS never goes to the TLS port 465 (it uses 25).
int SenderPort(int baglantiTuru, int smtpKanali);

// The current record of the mail-account store as the SMTP account to send from.
SmtpAccount SenderSmtpAccount(const TClientDataSet& emails);

} // namespace telvaran
