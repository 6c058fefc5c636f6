// The command file the sibling programs write and the network-wide exit datagram.
#include "FuzzEntries.h"

#include "core/CommandTable.h"
#include "core/NetworkExit.h"
#include "platform/IniFile.h"

#include <QString>

namespace telvaran::fuzz {

// Feeds arbitrary bytes to the command-file parser and to the exit-datagram test, and states
// through Require what must hold for the results. Each section name is matched against the command
// table, and its values are then read both as text and as integers.
void FuzzCommandFile(std::string_view bytes) {
    const IniFile file(ScratchFolder() + "/Ravelkin.Ini", bytes, CodePage::Cp1254);
    for (const std::string& section : file.sectionNames()) {
        const QString name = QString::fromStdString(section);
        if (const CommandWord* command = MatchCommand(name))
            Require(name.startsWith(command->Word()), "a matched section begins with its word");
        for (const auto& [key, value] : file.sectionValues(section)) {
            Require(IsUtf8(key) && IsUtf8(value), "keys and values are UTF-8");
            (void)file.readInteger(section, key, -1);
        }
    }
}

void FuzzExitDatagram(std::string_view bytes) {
    const QByteArray datagram(bytes.data(), qsizetype(bytes.size()));
    // Comparing the two results checks both directions: the exact datagram must be accepted, and
    // one with an extra byte refused.
    Require(IsNetworkExitDatagram(datagram) == (datagram == NetworkExitDatagram()),
            "only the exact exit datagram closes the program");
}

} // namespace telvaran::fuzz
