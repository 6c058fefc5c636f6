/*
 * Fills firm records from text files that hold one value per line, where the position of a line
 * decides which field it goes to. A file is read into trimmed lines, its tax or identity number
 * selects an existing record or leads to a new one, the fields are set, an optional details file
 * adds more, and the record is posted. Place codes turn into names through a TPlaceNames object
 * that a batch loads once and hands to each file. The single-file and batch entries share
 * importLines, and saving the store is left to RunFirmImport after the whole batch.
 */
#include "declarations/FirmFileImport.h"

#include "declarations/DeclarationsTexts.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/TurkishText.h"
#include "framework/Utils.h"
#include "mail/ClientDataSet.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

// Sibling files are a few hundred bytes; anything far larger is not one of them.
constexpr std::size_t kMaxSiblingFile = 4 * 1024 * 1024;

QString withoutBlanks(QString Text) {
    Text.remove(u' ');
    return Text;
}

// Area code and number run together; a number too short to dial is not kept.
QString phone(const QString& Prefix, const QString& Number) {
    // The length counts both parts together: "212" and "5551234" give 10 characters and are kept,
    // while "5551234" without a prefix gives 7 and becomes empty.
    const QString joined = Prefix + Number;
    return joined.size() < 10 ? QString() : joined;
}

// Lines that say there is no address, or that cannot be one, give an empty text; an empty line
// fails on the missing "@". The upper-case copy serves the comparison alone, and the result is
// built from the line as read.
QString eMail(const QString& Line) {
    const QString upper = TurkishUpperCase(Line);
    if (upper == u"YOK"_s || upper == u"YOKTUR"_s || !Line.contains(u'@') || !Line.contains(u'.') ||
        Line.contains(u' ') || Line.endsWith(u'.'))
        return {};
    return TurkishToAscii(Line);
}

// "province / office", either alone when the other is unknown.
QString taxOfficePlace(const QString& Province, const QString& Office) {
    // With one part empty the sum is just the other part, and with both empty it is empty, so no
    // separator is left dangling.
    if (Province.isEmpty() || Office.isEmpty())
        return Province + Office;
    return Province + u" / "_s + Office;
}

// Eight parts are joined by seven dots, so the minimum of 27 characters means at least 20 from the
// parts. When the last part is empty, its dot is dropped before the length is tested. Shorter
// results, and results made of zeros and dots alone, count as no number.
QString sgkNumber(const QStringList& Parts) {
    QString joined = Parts.join(u'.');
    if (joined.endsWith(u'.'))
        joined.chop(1);
    bool zeros = true;
    for (QChar c : joined)
        zeros = zeros && (c == u'0' || c == u'.');
    return joined.size() < 27 || zeros ? QString() : joined;
}

// The details file: fields are filled in line order and a file that ends early stops the filling
// where it ends, keeping what came before.
void fillDetails(TClientDataSet& Firms, const QStringList& Lines) {
    // Indexes count from 0. Each check below tests the highest line the next step reads, so a step
    // runs with all of its lines or not at all.
    const auto has = [&Lines](int Index) { return Index < Lines.size(); };
    if (!has(0))
        return;
    // A first line that is not numeric leaves the field as it was but does not stop the filling.
    if (IsNumeric(Lines[0]))
        Firms.SetValue(u"MuhDonemi"_s, Lines[0].toInt());
    if (!has(6))
        return;
    Firms.SetValue(u"TicariSicilNo"_s, Lines[6] == u"0"_s ? QString() : Lines[6]);
    if (!has(8))
        return;
    Firms.SetValue(u"SGKBolgeMd"_s, TurkishUpperCase(Lines[8]));
    if (!has(18))
        return;
    Firms.SetValue(u"SGKNo"_s, sgkNumber(Lines.mid(11, 8)));
    const std::pair<int, const char16_t*> rest[] = {{36, u"SGKIsYeriKodu"},    {37, u"SGKSistemSifresi"},
                                                   {38, u"SGKIsYeriSifresi"}, {39, u"SGKKullaniciKodu"},
                                                   {47, u"IsKurNo"},          {70, u"Sifre"}};
    // The indexes must stay in ascending order, because the first one beyond the end stops the
    // loop. A file of 40 lines fills 36 to 39 and stops at 47.
    for (const auto& [index, field] : rest) {
        if (!has(index))
            return;
        Firms.SetValue(text(field), Lines[index]);
    }
}

// A number as the store keeps it: cut to its field's size.
QString asKept(const TClientDataSet& Firms, const QString& Number) {
    // Without a "VergiNo" field the number is compared uncut.
    const int index = Firms.Layout().IndexOf(u"VergiNo"_s);
    return index < 0 ? Number : Number.left(Firms.Layout().Fields[std::size_t(index)].Size);
}

