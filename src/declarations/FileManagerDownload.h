#pragma once

// The file manager's downloads: declarations and accruals through the e-declaration worker, tax
// plates through the internet tax office worker, with the keys taken from the window and handed
// over in memory.
#include "govsites/SiteKeys.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace telvaran {

class TClientDataSet;

// The window's filter controls as the download reads them: item indexes of the lists (0 is the
// first item, -1 none) and the texts of the edits.
struct TDownloadFilters {
    QString UserCode;
    QString PassWord1;
    QString PassWord2;
    QString TCKimlikNo;
    QString VergiNo;
    int Kaynak = -1;
    int Durum = -1;
    int Tarih = 0;
    int BaslangicGun = 0;
    int BaslangicAy = 0;
    int BaslangicYil = 0;
    int BitisGun = 0;
    int BitisAy = 0;
    int BitisYil = 0;
    int ListeleIndir = -1;
    QString Beyanname; // the item's text, "KDV1: Katma Değer Vergisi Beyannamesi 1"
};

class TFileManagerModel;

// The window's accountant and filters as the download reads them.
TDownloadFilters DownloadFiltersOf(const TFileManagerModel& Model);

// Whether the item is the tax plate's ("VL: Vergi Levhası").
bool IsTaxPlateItem(const QString& Item);

// The e-declaration worker's keys for operation "8" (query and download).
std::map<QString, QString> DeclarationDownloadValues(const TDownloadFilters& Filters);

// The numbers whose tax plates are fetched: the identity-number filter, else the tax-number
// filter, else every ticked taxpayer (each unticked on the way), else the current taxpayer.
QStringList TaxPlateNumbers(const TDownloadFilters& Filters, TClientDataSet& Firms);

// One tax plate's run keys.
TSiteKeys TaxPlateKeys(const TDownloadFilters& Filters, const QString& Number, const QString& Colour);

// How one internet tax office run is made; by default the worker behind the wait window. Tests
// put their own.
using TTaxPlateRun = std::function<void(const TSiteKeys& Keys)>;
TTaxPlateRun& TaxPlateRunner();
void RunTaxPlate(const TSiteKeys& Keys);

// One run per number, in turn; Busy(true/false) around each (the window blocks while it runs).
void DownloadTaxPlates(const TDownloadFilters& Filters, const QStringList& Numbers, const QString& Colour,
                       const std::function<void(bool Busy)>& Busy = {});

} // namespace telvaran
