#pragma once

#include "core/Identity.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace telvaran {

class TDataModuleDataBaseTelvaran;

// The customer row's facts that the look-ups take.
struct TCustomerFacts {
    QString Company;
    CustomerContacts Contacts; // only the fields the row fills; others empty
};

// The look-ups on the calling thread's connection; nullopt when the customer number is not a whole
// number, the row is missing or the database fails.
std::optional<TCustomerFacts> LookupCustomer(QSqlDatabase& db, const QString& licenseNo);
std::optional<TReSellerRec> LookupReSeller(QSqlDatabase& db, const QString& licenseNo);

// Copies the contact fields the look-up found over the cache, keeping the rest.
void MergeContacts(CustomerContacts& cache, const CustomerContacts& found);

// The identity queries that ask the vendor database. Main thread: the look-up runs on a worker
// with its own connection while the caller waits with its windows responsive, and the caches of
// the identity are filled from its answer.
QString GetLicenseName(Identity& identity, TDataModuleDataBaseTelvaran& database);
QString GetReSellerName(Identity& identity, TDataModuleDataBaseTelvaran& database);
QString GetReSellerEMail(Identity& identity, TDataModuleDataBaseTelvaran& database);

} // namespace telvaran
