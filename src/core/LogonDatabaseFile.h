#pragma once
// What a logon does to a database file of the embedded server before its
// connection opens it: a file of an earlier release has its indexes rebuilt
// for this one (once, and on a large company for seconds) on a thread of its
// own, while the window's thread shows a note with the progress and keeps
// painting and answering the window system; then the key tables the logon
// relies on are checked, so that a file another tool damaged is named with its
// repair rather than its users going missing.

#include <QString>

// The note's object name.
inline constexpr const char* kDatabaseFileUpdateNoteName = "frmDatabaseFileUpdate";

// Raises AppError (kDatabaseErrorNumber) "Database '<database>' cannot be
// opened: ..." for a file that cannot be brought up to date (read-only, two
// keys that only now are one) or whose key tables do not agree with their
// indexes. Nothing for a database that is not a file of the embedded server.
void PrepareDatabaseFileForLogon(const QString& server, const QString& database);
