#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>

namespace telvaran {

class CommandContext;
struct CommandKeyTable;

// The command section the e-declaration worker reads.
inline constexpr char16_t kGibSection[] = u"GIBEBeyanname";

// The command's keys, and their registration for the command-file checker.
const CommandKeyTable& GibCommandKeys();
void RegisterDeclarationsCommandKeys();

// The worker's keys in the order it reads them (eighteen).
const QStringList& GibKeyNames();

// The e-declaration worker's key/value set (SLb): one entry per key of GibKeyNames(), in that
// order. Values are trimmed; an empty "Tarih" counts as "2".
class TGibKeys {
public:
    TGibKeys();

    // From a section of the command file, key by key through ReadCommandKey: the joined pieces are
    // split again at ";", so a value ends at its first ";".
    static TGibKeys FromCommand(const CommandContext& context, const QString& section);
    // Handed over in memory (the file manager): same trimming and default, the values kept whole,
    // so a password with a ";" survives. Keys outside GibKeyNames() are ignored.
    static TGibKeys FromValues(const std::map<QString, QString>& values);

    QString value(const QString& key) const;
    const QList<QPair<QString, QString>>& entries() const { return fEntries; }

    // "Islem" as an integer; -1 when it is no whole number.
    int Islem() const;
    // Names of the keys the operation needs but that are empty, in this order: "Islem" always;
    // "Dosya" for 0, 1, 2; "KullaniciKodu", "Parola", "Sifre" for 1, 3, 8, 9.
    QStringList MissingKeys() const;
    // The error balloon's text for MissingKeys(); empty when nothing is missing.
    QString MissingKeysMessage() const;

private:
    void set(const QString& key, const QString& value);

    QList<QPair<QString, QString>> fEntries;
};

} // namespace telvaran
