// The embedded ERP server on real files: servers and their logins, the client
// configuration, opening databases (and every refusal), the schema's conventions,
// companies and users, and two processes writing one company at once.
#include "base/AppError.h"
#include "base/AuUtilities.h"
#include "db/ClientOdbcConfig.h"
#include "db/EmbeddedServer.h"
#include "db/Schema.h"
#include "platform/database/BrandleDatabase.h"

#include "ErrorOf.h"
#include "SqliteShell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

// Every file below a folder with its size, to show that a failure changed nothing
// (SQLite's passing -wal and -shm files aside).
std::string Listing(const QString& root)
{
    // Each entry becomes one line of its path relative to the root, a blank and its size, so two
    // listings compare as plain text. Entries are sorted by name in each folder, so the same tree
    // gives the same text on every call.
    QStringList out;
    // The walk is held in a std::function rather than an auto lambda so that it can call itself
    // for each subfolder through the captured reference.
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        // Hidden entries are included so that a dot file left behind by a refused call still
        // shows. NoDotAndDotDot keeps the recursion from entering the folder itself or its parent.
        for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                           QDir::Name)) {
            // SQLite creates and removes these companion files as connections open and close, so
            // listing them would show changes that no refused call made.
            if (fi.fileName().endsWith(QLatin1String("-wal")) || fi.fileName().endsWith(QLatin1String("-shm")))
                continue;
            // Folders are listed with their own line too, so a new empty folder left by a failure
            // changes the listing even though it holds no file.
            out << QDir(root).relativeFilePath(fi.filePath()) + QLatin1Char(' ') + QString::number(fi.size());
            // The walk is depth first: a folder's contents follow its own line before the next
            // sibling.
            if (fi.isDir())
                walk(fi.filePath());
        }
    };
    walk(root);
    // The lines are joined into one std::string so that a failed EXPECT_EQ prints both listings in
    // full and the added or changed entry can be read off directly.
    return out.join(QLatin1Char('\n')).toStdString();
}

// Returns the first column of the first row as text. No row and a NULL value both give an empty
// QString, so callers compare against "" for either case.
QString QueryText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    QString result;
    // The column type is checked first because sqlite3_column_text gives a null pointer for a NULL
    // value.
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return result;
}

// Returns SQLite's own result code rather than throwing, so a test can expect a particular refusal
// such as SQLITE_READONLY or SQLITE_CONSTRAINT_CHECK. The message is read afterwards with
// sqlite3_errmsg.
int Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Closes the connection when the scope ends, including when an ASSERT returns from the test early.
// sqlite3_close_v2 puts off the real close while statements on the connection remain unfinalized.
struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close_v2(db); }
};

class ServerTest : public ::testing::Test {
protected:
    // Each test points both roots into its own temporary folder before any erpdb call, so servers
    // and client files from one test are never seen by another.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        servers = dir.filePath(QStringLiteral("servers"));
        clients = dir.filePath(QStringLiteral("client"));
        erpdb::SetServersRoot(servers);
        erpdb::SetClientConfigRoot(clients);
    }
    // The roots are reset to empty so that nothing is left pointing at the temporary folder, which
    // goes away with the fixture.
    void TearDown() override
    {
        erpdb::SetServersRoot(QString());
        erpdb::SetClientConfigRoot(QString());
    }
    // A server "Alpha" with a company ACME (database AcmeDb).
    void MakeAlpha()
    {
        erpdb::CreateServer(QStringLiteral("Alpha"), QStringLiteral("exec-pw"), QStringLiteral("read-pw"));
        erpdb::CreateCompany(QStringLiteral("Alpha"), QStringLiteral("ACME"), QStringLiteral("Acme Corporation"),
                             QStringLiteral("AcmeDb"));
    }
    // Owns the temporary folder and removes it with its contents when the fixture is destroyed.
    // servers and clients are the two roots inside it.
    QTemporaryDir dir;
    QString servers;
    QString clients;
};

TEST_F(ServerTest, ACreatedServerKnowsItsLoginsAndItsClientSideHoldsThemEnciphered)
{
    erpdb::CreateServer(QStringLiteral("Alpha"), QStringLiteral("exec-pw"), QStringLiteral("read-pw"));

    EXPECT_TRUE(erpdb::ServerExists(QStringLiteral("ALPHA")));  // names compare without regard to case
    // The system database is made together with the server, and its name is found regardless of
    // case as well.
    EXPECT_FALSE(erpdb::FindDatabaseFile(QStringLiteral("alpha"), QStringLiteral("cosystem")).isEmpty());
    // Each login accepts only its own password. The Beta check shows that an unknown server
    // refuses every login.
    EXPECT_TRUE(erpdb::CheckLogin(QStringLiteral("Alpha"), QStringLiteral("coexecutive"), QStringLiteral("exec-pw")));
    EXPECT_TRUE(erpdb::CheckLogin(QStringLiteral("Alpha"), QStringLiteral("coreadonly"), QStringLiteral("read-pw")));
    EXPECT_FALSE(erpdb::CheckLogin(QStringLiteral("Alpha"), QStringLiteral("coreadonly"), QStringLiteral("exec-pw")));
    EXPECT_FALSE(erpdb::CheckLogin(QStringLiteral("Beta"), QStringLiteral("coexecutive"), QStringLiteral("exec-pw")));

    // The client side is read back under the lower-cased name. Deciphering with the session key
    // must give exactly the passwords passed to CreateServer.
    const erpdb::ClientPasswords client = erpdb::ClientLoginPasswords(QStringLiteral("alpha"));
    ASSERT_TRUE(client.found);
    EXPECT_EQ(CryptText(1, client.executive, SessionCipherKey(), false), QStringLiteral("exec-pw"));
    EXPECT_EQ(CryptText(1, client.readOnly, SessionCipherKey(), false), QStringLiteral("read-pw"));
    EXPECT_FALSE(erpdb::ClientLoginPasswords(QStringLiteral("Beta")).found);

    // Neither side keeps a password in plain.
    for (const QString& file : {QDir(servers).filePath(QStringLiteral("Alpha/server.ini")),
                                QDir(clients).filePath(QStringLiteral("Alpha.ini"))}) {
        // Both files are read as raw bytes, so a password in plain would be found wherever it
        // stands in the text.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray text = f.readAll();
        EXPECT_FALSE(text.contains("exec-pw")) << file.toStdString();
        EXPECT_FALSE(text.contains("read-pw")) << file.toStdString();
    }
}

