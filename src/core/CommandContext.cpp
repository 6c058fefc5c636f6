/*
 * Gives command handlers their view of the command file. CommandContext reads trimmed values from
 * the shared IniFile; ReadCommandKeys joins several of them into one "key=value;" text and
 * CommandKeyValues takes it apart again. That round trip is what ends a value at its first
 * semicolon, whereas ReadKey and ReadString return it whole.
 */
#include "core/CommandContext.h"

#include "core/DataModuleCommonTelvaran.h"
#include "framework/StringConversions.h"
#include "platform/IniFile.h"

namespace telvaran {

CommandKeyValues::CommandKeyValues(const QString& joined) {
    QString text = joined;
    if (text.endsWith(u';'))
        text.chop(1);
    // Splitting an empty text would give one empty piece, so the list is left empty instead.
    if (!text.isEmpty())
        fPieces = text.split(u';');
}

QString CommandKeyValues::value(const QString& key, const QString& defaultValue) const {
    for (const QString& piece : fPieces) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0 || piece.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // The first piece with the key decides, even when its value is empty: for "A=;A=x" the
        // default is returned, not "x".
        const QString value = piece.mid(equals + 1).trimmed();
        return value.isEmpty() ? defaultValue : value;
    }
    return defaultValue;
}

CommandContext::CommandContext(TDataModuleCommonTelvaran& module, const CommandWord& command, QString section,
                               std::shared_ptr<const IniFile> file)
    : fModule(&module), fCommand(&command), fSection(std::move(section)), fFile(std::move(file)) {}

QString CommandContext::keySection() const {
    // Only Matched gives the dispatched section. A WordAndMatched command gets its word's section
    // here and reaches the matched one through CurrSec().
    return fCommand->section == CommandSection::Matched ? fSection : word();
}

QString CommandContext::ReadString(const QString& section, const QString& key,
                                   const QString& defaultValue) const {
    // Without a file each read gives its default.
    if (!fFile)
        return defaultValue;
    const QString value = qstr(fFile->readString(str(section), str(key))).trimmed();
    return value.isEmpty() ? defaultValue : value;
}

QString CommandContext::ReadKey(const QString& key, const QString& defaultValue) const {
    return ReadString(keySection(), key, defaultValue);
}

bool CommandContext::SectionExists(const QString& section) const {
    return fFile && fFile->sectionExists(str(section));
}

QStringList CommandContext::SectionKeys(const QString& section) const {
    QStringList keys;
    if (fFile)
        for (const std::string& key : fFile->sectionKeys(str(section)))
            keys << qstr(key);
    return keys;
}

QString CommandContext::ReadCommandKey(const QString& section, const QString& key) const {
    return key + u'=' + ReadString(section, key) + u';';
}

CommandKeyValues CommandContext::ReadCommandKeys(const QString& section, const QStringList& keys) const {
    QString joined;
    for (const QString& key : keys)
        joined += ReadCommandKey(section, key);
    return CommandKeyValues(joined);
}

Identity& CommandContext::identity() const {
    return fModule->identity();
}

bool CommandContext::WaitForProcess() const {
    return fModule->WaitForProcess;
}

QString CommandContext::commandFile() const {
    return fFile ? qstr(fFile->path()) : QString();
}

} // namespace telvaran
