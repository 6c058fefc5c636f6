#pragma once

#include <QString>
#include <span>

namespace telvaran {

// Where a command's handler reads its keys.
enum class CommandSection {
    None,          // reads no keys
    Word,          // always the section named exactly like the command word
    Matched,       // the section that was matched (CurrSec)
    WordAndMatched // the handler reads the word's section, its worker the matched one
};

// One entry of the command file's vocabulary.
struct CommandWord {
    const char* word;    // section names begin with it (case-sensitive)
    const char* handler; // handler name, also its member of the running-command set
    CommandSection section;
    // The handler marks itself running (the backups, which the tray menu starts as well); for
    // every other command the dispatcher marks it around the call.
    bool marksItself = false;

    QString Word() const { return QString::fromLatin1(word); }
    QString Handler() const { return QString::fromLatin1(handler); }
};

// All command words in matching order: a longer word stands before a shorter word that begins it.
std::span<const CommandWord> CommandTable();

// The first word, in table order, with which the section name begins; null when none does.
const CommandWord* MatchCommand(const QString& sectionName);

// The entry of a handler name; null when there is none.
const CommandWord* FindCommandByHandler(const QString& handlerName);

} // namespace telvaran
