// The per-view operations on saved searches: store, delete, the last used one.
//
// A search may be shared, and the same user may hold it in two windows: a store or
// delete first reads the stored versions inside its write transaction (holding the
// rows against another write until it ends), and writes nothing over a save that
// came since this window applied the search; the caller asks the user. One name
// of one creator has one row: a new search whose name is stored meanwhile goes
// into that row, as a save over it.

#include "viewmodel/CoLdUV.h"

#include "core/AuLibrary.h"
#include "core/SessionValues.h"
#include "viewmodel/ViewModelSupport.h"

using namespace viewmodel;

namespace {

// Each operation passes the same name to BeginTrans, CommitTrans and RollBackQuietly.
const QString kStoreFilterTransaction = QStringLiteral("CoLdUV.StoreFilter");
const QString kDeleteFilterTransaction = QStringLiteral("CoLdUV.DeleteFilter");

// The saved-search operations work on the searches the caller has already read.
const CoLdUVFiltersRef& RequireFilters(const CoLdUVFiltersRef& filters)
{
    if (!filters)
        RaiseError(vberr::ObjectNotSet);
    return filters;
}

}  // namespace

// Runs the locking procedure with the search's id, the view id, the trimmed creator and the name.
// It returns each row it reads, with id, name and stored version. It must run inside the write
// transaction. The result is empty when the procedure opens nothing, and the recordset is closed
// either way.
std::vector<CoLdUV::LockedFilterRow> CoLdUV::lockFilterRows(BrandleDatabase& dbi, const CoLDUVFilter& filter) const
{
    BrandleRecordsetPtr rs;
    std::vector<LockedFilterRow> rows;
    if (dbi.OpenRecordset(QStringLiteral("EXEC Ld_LockViewFilterForSave ") + QString::number(filter.ViewFilterID()) +
                              QStringLiteral(",") + QString::number(m_viewID) + QStringLiteral(",") +
                              QuoteSQLString(TrimBlanks(filter.CreatorID)) + QStringLiteral(",") +
                              QuoteSQLString(filter.FilterName),
                          rs, 0, 1)) {
        for (; rs->HasRecord(); rs->MoveNext())
        {
            LockedFilterRow row;
            row.viewFilterID = rs->Item(QStringLiteral("ViewFilterID")).toInt32();
            // A NULL name becomes an empty string.
            row.filterName = NullToEmpty(rs->Item(QStringLiteral("FilterName"))).toString();
            row.version = StoredVersionOf(rs);
            rows.push_back(row);
        }
    }
    dbi.CloseRecordset(rs);
    return rows;
}

// A version recorded for this window, when the search was applied or a newer one was accepted,
// takes precedence over the version loaded with the search.
CoLdUV::Version CoLdUV::expectedFilterVersion(const CoLDUVFilter& filter) const
{
    const auto applied = m_appliedFilters.find(filter.ViewFilterID());
    return applied != m_appliedFilters.end() ? applied->second : filter.LoadedVersion();
}

// Index is the collection's own index. A search with no stored row (id 0 or less) has nothing to
// compare against, so it is not recorded.
void CoLdUV::FilterApplied(int16_t Index)
{
    const CoLDUVFilterRef filter = RequireFilters(m_filters)->Item(Variant(Index));
    if (filter->ViewFilterID() > 0)
        m_appliedFilters[filter->ViewFilterID()] = filter->LoadedVersion();
}

// After a ChangedElsewhere result, the newer version becomes the expected one, so the next store
// or delete writes over it. It is cleared either way, so a second call does nothing.
void CoLdUV::AcceptNewerStoredFilter()
{
    if (m_newerFilter)
        m_appliedFilters[m_newerFilter->viewFilterID] = m_newerFilter->version;
    m_newerFilter.reset();
}

bool CoLdUV::FilterExists(int32_t lViewFilterID) const
{
    return DBI()
               .DLookup(QStringLiteral("COUNT(*)"), QStringLiteral("LdViewFilters"),
                        QStringLiteral("ViewFilterID = ") + QString::number(lViewFilterID))
               .toInt32() > 0;
}

