#pragma once

#include "support/TempDir.h"
#include "vendorlink/DataModuleDataBaseTelvaran.h"
#include "vendorlink/VendorSchema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace telvaran::test {

// The schema script of the repository, as the demo folder gets it.
inline QString VendorSchemaScript() {
    const auto file = std::filesystem::path(TELVARAN_SOURCE_DIR) / "src/vendorlink/sql/VendorSchema.sql";
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll());
}

// A vendor database module on a fresh SQLite file made from the schema script.
class VendorDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override { MakeDatabase("Telvaran.db"); }
    void TearDown() override { fModule.reset(); }

    // A new module on a new database file in the test's folder.
    void MakeDatabase(const std::string& file) {
        fModule.reset();
        DatabaseConfig config = DatabaseConfig::named((fDir / file).string());
        fModule = std::make_unique<TDataModuleDataBaseTelvaran>(QString::fromStdString(fDir.path().string()),
                                                                config, DatabaseConfig::named("ZentCRM"));
        QSqlDatabase db = Db();
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QString error;
        ASSERT_TRUE(RunSqlScript(db, VendorSchemaScript(), &error)) << error.toStdString();
    }

    QSqlDatabase Db() { return fModule->Connection(TVendorConnection::Zezod); }

    // Runs a statement with positional values; fails the test when it fails.
    QSqlQuery Sql(const QString& statement, const QVariantList& values = {}) {
        QSqlQuery query(Db());
        EXPECT_TRUE(query.prepare(statement)) << query.lastError().text().toStdString();
        for (const QVariant& value : values)
            query.addBindValue(value);
        EXPECT_TRUE(query.exec()) << statement.toStdString() << ": "
                                  << query.lastError().text().toStdString();
        return query;
    }
    // The first column of the first row; invalid when there is none.
    QVariant Value(const QString& statement, const QVariantList& values = {}) {
        QSqlQuery query = Sql(statement, values);
        return query.next() ? query.value(0) : QVariant();
    }

    TempDir fDir;
    std::unique_ptr<TDataModuleDataBaseTelvaran> fModule;
};

} // namespace telvaran::test
