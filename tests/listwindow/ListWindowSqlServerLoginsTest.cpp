// The login the list window's read connections log on as: on a SQL Server the
// read-only login, for the list's pages, count and positions, its statistics
// strip and the SQL search editor's test, so that a search runs with the rights
// a list may have and never as the login that writes every table and reads the
// users' passwords; on the embedded server the application login, which the
// server fences itself.
//
// As in ListWindowSqlServerDatesTest, a server lookup of the test's own tells
// the window's thread that the session's server is a SQL Server, while the
// list's threads reach the embedded server's files; a server of the test's own
// in front of the embedded one records every logon they make.

#include "ListWindowTestSupport.h"

#include "listwindow/frmListSearchEditSQL.h"
#include "platform/database/DatabaseServer.h"
#include "platform/database/OdbcServers.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

using namespace listtest;

namespace {

// The embedded server, with each logon's login noted.
class LogonRecorder final : public DatabaseServer {
public:
    explicit LogonRecorder(DatabaseServer& inner) : m_inner(inner) {}

    QStringList Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList taken;
        taken.swap(m_logins);
        return taken;
    }

    bool CheckLogin(const QString& server, const QString& login, const QString& password) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_logins << login;
        }
        return m_inner.CheckLogin(server, login, password);
    }
    bool ServerExists(const QString& server) override { return m_inner.ServerExists(server); }
    QString FindDatabaseFile(const QString& server, const QString& database) override
    {
        return m_inner.FindDatabaseFile(server, database);
    }
    bool LoginMayUse(const QString& server, const QString& login, const QString& database) override
    {
        return m_inner.LoginMayUse(server, login, database);
    }
    sqlite3* OpenDatabase(const QString& server, const QString& database, const QString& login,
                          const QString& password) override
    {
        return m_inner.OpenDatabase(server, database, login, password);
    }
    sqlite3* OpenServerDatabase(const QString& server, const QString& database, bool readOnly) override
    {
        return m_inner.OpenServerDatabase(server, database, readOnly);
    }
    void PrepareConnection(sqlite3* db) override { m_inner.PrepareConnection(db); }
    QStringList DeniedReads(const QString& login) override { return m_inner.DeniedReads(login); }
    QString ServerVersionText() override { return m_inner.ServerVersionText(); }
    void RegisterProcedures() override { m_inner.RegisterProcedures(); }

private:
    DatabaseServer& m_inner;
    std::mutex m_mutex;
    QStringList m_logins;
};

class ListWindowSqlServerLoginsTest : public ListWindowTest {
protected:
    void TearDown() override
    {
        ListWindowTest::TearDown();
        SetDatabaseServer(&m_embedded);
        SetOdbcServerLookup(&erpdb::ClientOdbcServer);
    }
    void SetUp() override
    {
        ListWindowTest::SetUp();
        m_recorder = std::make_unique<LogonRecorder>(m_embedded);
    }
    // The session's server is a SQL Server to the window's thread.
    static void LookUpAsSqlServer()
    {
        SetOdbcServerLookup([](const QString& server) -> std::optional<OdbcServerConfig> {
            if (QThread::currentThread() == QCoreApplication::instance()->thread() &&
                server.trimmed().compare(kServer, Qt::CaseInsensitive) == 0)
                return OdbcServerConfig{};
            return erpdb::ClientOdbcServer(server);
        });
    }

    DatabaseServer& m_embedded = TheDatabaseServer();
    std::unique_ptr<LogonRecorder> m_recorder;
};

TEST_F(ListWindowSqlServerLoginsTest, EveryConnectionOfAListRunsAsTheReadOnlyLoginOnASqlServer)
{
    // Over ODBC (CTest's second run) the session's server is reached through ODBC on
    // the window's thread too: its lists read as the read-only login as well.
    const bool overOdbc = qEnvironmentVariableIntValue("QUILLON_TESTS_OVER_ODBC") == 1;
    const int32_t orders = 4;  // a view with column functions: the statistics strip runs
    const QString order = Value("SELECT MAX(OrderID) FROM Orders");
    const struct {
        bool sqlServer;
        const char* login;
    } cases[] = {
        {false, overOdbc ? "coreadonly" : "coexecutive"},
        {true, "coreadonly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sqlServer ? "SQL Server" : "embedded server");
        if (c.sqlServer)
            LookUpAsSqlServer();
        SetDatabaseServer(m_recorder.get());
        m_recorder->Take();

        // The list's rows, its count and the statistics, a position by id.
        QPointer<frmList> w = Open(orders, QString(), nullptr, false);
        ASSERT_TRUE(w);
        w->cmdClear_Click();
        ASSERT_TRUE(Go(w));
        ASSERT_FALSE(w->StatisticsStatement().isEmpty());
        ASSERT_TRUE(Select(w, order.toInt()));

        // The SQL search editor's test.
        {
            frmListSearchEditSQL editor;
            KeepAfterUnload(&editor);
            editor.Init(w->View(), Variant(QStringLiteral("WHERE 1 = 1")), QStringLiteral("Logins"));
            QSignalSpy loaded(editor.ListView(), &eListView::LoadComplete);
            editor.cmdExecute()->click();
            ASSERT_TRUE(WaitFor([&] { return loaded.count() > 0; }));
            Unload(&editor);
        }
        for (frmList* f : ListWindows())
            Unload(f);

        const QStringList logins = m_recorder->Take();
        // The list's threads (rows, backwards, count, seek), the strip, the editor's list.
        EXPECT_GE(logins.size(), 3);
        for (const QString& login : logins)
            EXPECT_EQ(login, QString::fromLatin1(c.login)) << qPrintable(logins.join(QLatin1Char(',')));
        SetDatabaseServer(&m_embedded);
        SetOdbcServerLookup(&erpdb::ClientOdbcServer);
    }
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QLatin1Char('\n')));
}

}  // namespace
