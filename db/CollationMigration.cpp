#include "db/CollationMigration.h"

#include "base/AppError.h"
#include "base/CaseFold.h"
#include "base/SqlLex.h"
#include "db/EmbeddedServer.h"
#include "db/Schema.h"
#include "db/SchemaRowVersions.h"
#include "platform/database/BrandleDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace erpdb {

namespace {

[[noreturn]] void Fail(const QString& message)
{
    RaiseError(kDatabaseErrorNumber, message, QStringLiteral("erpdb"));
}

int IntegerOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    int value = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    if (sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}

void Run(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(error);
        Fail(message);
    }
}

struct SchemaRow {
    QString type;
    QString name;
    QString sql;
};

// The tables and indexes whose statements declare NOCASE, with their new statements.
std::vector<SchemaRow> RowsToRewrite(sqlite3* db)
{
    std::vector<SchemaRow> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name, sql FROM sqlite_schema WHERE type IN ('table', 'index') "
                           "AND sql IS NOT NULL",
                           -1, &st, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int column) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
        };
        const QString sql = text(2);
        const QString rewritten = WithCaseBlindCollation(sql);
        if (rewritten != sql)
            rows.push_back({text(0), text(1), rewritten});
    }
    sqlite3_finalize(st);
    return rows;
}

// The documented way to change what a table's statement declares without
// rebuilding it (only the collation changes, so the rows stay as they are): the
// statements rewritten, the schema's version raised so that other connections
// read it again, and this one reads it again at once (writable_schema=RESET).
void RewriteStatements(sqlite3* db, const std::vector<SchemaRow>& rows)
{
    const int schemaVersion = IntegerOf(db, "PRAGMA schema_version");
    Run(db, QStringLiteral("PRAGMA writable_schema = ON"));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE sqlite_schema SET sql = ?1 WHERE type = ?2 AND name = ?3", -1, &st,
                           nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    for (const SchemaRow& row : rows) {
        const QString values[] = {row.sql, row.type, row.name};
        for (int i = 0; i < 3; ++i)
            sqlite3_bind_text16(st, i + 1, values[i].utf16(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            Fail(message);
        }
    }
    sqlite3_finalize(st);
    Run(db, QStringLiteral("PRAGMA schema_version = %1").arg(schemaVersion + 1));
    Run(db, QStringLiteral("PRAGMA writable_schema = RESET"));
}

QString QuotedName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct IndexToRebuild {
    QString name;
    int64_t weight;  // its table's rows, about
};

// Every index that orders by the program's collation (the ones REINDEX of the
// collation rebuilds), each weighed by its table's largest row id: one seek,
// where counting the rows of a large table would read all of them.
std::vector<IndexToRebuild> IndexesOnTheCollation(sqlite3* db)
{
    std::vector<IndexToRebuild> indexes;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT s.name, s.tbl_name FROM sqlite_schema s WHERE s.type = 'index' AND EXISTS "
                           "(SELECT 1 FROM pragma_index_xinfo(s.name) x WHERE x.coll = ?1 COLLATE NOCASE) "
                           "ORDER BY s.tbl_name, s.name",
                           -1, &st, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_bind_text(st, 1, kCaseBlindCollation, -1, SQLITE_STATIC);
    std::map<QString, int64_t> rowsOfTable;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString index = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        auto found = rowsOfTable.find(table);
        if (found == rowsOfTable.end()) {
            int64_t rows = 0;
            sqlite3_stmt* max = nullptr;
            // A table without row ids counts as small.
            if (sqlite3_prepare_v2(db, ("SELECT max(rowid) FROM main." + QuotedName(table)).toUtf8().constData(), -1,
                                   &max, nullptr) == SQLITE_OK &&
                sqlite3_step(max) == SQLITE_ROW)
                rows = sqlite3_column_int64(max, 0);
            sqlite3_finalize(max);
            found = rowsOfTable.emplace(table, rows).first;
        }
        indexes.push_back({index, found->second + 1});
    }
    sqlite3_finalize(st);
    return indexes;
}

// Within one index: SQLite's progress handler counts the steps of its program,
// about kStepsPerRow for each row (scan, sort, insert), which places the bar
// between the index's start and its end.
constexpr int kStepsPerCall = 1000;
constexpr int64_t kStepsPerRow = 11;

struct WithinIndex {
    const CollationProgress* progress;
    int64_t before;
    int64_t weight;
    int64_t total;
    int64_t steps;
};

int OnSteps(void* context)
{
    auto* within = static_cast<WithinIndex*>(context);
    within->steps += kStepsPerCall;
    (*within->progress)(within->before + std::min(within->steps / kStepsPerRow, within->weight - 1), within->total);
    return 0;
}

