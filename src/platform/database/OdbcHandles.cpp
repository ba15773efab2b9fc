/*
 * Wraps the ODBC C API for the back end: one shared environment, connection handles opened from a
 * connection string, and statement handles that execute, prepare, bind integer markers, describe
 * columns, fetch rows and read each value as a Variant. Each connection sends its texts either as
 * UTF-8 or as UTF-16, and every statement copies that choice from its connection. Every failing
 * call goes through Fail, which gathers all diagnostic records, keeps them per thread for
 * LastDiagnostic and LastDiagnosticRecords, and throws an AppError carrying the first record that
 * is not a warning. Column types become ADO type numbers through AdoTypeOfSqlType.
 */
#include "platform/database/OdbcHandles.h"

#include "base/AppError.h"
#include "platform/database/BrandleDatabase.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <mutex>
#include <string.h>

namespace odbc {

namespace {

// The source named by every AppError thrown here.
const QString kSource = QStringLiteral("BrandleDatabase");

// Per thread, so that a failure on one thread does not overwrite the diagnostics another thread is
// about to read.
thread_local Diagnostic t_last;
thread_local std::vector<Diagnostic> t_records;

// The process's one ODBC environment, version 3.
SQLHENV Environment()
{
    // Allocated once on first use; if the initializer throws, the static stays uninitialized and
    // the next call tries again.
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            throw AppError(kDatabaseErrorNumber, QStringLiteral("The ODBC driver manager could not be loaded."),
                           kSource);
        // The ODBC version must be set before any connection handle is allocated from this
        // environment.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

// chars counts UTF-16 code units, not bytes; callers clamp it to their buffer's size.
QString FromWide(const SQLWCHAR* s, qsizetype chars)
{
    static_assert(sizeof(SQLWCHAR) == 2, "unixODBC's SQLWCHAR is UTF-16");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), chars);
}

std::vector<SQLWCHAR> ToWide(const QString& s)
{
    // One slot more than the text, zero-filled, so the array ends in a terminator; callers pass
    // size() - 1 as the length.
    std::vector<SQLWCHAR> w(static_cast<size_t>(s.size()) + 1, 0);
    std::copy(s.utf16(), s.utf16() + s.size(), w.begin());
    return w;
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h)
{
    if (!SQL_SUCCEEDED(rc))
        Fail(type, h);
}

}  // namespace

const Diagnostic& LastDiagnostic() { return t_last; }
const std::vector<Diagnostic>& LastDiagnosticRecords() { return t_records; }
void SetLastDiagnostic(const Diagnostic& d) { t_last = d; }

QString StripVendorTags(const QString& message)
{
    // Removes the leading bracketed tags that the driver manager and driver put before a message,
    // e.g. "[unixODBC][FreeTDS][SQL Server]Invalid object name 'x'" gives "Invalid object name
    // 'x'".
    static const QRegularExpression tags(QStringLiteral("^(\\s*\\[[^\\]]*\\])+\\s*"));
    QString m = message;
    m.remove(tags);
    return m.trimmed();
}

Diagnostic FailureOf(const std::vector<Diagnostic>& records)
{
    // Warnings (class 01: a PRINT, "Changed database context", "Null value is
    // eliminated by an aggregate") may come before the error.
    for (const Diagnostic& d : records)
        if (!d.sqlState.startsWith(QLatin1String("01")) && !d.sqlState.startsWith(QLatin1String("00")))
            return d;
    // Every record is a warning: the first one stands; with no records at all, an empty
    // Diagnostic, whose message Fail then fills.
    return records.empty() ? Diagnostic() : records.front();
}

void Fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback)
{
    std::vector<Diagnostic> records;
    // Record numbers start at 1; the loop ends at the first number SQLGetDiagRecW does not succeed
    // for, including SQL_NO_DATA past the last record.
    for (SQLSMALLINT i = 1; handle; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[2048];
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, i, state, &native, text,
                                          static_cast<SQLSMALLINT>(std::size(text)), &length)))
            break;
        // length may exceed the buffer when the text was truncated, hence the clamp to the 2047
        // characters read; the SQLSTATE is always 5 characters.
        records.push_back({FromWide(state, 5), native,
                           StripVendorTags(FromWide(text, std::min<qsizetype>(length, std::size(text) - 1)))});
    }
    Diagnostic d = FailureOf(records);
    // Both timeout states get one fixed message, whatever wording the driver used.
    if (d.sqlState == QLatin1String("HYT00") || d.sqlState == QLatin1String("HYT01"))
        d.message = QStringLiteral("Query timeout expired");
    if (d.message.isEmpty())
        d.message = fallback.isEmpty() ? QStringLiteral("The ODBC call failed.") : fallback;
    // Kept before the throw so a catch handler on this thread can still read every record.
    t_last = d;
    t_records = std::move(records);
    throw AppError(kDatabaseErrorNumber, d.message, kSource);
}

