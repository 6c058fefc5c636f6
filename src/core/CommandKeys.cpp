/*
 * Keeps a table of keys per command word and turns a section of an INI file into values by that
 * table. read() fills a TableKeyValues with defaults applied, and missing() and missingMessage()
 * then judge those values, so a caller reads first and asks afterwards. Registered tables are
 * copied into one shared hash, which the lookups consult. RegisterCoreCommandKeys() must run
 * before FindCommandKeys() can return the core tables, while a handler may take its own table
 * directly without any registration.
 */
#include "core/CommandKeys.h"

#include "core/CommandContext.h"
#include "core/CommandTable.h"
#include "core/CoreTexts.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"
#include "platform/IniFile.h"

#include <QHash>

namespace telvaran {
namespace {

// Created on first use, so a registration made during another file's static initialisation still
// finds a live hash. Nothing here locks it: registration must not overlap with lookups on another
// thread.
QHash<QString, CommandKeyTable>& registered() {
    static QHash<QString, CommandKeyTable> tables;
    return tables;
}

// Trimming makes a value of blanks count as empty, so the key's default and the missing check
// treat it like an absent key.
QString readTrimmed(const IniFile* file, const QString& section, const QString& key) {
    return file ? qstr(file->readString(str(section), str(key))).trimmed() : QString();
}

// Keys stays empty, so read() yields no entries and missing() has nothing to name. The summary
// goes through UTF-8 because it holds Turkish letters.
CommandKeyTable noKeys(const char* word, const char* summary) {
    CommandKeyTable table;
    table.Word = QString::fromLatin1(word);
    table.Summary = QString::fromUtf8(summary);
    return table;
}

} // namespace

// The first entry with a matching name wins. An unknown key and a key with an empty value give the
// same result, so a caller cannot tell them apart here.
QString TableKeyValues::value(const QString& name) const {
    for (const auto& [key, value] : fValues)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QStringList CommandKeyTable::names() const {
    QStringList result;
    for (const CommandKey& key : Keys)
        result << key.Name;
    return result;
}

// The pointer leads into Keys and holds only as long as the table lives and its list is unchanged.
const CommandKey* CommandKeyTable::find(const QString& name) const {
    for (const CommandKey& key : Keys)
        if (key.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &key;
    return nullptr;
}

// A MissingRule replaces the check of the Required marks entirely. Without one, the check runs on
// values that already carry defaults, so a required key with a non-empty default is not named
// after read().
QStringList CommandKeyTable::missing(const TableKeyValues& values) const {
    if (MissingRule)
        return MissingRule(values);
    QStringList result;
    for (const CommandKey& key : Keys)
        if (key.Required && values.value(key.Name).isEmpty())
            result << key.Name;
    return result;
}

// An empty result does not prove the section complete, because a silent handler gives one too; ask
// missing() for that.
QString CommandKeyTable::missingMessage(const TableKeyValues& values) const {
    const QStringList names = missing(values);
    return names.isEmpty() || !ReportsMissing ? QString() : MissingValuesMessage(names);
}

TableKeyValues CommandKeyTable::read(const IniFile* file, const QString& section) const {
    QList<std::pair<QString, QString>> values;
    if (ThroughCommandKey) {
        // The handlers' rule: key "=" value ";" joined, then split at every ";".
        QString joined;
        // With keys A and B holding "x;y" and "z", joined becomes "A=x;y;B=z;". The split then
        // leaves "A=x", "y" and "B=z", so A keeps only "x". Empty keys are joined as well, as
        // "A=;".
        for (const CommandKey& key : Keys)
            joined += key.Name + u'=' + readTrimmed(file, section, key.Name) + u';';
        const CommandKeyValues pieces(joined);
        for (const CommandKey& key : Keys)
            values.append({key.Name, pieces.value(key.Name, key.Default)});
    } else {
        // Each key is read on its own here, so a value "x;y" arrives whole.
        for (const CommandKey& key : Keys) {
            const QString value = readTrimmed(file, section, key.Name);
            values.append({key.Name, value.isEmpty() ? key.Default : value});
        }
    }
    return TableKeyValues(std::move(values));
}

TableKeyValues CommandKeyTable::read(const CommandContext& context, const QString& section) const {
    return read(context.file().get(), section);
}

TableKeyValues CommandKeyTable::read(const CommandContext& context) const {
    return read(context, context.keySection());
}

QString MissingValuesMessage(const QStringList& missing) {
    return FillPlaceholders(text(core_texts::MissingValues), {missing.join(QStringLiteral(", "))});
}

void RegisterCommandKeys(const CommandKeyTable& table) {
    // The hash stores a copy, so changing the caller's table afterwards has no effect until it is
    // registered again.
    registered().insert(table.Word, table);
}

void UnregisterCommandKeys(const QString& word) {
    registered().remove(word);
}

// The word must match exactly, letter case included, unlike key names. The pointer leads into the
// hash, and registering or removing a table may invalidate it, so use it before the tables change.
const CommandKeyTable* FindCommandKeys(const QString& word) {
    const auto found = registered().constFind(word);
    return found == registered().cend() ? nullptr : &found.value();
}

// Walks the command table because the hash has no dependable order. A table registered under a
// word outside the command table is left out, though FindCommandKeys() still finds it. The
// pointers carry the same limit as those of FindCommandKeys().
std::vector<const CommandKeyTable*> RegisteredCommandKeys() {
    std::vector<const CommandKeyTable*> tables;
    for (const CommandWord& command : CommandTable())
        if (const CommandKeyTable* table = FindCommandKeys(command.Word()))
            tables.push_back(table);
    return tables;
}

const CommandKeyTable& UpdateCommandKeys() {
    static const CommandKeyTable table = [] {
        CommandKeyTable t;
        t.Word = QStringLiteral("Guncelle");
        t.Keys = {{QStringLiteral("Uygulama"), {}, true, KeyPathRole::None,
                   QStringLiteral("güncellenecek programın modül kodu")}};
        // CmdDownLoads returns without a message when this key is empty, so missingMessage() has
        // to stay empty as well.
        t.ReportsMissing = false;
        t.Summary = QStringLiteral("Bir programın güncelleme penceresini açar.");
        return t;
    }();
    return table;
}

const CommandKeyTable& IEVersionCommandKeys() {
    static const CommandKeyTable table = [] {
        CommandKeyTable t;
        t.Word = QStringLiteral("IESurumu");
        // Target, not TargetMakesFolder: CmdIEVersion opens the file for writing but creates no
        // folder for it.
        t.Keys = {{QStringLiteral("HedefDosya"), {}, true, KeyPathRole::Target,
                   QStringLiteral("tarayıcı sürümünün yazılacağı metin dosyası")}};
        t.ReportsMissing = false;
        t.Summary = QStringLiteral("Tarayıcının sürümünü bir dosyaya yazar.");
        return t;
    }();
    return table;
}

// Commands without keys are registered too, so that a null from FindCommandKeys() means an
// unregistered word and not merely one without keys.
void RegisterCoreCommandKeys() {
    RegisterCommandKeys(noKeys("Kur", "Programı oturum açılışında başlayacak şekilde kaydeder."));
    RegisterCommandKeys(noKeys("Kaldir", "Oturum açılışındaki başlatma kaydını siler."));
    RegisterCommandKeys(noKeys("Haberler", "Sürüm notları penceresini açar."));
    RegisterCommandKeys(UpdateCommandKeys());
    RegisterCommandKeys(noKeys("UzaktanYardim", "Uzaktan yardım penceresini açar."));
    RegisterCommandKeys(noKeys("ArsivleZentBriSQL", "\"WinBrimsel\" klasörünü yedekler."));
    RegisterCommandKeys(noKeys("ArsivleZentBri", "\"ZentBri\" klasörünü yedekler."));
    RegisterCommandKeys(noKeys("ArsivleZent", "\"Zent\" klasörünü yedekler."));
    RegisterCommandKeys(IEVersionCommandKeys());
}

} // namespace telvaran
