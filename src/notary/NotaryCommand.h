#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

namespace telvaran {

class CommandContext;
struct CommandKeyTable;
class TDataModuleCommonTelvaran;

// "TNBDefterTasdik": submits the ledger file of the command's keys to the notary union behind the
// wait window, then lists the taxpayers whose sets were not sent or warns that authentication failed.
void CmdTNBDefterTasdik(CommandContext& context);

// The keys of the command, as read from its section.
struct TNotaryKeys {
    QString KullaniciKodu;
    QString Parola;
    QString KaynakDosya;
};

// The worker's part: checks the keys and the file, then runs the submission. True when the user
// was authenticated (the file has been written back); unsent then names the taxpayers whose sets
// did not go out.
bool SubmitLedgers(const TNotaryKeys& keys, QStringList& unsent);

// How long the success texts stay in the wait window before it closes; tests shorten it.
void SetLedgerReadingPause(std::chrono::milliseconds pause);

// The command's keys; registered for the command-file checker by RegisterNotaryCommandKeys.
const CommandKeyTable& NotaryCommandKeys();
void RegisterNotaryCommandKeys();

// Registers the command's handler (and its keys).
void InstallNotary(TDataModuleCommonTelvaran& module);

} // namespace telvaran
