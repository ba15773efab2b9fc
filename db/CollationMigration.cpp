#include "db/CollationMigration.h"

#include "base/AppError.h"
#include "base/CaseFold.h"
#include "base/SqlLex.h"
#include "db/Schema.h"
#include "db/SchemaRowVersions.h"
#include "platform/database/BrandleDatabase.h"

#include <sqlite3.h>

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

void BringCollationInLine(sqlite3* db)
{
    if (sqlite3_db_readonly(db, "main") != 0 || IntegerOf(db, "PRAGMA query_only") != 0)
        return;
    if (IntegerOf(db, "PRAGMA user_version") >= kSchemaVersion)
        return;
    if (IntegerOf(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table'") == 0)
        return;  // a file being made: its schema comes with the current version
    try {
        Run(db, QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const AppError& e) {
        Fail(QStringLiteral("The database could not be brought in line with the program's text order: %1")
                 .arg(e.description()));
    }
    try {
        // Another connection may have done it while this one waited for the lock.
        if (IntegerOf(db, "PRAGMA user_version") < kSchemaVersion) {
            const std::vector<SchemaRow> rows = RowsToRewrite(db);
            if (!rows.empty())
                RewriteStatements(db, rows);
            Run(db, QStringLiteral("REINDEX %1").arg(QLatin1String(kCaseBlindCollation)));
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

}  // namespace erpdb
