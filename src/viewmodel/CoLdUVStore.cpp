// Writing a view definition, and the per-user master values.

#include "viewmodel/CoLdUV.h"

#include "core/AuLibrary.h"
#include "core/SessionValues.h"
#include "platform/forms/FormsRuntime.h"
#include "viewmodel/GetView.h"
#include "viewmodel/ViewModelSupport.h"

#include <utility>
#include <vector>

using namespace viewmodel;

namespace {

const QString kStoreTransaction = QStringLiteral("CoLdUV.Store");
const QString kAttentionRequired = QStringLiteral("Attention Required");
const QString kTooManyColumns = QStringLiteral(
    "Too many columns and/or filters have been selected.  You must remove some in order for this view to function.");

const QString kNoName = QStringLiteral("The view cannot be saved without a name.");

QString SqlViewApplication(int32_t id)
{
    return SQLNumber(EmptyToNull(Variant(id)));
}

}  // namespace

// The ids the store may change: the view's and those its children learn from
// their inserts. A store that is not committed puts them back, so that the
// object never names rows that were rolled back.
struct CoLdUV::RowIds {
    int32_t viewID = 0;
    std::vector<std::pair<CoLdUVColumnRef, int32_t>> columns;
    std::vector<std::pair<CoLdUVAssocViewRef, int32_t>> links;
    std::vector<std::pair<CoLDUVFilterRef, int32_t>> filters;
};

CoLdUV::RowIds CoLdUV::takeRowIds() const
{
    RowIds ids;
    ids.viewID = m_viewID;
    if (m_columns)
        for (const auto& c : *m_columns)
            ids.columns.emplace_back(c, c->m_viewColumnID);
    if (m_assocViews)
        for (const auto& l : *m_assocViews)
            ids.links.emplace_back(l, l->m_viewRelationshipID);
    if (m_filters)
        for (const auto& f : *m_filters)
            ids.filters.emplace_back(f, f->m_viewFilterID);
    return ids;
}

void CoLdUV::restoreRowIds(const RowIds& ids)
{
    m_viewID = ids.viewID;
    for (const auto& [c, id] : ids.columns)
        c->m_viewColumnID = id;
    for (const auto& [l, id] : ids.links)
        l->m_viewRelationshipID = id;
    for (const auto& [f, id] : ids.filters)
        f->m_viewFilterID = id;
}

QString CoLdUV::insertViewSql() const
{
    return JoinLines({
        QStringLiteral("INSERT INTO LdViews (ViewName, DisplayName, Description, BaseID , Custom, Shared, SQLViewApplicationID, CreateSQLView, CreatorID, UpdatorID, CreateDate, LastUpdate ) "),
        QStringLiteral("SELECT ViewName = ") + QuoteSQLString(ViewName) + QStringLiteral(","),
        QStringLiteral("DisplayName = ") + QuoteSQLString(DisplayName) + QStringLiteral(","),
        QStringLiteral("Description = ") + QuoteSQLString(Description) + QStringLiteral(","),
        // A 32-bit id: bases above 32767 are as storable as any other.
        QStringLiteral("BaseID = ") + QString::number(BaseID) + QStringLiteral(","),
        QStringLiteral("Custom = ") + SqlBool(Custom) + QStringLiteral(","),
        QStringLiteral("Shared = ") + SqlBool(bShared) + QStringLiteral(","),
        QStringLiteral("SQLViewApplicationID = ") + SqlViewApplication(SQLViewApplicationID) + QStringLiteral(","),
        QStringLiteral("CreateSQLView = ") + SqlBool(CreateSQLView) + QStringLiteral(","),
        QStringLiteral("CreatorID = ") + QuoteSQLString(ViewUser) + QStringLiteral(","),
        QStringLiteral("UpdatorID = ") + QuoteSQLString(ViewUser) + QStringLiteral(","),
        QStringLiteral("CreateDate = GETDATE(),"),
        QStringLiteral("LastUpdate = GETDATE()"),
    });
}

