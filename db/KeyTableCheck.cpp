/*
 * Detects key tables whose indexes disagree with their rows, and raises one error that explains
 * the damage and how to repair it. CheckKeyTables runs SQLite's integrity check on each listed
 * table the file has. On the first failure it asks ClashingKeys for the key values that the
 * collation groups together, read by a full table scan. Texts runs every query and turns any
 * SQLite failure into an AppError through Fail, so the first problem ends the whole check.
 * CheckKeyTablesOfFile does the same on a path, through a read-only connection that it closes on
 * every way out.
 */
#include "db/KeyTableCheck.h"

#include "base/AppError.h"
#include "base/CaseFold.h"
#include "db/EmbeddedServer.h"
#include "platform/database/BrandleDatabase.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace erpdb {

namespace {

// Declared noreturn, so each caller treats a Fail as the end of its work.
[[noreturn]] void Fail(const QString& message)
{
    RaiseError(kDatabaseErrorNumber, message, QStringLiteral("erpdb"));
}

// The first column of every row of a statement, with one text bound to ?1.
QStringList Texts(sqlite3* db, const QString& sql, const QString& argument = QString())
{
    sqlite3_stmt* st = nullptr;
    // On a prepare failure st stays null, so nothing needs finalizing before Fail.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    // A null argument means the SQL has no ?1. An empty but non-null text is still bound.
    if (!argument.isNull())
        sqlite3_bind_text16(st, 1, argument.utf16(), -1, SQLITE_TRANSIENT);
    QStringList texts;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        texts << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The message is read before finalizing, so it describes the step that stopped the loop.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        Fail(error);
    return texts;
}

QString Quoted(const QString& name)
{
    // Identifier quoting with embedded quotes doubled: a"b becomes "a""b", so any table or column
    // name forms valid SQL.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The keys of a table's unique indexes that the program's collation holds for
// one (such as 'Éva' and 'éva'), read from the rows, not the damaged indexes.
QStringList ClashingKeys(sqlite3* db, const QString& table)
{
    QStringList clashes;
    for (const QString& index :
         Texts(db, QStringLiteral("SELECT name FROM pragma_index_list(?1) WHERE \"unique\" = 1"), table)) {
        const QStringList columns =
            Texts(db, QStringLiteral("SELECT ifnull(name, '') FROM pragma_index_info(?1) ORDER BY seqno"), index);
        if (columns.isEmpty() || columns.contains(QString()))
            continue;  // a key on an expression: the integrity check's words must do
        QStringList quoted, list;
        for (const QString& c : columns) {
            quoted << QStringLiteral("quote(%1)").arg(Quoted(c));
            list << Quoted(c);
        }
        // For LdBaseColumns_ColumnName this runs SELECT group_concat(quote("BaseID") || ', ' ||
        // quote("ColumnName"), ' and ') FROM "LdBaseColumns" NOT INDEXED GROUP BY "BaseID",
        // "ColumnName" HAVING count(*) > 1 LIMIT 5. GROUP BY compares with each column's declared
        // collation, so rows 3,'Éva' and 3,'éva' form one group and yield 3, 'Éva' and 3, 'éva'.
        // NOT INDEXED keeps the damaged index out of the scan, and LIMIT 5 caps the groups
        // reported per index.
        clashes << Texts(db, QStringLiteral("SELECT group_concat(%1, ' and ') FROM %2 NOT INDEXED GROUP BY %3 "
                                            "HAVING count(*) > 1 LIMIT 5")
                                 .arg(quoted.join(QStringLiteral(" || ', ' || ")), Quoted(table),
                                      list.join(QStringLiteral(", "))));
    }
    // Identical lines found through different unique indexes are listed once.
    clashes.removeDuplicates();
    return clashes;
}

}  // namespace

QStringList KeyTableNames()
{
    // CoCompanies is created by the system schema and the rest by the company schema, so a file
    // made by either has only some of these tables.
    return {QStringLiteral("CoCompanies"), QStringLiteral("CoUsers"),       QStringLiteral("LdViews"),
            QStringLiteral("LdViewFilters"), QStringLiteral("CoRegKeys"),   QStringLiteral("CoRegValues"),
            QStringLiteral("LdMyViews"),   QStringLiteral("LdMaster"),      QStringLiteral("LdMasterUsers")};
}

void CheckKeyTables(sqlite3* db)
{
    for (const QString& table : KeyTableNames()) {
        // A table the file lacks is skipped, not reported.
        if (Texts(db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1"), table)
                .isEmpty())
            continue;
        // The table and its indexes only: cheap on a large company.
        const QStringList found =
            Texts(db, QStringLiteral("PRAGMA main.integrity_check(%1)").arg(Quoted(table)));
        // integrity_check returns the single row ok when the table and its indexes agree. Any
        // other result is a list of problems, and the message quotes the first three.
        if (found == QStringList{QStringLiteral("ok")})
            continue;
        const QStringList clashes = ClashingKeys(db, table);
        // A null file name is shown as an empty one.
        const char* file = sqlite3_db_filename(db, "main");
        QString message =
            QStringLiteral("The database file %1 is damaged: the indexes of its table %2 do not agree with its rows "
                           "(SQLite's integrity check: %3). Another tool changed the table without the program's "
                           "collation %4, so its keys would be missed or held twice.")
                .arg(QDir::toNativeSeparators(QString::fromUtf8(file ? file : "")), table,
                     found.mid(0, 3).join(QStringLiteral("; ")), QLatin1String(kCaseBlindCollation));
        if (!clashes.isEmpty())
            message += QStringLiteral(" These keys are one key for the program: %1.")
                           .arg(clashes.join(QStringLiteral("; ")));
        message += QStringLiteral(" To repair it, open the file in the sqlite3 shell with the program's extension "
                                  "loaded (.load quillon-sqlite)%1 and run REINDEX %2; then log on again.")
                       .arg(clashes.isEmpty() ? QString()
                                              : QStringLiteral(", rename one key of each such pair (its WHERE "
                                                               "clause with COLLATE BINARY, so that the row is "
                                                               "found by its exact key)"),
                            table);
        // Throws on the first damaged table, so later tables go unchecked.
        Fail(message);
    }
}

void CheckKeyTablesOfFile(const QString& path)
{
    sqlite3* db = nullptr;
    // Read-only, so the check never writes to the file. NOMUTEX because the connection lives only
    // within this call.
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        // On failure db may still hold a handle with its own message, or be null, in which case
        // sqlite3_errstr gives the code's generic text. The catch below closes the handle either
        // way.
        if (rc != SQLITE_OK)
            Fail(QStringLiteral("The database file %1 cannot be opened: %2")
                     .arg(QDir::toNativeSeparators(path), QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))));
        // Comes first because CheckKeyTables needs the connection to have the program's collation.
        PrepareConnection(db);
        // A file that is no database, or an empty one: the connection that opens it says so.
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_OK)
            CheckKeyTables(db);
    } catch (...) {
        // Closed before rethrowing so no error leaves the connection open. sqlite3_close_v2
        // accepts a null handle.
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

}  // namespace erpdb
