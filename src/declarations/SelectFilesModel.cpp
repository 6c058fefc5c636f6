/*
 * Builds the rows of a declaration selection list from file names and the XML inside the files,
 * and lets the user tick, delete and export them. The constructor fills the rows at once, taking
 * code, tax number and period from the name, the title from the firm store or the XML, and the
 * amount from fields that depend on the declaration code. Deleting, ticking all and exporting
 * share a busy flag that keeps them from overlapping. SelectDeclarationFiles supplies the data
 * sources, runs the dialog on the model and then calls WriteBack, which carries the ticks into the
 * caller's list.
 */
#include "declarations/SelectFilesModel.h"

#include "core/Identity.h"
#include "declarations/DeclarationDialogs.h"
#include "declarations/DeclarationsTexts.h"
#include "declarations/StampDuty.h"
#include "framework/FileOps.h"
#include "framework/FormatSettings.h"
#include "framework/Messages.h"
#include "framework/StringConversions.h"
#include "framework/UntrustedXml.h"
#include "framework/Utils.h"
#include "govsites/DeclarationStore.h"
#include "mail/DataModuleStores.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace telvaran {

namespace {

// ddmmyyyy as day, month name and year with the regional date separator.
QString shownDate(const QString& ddmmyyyy) {
    // The text is cut by position, so it must have eight digits: "01022024" gives "01", the name
    // of month 2 and "2024".
    const QString separator(FormatSettings::dateSeparator());
    return ddmmyyyy.left(2) + separator + GetMonthName(ddmmyyyy.mid(2, 2).toInt()) + separator + ddmmyyyy.mid(4, 4);
}

// Empty both when the path has no value and when its text does not read as a number, so callers
// cannot tell the two apart.
std::optional<double> amountAt(const TXmlReader& xml, const char* path) {
    const auto value = xml.Value(QString::fromLatin1(path));
    return value ? ReadAmount(*value) : std::nullopt;
}

QString amountText(double value) {
    // QString::number writes a point whatever the locale and adds no grouping, so one replacement
    // is enough: 1234.5 becomes "1234.50" and, with a comma as regional separator, "1234,50".
    QString text = QString::number(value, 'f', 2);
    text.replace(u'.', FormatSettings::decimalSeparator());
    return text;
}

} // namespace

bool TSelectFileRow::Emphasised() const {
    return !Beyanname.contains(u"FORMBA") && !Beyanname.contains(u"FORMBS");
}

