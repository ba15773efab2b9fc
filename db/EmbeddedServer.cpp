/*
 * Runs a local, file-based database server. Each server is a folder under a root, holding
 * server.ini (logins with salted SHA-256 hashes and the databases each login may use) and one
 * SQLite file per database. A per-user client folder keeps each login's password enciphered, so
 * the program can log on with it. Servers and companies are built under a temporary ".creating-"
 * name, renamed into place at the end, and removed if any step throws. Opening a database checks
 * the server, the login, the file and the permission, in that order, before OpenFile prepares the
 * connection. Users live as rows of a company database, with passwords enciphered under their own
 * id.
 */
#include "db/EmbeddedServer.h"
#include "db/ClientOdbcConfig.h"
#include "db/CollationMigration.h"

#include "base/AnsiCodePage.h"
#include "base/AppError.h"
#include "base/AuUtilities.h"
#include "base/CaseFold.h"
#include "db/Schema.h"
#include "platform/database/BrandleDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSysInfo>

#include <sqlite3.h>

#include <algorithm>

namespace erpdb {

namespace {

// FindServerDirectory treats a folder as a server only when it holds this file, so a folder
// without it is invisible to every lookup here.
const char* const kServerFile = "server.ini";
// Written as Server/Version into each new server.ini, and shown by ServerVersionText.
const char* const kServerVersion = "1.0";
// How long a connection waits for another one's write lock before it fails.
constexpr int kBusyTimeoutMs = 10000;

// Guards only the two override strings below; the environment and XDG fallbacks are read after the
// lock is released.
QMutex g_rootsMutex;
// Empty means no override has been set, so ServersRoot falls back to the environment and then to
// the XDG data folder.
QString g_serversRoot;
// Empty means no override, so ClientConfigRoot falls back to the environment and then to the XDG
// config folder.
QString g_clientRoot;

// Every failure in this file goes through here and is raised as an error under the database error
// number; callers catch AppError instead of checking return values.
[[noreturn]] void Fail(const QString& message)
{
    RaiseError(kDatabaseErrorNumber, message, QStringLiteral("erpdb"));
}

// Refuses a text that the cipher of the passwords cannot hold (it keeps only
// the characters of the Windows-1252 code page), before anything is written.
void CheckCipherHolds(const QString& what, const QString& text)
{
    // CharactersOutsideAnsi returns the characters the code page lacks; an empty list lets the
    // text pass.
    const QStringList missing = CharactersOutsideAnsi(text);
    if (missing.isEmpty())
        return;
    // Each missing character is quoted and joined, so two missing characters x and y read as 'x',
    // 'y' in the message.
    Fail(QStringLiteral("The %1 cannot be used: the cipher of the passwords keeps only the characters of the "
                        "Windows-1252 code page, which has no %2.")
             .arg(what, QStringLiteral("'") + missing.join(QStringLiteral("', '")) + QStringLiteral("'")));
}

QString EnvPath(const char* name)
{
    // Trimmed, so a variable holding only blanks counts as unset.
    return QString::fromLocal8Bit(qgetenv(name)).trimmed();
}

// With the variable unset and a home of /home/u, the fallback ".local/share" gives
// /home/u/.local/share, followed by the fixed servers subfolder below.
QString XdgFolder(const char* variable, const char* fallback)
{
    QString base = EnvPath(variable);
    if (base.isEmpty())
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
    return base + QStringLiteral("/Harbrook Inc/Pelmora/servers");
}

// A server or database name must be usable as a file name of its own.
bool UsableName(const QString& name)
{
    // Names longer than 128, and "." or "..", are refused, because those two would name the folder
    // itself or its parent.
    if (name.isEmpty() || name.size() > 128 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        // Path separators, the colon and control characters would let the name leave its folder or
        // fail as a file name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c == QLatin1Char(':'))
            return false;
    }
    // Leading or trailing blanks are refused, because callers trim names before lookup and such a
    // name could never be found again.
    return name.trimmed() == name;
}

// The entry of a folder whose name equals the given one without regard to case.
QString FindEntry(const QString& folder, const QString& name, QDir::Filters filters)
{
    // A missing folder or no match returns an empty string, which every caller reads as "not
    // found".
    QDir dir(folder);
    if (!dir.exists())
        return QString();
    // Sorted by name, so when several entries differ only in case, the case-blind loop below takes
    // the first of them in that order.
    const QStringList entries = dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Name);
    // An exact match first, so that two folders differing only in case stay reachable.
    if (entries.contains(name))
        return dir.filePath(name);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return QString();
}

// Empty when the server is unknown; callers test for that before opening the ini.
QString ServerFilePath(const QString& server)
{
    const QString dir = FindServerDirectory(server);
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + QLatin1String(kServerFile);
}

// Hex of SHA-256 over salt, ':' and password as UTF-8, giving 64 characters. The same salt and
// password always give the same hash, which is what CheckLogin compares.
QString HashPassword(const QString& salt, const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + QLatin1Char(':') + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString NewSalt()
{
    // Sixteen bytes from the system generator, hex-encoded to 32 characters; CreateServer uses the
    // first 8 of them as a folder suffix.
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

// The logins are groups of server.ini: [Login.<name>] with Salt, PasswordHash and
// Databases (the databases the login may use).
QString LoginGroup(const QString& login)
{
    // Trimmed and lower-cased, so "Sa " and "sa" share one group; the Name key keeps the spelling
    // that was given.
    return QStringLiteral("Login.") + login.trimmed().toLower();
}

// Each call draws a fresh salt, so rewriting a login with the same password still changes its
// stored hash.
void WriteLogin(QSettings& ini, const QString& login, const QString& password, const QStringList& databases)
{
    const QString salt = NewSalt();
    ini.beginGroup(LoginGroup(login));
    ini.setValue(QStringLiteral("Name"), login);
    ini.setValue(QStringLiteral("Salt"), salt);
    ini.setValue(QStringLiteral("PasswordHash"), HashPassword(salt, password));
    ini.setValue(QStringLiteral("Databases"), databases);
    ini.endGroup();
}

void CheckIniWritten(QSettings& ini)
{
    // sync runs first so that status reflects the write to disk; without it, a file that failed to
    // write would pass the check.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        Fail(QStringLiteral("The file '%1' could not be written.").arg(ini.fileName()));
}

// The client configuration: [Logins] with each login's password enciphered.
QString ClientFilePath(const QString& server, bool existingOnly)
{
    // ResolveServerName maps the local aliases first, so "(local)" and the host name share one
    // client file.
    const QString name = ResolveServerName(server) + QStringLiteral(".ini");
    const QString found = FindEntry(ClientConfigRoot(), name, QDir::Files);
    // Readers pass existingOnly and get an empty string for a missing file; writers get the path
    // where the file should be created.
    if (!found.isEmpty() || existingOnly)
        return found;
    return ClientConfigRoot() + QLatin1Char('/') + name;
}

void WriteClientPassword(const QString& server, const QString& login, const QString& password)
{
    // PrepareClientFile is given the path before QSettings opens it.
    const QString path = ClientFilePath(server, false);
    PrepareClientFile(path);
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Server/Name"), ResolveServerName(server));
    // Lower-cased the same way as LoginGroup, so the client key and the server group name the same
    // login.
    const QString key = QStringLiteral("Logins/") + login.trimmed().toLower();
    const QVariant before = ini.value(key);
    // Stored enciphered under the session key rather than in plain text; ClientLoginPasswords
    // reads back this ciphered text as it stands.
    ini.setValue(key, CryptText(1, password, SessionCipherKey(), true));
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        // The process keeps the file's values: a later write of it must not
        // carry the password that did not reach it.
        if (before.isValid())
            ini.setValue(key, before);
        else
            ini.remove(key);
        Fail(QStringLiteral("The file '%1' could not be written.").arg(ini.fileName()));
    }
    // The file is restricted to owner read and write once the write has succeeded.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// sqlite3_exec's own message is preferred and freed, with sqlite3_errmsg as the fallback; Fail
// throws, so nothing after it runs.
void ExecOrFail(sqlite3* db, const char* sql, const QString& database)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(error);
        Fail(QStringLiteral("Database '%1' cannot be opened: %2").arg(database, message));
    }
}

// True when at least one table exists. A failed prepare counts as no tables, so OpenFile reports
// that file as empty or damaged.
bool HasTables(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    bool any = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' LIMIT 1", -1, &st, nullptr) ==
        SQLITE_OK)
        any = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return any;
}

