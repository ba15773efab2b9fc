#include "platform/database/SqliteCaseBlindColumns.h"

#include "base/CaseFold.h"

#include <sqlite3.h>

namespace {

// Texts whose order tells the case-blind collation from SQLite's BINARY and
// NOCASE and from a fold of some alphabets only: capitals and small letters of
// several alphabets, characters that fold to ASCII (the Kelvin sign, the long s),
// a fold that goes far down (Cherokee), the characters around the ASCII letters,
// and the last character.
const char* const kSamples[] = {
    "a",        "A",         "ab",      "B",          "z",          "Z",          "@",
    "[",        "_",         "{",       "k",          "\u212A",     "s",          "\u017F",
    "\u00C4",   "\u00E4",    "\u00DF",  "\u1E9E",     "M\u00DCNCHEN", "m\u00FCnchen",
    "\u041C\u041E\u0421\u041A\u0412\u0410", "\u043C\u043E\u0441\u043A\u0432\u0430",
    "\u0391\u0398\u0389\u039D\u0391",       "\u03B1\u03B8\u03AE\u03BD\u03B1",
    "\u13A0",   "\uAB70",    "\u13A1",  "\U0010FFFF", "a\U0010FFFF"};

bool TextAffinity(const char* declared)
{
    // SQLite's rules of affinity: INT first, then CHAR, CLOB or TEXT
    const QByteArray type = QByteArray(declared ? declared : "").toUpper();
    return !type.contains("INT") && (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"));
}

}  // namespace

CaseBlindColumns::Column SqliteCaseBlindColumns::Lookup(const QString& schema, const QString& table,
                                                        const QString& column)
{
    const QByteArray schemaName = schema.toUtf8();
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    const char* inSchema = schema.isEmpty() ? nullptr : schemaName.constData();
    // a view, or no such table: nothing is known of its columns
    if (sqlite3_table_column_metadata(m_db, inSchema, tableName.constData(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
        return Column::Other;
    const char* declared = nullptr;
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(m_db, inSchema, tableName.constData(), columnName.constData(), &declared,
                                      &collation, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Column::Missing;
    if (!TextAffinity(declared) || !collation)
        return Column::Other;
    return ordersCaseBlind(QByteArray(collation).toUpper()) ? Column::CaseBlind : Column::Other;
}

bool SqliteCaseBlindColumns::ordersCaseBlind(const QByteArray& collation)
{
    const auto known = m_collations.find(collation);
    if (known != m_collations.end())
        return known->second;
    QByteArray quoted = collation;
    quoted.replace('"', "\"\"");
    const QByteArray sql = "SELECT ?1 < ?2 COLLATE \"" + quoted + "\", ?1 = ?2 COLLATE \"" + quoted + "\"";
    sqlite3_stmt* st = nullptr;
    bool same = sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK &&
                st != nullptr;
    for (const char* a : kSamples) {
        for (const char* b : kSamples) {
            if (!same)
                break;
            const int lengthA = static_cast<int>(qstrlen(a));
            const int lengthB = static_cast<int>(qstrlen(b));
            const int expected = CompareFoldedUtf8(reinterpret_cast<const unsigned char*>(a), lengthA,
                                                   reinterpret_cast<const unsigned char*>(b), lengthB);
            sqlite3_bind_text(st, 1, a, lengthA, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, b, lengthB, SQLITE_STATIC);
            same = sqlite3_step(st) == SQLITE_ROW && (sqlite3_column_int(st, 0) != 0) == (expected < 0) &&
                   (sqlite3_column_int(st, 1) != 0) == (expected == 0);
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
    m_collations[collation] = same;
    return same;
}
