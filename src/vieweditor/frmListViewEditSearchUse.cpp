// The view editor's OK before it takes filter columns off a view: other users'
// private searches are not in the editor's lists (it sees the shared searches and
// the user's own, which the searches check refuses), yet a search of theirs that
// names a removed column no longer runs. The editing user learns how many there
// are and decides; their names and conditions stay their owners'.

#include "vieweditor/frmListViewEdit.h"

#include "base/AuUtilities.h"
#include "base/ColumnNames.h"
#include "base/SqlText.h"
#include "core/CoQuillonSystemEngine.h"
#include "core/SessionValues.h"

#include <QSet>

#include <algorithm>

bool frmListViewEdit::ConfirmRemovedFilterColumns()
{
    // Only a customized view keeps the searches of others; a new view has none.
    if (m_nMode != 4 || SavingAsNewView() || !m_oView || m_oView->ViewID() <= 0)
        return true;
    BrandleDatabase& dbi = SessionEngine().DBI();
    const QString viewId = QString::number(m_oView->ViewID());

    // The columns that are filters as the view is stored and no longer are in the editor.
    QSet<int32_t> stored;
    BrandleRecordsetPtr rs;
    if (dbi.OpenRecordset(QStringLiteral("SELECT BaseColumnID FROM LdViewColumns WHERE ViewID = ") + viewId +
                              QStringLiteral(" AND Filterable <> 0"),
                          rs))
        for (; rs->HasRecord(); rs->MoveNext())
            stored.insert(rs->Item(0).toInt32());
    dbi.CloseRecordset(rs);
    QStringList removedColumns;
    QStringList removedNames;
    for (const CoLdUVColumnRef& c : *m_oView->Columns()) {
        if (c->Filterable || !stored.contains(c->ColumnID) || c->ColumnName.trimmed().isEmpty())
            continue;
        removedColumns << c->ColumnName;
        removedNames << c->DisplayName;
    }
    if (removedColumns.isEmpty())
        return true;

    // Other users' private searches of the view that name one of them outside texts and comments.
    int searches = 0;
    if (dbi.OpenRecordset(QStringLiteral("SELECT FilterString FROM LdViewFilters WHERE ViewID = ") + viewId +
                              QStringLiteral(" AND Shared = 0 AND LOWER(RTRIM(CreatorID)) <> ") +
                              QuoteSQLString(TrimBlanks(GetCurrentUserID()).toLower()),
                          rs)) {
        for (; rs->HasRecord(); rs->MoveNext()) {
            const QString text = rs->Item(0).toString();
            if (std::any_of(removedColumns.begin(), removedColumns.end(),
                            [&text](const QString& column) { return SearchUsesColumn(text, column); }))
                ++searches;
        }
    }
    dbi.CloseRecordset(rs);
    if (searches == 0)
        return true;
    const QString crlf = QStringLiteral("\r\n");
    const QString message =
        (searches == 1 ? QStringLiteral("1 private search of another user uses")
                       : QString::number(searches) + QStringLiteral(" private searches of other users use")) +
        QStringLiteral(" the filter column(s) you are removing:") + crlf + crlf + QStringLiteral("   - ") +
        removedNames.join(crlf + QStringLiteral("   - ")) + crlf + crlf +
        QStringLiteral("Those searches will not run until the column is a filter again; their owners are told which "
                       "column when they choose them.") +
        crlf + crlf + QStringLiteral("Do you want to save the view?");
    return MsgBox(message, vbExclamation + vbYesNo, QStringLiteral("Attention Required")) == vbYes;
}
