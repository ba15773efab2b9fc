#pragma once
// What a SQLite connection says of its tables' columns, for the translator's
// begins-with ranges (BeginsWithRange.h): a column is case-blind when it has
// text affinity and its declared collation, on this very connection, orders
// texts as CompareFoldedUtf8 does. That is asked of the connection once per
// collation name, by comparing sample texts of several alphabets through it:
// a file opened without the embedded server (the SQLite ODBC driver on a bare
// file) has SQLite's own NOCASE, which folds ASCII letters only, and a range
// under it would lose rows the LIKE finds.
// Used on the connection's own thread, between its statements, as the
// connection is.

#include "platform/database/SqlTranslator.h"

#include <QByteArray>
#include <map>

struct sqlite3;

class SqliteCaseBlindColumns final : public CaseBlindColumns {
public:
    explicit SqliteCaseBlindColumns(sqlite3* db) : m_db(db) {}

    Column Lookup(const QString& schema, const QString& table, const QString& column) override;

private:
    bool ordersCaseBlind(const QByteArray& collation);

    sqlite3* m_db;
    std::map<QByteArray, bool> m_collations;  // by upper-case name
};
