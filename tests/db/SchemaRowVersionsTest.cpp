// The row versions of views and searches on the embedded server: a company file
// of the previous release gets them at its first writable open, in the one
// transaction that brings it in line, and every write of a row by anyone raises
// its version, except a view's last used search.

#include "db/SchemaRowVersions.h"

#include "base/AppError.h"
#include "db/EmbeddedServer.h"
#include "db/CollationMigration.h"
#include "db/Schema.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

const QString kServer = QStringLiteral("ROWVERSRV");
const QString kDatabase = QStringLiteral("ACMEDB");

class SchemaRowVersions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        erpdb::SetServersRoot(dir.filePath(QStringLiteral("servers")));
        erpdb::CreateServer(kServer, QStringLiteral("exec-pw"), QStringLiteral("read-pw"));
        erpdb::CreateCompany(kServer, QStringLiteral("ACME"), QStringLiteral("Acme"), kDatabase);
        Raw(QStringLiteral(
            "INSERT INTO LdBases (BaseID, Base, DisplayName, KeySQL, FromSQL) VALUES (1, 'B', 'B', 'b.ID', 'B b');"
            "INSERT INTO LdViews (ViewID, ViewName, DisplayName, BaseID, Custom) VALUES (7, 'V_7', 'Seven', 1, 1);"
            "INSERT INTO LdViewFilters (ViewFilterID, ViewID, FilterName, FilterString, CreatorID, UpdatorID, "
            "LastUpdate) VALUES (55, 7, 'Big', 'WHERE 1 = 1', 'jdoe', 'jdoe', '2026-01-01 09:00:00.000');"));
    }
    void TearDown() override { erpdb::SetServersRoot(QString()); }

    // Statements on the company file through a connection of its own that brings
    // nothing in line: another program, as a SQL tool writes.
    void Raw(const QString& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(erpdb::FindDatabaseFile(kServer, kDatabase)).constData(), &db,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        erpdb::PrepareConnection(db);
        try {
            erpdb::ExecScript(db, sql);
        } catch (const AppError& e) {
            ADD_FAILURE() << e.description().toStdString();
        }
        sqlite3_close_v2(db);
    }
    QString Value(const QString& sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(erpdb::FindDatabaseFile(kServer, kDatabase)).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr);
        erpdb::PrepareConnection(db);
        sqlite3_stmt* st = nullptr;
        QString value = QStringLiteral("(error)");
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            value = sqlite3_step(st) == SQLITE_ROW
                        ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                        : QString();
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
        return value;
    }
    // The company file as the previous release left it: no row versions, no
    // release recorded, schema version 2.
    void MakePrevious(const QString& extra = QString())
    {
        Raw(QStringLiteral("DROP TRIGGER LdViews_row_version; DROP TRIGGER LdViewFilters_row_version;"
                           "ALTER TABLE LdViews DROP COLUMN RowVersion; ALTER TABLE LdViewFilters DROP COLUMN RowVersion;"
                           "DROP TABLE LdCompanyRelease;") +
            extra + QStringLiteral("PRAGMA user_version = 2;"));
        ASSERT_EQ(Value(QStringLiteral("SELECT count(*) FROM pragma_table_info('LdViewFilters') "
                                       "WHERE name = 'RowVersion'")),
                  QStringLiteral("0"));
    }
    // The program's first open of the file.
    void OpenByTheProgram()
    {
        sqlite3_close_v2(erpdb::OpenServerDatabase(kServer, kDatabase, false));
    }
    QString State()
    {
        return Value(QStringLiteral(
            "SELECT (SELECT user_version FROM pragma_user_version) || ' ' || "
            "(SELECT count(*) FROM pragma_table_info('LdViews') WHERE name = 'RowVersion') || "
            "(SELECT count(*) FROM pragma_table_info('LdViewFilters') WHERE name = 'RowVersion') || ' ' || "
            "(SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND name LIKE '%row_version') || ' ' || "
            "(SELECT count(*) FROM sqlite_schema WHERE name = 'LdCompanyRelease')"));
    }

    QTemporaryDir dir;
};

