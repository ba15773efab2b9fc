#pragma once
// A database file of ours whose keys were ordered otherwise brought in line with
// the program's collation, once: a file of the previous schema, whose text
// columns were declared COLLATE NOCASE (SQLite's order in the shell, ours in the
// program), or one a tool rebuilt without the program's order (a restore by
// .dump and .read leaves no schema version). Its tables' and indexes' NOCASE
// becomes the program's collation, every index on it is built again, and the
// schema version is set, all in one transaction: whole or absent, even when
// killed. A file at the current version costs one read of its header.

#include <QString>

struct sqlite3;

namespace erpdb {

// The statement with every "COLLATE NOCASE" of it naming the program's
// collation; texts, quoted names and comments untouched.
QString WithCaseBlindCollation(const QString& createStatement);

// Brings the file of a connection (which has the collation) in line when its
// schema version is older; nothing for a read-only connection or a file without
// tables. Raises AppError (kDatabaseErrorNumber), changing nothing, when the
// file cannot be brought in line (two keys that only now compare equal).
void BringCollationInLine(sqlite3* db);

}  // namespace erpdb
