// A company file the program wrote, with keys in several alphabets, in the real
// sqlite3 shell (with and without the project's extension), and the program on
// files the shell rebuilt or an older release left in another order.

#include "SqliteShell.h"
#include "base/AppError.h"
#include "base/SqlText.h"
#include "db/Schema.h"
#include "platform/database/BrandleDatabase.h"
#include "platform/database/OdbcBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kServer = QStringLiteral("SHELLSRV");

// Users whose ids differ from their ASCII-folded order: SQLite's own NOCASE
// files 'Éva' and 'éva' apart, the program does not.
const QStringList kUsers = {QStringLiteral("Éva"),  QStringLiteral("éric"), QStringLiteral("Zoë"),
                            QStringLiteral("ÁRON"), QStringLiteral("ábel"), QStringLiteral("Ömer"),
                            QStringLiteral("ölaf"), QStringLiteral("Ünal"), QStringLiteral("ülker"),
                            QStringLiteral("Çem")};

struct ToolRun {
    int exitCode = -1;
    QString output;
};

class CompanyFileShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (SqliteShellPath().isEmpty())
            GTEST_SKIP() << "no sqlite3 shell on this machine";
        // Both are built with the tests.
        ASSERT_TRUE(QFileInfo(ToolPath()).isExecutable());
        ASSERT_TRUE(QFileInfo::exists(SqliteExtensionPath() + QStringLiteral(".so")));
        ASSERT_TRUE(dir.isValid());
        const ToolRun demo = Tool({QStringLiteral("create-demo"), QStringLiteral("--server"), kServer});
        ASSERT_EQ(demo.exitCode, 0) << demo.output.toStdString();
        for (const QString& user : kUsers) {
            const ToolRun add = Tool({QStringLiteral("add-user"), QStringLiteral("--server"), kServer,
                                      QStringLiteral("--company"), QStringLiteral("DEMO"), user,
                                      QStringLiteral("User ") + user, QStringLiteral("pw")});
            ASSERT_EQ(add.exitCode, 0) << add.output.toStdString();
        }
    }

    static QString ToolPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/quillon-db"); }

    ToolRun Tool(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLON_SERVERS_DIR"), dir.filePath(QStringLiteral("servers")));
        env.insert(QStringLiteral("QUILLON_CLIENT_CONFIG_DIR"), dir.filePath(QStringLiteral("client")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(ToolPath(), args);
        ToolRun r;
        if (!p.waitForFinished(60000))
            return r;
        r.exitCode = p.exitCode();
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }

    QString File() const { return dir.filePath(QStringLiteral("servers/") + kServer + QStringLiteral("/DEMO.sqlite")); }

    // The users quillon-db set-password does not find (the logon's lookup by id).
    QStringList UsersNotFound()
    {
        QStringList missing;
        for (const QString& user : kUsers) {
            const ToolRun r = Tool({QStringLiteral("set-password"), QStringLiteral("--server"), kServer,
                                    QStringLiteral("--company"), QStringLiteral("DEMO"), user, QStringLiteral("pw2")});
            if (r.exitCode != 0)
                missing << user + QStringLiteral(": ") + r.output.trimmed();
        }
        return missing;
    }

    // Replaces the company file by the text of a dump read into a new file.
    void RestoreFrom(const QByteArray& dump, bool withExtension)
    {
        const QString file = File();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        RunSqliteShell(file, {}, withExtension, dump);
    }

    // The company file as the previous release left it: its text columns NOCASE,
    // built by the shell in SQLite's order, the schema version 1; extra SQL after.
    void MakeOlder(const QByteArray& extra = QByteArray())
    {
        const ShellRun dump = RunSqliteShell(File(), {QStringLiteral(".dump")}, true);
        ASSERT_EQ(dump.exitCode, 0) << dump.errors.toStdString();
        QString older = dump.output;
        older.replace(QStringLiteral("COLLATE QUILLON_NOCASE"), QStringLiteral("COLLATE NOCASE"));
        RestoreFrom(older.toUtf8() + '\n' + extra + "\nPRAGMA user_version = 1;\n", false);
        ASSERT_EQ(RunSqliteShell(File(), {QStringLiteral("PRAGMA integrity_check")}, false).output,
                  QStringLiteral("ok"));
    }

    // What the shell with the extension says of the file's order and schema.
    QString Migrated()
    {
        return RunSqliteShell(
                   File(),
                   {QStringLiteral("PRAGMA integrity_check"), QStringLiteral("PRAGMA user_version"),
                    QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE sql LIKE '%COLLATE NOCASE%'"),
                    QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE sql LIKE '%COLLATE QUILLON_NOCASE%' "
                                   "AND name IN ('CoUsers', 'LdViews', 'CoRegKeys', 'Orders')")},
                   true)
            .output;
    }

    QTemporaryDir dir;
};

