#include "db/SchemaRowVersions.h"

#include "base/AppError.h"
#include "db/Schema.h"
#include "platform/database/BrandleDatabase.h"

#include <sqlite3.h>

namespace erpdb {

namespace {

[[noreturn]] void Fail(const QString& message)
{
    RaiseError(kDatabaseErrorNumber, message, QStringLiteral("erpdb"));
}

// True when the statement, with name bound as ?1, yields at least one row; the statement is
// finalized before returning, and a failed prepare raises AppError.
bool Exists(sqlite3* db, const char* sql, const QString& name)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_bind_text16(st, 1, name.utf16(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

bool HasTable(sqlite3* db, const QString& table)
{
    // NOCASE matching, so a table stored as "ldviews" is found too.
    return Exists(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE", table);
}

bool HasColumn(sqlite3* db, const QString& table, const QString& column)
{
    return Exists(db,
                  QStringLiteral("SELECT 1 FROM pragma_table_info('%1') WHERE name = ?1 COLLATE NOCASE")
                      .arg(table)
                      .toUtf8()
                      .constData(),
                  column);
}

// One trigger: after a write of the row, its version one higher than before. Not
// for the trigger's own update (which changes the version), so it ends there even
// where a connection switched recursive triggers on.
QString VersionTrigger(const QString& table, const QString& columns)
{
    // With no columns the trigger fires on every update (LdViewFilters); with columns only on
    // writes of those, so a change of LastUsedFilter alone leaves a view's version as it was.
    // Example: a save at version 4 leaves NEW = OLD = 4, and the trigger sets 5.
    return QStringLiteral("CREATE TRIGGER %1_row_version AFTER UPDATE %2ON %1\n"
                          "WHEN NEW.RowVersion IS OLD.RowVersion\n"
                          "BEGIN\n"
                          "    UPDATE %1 SET RowVersion = OLD.RowVersion + 1 WHERE rowid = NEW.rowid;\n"
                          "END;\n")
        .arg(table, columns.isEmpty() ? QString() : QStringLiteral("OF %1 ").arg(columns));
}

}  // namespace

QString CompanyReleaseSql()
{
    // CHECK (ReleaseID = 1) keeps the table at one row.
    return QStringLiteral("CREATE TABLE %1 (\n"
                          "    ReleaseID     INTEGER NOT NULL PRIMARY KEY CHECK (ReleaseID = 1),\n"
                          "    ScriptRelease INTEGER NOT NULL\n"
                          ");\n"
                          "INSERT INTO %1 (ReleaseID, ScriptRelease) VALUES (1, %2);\n")
        .arg(QLatin1String(kCompanyReleaseTable))
        .arg(kCompanyRelease);
}

QStringList ViewDefinitionColumns()
{
    return {QStringLiteral("ViewName"),    QStringLiteral("DisplayName"),  QStringLiteral("Description"),
            QStringLiteral("BaseID"),      QStringLiteral("Custom"),       QStringLiteral("Shared"),
            QStringLiteral("SQLViewApplicationID"), QStringLiteral("CreateSQLView"), QStringLiteral("CreatorID"),
            QStringLiteral("UpdatorID"),   QStringLiteral("CreateDate"),   QStringLiteral("LastUpdate"),
            QStringLiteral("BaseViewID"),  QStringLiteral("SQLSelect"),    QStringLiteral("SQLFrom"),
            QStringLiteral("SQLFromEx"),   QStringLiteral("ColumnString"), QStringLiteral("SQLViewName")};
}

QString RowVersionTriggersSql()
{
    return VersionTrigger(QStringLiteral("LdViews"), ViewDefinitionColumns().join(QStringLiteral(", "))) +
           VersionTrigger(QStringLiteral("LdViewFilters"), QString());
}

void BringRowVersionsInLine(sqlite3* db)
{
    // The system database has neither table, so it is left as it is.
    if (!HasTable(db, QStringLiteral("LdViews")) || !HasTable(db, QStringLiteral("LdViewFilters")))
        return;
    for (const QString table : {QStringLiteral("LdViews"), QStringLiteral("LdViewFilters")}) {
        if (!HasColumn(db, table, QStringLiteral("RowVersion")))
            ExecScript(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN RowVersion BIGINT NOT NULL DEFAULT 0").arg(table));
        // CREATE TRIGGER fails on an existing name, so the old trigger goes first.
        ExecScript(db, QStringLiteral("DROP TRIGGER IF EXISTS %1_row_version").arg(table));
    }
    ExecScript(db, RowVersionTriggersSql());
    // A table created here already holds row 1 at kCompanyRelease; the UPDATE then rewrites that
    // same value.
    if (!HasTable(db, QLatin1String(kCompanyReleaseTable)))
        ExecScript(db, CompanyReleaseSql());
    // The procedures are the program's own: the file is of this release now.
    ExecScript(db, QStringLiteral("UPDATE %1 SET ScriptRelease = %2 WHERE ReleaseID = 1")
                       .arg(QLatin1String(kCompanyReleaseTable))
                       .arg(kCompanyRelease));
}

}  // namespace erpdb
