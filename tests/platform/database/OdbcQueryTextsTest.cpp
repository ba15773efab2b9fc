// The T-SQL texts a query goes to a SQL Server in when the list wraps it: its
// own order inside the wrappers (kept where it chooses the rows, left out of a
// count where it does not), the row id as the last key of its own order (the
// server deciding where the program cannot tell), its common table expressions
// and hints outside them.

#include "platform/database/BrandleCursor.h"
#include "platform/database/OdbcReadConnection.h"
#include "platform/database/OdbcServers.h"
#include "platform/database/OdbcTsqlReading.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// SQL Server refuses an ORDER BY inside a derived table or a WITH part unless TOP,
// OFFSET or FOR XML comes with it: a query with an order of its own must still
// page under the list's order, count and give its position.
TEST(OdbcTexts, AQueryWithItsOwnOrderIsLegalInsideTheWrappers)
{
    struct Case {
        const char* query;
        const char* inner;            // as it goes inside a wrapper
        const char* counted = nullptr;  // as the count reads it (an order that chooses no rows left out); nullptr: inner
    };
    const Case cases[] = {
        {"SELECT a FROM t ORDER BY a", "SELECT a FROM t ORDER BY a\nOFFSET 0 ROWS", "SELECT a FROM t "},
        {"SELECT a FROM t ORDER BY a -- newest", "SELECT a FROM t ORDER BY a -- newest\nOFFSET 0 ROWS",
         "SELECT a FROM t  -- newest"},
        {"select a from t order by a desc, b", "select a from t order by a desc, b\nOFFSET 0 ROWS", "select a from t "},
        {"SELECT a FROM t ORDER BY LEFT(a, 2) DESC", "SELECT a FROM t ORDER BY LEFT(a, 2) DESC\nOFFSET 0 ROWS",
         "SELECT a FROM t "},
        // legal as they are
        {"SELECT a FROM t", "SELECT a FROM t"},
        {"SELECT TOP 10 a FROM t ORDER BY a", "SELECT TOP 10 a FROM t ORDER BY a"},
        {"SELECT DISTINCT TOP (5) a FROM t ORDER BY a", "SELECT DISTINCT TOP (5) a FROM t ORDER BY a"},
        {"SELECT a FROM t ORDER BY a OFFSET 5 ROWS", "SELECT a FROM t ORDER BY a OFFSET 5 ROWS"},
        {"SELECT a FROM t ORDER BY a FOR XML PATH", "SELECT a FROM t ORDER BY a FOR XML PATH"},
        // orders that are not the query's own
        {"SELECT a, ROW_NUMBER() OVER (ORDER BY b) AS n FROM t", "SELECT a, ROW_NUMBER() OVER (ORDER BY b) AS n FROM t"},
        {"SELECT a FROM t WHERE b = 'x ORDER BY a' -- ORDER BY a", "SELECT a FROM t WHERE b = 'x ORDER BY a' -- ORDER BY a"},
        {"SELECT [order by] FROM t /* ORDER BY 1 */", "SELECT [order by] FROM t /* ORDER BY 1 */"},
        // the TOP of another part of a UNION does not count
        {"SELECT TOP 1 a FROM t UNION ALL SELECT a FROM u ORDER BY a",
         "SELECT TOP 1 a FROM t UNION ALL SELECT a FROM u ORDER BY a\nOFFSET 0 ROWS",
         "SELECT TOP 1 a FROM t UNION ALL SELECT a FROM u "},
        // nor that of its last part: the order is the whole query's (Msg 1033 inside
        // a wrapper) and chooses nothing, and no OFFSET may stand next to that TOP
        // (Msg 10741): it is left out
        {"SELECT a FROM t UNION SELECT TOP 5 a FROM u ORDER BY a", "SELECT a FROM t UNION SELECT TOP 5 a FROM u "},
        {"SELECT a FROM t EXCEPT SELECT DISTINCT TOP (5) a FROM u ORDER BY a -- five",
         "SELECT a FROM t EXCEPT SELECT DISTINCT TOP (5) a FROM u  -- five"},
        // an order that chooses the rows stays in the count
        {"SELECT a FROM t UNION SELECT TOP 5 a FROM u ORDER BY a OFFSET 2 ROWS",
         "SELECT a FROM t UNION SELECT TOP 5 a FROM u ORDER BY a OFFSET 2 ROWS"},
    };
    for (const Case& c : cases) {
        const QString query = QString::fromLatin1(c.query);
        const QString inner = QString::fromLatin1(c.inner);
        const QString counted = c.counted ? QString::fromLatin1(c.counted) : inner;
        EXPECT_EQ(tsql::InnerQuery(query), inner) << c.query;
        EXPECT_EQ(tsql::CountQuery(query, 2),
                  QStringLiteral("SELECT COUNT_BIG(*) FROM (\n") + counted + QStringLiteral("\n) AS q (c0, c1)"))
            << c.query;
        EXPECT_EQ(tsql::OrderedQuery(query, 2, {BrandleSortKey{1, false}}, true),
                  QStringLiteral("SELECT * FROM (\n") + inner +
                      QStringLiteral("\n) AS q (c0, c1) ORDER BY 2, 1 OFFSET ? ROWS FETCH NEXT ? ROWS ONLY"))
            << c.query;
        EXPECT_TRUE(tsql::IdPositionQuery(query, 2, {BrandleSortKey{0, false}}).contains(inner + QStringLiteral("\n)")))
            << c.query;
        // never an OFFSET next to a TOP of the same part
        EXPECT_FALSE(QString(counted).contains(QRegularExpression(QStringLiteral("TOP[^()]*OFFSET 0"))))
            << c.query;
    }
}

