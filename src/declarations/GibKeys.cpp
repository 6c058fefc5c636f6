/*
 * Defines the command's key table and the value set built from it. The table is created on first
 * use, and its names and defaults determine the entries of each TGibKeys. Values from the command
 * file and values handed over in memory both pass through set(), which trims them and applies the
 * defaults. The table's missing-key rule builds a TGibKeys as well, so a checker using it applies
 * the same rules as MissingKeys().
 */
#include "declarations/GibKeys.h"

#include "core/CommandContext.h"
#include "core/CommandKeys.h"
#include "declarations/DeclarationsTexts.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"

namespace telvaran {

namespace {

QString defaultOf(const QString& key) {
    const CommandKey* known = GibCommandKeys().find(key);
    return known ? known->Default : QString();
}

} // namespace

const CommandKeyTable& GibCommandKeys() {
    static const CommandKeyTable table = [] {
        CommandKeyTable t;
        t.Word = QString::fromUtf16(kGibSection);
        t.ThroughCommandKey = true;
        for (const char* name : {"Islem", "KullaniciKodu", "Parola", "Sifre", "Dosya", "TCKimlikNo", "VergiNo",
                                 "Kaynak", "Durum", "Tarih", "BaslangicGun", "BaslangicAy", "BaslangicYil", "BitisGun",
                                 "BitisAy", "BitisYil", "Indir", "Beyanname"})
            t.Keys.append({QString::fromLatin1(name), {}});
        // The loop above adds bare names, so defaults and path roles are put on the finished
        // entries here.
        for (CommandKey& key : t.Keys) {
            if (key.Name == QLatin1String("Tarih"))
                key.Default = QStringLiteral("2");
            if (key.Name == QLatin1String("Dosya"))
                key.Path = KeyPathRole::Source;
        }
        // The handler takes the operation from the command word's section.
        t.WordSectionKeys = {QStringLiteral("Islem")};
        // The rule constructs a TGibKeys, which needs this table, so it may run only after the
        // table is complete; calling it inside this initializer would enter the initializer again.
        t.MissingRule = [](const TableKeyValues& values) {
            std::map<QString, QString> given;
            for (const auto& [key, value] : values.entries())
                given[key] = value;
            return TGibKeys::FromValues(given).MissingKeys();
        };
        t.Summary = QStringLiteral("e-Beyanname sitesinde beyanname gönderir, arar ve indirir.");
        return t;
    }();
    return table;
}

void RegisterDeclarationsCommandKeys() {
    RegisterCommandKeys(GibCommandKeys());
}

const QStringList& GibKeyNames() {
    static const QStringList names = GibCommandKeys().names();
    return names;
}

TGibKeys::TGibKeys() {
    for (const QString& key : GibKeyNames())
        fEntries.append({key, defaultOf(key)});
}

// A blank value brings the default back: "  " turns "Tarih" into "2" and "Dosya" into an empty
// text. The key must be spelled exactly as in the table, otherwise nothing is set.
void TGibKeys::set(const QString& key, const QString& value) {
    const QString trimmed = value.trimmed();
    for (auto& entry : fEntries)
        if (entry.first == key)
            entry.second = trimmed.isEmpty() ? defaultOf(key) : trimmed;
}

TGibKeys TGibKeys::FromCommand(const CommandContext& context, const QString& section) {
    const TableKeyValues values = GibCommandKeys().read(context, section);
    TGibKeys keys;
    for (const QString& key : GibKeyNames())
        keys.set(key, values.value(key));
    return keys;
}

TGibKeys TGibKeys::FromValues(const std::map<QString, QString>& values) {
    TGibKeys keys;
    // Names match in any letter case, but the table's spelling is passed on because set() compares
    // exactly. If two given keys differ only in case, the later one in map order wins.
    for (const auto& [key, value] : values)
        for (const QString& known : GibKeyNames())
            if (known.compare(key, Qt::CaseInsensitive) == 0)
                keys.set(known, value);
    return keys;
}

QString TGibKeys::value(const QString& key) const {
    for (const auto& entry : fEntries)
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    return {};
}

int TGibKeys::Islem() const {
    bool ok = false;
    const int islem = value(QStringLiteral("Islem")).toInt(&ok);
    // toInt gives 0 for a text that is no number, and 0 is a valid operation, hence the separate
    // -1.
    return ok ? islem : -1;
}

QStringList TGibKeys::MissingKeys() const {
    QStringList needed{QStringLiteral("Islem")};
    const int islem = Islem();
    // Operation 1 is in both groups: with "Dosya" and "Parola" empty and the rest given, the
    // result is those two names in that order.
    if (islem == 0 || islem == 1 || islem == 2)
        needed << QStringLiteral("Dosya");
    if (islem == 1 || islem == 3 || islem == 8 || islem == 9)
        needed << QStringLiteral("KullaniciKodu") << QStringLiteral("Parola") << QStringLiteral("Sifre");
    QStringList missing;
    for (const QString& key : needed)
        if (value(key).isEmpty())
            missing << key;
    return missing;
}

QString TGibKeys::MissingKeysMessage() const {
    const QStringList missing = MissingKeys();
    if (missing.isEmpty())
        return {};
    return FillPlaceholders(text(declarations_texts::KeysMissing), {missing.join(QStringLiteral(", "))});
}

} // namespace telvaran
