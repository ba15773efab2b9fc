#pragma once
// The row version of a view (LdViews) and of a saved search (LdViewFilters): a
// number the database itself raises on every write of the row, by this program,
// an older one, a site's script or any SQL tool alike. A save of a view or a search
// checks it, so that no write of another goes unnoticed, whatever that write
// recorded in UpdatorID and LastUpdate (which still say who saved and when). A
// view's row counts as written when anything but its last used search changes:
// closing a list window records that, and must not look like a save of the view.
//
// Also the release of the company database's tables and procedures, which the
// logon compares with the one the program needs (kCompanyRelease).

#include <QString>
#include <QStringList>

struct sqlite3;

namespace erpdb {

// The release of the company database's tables and procedures that this program
// needs: 2 since views and searches carry a row version and searches are written
// through Ld_LockViewFilterForSave. A company without a recorded release is of
// release 1.
inline constexpr int kCompanyRelease = 2;
// The table that records it: one row, ReleaseID 1.
inline constexpr const char* kCompanyReleaseTable = "LdCompanyRelease";

// The table of the release with its row, as a new company file has them.
QString CompanyReleaseSql();

// The columns of LdViews whose change is a write of the view.
QStringList ViewDefinitionColumns();

// The embedded server's triggers that raise the row versions.
QString RowVersionTriggersSql();

// Gives a company file of an earlier schema (its rows, triggers and procedures
// as they are) the row versions and the release record; nothing for a file that
// has them or holds no views (the system database). Runs inside the caller's
// transaction; raises AppError when a statement fails.
void BringRowVersionsInLine(sqlite3* db);

}  // namespace erpdb
