// The embedded server behind the database interface's server seam.
#include "db/EmbeddedServer.h"
#include "db/ClientOdbcConfig.h"
#include "db/CollationMigration.h"
#include "db/procedures/Procedures.h"
#include "platform/database/DatabaseServer.h"

namespace erpdb {

namespace {

// Adapter from the DatabaseServer interface to erpdb's free functions. Each override forwards its
// arguments unchanged and returns the result; only PrepareConnection adds a step.
class EmbeddedDatabaseServer final : public DatabaseServer {
public:
    bool ServerExists(const QString& server) override { return erpdb::ServerExists(server); }
    bool CheckLogin(const QString& server, const QString& login, const QString& password) override
    {
        return erpdb::CheckLogin(server, login, password);
    }
    QString FindDatabaseFile(const QString& server, const QString& database) override
    {
        return erpdb::FindDatabaseFile(server, database);
    }
    bool LoginMayUse(const QString& server, const QString& login, const QString& database) override
    {
        return erpdb::LoginMayUse(server, login, database);
    }
    sqlite3* OpenDatabase(const QString& server, const QString& database, const QString& login,
                          const QString& password) override
    {
        return erpdb::OpenDatabase(server, database, login, password);
    }
    sqlite3* OpenServerDatabase(const QString& server, const QString& database, bool readOnly) override
    {
        return erpdb::OpenServerDatabase(server, database, readOnly);
    }
    void PrepareConnection(sqlite3* db) override
    {
        erpdb::PrepareConnection(db);
        // A file of ours opened some other way (the SQLite ODBC driver's) may be
        // the program's first connection to it.
        erpdb::BringCollationInLine(db);
    }
    QStringList DeniedReads(const QString& login) override { return erpdb::DeniedReads(login); }
    QString ServerVersionText() override { return erpdb::ServerVersionText(); }
    void RegisterProcedures() override { erpdb::RegisterProcedures(); }
};

}  // namespace

// Installs both seams, the server object for the database interface and ClientOdbcServer as the
// ODBC server lookup, in one call.
void InstallEmbeddedServer()
{
    // A function-local static is built on the first call and lives until the program exits, so the
    // pointer given to SetDatabaseServer stays valid. A second call registers the same object
    // again.
    static EmbeddedDatabaseServer server;
    SetDatabaseServer(&server);
    SetOdbcServerLookup(&ClientOdbcServer);
}

}  // namespace erpdb
