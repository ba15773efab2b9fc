// What a logon does with a database file before it uses it: a file of the
// previous release is brought up to date while the window's events run and a
// note says so; a read-only one is refused; one whose key indexes another tool
// built in another order is refused with the table and the repair named.

#include "core/SessionTestSupport.h"
#include "PreviousReleaseFile.h"

#include "core/LogonDatabaseFile.h"
#include "core/StartUp.h"
#include "core/clsLogonProfile.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include <cstring>
#include <unistd.h>

using namespace sessiontest;

namespace {

// The description of the error LogOn raises; "" when it logs on.
QString LogOnRefusal(const QString& user, const QString& password)
{
    clsLogonProfile p = Profile(user, password);
    try {
        LogOn(p, false);
    } catch (const AppError& e) {
        return e.description();
    }
    return QString();
}

void Exec(sqlite3* db, const char* sql)
{
    ExecOnFile(db, sql);
}

// The file as the previous release left it: its text columns NOCASE, its
// indexes in SQLite's order, schema version 1.
void MakeOlder(const QString& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    MakePreviousReleaseFile(db);
    Exec(db, "PRAGMA journal_mode = DELETE");
    sqlite3_close_v2(db);
}

int UserVersion(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return version;
}

// A tool that met the collation's name without the program's extension and gave
// it an order of its own (byte order), as DB Browser for SQLite does after Yes
// to its question, writing keys through it.
int ByteOrder(void*, int n1, const void* a, int n2, const void* b)
{
    const int c = std::memcmp(a, b, static_cast<size_t>(std::min(n1, n2)));
    return c != 0 ? c : n1 - n2;
}

void WriteWithAnotherOrder(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_create_collation(db, "QUILLON_NOCASE", SQLITE_UTF8, nullptr, &ByteOrder);
    Exec(db, sql);
    sqlite3_close_v2(db);
}

// Makes a file unwritable even for root (whose writes a mode does not stop) for
// as long as it lives.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : m_path(path)
    {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (geteuid() == 0)
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    ~ReadOnlyFile()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool Holds() const { return geteuid() != 0 || m_immutable; }

private:
    QString m_path;
    bool m_immutable = false;
};

class LogonDatabaseFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* id : {"Éva", "zoltan"})
            server.AddUser(QString::fromUtf8(id), QStringLiteral("A user"), QStringLiteral("pw"));
        file = erpdb::FindDatabaseFile(kServer, kDatabase);
        ASSERT_FALSE(file.isEmpty());
    }

    TestServer server;
    Seams seams;
    QString file;
};

}  // namespace

// The rebuild of an older file runs while the window's events run (a timer keeps
// firing) under a note that says what happens; another program holding the
// file's write lock keeps the rebuild waiting until the timer lets it go.
TEST_F(LogonDatabaseFile, AnOlderFileIsBroughtUpToDateWhileTheWindowsEventsRunUnderANote)
{
    MakeOlder(file);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    Exec(other, "BEGIN IMMEDIATE");
    bool holding = true;

    int ticks = 0;
    QString noteText;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(kDatabaseFileUpdateNoteName) && w->isVisible())
                if (auto* label = w->findChild<QLabel*>(QStringLiteral("lblMessage")))
                    noteText = label->text();
        if (holding && ticks >= 20 && !noteText.isEmpty()) {
            Exec(other, "ROLLBACK");
            holding = false;
        }
    });
    timer.start();
    const QString refusal = LogOnRefusal(QStringLiteral("ÉVA"), QStringLiteral("pw"));
    timer.stop();
    if (holding)
        Exec(other, "ROLLBACK");
    sqlite3_close_v2(other);

    EXPECT_EQ(refusal, QString());
    EXPECT_GE(ticks, 20);
    EXPECT_TRUE(noteText.contains(QStringLiteral("company file ACMEDB"))) << noteText.toStdString();
    EXPECT_TRUE(noteText.contains(QStringLiteral("brought up to date"))) << noteText.toStdString();
    EXPECT_EQ(UserVersion(file), erpdb::kSchemaVersion);
    EXPECT_EQ(g_sDatabase, kDatabase);
}