TEST_F(SchemaRowVersions, APreviousReleasesFileGetsThemAtItsFirstOpen)
{
    MakePrevious();
    OpenByTheProgram();
    EXPECT_EQ(State(), QStringLiteral("%1 11 2 1").arg(erpdb::kSchemaVersion));
    EXPECT_EQ(Value(QStringLiteral("SELECT ScriptRelease FROM LdCompanyRelease")), QString::number(erpdb::kCompanyRelease));
    // The rows it had are kept.
    EXPECT_EQ(Value(QStringLiteral("SELECT FilterString || UpdatorID FROM LdViewFilters WHERE ViewFilterID = 55")),
              QStringLiteral("WHERE 1 = 1jdoe"));
}

// The release before this one already ordered its keys as the program does: its
// first open adds the row versions and rebuilds no index, which on a large
// company would hold that logon for seconds.
TEST_F(SchemaRowVersions, APreviousReleasesFileKeepsItsIndexes)
{
    MakePrevious();
    int64_t rebuilt = 0;
    erpdb::BringFileCollationInLine(erpdb::FindDatabaseFile(kServer, kDatabase),
                                    [&](int64_t, int64_t total) { rebuilt = std::max(rebuilt, total); });
    EXPECT_EQ(State(), QStringLiteral("%1 11 2 1").arg(erpdb::kSchemaVersion));
    EXPECT_EQ(rebuilt, 0);
}

// A file whose step cannot be taken (a view already bears the name of the release
// table) is left whole as it was: no column, no trigger, the same schema version.
TEST_F(SchemaRowVersions, AFileThatCannotGetThemIsLeftAsItWas)
{
    MakePrevious(QStringLiteral("CREATE VIEW LdCompanyRelease AS SELECT 1 AS ScriptRelease;"));
    const QString before = State();
    ASSERT_EQ(before, QStringLiteral("2 00 0 1"));
    EXPECT_THROW(OpenByTheProgram(), AppError);
    EXPECT_EQ(State(), before);
}

TEST_F(SchemaRowVersions, EveryWriteOfARowRaisesItsVersionButAViewsLastUsedSearch)
{
    MakePrevious();
    OpenByTheProgram();
    struct Case {
        const char* what;
        const char* write;
        const char* version;  // the table and row it changes
        int raisedBy;
    } cases[] = {
        {"a search's text, without who and when", "UPDATE LdViewFilters SET FilterString = 'x' WHERE ViewFilterID = 55",
         "LdViewFilters WHERE ViewFilterID = 55", 1},
        {"a search written as it was", "UPDATE LdViewFilters SET FilterName = FilterName, LastUpdate = LastUpdate, "
                                       "UpdatorID = UpdatorID WHERE ViewFilterID = 55",
         "LdViewFilters WHERE ViewFilterID = 55", 1},
        {"a search with its version written back",
         "UPDATE LdViewFilters SET FilterString = 'y', RowVersion = RowVersion WHERE ViewFilterID = 55",
         "LdViewFilters WHERE ViewFilterID = 55", 1},
        {"a view's name", "UPDATE LdViews SET DisplayName = 'Renamed' WHERE ViewID = 7", "LdViews WHERE ViewID = 7", 1},
        {"a view's SQL", "UPDATE LdViews SET SQLSelect = NULL WHERE ViewID = 7", "LdViews WHERE ViewID = 7", 1},
        {"a view's last used search", "UPDATE LdViews SET LastUsedFilter = 55 WHERE ViewID = 7",
         "LdViews WHERE ViewID = 7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString read = QStringLiteral("SELECT RowVersion FROM ") + QLatin1String(c.version);
        const qint64 before = Value(read).toLongLong();
        Raw(QString::fromLatin1(c.write));
        EXPECT_EQ(Value(read).toLongLong(), before + c.raisedBy);
    }
}

// Every column of a view's row but its id, its last used search and the version
// itself is part of what a save of the view writes: a column added later without
// being named there would change the view unseen.
TEST_F(SchemaRowVersions, EveryColumnOfAViewButItsLastUsedSearchCounts)
{
    QStringList columns;
    for (const QString& line : Value(QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('LdViews')"))
                                   .split(QLatin1Char(',')))
        if (!QSet<QString>{QStringLiteral("ViewID"), QStringLiteral("LastUsedFilter"), QStringLiteral("RowVersion")}
                 .contains(line))
            columns << line;
    EXPECT_EQ(columns, erpdb::ViewDefinitionColumns());
}

}  // namespace
