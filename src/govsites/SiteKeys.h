#pragma once

// The keys of one site run: read from the command section, or handed over in memory (so that
// passwords from a store never pass through the command file). Values are trimmed; an empty or
// missing value gives the key's default.
#include <QList>
#include <QString>
#include <QStringList>

namespace telvaran {

class CommandContext;
struct CommandKeyTable;

struct TSiteKey {
    QString Name;
    QString Default;
};

class TSiteKeys {
public:
    TSiteKeys() = default;

    // Every key of the command's table from the section, as the table says they are read (the
    // site commands: together, a value ends at its first ";").
    static TSiteKeys FromCommand(const CommandContext& Context, const QString& Section, const CommandKeyTable& Table);
    // The listed keys from values given in memory (missing ones get their defaults).
    static TSiteKeys FromValues(const QList<TSiteKey>& Keys, const QList<std::pair<QString, QString>>& Values);

    // Sets a key (trimmed; empty gives the key's default when it is listed with one).
    void Set(const QString& Name, const QString& Value);
    // The value, empty for a key that was not read. Names match in any letter case.
    QString Value(const QString& Name) const;
    bool Has(const QString& Name) const { return !Value(Name).isEmpty(); }
    QStringList Names() const;

    // The names of the keys of the list whose value is empty, in the list's order.
    QStringList Missing(const QStringList& Required) const;

private:
    int IndexOf(const QString& Name) const;
    QList<TSiteKey> fDefaults;
    QList<std::pair<QString, QString>> fValues;
};

// "| değer(ler)i tanımsız ya da boş !" with the names joined by ", ".
QString MissingKeysText(const QStringList& Missing);
// The error balloon for missing keys; false (nothing shown) when none is missing.
bool ReportMissingKeys(const QStringList& Missing);

} // namespace telvaran