// A file of the previous release that cannot be written is refused, not read in
// an order its indexes were not built in (where 'ÉVA' would not find 'Éva').
TEST_F(LogonDatabaseFile, AReadOnlyOlderFileIsRefused)
{
    MakeOlder(file);
    ReadOnlyFile readOnly(file);
    if (!readOnly.Holds())
        GTEST_SKIP() << "this file system cannot make a file read-only for root";
    for (const char* user : {"jdoe", "ÉVA"}) {
        const QString refusal =
            LogOnRefusal(QString::fromUtf8(user), user[0] == 'j' ? QStringLiteral("secret") : QStringLiteral("pw"));
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Database 'ACMEDB' cannot be opened: The file ")))
            << user << ": " << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("read-only"))) << refusal.toStdString();
        EXPECT_EQ(g_oSystemEngine, nullptr);
    }
    EXPECT_EQ(UserVersion(file), 1);
}

// Key tables whose indexes another tool wrote in its own order: the logon names
// the table, the keys that are one for the program and the repair; after the
// repair the users are found again.
TEST_F(LogonDatabaseFile, KeyIndexesAnotherToolBuiltInItsOwnOrderAreNamedWithTheRepair)
{
    struct Case {
        const char* what;
        const char* damage;
        const char* database;
        const char* table;
        const char* clash;   // the keys named as one
        const char* repair;  // the rename a DBA runs with the extension
    };
    const Case cases[] = {
        {"user ids",
         "INSERT INTO CoUsers (UserID, UserName) VALUES ('éva', 'Another Éva'), ('ábel', 'Ábel');"
         "UPDATE CoUsers SET UserID = 'Zoltán' WHERE UserID = 'zoltan'",
         "ACMEDB", "CoUsers", "'Éva' and 'éva'", "UPDATE CoUsers SET UserID = 'eva2' WHERE UserID = 'éva' COLLATE BINARY"},
        {"a setting's name",
         "INSERT INTO CoRegValues (KeyID, Name, Type, Value) VALUES (1, 'ÄLTER', 'S', 'y'), (1, 'älter', 'S', 'z')",
         "ACMEDB", "CoRegValues", "1, 'ÄLTER' and 1, 'älter'",
         "UPDATE CoRegValues SET Name = 'alter2' WHERE Name = 'älter' COLLATE BINARY"},
        {"a company id",
         "INSERT INTO CoCompanies (CompanyID, CompanyName, DBName) VALUES ('Ωmega', 'x', 'ΩDB'), ('ωMEGA', 'y', 'ωdb2')",
         "CoSystem", "CoCompanies", "'Ωmega' and 'ωMEGA'",
         "UPDATE CoCompanies SET CompanyID = 'omega2' WHERE CompanyID = 'ωMEGA' COLLATE BINARY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString database = QString::fromUtf8(c.database);
        const QString table = QString::fromUtf8(c.table);
        WriteWithAnotherOrder(erpdb::FindDatabaseFile(kServer, database), c.damage);
        const QString refusal = LogOnRefusal(QStringLiteral("jdoe"), QStringLiteral("secret"));
        for (const QString& part :
             {QStringLiteral("Database '%1' cannot be opened: The database file ").arg(database),
              QStringLiteral("the indexes of its table %1 do not agree with its rows").arg(table),
              QStringLiteral("These keys are one key for the program: ") + QString::fromUtf8(c.clash),
              QStringLiteral("(.load quillon-sqlite), rename one key of each such pair"),
              QStringLiteral("and run REINDEX %1; then log on again.").arg(table)})
            EXPECT_TRUE(refusal.contains(part)) << part.toStdString() << "\nin: " << refusal.toStdString();
        EXPECT_EQ(g_oSystemEngine, nullptr);

        // The repair as told, with the extension's order.
        sqlite3* db = erpdb::OpenServerDatabase(kServer, database, false);
        Exec(db, c.repair);
        Exec(db, QStringLiteral("REINDEX %1").arg(table).toUtf8().constData());
        sqlite3_close_v2(db);
        EXPECT_EQ(LogOnRefusal(QStringLiteral("jdoe"), QStringLiteral("secret")), QString());
        ResetSession();
    }
    // The users the tool wrote in its order are found in any case.
    sqlite3* db = erpdb::OpenServerDatabase(kServer, kDatabase, true);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM CoUsers WHERE UserID IN ('ÉVA', 'ÁBEL', 'ZOLTÁN', 'EVA2')",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 4);
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}
