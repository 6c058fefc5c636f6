/*
 * Loads a whole store from an SQLite file into memory and writes it back as a whole, opening the
 * file only for that one operation. Reading checks the table's columns first, selects those the
 * file has, and converts each value to its field's type, opening protected passwords on the way.
 * Writing protects the passwords first and then replaces the table in one transaction. The layout
 * must not be empty, and its first field must be the record id: it identifies the table, orders
 * the rows and feeds the next free id.
 */
#include "mail/StoreFile.h"

#include "framework/StringConversions.h"
#include "platform/DataProtection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <optional>
#include <set>

namespace telvaran {

namespace {

const QLatin1String kMetaTable("StoreInfo");
const QLatin1String kNextRecId("NextRecId");

// SQLite's result codes for a file that is no database or a broken one.
bool damagedError(const QSqlError& error) {
    // The driver gives the code as text, hence the comparison with strings.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("26") || code == QLatin1String("11");
}

// One connection per file operation, removed when it ends; the store files are opened and closed
// within the operation that needs them.
class Connection {
public:
    explicit Connection(const QString& file) {
        static std::atomic<int> counter{0};
        // Qt keeps connections in one table for the whole process, and adding a name twice would
        // replace the first connection; the atomic counter gives each operation its own name.
        fName = QStringLiteral("TelvaranStore%1").arg(counter.fetch_add(1));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fName);
            db.setDatabaseName(file);
            // Another copy of the program may be saving the same store.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        }
    }
    ~Connection() {
        {
            // The handle lives in an inner block because Qt expects no QSqlDatabase of this name
            // to be in use when removeDatabase() runs. For the same reason, callers declare their
            // handles and queries after the Connection, so that these are destroyed before it.
            QSqlDatabase db = QSqlDatabase::database(fName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(fName);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The false keeps Qt from opening the file here, so callers open it themselves and see the
    // error.
    QSqlDatabase db() const { return QSqlDatabase::database(fName, false); }

private:
    QString fName;
};

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString columnDefinition(const TFieldDef& field) {
    switch (field.Type) {
    case TFieldType::AutoInc:
        // In SQLite such a column is the row id itself, so two rows with the same id cannot be
        // inserted.
        return quoted(field.Name) + QStringLiteral(" INTEGER PRIMARY KEY");
    case TFieldType::Boolean:
        return quoted(field.Name) + QStringLiteral(" BOOLEAN NOT NULL DEFAULT 0");
    case TFieldType::Integer:
        return quoted(field.Name) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
    case TFieldType::WideString:
        return quoted(field.Name) + QStringLiteral(" VARCHAR(%1) NOT NULL DEFAULT ''").arg(field.Size);
    }
    return {};
}

// A NULL or a column the file lacks arrives as a null value and becomes 0, false or empty text, so
// each row holds the types its layout names.
QVariant typed(const TFieldDef& field, const QVariant& value) {
    switch (field.Type) {
    case TFieldType::AutoInc:
    case TFieldType::Integer:
        return value.toInt();
    case TFieldType::Boolean:
        return value.toInt() != 0;
    case TFieldType::WideString:
        return value.isNull() ? QString(QLatin1String("")) : value.toString();
    }
    return {};
}

// A value unprotect() cannot read (another user's key, damaged) stays as stored, so that saving
// does not lose it.
QString readPassword(const QString& stored) {
    const auto clear = DataProtection::unprotect(str(stored));
    return clear ? qstr(*clear) : stored;
}

std::optional<QString> writtenPassword(const QString& value) {
    // A value that is already protected is one readPassword() could not open; it goes back
    // unchanged instead of being protected a second time.
    if (value.isEmpty() || DataProtection::isProtected(str(value)))
        return value;
    const std::string protectedValue = DataProtection::protect(str(value));
    if (protectedValue.empty())
        return std::nullopt; // no key: never write the secret in the clear instead
    return qstr(protectedValue);
}

std::set<QString> columnsOf(QSqlDatabase& db, const QString& table, bool& damaged, bool& failed) {
    std::set<QString> columns;
    QSqlQuery query(db);
    // SQLite opens files lazily, so a file that is no database usually shows itself at this first
    // query and not at open(). A missing table is no error here: the query gives no rows and the
    // set stays empty.
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)))) {
        (damagedError(query.lastError()) ? damaged : failed) = true;
        return columns;
    }
    // Column 1 of the result is the column's name. It is lowered because SQLite ignores case in
    // column names, and callers must look names up in lower case.
    while (query.next())
        columns.insert(query.value(1).toString().toLower());
    return columns;
}

} // namespace

