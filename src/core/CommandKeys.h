#pragma once

// The keys of each command: what its handler reads, with which default, which keys it cannot do
// without and which values are paths. The handlers read their keys through these tables and the
// command-file checker judges a file by the same tables, so the two cannot disagree.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace telvaran {

class CommandContext;
class IniFile;

// What a path value must be for the command to work.
enum class KeyPathRole {
    None,
    Source, // a file that must exist
    Target, // a file to be written: its folder must exist and be writable
    TargetMakesFolder, // a file to be written; the command makes a missing folder itself
};

struct CommandKey {
    QString Name;
    QString Default;
    // Without a value the command does nothing (or reports the key as missing).
    bool Required = false;
    KeyPathRole Path = KeyPathRole::None;
    // What the value means, for the sibling programs' developers.
    QString Note;
};

// Keys as a handler got them: every key of the table in its order, trimmed, an empty value
// replaced by the key's default.
class TableKeyValues {
public:
    TableKeyValues() = default;
    explicit TableKeyValues(QList<std::pair<QString, QString>> values) : fValues(std::move(values)) {}

    // Names match without regard to letter case; empty for a key the table does not have.
    QString value(const QString& name) const;
    const QList<std::pair<QString, QString>>& entries() const { return fValues; }

private:
    QList<std::pair<QString, QString>> fValues;
};

struct CommandKeyTable {
    QString Word;
    // Read through ReadCommandKey: every value is cut at its first ";".
    bool ThroughCommandKey = false;
    QList<CommandKey> Keys;
    // Keys read from the section named exactly like the command word even where the others come
    // from the matched section (one by one, so a ";" stays).
    QStringList WordSectionKeys;
    // Required keys whose need depends on other values; when unset, the keys marked Required whose
    // value is empty, in table order.
    std::function<QStringList(const TableKeyValues&)> MissingRule;
    // The handler reports missing keys with the missing-values balloon; otherwise it does nothing,
    // silently.
    bool ReportsMissing = true;
    // One line about what the command does, for the developers' list.
    QString Summary;

    QStringList names() const;
    const CommandKey* find(const QString& name) const; // without regard to letter case
    QStringList missing(const TableKeyValues& values) const;
    // The exact balloon text for the missing keys; empty when none is missing or the handler is silent.
    QString missingMessage(const TableKeyValues& values) const;

    // The section's keys as the handler reads them. A null file reads as empty.
    TableKeyValues read(const IniFile* file, const QString& section) const;
    TableKeyValues read(const CommandContext& context, const QString& section) const;
    // From the section the command reads its keys from (CommandContext::keySection()).
    TableKeyValues read(const CommandContext& context) const;
};

// "| değer(ler)i tanımsız ya da boş !" with the names joined by ", ".
QString MissingValuesMessage(const QStringList& missing);

// The tables the checker sees. Each area registers the tables of the commands it provides, at
// start-up and before a check; a later registration of the same word replaces the earlier one.
void RegisterCommandKeys(const CommandKeyTable& table);
void UnregisterCommandKeys(const QString& word);
// Null when no area of this build has registered the word.
const CommandKeyTable* FindCommandKeys(const QString& word);
// The registered tables in the order of the command table.
std::vector<const CommandKeyTable*> RegisteredCommandKeys();

// The core's own commands (including those that read no keys).
const CommandKeyTable& UpdateCommandKeys();    // "Guncelle"
const CommandKeyTable& IEVersionCommandKeys(); // "IESurumu"
void RegisterCoreCommandKeys();

} // namespace telvaran
