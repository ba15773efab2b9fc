#pragma once
// Text compared without regard to case in every alphabet, as SQL Server's
// case-insensitive collations compare it: each character by its Unicode case
// folding ("MÜNCHEN" and "München", "МОСКВА" and "москва", "ΑΘΉΝΑ" and "αθήνα"
// are equal), one character for one. On UTF-8 text as SQLite hands it over;
// ASCII goes by a quick path of its own, so that a comparison of plain
// English texts costs what a comparison of ASCII letters alone did.
//
// Without Qt: the same file is built into the SQLite extension that gives other
// SQLite tools (the sqlite3 shell) the program's order.

#include <cstdint>

struct sqlite3;

// The order of two texts after folding (negative, 0, positive); texts that
// differ in case only are equal. The order of texts without capitals outside
// ASCII is that of their bytes after ASCII letters are lowered.
int CompareFoldedUtf8(const unsigned char* a, int lengthA, const unsigned char* b, int lengthB);

// Whether text matches a LIKE pattern after folding: "%" any run of
// characters, "_" one character, escape (0: none) makes the next character of
// the pattern stand for itself. A pattern that ends in the escape matches nothing.
bool LikeFoldedUtf8(const unsigned char* pattern, int patternLength, const unsigned char* text, int textLength,
                    char32_t escape);

// The next character of UTF-8 text at *at (before end), *at moved past it; a
// byte that starts no character stands for itself (as 0xDC00 + the byte).
char32_t NextUtf8Character(const unsigned char*& at, const unsigned char* end);

// A character's simple case folding.
char32_t FoldCase(char32_t c);

// The collation the schema declares for the keys and names it compares: the
// folded order, trailing blanks ignored (SQL Server's "="). Under a name of its
// own, not SQLite's NOCASE (ASCII only): a tool without it refuses to use an
// index ordered by it rather than misplacing rows.
inline constexpr char kCaseBlindCollation[] = "QUILLON_NOCASE";

// Registers on a connection the collation kCaseBlindCollation and like() with 2
// and 3 arguments (LIKE ... [ESCAPE ...]) that fold as above; SQLite's result code.
int RegisterCaseBlindText(sqlite3* db);
