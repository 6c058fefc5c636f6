#include "declarations/GibKeys.h"

#include "core/CommandContext.h"
#include "declarations/DeclarationsTexts.h"
#include "framework/StringConversions.h"
#include "framework/Utils.h"

namespace telvaran {

namespace {

const QString kTarih = QStringLiteral("Tarih");
const QString kTarihDefault = QStringLiteral("2");

QString defaultOf(const QString& key) {
    return key == kTarih ? kTarihDefault : QString();
}

} // namespace

const QStringList& GibKeyNames() {
    static const QStringList names{
        QStringLiteral("Islem"),        QStringLiteral("KullaniciKodu"), QStringLiteral("Parola"),
        QStringLiteral("Sifre"),        QStringLiteral("Dosya"),         QStringLiteral("TCKimlikNo"),
        QStringLiteral("VergiNo"),      QStringLiteral("Kaynak"),        QStringLiteral("Durum"),
        QStringLiteral("Tarih"),        QStringLiteral("BaslangicGun"),  QStringLiteral("BaslangicAy"),
        QStringLiteral("BaslangicYil"), QStringLiteral("BitisGun"),      QStringLiteral("BitisAy"),
        QStringLiteral("BitisYil"),     QStringLiteral("Indir"),         QStringLiteral("Beyanname")};
    return names;
}

TGibKeys::TGibKeys() {
    for (const QString& key : GibKeyNames())
        fEntries.append({key, defaultOf(key)});
}

void TGibKeys::set(const QString& key, const QString& value) {
    const QString trimmed = value.trimmed();
    for (auto& entry : fEntries)
        if (entry.first == key)
            entry.second = trimmed.isEmpty() ? defaultOf(key) : trimmed;
}

TGibKeys TGibKeys::FromCommand(const CommandContext& context, const QString& section) {
    const CommandKeyValues values = context.ReadCommandKeys(section, GibKeyNames());
    TGibKeys keys;
    for (const QString& key : GibKeyNames())
        keys.set(key, values.value(key));
    return keys;
}

TGibKeys TGibKeys::FromValues(const std::map<QString, QString>& values) {
    TGibKeys keys;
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
    return ok ? islem : -1;
}

QStringList TGibKeys::MissingKeys() const {
    QStringList needed{QStringLiteral("Islem")};
    const int islem = Islem();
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
