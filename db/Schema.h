#pragma once
// The schema of the embedded ERP server's databases: the system database
// (CoSystem: CoCompanies) and a company database (security, registry, view
// definitions, per-user settings, the catalogue views and the lookup sources).
//
// Conventions (what the program relies on):
// - Identity columns are INTEGER PRIMARY KEY AUTOINCREMENT: ids increase and are
//   never reused, also after deletions.
// - Bit columns are declared BIT and hold only 0 or 1: triggers turn any other
//   non-zero value written (the program writes True as -1) into 1, so that
//   comparisons with "= 1" hold.
// - Text columns that are compared (ids, names) are declared COLLATE QUILLON_NOCASE
//   (base's CaseFold): without regard to case in every alphabet, as SQL Server's
//   case-insensitive collations compare, and trailing blanks ignored, as its "="
//   does. The program's connections have it, and other SQLite tools get it from
//   the project's extension (quillon-sqlite); a tool without it refuses to use
//   the indexes on such columns ("no such collation sequence") rather than
//   misplacing rows. Text columns are indexed only where a key must be unique
//   (values that differ in trailing blanks cannot both be stored); columns the
//   program writes as typed (user ids, search names, view names) are not indexed.
// - Columns of SQL Server's smallint range carry CHECK constraints for it.
// - Dates are ISO texts (YYYY-MM-DD HH:MM:SS.fff, local time), written by GETDATE().
// - No foreign keys are declared: the procedures delete children before parents,
//   and LdViews.LastUsedFilter may name a search that no longer exists.

#include <QString>

struct sqlite3;

namespace erpdb {

// The schema version stored in PRAGMA user_version: 2 since the text columns
// declare the program's collation, 3 since views and searches carry a row version
// and the company's release is recorded (an older file is brought in line when
// the program first opens it: CollationMigration, SchemaRowVersions).
inline constexpr int kSchemaVersion = 3;
// The first schema version whose text columns declare the program's collation.
inline constexpr int kCaseBlindSchemaVersion = 2;

// The complete schema texts (tables, indexes, triggers, views).
QString SystemSchemaSql();
QString CompanySchemaSql();

// Creates the schema on an empty database connection, in one transaction; raises
// AppError (kDatabaseErrorNumber) when a statement fails, leaving the file empty.
void CreateSystemDatabase(sqlite3* db);
void CreateCompanyDatabase(sqlite3* db);

// Runs a batch of statements on a connection; raises AppError with SQLite's
// message and the start of the failing statement.
void ExecScript(sqlite3* db, const QString& sql);

}  // namespace erpdb
