/*
 * Runs one read-only query at a time on a worker thread and hands the first row or the error back
 * to the owner's thread. Run cancels any earlier run, stores a shared Ticket as m_run and posts
 * work to the Worker's context object. The Worker reuses its connection or reopens it, fetches one
 * row, and posts the result back through a QPointer. The owner delivers that result only if m_run
 * is still the same ticket and its token is unset. Cancel sets the token and interrupts the live
 * connection under the Worker's mutex from the owner's thread.
 */
#include "platform/controls/BackgroundQuery.h"

#include "base/AuUtilities.h"
#include "platform/database/BrandleCursor.h"
#include "platform/database/BrandleDatabase.h"

#include <QPointer>
#include <QThread>

#include <mutex>
#include <optional>

namespace {

// Counts live CountedConnection objects across all instances. OpenConnections reads it.
std::atomic<int> g_openConnections{0};

struct ConnectInfo {
    QString server, login, password, database;
    int32_t timeout = 0;
    bool operator==(const ConnectInfo&) const = default;
};

// The connection, counted while it is open.
struct CountedConnection {
    explicit CountedConnection(std::unique_ptr<BrandleReadConnection> c) : conn(std::move(c)) { ++g_openConnections; }
    ~CountedConnection()
    {
        // The connection is reset before the decrement, so the count drops only once the
        // connection is closed.
        conn.reset();
        --g_openConnections;
    }
    std::unique_ptr<BrandleReadConnection> conn;
};

}  // namespace

// Identifies one run. The owner and the worker lambda share its token, so a cancel set on either
// side is seen by both.
struct BackgroundQuery::Ticket {
    BrandleCancelToken token = MakeCancelToken();
};

// The thread and its connection. Everything but cancel runs on the thread.
struct BackgroundQuery::Worker {
    QThread thread;
    QObject* context = nullptr;  // lives on the thread; queued work runs there
    std::mutex mutex;            // guards conn against cancel from the owner's thread
    std::unique_ptr<CountedConnection> conn;
    ConnectInfo info;

    Worker()
    {
        thread.setObjectName(QStringLiteral("BackgroundQuery"));
        // The context has no parent and is moved to the thread. Lambdas queued to it therefore run
        // on the thread, and the destructor deletes it.
        context = new QObject;
        context->moveToThread(&thread);
        thread.start();
    }
    ~Worker()
    {
        // quit lets the lambda now running finish before wait returns, so an interrupted call has
        // returned before context and conn are destroyed.
        thread.quit();
        thread.wait();
        delete context;
        std::lock_guard<std::mutex> lock(mutex);
        conn.reset();
    }

    void cancel(const BrandleCancelToken& token)
    {
        // The flag is stored before taking the lock. A run that has no connection yet, or sits
        // between steps, still sees it and stops.
        token->store(true);
        std::lock_guard<std::mutex> lock(mutex);
        if (conn)
            conn->conn->Cancel(token);
    }

    BrandleReadConnection& connection(const ConnectInfo& wanted)
    {
        // A new connection is opened only when none exists or the settings differ from those it
        // was opened with. If Open throws, conn stays empty and the next run tries again.
        if (!conn || !(info == wanted)) {
            {
                // old is declared before the lock, so the lock is released first and the old
                // connection closes outside the mutex. A cancel waiting on the mutex does not wait
                // for that close.
                std::unique_ptr<CountedConnection> old;
                std::lock_guard<std::mutex> lock(mutex);
                old = std::move(conn);
            }
            QString plain = CryptText(1, wanted.password, SessionCipherKey(), false);
            std::unique_ptr<BrandleReadConnection> fresh;
            try {
                fresh = BrandleReadConnection::Open(wanted.server, wanted.database, wanted.login, plain);
            } catch (...) {
                // The deciphered password is wiped on failure as well as on success.
                plain.fill(QChar(u'\0'));
                throw;
            }
            plain.fill(QChar(u'\0'));
            fresh->SetCommandTimeout(wanted.timeout);
            // The connection is built outside the lock. Only the swap into conn holds it, so
            // cancel is blocked as briefly as possible.
            auto counted = std::make_unique<CountedConnection>(std::move(fresh));
            std::lock_guard<std::mutex> lock(mutex);
            conn = std::move(counted);
            info = wanted;
        }
        return *conn->conn;
    }
};

