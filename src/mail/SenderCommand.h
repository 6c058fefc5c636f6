#pragma once

#include <QString>

namespace telvaran {

class CommandContext;
struct CommandKeyTable;

// The keys of the "EPostaGonder2" command: the accountant's user code and the source file.
struct TSenderCommandArgs {
    QString KullaniciKodu;
    QString KaynakDosya;
};

// Read from the command's own section as every handler reads its keys (trimmed, a value ends at
// its first ";").
TSenderCommandArgs ReadSenderCommandArgs(const CommandContext& context);

// The command's keys, and their registration for the command-file checker.
const CommandKeyTable& SenderCommandKeys();
void RegisterMailCommandKeys();

} // namespace telvaran