TEST_F(ServerTest, LocalNamesTheServerOfThisComputer)
{
    // The name "(local)" is stored under this computer's name: the folder bears that name, and
    // lookups succeed by either form and in any case.
    erpdb::CreateServer(QStringLiteral("(local)"), QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_TRUE(QDir(servers).exists(erpdb::LocalServerName()));
    EXPECT_TRUE(erpdb::ServerExists(QStringLiteral("(LOCAL)")));
    EXPECT_TRUE(erpdb::ServerExists(erpdb::LocalServerName().toLower()));
    EXPECT_TRUE(erpdb::ClientLoginPasswords(QStringLiteral("(Local)")).found);
    // A new server's system database opens through the "(LOCAL)" form and holds no companies yet.
    sqlite3* db = erpdb::OpenDatabase(QStringLiteral("(LOCAL)"), QStringLiteral("CoSystem"),
                                      QStringLiteral("coexecutive"), QStringLiteral("x"));
    Closer close{db};
    EXPECT_EQ(QueryText(db, "SELECT count(*) FROM CoCompanies"), QStringLiteral("0"));
}

TEST_F(ServerTest, BadServerCreationsFailAndLeaveNothing)
{
    // The snapshot is taken after a good server exists, so that a failing call which wrote into
    // the existing server's folder would still show.
    erpdb::CreateServer(QStringLiteral("Alpha"), QStringLiteral("a"), QStringLiteral("b"));
    const std::string before = Listing(dir.path());
    struct Case {
        const char* name;
        const char* exec;
        const char* read;
        const char* message;
    };
    // The same name in another case, names with a path separator or "..", and an empty name are
    // refused. So is an empty login password.
    const Case cases[] = {
        {"alpha", "c", "d", "exists already"},  // the same name in other case
        {"a/b", "c", "d", "not a usable server name"},
        {"..", "c", "d", "not a usable server name"},
        {"", "c", "d", "not a usable server name"},
        {"Gamma", "", "d", "may not be empty"},
    };
    for (const Case& c : cases) {
        const AppError e = ErrorOf([&] {
            erpdb::CreateServer(QString::fromUtf8(c.name), QString::fromUtf8(c.exec), QString::fromUtf8(c.read));
        });
        // Every refusal carries the database error number, which lets callers tell these failures
        // from others.
        EXPECT_EQ(e.number(), kDatabaseErrorNumber) << c.name;
        EXPECT_TRUE(e.description().contains(QLatin1String(c.message))) << c.name << ": " << e.description().toStdString();
    }
    // The listing is unchanged, so no refused call left a half-made folder or file.
    EXPECT_EQ(Listing(dir.path()), before);
    // The duplicate attempt with other passwords did not overwrite the existing server's logins.
    EXPECT_TRUE(erpdb::CheckLogin(QStringLiteral("Alpha"), QStringLiteral("coexecutive"), QStringLiteral("a")));
}

TEST_F(ServerTest, OpeningRefusesUnknownLoginsWrongPasswordsForeignDatabasesAndMissingFiles)
{
    MakeAlpha();
    const std::string before = Listing(dir.path());
    struct Case {
        const char* server;
        const char* database;
        const char* login;
        const char* password;
        const char* message;
    };
    // Password comparison is exact, so the upper-cased password and the empty one are both
    // refused. coreadonly may not use CoSystem. A database name holding a path is refused as
    // unknown and is not followed to another server's file.
    const Case cases[] = {
        {"Alpha", "AcmeDb", "nobody", "exec-pw", "Login failed for user 'nobody'."},
        {"Alpha", "AcmeDb", "coexecutive", "wrong", "Login failed for user 'coexecutive'."},
        {"Alpha", "AcmeDb", "coexecutive", "", "Login failed for user 'coexecutive'."},
        {"Alpha", "AcmeDb", "coexecutive", "EXEC-PW", "Login failed for user 'coexecutive'."},
        {"Alpha", "CoSystem", "coreadonly", "read-pw",
         "Server user 'coreadonly' is not a valid user in database 'CoSystem'."},
        {"Alpha", "Missing", "coexecutive", "exec-pw",
         "Cannot open database 'Missing' requested by the login. The login failed."},
        {"Alpha", "../Alpha/CoSystem", "coexecutive", "exec-pw",
         "Cannot open database '../Alpha/CoSystem' requested by the login. The login failed."},
        {"Beta", "AcmeDb", "coexecutive", "exec-pw", "SQL Server 'Beta' does not exist or access denied."},
    };
    for (const Case& c : cases) {
        const AppError e = ErrorOf([&] {
            sqlite3* db = erpdb::OpenDatabase(QString::fromUtf8(c.server), QString::fromUtf8(c.database),
                                              QString::fromUtf8(c.login), QString::fromUtf8(c.password));
            sqlite3_close_v2(db);
        });
        // The streamed context names which case failed, since all of them share one loop.
        EXPECT_EQ(e.number(), kDatabaseErrorNumber) << c.database << " " << c.login;
        // The descriptions are compared in full because they match word for word the texts the
        // program shows for a SQL Server refusal.
        EXPECT_EQ(e.description(), QString::fromUtf8(c.message));
    }
    // Opening never made a file.
    EXPECT_EQ(Listing(dir.path()), before);

    // The same refusal reaches a caller of the database interface, and its version check.
    BrandleDatabase dbi;
    // The flag is passed by reference to OpenConnection. The test does not check its value after
    // the refused call.
    int32_t flag = 0;
    const AppError e = ErrorOf([&] {
        dbi.OpenConnection(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"), QStringLiteral("coexecutive"),
                           QStringLiteral("wrong"), 0, flag);
    });
    EXPECT_EQ(e.number(), kDatabaseErrorNumber);
    EXPECT_TRUE(e.description().contains(QLatin1String("Login failed for user 'coexecutive'.")));
    Variant v1, v2, v3;
    // A wrong password gives an empty version text instead of an exception. A right one, with the
    // server named in any case, gives the embedded server's version text.
    EXPECT_EQ(dbi.GetServerVersion(QStringLiteral("Alpha"), QStringLiteral("coreadonly"), QStringLiteral("wrong"), v1,
                                   v2, v3),
              QString());
    EXPECT_EQ(dbi.GetServerVersion(QStringLiteral("alpha"), QStringLiteral("coreadonly"), QStringLiteral("read-pw"),
                                   v1, v2, v3),
              erpdb::ServerVersionText());
    // The version text includes the SQLite library version in use.
    EXPECT_TRUE(erpdb::ServerVersionText().contains(QString::fromLatin1(sqlite3_libversion())));
}

TEST_F(ServerTest, ConnectionsAreInWalModeAndTheReadOnlyLoginCannotWrite)
{
    MakeAlpha();
    // Server and database names are given in lower case here to show that opening finds them
    // regardless of case.
    sqlite3* rw = erpdb::OpenDatabase(QStringLiteral("alpha"), QStringLiteral("acmedb"), QStringLiteral("coexecutive"),
                                      QStringLiteral("exec-pw"));
    Closer closeRw{rw};
    // In WAL mode readers are not blocked by a writer and do not block it. The two-process test at
    // the end of this document relies on that.
    EXPECT_EQ(QueryText(rw, "PRAGMA journal_mode"), QStringLiteral("wal"));
    ASSERT_EQ(Exec(rw, "INSERT INTO CoUsers (UserID, UserName, Password) VALUES ('jdoe', 'John Doe', '')"), SQLITE_OK);

    sqlite3* ro = erpdb::OpenDatabase(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"), QStringLiteral("coreadonly"),
                                      QStringLiteral("read-pw"));
    Closer closeRo{ro};
    EXPECT_EQ(QueryText(ro, "SELECT UserName FROM CoUsers"), QStringLiteral("John Doe"));
    // The read-only login's connection is refused at the SQLite level with SQLITE_READONLY, and
    // the row written by the executive connection stays in place.
    EXPECT_EQ(Exec(ro, "DELETE FROM CoUsers"), SQLITE_READONLY);
    EXPECT_EQ(QueryText(rw, "SELECT count(*) FROM CoUsers"), QStringLiteral("1"));
}

TEST_F(ServerTest, ADamagedDatabaseFileFailsClearlyAndIsLeftAsItWas)
{
    MakeAlpha();
    const QString path = erpdb::FindDatabaseFile(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"));
    {
        // The inner scope closes the file before the open is attempted. 8192 bytes of 'x' lack
        // SQLite's header, so SQLite reports "file is not a database".
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    }
    const AppError e = ErrorOf([&] {
        sqlite3_close_v2(erpdb::OpenDatabase(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"),
                                             QStringLiteral("coexecutive"), QStringLiteral("exec-pw")));
    });
    EXPECT_EQ(e.number(), kDatabaseErrorNumber);
    // The description adds SQLite's own message to the database name, so the cause reaches the
    // user.
    EXPECT_EQ(e.description(), QStringLiteral("Database 'AcmeDb' cannot be opened: file is not a database"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes read back are the same ones written, which shows the failed open neither repaired
    // nor recreated the file.
    EXPECT_EQ(f.readAll(), QByteArray(8192, 'x'));
}

// Text comparisons follow SQL Server's default collation on our connections, bits
// hold 0 or 1 whatever non-zero value is written, and ids are never reused.
TEST_F(ServerTest, TheSchemaComparesTextAsTheServerDoesKeepsBitsAndNeverReusesIds)
{
    MakeAlpha();
    sqlite3* db = erpdb::OpenDatabase(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"), QStringLiteral("coexecutive"),
                                      QStringLiteral("exec-pw"));
    Closer close{db};
    // The row is written with a mixed-case user id and -1 in a bit column. The cases below check
    // how both of these are compared and stored.
    ASSERT_EQ(Exec(db, "INSERT INTO LdMyViews (ViewID, UserID, AutoPopulate) VALUES (12, 'JDoe', -1)"), SQLITE_OK);
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT count(*) FROM LdMyViews WHERE UserID = 'jdoe'", "1"},
        {"SELECT count(*) FROM LdMyViews WHERE UserID = 'JDOE  '", "1"},   // trailing blanks ignored
        {"SELECT count(*) FROM LdMyViews WHERE UserID = ' jdoe'", "0"},    // leading ones are not
        {"SELECT count(*) FROM LdMyViews WHERE UserID <> 'jdoe '", "0"},
        {"SELECT count(*) FROM LdMyViews WHERE UserID = 'jdo'", "0"},
        {"SELECT AutoPopulate FROM LdMyViews", "1"},                       // -1 stored as 1
        {"SELECT IsMyView FROM LdMyViews", "0"},                           // the default
        {"SELECT UserID FROM LdMyViews", "JDoe"},                          // stored as written
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueryText(db, c.sql), QString::fromUtf8(c.expected)) << c.sql;

    // An UPDATE brings bits to 0 or 1 just as an INSERT does, so -1 becomes 1 and 0 stays 0.
    ASSERT_EQ(Exec(db, "UPDATE LdMyViews SET IsMyView = -1, AutoPopulate = 0"), SQLITE_OK);
    EXPECT_EQ(QueryText(db, "SELECT IsMyView || '/' || AutoPopulate FROM LdMyViews"), QStringLiteral("1/0"));
    ASSERT_EQ(Exec(db, "INSERT INTO LdViewColumns (ViewID, BaseColumnID, ColumnOrder, FilterOrder, Filterable, Viewable) "
                       "VALUES (1, 1, 1, 0, 5, -1)"),
              SQLITE_OK);
    // Filterable written as 5 and Viewable as -1 both read back as 1, and the two are joined as
    // "11".
    EXPECT_EQ(QueryText(db, "SELECT Filterable || Viewable FROM LdViewColumns"), QStringLiteral("11"));

    // The highest id deleted is not handed out again.
    ASSERT_EQ(Exec(db, "INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, CreatorID) VALUES (1, 'a', 'WHERE 1=1', 'x')"),
              SQLITE_OK);
    // The first id is read back because it is handed out by the table rather than given by the
    // test.
    const QString first = QueryText(db, "SELECT MAX(ViewFilterID) FROM LdViewFilters");
    ASSERT_EQ(Exec(db, "DELETE FROM LdViewFilters"), SQLITE_OK);
    ASSERT_EQ(Exec(db, "INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, CreatorID) VALUES (1, 'b', 'WHERE 1=1', 'x')"),
              SQLITE_OK);
    // Every row was deleted before the second insert, yet the new id is higher than the deleted
    // maximum, so a deleted id is not handed out again.
    EXPECT_GT(QueryText(db, "SELECT MAX(ViewFilterID) FROM LdViewFilters").toInt(), first.toInt());
    // UseMe was not written, so its default of 1 is what reads back.
    EXPECT_EQ(QueryText(db, "SELECT UseMe FROM LdViewFilters"), QStringLiteral("1"));

    // Base ids are 32-bit numbers, as SQL Server's int.
    EXPECT_EQ(Exec(db, "INSERT INTO LdBases (BaseID, Base, DisplayName, KeySQL, FromSQL) VALUES (40000, 'X', 'X', 'x', 'x')"),
              SQLITE_OK);
    // 2147483648 is one past the largest signed 32-bit value, so a CHECK constraint refuses it,
    // while 40000 lies within range and is accepted.
    EXPECT_EQ(Exec(db, "INSERT INTO LdBases (BaseID, Base, DisplayName, KeySQL, FromSQL) VALUES (2147483648, 'Y', 'Y', 'y', 'y')"),
              SQLITE_CONSTRAINT_CHECK);
}

// The program writes a user id as typed in one place and trimmed in another; the
// sqlite3 shell with the project's extension must still find the file sound and
// answer right, and without it must refuse the keys rather than misread them.
TEST_F(ServerTest, IdsThatDifferInTrailingBlanksLeaveTheFileSoundForTheShell)
{
    MakeAlpha();
    sqlite3* db = erpdb::OpenDatabase(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"), QStringLiteral("coexecutive"),
                                      QStringLiteral("exec-pw"));
    Closer close{db};
    // The rows differ only in case or trailing blanks. Our connections accept them all as distinct
    // keys.
    for (const char* sql :
         {"INSERT INTO LdMyViews (ViewID, UserID, IsMyView) VALUES (12, 'zed ', 1), (12, 'zed', 1), (13, 'ZED  ', 0)",
          "INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, CreatorID) VALUES "
          "(12, 'Open ', 'WHERE 1=1', 'zed '), (12, 'Open', 'WHERE 1=1', 'zed'), (12, 'open', 'WHERE 1=1', 'zed')",
          "INSERT INTO LdViews (ViewName, DisplayName, BaseID) VALUES ('V_1 ', 'a', 1), ('V_1', 'b', 1)"})
        ASSERT_EQ(Exec(db, sql), SQLITE_OK) << sqlite3_errmsg(db);
    // 'zed' matches both 'zed ' and 'zed' under ViewID 12. The 'ZED  ' row is under ViewID 13, so
    // the count is 2.
    EXPECT_EQ(QueryText(db, "SELECT count(*) FROM LdMyViews WHERE UserID = 'zed' AND ViewID = 12"), QStringLiteral("2"));

    const QByteArray file = QFile::encodeName(erpdb::FindDatabaseFile(QStringLiteral("Alpha"), QStringLiteral("AcmeDb")));
    sqlite3* bare = nullptr;  // a connection with SQLite's own NOCASE alone: no write through a key
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &bare, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    Closer closeBare{bare};
    // The tables' keys use the QUILLON_NOCASE collation. A connection without it gets an error
    // rather than writing an index it would order differently.
    EXPECT_EQ(Exec(bare, "INSERT INTO CoUsers (UserID, UserName) VALUES ('zed', 'Zed')"), SQLITE_ERROR);
    EXPECT_STREQ(sqlite3_errmsg(bare), "no such collation sequence: QUILLON_NOCASE");

    sqlite3* shell = nullptr;  // a connection with the extension the shell loads
    ASSERT_EQ(sqlite3_open_v2(file.constData(), &shell, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    Closer closeShell{shell};
    // Extension loading is off by default on a SQLite connection and must be enabled before
    // sqlite3_load_extension.
    sqlite3_enable_load_extension(shell, 1);
    char* loadError = nullptr;
    // SqliteExtensionPath gives the file of the extension the sqlite3 shell loads for this
    // project. loadError carries SQLite's reason if loading fails.
    ASSERT_EQ(sqlite3_load_extension(shell, QFile::encodeName(SqliteExtensionPath()).constData(), nullptr, &loadError),
              SQLITE_OK)
        << (loadError ? loadError : "");
    // With the extension, the file passes the integrity check and the shell answers as our
    // connections do. 'ZED' matches all three LdMyViews rows. 'open' matches the filters 'Open ',
    // 'Open' and 'open', whose creators are all zed. 'V_1' finds both views, a and b.
    const std::pair<const char*, const char*> cases[] = {
        {"PRAGMA integrity_check", "ok"},
        {"SELECT count(*) FROM LdMyViews WHERE UserID = 'zed' AND ViewID = 12", "2"},
        {"SELECT count(*) FROM LdMyViews WHERE UserID = 'ZED'", "3"},
        {"SELECT count(*) FROM LdViewFilters WHERE ViewID = 12 AND CreatorID = 'zed' AND FilterName = 'open'", "3"},
        {"SELECT group_concat(DisplayName) FROM (SELECT DisplayName FROM LdViews WHERE ViewName = 'V_1' "
         "ORDER BY DisplayName)", "a,b"},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(QueryText(shell, sql), QString::fromLatin1(expected)) << sql;
    // and what the shell writes leaves the file sound for our connections
    ASSERT_EQ(Exec(shell, "INSERT INTO LdMyViews (ViewID, UserID, IsMyView) VALUES (12, 'Zed ', 0)"), SQLITE_OK);
    // Our own connection still finds the file sound after the shell's write, so both agree on
    // index order.
    EXPECT_EQ(QueryText(db, "PRAGMA integrity_check"), QStringLiteral("ok"));
    // The delete removes all four rows, 'zed ', 'zed', 'ZED  ' and 'Zed ', and the shell then
    // counts none, which shows both connections match the same keys.
    EXPECT_EQ(Exec(db, "DELETE FROM LdMyViews WHERE UserID = 'zed'"), SQLITE_OK);
    EXPECT_EQ(QueryText(shell, "SELECT count(*) FROM LdMyViews"), QStringLiteral("0"));
}

TEST_F(ServerTest, CompaniesAreRecordedWithTheirDatabaseAndBadOnesChangeNothing)
{
    MakeAlpha();
    // Server and company id are looked up regardless of case, and the database name comes back as
    // it was stored.
    EXPECT_EQ(erpdb::CompanyDatabaseName(QStringLiteral("alpha"), QStringLiteral("acme")), QStringLiteral("AcmeDb"));
    EXPECT_EQ(erpdb::DatabaseNames(QStringLiteral("Alpha")), (QStringList{QStringLiteral("AcmeDb"), QStringLiteral("CoSystem")}));
    // Both logins may use the new company; only coexecutive the system database.
    EXPECT_TRUE(erpdb::LoginMayUse(QStringLiteral("Alpha"), QStringLiteral("coreadonly"), QStringLiteral("ACMEDB")));
    EXPECT_TRUE(erpdb::LoginMayUse(QStringLiteral("Alpha"), QStringLiteral("coexecutive"), QStringLiteral("AcmeDb")));
    EXPECT_FALSE(erpdb::LoginMayUse(QStringLiteral("Alpha"), QStringLiteral("coreadonly"), QStringLiteral("CoSystem")));

    // The snapshot is taken once the company exists, so any file or folder a refused creation made
    // would show.
    const std::string before = Listing(dir.path());
    struct Case {
        const char* server;
        const char* id;
        const char* name;
        const char* db;
        const char* message;
    };
    // Company ids and database names clash regardless of case, and the system database's name is
    // taken. A path or a leading digit makes a database name unusable. Ids may have 1 to 15
    // characters, so the 16 letters here are refused. A blank display name counts as empty.
    const Case cases[] = {
        {"Alpha", "acme", "Other", "OtherDb", "exists already"},
        {"Alpha", "ZETA", "Other", "acmedb", "exists already"},
        {"Alpha", "ZETA", "Other", "CoSystem", "exists already"},
        {"Alpha", "ZETA", "Other", "../x", "not a usable database name"},
        {"Alpha", "ZETA", "Other", "9lives", "not a usable database name"},
        {"Alpha", "ABCDEFGHIJKLMNOP", "Other", "OtherDb", "1 to 15 characters"},
        {"Alpha", "ZETA", " ", "OtherDb", "may not be empty"},
        {"Beta", "ZETA", "Other", "OtherDb", "does not exist"},
    };
    for (const Case& c : cases) {
        const AppError e = ErrorOf([&] {
            erpdb::CreateCompany(QString::fromUtf8(c.server), QString::fromUtf8(c.id), QString::fromUtf8(c.name),
                                 QString::fromUtf8(c.db));
        });
        EXPECT_TRUE(e.description().contains(QLatin1String(c.message))) << c.id << "/" << c.db << ": "
                                                                        << e.description().toStdString();
    }
    EXPECT_EQ(Listing(dir.path()), before);

    // The program's logon query finds the company on the system database.
    sqlite3* system = erpdb::OpenDatabase(QStringLiteral("Alpha"), QStringLiteral("CoSystem"),
                                          QStringLiteral("coexecutive"), QStringLiteral("exec-pw"));
    Closer close{system};
    // 'Acme ' matches the stored 'ACME' because comparison ignores case and trailing blanks, as
    // the program's logon query needs.
    EXPECT_EQ(QueryText(system, "SELECT DBName FROM CoCompanies WHERE CompanyID = 'Acme '"), QStringLiteral("AcmeDb"));

    // Dropping removes the database file, the company record and the read-only login's right to
    // that database.
    erpdb::DropCompany(QStringLiteral("Alpha"), QStringLiteral("ACME"));
    EXPECT_TRUE(erpdb::FindDatabaseFile(QStringLiteral("Alpha"), QStringLiteral("AcmeDb")).isEmpty());
    EXPECT_TRUE(erpdb::CompanyDatabaseName(QStringLiteral("Alpha"), QStringLiteral("ACME")).isEmpty());
    EXPECT_FALSE(erpdb::LoginMayUse(QStringLiteral("Alpha"), QStringLiteral("coreadonly"), QStringLiteral("AcmeDb")));
}

TEST_F(ServerTest, UsersGetTheirPasswordsEncipheredAsTheLogonComparesThem)
{
    MakeAlpha();
    // The user id is given with blanks around it, and the password is later looked up under plain
    // 'admin'.
    erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("ACME"), QStringLiteral(" admin "),
                   QStringLiteral("Administrator"), QStringLiteral("admin"));
    erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("ACME"), QStringLiteral("JDoe"), QStringLiteral("John Doe"),
                   QStringLiteral("old"));
    // Company and user are named in lower case here, yet the stored JDoe's password is the one
    // replaced.
    erpdb::SetUserPassword(QStringLiteral("Alpha"), QStringLiteral("acme"), QStringLiteral("jdoe"),
                           QStringLiteral("secret"));
    sqlite3* db = erpdb::OpenDatabase(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"), QStringLiteral("coexecutive"),
                                      QStringLiteral("exec-pw"));
    Closer close{db};
    // Known vectors of the cipher under the upper-cased, trimmed user id.
    EXPECT_EQ(QueryText(db, "SELECT Password FROM CoUsers WHERE UserID = 'admin'"), QStringLiteral("CkBFTEs="));
    EXPECT_EQ(QueryText(db, "SELECT Password FROM CoUsers WHERE UserID = 'jdoe'"), QStringLiteral("E1NIVV9X"));
    // The id keeps the case it was given, 'JDoe', and is still found as 'JDOE'.
    EXPECT_EQ(QueryText(db, "SELECT UserID FROM CoUsers WHERE UserID = 'JDOE'"), QStringLiteral("JDoe"));

    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // 'jdoe' clashes with the existing JDoe regardless of case. 'toolonguser' has 11 characters
    // against a limit of 8. An unknown company and an unknown user are named in the message.
    const Case cases[] = {
        {[] { erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("ACME"), QStringLiteral("jdoe"),
                             QStringLiteral("X"), QStringLiteral("x")); },
         "exists already"},
        {[] { erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("ACME"), QStringLiteral("toolonguser"),
                             QStringLiteral("X"), QStringLiteral("x")); },
         "1 to 8 characters"},
        {[] { erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("NONE"), QStringLiteral("bob"),
                             QStringLiteral("X"), QStringLiteral("x")); },
         "has no company 'NONE'"},
        {[] { erpdb::SetUserPassword(QStringLiteral("Alpha"), QStringLiteral("ACME"), QStringLiteral("bob"),
                                     QStringLiteral("x")); },
         "has no user 'bob'"},
    };
    for (const Case& c : cases) {
        const AppError e = ErrorOf(c.call);
        EXPECT_TRUE(e.description().contains(QLatin1String(c.message))) << e.description().toStdString();
    }
    // Still two users, so none of the refused calls added a row.
    EXPECT_EQ(QueryText(db, "SELECT count(*) FROM CoUsers"), QStringLiteral("2"));
}

TEST_F(ServerTest, ALoginsNewPasswordReachesServerAndClient)
{
    MakeAlpha();
    // The server and login names are matched regardless of case.
    erpdb::SetLoginPassword(QStringLiteral("alpha"), QStringLiteral("CoReadOnly"), QStringLiteral("fresh"));
    EXPECT_TRUE(erpdb::CheckLogin(QStringLiteral("Alpha"), QStringLiteral("coreadonly"), QStringLiteral("fresh")));
    // The old password stops working at once on the server side.
    EXPECT_FALSE(erpdb::CheckLogin(QStringLiteral("Alpha"), QStringLiteral("coreadonly"), QStringLiteral("read-pw")));
    const erpdb::ClientPasswords client = erpdb::ClientLoginPasswords(QStringLiteral("Alpha"));
    EXPECT_EQ(CryptText(1, client.readOnly, SessionCipherKey(), false), QStringLiteral("fresh"));
    // On the client side only the changed login's entry differs, and the executive password is
    // unchanged.
    EXPECT_EQ(CryptText(1, client.executive, SessionCipherKey(), false), QStringLiteral("exec-pw"));
    const AppError e = ErrorOf([] {
        erpdb::SetLoginPassword(QStringLiteral("Alpha"), QStringLiteral("sa"), QStringLiteral("x"));
    });
    EXPECT_EQ(e.description(), QStringLiteral("The server 'Alpha' has no login 'sa'."));
}

TEST_F(ServerTest, ALoginPasswordOfASqlServerGoesToTheClientConfigurationOnly)
{
    OdbcServerConfig config;
    config.host = QStringLiteral("sqlhost\\ERP");
    // The server exists only as a client ODBC record. No embedded server of that name is created.
    erpdb::WriteClientOdbcServer(QStringLiteral("SQLPROD"), config);
    // For such a server, the password is stored only in the client configuration, enciphered like
    // an embedded server's.
    erpdb::SetLoginPassword(QStringLiteral("sqlprod"), QStringLiteral("CoExecutive"), QStringLiteral("exec-site"));
    erpdb::SetLoginPassword(QStringLiteral("SQLPROD"), QStringLiteral("coreadonly"), QStringLiteral("read-site"));
    const erpdb::ClientPasswords client = erpdb::ClientLoginPasswords(QStringLiteral("SQLPROD"));
    EXPECT_EQ(CryptText(1, client.executive, SessionCipherKey(), false), QStringLiteral("exec-site"));
    EXPECT_EQ(CryptText(1, client.readOnly, SessionCipherKey(), false), QStringLiteral("read-site"));
    // Setting the passwords did not create an embedded server, and the ODBC record keeps its host.
    EXPECT_FALSE(erpdb::ServerExists(QStringLiteral("SQLPROD")));
    ASSERT_TRUE(erpdb::ClientOdbcServer(QStringLiteral("SQLPROD")));
    EXPECT_EQ(erpdb::ClientOdbcServer(QStringLiteral("SQLPROD"))->host, QStringLiteral("sqlhost\\ERP"));
    // Only the two logins the program uses may be given a password here.
    EXPECT_EQ(ErrorOf([] { erpdb::SetLoginPassword(QStringLiteral("SQLPROD"), QStringLiteral("sa"), QStringLiteral("x")); })
                  .description(),
              QStringLiteral("The program logs on only as coexecutive and coreadonly, not as 'sa'."));
    // A name with neither an embedded server nor a client record is refused.
    EXPECT_EQ(ErrorOf([] { erpdb::SetLoginPassword(QStringLiteral("NOSUCH"), QStringLiteral("coreadonly"), QStringLiteral("x")); })
                  .description(),
              QStringLiteral("The server 'NOSUCH' does not exist."));
}

// ---- Two processes writing one company at once -------------------------------

// Run as a child process of the test below (the environment says what to do):
// appends rows to CoUserGroups, half of them one statement each and half in
// transactions of five, through its own connection.
TEST(ServerWriterChild, AppendsRows)
{
    // The variable is set only by the parent test, so in an ordinary run this test is skipped.
    const QString spec = qEnvironmentVariable("QUILLON_WRITER_SPEC");
    if (spec.isEmpty())
        GTEST_SKIP() << "runs only as a child of ServerTest.TwoProcessesWritingAtOnceLoseNothing";
    // The parent fills in the fields in this order: the two roots, the group id, and the number of
    // rows to write.
    const QStringList parts = spec.split(QLatin1Char('|'));  // servers|clients|group|count
    ASSERT_EQ(parts.size(), 4);
    // The child sets the same roots as the parent, so it opens the same company file.
    erpdb::SetServersRoot(parts[0]);
    erpdb::SetClientConfigRoot(parts[1]);
    sqlite3* db = erpdb::OpenDatabase(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"), QStringLiteral("coexecutive"),
                                      QStringLiteral("exec-pw"));
    Closer close{db};
    const int count = parts[3].toInt();
    for (int k = 0; k < count; ++k) {
        // With count 300, rows 0 to 149 each commit on their own. From 150 on, a transaction opens
        // at each multiple of 5 and commits at the next k ending in 4 or 9, or at the last row, so
        // there are 30 transactions of five rows.
        const bool batch = k >= count / 2;
        if (batch && k % 5 == 0)
            ASSERT_EQ(Exec(db, "BEGIN IMMEDIATE"), SQLITE_OK) << sqlite3_errmsg(db);
        // The user ids run from u0 to u(count-1) in each group, so both children write the same
        // user ids under different groups.
        const QByteArray sql = QStringLiteral("INSERT INTO CoUserGroups (GroupID, UserID) VALUES ('%1', 'u%2')")
                                   .arg(parts[2])
                                   .arg(k)
                                   .toUtf8();
        ASSERT_EQ(Exec(db, sql.constData()), SQLITE_OK) << sqlite3_errmsg(db);
        if (batch && (k % 5 == 4 || k == count - 1))
            ASSERT_EQ(Exec(db, "COMMIT"), SQLITE_OK) << sqlite3_errmsg(db);
    }
}

TEST_F(ServerTest, TwoProcessesWritingAtOnceLoseNothing)
{
    MakeAlpha();
    // 300 rows per child give 150 single statements and 30 batches each, enough for the two
    // writers to overlap.
    const int count = 300;
    // A reader keeps a statement open all the while, as an open list does.
    sqlite3* reader = erpdb::OpenDatabase(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"),
                                          QStringLiteral("coreadonly"), QStringLiteral("read-pw"));
    Closer closeReader{reader};
    // The reader is the coreadonly login, so it cannot write.
    ASSERT_EQ(Exec(reader, "INSERT INTO CoUserGroups (GroupID, UserID) VALUES ('seed', 'x')"), SQLITE_READONLY);
    sqlite3* writer = erpdb::OpenDatabase(QStringLiteral("Alpha"), QStringLiteral("AcmeDb"),
                                          QStringLiteral("coexecutive"), QStringLiteral("exec-pw"));
    Closer closeWriter{writer};
    // Two seed rows are written before the reader's statement starts, so its snapshot holds
    // exactly these two.
    ASSERT_EQ(Exec(writer, "INSERT INTO CoUserGroups (GroupID, UserID) VALUES ('seed', 'a'), ('seed', 'b')"), SQLITE_OK);
    sqlite3_stmt* open = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT UserID FROM CoUserGroups", -1, &open, nullptr), SQLITE_OK);
    // One step leaves the statement part-way through, which keeps its read transaction, and so its
    // snapshot, open while the children write.
    ASSERT_EQ(sqlite3_step(open), SQLITE_ROW);

    QProcess children[2];
    const char* groups[2] = {"first", "second"};
    for (int k = 0; k < 2; ++k) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The spec joins the two roots, the group name and the count with '|', the separator the
        // child splits on.
        env.insert(QStringLiteral("QUILLON_WRITER_SPEC"),
                   QStringLiteral("%1|%2|%3|%4").arg(servers, clients, QLatin1String(groups[k])).arg(count));
        // The offscreen platform lets the child start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        children[k].setProcessEnvironment(env);
        children[k].setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same test program, restricted by the filter to the writer test.
        children[k].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=ServerWriterChild.AppendsRows")});
    }
    for (QProcess& child : children) {
        // Each child gets up to 60 seconds to finish.
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        // A skipped test would also exit with code 0, so the passed line is checked to show that
        // the child did write.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    }
    // The reader's open statement still sees its snapshot, and was no obstacle.
    int seen = 1;
    while (sqlite3_step(open) == SQLITE_ROW)
        ++seen;
    sqlite3_finalize(open);
    // Only the two seed rows appear, although 600 rows were committed meanwhile, so the snapshot
    // held and the children were not blocked by it.
    EXPECT_EQ(seen, 2);

    // Each group holds all 300 rows, so no write was lost between the two processes.
    EXPECT_EQ(QueryText(reader, "SELECT count(*) FROM CoUserGroups WHERE GroupID = 'first'"), QString::number(count));
    EXPECT_EQ(QueryText(reader, "SELECT count(*) FROM CoUserGroups WHERE GroupID = 'second'"), QString::number(count));
    // Both groups use the ids u0 to u299, so the distinct count across them equals count.
    EXPECT_EQ(QueryText(reader, "SELECT count(DISTINCT UserID) FROM CoUserGroups WHERE GroupID <> 'seed'"),
              QString::number(count));
    // The file is still sound after the concurrent writes.
    EXPECT_EQ(QueryText(writer, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

}  // namespace