// The result is Gone unless the query opens, and then the output pointers are left untouched. The
// creator is compared with ViewUser trimmed and without regard to case. madePrivateBy gets the
// updator, or the creator when the updator is blank.
CoLdUV::FilterAccess CoLdUV::AccessToFilter(int32_t lViewFilterID, QString* madePrivateBy, bool* shared) const
{
    BrandleDatabase& dbi = DBI();
    BrandleRecordsetPtr rs;
    FilterAccess access = FilterAccess::Gone;
    if (dbi.OpenRecordset(QStringLiteral("SELECT Shared, CreatorID, UpdatorID FROM LdViewFilters WHERE ViewFilterID = ") +
                              QString::number(lViewFilterID),
                          rs)) {
        const QString creator = TrimBlanks(NullToEmpty(rs->Item(QStringLiteral("CreatorID"))).toString());
        const bool own = creator.compare(TrimBlanks(ViewUser), Qt::CaseInsensitive) == 0;
        const bool isShared = rs->Item(QStringLiteral("Shared")).toBool();
        access = isShared || own ? FilterAccess::Listed : FilterAccess::NotShared;
        if (shared)
            *shared = isShared;
        if (madePrivateBy) {
            const QString updator = TrimBlanks(NullToEmpty(rs->Item(QStringLiteral("UpdatorID"))).toString());
            *madePrivateBy = updator.isEmpty() ? creator : updator;
        }
    }
    dbi.CloseRecordset(rs);
    return access;
}

CoLdUV::FilterWrite CoLdUV::StoreFilter(int16_t Index, bool UpdateFilterColumns)
{
    const CoLDUVFilterRef filter = RequireFilters(m_filters)->Item(Variant(Index));
    // Cleared first, so that only a conflict found by this call is reported.
    m_newerFilter.reset();
    BrandleDatabase& dbi = DBI();
    int32_t flag = 0;
    // On the embedded server the transaction begins by taking the write lock.
    dbi.BeginTrans(kStoreFilterTransaction, flag);
    // 0 means the search has never been stored. The value is kept so that a failure can put back
    // any id taken below.
    const int32_t idBefore = filter->m_viewFilterID;
    try {
        const std::vector<LockedFilterRow> rows = lockFilterRows(dbi, *filter);
        const LockedFilterRow* own = nullptr;
        const LockedFilterRow* sameName = nullptr;  // the lowest id: rows are in id order
        for (const LockedFilterRow& row : rows) {
            // The row with the search's own id is "own". Any other row counts as a same-name row,
            // and only the first one is kept.
            if (idBefore > 0 && row.viewFilterID == idBefore)
                own = &row;
            else if (!sameName)
                sameName = &row;
        }
        // Rolls back and records the newer row for the caller. applied tells whether this window
        // had applied that row at some version.
        auto changedElsewhere = [&](const LockedFilterRow& row, bool applied) {
            RollBackQuietly(dbi, kStoreFilterTransaction);
            m_newerFilter = NewerFilter{row.viewFilterID, row.filterName, row.version, applied};
            return FilterWrite::ChangedElsewhere;
        };
        // The checks run in this order: a vanished row gives Gone, then a version mismatch gives
        // ChangedElsewhere, and only then does a second row of the same name give NameInUse.
        if (idBefore > 0) {
            if (!own) {
                RollBackQuietly(dbi, kStoreFilterTransaction);
                return FilterWrite::Gone;
            }
            if (own->version != expectedFilterVersion(*filter))
                return changedElsewhere(*own, true);
            if (sameName) {
                RollBackQuietly(dbi, kStoreFilterTransaction);
                return FilterWrite::NameInUse;
            }
        } else if (sameName) {
            // Its creator stored a search of this name: this one is written into its
            // row, and only over the version this window applied.
            const auto applied = m_appliedFilters.find(sameName->viewFilterID);
            // A same-name row the window never applied gives ChangedElsewhere with applied false.
            // If the window applied it at version A and the row now holds version B, the result is
            // ChangedElsewhere with applied true.
            if (applied == m_appliedFilters.end() || applied->second != sameName->version)
                return changedElsewhere(*sameName, applied != m_appliedFilters.end());
            // Taking the row's id makes the Store below write into that row.
            filter->m_viewFilterID = sameName->viewFilterID;
        }
        filter->Store(m_viewID, false, ViewUser);
        const QString id = QString::number(filter->ViewFilterID());
        if (UpdateFilterColumns) {
            // The search's column list is rebuilt from scratch: one row for each view column whose
            // token appears in FilterString, matched case-sensitively.
            dbi.Execute(QStringLiteral("DELETE FROM LdViewFilterColumns WHERE ViewFilterID = ") + id);
            const QString filterString = filter->FilterString;
            for (const auto& column : *Columns()) {
                if (filterString.contains(MakeColumnToken(Variant(column->ColumnName)), Qt::CaseSensitive))
                    dbi.Execute(QStringLiteral("INSERT INTO LdViewFilterColumns(ViewFilterID, BaseColumnID) VALUES (") +
                                id + QStringLiteral(",") + QString::number(column->ColumnID) + QStringLiteral(")"));
            }
        }
        // This window's next write of the search is checked against what this one wrote.
        Version written;
        // The row is read again after the write to learn its new version. If the row is not found,
        // written stays a default Version.
        for (const LockedFilterRow& row : lockFilterRows(dbi, *filter))
            if (row.viewFilterID == filter->ViewFilterID())
                written = row.version;
        flag = 0;
        dbi.CommitTrans(kStoreFilterTransaction, flag);
        // The in-memory versions change only after the commit succeeds.
        filter->m_version = written;
        m_appliedFilters[filter->ViewFilterID()] = written;
        // A stale copy of the row that a new search went into is no longer listed.
        if (idBefore == 0) {
            // The walk runs backwards over the 1-based indexes, so a removal never shifts a
            // position still to be visited.
            for (int16_t i = m_filters->Count(); i >= 1; --i) {
                const CoLDUVFilterRef other = m_filters->Item(Variant(i));
                if (other != filter && other->ViewFilterID() == filter->ViewFilterID())
                    m_filters->Remove(Variant(i));
            }
        }
        return FilterWrite::Written;
    } catch (...) {
        RollBackQuietly(dbi, kStoreFilterTransaction);
        filter->m_viewFilterID = idBefore;
        throw;
    }
}

