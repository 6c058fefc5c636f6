#pragma once

#include <QSqlDatabase>

#include <optional>

namespace telvaran {

class TDataModuleDataBaseTelvaran;

// The stamp duty of declarations filed in a year (oTaxes); nullopt when there is no row or the
// database fails. On the calling thread's connection.
std::optional<double> LookupTaxValue(QSqlDatabase& db, int year);

// The same from the main thread: the look-up runs on a worker with its own connection while the
// caller waits with its windows responsive.
std::optional<double> TaxValueOfYear(TDataModuleDataBaseTelvaran& database, int year);

} // namespace telvaran
