#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace telvaran {

// The roles of the tray program, chosen by its first argument.
enum class TelvaranRole {
    Resident,  // no arguments: stays until logoff
    Runner,    // "-X" or "-B": runs the command file, then ends
    KillAll,   // "-KillAll": sends the network-wide exit, then ends
    Other,     // any other first argument: nothing more
};

// "--check [file] [--terminal NNN] [--json]" or "--check --list-keys [--markdown]": judge a command
// file, or list the commands' keys, without starting the program.
struct CheckRequest {
    QString File;       // empty: the file this workstation would read
    QString TerminalNo; // empty: the one the program would find
    bool Json = false;
    bool ListKeys = false;
    bool Markdown = false;
    QString BadArgument; // the first argument not understood
};

// The program's arguments without the program name.
class StartArguments {
public:
    explicit StartArguments(QStringList arguments = {}) : fArguments(std::move(arguments)) {}

    TelvaranRole role() const;
    const QStringList& arguments() const { return fArguments; }
    QString first() const { return fArguments.value(0); }
    // "-X"/"-B": the terminal number and the sibling folder (trimmed).
    QString terminalNo() const { return fArguments.value(1); }
    QString siblingFolder() const { return fArguments.value(2).trimmed(); }
    // With exactly two arguments the second one is the terminal number override.
    bool twoArguments() const { return fArguments.size() == 2; }
    // The check, when the first argument asks for it.
    std::optional<CheckRequest> checkRequest() const;

private:
    QStringList fArguments;
};

} // namespace telvaran
