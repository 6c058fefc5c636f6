/*
 * Reads the value of one year from oTaxes, either on a connection handed in or on a worker thread
 * with a connection of its own; the second way wraps the first.
 */
#include "vendorlink/TaxValues.h"

#include "framework/Threads.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"

#include <QSqlQuery>
#include <QVariant>

namespace telvaran {

std::optional<double> LookupTaxValue(QSqlDatabase& db, int year) {
    if (!db.isOpen() && !db.open())
        return std::nullopt;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("Select * From oTaxes Where Tax_Year = :Param_Year Order By Tax_Year")))
        return std::nullopt;
    query.bindValue(QStringLiteral(":Param_Year"), year);
    if (!query.exec() || !query.next())
        return std::nullopt;
    // A value that is no number gives nullopt, so it cannot pass for a zero.
    bool ok = false;
    const double value = query.value(QStringLiteral("Tax_Value")).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<double> TaxValueOfYear(TDataModuleDataBaseTelvaran& database, int year) {
    std::optional<double> result;
    RunThread(
        [&] {
            // Declared before db, so the database handle is gone before the connections object is
            // destroyed.
            TThreadConnections connections(database);
            QSqlDatabase db = database.Connection(TVendorConnection::Zezod);
            result = LookupTaxValue(db, year);
        },
        true);
    return result;
}

} // namespace telvaran
