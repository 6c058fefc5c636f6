/*
 * Keeps the keys of a run as name and value pairs beside a list of defaults. Both factories store
 * the defaults and then pass the values through Set, which trims them, fills in defaults and keeps
 * one entry per name. Missing looks only at the results, so a key with a non-empty default does
 * not count as missing.
 */
#include "govsites/SiteKeys.h"

#include "core/CommandContext.h"
#include "core/CommandKeys.h"
#include "core/CoreTexts.h"
#include "core/Dispatcher.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"

namespace telvaran {

TSiteKeys TSiteKeys::FromCommand(const CommandContext& Context, const QString& Section, const CommandKeyTable& Table) {
    const TableKeyValues values = Table.read(Context, Section);
    TSiteKeys result;
    // The defaults must be complete before the first Set, which looks them up.
    for (const CommandKey& key : Table.Keys)
        result.fDefaults.append({key.Name, key.Default});
    for (const CommandKey& key : Table.Keys)
        result.Set(key.Name, values.value(key.Name));
    return result;
}

TSiteKeys TSiteKeys::FromValues(const QList<TSiteKey>& Keys, const QList<std::pair<QString, QString>>& Values) {
    TSiteKeys result;
    result.fDefaults = Keys;
    // Gives each listed key its default first; a value given later replaces it, and of two values
    // for one name the last counts.
    for (const TSiteKey& key : Keys)
        result.Set(key.Name, {});
    for (const auto& [name, value] : Values)
        result.Set(name, value);
    return result;
}

int TSiteKeys::IndexOf(const QString& Name) const {
    for (int i = 0; i < fValues.size(); ++i)
        if (fValues[i].first.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TSiteKeys::Set(const QString& Name, const QString& Value) {
    QString value = Value.trimmed();
    // With the default "02", both "" and "  " give "02"; a name without a default stays empty.
    if (value.isEmpty())
        for (const TSiteKey& key : fDefaults)
            if (key.Name.compare(Name, Qt::CaseInsensitive) == 0)
                value = key.Default;
    // An existing entry keeps its place and the spelling it was first set with.
    const int index = IndexOf(Name);
    if (index < 0)
        fValues.append({Name, value});
    else
        fValues[index].second = value;
}

QString TSiteKeys::Value(const QString& Name) const {
    const int index = IndexOf(Name);
    return index < 0 ? QString() : fValues[index].second;
}

QStringList TSiteKeys::Names() const {
    QStringList names;
    for (const auto& entry : fValues)
        names << entry.first;
    return names;
}

QStringList TSiteKeys::Missing(const QStringList& Required) const {
    QStringList missing;
    for (const QString& name : Required)
        if (!Has(name) && !missing.contains(name))
            missing << name;
    return missing;
}

QString MissingKeysText(const QStringList& Missing) {
    return FillPlaceholders(text(core_texts::MissingValues), {Missing.join(QStringLiteral(", "))});
}

bool ReportMissingKeys(const QStringList& Missing) {
    if (Missing.isEmpty())
        return false;
    ShowCommandError(MissingKeysText(Missing));
    return true;
}

} // namespace telvaran