// A standard view keeps its header; who saved it and when still change, so that
// another editor open on it learns of the save.
QString CoLdUV::stampViewSql() const
{
    return JoinLines({
        QStringLiteral("UPDATE LdViews SET "),
        QStringLiteral("UpdatorID = ") + QuoteSQLString(ViewUser) + QStringLiteral(","),
        QStringLiteral("LastUpdate = GETDATE()"),
        QStringLiteral("WHERE ViewID = ") + QString::number(m_viewID),
    });
}

QString CoLdUV::updateViewSql() const
{
    return JoinLines({
        QStringLiteral("UPDATE LdViews SET "),
        QStringLiteral("ViewName = ") + QuoteSQLString(ViewName) + QStringLiteral(","),
        QStringLiteral("DisplayName = ") + QuoteSQLString(DisplayName) + QStringLiteral(","),
        QStringLiteral("Description = ") + QuoteSQLString(Description) + QStringLiteral(","),
        QStringLiteral("Shared = ") + SqlBool(bShared) + QStringLiteral(","),
        QStringLiteral("SQLViewApplicationID = ") + SqlViewApplication(SQLViewApplicationID) + QStringLiteral(","),
        QStringLiteral("CreateSQLView = ") + SqlBool(CreateSQLView) + QStringLiteral(","),
        QStringLiteral("UpdatorID = ") + QuoteSQLString(ViewUser) + QStringLiteral(","),
        QStringLiteral("LastUpdate = GETDATE()"),
        QStringLiteral("WHERE ViewID = ") + QString::number(m_viewID),
    });
}

// The loaded children, each in its own transaction. A child that fails raises,
// which ends the whole store.
void CoLdUV::storeChildren(bool bAsNewView)
{
    BrandleDatabase& dbi = DBI();
    if (m_columns)
        for (const auto& column : *m_columns)
            column->Store(m_viewID, bAsNewView);
    // Links are written as loaded, with the UseMe choices the caller made.
    if (m_assocViews)
        for (const auto& link : *m_assocViews)
            link->Store(m_viewID, bAsNewView);
    if (m_columnFunctions) {
        if (!bAsNewView)
            dbi.Execute(QStringLiteral("DELETE FROM LdViewColumnFunctions WHERE ViewID = ") + QString::number(m_viewID));
        for (const auto& function : *m_columnFunctions)
            function->Store(m_viewID);
    }
    if (m_filters && bAsNewView)
        for (const auto& filter : *m_filters)
            filter->Store(m_viewID, bAsNewView);
}

std::optional<CoLdUV::Version> CoLdUV::lockStoredVersion(BrandleDatabase& dbi) const
{
    BrandleRecordsetPtr rs;
    std::optional<Version> version;
    if (dbi.OpenRecordset(QStringLiteral("EXEC Ld_LockViewForSave ") + QString::number(m_viewID), rs, 0, 1))
        version = StoredVersionOf(rs);
    dbi.CloseRecordset(rs);
    return version;
}

void CoLdUV::AcceptNewerStoredVersion()
{
    if (m_newerVersion)
        m_version = *m_newerVersion;
    m_newerVersion.reset();
}

// Has the database rebuild the view's SQL; False when it reports the statement too long.
bool CoLdUV::updateSqlStatements(BrandleDatabase& dbi)
{
    auto command = std::make_shared<BrandleCommand>();
    command->Init(QStringLiteral("Ld_UpdateSQLStmts"), 3);
    command->AddParameter(QStringLiteral("@v_iViewID"), adInteger, adParamInput, 0, Variant(m_viewID), -1, -1);
    command->AddParameter(QStringLiteral("@r_sSQLStmt"), adVarChar, adParamOutput, 8000, Variant(QString()), -1, -1);
    command->AddParameter(QStringLiteral("@r_bStmtTooLong"), adInteger, adParamOutput, 0, Variant(int32_t(0)), -1, -1);
    BrandleRecordsetPtr rs;
    dbi.OpenCommandRecordset(*command, rs);
    const Variant tooLong = command->ParameterValue(QStringLiteral("@r_bStmtTooLong"));
    if (rs)
        dbi.CloseRecordset(rs);
    return tooLong.isNull() || !tooLong.toBool();
}

