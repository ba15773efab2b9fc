// The statements of an older file's tables and indexes given the program's
// collation: only a COLLATE NOCASE changes, never a text, a name or a comment.

#include "db/CollationMigration.h"

#include <gtest/gtest.h>

namespace {

TEST(CollationMigration, OnlyTheCollationOfAStatementIsRenamed)
{
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"CREATE TABLE T (A TEXT NOT NULL COLLATE NOCASE PRIMARY KEY, B TEXT collate nocase)",
         "CREATE TABLE T (A TEXT NOT NULL COLLATE QUILLON_NOCASE PRIMARY KEY, B TEXT collate QUILLON_NOCASE)"},
        {"CREATE TABLE T (A TEXT COLLATE\n  /* the key */ \"NOCASE\" UNIQUE)",
         "CREATE TABLE T (A TEXT COLLATE\n  /* the key */ QUILLON_NOCASE UNIQUE)"},
        {"CREATE INDEX I ON T (A COLLATE [NoCase], B)", "CREATE INDEX I ON T (A COLLATE QUILLON_NOCASE, B)"},
        // texts, names and comments that only read so, other collations, a column named so
        {"CREATE TABLE T (A TEXT DEFAULT 'COLLATE NOCASE' CHECK (A <> 'x'), \"COLLATE NOCASE\" INT, -- COLLATE NOCASE\n"
         "B TEXT COLLATE BINARY, NOCASE TEXT COLLATE RTRIM)",
         nullptr},
        {"CREATE TABLE T (A TEXT COLLATE QUILLON_NOCASE)", nullptr},
    };
    for (const Case& c : cases) {
        const QString before = QString::fromUtf8(c.before);
        EXPECT_EQ(erpdb::WithCaseBlindCollation(before), c.after ? QString::fromUtf8(c.after) : before) << c.before;
    }
}

}  // namespace