void CoLdUV::SaveLastUsedFilter(int16_t Index)
{
    // Index 0 writes NULL, which clears the view's last used search.
    const QString value = Index == 0 ? QStringLiteral("NULL")
                                     : QString::number(RequireFilters(m_filters)->Item(Variant(Index))->ViewFilterID());
    DBI().Execute(QStringLiteral("UPDATE LdViews SET LastUsedFilter = ") + value + QStringLiteral(" WHERE ViewID = ")
                  + QString::number(m_viewID));
}

void CoLdUV::ClearLastUsedFilter(int32_t lViewFilterID)
{
    // The row is cleared only if it still names this search. The member is zeroed regardless.
    DBI().Execute(QStringLiteral("UPDATE LdViews SET LastUsedFilter = NULL WHERE ViewID = ") + QString::number(m_viewID)
                  + QStringLiteral(" AND LastUsedFilter = ") + QString::number(lViewFilterID));
    LastUsedFilter = 0;
}

// Unlike StoreFilter, a delete checks only the search's own row and its version, never the name.
CoLdUV::FilterWrite CoLdUV::DeleteFilter(int16_t Index)
{
    const CoLdUVFiltersRef& filters = RequireFilters(m_filters);
    const CoLDUVFilterRef filter = filters->Item(Variant(Index));
    m_newerFilter.reset();
    BrandleDatabase& dbi = DBI();
    int32_t flag = 0;
    dbi.BeginTrans(kDeleteFilterTransaction, flag);
    try {
        const LockedFilterRow* own = nullptr;
        const std::vector<LockedFilterRow> rows = lockFilterRows(dbi, *filter);
        for (const LockedFilterRow& row : rows)
            if (row.viewFilterID == filter->ViewFilterID())
                own = &row;
        if (!own) {
            RollBackQuietly(dbi, kDeleteFilterTransaction);
            return FilterWrite::Gone;
        }
        if (own->version != expectedFilterVersion(*filter)) {
            RollBackQuietly(dbi, kDeleteFilterTransaction);
            m_newerFilter = NewerFilter{own->viewFilterID, own->filterName, own->version, true};
            return FilterWrite::ChangedElsewhere;
        }
        const QString id = StrNumber(filter->ViewFilterID());
        // Both deletes are sent as one Execute, with the column rows removed before the search
        // row.
        dbi.Execute(QStringLiteral("DELETE FROM LdViewFilterColumns WHERE ViewFilterID = ") + id +
                    QStringLiteral("\r\n\r\n") + QStringLiteral("DELETE FROM LdViewFilters WHERE ViewFilterID = ") + id);
        flag = 0;
        dbi.CommitTrans(kDeleteFilterTransaction, flag);
    } catch (...) {
        RollBackQuietly(dbi, kDeleteFilterTransaction);
        throw;
    }
    // These local changes are made only after the commit, so a Gone or ChangedElsewhere result, or
    // an exception, leaves the list as it was.
    m_appliedFilters.erase(filter->ViewFilterID());
    filters->Remove(Variant(Index));
    return FilterWrite::Written;
}