// Opens an existing file of ours; never creates one.
sqlite3* OpenFile(const QString& path, const QString& database, bool readOnly)
{
    // A missing file gives the same message as an unknown database, worded as a failed login.
    if (!QFileInfo(path).isFile())
        Fail(QStringLiteral("Cannot open database '%1' requested by the login. The login failed.").arg(database));
    sqlite3* db = nullptr;
    // A reading connection still opens the file for writing when it may, with
    // query_only set: only a writable last connection checkpoints the WAL and takes
    // the -wal and -shm files away when it closes.
    const bool writableFile = QFileInfo(path).isWritable();
    // Only a read-only request on a file that cannot be written opens with SQLITE_OPEN_READONLY.
    // NOMUTEX leaves SQLite's per-connection locking off, so one connection must not be used by
    // two threads at once.
    const int flags = (readOnly && !writableFile ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still return a handle: its message is taken first, then the handle is
        // closed; sqlite3_close_v2 accepts null.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        Fail(QStringLiteral("Database '%1' cannot be opened: %2").arg(database, message));
    }
    // Any throw below closes the handle before it is rethrown, so the caller gets either an open
    // connection or an exception, never both.
    try {
        PrepareConnection(db);
        // A damaged file or one that is not a database fails here rather than later.
        ExecOrFail(db, "SELECT count(*) FROM sqlite_master", database);
        // So does an empty one (a file of 0 bytes reads as a database without
        // tables), before anything is written into it.
        if (!HasTables(db))
            Fail(QStringLiteral("Database '%1' cannot be opened: its file is empty or damaged (%2).")
                     .arg(database, QDir::toNativeSeparators(path)));
        // A file ordered otherwise (an older schema, a restore) is brought in line
        // once, by the first connection of the program that may write it.
        try {
            // An AppError from the collation step is raised again, with the database name in front
            // of its description.
            BringCollationInLine(db);
        } catch (const AppError& e) {
            Fail(QStringLiteral("Database '%1' cannot be opened: %2").arg(database, e.description()));
        }
        // Only writing connections switch the file to WAL; a read-only one keeps the file's
        // journal mode, which is already WAL for files created here.
        if (!readOnly)
            ExecOrFail(db, "PRAGMA journal_mode = WAL", database);
        // Foreign keys are turned off on every connection, reading or writing.
        ExecOrFail(db, "PRAGMA foreign_keys = OFF", database);
        if (readOnly)
            ExecOrFail(db, "PRAGMA query_only = 1", database);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

// Creates a new database file (which must not exist) with a schema, in WAL mode.
void CreateDatabaseFile(const QString& path, bool system)
{
    // Refusing an existing path keeps the cleanup in the catch below from deleting a file this
    // call did not create.
    if (QFileInfo::exists(path))
        Fail(QStringLiteral("The file '%1' exists already.").arg(path));
    sqlite3* db = nullptr;
    // The only open in this file that may create a file; OpenFile never does.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        // The open result is checked inside the try, so a partly created file is removed as well.
        if (rc != SQLITE_OK)
            Fail(QStringLiteral("The file '%1' could not be created: %2")
                     .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))));
        PrepareConnection(db);
        // Errors name the database by its file name without the suffix.
        ExecOrFail(db, "PRAGMA journal_mode = WAL", QFileInfo(path).completeBaseName());
        if (system)
            CreateSystemDatabase(db);
        else
            CreateCompanyDatabase(db);
    } catch (...) {
        // The file and its -wal and -shm companions all go, so a failed creation leaves nothing
        // for a later "exists already" check to find.
        sqlite3_close_v2(db);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        throw;
    }
    // Closing this only connection lets SQLite checkpoint the WAL before the file is renamed or
    // used.
    sqlite3_close_v2(db);
}

}  // namespace

