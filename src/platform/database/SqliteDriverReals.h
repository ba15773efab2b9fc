#pragma once
// The real numbers of a statement run through the SQLite ODBC driver, in all
// their digits. The driver hands every value over as SQLite's text of it, and
// SQLite writes a real number in 15 significant digits: 0.1 + 0.2 arrives as
// 0.3, and a filter on the value read finds no row that holds it. While the
// statement runs, the rows SQLite makes on the connection under the driver are
// watched (SQLITE_TRACE_ROW) and their real numbers kept; a real read through
// the driver then takes the kept value of its row and column, where SQLite's
// 15-digit text of that value is what the driver gave.

#include "base/Variant.h"

#include <cstddef>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDriverReals {
public:
    SqliteDriverReals() = default;
    ~SqliteDriverReals();
    SqliteDriverReals(SqliteDriverReals&& other) noexcept;
    SqliteDriverReals& operator=(SqliteDriverReals&& other) noexcept;
    SqliteDriverReals(const SqliteDriverReals&) = delete;
    SqliteDriverReals& operator=(const SqliteDriverReals&) = delete;

    // Keeps the real numbers of the rows SQLite makes on db from now on,
    // forgetting those kept before (nothing for a null db: no SQLite driver).
    void watch(sqlite3* db);
    // Stops watching; what was kept stays.
    void stop();
    // Gives the row-th row (from 0) of a result read through the driver the
    // kept real numbers of that row. Only the one statement whose rows have as
    // many columns counts; with none, or several, the row stays as read.
    void restore(size_t row, std::vector<Variant>& values) const;

private:
    struct Source {
        sqlite3_stmt* statement = nullptr;
        int columns = 0;
        std::vector<std::vector<std::pair<int, double>>> rows;  // per row: (column, value) of its reals
    };
    static int OnRow(unsigned type, void* self, void* statement, void* unused);
    const Source* sourceOf(size_t columns) const;

    sqlite3* m_db = nullptr;
    std::vector<Source> m_sources;
};