// A query's own order, paged a window at a time (each window a statement of its
// own), ends in the row id, so that tied rows come in the same order every time.
TEST(OdbcTexts, AQuerysOwnOrderEndsInTheRowId)
{
    struct Case {
        const char* query;
        const char* sent;  // nullptr: unchanged
        const char* id = "CustomerID";  // the first column's name in the result
    };
    const Case cases[] = {
        {"SELECT CustomerID, CustomerName FROM Customers ORDER BY CustomerName",
         "SELECT CustomerID, CustomerName FROM Customers ORDER BY CustomerName, 1"},
        {"select CustomerID, City, Name from Customers order by City desc, Name -- by town\n",
         "select CustomerID, City, Name from Customers order by City desc, Name, 1 -- by town\n"},
        {"SELECT CustomerID, Name FROM Customers ORDER BY UPPER(Name) COLLATE Latin1_General_CI_AS DESC",
         "SELECT CustomerID, Name FROM Customers ORDER BY UPPER(Name) COLLATE Latin1_General_CI_AS DESC, 1"},
        {"SELECT CustomerID, Name FROM Customers ORDER BY LEFT(Name, 3)",
         "SELECT CustomerID, Name FROM Customers ORDER BY LEFT(Name, 3), 1"},
        // before what follows the keys
        {"SELECT TOP 10 CustomerID, Name FROM Customers ORDER BY Name",
         "SELECT TOP 10 CustomerID, Name FROM Customers ORDER BY Name, 1"},
        {"SELECT CustomerID, Name FROM Customers ORDER BY Name OFFSET 5 ROWS FETCH NEXT 5 ROWS ONLY",
         "SELECT CustomerID, Name FROM Customers ORDER BY Name, 1 OFFSET 5 ROWS FETCH NEXT 5 ROWS ONLY"},
        {"SELECT CustomerID, Name FROM Customers ORDER BY Name OPTION (RECOMPILE)",
         "SELECT CustomerID, Name FROM Customers ORDER BY Name, 1 OPTION (RECOMPILE)"},
        {"SELECT CustomerID, Name FROM Customers ORDER BY Name LIMIT 5", "SELECT CustomerID, Name FROM Customers ORDER BY Name, 1 LIMIT 5"},
        {"SELECT CustomerID, Name FROM Customers UNION SELECT TOP 5 SupplierID, Name FROM Suppliers ORDER BY Name",
         "SELECT CustomerID, Name FROM Customers UNION SELECT TOP 5 SupplierID, Name FROM Suppliers ORDER BY Name, 1"},
        // a key that is the row id already (a second would be refused, Msg 169)
        {"SELECT CustomerID, Name FROM Customers ORDER BY Name, 1", nullptr},
        {"SELECT CustomerID, Name FROM Customers ORDER BY 1 DESC", nullptr},
        {"SELECT c.CustomerID, Name FROM Customers c ORDER BY Name, c.[customerid] DESC", nullptr},
        {"SELECT CustomerID, Name FROM Customers ORDER BY customerid", nullptr},
        // the first column's expression under another name
        {"SELECT c.CustomerID AS [ID], Name FROM Customers c ORDER BY Name, c.CustomerID", nullptr, "ID"},
        {"SELECT TOP (10) c.[CustomerID] ID, Name FROM Customers c ORDER BY [c].customerid DESC", nullptr, "ID"},
        {"SELECT DISTINCT ID = c.CustomerID, Name FROM Customers c ORDER BY C.CustomerID", nullptr, "ID"},
        {"SELECT c.CustomerID AS [ID], Name FROM Customers c ORDER BY Name, c.CustomerName",
         "SELECT c.CustomerID AS [ID], Name FROM Customers c ORDER BY Name, c.CustomerName, 1", "ID"},
        {"SELECT c.CustomerID + 0 AS [ID], Name FROM Customers c ORDER BY c.CustomerID",
         "SELECT c.CustomerID + 0 AS [ID], Name FROM Customers c ORDER BY c.CustomerID, 1", "ID"},
        // WITH TIES: a further key would change the rows
        {"SELECT TOP 5 WITH TIES CustomerID, Name FROM Customers ORDER BY Name", nullptr},
        // no order of its own
        {"SELECT CustomerID, ROW_NUMBER() OVER (ORDER BY Name) AS n FROM Customers", nullptr},
        {"SELECT CustomerID FROM (SELECT TOP 5 CustomerID FROM Customers ORDER BY Name) x", nullptr},
        {"SELECT CustomerID FROM Customers WHERE Name = 'x ORDER BY y' -- ORDER BY Name", nullptr},
    };
    for (const Case& c : cases) {
        const QString query = QString::fromLatin1(c.query);
        EXPECT_EQ(tsql::WithRowIdLast(query, QString::fromLatin1(c.id)), c.sent ? QString::fromLatin1(c.sent) : query)
            << c.query;
    }
}

