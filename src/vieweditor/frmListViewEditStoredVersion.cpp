// The view editor's store of a customized view over the stored one. Another save
// of the view committed since the editor opened it (by another user, or by the same
// user in another window or program) is not written over silently: the user is
// told who saved it and when, and takes that version (the editor shows it) or saves
// over it knowingly. Nothing is written before the choice.

#include "vieweditor/frmListViewEdit.h"

#include "platform/controls/ColumnFormat.h"

#include <QLabel>

namespace {

const QString kAttention = QStringLiteral("Attention Required");
const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString frmListViewEdit::NewerVersionMessage(const CoLdUV::Version& newer) const
{
    const QString name = m_lblViewDisplayName->text().trimmed();
    const QString who = newer.updatorID.isEmpty() ? QStringLiteral("another user") : newer.updatorID;
    const QString when = FormatColumnValue(Variant(newer.lastUpdate), ColumnKind::DateTime);
    const QString whose = newer.updatorID.isEmpty() ? QStringLiteral("the other user") : newer.updatorID;
    return (name.isEmpty() ? QStringLiteral("This view") : QStringLiteral("The view '") + name + QLatin1Char('\'')) +
           QStringLiteral(" was saved by ") + who + (when.isEmpty() ? QString() : QStringLiteral(" at ") + when) +
           QStringLiteral(", after you opened it here.") + kCrLf + kCrLf +
           QStringLiteral("Do you want to save your changes over it?") + kCrLf + kCrLf +
           QStringLiteral("Yes: save your changes; what ") + whose + QStringLiteral(" saved is replaced.") + kCrLf +
           QStringLiteral("No: discard your changes and show the view as ") + whose + QStringLiteral(" saved it.") +
           kCrLf + QStringLiteral("Cancel: go back to your changes; nothing is saved.");
}

bool frmListViewEdit::StoreEditedView()
{
    CoLdUV& view = *m_oView;
    for (;;) {
        if (view.Store(false))
            return true;
        const std::optional<CoLdUV::Version> newer = view.NewerStoredVersion();
        if (!newer)
            return false;  // refused or failed, and told by the store
        SetScreenMousePointer(vbDefault);
        // Cancel by default: Enter alone neither replaces another user's work nor drops the user's own.
        const int answer =
            MsgBox(NewerVersionMessage(*newer), vbYesNoCancel | vbExclamation | vbDefaultButton3, kAttention);
        if (answer == vbYes) {
            // Checked again: a save later than the one just told is told in turn.
            view.AcceptNewerStoredVersion();
            SetScreenMousePointer(vbHourglass);
            continue;
        }
        if (answer == vbNo)
            TakeStoredVersion();
        return false;
    }
}

void frmListViewEdit::TakeStoredVersion()
{
    // Loads the view as stored now into the header and the lists; a view deleted
    // meanwhile is told and the editor closes, as when it opens.
    Edit(m_oView->ViewID());
    m_bSQLNameChanged = false;
}