// What a DBA's checks and lookups say of the file the program wrote.
TEST_F(CompanyFileShell, TheProgramsFileIsSoundForTheShellAndAShellWithoutTheOrderWritesNoKey)
{
    const QString file = File();
    const ShellRun withIt =
        RunSqliteShell(file,
                       {QStringLiteral("PRAGMA integrity_check"),
                        QStringLiteral("SELECT UserID FROM CoUsers WHERE UserID = 'éva'"),
                        QStringLiteral("SELECT UserID FROM CoUsers WHERE UserID LIKE 'ÉV%'"),
                        QStringLiteral("SELECT count(*) FROM CoUsers WHERE UserID IN ('ZOË', 'ölaf ', 'ÜNAL', 'çem')")},
                       true);
    EXPECT_EQ(withIt.exitCode, 0) << withIt.errors.toStdString();
    EXPECT_EQ(withIt.output, QStringLiteral("ok\nÉva\nÉva\n4"));

    // Without the extension the shell may only refuse: never report the file
    // damaged, never place or miss a key by another order.
    const QRegularExpression damage(QStringLiteral("missing from index|non-unique|wrong # of entries"));
    const ShellRun check = RunSqliteShell(file, {QStringLiteral("PRAGMA integrity_check")}, false);
    EXPECT_FALSE(check.output.contains(damage)) << check.output.toStdString();
    if (check.output != QStringLiteral("ok"))
        EXPECT_TRUE(check.errors.contains(QStringLiteral("no such collation sequence: QUILLON_NOCASE")))
            << check.errors.toStdString();
    for (const char* sql : {"INSERT INTO CoUsers (UserID, UserName) VALUES ('éva', 'Another Éva')",
                            "SELECT UserID FROM CoUsers WHERE UserID = 'éva'", "VACUUM"}) {
        const ShellRun refused = RunSqliteShell(file, {QString::fromUtf8(sql)}, false);
        EXPECT_NE(refused.exitCode, 0) << sql;
        EXPECT_TRUE(refused.errors.contains(QStringLiteral("no such collation sequence: QUILLON_NOCASE")))
            << sql << ": " << refused.errors.toStdString();
        EXPECT_TRUE(refused.output.isEmpty()) << sql << ": " << refused.output.toStdString();
    }
    EXPECT_EQ(RunSqliteShell(file, {QStringLiteral("SELECT count(*) FROM CoUsers")}, true).output,
              QString::number(4 + kUsers.size()));
}