// A key of the query's own order that may name the row id in another spelling:
// SQL Server refuses one column twice in an order (Msg 169), and only it can
// tell, so it is asked to compile the text with the key added; a text it refuses
// keeps the site's own order. A key the program can tell apart or finds the same
// asks nothing.
TEST(OdbcTexts, WhereTheProgramCannotTellWhetherAKeyIsTheRowIdTheServerDecides)
{
    struct Case {
        const char* query;
        const char* id;
        bool asked;  // the server is asked (else the key is added, or not, unasked)
    };
    const Case cases[] = {
        {"SELECT o.OrderID AS [ID], o.Total FROM dbo.Orders o ORDER BY OrderID", "ID", true},
        {"SELECT o.OrderID AS [ID], o.Total FROM dbo.Orders o ORDER BY dbo.Orders.OrderID DESC", "ID", true},
        {"SELECT o.OrderID AS [ID], o.Total FROM dbo.Orders o ORDER BY CAST(o.OrderID AS int)", "ID", true},
        {"SELECT o.OrderID AS [ID], o.Total FROM dbo.Orders o ORDER BY o.Total, [OrderID]", "ID", true},
        {"SELECT CAST(o.OrderID AS bigint) AS ID, o.Total FROM dbo.Orders o ORDER BY o.OrderID", "ID", true},
        {"SELECT o.OrderID AS [ID], o.Total FROM dbo.Orders o ORDER BY CONVERT(varchar(10), ID)", "ID", true},
        // another table's column of that name may be another column: the server says
        {"SELECT o.OrderID AS [ID], l.Qty FROM Orders o JOIN Lines l ON 1 = 1 ORDER BY l.OrderID", "ID", true},
        // told apart, or the same, without asking
        {"SELECT o.OrderID AS [ID], o.Total FROM dbo.Orders o ORDER BY o.Total", "ID", false},
        {"SELECT o.OrderID AS [ID], o.Total FROM dbo.Orders o ORDER BY o.OrderID", "ID", false},
        {"SELECT o.OrderID AS [ID], o.Total FROM dbo.Orders o ORDER BY [ID] DESC", "ID", false},
        {"SELECT o.OrderID AS [ID], o.Total FROM dbo.Orders o ORDER BY 1", "ID", false},
        {"SELECT CustomerID, Name FROM Customers ORDER BY Name", "CustomerID", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QString query = QString::fromLatin1(c.query);
        const QString withKey = tsql::WithRowIdLast(query, QString::fromLatin1(c.id));
        QStringList asked;
        const auto refuses = [&](const QString& text) {
            asked << text;
            return false;
        };
        const auto takes = [&](const QString& text) {
            asked << text;
            return true;
        };
        // refused: the site's own order, as written
        const QString refused = tsql::WithRowIdLast(query, QString::fromLatin1(c.id), refuses);
        EXPECT_EQ(refused, c.asked ? query : withKey);
        EXPECT_EQ(asked, c.asked ? QStringList{withKey} : QStringList());
        // taken: the key added
        asked.clear();
        EXPECT_EQ(tsql::WithRowIdLast(query, QString::fromLatin1(c.id), takes), withKey);
        EXPECT_EQ(tsql::ReadRowIdLast(query, QString::fromLatin1(c.id)).unsure, c.asked);
    }
}

// SQL Server takes no WITH inside parentheses: a query's own common table
// expressions stay in front of the wrappers, its main query one more of them.
TEST(OdbcTexts, CommonTableExpressionsStayInFrontOfTheWrappers)
{
    struct Case {
        const char* query;
        const char* tables;  // the common table expressions; "" when there are none
    };
    const Case cases[] = {
        {"WITH x AS (SELECT a FROM t) SELECT a FROM x", "WITH x AS (SELECT a FROM t)"},
        {"with x (a, b) as (select 1, 2), y as (select a from x) -- (y)\nselect a, b from x join y on 1 = 1",
         "with x (a, b) as (select 1, 2), y as (select a from x)"},
        {"WITH x AS (SELECT ')' AS a /* ) */) SELECT a FROM x", "WITH x AS (SELECT ')' AS a /* ) */)"},
        {"WITH XMLNAMESPACES ('urn:x' AS x) SELECT 1 AS a", "WITH XMLNAMESPACES ('urn:x' AS x)"},
        {"SELECT a FROM t WITH (NOLOCK)", ""},
        {"(SELECT a FROM t)", ""},
        {"WITH x AS (SELECT 1 AS a", ""},
    };
    for (const Case& c : cases) {
        const QString query = QString::fromLatin1(c.query);
        const QString tables = QString::fromLatin1(c.tables);
        EXPECT_EQ(query.left(tsql::CommonTablesEnd(query)), tables) << c.query;
    }
    const QString q = QStringLiteral("WITH x AS (SELECT a, b FROM t) SELECT a, b FROM x ORDER BY b");
    const QString inner = QStringLiteral(" SELECT a, b FROM x ORDER BY b\nOFFSET 0 ROWS");
    EXPECT_EQ(tsql::CountQuery(q, 2), QStringLiteral("WITH x AS (SELECT a, b FROM t),\nquillon_q (c0, c1) AS (\n") +
                                          QStringLiteral(" SELECT a, b FROM x ") +
                                          QStringLiteral("\n)\nSELECT COUNT_BIG(*) FROM quillon_q AS q"));
    EXPECT_EQ(OdbcPageQuery(q, 2, {BrandleSortKey{1, true}}, true),
              QStringLiteral("WITH x AS (SELECT a, b FROM t),\nquillon_q (c0, c1) AS (\n") + inner +
                  QStringLiteral("\n)\nSELECT * FROM quillon_q AS q ORDER BY 2 DESC, 1 OFFSET ? ROWS FETCH NEXT ? ROWS ONLY"));
    EXPECT_TRUE(tsql::IdPositionQuery(q, 2, {BrandleSortKey{0, false}})
                    .startsWith(QStringLiteral("WITH x AS (SELECT a, b FROM t),\nquillon_rows (c0, c1) AS (\n") + inner +
                                QStringLiteral("\n), quillon_row AS (")));
    // its own order alone: paged as written
    EXPECT_EQ(OdbcPageQuery(q, 2, {}, true), q + QStringLiteral("\nOFFSET ? ROWS FETCH NEXT ? ROWS ONLY"));
}

// A query's own hints, OPTION (...), end the statement: never inside a wrapper's
// parentheses, always after its end.
TEST(OdbcTexts, QueryHintsGoAfterTheWrappers)
{
    struct Case {
        const char* query;
        int hintsAt;  // -1: none
    };
    const Case cases[] = {
        {"SELECT a FROM t OPTION (RECOMPILE)", 16},
        {"SELECT a FROM t option(MAXDOP 1, OPTIMIZE FOR (@p = 1)) ;", 16},
        {"SELECT a FROM t WHERE a IN (SELECT b FROM u)", -1},
        {"SELECT a FROM t -- OPTION (RECOMPILE)", -1},
        {"SELECT [option] (a) FROM t", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tsql::QueryHintsAt(QString::fromLatin1(c.query)), c.hintsAt) << c.query;

    const QString q = QStringLiteral("SELECT a, b FROM t ORDER BY b OPTION (RECOMPILE)");
    const QString inner = QStringLiteral("SELECT a, b FROM t ORDER BY b \nOFFSET 0 ROWS");
    EXPECT_EQ(tsql::CountQuery(q, 2), QStringLiteral("SELECT COUNT_BIG(*) FROM (\nSELECT a, b FROM t  \n) AS q (c0, c1)"
                                                     "\nOPTION (RECOMPILE)"));
    EXPECT_EQ(OdbcPageQuery(q, 2, {BrandleSortKey{1, false}}, true),
              QStringLiteral("SELECT * FROM (\n") + inner +
                  QStringLiteral("\n) AS q (c0, c1) ORDER BY 2, 1 OFFSET ? ROWS FETCH NEXT ? ROWS ONLY\nOPTION (RECOMPILE)"));
    EXPECT_EQ(OdbcPageQuery(q, 2, {}, true),
              QStringLiteral("SELECT a, b FROM t ORDER BY b \nOFFSET ? ROWS FETCH NEXT ? ROWS ONLY\nOPTION (RECOMPILE)"));
    const QString position = tsql::IdPositionQuery(q, 2, {BrandleSortKey{0, false}});
    EXPECT_TRUE(position.contains(inner + QStringLiteral("\n), quillon_row AS (")) &&
                position.endsWith(QStringLiteral(" ON 1 = 1\nOPTION (RECOMPILE)")))
        << position.toStdString();
}

}  // namespace
