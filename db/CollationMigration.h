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

#include <cstdint>
#include <functional>

struct sqlite3;

namespace erpdb {

// The statement with every "COLLATE NOCASE" of it naming the program's
// collation; texts, quoted names and comments untouched.
QString WithCaseBlindCollation(const QString& createStatement);

// How far bringing a file in line has come: the indexes rebuilt so far, each
// weighed by its table's rows (estimated), of the total. Called on the thread
// that does the work.
using CollationProgress = std::function<void(int64_t done, int64_t total)>;

// Brings the file of a connection (which has the collation) in line when its
// schema version is older; nothing for a file without tables. Raises AppError
// (kDatabaseErrorNumber), changing nothing, when the file cannot be brought in
// line (two keys that only now compare equal), or when it is a file of the
// previous release that the connection may not write (a read-only file is not
// used in an order its indexes were not built in).
void BringCollationInLine(sqlite3* db, const CollationProgress& progress = {});

// Whether the database file at path is still to be brought in line; cheap (its
// header and schema are read, no row), so a caller can decide before the first
// connection opens it whether that connection would rebuild its indexes.
// Raises the refusal of BringCollationInLine for a file that is to be brought
// in line but cannot be written.
bool CollationToBeBroughtInLine(const QString& path);

// Brings the file at path in line on a connection of its own (opened and closed
// on the calling thread, which may be any); errors as BringCollationInLine.
void BringFileCollationInLine(const QString& path, const CollationProgress& progress = {});

}  // namespace erpdb