// The record holding either number (as the store keeps it, so a number longer than the field still
// finds its firm again); -1 when none. Empty numbers match nothing.
int findFirm(const TClientDataSet& Firms, const QString& TaxNo, const QString& IdentityNo) {
    // Both numbers are compared with the same field because importLines stores the identity number
    // there when a firm has no tax number. The first match in record order wins.
    const QString taxNo = asKept(Firms, TaxNo);
    const QString identityNo = asKept(Firms, IdentityNo);
    for (int i = 0; i < Firms.RecordCount(); ++i) {
        const QString number = Firms.ValueAt(i, u"VergiNo"_s).toString();
        if (!number.isEmpty() && (number == taxNo || number == identityNo))
            return i;
    }
    return -1;
}

} // namespace

QStringList ReadSiblingLines(const QString& NativeFile) {
    const BoundedFile file = readFileBounded(str(NativeFile), kMaxSiblingFile);
    // Without lines importLines finds no number, so a file that could not be read ends up as
    // refused.
    if (file.status != BoundedFile::Status::Read)
        return {};
    QStringList lines;
    for (const std::string& line : splitLines(decodeText(file.bytes, CodePage::Cp857).utf8))
        lines << TrimAll(qstr(line));
    return lines;
}

TPlaceNames TPlaceNames::Load(const QString& NativeFile) {
    return FromLines(ReadSiblingLines(NativeFile));
}

TPlaceNames TPlaceNames::FromLines(const QStringList& Lines) {
    TPlaceNames names;
    // The code starts at the second character, so lines without a digit there are dropped. The
    // limit of 128 is needed because isDigit also accepts digits of other scripts.
    for (const QString& line : Lines)
        if (line.size() > 1 && line[1].isDigit() && line[1].unicode() < 128)
            names.fLines << line;
    return names;
}

// The code is compared with the characters from position 1 on, as a prefix: "34" takes the first
// line whose code begins with 34, so the order of the lines in the file matters. The name is then
// cut from the 18 characters starting at position 7.
QString TPlaceNames::Name(const QString& Code) const {
    if (Code.isEmpty())
        return {};
    const auto found = fFound.constFind(Code);
    if (found != fFound.cend())
        return *found;
    QString name;
    for (const QString& line : fLines)
        if (QStringView(line).mid(1, Code.size()) == Code) {
            name = TrimAll(line.mid(7, 18));
            break;
        }
    // Unknown codes are remembered too, as empty names, so the lines are not searched again for
    // them. This writes to the object from a const method, so threads sharing one object would
    // need a lock.
    fFound.insert(Code, name);
    return name;
}

