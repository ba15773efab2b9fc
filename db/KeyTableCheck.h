#pragma once
// The key tables a logon relies on (users, companies, views, searches, settings)
// checked against their indexes before the program uses a file: another SQLite
// tool that wrote their keys without the program's collation (one that gave the
// collation's name an order of its own) leaves index entries out of place, and
// the program would then miss users and keep two rows of one key without a word.
// Cheap: SQLite's integrity check of those small tables alone.

#include <QString>
#include <QStringList>

struct sqlite3;

namespace erpdb {

// The tables checked, those of them a file has.
QStringList KeyTableNames();

// Raises AppError (kDatabaseErrorNumber) naming the first table whose indexes do
// not agree with its rows, the keys that clash under the program's collation,
// and the repair; nothing when all agree. The connection has the collation.
void CheckKeyTables(sqlite3* db);

// The same on a database file, on a read-only connection of its own.
void CheckKeyTablesOfFile(const QString& path);

}  // namespace erpdb