// What REINDEX of the collation does, one index at a time, so that the work
// done can be told as it goes.
void RebuildIndexesOnTheCollation(sqlite3* db, const CollationProgress& progress)
{
    const std::vector<IndexToRebuild> indexes = IndexesOnTheCollation(db);
    int64_t total = 0;
    for (const IndexToRebuild& index : indexes)
        total += index.weight;
    int64_t done = 0;
    if (progress)
        progress(done, total);
    for (const IndexToRebuild& index : indexes) {
        WithinIndex within{&progress, done, index.weight, total, 0};
        // Only a caller that asks for the progress has the connection to itself.
        if (progress)
            sqlite3_progress_handler(db, kStepsPerCall, &OnSteps, &within);
        try {
            // Qualified by the schema, the name is never taken for a collation's.
            Run(db, QStringLiteral("REINDEX main.") + QuotedName(index.name));
        } catch (...) {
            if (progress)
                sqlite3_progress_handler(db, 0, nullptr, nullptr);
            throw;
        }
        if (progress)
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
        done += index.weight;
        if (progress)
            progress(done, total);
    }
}

QString ReadOnlyRefusal(sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    return QStringLiteral("The file %1 is of an earlier release of the program: its indexes must be rebuilt for "
                          "this release once, which needs to write the file, and the file or its folder is "
                          "read-only. Let the program write it (for one logon), then log on again.")
        .arg(QDir::toNativeSeparators(QString::fromUtf8(file ? file : "")));
}

// A file the previous release made (its schema version stamped, its statements
// COLLATE NOCASE): read in the program's order, its keys would be missed or
// placed wrong, so a connection that cannot bring it in line may not use it.
// A copy without a version (.clone, .read) whose statements name the program's
// collation has its indexes in that order, and a file not of ours is read as
// it is.
bool IsPreviousRelease(sqlite3* db)
{
    return IntegerOf(db, "PRAGMA user_version") >= 1 && !RowsToRewrite(db).empty();
}

bool IsOlderWithTables(sqlite3* db)
{
    return IntegerOf(db, "PRAGMA user_version") < kSchemaVersion &&
           // a file being made: its schema comes with the current version
           IntegerOf(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'") != 0;
}

}  // namespace

QString WithCaseBlindCollation(const QString& statement)
{
    const std::vector<SqlLexToken> tokens = SqlLex(statement);
    QString result;
    qsizetype copied = 0;
    bool afterCollate = false;
    for (const SqlLexToken& t : tokens) {
        if (!t.significant())
            continue;
        QString word = SqlLexText(statement, t);
        if (t.kind == SqlLexKind::Name && word.size() >= 2)
            word = word.mid(1, word.size() - 2);
        if (afterCollate && (t.kind == SqlLexKind::Word || t.kind == SqlLexKind::Name) &&
            word.compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0) {
            result += statement.mid(copied, t.begin - copied) + QLatin1String(kCaseBlindCollation);
            copied = t.end();
        }
        afterCollate = t.kind == SqlLexKind::Word && word.compare(QLatin1String("COLLATE"), Qt::CaseInsensitive) == 0;
    }
    return result + statement.mid(copied);
}

void BringCollationInLine(sqlite3* db, const CollationProgress& progress)
{
    if (!IsOlderWithTables(db))
        return;
    if (sqlite3_db_readonly(db, "main") != 0 || IntegerOf(db, "PRAGMA query_only") != 0) {
        if (IsPreviousRelease(db))
            Fail(ReadOnlyRefusal(db));
        return;
    }
    try {
        Run(db, QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const AppError& e) {
        Fail(QStringLiteral("The database could not be brought in line with the program's text order: %1")
                 .arg(e.description()));
    }
    try {
        // Another connection may have done it while this one waited for the lock.
        const int version = IntegerOf(db, "PRAGMA user_version");
        if (version < kSchemaVersion) {
            // A file of the release before this one is in the program's order
            // already: rebuilding its indexes again would cost a large company's
            // first logon seconds for nothing.
            if (version < kCaseBlindSchemaVersion) {
                const std::vector<SchemaRow> rows = RowsToRewrite(db);
                if (!rows.empty())
                    RewriteStatements(db, rows);
                RebuildIndexesOnTheCollation(db, progress);
            }
            BringRowVersionsInLine(db);
            Run(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
        }
        Run(db, QStringLiteral("COMMIT"));
    } catch (const AppError& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // The schema as it was on the file, and no more writing to it.
        sqlite3_exec(db, "PRAGMA writable_schema = RESET", nullptr, nullptr, nullptr);
        Fail(QStringLiteral("The database could not be brought in line with the program's text order: %1")
                 .arg(e.description()));
    }
}

bool CollationToBeBroughtInLine(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;  // the connection that opens it says why it cannot
    }
    bool older = false;
    try {
        older = IsOlderWithTables(db);
    } catch (const AppError&) {
        // Not a database, or damaged: the connection that opens it says so.
    }
    if (older && !QFileInfo(path).isWritable()) {
        // As BringCollationInLine on a connection that cannot write.
        QString refusal;
        try {
            if (IsPreviousRelease(db))
                refusal = ReadOnlyRefusal(db);
        } catch (const AppError&) {
        }
        sqlite3_close_v2(db);
        if (!refusal.isEmpty())
            Fail(refusal);
        return false;
    }
    sqlite3_close_v2(db);
    return older;
}

void BringFileCollationInLine(const QString& path, const CollationProgress& progress)
{
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK)
            Fail(QStringLiteral("The database could not be brought in line with the program's text order: %1")
                     .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))));
        PrepareConnection(db);
        BringCollationInLine(db, progress);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

}  // namespace erpdb
