/*
 * Keeps, per traced statement, the exact real numbers of each row SQLite produces, then lets rows
 * read through the driver take them back. OnRow collects them while watching; restore picks the
 * one statement with a matching column count. Because the trace callback holds this object's
 * address, stop must run before it is destroyed or moved.
 */
#include "platform/database/SqliteDriverReals.h"

#include <sqlite3.h>

namespace {

// The value SQLite's own text of a real number reads back as: what the driver gives.
double AsSqliteWritesIt(double value)
{
    char* text = sqlite3_mprintf("%!.15g", value);
    // If the allocation fails, the value itself is returned, so restore compares the read value
    // with the exact one.
    const double read = text ? QByteArray(text).toDouble() : value;
    sqlite3_free(text);
    return read;
}

}  // namespace

SqliteDriverReals::~SqliteDriverReals() { stop(); }

SqliteDriverReals::SqliteDriverReals(SqliteDriverReals&& other) noexcept { *this = std::move(other); }

SqliteDriverReals& SqliteDriverReals::operator=(SqliteDriverReals&& other) noexcept
{
    if (this != &other) {
        stop();
        // The other object's trace was registered with its own address, so it is detached here;
        // the moved-to object is left unwatched.
        other.stop();
        m_sources = std::move(other.m_sources);
    }
    return *this;
}

void SqliteDriverReals::watch(sqlite3* db)
{
    stop();
    m_sources.clear();
    if (!db)
        return;
    m_db = db;
    sqlite3_trace_v2(db, SQLITE_TRACE_ROW, &SqliteDriverReals::OnRow, this);
}

void SqliteDriverReals::stop()
{
    if (m_db)
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    m_db = nullptr;
}

int SqliteDriverReals::OnRow(unsigned type, void* self, void* statement, void*)
{
    if (type != SQLITE_TRACE_ROW)
        return 0;
    auto* reals = static_cast<SqliteDriverReals*>(self);
    auto* st = static_cast<sqlite3_stmt*>(statement);
    Source* source = nullptr;
    // A statement is known by its pointer, so running the same one again adds to its earlier rows.
    for (Source& s : reals->m_sources)
        if (s.statement == st)
            source = &s;
    if (!source) {
        reals->m_sources.push_back(Source{st, sqlite3_column_count(st), {}});
        source = &reals->m_sources.back();
    }
    std::vector<std::pair<int, double>> row;
    for (int c = 0; c < source->columns; ++c)
        if (sqlite3_column_type(st, c) == SQLITE_FLOAT)
            row.emplace_back(c, sqlite3_column_double(st, c));
    // Rows with no reals are still pushed, so the index of a row here stays equal to its row
    // number.
    source->rows.push_back(std::move(row));
    return 0;
}

const SqliteDriverReals::Source* SqliteDriverReals::sourceOf(size_t columns) const
{
    const Source* found = nullptr;
    for (const Source& s : m_sources) {
        if (static_cast<size_t>(s.columns) != columns)
            continue;
        if (found)
            return nullptr;
        found = &s;
    }
    return found;
}

void SqliteDriverReals::restore(size_t row, std::vector<Variant>& values) const
{
    const Source* source = sourceOf(values.size());
    if (!source || row >= source->rows.size())
        return;
    for (const auto& [column, value] : source->rows[row]) {
        Variant& read = values[static_cast<size_t>(column)];
        // For example, a kept 0.30000000000000004 prints as 0.3. If the driver read 0.3, the exact
        // value replaces it; any other value is left as read.
        if (read.type() == VarType::Double && read.toDouble() == AsSqliteWritesIt(value))
            read = Variant(value);
    }
}
