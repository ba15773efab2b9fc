#pragma once
// A company file made into one the previous release left: its text columns
// COLLATE NOCASE, its indexes in SQLite's order, schema version 1.

#include <gtest/gtest.h>
#include <sqlite3.h>

inline void ExecOnFile(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

inline void MakePreviousReleaseFile(sqlite3* db)
{
    for (const char* sql : {"PRAGMA writable_schema = ON",
                            "UPDATE sqlite_schema SET sql = replace(sql, 'COLLATE QUILLON_NOCASE', 'COLLATE NOCASE') "
                            "WHERE type IN ('table', 'index')",
                            "PRAGMA writable_schema = RESET", "REINDEX NOCASE", "PRAGMA user_version = 1"})
        ExecOnFile(db, sql);
}