std::optional<double> ReadAmount(const QString& Text) {
    QString number;
    for (const QChar c : Text.trimmed())
        number += c.isDigit() ? c : QChar(u'.');
    if (number.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

TSelectFileRow RowFromFileName(const QString& FileName) {
    TSelectFileRow row;
    row.DosyaAdi = FileName;
    // Only the last suffix is cut. Underscores at the end go too, because the pattern below
    // requires the name to end with the second date.
    QString base = QFileInfo(FileName).completeBaseName();
    while (base.endsWith(u'_'))
        base.chop(1);
    // "x_1234567890_KDV1_01012024-31012024" gives tax number 1234567890, code KDV1 and the two
    // dates. The first two parts cannot hold an underscore, but the code can.
    static const QRegularExpression pattern(QStringLiteral("^[^_]*_([^_]*)_(.*)_(\\d{8})-(\\d{8})$"));
    const QRegularExpressionMatch match = pattern.match(base);
    if (!match.hasMatch()) {
        // A name of another shape is shown whole as the code. RowOf searches that text for the
        // known codes, so such a row can still get its amount.
        row.Beyanname = base;
        return row;
    }
    row.VergiNo = match.captured(1);
    row.Beyanname = match.captured(2);
    row.Donem = shownDate(match.captured(3)) + QStringLiteral(" - ") + shownDate(match.captured(4));
    return row;
}

// Files is kept by reference and must outlive the model. The rows are built here, so the callbacks
// in Sources are called before the constructor returns.
TSelectFilesModel::TSelectFilesModel(QString PackageFolder, TSelectFiles& Files, TSelectFilesSources Sources)
    : fFolder(std::move(PackageFolder)), fFiles(Files), fSources(std::move(Sources)) {
    Build();
}

void TSelectFilesModel::Build() {
    fRows.clear();
    for (const TSelectFile& file : fFiles) {
        TSelectFileRow row = RowOf(file.Caption);
        row.Secim = file.Checked;
        fRows.append(row);
    }
    fCurrent = 0;
}

// Facts from the file name and firm store come first, so a file that cannot be read as XML still
// gives a row, only without an amount.
TSelectFileRow TSelectFilesModel::RowOf(const QString& FileName) const {
    TSelectFileRow row = RowFromFileName(FileName);
    if (fSources.FirmName && !row.VergiNo.isEmpty())
        row.Unvan = fSources.FirmName(row.VergiNo).trimmed();
    const auto xml = TXmlReader::FromFile(QDir(fFolder).filePath(FileName));
    if (!xml)
        return row;
    if (row.Unvan.isEmpty()) {
        const QString first = xml->Text(QStringLiteral("//beyanname/genel/mukellef/adi"));
        const QString last = xml->Text(QStringLiteral("//beyanname/genel/mukellef/soyadi"));
        // An identity number marks a person, shown as "adi soyadi". Without one the order is
        // turned round, with "soyadi" first.
        const bool person = !xml->Text(QStringLiteral("//beyanname/genel/mukellef/tcKimlikNo")).isEmpty();
        row.Unvan = QString(person ? first + u' ' + last : last + u' ' + first).trimmed();
    }
    // Being a lambda, the duty is looked up only in the branches that add it. It counts as 0 when
    // no year can be told or no source was given.
    const auto duty = [&]() -> double {
        const auto year = StampDutyYear(xml->Text(QStringLiteral("//beyanname/genel/idari/donem/tip")),
                                        xml->Text(QStringLiteral("//beyanname/genel/idari/donem/yil")),
                                        xml->Text(QStringLiteral("//beyanname/genel/idari/donem/ay")));
        return year && fSources.StampDuty ? fSources.StampDuty(*year) : 0.0;
    };
    const QString& code = row.Beyanname;
    // Purchase and sale lists show a total, not a payment, so they return before the payment
    // branches and keep their own description even when the total is missing.
    if (code.contains(u"FORMBA") || code.contains(u"FORMBS")) {
        row.Tutar = amountAt(*xml, "//beyanname/ozel/genelToplam");
        row.Aciklama = text(code.contains(u"FORMBA") ? declarations_texts::PurchasesTotal
                                                      : declarations_texts::SalesTotal);
        return row;
    }
    // The branches treat missing fields differently. Here both amounts must be present, and KDV2
    // needs its payable amount, or Tutar stays empty. KDV1 and MUH count a missing field as 0 and
    // so always have an amount: 1000 payable plus a duty of 200 shows 1200.
    if (code.contains(u"KGECICI") || code.contains(u"GGECICI")) {
        const auto payable = amountAt(*xml, "//beyanname/ozel/vergiBildirimi/odenecek");
        const auto stamp = amountAt(*xml, "//beyanname/ozel/vergiBildirimi/damgaVergisi");
        if (payable && stamp)
            row.Tutar = *payable + *stamp;
    } else if (code.contains(u"KDV1")) {
        row.Tutar = amountAt(*xml, "//beyanname/ozel/odenmesiGerekenKDV").value_or(0) + duty();
    } else if (code.contains(u"KDV2")) {
        if (const auto payable = amountAt(*xml, "//beyanname/ozel/odenmesiGereken"))
            row.Tutar = *payable + duty();
    } else if (code.contains(u"MUH")) {
        row.Tutar = amountAt(*xml, "//beyanname/ozel/odenecek").value_or(0) +
                    amountAt(*xml, "//beyanname/ozel/odenecekDamgaVergisi").value_or(0) + duty();
    }
    if (row.Tutar)
        row.Aciklama = text(declarations_texts::AmountToPay);
    return row;
}

void TSelectFilesModel::setCurrentRow(int Row) {
    if (Row >= 0 && Row < fRows.size())
        fCurrent = Row;
}

void TSelectFilesModel::setChecked(int Row, bool Checked) {
    if (Row >= 0 && Row < fRows.size())
        fRows[Row].Secim = Checked;
}

// The flag is set before the callback runs, so a listener that asks Busy or CanSend gets the new
// state.
void TSelectFilesModel::setBusy(bool Busy) {
    fBusy = Busy;
    if (BusyChanged)
        BusyChanged();
}

bool TSelectFilesModel::DeleteCurrent() {
    if (fBusy || fCurrent < 0 || fCurrent >= fRows.size())
        return false;
    if (AskConfirmation(text(declarations_texts::SelectFilesCaption), text(declarations_texts::DeleteQuestion),
                        TTaskButton::tbNo) != TTaskButton::tbYes)
        return false;
    setBusy(true);
    const QString name = fRows[fCurrent].DosyaAdi;
    // Only a plain name of the package folder is ever deleted.
    if (IsSafeNamePart(name))
        ForceDeleteFile(QDir(fFolder).filePath(name));
    // Only the row goes. The entry in fFiles stays, and WriteBack later clears its tick because no
    // row matches it.
    fRows.removeAt(fCurrent);
    // After the last of three rows is deleted, fCurrent 2 moves to 1. An emptied list leaves it at
    // 0, which is why users of fCurrent check the range.
    if (fCurrent >= fRows.size())
        fCurrent = std::max<int>(0, static_cast<int>(fRows.size()) - 1);
    setBusy(false);
    return true;
}

void TSelectFilesModel::SelectAll(bool Checked, const std::function<void()>& Pump) {
    if (fBusy)
        return;
    setBusy(true);
    // Pump may handle events that move the current row, so the position is put back after the
    // loop. The busy flag makes DeleteCurrent refuse meanwhile, which keeps the list from
    // shrinking under the iteration.
    const int current = fCurrent;
    for (auto& row : fRows) {
        row.Secim = Checked;
        if (Pump)
            Pump();
    }
    fCurrent = current;
    setBusy(false);
}

QString TSelectFilesModel::Export(TListFormat Format, const QString& NativeTempFolder, const QString& TerminalNo) {
    if (fBusy)
        return {};
    setBusy(true);
    TListTable table;
    // Field names, captions and row cells are matched by position, so a new column must go to the
    // same place in all three lists.
    table.FieldNames = {QStringLiteral("Beyanname"), QStringLiteral("VergiNo"), QStringLiteral("Unvan"),
                        QStringLiteral("Donem"),     QStringLiteral("Aciklama"), QStringLiteral("Tutar"),
                        QStringLiteral("DosyaAdi")};
    table.Captions = {text(declarations_texts::ColumnBeyanname), text(declarations_texts::ColumnVergiNo),
                      text(declarations_texts::ColumnUnvan),     text(declarations_texts::ColumnDonem),
                      text(declarations_texts::ColumnAciklama),  text(declarations_texts::ColumnTutar),
                      text(declarations_texts::ColumnDosyaAdi)};
    for (const TSelectFileRow& row : fRows)
        table.Rows.append({row.Beyanname, row.VergiNo, row.Unvan, row.Donem, row.Aciklama,
                           row.Tutar ? amountText(*row.Tutar) : QString(), row.DosyaAdi});
    const QString path = ExportList(table, Format, NativeTempFolder, QStringLiteral("Beyannameler") + TerminalNo);
    setBusy(false);
    return path;
}

void TSelectFilesModel::WriteBack() {
    for (TSelectFile& file : fFiles) {
        // Clearing first leaves files without a row unticked. Names are compared exactly, and if
        // two rows share a name the last one decides.
        file.Checked = false;
        for (const TSelectFileRow& row : fRows)
            if (row.DosyaAdi == file.Caption)
                file.Checked = row.Secim;
    }
}

int SelectDeclarationFiles(const Identity& identity, const QString& PackageFolder, TSelectFiles& Files,
                           const QString& UserCode) {
    TDataModuleStores& stores = TDataModuleStores::Instance();
    // The file manager may hold the store open already; it stays as it is then.
    const bool opened = !stores.ClientDataSetFirms.Active();
    if (opened)
        stores.ClientDataSetFirmsOpen(UserCode);
    TSelectFilesSources sources;
    sources.FirmName = [&stores](const QString& taxNo) {
        TClientDataSet& firms = stores.ClientDataSetFirms;
        return firms.Active() && firms.Locate(QStringLiteral("VergiNo"), taxNo) ? firms.AsString(QStringLiteral("Unvan"))
                                                                                : QString();
    };
    // The callback is copied into the model, and the shared pointer keeps the duty object alive
    // for as long as a copy exists.
    auto duty = std::make_shared<TStampDuty>(Identity::nativePath(identity.GetTelvaranIniFileName()));
    sources.StampDuty = [duty](int year) { return duty->ValueOfYear(year); };
    sources.ExportFolder = Identity::nativePath(identity.GetFolderZentTemp());
    sources.TerminalNo = identity.GetTerminalNo(true);
    TSelectFilesModel model(PackageFolder, Files, sources);
    // The store can close before the dialog opens because the constructor has already read every
    // title. It is closed only if it was opened here.
    if (opened)
        stores.ClientDataSetFirmsClose();
    const int answer = DeclarationDialogs().SelectFiles ? DeclarationDialogs().SelectFiles(model) : 0;
    // The ticks are written back whatever the answer, so callers must check the result before
    // using them. Without a dialog handler the answer is 0.
    model.WriteBack();
    return answer;
}

} // namespace telvaran