QString ChildAnyCase(const QString& NativeFolder, const QString& Name) {
    const QString exact = QDir(NativeFolder).filePath(Name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries = QDir(NativeFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(Name, Qt::CaseInsensitive) == 0)
            return QDir(NativeFolder).filePath(entry);
    // The path of a missing entry is still returned, so callers have to test it themselves or cope
    // with a failed read.
    return exact;
}

QString FirmFolder(const QString& NativeDataFolder) {
    if (NativeDataFolder.isEmpty())
        return {};
    const QString folder = ChildAnyCase(NativeDataFolder, u"Fir"_s);
    return QFileInfo(folder).isDir() ? folder : QString();
}

namespace {

TFirmImport importLines(TClientDataSet& Firms, const QStringList& lines, const QString& NativeFirmFile,
                        const TPlaceNames& Places) {
    // Lines beyond the end read as empty, so a short file clears the text fields of a record it
    // updates. The numeric fields further down keep their old value instead.
    const auto line = [&lines](int Index) { return Index < lines.size() ? lines[Index] : QString(); };
    const QString taxNo = withoutBlanks(line(17));
    const QString identityNo = withoutBlanks(line(18));
    if (taxNo.isEmpty() && identityNo.isEmpty())
        return TFirmImport::Refused;

    const int found = findFirm(Firms, taxNo, identityNo);
    // The record has to be in edit or append state before the first SetValue below.
    if (found >= 0) {
        Firms.MoveTo(found);
        Firms.Edit();
    } else {
        Firms.Append();
    }
    // The first three characters of the file name are the firm code: "012.Adr" gives "012", and
    // its details file is "Detaylar.012".
    const QString firmCode = QFileInfo(NativeFirmFile).fileName().left(3);
    Firms.SetValue(u"FirmaKodu"_s, firmCode);
    // Without a title the first and last name stand in; trimming removes the blank left when one
    // of them is missing.
    Firms.SetValue(u"Unvan"_s, line(0).isEmpty() ? QString(line(1) + u' ' + line(2)).trimmed() : line(0));
    Firms.SetValue(u"Ad"_s, line(1));
    Firms.SetValue(u"SoyAd"_s, line(2));
    Firms.SetValue(u"Adres1"_s, line(3));
    Firms.SetValue(u"Adres2"_s, line(4));
    Firms.SetValue(u"KapiNo"_s, line(5));
    Firms.SetValue(u"DaireNo"_s, line(6));
    Firms.SetValue(u"Semt"_s, line(7));
    Firms.SetValue(u"Ilce"_s, Places.Name(line(8)));
    // The first two digits of the district code are the province code: "34012" is looked up whole
    // for the district and as "34" for the province. The tax office code is split the same way.
    Firms.SetValue(u"Il"_s, Places.Name(line(8).left(2)));
    Firms.SetValue(u"PostaKodu"_s, line(9));
    Firms.SetValue(u"Telefon1"_s, phone(line(10), line(12)));
    Firms.SetValue(u"Telefon2"_s, phone(line(10), line(13)));
    Firms.SetValue(u"GSM1"_s, phone(line(11), line(14)));
    Firms.SetValue(u"Faks1"_s, phone(line(10), line(15)));
    Firms.SetValue(u"VDKodu"_s, line(16));
    Firms.SetValue(u"VDIli"_s, taxOfficePlace(Places.Name(line(16).left(2)), Places.Name(line(16))));
    Firms.SetValue(u"VergiNo"_s, taxNo.isEmpty() ? identityNo : taxNo);
    Firms.SetValue(u"EPosta1"_s, eMail(line(19)));
    if (IsNumeric(line(26)))
        Firms.SetValue(u"SirketTuru"_s, line(26).toInt());
    if (IsNumeric(line(28)))
        Firms.SetValue(u"KDVDonemi"_s, line(28).toInt());

    // The details go into the record still being edited, so they must be read before Post.
    const QString details = ChildAnyCase(QFileInfo(NativeFirmFile).absolutePath(), u"Detaylar."_s + firmCode);
    if (QFileInfo(details).isFile())
        fillDetails(Firms, ReadSiblingLines(details));
    Firms.Post();
    return found >= 0 ? TFirmImport::Updated : TFirmImport::Added;
}

} // namespace

TFirmImport ImportFirmFile(TClientDataSet& Firms, const QString& NativeFirmFile, const TPlaceNames& Places) {
    if (!Firms.Active())
        return TFirmImport::Refused;
    return importLines(Firms, ReadSiblingLines(NativeFirmFile), NativeFirmFile, Places);
}

TFirmImportCounts ImportFirmFiles(TClientDataSet& Firms, const QString& NativeDataFolder,
                                  const std::function<void(const QString& Title)>& Progress) {
    TFirmImportCounts counts;
    const QString folder = FirmFolder(NativeDataFolder);
    if (folder.isEmpty() || !Firms.Active())
        return counts;
    const QString gnl = ChildAnyCase(NativeDataFolder, u"Gnl"_s);
    // If the place file cannot be read, the names stay empty and the import goes on.
    const TPlaceNames places = TPlaceNames::Load(ChildAnyCase(gnl, u"IlVerDa.DOS"_s));
    QDir dir(folder);
    // QDir matches name filters without regard to case unless told otherwise, so "*.ADR" files are
    // found as well.
    dir.setNameFilters({u"*.Adr"_s});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : dir.entryInfoList()) {
        // The file is read once: its first line is the title for Progress, and the same lines are
        // then imported.
        const QStringList lines = ReadSiblingLines(file.filePath());
        if (Progress)
            Progress(lines.value(0));
        switch (importLines(Firms, lines, file.filePath(), places)) {
        case TFirmImport::Updated:
            ++counts.Updated;
            break;
        case TFirmImport::Added:
            ++counts.Added;
            break;
        case TFirmImport::Refused:
            ++counts.Refused;
            break;
        }
    }
    return counts;
}

} // namespace telvaran

namespace telvaran {

bool RunFirmImport(TClientDataSet& Firms, const QString& NativeDataFolder,
                   const std::function<void(const QString& Title)>& Progress,
                   const std::function<void()>& ChooseDrive) {
    // Tested here as well, because ImportFirmFiles would answer a missing folder with zero counts,
    // which look like an empty import.
    if (FirmFolder(NativeDataFolder).isEmpty()) {
        ShowError(text(declarations_texts::FileManagerCaption), text(declarations_texts::ChooseSiblingDrive));
        if (ChooseDrive)
            ChooseDrive();
        // The import is not retried after the drive was chosen; the caller has to start it again.
        return false;
    }
    const TFirmImportCounts counts = ImportFirmFiles(Firms, NativeDataFolder, Progress);
    Firms.Save();
    // The import leaves the last handled record current, so the store is moved back to its first
    // one.
    if (!Firms.IsEmpty())
        Firms.First();
    ShowInformation(text(declarations_texts::FirmsImported),
                    text(declarations_texts::FirmsImportedCounts)
                        .replace(u"^1"_s, QString::number(counts.Updated))
                        .replace(u"^2"_s, QString::number(counts.Added)),
                    10);
    if (counts.Refused > 0)
        ShowWarning(text(declarations_texts::Warning),
                    FillPlaceholders(text(declarations_texts::FirmsRefused), {QString::number(counts.Refused)}));
    return true;
}

} // namespace telvaran
