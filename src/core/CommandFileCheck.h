#pragma once

// Judges a command file the way the dispatcher and the handlers would read it, without running
// anything: which command each section reaches, which keys it uses, what would stop it.
#include "platform/CodePage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace telvaran {

enum class CheckSeverity { Error, Warning };

struct CheckFinding {
    CheckSeverity Severity = CheckSeverity::Error;
    QString Kind;   // stable name for tools: "unknown-command", "missing-keys", ...
    QString Key;    // the key concerned, when one is
    QString Text;   // Turkish, for the report
    QString Detail; // nearest name, native path, ... (kind-specific)
};

struct CheckedKey {
    QString Name;
    QString Value;     // as the handler gets it
    bool FromDefault = false;
    QString Written;   // as written in the file, when it differs from Value (a ";" cut it)
    QString Section;   // where it was read
    QString NativePath; // a path value on this machine, when the key is a path
};

struct CheckedSection {
    QString Name;
    int Line = 0;              // of its header, from 1
    QString Word;              // matched command word; empty when none
    QString Handler;
    bool Available = false;    // the command is in this build
    QString KeySection;        // where its keys are read from; empty for commands without keys
    QList<CheckedKey> Keys;
    QStringList Missing;       // required keys that are empty
    QString MissingText;       // the handler's own balloon text, empty when it is silent
    QList<CheckFinding> Findings;

    bool Runs() const;
};

struct CommandFileCheck {
    enum class FileState { Read, Missing, Unreadable, TooLarge };

    QString File;        // as given or as the program would name it (Windows form)
    QString NativeFile;  // where it was read
    QString TerminalNo;  // the terminal number the program would use
    CodePage AnsiCodePage = CodePage::Cp1254;
    FileState State = FileState::Read;
    QList<CheckedSection> Sections;
    QList<CheckFinding> FileFindings; // findings outside every section (bytes before the first one)

    // 0: every section would run; 1: some would not; 2: the file cannot be read.
    int ExitCode() const;
};

// How paths of the file are found on this machine; the drive map by default.
using NativePathResolver = std::function<QString(const QString& windowsPath)>;

// Checks the bytes of a command file against the registered key tables.
CommandFileCheck CheckCommandFileBytes(const std::string& bytes, CodePage ansiCodePage,
                                       const NativePathResolver& resolve = {});
// Reads and checks the file at the native path (the dispatcher's size bound applies).
CommandFileCheck CheckCommandFile(const QString& nativePath, CodePage ansiCodePage,
                                  const NativePathResolver& resolve = {});

// The command word whose name differs from the section's beginning only by letter case or one
// letter; empty when none does.
QString NearestCommandWord(const QString& sectionName);
// The name of the list that differs from `name` by at most two letters (letter case aside);
// empty when none does.
QString NearestName(const QString& name, const QStringList& names);

} // namespace telvaran
