/*
 * Answers questions about a licence's customer and its reseller from the vendor database and keeps
 * the answers in the identity's caches. The Get functions try the value already known first; when
 * it is empty, a worker with its own connection runs one of the Lookup functions and hands the
 * result back to the waiting caller. The caller, not the worker, then writes the caches, so the
 * identity is not touched from the worker's job. A failed look-up leaves the caches as they were.
 */
#include "vendorlink/CustomerLookup.h"

#include "framework/Threads.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace telvaran {

namespace {

// Opens the connection when needed and takes the first matching row. A failed open, a failed
// statement and a missing customer all give nullopt, so callers cannot tell them apart.
std::optional<QSqlRecord> customerRow(QSqlDatabase& db, int licenseNo) {
    if (!db.isOpen() && !db.open())
        return std::nullopt;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("Select * From oCustomers Where Customer_LicenseNo = :LicenseNo")))
        return std::nullopt;
    query.bindValue(QStringLiteral(":LicenseNo"), licenseNo);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.record();
}

// The flag is needed because toInt also returns 0 on failure. " 42 " gives 42; "", "4x" and
// numbers beyond the range of int give nothing.
std::optional<int> wholeNumber(const QString& s) {
    bool ok = false;
    const int value = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A field's trimmed text, or nothing for null or empty fields.
QString filled(const QSqlRecord& row, const char* field) {
    const QVariant value = row.value(QString::fromLatin1(field));
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Empty means not known: a blank column must not wipe a contact the cache already holds.
void mergeOne(QString& cache, const QString& found) {
    if (!found.isEmpty())
        cache = found;
}

// Runs a look-up on a worker with its own connection and waits for it.
template <typename Result>
std::optional<Result> onWorker(TDataModuleDataBaseTelvaran& database,
                               std::optional<Result> (*lookup)(QSqlDatabase&, const QString&),
                               const QString& licenseNo) {
    std::optional<Result> result;
    // The job works on result and the arguments by reference, so the wait asked for by the last
    // argument keeps them alive until the worker is done.
    RunThread(
        [&] {
            // Declared before db, so it is destroyed after it: the handle is gone by the time the
            // guard removes the connection, as Qt requires.
            TThreadConnections connections(database);
            QSqlDatabase db = database.Connection(TVendorConnection::Zezod);
            result = lookup(db, licenseNo);
        },
        true);
    return result;
}

// Gives no result of its own: callers read the reseller cache again afterwards and find it
// unchanged when the look-up failed.
void fillReSeller(Identity& identity, TDataModuleDataBaseTelvaran& database) {
    const QString licenseNo = identity.GetLicenseNo();
    if (licenseNo.isEmpty())
        return;
    const auto found = onWorker(database, &LookupReSeller, licenseNo);
    if (!found)
        return;
    TReSellerRec& cache = identity.reSeller();
    // Id and Name are replaced together, an empty name included, so they describe the same
    // reseller; the address is kept when the row has none.
    cache.Id = found->Id;
    cache.Name = found->Name;
    if (!found->EMail.isEmpty())
        cache.EMail = found->EMail;
}

} // namespace

std::optional<TCustomerFacts> LookupCustomer(QSqlDatabase& db, const QString& licenseNo) {
    const auto number = wholeNumber(licenseNo);
    if (!number)
        return std::nullopt;
    const auto row = customerRow(db, *number);
    if (!row)
        return std::nullopt;
    TCustomerFacts facts;
    CustomerContacts& c = facts.Contacts;
    c.phone1 = filled(*row, "Customer_Phone1");
    c.phone2 = filled(*row, "Customer_Phone2");
    c.mobile1 = filled(*row, "Customer_GSM1");
    c.mobile2 = filled(*row, "Customer_GSM2");
    c.fax1 = filled(*row, "Customer_Fax1");
    c.fax2 = filled(*row, "Customer_Fax2");
    c.email1 = filled(*row, "Customer_EMail1");
    c.email2 = filled(*row, "Customer_EMail2");
    // The company is taken untrimmed, unlike the contact fields; a NULL column becomes an empty
    // string.
    facts.Company = row->value(QStringLiteral("Customer_Company")).toString();
    return facts;
}

std::optional<TReSellerRec> LookupReSeller(QSqlDatabase& db, const QString& licenseNo) {
    const auto number = wholeNumber(licenseNo);
    if (!number)
        return std::nullopt;
    const auto customer = customerRow(db, *number);
    if (!customer)
        return std::nullopt;
    // No reseller of its own: the vendor, customer number 1, serves the office.
    const int reSellerId = customer->value(QStringLiteral("Customer_ReSellerId")).toInt();
    // Resellers are rows of the same customer table, so the same query serves twice. A
    // Customer_ReSellerId of 57 reads customer 57; NULL or 0 turns into 0 and reads customer 1.
    const auto row = customerRow(db, reSellerId != 0 ? reSellerId : 1);
    if (!row)
        return std::nullopt;
    TReSellerRec rec;
    rec.Id = row->value(QStringLiteral("Customer_LicenseNo")).toInt();
    rec.Name = row->value(QStringLiteral("Customer_Company")).toString();
    rec.EMail = filled(*row, "Customer_EMail1");
    return rec;
}

void MergeContacts(CustomerContacts& cache, const CustomerContacts& found) {
    mergeOne(cache.phone1, found.phone1);
    mergeOne(cache.phone2, found.phone2);
    mergeOne(cache.mobile1, found.mobile1);
    mergeOne(cache.mobile2, found.mobile2);
    mergeOne(cache.fax1, found.fax1);
    mergeOne(cache.fax2, found.fax2);
    mergeOne(cache.email1, found.email1);
    mergeOne(cache.email2, found.email2);
}

QString GetLicenseName(Identity& identity, TDataModuleDataBaseTelvaran& database) {
    const QString name = identity.GetLicenseName();
    if (!name.isEmpty())
        return name;
    const QString licenseNo = identity.GetLicenseNo();
    if (licenseNo.isEmpty())
        return {};
    const auto found = onWorker(database, &LookupCustomer, licenseNo);
    if (!found)
        return {};
    // The contacts come with the same row, so they are cached here too although just the name was
    // asked for.
    MergeContacts(identity.contacts(), found->Contacts);
    identity.setLicenseNameCache(found->Company);
    return found->Company;
}

QString GetReSellerName(Identity& identity, TDataModuleDataBaseTelvaran& database) {
    if (identity.reSeller().Name.isEmpty())
        fillReSeller(identity, database);
    if (!identity.reSeller().Name.isEmpty())
        return identity.reSeller().Name;
    // Reached when the look-up failed or the reseller's row has no company name.
    return identity.GetReSellerNameFromSupportFile();
}

QString GetReSellerEMail(Identity& identity, TDataModuleDataBaseTelvaran& database) {
    // An address that stays empty is not remembered as missing, so the next call asks the database
    // again.
    if (identity.reSeller().EMail.isEmpty())
        fillReSeller(identity, database);
    return identity.reSeller().EMail;
}

} // namespace telvaran