Connection::Connection(const QString& connectionString, Texts texts) : m_texts(texts)
{
    // A failed allocation reports the environment's diagnostics, since no connection handle exists
    // yet.
    Check(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &m_dbc), SQL_HANDLE_ENV, Environment());
    SQLRETURN rc = SQL_ERROR;
    if (texts == Texts::Utf8) {
        QByteArray in = connectionString.toUtf8();
        SQLCHAR out[4096];
        SQLSMALLINT outLength = 0;
        rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                              static_cast<SQLSMALLINT>(in.size()), out, static_cast<SQLSMALLINT>(std::size(out)),
                              &outLength, SQL_DRIVER_NOPROMPT);
        explicit_bzero(in.data(), static_cast<size_t>(in.size()));
        explicit_bzero(out, sizeof(out));
    } else {
        std::vector<SQLWCHAR> in = ToWide(connectionString);
        SQLWCHAR out[1024];
        SQLSMALLINT outLength = 0;
        // The length excludes the terminator that ToWide added.
        rc = SQLDriverConnectW(m_dbc, nullptr, in.data(), static_cast<SQLSMALLINT>(in.size() - 1), out,
                               static_cast<SQLSMALLINT>(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
        // both strings hold the password: gone before anything else can read them
        explicit_bzero(in.data(), in.size() * sizeof(SQLWCHAR));
        explicit_bzero(out, sizeof(out));
    }
    if (!SQL_SUCCEEDED(rc)) {
        // Fail always throws; the handle is freed here because a destructor never runs for a
        // constructor that throws, and m_connected stays false.
        try {
            Fail(SQL_HANDLE_DBC, m_dbc, QStringLiteral("The connection to the server could not be opened."));
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            throw;
        }
    }
    m_connected = true;
}

Connection::~Connection()
{
    // Disconnect only a connection that opened; the handle is freed either way.
    if (m_connected)
        SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
}

QString Connection::driverName() const
{
    SQLWCHAR name[256] = {};
    SQLSMALLINT length = 0;
    // SQLGetInfoW takes and returns lengths in bytes, hence the division to reach characters.
    if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_DRIVER_NAME, name, sizeof(name), &length)))
        return {};
    return FromWide(name, length / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)));
}

// The statement sends its texts in the same form as its connection.
Statement::Statement(const Connection& c) : m_texts(c.texts())
{
    Check(SQLAllocHandle(SQL_HANDLE_STMT, c.handle(), &m_stmt), SQL_HANDLE_DBC, c.handle());
}

Statement::~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, m_stmt); }

void Statement::setQueryTimeout(int32_t seconds)
{
    SQLSetStmtAttr(m_stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
}

void Statement::execDirect(const QString& sql)
{
    // The program's texts carry no ODBC escapes: a "{...}" in one is the server's to judge.
    SQLSetStmtAttr(m_stmt, SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQL_NOSCAN_ON), 0);
    SQLRETURN rc = SQL_ERROR;
    if (m_texts == Connection::Texts::Utf8) {
        QByteArray u = sql.toUtf8();
        rc = SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(u.data()), static_cast<SQLINTEGER>(u.size()));
    } else {
        std::vector<SQLWCHAR> w = ToWide(sql);
        rc = SQLExecDirectW(m_stmt, w.data(), static_cast<SQLINTEGER>(w.size() - 1));
    }
    // SQL_NO_DATA, as a statement that touches no rows returns, counts as success.
    if (rc != SQL_NO_DATA)
        Check(rc, SQL_HANDLE_STMT, m_stmt);
}

// Parameter numbers start at 1, and the driver reads each value through its pointer when the
// statement executes, so values must stay alive and unmoved until then.
void Statement::bindIntegers(const std::vector<int64_t>& values)
{
    static_assert(sizeof(SQLBIGINT) == sizeof(int64_t));
    for (size_t i = 0; i < values.size(); ++i)
        Check(SQLBindParameter(m_stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0,
                               0, const_cast<int64_t*>(&values[i]), 0, nullptr),
              SQL_HANDLE_STMT, m_stmt);
}

void Statement::prepare(const QString& sql)
{
    if (m_texts == Connection::Texts::Utf8) {
        QByteArray u = sql.toUtf8();
        Check(SQLPrepare(m_stmt, reinterpret_cast<SQLCHAR*>(u.data()), static_cast<SQLINTEGER>(u.size())),
              SQL_HANDLE_STMT, m_stmt);
        return;
    }
    std::vector<SQLWCHAR> w = ToWide(sql);
    Check(SQLPrepareW(m_stmt, w.data(), static_cast<SQLINTEGER>(w.size() - 1)), SQL_HANDLE_STMT, m_stmt);
}

void Statement::execute()
{
    const SQLRETURN rc = SQLExecute(m_stmt);
    if (rc != SQL_NO_DATA)
        Check(rc, SQL_HANDLE_STMT, m_stmt);
}

int Statement::columnCount() const
{
    SQLSMALLINT n = 0;
    Check(SQLNumResultCols(m_stmt, &n), SQL_HANDLE_STMT, m_stmt);
    return n;
}

