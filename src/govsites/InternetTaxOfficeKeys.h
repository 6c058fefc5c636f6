#pragma once

// What each internet tax office page reads from its command section and which of those keys it
// cannot do without.
#include "govsites/SiteKeys.h"
#include "govsites/WebSite.h"

namespace telvaran {

// The pages' command sections and wait-window texts.
QString InternetTaxOfficeSection(TWebSite Page);
QString InternetTaxOfficeWaitText(TWebSite Page);

// The keys of the page in the order they are read, with their defaults.
QList<TSiteKey> InternetTaxOfficeKeys(TWebSite Page);

// The names of the required keys that are empty, in the order they are reported.
QStringList MissingInternetTaxOfficeKeys(TWebSite Page, const TSiteKeys& Keys);

// "Musavir" "1": the accountant acts for the taxpayer of "VergiNo".
bool ActsForTaxpayer(const TSiteKeys& Keys);
// "VergiNo" of 11 characters is an identity number, of 10 a tax number.
bool IsIdentityNumber(const QString& VergiNo);

} // namespace telvaran
