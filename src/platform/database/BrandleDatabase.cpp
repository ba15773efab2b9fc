/*
 * Puts an ADO-like connection, recordset and command over a backend chosen at logon: an ODBC
 * backend when the client configuration maps the server to a driver, otherwise the embedded SQLite
 * server. A recordset holds a whole snapshot of a result plus a current row index, and a command
 * collects named parameters that are converted to their declared types just before its procedure
 * runs. Every backend call passes through guarded, which turns any exception into an AppError with
 * kDatabaseErrorNumber and marks the open transactions aborted when the backend has left its
 * transaction. Transactions are a stack of names, and committing or rolling back a name also
 * unwinds every level inside it.
 */
#include "platform/database/BrandleDatabase.h"

#include "base/AppError.h"
#include "platform/database/DatabaseBackend.h"
#include "platform/database/SqliteBackend.h"

#include "platform/database/DatabaseServer.h"
#include "platform/database/OdbcBackend.h"
#include "platform/database/OdbcServers.h"

namespace {

// The source of every error raised here; guarded uses it to tell its own errors from others so
// that they are not wrapped a second time.
const QString kSource = QStringLiteral("BrandleDatabase");

// ADO's own errors for a misused result set or command.
constexpr int32_t kItemNotFound = 3265;
constexpr int32_t kNoCurrentRecord = 3021;
constexpr int32_t kObjectClosed = 3704;

// Always throws; [[noreturn]] lets callers such as ParameterValue end without a return statement.
[[noreturn]] void itemNotFound(const QString& what)
{
    throw AppError(kItemNotFound,
                   QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                  "ordinal. (%1)")
                       .arg(what),
                   kSource);
}

