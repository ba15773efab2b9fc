// A begins-with on a case-blind text column read as a range of its index: which
// LIKEs the translator rewrites and which it leaves, the bounds of the range,
// the same rows with the range as without it on texts of several alphabets, and
// SQLite's plan seeking the index on both SQLite back ends.

#include "base/AppError.h"
#include "base/CaseFold.h"
#include "platform/database/BeginsWithRange.h"
#include "platform/database/OdbcBackend.h"
#include "platform/database/OdbcReadConnection.h"
#include "platform/database/SqlTranslator.h"
#include "platform/database/SqliteBackend.h"
#include "platform/database/SqliteCaseBlindColumns.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

namespace {

// Orders.OrderNumber and Customers.Name are case-blind text; Orders.Amount is a
// number, Customers.Code text in binary order; Ledger is a view.
class FakeColumns final : public CaseBlindColumns {
public:
    // Answers Other for a schema other than empty or main and for any table outside the map. A
    // known table with an unknown column answers Missing. Names are lower-cased first, so
    // OrderNumber and ORDERNUMBER look up the same entry.
    Column Lookup(const QString& schema, const QString& table, const QString& column) override
    {
        if (!schema.isEmpty() && schema.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0)
            return Column::Other;
        // Built once, with lower-case keys to match the lowered lookup. Ledger has no entry, so
        // its columns fall to Other below, as a view's would.
        static const std::map<QString, std::map<QString, Column>> tables = {
            {QStringLiteral("orders"),
             {{QStringLiteral("ordernumber"), Column::CaseBlind},
              {QStringLiteral("amount"), Column::Other},
              {QStringLiteral("orderid"), Column::Other},
              {QStringLiteral("customerid"), Column::Other}}},
            {QStringLiteral("customers"),
             {{QStringLiteral("name"), Column::CaseBlind},
              {QStringLiteral("code"), Column::Other},
              {QStringLiteral("customerid"), Column::Other}}},
        };
        const auto t = tables.find(table.toLower());
        if (t == tables.end())
            return Column::Other;
        const auto c = t->second.find(column.toLower());
        // Missing differs from Other: Orders.Note is Missing, and the "a column the table does not
        // have" case expects that to block the rewrite too.
        return c == t->second.end() ? Column::Missing : c->second;
    }
};

// Runs the whole batch through TranslateBatch with the given column knowledge and returns the one
// statement's SQL. A batch that splits into more or fewer statements yields "<several>", so any
// text comparison against it fails visibly instead of checking only the first statement.
QString Translated(const QString& tsql, CaseBlindColumns* columns)
{
    const std::vector<TranslatedStatement> statements = TranslateBatch(tsql, columns);
    return statements.size() == 1 ? statements.front().sql : QStringLiteral("<several>");
}

// One translator case: a label for failure messages, the T-SQL input, and the exact SQLite text
// expected from it.
struct Case {
    const char* name;
    const char* tsql;
    const char* sqlite;  // nullptr: as the translator writes it without the range
};

// A rewritten LIKE becomes a parenthesized (col >= low AND col < high AND original LIKE), with the
// LIKE kept to drop rows the range admits but the pattern rejects. For 'SO-00001%', low is the
// prefix and high raises its last character, '1' to '2'. An ESCAPE takes its escape out of the
// bounds: 'SO!_1%' gives 'SO_1' and 'SO_2'. A doubled quote stays doubled: 'a''b' gives 'a''c'.
const Case kCases[] = {
    // rewritten
    {"alias-qualified column",
     "SELECT o.OrderID FROM Orders o WHERE o.OrderNumber LIKE 'SO-00001%'",
     "SELECT o.OrderID FROM Orders o WHERE (o.OrderNumber >= 'SO-00001' AND o.OrderNumber < 'SO-00002' AND "
     "o.OrderNumber LIKE 'SO-00001%')"},
    {"unqualified column, national literal, more %",
     "SELECT OrderID FROM Orders WHERE OrderNumber LIKE N'so%%' AND Amount > 5",
     "SELECT OrderID FROM Orders WHERE (OrderNumber >= 'so' AND OrderNumber < 'sp' AND OrderNumber LIKE 'so%%') "
     "AND Amount > 5"},
    {"the filter pane's parentheses and OR",
     "SELECT o.OrderID FROM Orders AS o WHERE ( o.OrderNumber LIKE 'SO%' OR o.OrderNumber LIKE 'PO%' )",
     "SELECT o.OrderID FROM Orders AS o WHERE ( (o.OrderNumber >= 'SO' AND o.OrderNumber < 'SP' AND "
     "o.OrderNumber LIKE 'SO%') OR (o.OrderNumber >= 'PO' AND o.OrderNumber < 'PP' AND o.OrderNumber LIKE "
     "'PO%') )"},
    {"ESCAPE with a literal of one character",
     "SELECT o.OrderID FROM Orders o WHERE o.OrderNumber LIKE 'SO!_1%' ESCAPE '!'",
     "SELECT o.OrderID FROM Orders o WHERE (o.OrderNumber >= 'SO_1' AND o.OrderNumber < 'SO_2' AND "
     "o.OrderNumber LIKE 'SO!_1%' ESCAPE '!')"},
    {"a joined table, beyond ASCII",
     "SELECT o.OrderID FROM Orders o INNER JOIN Customers c ON c.CustomerID = o.CustomerID WHERE c.Name LIKE "
     "'m\u00FC%'",
     "SELECT o.OrderID FROM Orders o INNER JOIN Customers c ON c.CustomerID = o.CustomerID WHERE (c.Name >= "
     "'m\u00FC' AND c.Name < 'm\u00FD' AND c.Name LIKE 'm\u00FC%')"},
    {"NOT before the column", "SELECT OrderID FROM Orders WHERE NOT OrderNumber LIKE 'SO%'",
     "SELECT OrderID FROM Orders WHERE NOT (OrderNumber >= 'SO' AND OrderNumber < 'SP' AND OrderNumber LIKE "
     "'SO%')"},
    {"after the AND of a BETWEEN's own AND",
     "SELECT OrderID FROM Orders WHERE Amount BETWEEN 1 AND 2 AND OrderNumber LIKE 'a''b%'",
     "SELECT OrderID FROM Orders WHERE Amount BETWEEN 1 AND 2 AND (OrderNumber >= 'a''b' AND OrderNumber < "
     "'a''c' AND OrderNumber LIKE 'a''b%')"},
    {"in a subquery, with TOP", "SELECT TOP 5 c.Name FROM Customers c WHERE c.CustomerID IN (SELECT CustomerID "
     "FROM Orders WHERE OrderNumber LIKE 'x%')",
     "SELECT c.Name FROM Customers c WHERE c.CustomerID IN (SELECT CustomerID FROM Orders WHERE (OrderNumber >= "
     "'x' AND OrderNumber < 'y' AND OrderNumber LIKE 'x%')) LIMIT 5"},
    // left as written
    {"a wildcard in the middle", "SELECT OrderID FROM Orders WHERE OrderNumber LIKE 'SO%1%'", nullptr},
    {"an underscore", "SELECT OrderID FROM Orders WHERE OrderNumber LIKE 'S_-1%'", nullptr},
    {"no trailing %", "SELECT OrderID FROM Orders WHERE OrderNumber LIKE 'SO-1'", nullptr},
    {"an empty prefix", "SELECT OrderID FROM Orders WHERE OrderNumber LIKE '%'", nullptr},
    {"a Contains", "SELECT OrderID FROM Orders WHERE OrderNumber LIKE '%00001%'", nullptr},
    {"ESCAPE of two characters", "SELECT OrderID FROM Orders WHERE OrderNumber LIKE 'SO%' ESCAPE '!!'", nullptr},
    {"a pattern ending in its escape", "SELECT OrderID FROM Orders WHERE OrderNumber LIKE 'SO%!' ESCAPE '!'",
     nullptr},
    {"a number column", "SELECT OrderID FROM Orders WHERE Amount LIKE '1%'", nullptr},
    {"text in another collation", "SELECT CustomerID FROM Customers WHERE Code LIKE 'AB%'", nullptr},
    {"a column the table does not have", "SELECT OrderID FROM Orders o WHERE o.Note LIKE 'AB%'", nullptr},
    {"a view's column", "SELECT l.OrderNumber FROM Ledger l WHERE l.OrderNumber LIKE 'SO%'", nullptr},
    {"an unqualified column beside a view", "SELECT OrderID FROM Orders, Ledger WHERE OrderNumber LIKE 'SO%'",
     nullptr},
    {"a derived table's column",
     "SELECT * FROM (SELECT OrderNumber FROM Orders) d WHERE OrderNumber LIKE 'SO%' OR d.OrderNumber LIKE 'PO%'",
     nullptr},
    {"a common table expression named as a table",
     "WITH Orders AS (SELECT Name AS OrderNumber FROM Customers) SELECT * FROM Orders WHERE OrderNumber LIKE 'SO%'",
     nullptr},
    {"a select item named as the column",
     "SELECT c.Code AS OrderNumber FROM Customers c, Orders o HAVING OrderNumber LIKE 'SO%'", nullptr},
    {"an expression", "SELECT OrderID FROM Orders WHERE UPPER(OrderNumber) LIKE 'SO%'", nullptr},
    {"a concatenation before", "SELECT OrderID FROM Orders WHERE 'x' + OrderNumber LIKE 'xSO%'", nullptr},
    {"a concatenation after", "SELECT OrderID FROM Orders WHERE OrderNumber LIKE 'SO%' + 'x'", nullptr},
    {"NOT LIKE", "SELECT OrderID FROM Orders WHERE OrderNumber NOT LIKE 'SO%'", nullptr},
    {"IS NOT before", "SELECT OrderID FROM Orders WHERE 1 IS NOT OrderNumber LIKE 'SO%'", nullptr},
    {"a pattern from a column", "SELECT o.OrderID FROM Orders o, Customers c WHERE o.OrderNumber LIKE c.Name",
     nullptr},
    {"COLLATE on the pattern", "SELECT OrderID FROM Orders WHERE OrderNumber LIKE 'SO%' COLLATE BINARY", nullptr},
    {"the upper end of a BETWEEN",
     "SELECT OrderID FROM Orders WHERE Amount BETWEEN 1 AND OrderNumber LIKE 'SO%'", nullptr},
    {"an equality before", "SELECT OrderID FROM Orders WHERE 1 = OrderNumber LIKE 'SO%'", nullptr},
};

// Checks each case in kCases, then that parameters and variables throw, then that null column
// knowledge leaves the first case unrewritten.
TEST(BeginsWithRange, RewritesALiteralBeginsWithOnAKnownCaseBlindColumnOnly)
{
    FakeColumns columns;
    for (const Case& c : kCases) {
        const QString tsql = QString::fromUtf8(c.tsql);
        // A case with no expected text is compared with the translation made without column
        // knowledge, not with its raw T-SQL, because the translator still rewrites other parts
        // such as N'' literals or TOP.
        const QString expected = c.sqlite ? QString::fromUtf8(c.sqlite) : Translated(tsql, nullptr);
        // Both sides are converted to std::string so gtest prints the two texts when they differ.
        EXPECT_EQ(Translated(tsql, &columns).toStdString(), expected.toStdString()) << c.name;
    }
    // a parameter or variable never gets this far
    for (const char* tsql : {"SELECT OrderID FROM Orders WHERE OrderNumber LIKE ?",
                             "SELECT OrderID FROM Orders WHERE OrderNumber LIKE @p"})
        EXPECT_THROW(TranslateBatch(QString::fromUtf8(tsql), &columns), AppError) << tsql;
    // without what the database says of its columns, nothing is rewritten
    EXPECT_EQ(Translated(QString::fromUtf8(kCases[0].tsql), nullptr).toStdString(),
              "SELECT o.OrderID FROM Orders o WHERE o.OrderNumber LIKE 'SO-00001%'");
}

// Checks CaseBlindPrefixBounds directly: low always equals the prefix, and high is the first text
// above everything that begins with the prefix in any case.
TEST(BeginsWithRange, BoundsEveryTextThatBeginsWithThePrefixInAnyCase)
{
    struct Bounds {
        const char* prefix;
        const char* high;  // "": none
    };
    // Examples: 'SO-00001' raises '1' to '2'; 'a' followed by U+10FFFF cannot raise the last
    // character, so it drops it and raises 'a' to 'b'; U+00DF raises to U+00E0.
    const Bounds cases[] = {
        {"SO-00001", "SO-00002"},
        {"Z", "{"},                   // above every letter that folds to z
        {"@", "A"},                   // "A" folds to "a", above "@"
        {"a\x1F", "a!"},              // never a blank, which the collation drops at the end
        {"a\U0010FFFF", "b"},         // the last character: the one before it goes up
        {"\U0010FFFF", ""},           // nothing above
        {"\uAB70", "\uAB71"},         // a Cherokee small letter folds far below itself
        {"\u00DF", "\u00E0"},
    };
    for (const Bounds& b : cases) {
        QString low;
        QString high;
        // ASSERT stops this test on a refused prefix, so low and high are never read unset.
        ASSERT_TRUE(CaseBlindPrefixBounds(QString::fromUtf8(b.prefix), low, high)) << b.prefix;
        EXPECT_EQ(low, QString::fromUtf8(b.prefix));
        EXPECT_EQ(high.toStdString(), std::string(b.high)) << b.prefix;
    }
    QString low;
    QString high;
    // An empty prefix is refused, matching the translator leaving LIKE '%' as written.
    EXPECT_FALSE(CaseBlindPrefixBounds(QString(), low, high));
    // A lone high surrogate is not a whole character, so it yields no bounds.
    EXPECT_FALSE(CaseBlindPrefixBounds(QString(QChar(0xD800)), low, high));
}

// A company-like table on a file of the embedded server (its collation, our LIKE).
class BeginsWithDataTest : public ::testing::Test {
protected:
    // Creates Orders with OrderNumber under the collation QUILLON_NOCASE and a unique index on it,
    // then inserts forty texts. The three data tests compare, plan and count seeks against this
    // index.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The path is kept so the ODBC tests can reopen the same file after dropping this backend.
        path = dir.filePath(QStringLiteral("Company.sqlite"));
        backend = SqliteBackend::openFile(path);
        backend->run(QStringLiteral(
            "CREATE TABLE Orders (OrderID INTEGER PRIMARY KEY AUTOINCREMENT, OrderNumber TEXT NOT NULL COLLATE "
            "QUILLON_NOCASE, Amount REAL)"));
        backend->run(QStringLiteral("CREATE UNIQUE INDEX Orders_Number ON Orders (OrderNumber)"));
        // Texts where case folding goes beyond ASCII: German, Cyrillic, Greek, sharp s and its
        // capital, the Kelvin sign, long s, and Cherokee. Also control and blank characters, the
        // highest code point, literal '_' and '%', and neighbours of the bounds such as "sp", "{"
        // and "Z{".
        const char* const texts[] = {
            "M\u00DCNCHEN", "m\u00FCnchen-Ost", "Munchen", "\u041C\u041E\u0421\u041A\u0412\u0410",
            "\u043C\u043E\u0441\u043A\u0432\u0430-2", "\u041C\u043E\u0441\u043A\u0432\u0430\u0020\u0437",
            "\u03B1\u03B8\u03AE\u03BD\u03B1", "\u0391\u0398\u0389\u039D\u0391-1", "\u00DF", "\u1E9Ex", "ss", "SS1",
            "a", "a b", "a  c", "ab", "AB2", "a\x1F" "b", "a!",
            "A\U0010FFFF", "a\U0010FFFFz", "\U0010FFFF", "\U0010FFFFx", "\u212Aelvin", "kelvin2",
            "\u017Ftrasse2", "Strasse", "\u13A0", "\uAB70x", "\uAB71", "SO-00001", "so-000019", "SO-00002",
            "SO_1", "SO%1", "so", "sp", "{", "zz", "Z{"};
        // i numbers the rows from 1 into Amount, one value per text, in insertion order.
        int i = 0;
        // Each text goes in as an N'' literal with its quotes doubled, so it passes through the
        // backend's own translation.
        for (const char* t : texts)
            backend->run(QStringLiteral("INSERT INTO Orders (OrderNumber, Amount) VALUES (N'%1', %2)")
                             .arg(QString::fromUtf8(t).replace(QLatin1Char('\''), QStringLiteral("''")),
                                  QString::number(++i)));
    }