// Appends to the three lists without clearing them, one entry each per column.
void Statement::describe(QStringList& names, std::vector<int32_t>& types, std::vector<SQLSMALLINT>& sqlTypes) const
{
    const int n = columnCount();
    for (SQLUSMALLINT c = 1; c <= n; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        Check(SQLDescribeColW(m_stmt, c, name, static_cast<SQLSMALLINT>(std::size(name)), &nameLength, &sqlType,
                              &size, &digits, &nullable),
              SQL_HANDLE_STMT, m_stmt);
        SQLWCHAR typeName[128] = {};
        SQLSMALLINT typeNameLength = 0;
        // The type name length comes back in bytes; if this call fails, the name stays empty and
        // only sqlType decides the ADO type.
        SQLColAttributeW(m_stmt, c, SQL_DESC_TYPE_NAME, typeName, sizeof(typeName), &typeNameLength, nullptr);
        names << FromWide(name, std::min<qsizetype>(nameLength, std::size(name) - 1));
        sqlTypes.push_back(sqlType);
        types.push_back(AdoTypeOfSqlType(
            sqlType, FromWide(typeName, std::min<qsizetype>(typeNameLength / sizeof(SQLWCHAR), std::size(typeName) - 1))));
    }
}

bool Statement::fetch()
{
    const SQLRETURN rc = SQLFetch(m_stmt);
    if (rc == SQL_NO_DATA)
        return false;
    Check(rc, SQL_HANDLE_STMT, m_stmt);
    return true;
}

Variant Statement::value(int column, SQLSMALLINT sqlType) const
{
    // Columns are numbered from 0 here and from 1 in ODBC.
    const auto col = static_cast<SQLUSMALLINT>(column + 1);
    SQLLEN indicator = 0;
    switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    // Flags come as the numbers they are, as the embedded back end gives them: the
    // program compares them with numbers.
    case SQL_BIT: {
        SQLBIGINT v = 0;
        Check(SQLGetData(m_stmt, col, SQL_C_SBIGINT, &v, sizeof v, &indicator), SQL_HANDLE_STMT, m_stmt);
        return indicator == SQL_NULL_DATA ? Variant(Null) : Variant::fromInt64Exact(v);
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        double v = 0;
        Check(SQLGetData(m_stmt, col, SQL_C_DOUBLE, &v, sizeof v, &indicator), SQL_HANDLE_STMT, m_stmt);
        return indicator == SQL_NULL_DATA ? Variant(Null) : Variant(v);
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
    case SQL_DATE: {
        SQL_TIMESTAMP_STRUCT t{};
        Check(SQLGetData(m_stmt, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator), SQL_HANDLE_STMT, m_stmt);
        if (indicator == SQL_NULL_DATA)
            return Variant(Null);
        // fraction is in nanoseconds: 123456789 becomes 123 milliseconds.
        return Variant(QDateTime(QDate(t.year, t.month, t.day),
                                 QTime(t.hour, t.minute, t.second, static_cast<int>(t.fraction / 1000000))));
    }
    default:
        break;
    }
    // Everything else as text, read in pieces of any length.
    QString text;
    SQLWCHAR buffer[1024];
    for (;;) {
        // While more data remains the driver returns SQL_SUCCESS_WITH_INFO, with indicator the
        // bytes still to come or SQL_NO_TOTAL; each piece keeps one slot for the terminator. A
        // 3000-character value: indicator 6000 bytes gives 1023 characters, then 3954 gives 1023,
        // then 954 bytes gives 477 with SQL_SUCCESS, which ends the loop.
        const SQLRETURN rc = SQLGetData(m_stmt, col, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        // SQL_NO_DATA means the column was already read whole.
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, SQL_HANDLE_STMT, m_stmt);
        if (indicator == SQL_NULL_DATA)
            return Variant(Null);
        const qsizetype capacity = std::size(buffer) - 1;
        const qsizetype got = (indicator == SQL_NO_TOTAL || indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR)) > capacity)
                                  ? capacity
                                  : indicator / static_cast<SQLLEN>(sizeof(SQLWCHAR));
        text += FromWide(buffer, got);
        if (rc == SQL_SUCCESS)
            break;
    }
    return Variant(std::move(text));
}

bool Statement::moreResults()
{
    const SQLRETURN rc = SQLMoreResults(m_stmt);
    if (rc == SQL_NO_DATA)
        return false;
    Check(rc, SQL_HANDLE_STMT, m_stmt);
    return true;
}

// Discards the open result set so the statement can run again.
void Statement::closeCursor() { SQLFreeStmt(m_stmt, SQL_CLOSE); }

// Only asks the driver to stop; the running call then fails with its own error.
void Statement::cancel() const { SQLCancel(m_stmt); }

int32_t AdoTypeOfSqlType(SQLSMALLINT sqlType, const QString& typeName)
{
    // Money types are judged by name before the SQL type, so "smallmoney", reported as a decimal
    // type, still gives adCurrency.
    const QString name = typeName.toLower();
    if (name.contains(QLatin1String("money")))
        return adCurrency;
    switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
        return adInteger;
    case SQL_BIT:
        return adBoolean;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return adDouble;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
    case SQL_DATE:
        return adDate;
    case SQL_CHAR:
    case SQL_WCHAR:
        return adChar;
    default:
        // Variable-length texts and every type not listed above, binary included, are read as
        // text.
        return adVarChar;
    }
}

}  // namespace odbc