bool CoLdUV::Store(bool bAsNewView)
{
    // A view without a name is no view: a definition that was never loaded (its
    // row gone before it was read) must not become a nameless row.
    if ((bAsNewView || m_viewID == 0) && (TrimBlanks(ViewName).isEmpty() || TrimBlanks(DisplayName).isEmpty())) {
        MsgBox(kNoName, vbExclamation, kAttentionRequired);
        return false;
    }
    m_newerVersion.reset();
    BrandleDatabase& dbi = DBI();
    int32_t flag = 0;
    // On the embedded server the transaction begins by taking the write lock.
    dbi.BeginTrans(kStoreTransaction, flag);
    const RowIds before = takeRowIds();
    try {
        if (bAsNewView)
            m_viewID = 0;
        if (m_viewID == 0) {
            m_viewID = InsertReturningID(dbi, insertViewSql());
            dbi.Execute(QStringLiteral("INSERT INTO LdMyViews (ViewID, UserID, IsMyView) VALUES (") + QString::number(m_viewID)
                        + QStringLiteral(", ") + QuoteSQLString(ViewUser) + QStringLiteral(",1)"));
        } else {
            // Before anything is written, and holding the row against another save
            // of the view: the view is still there, and no save was committed since
            // this definition was read (the user decides about one that was).
            const std::optional<Version> stored = lockStoredVersion(dbi);
            if (!stored) {
                RollBackQuietly(dbi, kStoreTransaction);
                restoreRowIds(before);
                MsgBox(ViewGoneMessage(DisplayName) + QStringLiteral("\r\n\r\nYour changes were not saved."),
                       vbExclamation, kAttentionRequired);
                return false;
            }
            if (*stored != m_version) {
                RollBackQuietly(dbi, kStoreTransaction);
                restoreRowIds(before);
                m_newerVersion = stored;
                return false;
            }
            dbi.Execute(Custom ? updateViewSql() : stampViewSql());
        }
        storeChildren(bAsNewView);
        if (!updateSqlStatements(dbi)) {
            // Rolled back before the message, so that no write lock is held while it shows.
            RollBackQuietly(dbi, kStoreTransaction);
            restoreRowIds(before);
            MsgBox(kTooManyColumns, vbExclamation, kAttentionRequired);
            return false;
        }
        // This object's next save is checked against what this one wrote; and so is
        // the next store of each search copied under a new view.
        const Version written = lockStoredVersion(dbi).value_or(Version{});
        std::vector<std::pair<CoLDUVFilterRef, Version>> copiedSearches;
        if (m_filters && bAsNewView) {
            for (const auto& filter : *m_filters)
                for (const LockedFilterRow& row : lockFilterRows(dbi, *filter))
                    if (row.viewFilterID == filter->ViewFilterID())
                        copiedSearches.emplace_back(filter, row.version);
        }
        flag = 0;
        dbi.CommitTrans(kStoreTransaction, flag);
        m_version = written;
        if (bAsNewView)
            m_appliedFilters.clear();  // rows of the view copied from
        for (const auto& [filter, version] : copiedSearches)
            filter->m_version = version;
        return true;
    } catch (...) {
        const AppError error = ToAppError(std::current_exception());
        RollBackQuietly(dbi, kStoreTransaction);
        restoreRowIds(before);
        MsgBox(error.description(), vbExclamation, kAttentionRequired);
        return false;
    }
}

QString CoLdUV::GetMasterValue(const QString& strMasterName)
{
    BrandleDatabase& dbi = DBI();
    const QString from = QStringLiteral("LdMaster m INNER JOIN LdMasterUsers mu ON m.MasterID = mu.MasterID");
    const QString where = QStringLiteral("mu.MasterUser = ") + QuoteSQLString(ViewUser) + QStringLiteral(" AND m.MasterName = ")
                          + QuoteSQLString(strMasterName);
    if (dbi.DLookup(QStringLiteral("COUNT(*)"), from, where).toInt32() == 0)
        dbi.Execute(QStringLiteral("INSERT INTO LdMasterUsers (MasterID, MasterUser, MasterValue) SELECT MasterID, MasterUser = ")
                    + QuoteSQLString(ViewUser) + QStringLiteral(", MasterValue FROM LdMaster WHERE MasterName = ")
                    + QuoteSQLString(strMasterName));
    return dbi.DLookup(QStringLiteral("mu.MasterValue"), from, where).toString();
}