// What the README tells a DBA of the shell with and without the extension: a
// LIKE without it answers in ASCII only (no error), a key comparison is
// refused, .clone copies the whole file only with it, .backup and .dump work
// either way.
TEST_F(CompanyFileShell, WhatTheShellDoesWithAndWithoutTheExtensionIsWhatTheReadmeSays)
{
    const QString tables = QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table'");
    const QString allTables = RunSqliteShell(File(), {tables}, true).output;
    const QString refused = QStringLiteral("refused");
    // A copy a command made, as the shell with the extension sees it.
    const auto copy = [&](const QString& file) {
        return RunSqliteShell(file, {tables, QStringLiteral("PRAGMA integrity_check"),
                                     QStringLiteral("SELECT count(*) FROM CoUsers WHERE UserID = 'ÉVA'")},
                              true)
            .output;
    };
    const QString wholeCopy = allTables + QStringLiteral("\nok\n1");
    // Without the extension .clone copies only the tables that compare no text.
    const QString plainTables =
        RunSqliteShell(File(), {tables + QStringLiteral(" AND sql NOT LIKE '%QUILLON_NOCASE%'")}, true).output;
    struct Case {
        const char* what;
        QString command;
        QString copyFile;  // the file the command writes, checked after it
        QString withIt;
        QString without;   // "refused": an error naming the missing collation
    };
    const QString cloned = dir.filePath(QStringLiteral("clone.sqlite"));
    const QString backup = dir.filePath(QStringLiteral("backup.sqlite"));
    const Case cases[] = {
        {"LIKE beyond ASCII", QStringLiteral("SELECT count(*) FROM CoUsers WHERE UserName LIKE 'user év%'"), QString(),
         QStringLiteral("1"), QStringLiteral("0")},
        {"LIKE on a key", QStringLiteral("SELECT count(*) FROM CoUsers WHERE UserID LIKE 'ÖL%'"), QString(),
         QStringLiteral("1"), QStringLiteral("0")},
        {"= on a key", QStringLiteral("SELECT count(*) FROM CoUsers WHERE UserID = 'ölaf'"), QString(),
         QStringLiteral("1"), refused},
        {".clone", QStringLiteral(".clone ") + cloned, cloned, wholeCopy, plainTables + QStringLiteral("\nok")},
        {".backup", QStringLiteral(".backup ") + backup, backup, wholeCopy, wholeCopy},
    };
    for (const bool withExtension : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withExtension ? " with the extension" : " without it"));
            QFile::remove(cloned);
            QFile::remove(backup);
            const ShellRun run = RunSqliteShell(File(), {c.command}, withExtension);
            const QString expected = withExtension ? c.withIt : c.without;
            if (expected == refused) {
                EXPECT_NE(run.exitCode, 0);
                EXPECT_TRUE(run.errors.contains(QStringLiteral("no such collation sequence: QUILLON_NOCASE")))
                    << run.errors.toStdString();
            } else if (!c.copyFile.isEmpty()) {
                EXPECT_EQ(copy(c.copyFile).toStdString(), expected.toStdString());
            } else {
                EXPECT_EQ(run.output.toStdString(), expected.toStdString()) << run.errors.toStdString();
            }
        }
    }
    // A dump is whole without the extension too: read with it into a new file, it is the same company.
    const ShellRun dump = RunSqliteShell(File(), {QStringLiteral(".dump")}, false);
    ASSERT_EQ(dump.exitCode, 0) << dump.errors.toStdString();
    const QString restored = dir.filePath(QStringLiteral("restored.sqlite"));
    RunSqliteShell(restored, {}, true, dump.output.toUtf8() + '\n');
    EXPECT_EQ(copy(restored), wholeCopy);
}

// A DBA's maintenance: whatever the shell did or refused, the program finds
// every user afterwards and the file is sound.
TEST_F(CompanyFileShell, AfterTheShellsVacuumOrRestoreTheProgramFindsEveryUser)
{
    enum class Maintenance { Vacuum, DumpAndRead };
    struct Case {
        const char* name;
        Maintenance what;
        bool withExtension;
    };
    const Case cases[] = {
        {"VACUUM with the extension", Maintenance::Vacuum, true},
        {"VACUUM without it (refused)", Maintenance::Vacuum, false},
        {".dump and .read with the extension", Maintenance::DumpAndRead, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.what == Maintenance::Vacuum) {
            RunSqliteShell(File(), {QStringLiteral("VACUUM")}, c.withExtension);
        } else {
            const ShellRun dump = RunSqliteShell(File(), {QStringLiteral(".dump")}, c.withExtension);
            ASSERT_EQ(dump.exitCode, 0) << dump.errors.toStdString();
            RestoreFrom(dump.output.toUtf8() + '\n', c.withExtension);
        }
        EXPECT_EQ(UsersNotFound(), QStringList());
        EXPECT_EQ(RunSqliteShell(File(), {QStringLiteral("PRAGMA integrity_check")}, true).output, QStringLiteral("ok"));
    }
}

