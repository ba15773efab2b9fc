#pragma once
// One view definition: the view's row of LdViews with its columns, column
// functions, linked views and saved searches, each loaded on first use in the
// form the open mode asks for (0 list window, 1 new view based on this one,
// 4 customize), and written back by Store in one named transaction.

#include "base/Variant.h"
#include "platform/database/BrandleDatabase.h"
#include "viewmodel/CoLdUVAssocViews.h"
#include "viewmodel/CoLdUVColumns.h"
#include "viewmodel/CoLdUVFilters.h"
#include "viewmodel/StoredVersion.h"
#include "viewmodel/coLdUVColumnFunctions.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class CoLdUV : public VObject {
public:
    // Which save of the view's row a definition was read from.
    using Version = StoredVersion;

    // What a store or delete of a saved search did. Only Written wrote anything.
    enum class FilterWrite {
        Written,
        Gone,              // the search's row was deleted meanwhile
        ChangedElsewhere,  // another save of it came since this window applied it: NewerStoredFilter
        NameInUse,         // a rename to the name another search of its creator now has
    };
    // The search that a store or delete gave ChangedElsewhere for: its row, its name
    // as stored, who saved it and when, and whether this window had applied it (a
    // Save As meets a search of the same name that another window stored meanwhile).
    struct NewerFilter {
        int32_t viewFilterID = 0;
        QString filterName;
        Version version;
        bool applied = false;
    };

    QString ViewName;                  // the view's unique SQL name
    QString DisplayName;
    QString Description;
    int32_t BaseID = 0;
    bool Custom = false;               // made by a user; only these have their row rewritten
    bool bShared = false;
    QString SQLSelect;
    QString SQLFrom;
    QString SQLFromEx;                 // extended FROM clause
    QString ColumnString;
    QString ViewUser;                  // the user the view was loaded for, trimmed
    int32_t BaseViewID = 0;
    QString CreatedBy;
    int32_t LastUsedFilter = 0;        // ViewFilterID of the search last used; 0 = none
    bool AutoPopulate = false;
    QString SQLViewName;
    bool CreateSQLView = false;
    int32_t SQLViewApplicationID = 0;  // 0 = none (stored as NULL)
    bool UpdateViewInstancing = false;

    int32_t ViewID() const { return m_viewID; }
    int16_t OpenMode() const { return m_openMode; }
    // The version of the row this object was loaded with, or last stored.
    const Version& LoadedVersion() const { return m_version; }
    // Set when the last Store wrote nothing because another save of the view was
    // committed since this object read it: who saved it and when. Store shows no
    // message for it; the caller asks the user.
    const std::optional<Version>& NewerStoredVersion() const { return m_newerVersion; }
    // The user chose to save over that newer version: the next Store writes over
    // it (and is stopped again only by a save later than it).
    void AcceptNewerStoredVersion();

    CoLdUVColumnsRef Columns();
    coLdUVColumnFunctionsRef ColumnFunctions();
    void ReloadColumnFunctions();
    void ReloadAssocViews();
    CoLdUVAssocViewsRef AssocViews();
    void ReloadFilters();
    CoLdUVFiltersRef Filters();
    // The view's filter columns as they are stored now, read afresh (one call): the
    // view's owner may have changed them since this definition was read. The
    // definition's own columns stay as they are.
    CoLdUVColumnsRef StoredFilterColumns() const;

    // Writes the whole view, as a new view or over the stored one, then has the
    // database rebuild its SQL. True when everything was committed; on any
    // failure nothing is committed, the message is shown and the result is False.
    // Refused with its message, nothing written: a row to insert without a name
    // or SQL name, and a stored view whose row has been deleted meanwhile.
    // Refused without a message, nothing written: a stored view saved by another
    // program since it was read (NewerStoredVersion). The save holds the view's
    // row locked against another save of it from its first statement to its end.
    bool Store(bool bAsNewView);
    // The current user's value of a master setting, copying the default on first read.
    QString GetMasterValue(const QString& strMasterName);
    // Saved searches at 1-based positions of the loaded Filters.
    // The window now shows the search as it was loaded: its later store or delete
    // is checked against that version, whatever reloads of Filters come between.
    void FilterApplied(int16_t Index);
    // Stores the search, each store in one write transaction that first reads and
    // holds the stored versions of the search and of its creator's searches of the
    // same name: nothing is written over a save of it that came since this window
    // applied it (or loaded it, when it never applied it), nor for a search whose
    // row is gone. A new search whose name its creator's stored search already has
    // is written into that row, so that one name has one row: as a save over it.
    // Every write records the user and the time.
    FilterWrite StoreFilter(int16_t Index, bool UpdateFilterColumns);
    void SaveLastUsedFilter(int16_t Index);  // 0 = none
    // Records no last used search while the view's last used one is still the search
    // with that row id (another user's later choice stays); LastUsedFilter becomes 0.
    void ClearLastUsedFilter(int32_t lViewFilterID);
    // Deletes the search and its column rows in one write transaction, checked as
    // StoreFilter checks; removed from Filters only when deleted.
    FilterWrite DeleteFilter(int16_t Index);
    // Whether the search's row is still stored.
    bool FilterExists(int32_t lViewFilterID) const;
    // Whether this view's user may still use a stored search: its row is shared, or
    // the user's own, as the searches are listed (Listed); another user's that is no
    // longer shared (NotShared; madePrivateBy: who last saved it); or deleted (Gone).
    // shared: whether the row, while there, is shared with all users.
    enum class FilterAccess { Listed, NotShared, Gone };
    FilterAccess AccessToFilter(int32_t lViewFilterID, QString* madePrivateBy = nullptr, bool* shared = nullptr) const;
    // Set when the last StoreFilter or DeleteFilter gave ChangedElsewhere.
    const std::optional<NewerFilter>& NewerStoredFilter() const { return m_newerFilter; }
    // The user chose to write over that search: the next store or delete is
    // checked against it (and is stopped again only by a save later than it).
    void AcceptNewerStoredFilter();

    // For GetView only: reads the current row of "EXEC Ld_GetView".
    void LoadFromRecordset(const BrandleRecordsetPtr& rs, int16_t openMode);

