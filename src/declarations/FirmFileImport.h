#pragma once

// The taxpayer import from the sibling accounting program's firm files: "Fir/*.Adr" with the
// optional "Fir/Detaylar.<code>" beside each, and the place names of "Gnl/IlVerDa.DOS"; all text
// files in code page 857, one value per line.
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace telvaran {

class TClientDataSet;

// The names of provinces (2-digit codes), districts and tax offices (5-digit codes).
class TPlaceNames {
public:
    TPlaceNames() = default;
    // An unreadable file gives no names.
    static TPlaceNames Load(const QString& NativeFile);
    static TPlaceNames FromLines(const QStringList& Lines);

    // Empty when the code is unknown.
    QString Name(const QString& Code) const;

private:
    QStringList fLines;
    mutable QHash<QString, QString> fFound;
};

// A file's lines, decoded (a BOM wins over code page 857) and each trimmed with TrimAll; an
// unreadable file gives none.
QStringList ReadSiblingLines(const QString& NativeFile);

enum class TFirmImport { Updated, Added, Refused };

// One firm file into the firm store (open): refused when it has neither a tax nor an identity
// number; else the record with either number is updated, or a new one added, and posted. The
// details file of the firm code is read when it lies beside the firm file.
TFirmImport ImportFirmFile(TClientDataSet& Firms, const QString& NativeFirmFile, const TPlaceNames& Places);

struct TFirmImportCounts {
    int Updated = 0;
    int Added = 0;
    int Refused = 0;
};

// "Fir" inside the sibling data folder (any letter case); empty when there is none.
QString FirmFolder(const QString& NativeDataFolder);

// Every "*.Adr" file of FirmFolder() in name order; Progress gets each file's title before it is
// read (the window repaints there).
TFirmImportCounts ImportFirmFiles(TClientDataSet& Firms, const QString& NativeDataFolder,
                                  const std::function<void(const QString& Title)>& Progress = {});

// A file or folder inside a folder whose letter case the sibling program does not keep fixed:
// the exact name when it exists, else the first entry equal in any case; the exact path otherwise.
QString ChildAnyCase(const QString& NativeFolder, const QString& Name);

} // namespace telvaran

namespace telvaran {

// The import action: without the "Fir" folder the error is shown and ChooseDrive runs (the options
// dialog where the user picks the sibling program's drive); otherwise every firm file is imported,
// the store saved and the counts reported. False when there was no folder to import from.
bool RunFirmImport(TClientDataSet& Firms, const QString& NativeDataFolder,
                   const std::function<void(const QString& Title)>& Progress,
                   const std::function<void()>& ChooseDrive);

} // namespace telvaran