// A file of the previous schema (the text columns COLLATE NOCASE, its keys in
// SQLite's ASCII order, as the shell builds it): brought in line at the
// program's first open, and only then.
TEST_F(CompanyFileShell, AnOlderFileIsBroughtInLineAtTheFirstOpenOnly)
{
    MakeOlder();
    EXPECT_EQ(UsersNotFound(), QStringList());
    EXPECT_EQ(Migrated(), QStringLiteral("ok\n%1\n0\n4").arg(erpdb::kSchemaVersion));

    // A table declared NOCASE after the first open stays so: the second open
    // does not bring the file in line again.
    ASSERT_EQ(RunSqliteShell(File(), {QStringLiteral("CREATE TABLE Probe (Name TEXT COLLATE NOCASE UNIQUE)")}, true)
                  .exitCode,
              0);
    EXPECT_EQ(UsersNotFound(), QStringList());
    EXPECT_EQ(RunSqliteShell(File(), {QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'Probe'")}, true).output,
              QStringLiteral("CREATE TABLE Probe (Name TEXT COLLATE NOCASE UNIQUE)"));
}

// An older file whose keys the program's order cannot hold apart ('Éva' and
// 'éva', two users in ASCII order) is refused whole: nothing of it changes.
TEST_F(CompanyFileShell, AnOlderFileThatCannotBeBroughtInLineIsLeftAsItWas)
{
    MakeOlder("INSERT INTO CoUsers (UserID, UserName) VALUES ('éva', 'Another Éva');");
    const auto state = [&] {
        return RunSqliteShell(File(), {QStringLiteral("PRAGMA integrity_check"), QStringLiteral("PRAGMA user_version"),
                                       QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_schema")},
                              false)
            .output;
    };
    const QString before = state();
    ASSERT_TRUE(before.startsWith(QStringLiteral("ok\n1\n"))) << before.toStdString();

    const ToolRun r = Tool({QStringLiteral("set-password"), QStringLiteral("--server"), kServer,
                            QStringLiteral("--company"), QStringLiteral("DEMO"), QStringLiteral("Zoë"),
                            QStringLiteral("pw2")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.output.contains(QStringLiteral("UNIQUE constraint failed: CoUsers.UserID"))) << r.output.toStdString();
    EXPECT_EQ(state(), before);
    // nor does the SQLite ODBC driver's connection go on with it
    BrandleDatabase db;
    const QString odbcFailure = [&] {
        try {
            db.OpenBackend(OdbcBackend::openSqliteFile(File(), kServer, QStringLiteral("DEMO"),
                                                       QStringLiteral("coexecutive")));
        } catch (const AppError& e) {
            return e.description();
        }
        return QString();
    }();
    EXPECT_TRUE(odbcFailure.contains(QStringLiteral("UNIQUE constraint failed: CoUsers.UserID")))
        << odbcFailure.toStdString();
    EXPECT_EQ(state(), before);
}

// The program's first connection to an older file may be the SQLite ODBC
// driver's: it is brought in line there too, and its keys found in any case.
TEST_F(CompanyFileShell, AnOlderFileFirstOpenedThroughTheOdbcDriverIsBroughtInLine)
{
    MakeOlder();
    {
        BrandleDatabase db;
        db.OpenBackend(OdbcBackend::openSqliteFile(File(), kServer, QStringLiteral("DEMO"),
                                                   QStringLiteral("coexecutive")));
        for (const QString& user : kUsers)
            EXPECT_EQ(db.DLookup(QStringLiteral("UserID"), QStringLiteral("CoUsers"),
                                 QStringLiteral("UserID = ") + QuoteSQLString(Variant(user.toUpper())))
                          .toString(),
                      user);
    }
    EXPECT_EQ(Migrated(), QStringLiteral("ok\n%1\n0\n4").arg(erpdb::kSchemaVersion));
}

// The first open of an older file killed at any moment leaves the older file or
// the one brought in line, never a mix; the next open finishes the work.
TEST_F(CompanyFileShell, AFirstOpenKilledMidwayLeavesTheOlderFileOrTheNewOneWhole)
{
    // A company large enough for the kill to land while its indexes are rebuilt.
    const ToolRun demo = Tool({QStringLiteral("create-demo"), QStringLiteral("--server"), kServer,
                               QStringLiteral("--order-lines"), QStringLiteral("400000"), QStringLiteral("--replace")});
    ASSERT_EQ(demo.exitCode, 0) << demo.output.toStdString();
    // Older by the shell alone: the schema's collation renamed back, the indexes in SQLite's order.
    const ShellRun older = RunSqliteShell(
        File(),
        {QStringLiteral("PRAGMA writable_schema = ON"),
         QStringLiteral("UPDATE sqlite_schema SET sql = replace(sql, 'COLLATE QUILLON_NOCASE', 'COLLATE NOCASE') "
                        "WHERE type IN ('table', 'index')"),
         QStringLiteral("PRAGMA writable_schema = RESET"), QStringLiteral("REINDEX NOCASE"),
         QStringLiteral("PRAGMA user_version = 1")},
        false);
    ASSERT_EQ(older.exitCode, 0) << older.errors.toStdString();
    const QString kept = dir.filePath(QStringLiteral("older.sqlite"));
    ASSERT_TRUE(QFile::copy(File(), kept));

    const QStringList setPassword = {QStringLiteral("set-password"), QStringLiteral("--server"), kServer,
                                     QStringLiteral("--company"), QStringLiteral("DEMO"), QStringLiteral("jdoe"),
                                     QStringLiteral("pw2")};
    for (int delayMs : {40, 80, 100, 120, 140, 180}) {
        SCOPED_TRACE(delayMs);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(File() + QLatin1String(suffix));
        ASSERT_TRUE(QFile::copy(kept, File()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLON_SERVERS_DIR"), dir.filePath(QStringLiteral("servers")));
        env.insert(QStringLiteral("QUILLON_CLIENT_CONFIG_DIR"), dir.filePath(QStringLiteral("client")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(ToolPath(), setPassword);
        ASSERT_TRUE(p.waitForStarted());
        p.waitForFinished(delayMs);
        p.kill();
        p.waitForFinished();

        const QString version =
            RunSqliteShell(File(), {QStringLiteral("PRAGMA user_version")}, false).output;
        const QString schema = RunSqliteShell(
            File(),
            {QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE sql LIKE '%COLLATE NOCASE%'"),
             QStringLiteral("SELECT count(*) > 0 FROM sqlite_schema WHERE sql LIKE '%COLLATE QUILLON_NOCASE%'")},
            false).output;
        if (version == QStringLiteral("1")) {
            EXPECT_EQ(schema.section(QLatin1Char('\n'), 1), QStringLiteral("0"));
            EXPECT_EQ(RunSqliteShell(File(), {QStringLiteral("PRAGMA integrity_check")}, false).output,
                      QStringLiteral("ok"));
        } else {
            EXPECT_EQ(version, QString::number(erpdb::kSchemaVersion));
            EXPECT_EQ(schema, QStringLiteral("0\n1"));
            EXPECT_EQ(RunSqliteShell(File(), {QStringLiteral("PRAGMA integrity_check")}, true).output,
                      QStringLiteral("ok"));
        }
        const ToolRun again = Tool(setPassword);
        EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
        EXPECT_EQ(Migrated(), QStringLiteral("ok\n%1\n0\n4").arg(erpdb::kSchemaVersion));
    }
}

}  // namespace