// Renders a value as SQL text for the statement log only. For example, O'Brien becomes 'O''Brien',
// true becomes 1, and a null or empty value becomes NULL.
QString literal(const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return QStringLiteral("NULL");
    if (v.isNumber())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    QString s = v.isObject() ? QStringLiteral("<object>") : v.toString();
    return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Builds readable text for record, never for running. A procedure p with an input @a of 5 and an
// output @b gives "EXEC p @a = 5, @b OUTPUT".
QString describeCommand(const BrandleCommand& command)
{
    QString s = QStringLiteral("EXEC ") + command.ProcedureName();
    bool first = true;
    for (const BrandleCommand::Parameter& p : command.Parameters()) {
        s += first ? QStringLiteral(" ") : QStringLiteral(", ");
        first = false;
        if (p.direction == adParamOutput)
            s += p.name + QStringLiteral(" OUTPUT");
        else
            s += p.name + QStringLiteral(" = ") + literal(p.value);
    }
    return s;
}

// Input values become the parameters' types, as ADO converts them before the call;
// a value that does not convert fails before anything runs.
void convertInputs(BrandleCommand& command)
{
    // Output parameters are left alone, and empty or null inputs become Null, so only real values
    // are converted.
    for (BrandleCommand::Parameter& p : command.Parameters()) {
        if (p.direction == adParamOutput)
            continue;
        if (p.value.isEmpty() || p.value.isNull()) {
            p.value = Variant(Null);
            continue;
        }
        // A failed conversion in Variant throws AppError, which is turned into a database error
        // that names the parameter. Types not listed in the switch pass through unchanged.
        try {
            switch (p.type) {
            case adInteger:
                p.value = Variant(p.value.toInt32());
                break;
            case adDouble:
                p.value = Variant(p.value.toDouble());
                break;
            case adCurrency:
                p.value = Variant(p.value.toCurrency());
                break;
            case adBoolean:
                p.value = Variant(p.value.toBool());
                break;
            case adChar:
            case adVarChar:
                p.value = Variant(p.value.toString());
                break;
            default:
                break;
            }
        } catch (const AppError&) {
            throw AppError(kDatabaseErrorNumber,
                           QStringLiteral("Application uses a value of the wrong type for the current operation. "
                                          "(parameter %1)")
                               .arg(p.name),
                           kSource);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- BrandleRecordset

BrandleRecordset::BrandleRecordset(QStringList fieldNames, std::vector<int32_t> fieldTypes,
                                   std::vector<std::vector<Variant>> rows)
    : m_fieldNames(std::move(fieldNames)), m_fieldTypes(std::move(fieldTypes)), m_rows(std::move(rows))
{
    // Pads missing types with adVarChar or cuts off extra ones, so FieldType has exactly one entry
    // for each name.
    m_fieldTypes.resize(m_fieldNames.size(), adVarChar);
}

// Trims the name and compares it case-insensitively. When names repeat, the first one wins; -1
// means no match.
int BrandleRecordset::fieldIndex(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        if (m_fieldNames[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Variant BrandleRecordset::Item(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    if (i < 0)
        itemNotFound(fieldName);
    return Item(i);
}

// The checks run in order: closed first, then the index, then the current row. A closed recordset
// therefore reports 3704 even when the index is also bad.
Variant BrandleRecordset::Item(int index) const
{
    if (m_closed)
        throw AppError(kObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."), kSource);
    if (index < 0 || index >= FieldCount())
        itemNotFound(QString::number(index));
    if (!HasRecord())
        throw AppError(kNoCurrentRecord,
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                                      "operation requires a current record."),
                       kSource);
    return m_rows[m_row][static_cast<size_t>(index)];
}

// A numeric Variant is read as an ordinal and anything else as a name. Variant(2) reads field 2,
// while the string "2" looks for a field named 2.
Variant BrandleRecordset::Item(const Variant& nameOrIndex) const
{
    if (nameOrIndex.isNumber())
        return Item(static_cast<int>(nameOrIndex.toInt32()));
    return Item(nameOrIndex.toString());
}

// Stepping past the last row leaves no current record, so the next MoveNext or Item fails with
// 3021.
void BrandleRecordset::MoveNext()
{
    if (!HasRecord())
        throw AppError(kNoCurrentRecord,
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                                      "operation requires a current record."),
                       kSource);
    ++m_row;
}

int32_t BrandleRecordset::FieldType(int index) const
{
    if (index < 0 || index >= FieldCount())
        itemNotFound(QString::number(index));
    return m_fieldTypes[static_cast<size_t>(index)];
}

QString BrandleRecordset::FieldName(int index) const
{
    if (index < 0 || index >= FieldCount())
        itemNotFound(QString::number(index));
    return m_fieldNames[index];
}

// Only sets the flag and keeps the rows. Item then fails, but FieldType, FieldName and MoveNext do
// not check it.
void BrandleRecordset::Close() { m_closed = true; }

// ---------------------------------------------------------------- BrandleCommand

void BrandleCommand::Init(const QString& procedureName, int parameterCount)
{
    // Clears any earlier parameters. A count of zero or less reserves nothing.
    m_procedure = procedureName.trimmed();
    m_parameters.clear();
    m_parameters.reserve(parameterCount > 0 ? static_cast<size_t>(parameterCount) : 0);
}

void BrandleCommand::AddParameter(const QString& name, int32_t adoType, int32_t direction, int32_t size,
                                  const Variant& value, int32_t precision, int32_t numericScale)
{
    Parameter p;
    p.name = name.trimmed();
    // Names are stored with a leading @, so "id" and "@id" add the same parameter. ParameterValue
    // applies the same rule when it looks one up.
    if (!p.name.startsWith(QLatin1Char('@')))
        p.name.prepend(QLatin1Char('@'));
    p.type = adoType;
    p.direction = direction;
    p.size = size;
    // An output parameter starts empty whatever value was passed in.
    p.value = direction == adParamOutput ? Variant() : value;
    m_parameters.push_back(std::move(p));
}

// Returns the value stored in the first parameter whose normalized name matches
// case-insensitively. An unknown name throws 3265.
Variant BrandleCommand::ParameterValue(const QString& name) const
{
    QString wanted = name.trimmed();
    if (!wanted.startsWith(QLatin1Char('@')))
        wanted.prepend(QLatin1Char('@'));
    for (const Parameter& p : m_parameters) {
        if (p.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    itemNotFound(name);
}

// ---------------------------------------------------------------- BrandleDatabase

BrandleDatabase::BrandleDatabase() = default;

BrandleDatabase::~BrandleDatabase()
{
    // Any error from closing is swallowed, because a destructor must not throw.
    try {
        CloseConnection();
    } catch (...) {
    }
}

void BrandleDatabase::SetCommandTimeout(int32_t seconds)
{
    // A negative timeout is clamped to 0, which means no bound. The stored value is also reapplied
    // by OpenBackend to backends opened later.
    m_commandTimeout = std::max(seconds, 0);
    if (m_backend)
        m_backend->setCommandTimeout(m_commandTimeout);
}

// Runs f and turns every failure into an AppError with kDatabaseErrorNumber and kSource, keeping
// the description.
template <class F>
decltype(auto) BrandleDatabase::guarded(F&& f)
{
    try {
        return std::forward<F>(f)();
    } catch (...) {
        AppError e = ToAppError(std::current_exception());
        // Names are still open but the backend is no longer in a transaction, so the database
        // rolled the work back itself. From then on checkAborted makes later calls fail until the
        // names are unwound.
        if (m_backend && !m_transactions.isEmpty() && !m_backend->inTransaction())
            m_aborted = true;
        // Rethrows an error already in this form as it is instead of wrapping it again.
        if (e.number() == kDatabaseErrorNumber && e.source() == kSource)
            throw e;
        throw AppError(kDatabaseErrorNumber, e.description(), kSource);
    }
}

int32_t BrandleDatabase::OpenConnection(const QString& server, const QString& database, const QString& login,
                                        const QString& password, int32_t options, int32_t& flag)
{
    // Any earlier connection is closed first, which rolls back its open transaction, even if the
    // new logon then fails.
    CloseConnection();
    guarded([&] {
        // A server the client configuration maps to an ODBC driver goes through ODBC.
        if (const std::optional<OdbcServerConfig> odbc = FindOdbcServer(server)) {
            OpenBackend(OpenOdbcBackend(*odbc, server, database, login, password, false));
            return;
        }
        // Servers with no ODBC mapping are opened on the embedded SQLite server.
        sqlite3* db = TheDatabaseServer().OpenDatabase(server, database, login, password);
        OpenBackend(std::make_unique<SqliteBackend>(db, server.trimmed(), database.trimmed(), login.trimmed()));
    });
    return 0;
}

void BrandleDatabase::SetReadOnlyLogin(const QString& login, const QString& encipheredPassword)
{
    // Kept so that OpenBackend can pass it to backends opened later.
    m_readLogin = login;
    m_readPassword = encipheredPassword;
    if (m_backend)
        m_backend->setReadOnlyLogin(m_readLogin, m_readPassword);
}

void BrandleDatabase::SetSessionUser(const QString& user)
{
    // The ODBC session user is set every time, but an open backend gets it only when it is not
    // blank.
    SetOdbcSessionUser(user);
    if (m_backend && !user.trimmed().isEmpty())
        m_backend->setSessionUser(user.trimmed());
}

int BrandleDatabase::TextCodePage() const { return m_backend ? m_backend->textCodePage() : kAnsiCodePage; }

void BrandleDatabase::OpenBackend(std::unique_ptr<DatabaseBackend> backend)
{
    // Closes the current backend first, so a reopen never leaves a transaction of the old one
    // running. A null backend leaves the connection closed.
    CloseConnection();
    m_backend = std::move(backend);
    if (m_backend) {
        m_backend->setCommandTimeout(m_commandTimeout);
        if (!m_readLogin.isEmpty())
            m_backend->setReadOnlyLogin(m_readLogin, m_readPassword);
    }
}

void BrandleDatabase::CloseConnection()
{
    if (!m_backend)
        return;
    // Moved out before anything else, so IsOpen is already false while the rollback runs. The
    // backend is destroyed at the end of the scope even if rollback throws.
    std::unique_ptr<DatabaseBackend> backend = std::move(m_backend);
    m_transactions.clear();
    m_aborted = false;
    // A rollback at level 0 undoes the whole transaction. Its errors are ignored because the
    // connection is closing anyway.
    if (backend->inTransaction()) {
        try {
            backend->rollback(0);
        } catch (...) {
        }
    }
}

bool BrandleDatabase::IsOpen() const { return m_backend != nullptr; }
bool BrandleDatabase::ThroughOdbc() const { return dynamic_cast<const OdbcBackend*>(m_backend.get()) != nullptr; }
QString BrandleDatabase::ServerName() const { return m_backend ? m_backend->serverName() : QString(); }
QString BrandleDatabase::DatabaseName() const { return m_backend ? m_backend->databaseName() : QString(); }
QString BrandleDatabase::LoginName() const { return m_backend ? m_backend->loginName() : QString(); }

// SQL Server date syntax is used only when the open server maps to an ODBC server of the SqlServer
// dialect.
SqlDateForm BrandleDatabase::DateForm() const
{
    const std::optional<OdbcServerConfig> odbc = FindOdbcServer(ServerName());
    return odbc && odbc->dialect == OdbcServerConfig::Dialect::SqlServer ? SqlDateForm::SqlServer
                                                                          : SqlDateForm::Embedded;
}

// Every operation that needs a live connection goes through this call, so a closed connection
// fails with one message.
DatabaseBackend& BrandleDatabase::backend()
{
    if (!m_backend)
        throw AppError(kDatabaseErrorNumber, QStringLiteral("Operation is not allowed when the connection is closed."),
                       kSource);
    return *m_backend;
}

void BrandleDatabase::record(const QString& sql)
{
    if (m_logging)
        m_log << sql;
}

// The message names the outermost transaction, since the database rolled back all of it.
void BrandleDatabase::checkAborted() const
{
    if (m_aborted)
        throw AppError(kDatabaseErrorNumber,
                       QStringLiteral("The transaction '%1' was rolled back by the database after an earlier error; "
                                      "nothing of it was written.")
                           .arg(m_transactions.isEmpty() ? QString() : m_transactions.front()),
                       kSource);
}

// Searches from the innermost level outward, so a repeated name matches the most recent one. The
// index it returns is that transaction's nesting level.
int BrandleDatabase::findTransaction(const QString& name) const
{
    for (int i = static_cast<int>(m_transactions.size()) - 1; i >= 0; --i) {
        if (m_transactions[i] == name)
            return i;
    }
    return -1;
}

int32_t BrandleDatabase::BeginTrans(const QString& name, int32_t& flag)
{
    DatabaseBackend& b = backend();
    checkAborted();
    // The new level is the depth before beginning: 0 for the first, 1 for one nested inside it.
    // The name is pushed only after begin succeeds.
    const int level = static_cast<int>(m_transactions.size());
    guarded([&] { b.begin(level); });
    m_transactions << name;
    return 0;
}

int32_t BrandleDatabase::CommitTrans(const QString& name, int32_t& flag)
{
    DatabaseBackend& b = backend();
    // With a stack of [A, B, C], committing B finds level 1, commits level 1 and leaves [A], so C
    // is committed along with it.
    const int level = findTransaction(name);
    if (level < 0)
        throw AppError(kDatabaseErrorNumber, QStringLiteral("No transaction named '%1' is open.").arg(name), kSource);
    // After an abort nothing is committed. The named level and the levels inside it are dropped,
    // the flag clears only once no names remain, and the error names the outermost transaction.
    if (m_aborted) {
        const QString outer = m_transactions.front();
        m_transactions = m_transactions.mid(0, level);
        if (m_transactions.isEmpty())
            m_aborted = false;
        throw AppError(kDatabaseErrorNumber,
                       QStringLiteral("The transaction '%1' was rolled back by the database after an earlier error; "
                                      "nothing of it was written.")
                           .arg(outer),
                       kSource);
    }
    guarded([&] { b.commit(level); });
    m_transactions = m_transactions.mid(0, level);
    return 0;
}

int32_t BrandleDatabase::RollbackTrans(const QString& name, int32_t& flag)
{
    DatabaseBackend& b = backend();
    const int level = findTransaction(name);
    if (level < 0)
        throw AppError(kDatabaseErrorNumber, QStringLiteral("No transaction named '%1' is open.").arg(name), kSource);
    // After an abort the database has already rolled back, so only the names are unwound.
    if (!m_aborted)
        guarded([&] { b.rollback(level); });
    m_transactions = m_transactions.mid(0, level);
    if (m_transactions.isEmpty())
        m_aborted = false;
    return 0;
}

int BrandleDatabase::TransactionDepth() const { return static_cast<int>(m_transactions.size()); }

bool BrandleDatabase::OpenRecordset(const QString& sql, BrandleRecordsetPtr& rs, int32_t options, int32_t cursorType)
{
    // Recorded before the connection is checked, so an attempt on a closed connection is logged
    // too.
    record(sql);
    DatabaseBackend& b = backend();
    checkAborted();
    // The whole result is read into a snapshot. The return value tells whether the recordset has a
    // first row.
    ResultSnapshot snap = guarded([&] { return b.run(sql); });
    rs = std::make_shared<BrandleRecordset>(std::move(snap.fieldNames), std::move(snap.fieldTypes),
                                            std::move(snap.rows));
    return rs->HasRecord();
}

bool BrandleDatabase::OpenReadOnlyRecordset(const QString& sql, BrandleRecordsetPtr& rs)
{
    record(sql);
    DatabaseBackend& b = backend();
    checkAborted();
    // Same as OpenRecordset, except that the backend runs the text through runReadOnly.
    ResultSnapshot snap = guarded([&] { return b.runReadOnly(sql); });
    rs = std::make_shared<BrandleRecordset>(std::move(snap.fieldNames), std::move(snap.fieldTypes),
                                            std::move(snap.rows));
    return rs->HasRecord();
}

bool BrandleDatabase::OpenCommandRecordset(BrandleCommand& command, BrandleRecordsetPtr& rs)
{
    // Logged before convertInputs, so the log shows the values as given. Conversion runs inside
    // guarded, and its errors already carry kSource, so they pass through unchanged.
    record(describeCommand(command));
    DatabaseBackend& b = backend();
    checkAborted();
    ResultSnapshot snap = guarded([&] {
        convertInputs(command);
        return b.runProcedure(command);
    });
    rs = std::make_shared<BrandleRecordset>(std::move(snap.fieldNames), std::move(snap.fieldTypes),
                                            std::move(snap.rows));
    return rs->HasRecord();
}

bool BrandleDatabase::ExecuteCommand(BrandleCommand& command)
{
    record(describeCommand(command));
    DatabaseBackend& b = backend();
    checkAborted();
    // Any result of the procedure is discarded; a failure throws, so the return value is always
    // true.
    guarded([&] {
        convertInputs(command);
        b.runProcedure(command);
    });
    return true;
}

void BrandleDatabase::Execute(const QString& sql)
{
    record(sql);
    DatabaseBackend& b = backend();
    checkAborted();
    // The statement's result set, if any, is dropped.
    guarded([&] { b.run(sql); });
}

void BrandleDatabase::CloseRecordset(BrandleRecordsetPtr& rs)
{
    if (rs)
        rs->Close();
}

Variant BrandleDatabase::DLookup(const QString& expression, const QString& from, const QString& where)
{
    // The SQL is built by joining the parts as given. DLookup("Name", "T", "Id=3") runs "SELECT
    // Name FROM T WHERE Id=3". A blank where adds no WHERE clause.
    QString sql = QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM ") + from;
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    BrandleRecordsetPtr rs;
    const bool found = OpenRecordset(sql, rs);
    // Returns Null when there is no row or no field, otherwise the first field of the first row.
    if (!found || rs->FieldCount() == 0)
        return Variant(Null);
    return rs->Item(0);
}

QString BrandleDatabase::GetServerVersion(const QString& server, const QString& login, const QString& password,
                                          Variant& v1, Variant& v2, Variant& v3)
{
    // Every failure, a refused login included, ends as an empty string.
    try {
        if (const std::optional<OdbcServerConfig> odbc = FindOdbcServer(server)) {
            if (odbc->dialect == OdbcServerConfig::Dialect::SqlServer) {
                // Asked over the session's own connection: a logon with a login the
                // site may not have configured would count as a failed login, and a
                // few of them lock that login out under the server's lockout policy.
                (void)login;
                (void)password;
                // A SQL Server version is given only when the session is already open on that same
                // server, compared case-insensitively; otherwise the result is empty.
                if (!m_backend || m_backend->serverName().compare(server.trimmed(), Qt::CaseInsensitive) != 0)
                    return {};
                // Calls the backend directly, so the statement is neither logged nor guarded. Its
                // errors are caught below.
                const ResultSnapshot r = m_backend->run(QStringLiteral("SELECT @@VERSION"));
                return r.rows.empty() || r.rows.front().empty() ? QString() : r.rows.front().front().toString();
            }
            // Other ODBC dialects check the login against the mapped filesServer and then report
            // the embedded server's version text.
            if (!TheDatabaseServer().CheckLogin(odbc->filesServer, login, password))
                return {};
            return TheDatabaseServer().ServerVersionText();
        }
        if (!TheDatabaseServer().CheckLogin(server, login, password))
            return {};
        return TheDatabaseServer().ServerVersionText();
    } catch (...) {
        return {};
    }
}

// While logging is on, record appends each statement text to m_log.
void BrandleDatabase::SetStatementLogging(bool on) { m_logging = on; }
