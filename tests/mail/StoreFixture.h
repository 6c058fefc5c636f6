#pragma once

#include "mail/DataModuleStores.h"
#include "support/TempDir.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <vector>

namespace telvaran::test {

// The stores of a folder of their own, and a look at their files as SQLite sees them.
class StoreFixture : public ::testing::Test {
public:
    QString appDir() const { return QString::fromStdString(fDir.path().string()); }

    // Runs one statement on a store file outside the stores and returns the rows.
    static std::vector<QVariantList> rawQuery(const QString& file, const QString& sql) {
        std::vector<QVariantList> rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
            while (query.next()) {
                QVariantList row;
                for (int i = 0; i < query.record().count(); ++i)
                    row << query.value(i);
                rows.push_back(row);
            }
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return rows;
    }

    static QStringList columnNames(const QString& file, const QString& table) {
        QStringList names;
        for (const auto& row : rawQuery(file, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            names << row[1].toString();
        return names;
    }

protected:
    TempDir fDir;
    TDataModuleStores fStores{appDir()};
};

} // namespace telvaran::test