// Passing an empty path clears the override and brings back the fallbacks.
void SetServersRoot(const QString& path)
{
    QMutexLocker lock(&g_rootsMutex);
    g_serversRoot = path;
}

// Precedence is the override set by SetServersRoot, then the environment variable below, then the
// XDG data folder.
QString ServersRoot()
{
    {
        // The lock covers only reading the override; the environment is read outside it.
        QMutexLocker lock(&g_rootsMutex);
        if (!g_serversRoot.isEmpty())
            return g_serversRoot;
    }
    const QString env = EnvPath("QUILLON_SERVERS_DIR");
    return env.isEmpty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : env;
}

void SetClientConfigRoot(const QString& path)
{
    QMutexLocker lock(&g_rootsMutex);
    g_clientRoot = path;
}

// Same precedence as ServersRoot: override, then environment variable, then the XDG config folder.
QString ClientConfigRoot()
{
    {
        QMutexLocker lock(&g_rootsMutex);
        if (!g_clientRoot.isEmpty())
            return g_clientRoot;
    }
    const QString env = EnvPath("QUILLON_CLIENT_CONFIG_DIR");
    return env.isEmpty() ? XdgFolder("XDG_CONFIG_HOME", ".config") : env;
}

QString LocalServerName()
{
    // Only the part before the first dot is kept, then upper-cased, so "pc7.lan" gives "PC7"; an
    // empty host name gives LOCALHOST.
    QString host = QSysInfo::machineHostName().trimmed();
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    if (dot > 0)
        host.truncate(dot);
    return host.isEmpty() ? QStringLiteral("LOCALHOST") : host.toUpper();
}

// "(local)" in any case, or this machine's full host name, maps to LocalServerName; any other name
// comes back trimmed, with its case kept.
QString ResolveServerName(const QString& server)
{
    const QString name = server.trimmed();
    if (name.compare(QLatin1String("(LOCAL)"), Qt::CaseInsensitive) == 0 ||
        name.compare(QSysInfo::machineHostName().trimmed(), Qt::CaseInsensitive) == 0)
        return LocalServerName();
    return name;
}