TStoreRead ReadStoreFile(const QString& file, const TStoreLayout& layout, TStoreContents& contents) {
    contents = {};
    if (!QFileInfo::exists(file))
        return TStoreRead::Missing;
    Connection connection(file);
    QSqlDatabase db = connection.db();
    if (!db.open())
        return damagedError(db.lastError()) ? TStoreRead::Damaged : TStoreRead::Failed;

    bool damaged = false, failed = false;
    const std::set<QString> columns = columnsOf(db, layout.Table, damaged, failed);
    if (damaged)
        return TStoreRead::Damaged;
    if (failed)
        return TStoreRead::Failed;
    // No table of ours (an empty file, another database): nothing worth keeping.
    if (!columns.contains(layout.Fields.front().Name.toLower()))
        return TStoreRead::Damaged;

    // Columns the file lacks (an older layout) read as the type's empty value.
    QStringList selected;
    // For each layout field, its position in the SELECT, or -1 when the file lacks it: with four
    // fields of which the third is missing, this holds 0, 1, -1, 2.
    std::vector<int> source;
    for (const TFieldDef& field : layout.Fields) {
        if (columns.contains(field.Name.toLower())) {
            source.push_back(static_cast<int>(selected.size()));
            selected << quoted(field.Name);
        } else {
            source.push_back(-1);
        }
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(selected.join(QLatin1Char(',')), quoted(layout.Table),
                             quoted(layout.Fields.front().Name))))
        return damagedError(query.lastError()) ? TStoreRead::Damaged : TStoreRead::Failed;
    int maxRecId = 0;
    while (query.next()) {
        std::vector<QVariant> row;
        for (std::size_t i = 0; i < layout.Fields.size(); ++i) {
            const TFieldDef& field = layout.Fields[i];
            QVariant value = typed(field, source[i] < 0 ? QVariant() : query.value(source[i]));
            if (field.Password)
                value = readPassword(value.toString());
            row.push_back(value);
        }
        // The id is the first value of each row, as in the layout.
        maxRecId = std::max(maxRecId, row.front().toInt());
        contents.Rows.push_back(std::move(row));
    }
    // next() returns false both at the end and on an error, so the two are told apart here. Rows
    // read before an error stay in `contents`, which is complete only when the result is Ok.
    if (query.lastError().isValid())
        return damagedError(query.lastError()) ? TStoreRead::Damaged : TStoreRead::Failed;

    // The higher of the two counters wins, so ids of deleted records are not given out again: with
    // 7 as the highest id and 12 stored, the next is 12. Without a stored counter it is 8.
    contents.NextRecId = maxRecId + 1;
    QSqlQuery meta(db);
    if (meta.exec(QStringLiteral("SELECT Value FROM %1 WHERE Name = '%2'").arg(kMetaTable, kNextRecId)) &&
        meta.next())
        contents.NextRecId = std::max(contents.NextRecId, meta.value(0).toInt());
    return TStoreRead::Ok;
}

bool WriteStoreFile(const QString& file, const TStoreLayout& layout, const TStoreContents& contents) {
    // Protect first: a secret that cannot be protected stops the save before the file is touched.
    std::vector<std::vector<QVariant>> rows = contents.Rows;
    for (auto& row : rows)
        for (std::size_t i = 0; i < layout.Fields.size(); ++i)
            if (layout.Fields[i].Password) {
                // Each row must have a value for every field of the layout, since rows are indexed
                // by field position.
                const auto written = writtenPassword(row[i].toString());
                if (!written)
                    return false;
                row[i] = *written;
            }

    Connection connection(file);
    QSqlDatabase db = connection.db();
    if (!db.open())
        return false;
    QSqlQuery query(db);
    // Takes the write lock at once, so a store being saved elsewhere is waited for here, up to the
    // busy timeout, and not halfway through the rewrite.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // Returns false so that a failing step can end the save in one expression. SQLite undoes
    // dropped and created tables as well, so the old table comes back.
    const auto rollback = [&query] {
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    };

    QStringList definitions, names, marks;
    for (const TFieldDef& field : layout.Fields) {
        definitions << columnDefinition(field);
        names << quoted(field.Name);
        marks << QStringLiteral("?");
    }
    // The whole table is written again, so the file always has the program's own layout.
    if (!query.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(layout.Table))) ||
        !query.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                        .arg(quoted(layout.Table), definitions.join(QLatin1Char(',')))) ||
        !query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Name TEXT PRIMARY KEY, Value INTEGER)")
                        .arg(kMetaTable)) ||
        !query.exec(QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ('%2', %3)")
                        .arg(kMetaTable, kNextRecId)
                        .arg(contents.NextRecId)))
        return rollback();

    QSqlQuery insert(db);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(layout.Table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))))
        return rollback();
    // The statement is prepared once and run for each row, with values bound by position in the
    // order of `names`.
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const TFieldDef& field = layout.Fields[i];
            // Booleans are stored as 1 or 0, the form typed() reads back through toInt().
            insert.bindValue(static_cast<int>(i),
                             field.Type == TFieldType::Boolean ? QVariant(row[i].toBool() ? 1 : 0) : row[i]);
        }
        if (!insert.exec())
            return rollback();
    }
    // Releases the insert statement, so that it is no longer active when the transaction is
    // committed.
    insert.finish();
    // Only a successful COMMIT counts as saved; if it fails, the transaction is rolled back and
    // the result is false.
    return query.exec(QStringLiteral("COMMIT")) || rollback();
}

void RemoveStoreFile(const QString& file) {
    // The side files go too, because SQLite could apply a journal left behind to a new store
    // created under the same name.
    for (const QString& path : QStringList{file, file + QStringLiteral("-journal"),
                                           file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
        if (!QFileInfo::exists(path))
            continue;
        QFile f(path);
        // Windows refuses to delete a read-only file, so write permission is added first.
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        f.remove();
    }
}

} // namespace telvaran
