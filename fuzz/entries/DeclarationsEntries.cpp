// Declaration files, whose fields name them on the site, and the sibling program's firm files.
#include "FuzzEntries.h"

#include "declarations/DeclarationFileName.h"
#include "declarations/FirmFileImport.h"
#include "mail/DataModuleStores.h"

#include <QStringList>

#include <filesystem>
#include <vector>

namespace telvaran::fuzz {

void FuzzDeclarationXml(std::string_view bytes) {
    const std::string file = WriteScratchFile("beyanname.xml", bytes);
    const TSiteFileNameResult result = MakeSiteFileName(QString::fromStdString(file));
    Require(result.Name.isEmpty() != result.Error.isEmpty(), "a name or an error, never both or neither");
    if (result.Name.isEmpty())
        return;
    Require(!result.Name.contains(u'/') && !result.Name.contains(u'\\') && !result.Name.contains(QChar(0)),
            "a site file name never reaches into another folder");
    Require(result.Name.endsWith(QStringLiteral(".xml")), "a site file name ends in .xml");
}

namespace {

// One input holds the three files of an import, separated by the record-separator byte.
constexpr char kFileSeparator = '\x1E';

std::vector<std::string_view> firmInputParts(std::string_view bytes) {
    std::vector<std::string_view> parts;
    while (parts.size() < 2) {
        const std::size_t end = bytes.find(kFileSeparator);
        if (end == std::string_view::npos)
            break;
        parts.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    parts.push_back(bytes);
    parts.resize(3);
    return parts;
}

// The current record's values by their field's type (the store keeps no difference between an
// empty and an unset text).
QStringList firmValues(const TClientDataSet& firms) {
    QStringList values;
    for (const TFieldDef& field : firms.Layout().Fields) {
        const QVariant value = firms.Value(field.Name);
        switch (field.Type) {
        case TFieldType::Boolean:
            values << QString::number(value.toBool());
            break;
        case TFieldType::AutoInc:
        case TFieldType::Integer:
            values << QString::number(value.toLongLong());
            break;
        case TFieldType::WideString:
            values << value.toString();
            break;
        }
    }
    return values;
}

// As TrimAll leaves a value: no control character or blank at either end.
bool noPadding(const QString& value) {
    return value.isEmpty() || (value.front().unicode() > u' ' && value.back().unicode() > u' ');
}

} // namespace

// Fuzz input: the firm file "Fir/F01.Adr", its details file "Fir/Detaylar.F01" and the place names
// "Gnl/IlVerDa.DOS", separated by 0x1E.
void FuzzFirmFile(std::string_view bytes) {
    namespace fs = std::filesystem;
    const std::vector<std::string_view> parts = firmInputParts(bytes);
    const fs::path root = fs::path(ScratchFolder()) / "firm";
    fs::create_directories(root / "data" / "Fir");
    fs::create_directories(root / "data" / "Gnl");
    fs::create_directories(root / "app");
    WriteScratchFile("firm/data/Fir/F01.Adr", parts[0]);
    WriteScratchFile("firm/data/Fir/Detaylar.F01", parts[1]);
    const std::string places = WriteScratchFile("firm/data/Gnl/IlVerDa.DOS", parts[2]);

    const QString data = QString::fromStdString((root / "data").string());
    TDataModuleStores stores(QString::fromStdString((root / "app").string()));
    // Each input starts from an empty store.
    fs::remove(stores.FirmStoreFile(QStringLiteral("FUZZ")).toStdString());
    stores.ClientDataSetFirmsOpen(QStringLiteral("FUZZ"));
    TClientDataSet& firms = stores.ClientDataSetFirms;
    Require(firms.Active(), "the empty firm store opens");

    const TFirmImportCounts first = ImportFirmFiles(firms, data);
    Require(first.Updated == 0 && first.Added + first.Refused == 1, "one firm file is one new firm or refused");
    Require(firms.RecordCount() == first.Added, "a new firm is one record");
    if (first.Added == 1) {
        firms.First();
        const QString number = firms.AsString(QStringLiteral("VergiNo"));
        Require(!number.isEmpty() && !number.contains(u' '), "a firm is kept under a number without blanks");
        for (const char* phone : {"Telefon1", "Telefon2", "GSM1", "Faks1"}) {
            const QString value = firms.AsString(QString::fromLatin1(phone));
            Require(value.isEmpty() || value.size() >= 10, "a telephone number is long enough to dial");
        }
        Require(!firms.AsString(QStringLiteral("EPosta1")).contains(u' '), "an e-mail address holds no blank");
        for (const char* place : {"Ilce", "Il"})
            Require(noPadding(firms.AsString(QString::fromLatin1(place))), "place names are trimmed");

        // The same file again updates the firm it added.
        const TFirmImportCounts second = ImportFirmFiles(firms, data);
        Require(second.Updated == 1 && firms.RecordCount() == 1, "a firm imported again updates its record");

        // What the import stored survives the store file.
        firms.First();
        const QStringList stored = firmValues(firms);
        Require(stores.ClientDataSetFirmsClose(), "the firm store saves");
        stores.ClientDataSetFirmsOpen(QStringLiteral("FUZZ"));
        Require(firms.RecordCount() == 1, "the saved firm reads back");
        firms.First();
        Require(firmValues(firms) == stored, "a saved firm reads back unchanged");
    }

    // Every place-name line answers for its own code.
    const TPlaceNames names = TPlaceNames::Load(QString::fromStdString(places));
    for (const QString& line : ReadSiblingLines(QString::fromStdString(places))) {
        Require(!line.contains(u'\n') && !line.contains(u'\r'), "a line holds no line break");
        Require(noPadding(names.Name(line.mid(1, 5))), "place names are trimmed");
    }
}

} // namespace telvaran::fuzz
