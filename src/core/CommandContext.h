#pragma once

#include "core/CommandTable.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace telvaran {

class Identity;
class IniFile;
class TDataModuleCommonTelvaran;

// Values looked up in the joined "key=value;" pieces of ReadCommandKey: the text is split at every
// ";", so a value ends at its first ";". Keys match without regard to letter case, the first piece
// wins; values are trimmed and an empty one gives the default.
class CommandKeyValues {
public:
    CommandKeyValues() = default;
    // The joined pieces, as the handlers build them (the last ";" is dropped here).
    explicit CommandKeyValues(const QString& joined);

    QString value(const QString& key, const QString& defaultValue = {}) const;
    const QStringList& pieces() const { return fPieces; }

private:
    QStringList fPieces;
};

// What a command handler gets: its section, the command file as it was read at the start of the
// dispatcher run, and the application's data module. Copyable and safe to hand to a worker job
// (the file is shared and only read).
class CommandContext {
public:
    CommandContext(TDataModuleCommonTelvaran& module, const CommandWord& command, QString section,
                   std::shared_ptr<const IniFile> file);

    const CommandWord& command() const { return *fCommand; }
    QString word() const { return fCommand->Word(); }
    // The section being dispatched.
    const QString& CurrSec() const { return fSection; }
    // The section whose keys the handler reads: CurrSec for commands that read the matched section,
    // else the section named exactly like the command word.
    QString keySection() const;

    // A key of any section of the command file, trimmed; an empty or missing value gives the default.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A key of keySection().
    QString ReadKey(const QString& key, const QString& defaultValue = {}) const;
    bool SectionExists(const QString& section) const;
    QStringList SectionKeys(const QString& section) const;

    // key "=" value ";" for one key (the value trimmed, possibly empty).
    QString ReadCommandKey(const QString& section, const QString& key) const;
    // The handlers' way of reading several keys at once through ReadCommandKey.
    CommandKeyValues ReadCommandKeys(const QString& section, const QStringList& keys) const;

    TDataModuleCommonTelvaran& module() const { return *fModule; }
    Identity& identity() const;
    // The launcher waits for this run ("-B").
    bool WaitForProcess() const;
    // Native path of the command file.
    QString commandFile() const;
    const std::shared_ptr<const IniFile>& file() const { return fFile; }

private:
    TDataModuleCommonTelvaran* fModule;
    const CommandWord* fCommand;
    QString fSection;
    std::shared_ptr<const IniFile> fFile;
};

} // namespace telvaran
