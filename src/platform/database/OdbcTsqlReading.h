#pragma once
// T-SQL read as a SQL Server reads it, for what the ODBC back end sends to a
// real server as written: where its statements end (T-SQL needs no ";": two
// SELECTs side by side are two statements).

#include <QString>
#include <functional>

namespace tsql {

// Whether the text is one query: a SELECT (or WITH ... SELECT, or a query in
// parentheses) and nothing after it but a ";", every text, name and comment
// closed. The rights of the read-only login are the server's fence; this keeps
// a user's text to the one statement the caller means to run.
bool IsSingleQuery(const QString& text);

// The first table hint of the text that takes locks a query does not otherwise
// take, holds them longer or waits on others' locks: TABLOCK, TABLOCKX, XLOCK,
// UPDLOCK, HOLDLOCK, PAGLOCK, SERIALIZABLE, REPEATABLEREAD, READCOMMITTEDLOCK
// (as written, upper case); "" when it has none. Hints that take fewer locks or
// none (NOLOCK, READUNCOMMITTED, READPAST, NOWAIT, ROWLOCK for shared locks held
// only while a row is read) and index hints hold up no other session. A hint
// stands in parentheses (WITH (...), or the old form after a table), so a word
// outside them, in a text or a bracketed name, before or after a ".", before a
// "(" or after AS is a name (a column of such a name is written in brackets).
QString LockHint(const QString& text);

// The text without the ";" that may end it or stand before it (";WITH ..."): a
// query wrapped in a derived table or a WITH part must have none. A comment
// after the last one stays a comment.
QString WithoutOuterSemicolons(const QString& text);

// Where the common table expressions of a query that begins with WITH end: just
// after the ")" of the last one, where its main query begins (0 when the text
// has none). SQL Server takes no WITH inside parentheses, so a wrapper keeps
// them in front and wraps only the main query.
qsizetype CommonTablesEnd(const QString& text);

// Where the query's own hints, OPTION (...) at its end, begin; -1 when it has
// none. They end the statement: a wrapper puts them after its own end.
qsizetype QueryHintsAt(const QString& text);

// The query with its own top-level ORDER BY made total: the first column (the
// row id, whose name the result gives as idName) added as its last key, ", 1",
// before any OFFSET, LIMIT, FOR or OPTION that follows the keys. A page is a
// statement of its own, and a server need not give tied rows in the same order
// twice. Unchanged without an own order, when a key already names the first
// column (a second one would be refused), and with TOP ... WITH TIES, whose rows
// a further key would change.
QString WithRowIdLast(const QString& query, const QString& idName);

// WithRowIdLast, and whether the program cannot tell that the key is new: a key
// of the order names a column the first column reads, or its name, in another
// spelling (OrderID or dbo.Orders.OrderID for "o.OrderID AS [ID]", a cast of
// it), which may be the same column (Msg 169) or another of that name.
struct RowIdOrder {
    QString text;
    bool unsure = false;
};
RowIdOrder ReadRowIdLast(const QString& query, const QString& idName);
// For a SQL Server, which refuses one column twice in an order: where the
// program cannot tell, the server decides (serverTakes: whether it compiles the
// text with the key added); a text it refuses falls back to the site's own order.
QString WithRowIdLast(const QString& query, const QString& idName,
                      const std::function<bool(const QString&)>& serverTakes);

// The query without an order of its own that chooses no rows: one with neither
// TOP (of a lone SELECT; after UNION, EXCEPT or INTERSECT the order is the whole
// query's), OFFSET, FETCH, LIMIT nor FOR XML. A count or an aggregate over the
// rows needs no order, and SQL Server refuses one beside an aggregate (Msg 8127)
// or inside a derived table (Msg 1033).
QString WithoutIdleOrder(const QString& query);

}  // namespace tsql