private:
    bool editorMode() const { return m_openMode == 1 || m_openMode == 4; }
    void loadColumns();
    void loadColumnFunctions();
    void loadAssocViews();
    void loadFilters();
    QString insertViewSql() const;
    QString updateViewSql() const;
    QString stampViewSql() const;
    void storeChildren(bool bAsNewView);
    bool updateSqlStatements(BrandleDatabase& dbi);
    // The stored version of the view's row, locked against another save of the
    // view until the store's transaction ends; none when the row is gone.
    std::optional<Version> lockStoredVersion(BrandleDatabase& dbi) const;
    struct LockedFilterRow {
        int32_t viewFilterID = 0;
        QString filterName;
        Version version;
    };
    // The stored search's row and its creator's rows of that name, held against
    // another write until the caller's transaction ends.
    std::vector<LockedFilterRow> lockFilterRows(BrandleDatabase& dbi, const CoLDUVFilter& filter) const;
    // What the store or delete of filter checks its stored row against.
    Version expectedFilterVersion(const CoLDUVFilter& filter) const;

    struct RowIds;
    RowIds takeRowIds() const;
    void restoreRowIds(const RowIds& ids);

    int32_t m_viewID = 0;
    int16_t m_openMode = 0;
    Version m_version;
    std::optional<Version> m_newerVersion;
    std::map<int32_t, Version> m_appliedFilters;  // by ViewFilterID
    std::optional<NewerFilter> m_newerFilter;
    CoLdUVColumnsRef m_columns;
    coLdUVColumnFunctionsRef m_columnFunctions;
    CoLdUVAssocViewsRef m_assocViews;
    CoLdUVFiltersRef m_filters;
};
using CoLdUVRef = std::shared_ptr<CoLdUV>;
