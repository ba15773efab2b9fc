// A saved search stored or deleted over another save of it. The view model
// writes nothing over a save of the search by another user (or by this user in
// another window) since this window applied it; the window tells the user who
// saved it and when, and the user saves over it, takes that version into the
// pane, or goes back. Nothing is written before the choice.

#include "listwindow/frmList.h"

#include "base/AuUtilities.h"
#include "listwindow/frmListSearchName.h"
#include "platform/controls/ColumnFormat.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString frmList::SearchChangedMessage(const QString& shownName, const CoLdUV::NewerFilter& newer, bool bDelete)
{
    const QString who = newer.version.updatorID.isEmpty() ? QStringLiteral("another user") : newer.version.updatorID;
    const QString when = FormatColumnValue(Variant(newer.version.lastUpdate), ColumnKind::DateTime);
    const QString whose = newer.version.updatorID.isEmpty() ? QStringLiteral("the other user") : newer.version.updatorID;
    QString message = QStringLiteral("The search '") + shownName + QStringLiteral("' was saved by ") + who +
                      (when.isEmpty() ? QString() : QStringLiteral(" at ") + when) +
                      (newer.applied ? QStringLiteral(", after you chose it here.")
                                     : QStringLiteral(", after you chose its name here.")) +
                      kCrLf + kCrLf;
    if (bDelete)
        return message + QStringLiteral("Do you want to delete it all the same?") + kCrLf + kCrLf +
               QStringLiteral("Yes: delete it; what ") + whose + QStringLiteral(" saved is lost.") + kCrLf +
               QStringLiteral("No: keep it and show the search as ") + whose + QStringLiteral(" saved it.") + kCrLf +
               QStringLiteral("Cancel: go back; nothing is deleted.");
    return message + QStringLiteral("Do you want to save your changes over it?") + kCrLf + kCrLf +
           QStringLiteral("Yes: save your changes; what ") + whose + QStringLiteral(" saved is replaced.") + kCrLf +
           QStringLiteral("No: discard your changes and show the search as ") + whose + QStringLiteral(" saved it.") +
           kCrLf + QStringLiteral("Cancel: go back to your changes; nothing is saved.");
}

CoLdUV::FilterWrite frmList::StoreSearch(int16_t nIndex, bool bUpdateFilterColumns, const QString& shownName,
                                         int32_t& takeSearchID, bool bDelete,
                                         const std::function<void(const CoLdUV::NewerFilter&)>& beforeWritingOver)
{
    takeSearchID = 0;
    for (;;) {
        const CoLdUV::FilterWrite result =
            bDelete ? m_oView->DeleteFilter(nIndex) : m_oView->StoreFilter(nIndex, bUpdateFilterColumns);
        if (result == CoLdUV::FilterWrite::NameInUse) {
            SetScreenMousePointer(vbDefault);
            MsgBox(QString::fromLatin1(frmListSearchName::kNameInUseMessage), vbExclamation);
        }
        if (result != CoLdUV::FilterWrite::ChangedElsewhere)
            return result;
        const CoLdUV::NewerFilter newer = *m_oView->NewerStoredFilter();
        SetScreenMousePointer(vbDefault);
        // Cancel by default: Enter alone neither replaces another user's work nor drops the user's own.
        const int answer = MsgBox(SearchChangedMessage(shownName, newer, bDelete),
                                  vbYesNoCancel | vbExclamation | vbDefaultButton3, QStringLiteral("Attention Required"));
        if (answer == vbYes) {
            // Checked again: a save later than the one just told is told in turn.
            if (beforeWritingOver)
                beforeWritingOver(newer);
            m_oView->AcceptNewerStoredFilter();
            continue;
        }
        if (answer == vbNo)
            takeSearchID = newer.viewFilterID;
        return result;
    }
}

void frmList::TakeStoredSearch(int32_t lSearchID)
{
    RereadSearchMenu();
    const CoLdUVFiltersRef searches = m_oView->Filters();
    for (int16_t i = 1; i <= searches->Count(); ++i) {
        if (searches->Item(Variant(int32_t(i)))->ViewFilterID() == lSearchID) {
            ApplySearch(IDToListKey(i));
            return;
        }
    }
}