// Empty for an unusable name, a missing folder, or a folder without server.ini; otherwise the
// folder path as it is spelled on disk.
QString FindServerDirectory(const QString& server)
{
    const QString name = ResolveServerName(server);
    if (!UsableName(name))
        return QString();
    const QString dir = FindEntry(ServersRoot(), name, QDir::Dirs);
    if (dir.isEmpty() || !QFileInfo(dir + QLatin1Char('/') + QLatin1String(kServerFile)).isFile())
        return QString();
    return dir;
}

bool ServerExists(const QString& server)
{
    return !FindServerDirectory(server).isEmpty();
}

// The database file is found without regard to case, as the trimmed name plus kDatabaseFileSuffix.
QString FindDatabaseFile(const QString& server, const QString& database)
{
    const QString dir = FindServerDirectory(server);
    const QString name = database.trimmed();
    if (dir.isEmpty() || !UsableName(name))
        return QString();
    return FindEntry(dir, name + QLatin1String(kDatabaseFileSuffix), QDir::Files);
}

// Every file with the suffix counts, the system database included, sorted by name; a database is
// listed here whether or not a company row names it.
QStringList DatabaseNames(const QString& server)
{
    const QString dir = FindServerDirectory(server);
    if (dir.isEmpty())
        return {};
    QStringList names;
    for (const QString& file : QDir(dir).entryList({QStringLiteral("*") + QLatin1String(kDatabaseFileSuffix)},
                                                   QDir::Files, QDir::Name))
        names << file.left(file.size() - static_cast<qsizetype>(qstrlen(kDatabaseFileSuffix)));
    return names;
}