BackgroundQuery::BackgroundQuery(QObject* parent) : QObject(parent) {}

BackgroundQuery::~BackgroundQuery()
{
    // Cancelling first interrupts the call in progress, so the thread wait in ~Worker does not
    // last the whole query.
    Cancel();
    m_worker.reset();
}

int BackgroundQuery::OpenConnections() { return g_openConnections.load(); }

// Only stores the values. The next Run copies them into a ConnectInfo, and Worker::connection
// reopens the connection if they differ.
void BackgroundQuery::Connect(const QString& server, const QString& login, const QString& password,
                              const QString& database, int32_t commandTimeout)
{
    m_commandTimeout = commandTimeout;
    m_server = server;
    m_login = login;
    m_password = password;
    m_database = database;
}

void BackgroundQuery::startThread()
{
    if (!m_worker)
        m_worker = std::make_unique<Worker>();
}

void BackgroundQuery::Cancel()
{
    // Cleared even when no run is pending.
    m_running = false;
    if (!m_run)
        return;
    // m_run is moved out, so a reply that arrives later fails the m_run != run check and reports
    // nothing.
    const std::shared_ptr<Ticket> run = std::move(m_run);
    if (m_worker)
        m_worker->cancel(run->token);
    else
        run->token->store(true);
}

void BackgroundQuery::Run(const QString& query, RowHandler onRow, ErrorHandler onError)
{
    Cancel();
    startThread();
    auto run = std::make_shared<Ticket>();
    m_run = run;
    m_running = true;
    m_statement = query;
    const ConnectInfo info{m_server, m_login, m_password, m_database, m_commandTimeout};
    Worker* worker = m_worker.get();
    QPointer<BackgroundQuery> self(this);
    // The settings, query and handlers are captured by value, so a later Connect or Run does not
    // change this run.
    QMetaObject::invokeMethod(worker->context, [worker, run, info, query, self, onRow = std::move(onRow),
                                                onError = std::move(onError)] {
        // Skips a run that was cancelled before the thread reached it, for example when two Run
        // calls come in quick succession.
        if (run->token->load())
            return;
        std::vector<Variant> row;
        bool hasRow = false;
        std::optional<AppError> failure;
        try {
            BrandleReadConnection& c = worker->connection(info);
            std::unique_ptr<BrandleQueryCursor> cursor = c.OpenCursor(query, {}, run->token);
            // Only the first row is fetched. An empty result leaves hasRow false and row empty.
            std::vector<BrandleRow> rows = cursor->Fetch(1);
            if (!rows.empty()) {
                row = std::move(rows.front());
                hasRow = true;
            }
        } catch (const AppError& e) {
            // A cancelled query ends silently, with no handler called. Other AppErrors are kept
            // for onError.
            if (e.number() == kQueryCancelledNumber || run->token->load())
                return;
            failure = e;
        } catch (const std::exception& e) {
            // Other exceptions are turned into an AppError numbered kDatabaseErrorNumber.
            failure = AppError(kDatabaseErrorNumber, QString::fromLocal8Bit(e.what()));
        }
        // Back on the owner's thread, unless the run was replaced or cancelled meanwhile.
        if (!self)
            return;
        // The reply is queued to the owner's thread. self is checked again there because the owner
        // may be destroyed before the reply arrives.
        QMetaObject::invokeMethod(self.data(), [self, run, row = std::move(row), hasRow, failure, onRow, onError] {
            if (!self || self->m_run != run || run->token->load())
                return;
            // The ticket is cleared before the handler runs, so the handler may start another Run.
            self->m_run.reset();
            self->m_running = false;
            if (failure)
                onError(*failure);
            else
                onRow(row, hasRow);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}
