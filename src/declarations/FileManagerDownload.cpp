/*
 * Copies the window's filters into a plain struct and turns that struct into the text keys a
 * download worker reads. For tax plates it first settles the list of numbers, then makes one run
 * per number through a replaceable runner, so the loop itself knows nothing of threads or wait
 * windows. Building the number list also changes the taxpayer data set, because ticks are cleared
 * while they are read. It should therefore be built once per download and passed on.
 */
#include "declarations/FileManagerDownload.h"

#include "core/CoreTexts.h"
#include "declarations/FileManagerFilters.h"
#include "declarations/FileManagerModel.h"
#include "framework/StringConversions.h"
#include "framework/Threads.h"
#include "framework/WaitWindow.h"
#include "govsites/InternetTaxOffice.h"
#include "govsites/InternetTaxOfficeKeys.h"
#include "mail/ClientDataSet.h"

using namespace Qt::StringLiterals;

namespace telvaran {

namespace {

// Index 0 is a real choice in these lists and is sent as "0"; just a negative index means nothing
// is chosen. The date lists differ, as their item 0 is the empty one.
QString indexText(int Index) {
    return Index >= 0 ? QString::number(Index) : QString();
}

// A day or month list: its index when an item past the empty one is chosen.
QString chosen(int Index) {
    return Index > 0 ? QString::number(Index) : QString();
}

// A year list: the year of the chosen item (the first after the empty one is 2004).
QString chosenYear(int Index) {
    // 2003 is kFirstYear - 1 written out, so a change of kFirstYear has to be repeated here.
    return Index > 0 ? QString::number(Index + 2003) : QString();
}

} // namespace

TDownloadFilters DownloadFiltersOf(const TFileManagerModel& Model) {
    const TFileManagerFilters& f = Model.Filters;
    TDownloadFilters filters;
    filters.UserCode = Model.UserCode;
    filters.PassWord1 = Model.PassWord1;
    filters.PassWord2 = Model.PassWord2;
    filters.TCKimlikNo = f.TCKimlikNo;
    filters.VergiNo = f.VergiNo;
    filters.Kaynak = f.Kaynak;
    filters.Durum = f.Durum;
    filters.Tarih = f.Tarih;
    filters.BaslangicGun = f.Start.Day;
    filters.BaslangicAy = f.Start.Month;
    filters.BaslangicYil = f.Start.Year;
    filters.BitisGun = f.End.Day;
    filters.BitisAy = f.End.Month;
    filters.BitisYil = f.End.Year;
    filters.ListeleIndir = f.ListeleIndir;
    // The index becomes the item's text, from which the code is cut later. value() gives an empty
    // string for an index outside the list, where operator[] would require a valid one.
    filters.Beyanname = BeyannameItems().value(f.Beyanname);
    return filters;
}

bool IsTaxPlateItem(const QString& Item) {
    return BeyannameCodeOf(Item) == text(kTaxPlateCode);
}

// Unset filters stay in the map with an empty value instead of being left out, so the set of keys
// is the same for each query.
std::map<QString, QString> DeclarationDownloadValues(const TDownloadFilters& Filters) {
    return {
        {u"Islem"_s, u"8"_s},
        {u"KullaniciKodu"_s, Filters.UserCode},
        {u"Parola"_s, Filters.PassWord1},
        {u"Sifre"_s, Filters.PassWord2},
        {u"TCKimlikNo"_s, Filters.TCKimlikNo},
        {u"VergiNo"_s, Filters.VergiNo},
        {u"Kaynak"_s, indexText(Filters.Kaynak)},
        {u"Durum"_s, indexText(Filters.Durum)},
        {u"Tarih"_s, chosen(Filters.Tarih)},
        {u"BaslangicGun"_s, chosen(Filters.BaslangicGun)},
        {u"BaslangicAy"_s, chosen(Filters.BaslangicAy)},
        {u"BaslangicYil"_s, chosenYear(Filters.BaslangicYil)},
        {u"BitisGun"_s, chosen(Filters.BitisGun)},
        {u"BitisAy"_s, chosen(Filters.BitisAy)},
        {u"BitisYil"_s, chosenYear(Filters.BitisYil)},
        {u"Indir"_s, indexText(Filters.ListeleIndir)},
        {u"Beyanname"_s, BeyannameCodeOf(Filters.Beyanname)},
    };
}

QStringList TaxPlateNumbers(const TDownloadFilters& Filters, TClientDataSet& Firms) {
    // A typed number wins over the ticks, and returning here leaves the ticks in the data set as
    // they were.
    if (!Filters.TCKimlikNo.trimmed().isEmpty())
        return {Filters.TCKimlikNo.trimmed()};
    if (!Filters.VergiNo.trimmed().isEmpty())
        return {Filters.VergiNo.trimmed()};
    if (!Firms.Active() || Firms.IsEmpty())
        return {};
    // Edits below go through the current record, so the position is kept to be restored
    // afterwards. A negative value is taken as no current record.
    const int current = Firms.RecNo();
    QStringList numbers;
    for (int row = 0; row < Firms.RecordCount(); ++row) {
        if (!Firms.ValueAt(row, u"Secim"_s).toBool())
            continue;
        numbers << Firms.ValueAt(row, u"VergiNo"_s).toString();
        // ValueAt reads a given row, but Edit and SetValue work on the current record, so the
        // cursor has to move first. The number was already taken above.
        Firms.MoveTo(row);
        Firms.Edit();
        Firms.SetValue(u"Secim"_s, false);
        Firms.Post();
    }
    if (current >= 0)
        Firms.MoveTo(current);
    // This is decided before empty numbers are dropped: a ticked taxpayer without a number still
    // counts as a choice and keeps the current one from being added.
    if (numbers.isEmpty() && current >= 0)
        numbers << Firms.ValueAt(current, u"VergiNo"_s).toString();
    // Just empty texts go; a number ticked on two rows stays twice and is run twice.
    numbers.removeAll(QString());
    return numbers;
}

TSiteKeys TaxPlateKeys(const TDownloadFilters& Filters, const QString& Number, const QString& Colour) {
    return TSiteKeys::FromValues(InternetTaxOfficeKeys(TWebSite::wsIVDVLSorgulama),
                                 {{u"KullaniciKodu"_s, Filters.UserCode},
                                  {u"Parola"_s, Filters.PassWord1},
                                  {u"Sifre"_s, Filters.PassWord2},
                                  {u"Musavir"_s, u"1"_s},
                                  {u"VergiNo"_s, Number},
                                  {u"Renk"_s, Colour},
                                  {u"Goruntule"_s, u"0"_s}});
}

void RunTaxPlate(const TSiteKeys& Keys) {
    const TOpenIVDRec rec{QString(), TWebSite::wsIVDVLSorgulama};
    ShowWait(text(core_texts::PleaseWait), InternetTaxOfficeWaitText(rec.WebSite));
    // The lambda holds rec and Keys by reference, so it may run just as long as this function has
    // not returned.
    RunThread([&] { ThreadOpenIVD(rec, Keys); }, true);
    HideWait();
}

TTaxPlateRun& TaxPlateRunner() {
    // The static is handed out by reference, so assigning to the result replaces the runner for
    // all later downloads in the process.
    static TTaxPlateRun runner = RunTaxPlate;
    return runner;
}

void DownloadTaxPlates(const TDownloadFilters& Filters, const QStringList& Numbers, const QString& Colour,
                       const std::function<void(bool Busy)>& Busy) {
    for (const QString& number : Numbers) {
        if (Busy)
            Busy(true);
        // A copy is called, so the running function stays alive even if the shared runner is
        // replaced during the run. An empty runner skips the work, while the Busy calls still come
        // in pairs.
        const TTaxPlateRun runner = TaxPlateRunner();
        if (runner)
            runner(TaxPlateKeys(Filters, number, Colour));
        if (Busy)
            Busy(false);
    }
}

} // namespace telvaran