// Validates, builds the folder with server.ini and the system database, renames it into place,
// then writes the client passwords; a failure at any step removes what was made.
void CreateServer(const QString& server, const QString& executivePassword, const QString& readOnlyPassword)
{
    const QString name = ResolveServerName(server);
    if (!UsableName(name))
        Fail(QStringLiteral("'%1' is not a usable server name.").arg(server));
    // Both passwords are checked before any folder or file exists.
    if (executivePassword.isEmpty() || readOnlyPassword.isEmpty())
        Fail(QStringLiteral("The passwords of the logins may not be empty."));
    CheckCipherHolds(QStringLiteral("password"), executivePassword);
    CheckCipherHolds(QStringLiteral("password"), readOnlyPassword);
    const QString root = ServersRoot();
    // Any entry of that name, file or folder, in any case, blocks creation, because the final
    // rename would collide with it.
    if (!FindEntry(root, name, QDir::Dirs | QDir::Files).isEmpty())
        Fail(QStringLiteral("The server '%1' exists already.").arg(name));
    if (!QDir().mkpath(root))
        Fail(QStringLiteral("The folder '%1' could not be created.").arg(root));

    // Built in a folder of its own and renamed at the end, so a failure leaves nothing.
    const QString building = root + QStringLiteral("/.creating-") + name + QLatin1Char('-') + NewSalt().left(8);
    // The random suffix keeps two concurrent creations of the same name from sharing one building
    // folder.
    if (!QDir().mkpath(building))
        Fail(QStringLiteral("The folder '%1' could not be created.").arg(building));
    try {
        {
            // The inner scope destroys QSettings, flushing and closing the ini, before its
            // permissions change and the folder is renamed.
            QSettings ini(building + QLatin1Char('/') + QLatin1String(kServerFile), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Server/Name"), name);
            ini.setValue(QStringLiteral("Server/Version"), QLatin1String(kServerVersion));
            // The executive login starts with the system database only; the read-only login starts
            // with none until CreateCompany adds each company.
            WriteLogin(ini, QLatin1String(kExecutiveLogin), executivePassword,
                       {QLatin1String(kSystemDatabase)});
            WriteLogin(ini, QLatin1String(kReadOnlyLogin), readOnlyPassword, {});
            CheckIniWritten(ini);
        }
        QFile::setPermissions(building + QLatin1Char('/') + QLatin1String(kServerFile),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        CreateDatabaseFile(building + QLatin1Char('/') + QLatin1String(kSystemDatabase) +
                               QLatin1String(kDatabaseFileSuffix),
                           true);
        // The rename is what makes the server visible to FindServerDirectory; if it fails, the
        // catch removes the building folder.
        if (!QDir().rename(building, root + QLatin1Char('/') + name))
            Fail(QStringLiteral("The server folder '%1' could not be created.").arg(root + QLatin1Char('/') + name));
    } catch (...) {
        QDir(building).removeRecursively();
        throw;
    }
    try {
        // Written after the rename, under the resolved name; a failure here removes the whole
        // server folder that was just renamed.
        WriteClientPassword(name, QLatin1String(kExecutiveLogin), executivePassword);
        WriteClientPassword(name, QLatin1String(kReadOnlyLogin), readOnlyPassword);
    } catch (...) {
        QDir(root + QLatin1Char('/') + name).removeRecursively();
        throw;
    }
}

// Validates, takes the system database's write lock, checks that the id and database are free,
// builds the file, records the row, renames the file, commits, then lists the database for both
// logins.
void CreateCompany(const QString& server, const QString& companyId, const QString& companyName,
                   const QString& dbName)
{
    const QString dir = FindServerDirectory(server);
    if (dir.isEmpty())
        Fail(QStringLiteral("The server '%1' does not exist.").arg(ResolveServerName(server)));
    const QString id = companyId.trimmed();
    const QString db = dbName.trimmed();
    // Length counts UTF-16 units of the trimmed id, so 1 to 15.
    if (id.isEmpty() || id.size() > 15)
        Fail(QStringLiteral("A company id must have 1 to 15 characters."));
    if (companyName.trimmed().isEmpty())
        Fail(QStringLiteral("The company name may not be empty."));
    // "Acme_2" passes; "2Acme" and "Ac-me" fail; at most 64 characters, the first a letter.
    static const QRegularExpression dbPattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    if (!dbPattern.match(db).hasMatch())
        Fail(QStringLiteral("'%1' is not a usable database name: use letters, digits and '_', beginning "
                            "with a letter, at most 64.")
                 .arg(dbName));
    // The system database's name is refused in any case, as is any name that already has a file.
    if (db.compare(QLatin1String(kSystemDatabase), Qt::CaseInsensitive) == 0 || !FindDatabaseFile(server, db).isEmpty())
        Fail(QStringLiteral("The database '%1' exists already.").arg(db));

    sqlite3* system = OpenServerDatabase(server, QLatin1String(kSystemDatabase), false);
    const QString finalPath = dir + QLatin1Char('/') + db + QLatin1String(kDatabaseFileSuffix);
    const QString building = dir + QStringLiteral("/.creating-") + db + QLatin1String(kDatabaseFileSuffix);
    bool renamed = false;
    try {
        // BEGIN IMMEDIATE takes the write lock before the check, so two concurrent creators cannot
        // both pass it; the second waits up to the busy timeout.
        ExecScript(system, QStringLiteral("BEGIN IMMEDIATE"));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(system, "SELECT CompanyID FROM CoCompanies WHERE CompanyID = ?1 OR DBName = ?2", -1, &st,
                           nullptr);
        sqlite3_bind_text16(st, 1, id.utf16(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text16(st, 2, db.utf16(), -1, SQLITE_TRANSIENT);
        const bool taken = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (taken)
            Fail(QStringLiteral("The company '%1' or the database '%2' exists already.").arg(id, db));
        // A leftover building file from an earlier interrupted run is removed first, because
        // CreateDatabaseFile refuses an existing path.
        QFile::remove(building);
        CreateDatabaseFile(building, false);
        sqlite3_prepare_v2(system, "INSERT INTO CoCompanies (CompanyID, CompanyName, DBName) VALUES (?1, ?2, ?3)",
                           -1, &st, nullptr);
        sqlite3_bind_text16(st, 1, id.utf16(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text16(st, 2, companyName.trimmed().utf16(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text16(st, 3, db.utf16(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            Fail(QStringLiteral("The company could not be recorded: %1").arg(QString::fromUtf8(sqlite3_errmsg(system))));
        // The rename comes before COMMIT, so a failed rename rolls the row back and no row points
        // at a missing file.
        if (!QFile::rename(building, finalPath))
            Fail(QStringLiteral("The file '%1' could not be created.").arg(finalPath));
        // Tells the catch which of the two paths now holds the file.
        renamed = true;
        ExecScript(system, QStringLiteral("COMMIT"));
    } catch (...) {
        // The result of ROLLBACK is ignored; it may run when no transaction was opened.
        sqlite3_exec(system, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(system);
        // The file goes with the row that was not recorded.
        QFile::remove(renamed ? finalPath : building);
        throw;
    }
    sqlite3_close_v2(system);
    // Both logins may use the new company database.
    QSettings ini(ServerFilePath(server), QSettings::IniFormat);
    // The database is added to both logins' lists unless it is already there in some case; this
    // happens after the commit, so an ini failure leaves the company recorded but not listed.
    for (const char* login : {kExecutiveLogin, kReadOnlyLogin}) {
        const QString key = LoginGroup(QLatin1String(login)) + QStringLiteral("/Databases");
        QStringList dbs = ini.value(key).toStringList();
        if (!dbs.contains(db, Qt::CaseInsensitive))
            dbs << db;
        ini.setValue(key, dbs);
    }
    CheckIniWritten(ini);
}

void DropCompany(const QString& server, const QString& companyId)
{
    // The company is looked up through a read-only connection before the writing one is opened.
    const QString dbName = CompanyDatabaseName(server, companyId);
    if (dbName.isEmpty())
        Fail(QStringLiteral("The server '%1' has no company '%2'.").arg(ResolveServerName(server), companyId.trimmed()));
    // May be empty when a row exists without its file; then only the row is deleted.
    const QString path = FindDatabaseFile(server, dbName);
    sqlite3* system = OpenServerDatabase(server, QLatin1String(kSystemDatabase), false);
    try {
        ExecScript(system, QStringLiteral("BEGIN IMMEDIATE"));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(system, "DELETE FROM CoCompanies WHERE CompanyID = ?1", -1, &st, nullptr);
        const QString id = companyId.trimmed();
        sqlite3_bind_text16(st, 1, id.utf16(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
        if (!path.isEmpty()) {
            // The file is removed inside the transaction, so failing to remove it rolls the row
            // back and both stay.
            if (!QFile::remove(path))
                Fail(QStringLiteral("The file '%1' could not be removed.").arg(path));
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
        }
        ExecScript(system, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(system, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(system);
        throw;
    }
    sqlite3_close_v2(system);
    QSettings ini(ServerFilePath(server), QSettings::IniFormat);
    // Walks every group, not only the two logins; a group is rewritten only if it already has a
    // Databases key, so no key is added anywhere.
    for (const QString& group : ini.childGroups()) {
        const QString key = group + QStringLiteral("/Databases");
        QStringList dbs = ini.value(key).toStringList();
        dbs.removeIf([&](const QString& d) { return d.compare(dbName, Qt::CaseInsensitive) == 0; });
        if (ini.contains(key))
            ini.setValue(key, dbs);
    }
    CheckIniWritten(ini);
}

// Checks no login or permission; CreateCompany, DropCompany and the user functions use it to reach
// databases directly.
sqlite3* OpenServerDatabase(const QString& server, const QString& database, bool readOnly)
{
    if (!ServerExists(server))
        Fail(QStringLiteral("SQL Server '%1' does not exist or access denied.").arg(server.trimmed()));
    const QString path = FindDatabaseFile(server, database);
    if (path.isEmpty())
        Fail(QStringLiteral("Cannot open database '%1' requested by the login. The login failed.")
                 .arg(database.trimmed()));
    return OpenFile(path, database.trimmed(), readOnly);
}

// Returns a default value (found false, empty texts) when the file is missing, unreadable or has
// no executive entry; the texts are returned enciphered, as stored.
ClientPasswords ClientLoginPasswords(const QString& server)
{
    ClientPasswords result;
    const QString path = ClientFilePath(server, true);
    if (path.isEmpty())
        return result;
    QSettings ini(path, QSettings::IniFormat);
    result.executive = ini.value(QStringLiteral("Logins/") + QLatin1String(kExecutiveLogin)).toString();
    result.readOnly = ini.value(QStringLiteral("Logins/") + QLatin1String(kReadOnlyLogin)).toString();
    result.found = ini.status() == QSettings::NoError && !result.executive.isEmpty();
    if (!result.found)
        result = ClientPasswords();
    return result;
}

// An unknown server or a blank login returns false rather than throwing.
bool CheckLogin(const QString& server, const QString& login, const QString& password)
{
    const QString path = ServerFilePath(server);
    if (path.isEmpty() || login.trimmed().isEmpty())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(LoginGroup(login));
    // A new password waiting for its client copy (SetLoginPassword stopped
    // between the two files) is taken beside the one it replaces.
    for (const char* prefix : {"", "Pending"}) {
        // The empty prefix reads Salt and PasswordHash; "Pending" reads PendingSalt and
        // PendingPasswordHash.
        const QString salt = ini.value(QLatin1String(prefix) + QStringLiteral("Salt")).toString();
        const QString hash = ini.value(QLatin1String(prefix) + QStringLiteral("PasswordHash")).toString();
        // An empty hash is skipped, so a group without a stored hash never matches, not even for
        // an empty password.
        if (!hash.isEmpty() && HashPassword(salt, password) == hash)
            return true;
    }
    return false;
}

// A "*" entry grants every database; other entries are compared with the trimmed name, without
// regard to case.
bool LoginMayUse(const QString& server, const QString& login, const QString& database)
{
    const QString path = ServerFilePath(server);
    if (path.isEmpty())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    const QStringList dbs = ini.value(LoginGroup(login) + QStringLiteral("/Databases")).toStringList();
    return dbs.contains(database.trimmed(), Qt::CaseInsensitive) || dbs.contains(QStringLiteral("*"));
}

// The cipher check runs before the branch, so both the ODBC path and the embedded path refuse such
// a password.
void SetLoginPassword(const QString& server, const QString& login, const QString& password)
{
    CheckCipherHolds(QStringLiteral("password"), password);
    const QString path = ServerFilePath(server);
    // The ODBC path is taken only when no embedded server of that name exists.
    if (path.isEmpty() && ClientOdbcServer(server)) {
        // A SQL Server reached through ODBC keeps its logins itself: only the
        // client side, which the program logs on with, is ours to write.
        const QString name = login.trimmed().toLower();
        // Only the two fixed logins are accepted, after trimming and lower-casing, because those
        // are the only keys the client file holds.
        if (name != QLatin1String(kExecutiveLogin) && name != QLatin1String(kReadOnlyLogin))
            Fail(QStringLiteral("The program logs on only as %1 and %2, not as '%3'.")
                     .arg(QLatin1String(kExecutiveLogin), QLatin1String(kReadOnlyLogin), login.trimmed()));
        if (password.isEmpty())
            Fail(QStringLiteral("The password of a login may not be empty."));
        WriteClientPassword(server, name, password);
        return;
    }
    if (path.isEmpty())
        Fail(QStringLiteral("The server '%1' does not exist.").arg(ResolveServerName(server)));
    if (password.isEmpty())
        Fail(QStringLiteral("The password of a login may not be empty."));
    QSettings ini(path, QSettings::IniFormat);
    const QString group = LoginGroup(login);
    if (!ini.contains(group + QStringLiteral("/PasswordHash")))
        Fail(QStringLiteral("The server '%1' has no login '%2'.").arg(ResolveServerName(server), login.trimmed()));
    // Both files or neither: the new password waits beside the old one on the
    // server until the client's copy is written, and only then replaces it; a
    // stop in between leaves logons working with what the client holds.
    const QString salt = NewSalt();
    const QString hash = HashPassword(salt, password);
    const QString pendingSalt = group + QStringLiteral("/PendingSalt");
    const QString pendingHash = group + QStringLiteral("/PendingPasswordHash");
    ini.setValue(pendingSalt, salt);
    ini.setValue(pendingHash, hash);
    // The pending pair must reach the disk before the client file changes; otherwise a stop
    // between the two writes could leave the client with a password the server rejects.
    CheckIniWritten(ini);
    try {
        WriteClientPassword(server, login.trimmed().toLower(), password);
    } catch (...) {
        // When the client write fails, the pending pair is dropped and the old password stays the
        // only one accepted.
        ini.remove(pendingSalt);
        ini.remove(pendingHash);
        ini.sync();
        throw;
    }
    // Once the client copy is in place, the pending pair becomes the password; if this last write
    // fails, the pending pair stays and CheckLogin still accepts both passwords.
    ini.setValue(group + QStringLiteral("/Salt"), salt);
    ini.setValue(group + QStringLiteral("/PasswordHash"), hash);
    ini.remove(pendingSalt);
    ini.remove(pendingHash);
    CheckIniWritten(ini);
}

sqlite3* OpenDatabase(const QString& server, const QString& database, const QString& login,
                      const QString& password)
{
    // The checks run in order (server, password, file, permission), each with its own message.
    if (!ServerExists(server))
        Fail(QStringLiteral("SQL Server '%1' does not exist or access denied.").arg(server.trimmed()));
    if (!CheckLogin(server, login, password))
        Fail(QStringLiteral("Login failed for user '%1'.").arg(login));
    const QString path = FindDatabaseFile(server, database);
    if (path.isEmpty())
        Fail(QStringLiteral("Cannot open database '%1' requested by the login. The login failed.")
                 .arg(database.trimmed()));
    if (!LoginMayUse(server, login, database))
        Fail(QStringLiteral("Server user '%1' is not a valid user in database '%2'.").arg(login, database));
    // Only the read-only login gets a query_only connection; every other login may write.
    const bool readOnly = login.trimmed().compare(QLatin1String(kReadOnlyLogin), Qt::CaseInsensitive) == 0;
    return OpenFile(path, database.trimmed(), readOnly);
}

// Empty when no row names the company; the database name is read as UTF-8 and trimmed.
QString CompanyDatabaseName(const QString& server, const QString& companyId)
{
    sqlite3* system = OpenServerDatabase(server, QLatin1String(kSystemDatabase), true);
    sqlite3_stmt* st = nullptr;
    QString name;
    if (sqlite3_prepare_v2(system, "SELECT DBName FROM CoCompanies WHERE CompanyID = ?1", -1, &st, nullptr) ==
        SQLITE_OK) {
        const QString id = companyId.trimmed();
        sqlite3_bind_text16(st, 1, id.utf16(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).trimmed();
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(system);
    return name;
}

QString UserPasswordCipher(const QString& userId, const QString& password)
{
    // The key is the trimmed id upper-cased by AnsiUpperCase, so "ann" and "ANN " encipher a
    // password the same way.
    return CryptText(1, password, AnsiUpperCase(userId.trimmed()), true);
}

namespace {

sqlite3* OpenCompanyForUsers(const QString& server, const QString& companyId, const QString& userId,
                             const QString& password)
{
    // Characters, not UTF-16 units: a character beyond U+FFFF counts once.
    const qsizetype length = userId.trimmed().toUcs4().size();
    // The limit counts code points, so an id of 8 characters passes even if some lie beyond
    // U+FFFF.
    if (length == 0 || length > 8)
        Fail(QStringLiteral("A user id must have 1 to 8 characters."));
    // The id is the key of the password's cipher.
    CheckCipherHolds(QStringLiteral("user id"), userId.trimmed());
    // The user functions run their checks here, before any database is opened.
    CheckCipherHolds(QStringLiteral("password"), password);
    const QString dbName = CompanyDatabaseName(server, companyId);
    if (dbName.isEmpty())
        Fail(QStringLiteral("The server '%1' has no company '%2'.").arg(ResolveServerName(server), companyId.trimmed()));
    // Returns a writing connection that the caller must close.
    return OpenServerDatabase(server, dbName, false);
}

// Runs one statement with text parameters; the number of rows it changed.
int RunWithTexts(sqlite3* db, const char* sql, const QStringList& values)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    // Values bind in order to ?1, ?2 and so on; SQLITE_TRANSIENT makes SQLite copy each one, so
    // temporary strings are fine.
    for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_text16(st, i + 1, values[i].utf16(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    // sqlite3_changes counts the rows changed by the statement just run.
    return sqlite3_changes(db);
}

}  // namespace

void AddUser(const QString& server, const QString& companyId, const QString& userId, const QString& userName,
             const QString& password)
{
    // The name is checked before OpenCompanyForUsers, so a blank name opens no connection.
    if (userName.trimmed().isEmpty())
        Fail(QStringLiteral("The user's name may not be empty."));
    sqlite3* db = OpenCompanyForUsers(server, companyId, userId, password);
    try {
        sqlite3_stmt* st = nullptr;
        // The existence check and the insert run on the same connection, with no explicit
        // transaction around them.
        sqlite3_prepare_v2(db, "SELECT 1 FROM CoUsers WHERE UserID = ?1", -1, &st, nullptr);
        const QString id = userId.trimmed();
        sqlite3_bind_text16(st, 1, id.utf16(), -1, SQLITE_TRANSIENT);
        const bool exists = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (exists)
            Fail(QStringLiteral("The user '%1' exists already.").arg(id));
        // The stored password is the cipher keyed by the trimmed id, the same way
        // UserPasswordCipher builds it everywhere.
        RunWithTexts(db, "INSERT INTO CoUsers (UserID, UserName, Password) VALUES (?1, ?2, ?3)",
                     {id, userName.trimmed(), UserPasswordCipher(id, password)});
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

void SetUserPassword(const QString& server, const QString& companyId, const QString& userId,
                     const QString& password)
{
    // The id and password checks happen inside OpenCompanyForUsers, before the lookup below.
    sqlite3* db = OpenCompanyForUsers(server, companyId, userId, password);
    try {
        // The key is the stored id, as the logon builds it from the id it finds.
        const QString id = userId.trimmed();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT UserID FROM CoUsers WHERE UserID = ?1", -1, &st, nullptr);
        sqlite3_bind_text16(st, 1, id.utf16(), -1, SQLITE_TRANSIENT);
        QString stored;
        if (sqlite3_step(st) == SQLITE_ROW)
            stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (stored.isEmpty())
            Fail(QStringLiteral("The company has no user '%1'.").arg(id));
        RunWithTexts(db, "UPDATE CoUsers SET Password = ?1 WHERE UserID = ?2",
                     {UserPasswordCipher(id, password), stored});
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

// Must run on every new connection before the schema is used; OpenFile and CreateDatabaseFile both
// call it.
void PrepareConnection(sqlite3* db)
{
    // Extended result codes make sqlite3_errmsg and the return codes carry their subcodes.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQL Server's default collation: without regard to case (in every alphabet),
    // trailing blanks ignored; under a name of its own, which the schema declares
    // and the project's SQLite extension gives other tools.
    if (RegisterCaseBlindText(db) != SQLITE_OK)
        Fail(QStringLiteral("The collation could not be set up: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

// The login argument is ignored; every login gets the same list.
QStringList DeniedReads(const QString&)
{
    // The same for every login: neither the lists' login nor the export's may read
    // the passwords, and no other login runs a user's text.
    return {QStringLiteral("CoUsers.Password")};
}

QString ServerVersionText()
{
    // sqlite3_libversion reports the version of the SQLite library linked at run time.
    return QStringLiteral("Quillon Embedded Server %1 (SQLite %2)")
        .arg(QLatin1String(kServerVersion), QString::fromLatin1(sqlite3_libversion()));
}

}  // namespace erpdb