    // The order ids as our LIKE finds them on the connection, the text untranslated.
    std::vector<int64_t> Plain(const QString& pattern, const QString& escape)
    {
        // Reference search: binds the pattern to the connection's LIKE directly, without the
        // translator, so no range takes part. The ESCAPE clause and its parameter are added only
        // when an escape is given.
        QString sql = QStringLiteral("SELECT OrderID FROM Orders WHERE OrderNumber LIKE ?1");
        if (!escape.isEmpty())
            sql += QStringLiteral(" ESCAPE ?2");
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(backend->handle(), sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
        const QByteArray p = pattern.toUtf8();
        const QByteArray e = escape.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so p and e may go out of scope before the
        // statement steps.
        sqlite3_bind_text(st, 1, p.constData(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
        if (!escape.isEmpty())
            sqlite3_bind_text(st, 2, e.constData(), static_cast<int>(e.size()), SQLITE_TRANSIENT);
        std::vector<int64_t> ids;
        while (sqlite3_step(st) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        // Sorted so the row order of an index seek and of a scan compare equal.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Takes the first column of each result row as an id and sorts, for comparison with Plain.
    static std::vector<int64_t> Ids(const ResultSnapshot& r)
    {
        std::vector<int64_t> ids;
        for (const auto& row : r.rows)
            ids.push_back(row.front().toInt32());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    QTemporaryDir dir;
    QString path;
    // Owns the embedded connection; the ODBC tests reset it so only their driver has the file
    // open.
    std::unique_ptr<SqliteBackend> backend;
};

// For each search, checks whether the translator writes a range, then that run and runReadOnly
// both return exactly the rows of the untranslated LIKE.
TEST_F(BeginsWithDataTest, FindsTheSameRowsWithTheRangeAsWithoutIt)
{
    struct Search {
        const char* pattern;
        const char* escape;
        bool ranged;  // the translator writes the range
    };
    // A pattern with text before its only trailing % is ranged. The bare % and the leading-%
    // Contains are not, since their prefix is empty.
    const Search searches[] = {
        {"m\u00FC%", "", true},
        {"M\u00DCNCHEN%", "", true},
        {"\u043C\u043E\u0441\u043A\u0432\u0430%", "", true},
        {"\u0391\u0398%", "", true},
        {"\u03B1\u03B8\u03AE%", "", true},
        {"\u00DF%", "", true},
        {"\u1E9E%", "", true},
        {"s%", "", true},
        {"\u017F%", "", true},
        {"a%", "", true},
        {"a %", "", true},
        {"a\x1F%", "", true},
        {"A\U0010FFFF%", "", true},
        {"\U0010FFFF%", "", true},
        {"k%", "", true},
        {"\u212A%", "", true},
        {"\uAB70%", "", true},
        {"\u13A0%", "", true},
        {"so-00001%", "", true},
        {"SO!_%", "!", true},
        {"SO!%%", "!", true},
        {"z%", "", true},
        {"Z%", "", true},
        {"%", "", false},
        {"%00001%", "", false},
    };
    // Column knowledge read from the live connection, so the rewrite here depends on what the
    // file's schema says.
    SqliteCaseBlindColumns columns(backend->handle());
    for (const Search& s : searches) {
        const QString pattern = QString::fromUtf8(s.pattern);
        const QString escape = QString::fromUtf8(s.escape);
        const QString tsql = QStringLiteral("SELECT OrderID FROM Orders WHERE OrderNumber LIKE N'%1'%2")
                                 .arg(pattern, escape.isEmpty() ? QString() : QStringLiteral(" ESCAPE '%1'").arg(escape));
        // The range is detected by ">=" because none of these patterns or their plain translation
        // contains it.
        EXPECT_EQ(Translated(tsql, &columns).contains(QLatin1String(">=")), s.ranged) << s.pattern;
        const std::vector<int64_t> plain = Plain(pattern, escape);
        EXPECT_EQ(Ids(backend->run(tsql)), plain) << s.pattern;
        EXPECT_EQ(Ids(backend->runReadOnly(tsql)), plain) << s.pattern;
    }
    // Guards the reference itself: "mü%" matches "MÜNCHEN" and "münchen-Ost" but not "Munchen", so
    // equal row sets above are not equal by being empty or ASCII-folded.
    EXPECT_EQ(Plain(QStringLiteral("m\u00FC%"), QString()).size(), 2u);
    // Three texts begin with the Cyrillic word in some case: all capitals, all small with "-2",
    // and capitalized with " з".
    EXPECT_EQ(Plain(QStringLiteral("\u043C\u043E\u0441\u043A\u0432\u0430%"), QString()).size(), 3u);
}

// The plan of a statement as SQLite would run it on the connection.
QString PlanOf(sqlite3* db, const QString& sql)
{
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text; one line per row. A failed prepare
    // returns SQLite's error message, so an assertion on the plan prints why.
    sqlite3_stmt* st = nullptr;
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    QString plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + QLatin1Char('\n');
    sqlite3_finalize(st);
    return plan;
}

// The texts the connection prepares.
int Trace(unsigned, void* context, void* statement, void*)
{
    // Called for each statement the connection starts; a statement without text is recorded as
    // empty.
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    static_cast<QStringList*>(context)->append(QString::fromUtf8(sql ? sql : ""));
    return 0;
}

// Two rows begin with "SO-00001" in some case: "SO-00001" and "so-000019".
const QString kCount = QStringLiteral("SELECT COUNT(*) FROM Orders o WHERE ( o.OrderNumber LIKE 'SO-00001%' )");
// SQLite's plan shows both ends of an index range seek with > and < whatever their strictness.
const QLatin1String kSeek("INDEX Orders_Number (OrderNumber>? AND OrderNumber<?)");

// Records the text the backend really prepares for kCount, after its translation. The plan of that
// text must seek the index, while the untranslated LIKE must not.
TEST_F(BeginsWithDataTest, TheEmbeddedConnectionSeeksTheIndex)
{
    QStringList sent;
    sqlite3_trace_v2(backend->handle(), SQLITE_TRACE_STMT, Trace, &sent);
    EXPECT_EQ(backend->run(kCount).rows.front().front().toInt32(), 2);
    // Tracing stops before PlanOf prepares its own statements, so sent.back() stays the count
    // statement.
    sqlite3_trace_v2(backend->handle(), 0, nullptr, nullptr);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(PlanOf(backend->handle(), sent.back()).contains(kSeek)) << PlanOf(backend->handle(), sent.back()).toStdString();
    // SQLite itself does not seek for our LIKE
    EXPECT_FALSE(PlanOf(backend->handle(), Translated(kCount, nullptr)).contains(kSeek));
}

// How many rows a statement of the SQLite driver's connection hands to our
// LIKE: a range of the index hands it only the few rows that begin alike, a
// scan every row. (The driver's connection keeps its one trace slot for the
// real numbers of its rows, so the texts it runs are not traced here.)
struct LikeCalls {
    int rows = 0;
};

// Counts each call, null arguments included, before matching. SQLite passes the pattern first for
// X LIKE Y. Returning without a result leaves the result NULL.
void CountingLike(sqlite3_context* context, int, sqlite3_value** argv)
{
    ++static_cast<LikeCalls*>(sqlite3_user_data(context))->rows;
    const auto* pattern = sqlite3_value_text(argv[0]);
    const auto* text = sqlite3_value_text(argv[1]);
    if (!pattern || !text)
        return;
    sqlite3_result_int(context, LikeFoldedUtf8(pattern, sqlite3_value_bytes(argv[0]), text,
                                               sqlite3_value_bytes(argv[1]), 0));
}

void CountLike(sqlite3* db, LikeCalls& calls)
{
    // Replaces only the two-argument like on this handle, with the counter as user data, so calls
    // must outlive every statement run on it. A LIKE with ESCAPE uses the three-argument form and
    // is not counted.
    sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &calls, CountingLike, nullptr, nullptr);
}

// Runs kCount through the ODBC driver on the same file. Two calls of like mean only the rows
// inside the range reached it, where a scan would call it for every row of the table.
TEST_F(BeginsWithDataTest, TheOdbcDriverOnTheFileSeeksTheIndexToo)
{
    backend.reset();
    auto odbc = OdbcBackend::openSqliteFile(path, QStringLiteral("TEST"), QStringLiteral("Company"),
                                            QStringLiteral("coexecutive"));
    LikeCalls calls;
    CountLike(odbc->sqliteHandle(), calls);
    EXPECT_EQ(odbc->run(kCount).rows.front().front().toInt32(), 2);
    // "SO-00001", "so-000019": nothing else of the table reaches the LIKE
    EXPECT_EQ(calls.rows, 2);
}

TEST_F(BeginsWithDataTest, TheListsConnectionOverTheOdbcDriverSeeksTheIndex)
{
    backend.reset();
    auto odbc = OdbcBackend::openSqliteFile(path, QStringLiteral("TEST"), QStringLiteral("Company"),
                                            QStringLiteral("coexecutive"), true);
    LikeCalls calls;
    CountLike(odbc->sqliteHandle(), calls);
    // The counting like was registered on the handle before the connection is moved into the
    // reader, so statements the reader runs still reach CountingLike.
    const auto reader = MakeOdbcReadConnection(std::move(odbc));
    EXPECT_EQ(reader->CountRows(QStringLiteral("SELECT o.OrderID FROM Orders o WHERE ( o.OrderNumber LIKE "
                                               "'SO-00001%' )"),
                                MakeCancelToken()),
              2);
    EXPECT_EQ(calls.rows, 2);
}

// SqliteCaseBlindColumns must answer CaseBlind only for a text column whose collation folds like
// the translator's LIKE, here a collation registered as Folded over CompareFoldedUtf8.
TEST(SqliteCaseBlindColumns, KnowsTheCollationByHowItOrdersNotByItsName)
{
    // SQLite's own NOCASE folds ASCII only: a range under it would lose "MÜNCHEN" for "mü%"
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_create_collation(db, "Folded", SQLITE_UTF8, nullptr, [](void*, int n1, const void* a, int n2, const void* b) {
        return CompareFoldedUtf8(static_cast<const unsigned char*>(a), n1, static_cast<const unsigned char*>(b), n2);
    });
    sqlite3_exec(db,
                 "CREATE TABLE T (A TEXT COLLATE NOCASE, B TEXT, C INTEGER COLLATE NOCASE, D VARCHAR(9) COLLATE "
                 "Folded); CREATE VIEW V AS SELECT A FROM T",
                 nullptr, nullptr, nullptr);
    SqliteCaseBlindColumns columns(db);
    using C = CaseBlindColumns::Column;
    // Each of T.A, T.B and T.C answers Other: NOCASE, the default binary order, and a NOCASE
    // integer column.
    EXPECT_EQ(columns.Lookup(QString(), QStringLiteral("T"), QStringLiteral("A")), C::Other);
    EXPECT_EQ(columns.Lookup(QString(), QStringLiteral("T"), QStringLiteral("B")), C::Other);
    EXPECT_EQ(columns.Lookup(QString(), QStringLiteral("T"), QStringLiteral("C")), C::Other);
    // Schema "main" and lower-case table and column names still find D, a VARCHAR under the
    // folding collation.
    EXPECT_EQ(columns.Lookup(QStringLiteral("main"), QStringLiteral("t"), QStringLiteral("d")), C::CaseBlind);
    // T has no column E, so it is Missing. A view, a table that does not exist and the temp schema
    // all answer Other.
    EXPECT_EQ(columns.Lookup(QString(), QStringLiteral("T"), QStringLiteral("E")), C::Missing);
    EXPECT_EQ(columns.Lookup(QString(), QStringLiteral("V"), QStringLiteral("A")), C::Other);
    EXPECT_EQ(columns.Lookup(QString(), QStringLiteral("W"), QStringLiteral("A")), C::Other);
    EXPECT_EQ(columns.Lookup(QStringLiteral("temp"), QStringLiteral("T"), QStringLiteral("D")), C::Other);
    sqlite3_close(db);
}

}  // namespace
