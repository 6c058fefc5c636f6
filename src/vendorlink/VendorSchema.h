#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace telvaran {

// Splits a schema script into statements: "--" comment lines dropped, a statement ends with a
// ";" at the end of a line.
QStringList SqlStatements(const QString& script);

// Runs a schema script statement by statement, for the demo database and tests. On PostgreSQL a
// keyed "INTEGER PRIMARY KEY" column becomes an identity column, as SQLite makes it one by
// itself. Stops at the first failing statement; false then, with its error in *error.
bool RunSqlScript(QSqlDatabase& db, const QString& script, QString* error = nullptr);

} // namespace telvaran
