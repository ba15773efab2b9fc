// The saved-searches menu beside the filter pane: the four commands, a
// separator, then the view's saved searches. Choosing a search loads its
// criteria and runs the list; Save, Save As, Edit and Delete go through the
// search name dialog and the view model. The current search's name shows over
// the filter rows, marked as changed while the rows are not the search's as it
// was chosen or saved.
//
// The window remembers which search is current by its row id as well as by the
// name in the filter pane: names can repeat (Save As accepts a search's own
// name), and the current search must stay that search, for Save, Edit, Delete
// and the last used search the window records when it closes.
//
// The menu lists the searches the user may see: those shared with all users and
// the user's own, another user's named with its owner. Save, Edit and Delete act
// only on a search the user may change (the creator's, or any for admin); another
// user's shared search can be used and saved under a new name.
//
// Other users share, rename and delete searches while the window is open: the
// menu reads them again each time it opens, and a command on a search that
// another user deleted, or made private, says which, writes nothing and leaves
// the pane's criteria as the unsaved search. A Save, rename or Delete over a
// search that another user (or this user in another window) saved since this
// window applied it writes nothing until the user, told who saved it and when,
// chooses (frmListSearchStore.cpp).
//
// Save As under the name of one of the user's own searches saves into that
// search (one name, one row): the name dialog shows its sharing, and the search
// keeps it unless the user changes the box.
#include "listwindow/frmList.h"

#include "base/AuUtilities.h"
#include "base/SqlLex.h"
#include "core/SessionValues.h"
#include "listwindow/frmListSearchName.h"
#include "platform/controls/FilterControl.h"
#include "platform/controls/MenuButton.h"
#include "platform/controls/eListView.h"
#include "viewmodel/ViewModelSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>

#include <algorithm>
#include <memory>

namespace {
struct MenuCommand {
    int index;
    const char* key;
    const char* caption;
};
const MenuCommand kMenuCommands[] = {
    {0, "SAVE", "&Save"}, {1, "SAVE_AS", "Save &As"}, {2, "EDIT", "&Edit"}, {3, "DELETE", "&Delete"}, {4, "SEP", "-"},
};

QString DisplayName(const QString& storedName)
{
    return QString(storedName).replace(QLatin1Char('~'), QLatin1Char('\''));
}

// Said of a search whose row another user deleted.
QString SearchDeletedMessage(const QString& storedName)
{
    return QStringLiteral("The search '") + DisplayName(storedName) +
           QStringLiteral("' no longer exists: another user deleted it.");
}

// Empties the menu and adds the four commands (with their access keys) and the separator.
void ListMenuCommands(FILTERLib::MenuButton* menu)
{
    menu->Clear();
    for (const MenuCommand& c : kMenuCommands)
        menu->AddItem(c.index, QString::fromLatin1(c.key), QString::fromLatin1(c.caption), true);
}

// The search name dialog of one command: unloaded when the command ends, however it ends.
class NameDialog {
public:
    NameDialog() : m_dialog(std::make_unique<frmListSearchName>()) { KeepAfterUnload(m_dialog.get()); }
    ~NameDialog()
    {
        if (IsFormLoaded(m_dialog.get())) {
            try {
                Unload(m_dialog.get());
            } catch (...) {
            }
        }
    }
    NameDialog(const NameDialog&) = delete;
    NameDialog& operator=(const NameDialog&) = delete;
    frmListSearchName* operator->() const { return m_dialog.get(); }
    frmListSearchName* get() const { return m_dialog.get(); }
    // Shows it modally; true when it was left with OK (still loaded).
    bool ShowModalOK() const
    {
        ShowModal(m_dialog.get());
        return IsFormLoaded(m_dialog.get());
    }

private:
    std::unique_ptr<frmListSearchName> m_dialog;
};
}  // namespace

void frmList::ConnectSearchMenu()
{
    connect(m_mbSearches, &FILTERLib::MenuButton::DropDown, this,
            [this] { RunHandler("mbSearches_DropDown", [this] { mbSearches_DropDown(); }); });
    connect(m_mbSearches, &FILTERLib::MenuButton::ItemClick, this, [this](const QString& key) {
        const QString chosen = key;
        RunHandler("mbSearches_ItemClick", [this, chosen] { mbSearches_ItemClick(chosen); });
    });
}

void frmList::EndCurrentSearch()
{
    m_pmFilter->SetText(QStringLiteral("QuickSearch"));
    m_bComplex = false;
    m_lCurrentSearchID = 0;
    m_lHiddenLastUsedID = 0;
}

void frmList::pmFilter_RowsEdited()
{
    // A complex search is its one text row: once that row is gone the pane no
    // longer shows the search, and Save, Edit or Delete must not act on it unseen.
    if (m_bComplex && !m_pmFilter->IsTextRow())
        EndCurrentSearch();
    ShowSearchName();
}

void frmList::MarkSearchUnchanged()
{
    // The conditions the pane writes for the search as it was loaded, chosen or saved.
    m_strSearchWhere = m_pmFilter->WhereText();
    m_strSearchInvalidValue = m_pmFilter->InvalidValue();
    ShowSearchName();
}

bool frmList::SearchChanged() const
{
    // A row whose value the pane refuses gives no condition, yet is a change.
    return m_pmFilter->WhereText() != m_strSearchWhere || m_pmFilter->InvalidValue() != m_strSearchInvalidValue;
}

void frmList::ShowSearchName()
{
    const QString name = m_pmFilter->Text();
    if (name.isEmpty() || name == QLatin1String("QuickSearch")) {
        m_lblSearchName->clear();
        m_lblSearchName->hide();
        return;
    }
    const QString shown = DisplayName(name);
    if (SearchChanged()) {
        m_lblSearchName->setText(QStringLiteral("Search: ") + shown + QStringLiteral(" (changed)"));
        m_lblSearchName->setToolTip(shown + QStringLiteral(" (changed since it was chosen or saved)"));
    } else {
        m_lblSearchName->setText(QStringLiteral("Search: ") + shown);
        m_lblSearchName->setToolTip(shown);
    }
    m_lblSearchName->show();
    m_lblSearchName->raise();
}

void frmList::PopulateSearchMenu(const QString& strName, bool bRefresh, int32_t lSearchID)
{
    ListMenuCommands(m_mbSearches);
    EnableSearchMenuItems();

    const CoLdUVFiltersRef searches = m_oView->Filters();
    bool found = false;
    for (int16_t i = 1; i <= searches->Count(); ++i) {
        const CoLDUVFilterRef search = searches->Item(Variant(int32_t(i)));
        const QString displayName = DisplayName(search->FilterName);
        // By row id the first match is the search; by name the last one wins.
        const bool chosen = lSearchID > 0 ? !found && search->ViewFilterID() == lSearchID
                                          : !strName.isEmpty() && displayName == strName;
        if (chosen) {
            found = true;
            // The criteria as stored, and the name as stored, so that the name
            // finds this search again.
            m_strFilter = search->FilterString;
            m_pmFilter->SetText(search->FilterName);
            m_strInitialFilter = m_strFilter;
            m_bComplex = search->Complex();
            m_lCurrentSearchID = search->ViewFilterID();
            m_oView->FilterApplied(i);
        }
    }
    ListSearchesInMenu();
    if (bRefresh)
        RefreshList(-1);
}

void frmList::ListSearchesInMenu()
{
    const CoLdUVFiltersRef searches = m_oView->Filters();
    for (int16_t i = 1; i <= searches->Count(); ++i) {
        const CoLDUVFilterRef search = searches->Item(Variant(int32_t(i)));
        // Names repeat across users: another user's search says whose it is, so
        // that it is clear which one Edit or Delete would change.
        QString caption = DisplayName(search->FilterName);
        if (!search->IsCreatedBy(m_oView->ViewUser))
            caption += QStringLiteral(" (") + TrimBlanks(search->CreatorID) + QLatin1Char(')');
        m_mbSearches->AddItem(i + 5, IDToListKey(i), caption);
    }
    if (const int16_t current = IsQuickSearch() ? 0 : GetCurrentSearchIndex(); current > 0)
        m_mbSearches->SetItemChecked(IDToListKey(current), true);
}

void frmList::RereadSearchMenu()
{
    m_oView->ReloadFilters();
    // The current search renamed by another user is named as stored.
    if (m_lCurrentSearchID > 0 && !IsQuickSearch()) {
        for (const CoLDUVFilterRef& search : *m_oView->Filters()) {
            if (search->ViewFilterID() == m_lCurrentSearchID && search->FilterName != m_pmFilter->Text()) {
                m_pmFilter->SetText(search->FilterName);
                ShowSearchName();
            }
        }
    }
    ListMenuCommands(m_mbSearches);
    EnableSearchMenuItems();
    ListSearchesInMenu();
}

bool frmList::SearchRowExists(int32_t lSearchID) const
{
    return m_oView->FilterExists(lSearchID);
}

QString frmList::SearchLostMessage(const QString& storedName, int32_t lSearchID) const
{
    QString madePrivateBy;
    switch (m_oView->AccessToFilter(lSearchID, &madePrivateBy)) {
    case CoLdUV::FilterAccess::Listed:
        return QString();
    case CoLdUV::FilterAccess::NotShared:
        // The row is still there: the user is told why it went, not that it is deleted.
        return QStringLiteral("The search '") + DisplayName(storedName) +
               QStringLiteral("' is no longer shared with you: ") + madePrivateBy +
               QStringLiteral(" made it private.");
    case CoLdUV::FilterAccess::Gone:
        break;
    }
    return SearchDeletedMessage(storedName);
}

QString frmList::CurrentSearchLostMessage() const
{
    if (IsQuickSearch() || m_lCurrentSearchID <= 0 || !m_oView)
        return QString();
    return SearchLostMessage(m_pmFilter->Text(), m_lCurrentSearchID);
}

void frmList::TellSearchLost(const QString& lostMessage, bool bWasCurrent)
{
    QString message = lostMessage;
    if (bWasCurrent) {
        message += QStringLiteral("\r\n\r\nIts criteria stay in the filter pane as an unsaved search; Save As keeps "
                                  "them under a name.");
        // The criteria stay as the pane shows them; no saved search is current,
        // and none is recorded as the last used one.
        m_pmFilter->SetText(QStringLiteral("QuickSearch"));
        m_lCurrentSearchID = 0;
        m_lHiddenLastUsedID = 0;
        ShowSearchName();
    }
    SetScreenMousePointer(vbDefault);
    MsgBox(message, vbExclamation, QStringLiteral("Attention Required"));
    RereadSearchMenu();
}

bool frmList::CurrentSearchGoneSaid()
{
    const QString lost = CurrentSearchLostMessage();
    if (lost.isEmpty())
        return false;
    TellSearchLost(lost, true);
    return true;
}

void frmList::EnableSearchMenuItems()
{
    // Without a saved search to act on (for example after Delete) the commands
    // are those of the unsaved search; another user's shared search can only be
    // saved under a new name.
    const int16_t index = IsQuickSearch() ? 0 : GetCurrentSearchIndex();
    // A current search that another user deleted keeps the commands it had, so
    // that the one chosen can say what became of it.
    const CoLdUVFiltersRef searches = m_oView->Filters();
    const bool gone = index == 0 && !IsQuickSearch() && m_lCurrentSearchID > 0 &&
                      std::none_of(searches->begin(), searches->end(), [this](const CoLDUVFilterRef& s) {
                          return s->ViewFilterID() == m_lCurrentSearchID;
                      });
    const bool quick = index == 0 && !gone;
    bool complex = m_bComplex;
    if (!gone) {
        m_bCurrentChangeable = !quick && MayChangeSearch(index);
        // A search stored complex (Edit may have made it so) is never saved over from rows.
        complex = complex || (index > 0 && searches->Item(Variant(int32_t(index)))->Complex());
    }
    const bool changeable = !quick && m_bCurrentChangeable;
    m_mbSearches->EnableItem(0, QStringLiteral("SAVE"), changeable && !complex);
    m_mbSearches->EnableItem(1, QStringLiteral("SAVE_AS"), !quick || m_pmFilter->CanSave());
    m_mbSearches->EnableItem(2, QStringLiteral("EDIT"), changeable);
    m_mbSearches->EnableItem(3, QStringLiteral("DELETE"), changeable);
}

bool frmList::MayChangeSearch(int16_t nIndex) const
{
    if (!m_oView || nIndex < 1)
        return false;
    return m_oView->Filters()->Item(Variant(int32_t(nIndex)))->MayBeChangedBy(m_oView->ViewUser);
}

void frmList::FindLastUsedSearch(QString& strName, int32_t& lSearchID)
{
    m_lHiddenLastUsedID = 0;
    const int32_t lastUsed = m_oView->LastUsedFilter;
    if (lastUsed <= 0)
        return;
    for (const CoLDUVFilterRef& search : *m_oView->Filters()) {
        if (search->ViewFilterID() != lastUsed)
            continue;
        // A search that no longer runs on the view opens as none. Its creator is told
        // once, and it stops being the last used one; anyone else opens the view as
        // if it had none, and leaves it for its creator to hear of.
        if (const QString problem = UnsearchableColumnsProblem(search->FilterString, search->FilterName);
            !problem.isEmpty()) {
            if (search->IsCreatedBy(m_oView->ViewUser)) {
                m_oView->ClearLastUsedFilter(lastUsed);
                SetScreenMousePointer(vbDefault);
                MsgBox(problem + QStringLiteral("\r\n\r\nThe list opens without it."), vbExclamation,
                       QStringLiteral("Attention Required"));
            } else {
                m_lHiddenLastUsedID = lastUsed;
            }
            return;
        }
        strName = search->FilterName;
        lSearchID = lastUsed;
        m_bComplex = search->Complex();
        return;
    }
    // Another user's private search: nothing of it comes to this user's pane, and
    // closing the window leaves it the view's last used one.
    m_lHiddenLastUsedID = lastUsed;
}

void frmList::SaveLastUsedSearch()
{
    int16_t position = GetCurrentSearchIndex();
    // A search another user deleted, or one that no longer runs on the view as it
    // is stored now, is never the view's last used one.
    if (position > 0) {
        const CoLDUVFilterRef search = m_oView->Filters()->Item(Variant(int32_t(position)));
        if (!SearchRowExists(search->ViewFilterID()) ||
            !UnsearchableColumnsProblem(search->FilterString, search->FilterName).isEmpty())
            position = 0;
    }
    if (position == 0 && m_lHiddenLastUsedID > 0 && m_lHiddenLastUsedID == m_oView->LastUsedFilter && IsQuickSearch() &&
        !SearchChanged())
        return;
    if (m_oView->LastUsedFilter > 0 || position > 0)
        m_oView->SaveLastUsedFilter(position);
}

bool frmList::IsQuickSearch() const { return m_pmFilter->Text() == QLatin1String("QuickSearch"); }

int16_t frmList::ChosenSearchIndex() const
{
    if (!m_oView || m_lCurrentSearchID <= 0)
        return 0;
    const CoLdUVFiltersRef searches = m_oView->Filters();
    const QString name = m_pmFilter->Text();
    for (int16_t i = 1; i <= searches->Count(); ++i) {
        const CoLDUVFilterRef search = searches->Item(Variant(int32_t(i)));
        if (search->ViewFilterID() == m_lCurrentSearchID)
            return search->FilterName == name ? i : 0;
    }
    return 0;
}

void frmList::mbSearches_DropDown()
{
    // The menu lists the searches as they are stored now.
    if (HasView() && !ViewIsGone())
        RereadSearchMenu();
}

void frmList::mbSearches_ItemClick(const QString& key)
{
    if (!HasView() || ViewIsGone())
        return;
    ShowMessageFrame(false);
    m_eListView->SetTabStop(true);
    m_strFilter = m_pmFilter->WhereText();
    if (key == QLatin1String("SAVE"))
        SaveSearch();
    else if (key == QLatin1String("SAVE_AS"))
        SaveSearchAs();
    else if (key == QLatin1String("EDIT"))
        EditSearch();
    else if (key == QLatin1String("DELETE"))
        DeleteSearch();
    else
        ApplySearch(key);
}

void frmList::ApplySearch(const QString& strKey)
{
    QString name;
    if (!strKey.isEmpty()) {
        const CoLDUVFilterRef search = m_oView->Filters()->Item(Variant(ListKeyToID(strKey)));
        // Deleted, or made private, by another user since the menu opened: not run
        // from the window's copy.
        if (const QString lost = SearchLostMessage(search->FilterName, search->ViewFilterID()); !lost.isEmpty()) {
            TellSearchLost(lost, false);
            return;
        }
        m_strFilter = search->FilterString;
        m_bComplex = search->Complex();
        name = search->FilterName;
        m_lCurrentSearchID = search->ViewFilterID();
        m_oView->FilterApplied(ListKeyToID(strKey));
    } else {
        m_strFilter.clear();
        m_lCurrentSearchID = 0;
    }
    m_lHiddenLastUsedID = 0;
    m_pmFilter->SetText(name);
    m_pmFilter->LoadFilter(m_strFilter, m_bComplex);
    MarkSearchUnchanged();
    RefreshList(-1);
    m_eListView->SelectRowByID(-1);
}

void frmList::RefreshAfterSearchCommand()
{
    RefreshList(-1);
    m_eListView->SelectRowByID(-1);
    PopulateSearchMenu(QString(), true);
}

void frmList::SaveSearch()
{
    if (CurrentSearchGoneSaid())
        return;
    const int16_t index = GetCurrentSearchIndex();
    if (!MayChangeSearch(index))
        return;
    const CoLDUVFilterRef search = m_oView->Filters()->Item(Variant(int32_t(index)));
    // A complex search is its own SQL text: rows never replace it.
    if (m_bComplex || search->Complex())
        return;
    if (SearchRefusedByView(m_strFilter, search->FilterName))
        return;
    const QString previous = search->FilterString;
    search->FilterString = m_strFilter;
    int32_t take = 0;
    CoLdUV::FilterWrite result;
    try {
        result = StoreSearch(index, true, DisplayName(m_pmFilter->Text()), take);
    } catch (...) {
        search->FilterString = previous;
        throw;
    }
    if (result != CoLdUV::FilterWrite::Written) {
        search->FilterString = previous;
        if (result == CoLdUV::FilterWrite::Gone)
            TellSearchLost(SearchDeletedMessage(search->FilterName), true);
        else if (take > 0)
            TakeStoredSearch(take);
        return;
    }
    MarkSearchUnchanged();
    RefreshAfterSearchCommand();
}

void frmList::SaveSearchAs()
{
    const int16_t index = GetCurrentSearchIndex();
    NameDialog dialog;
    dialog->Init(m_pmFilter->Text(), m_strFilter, m_oView, QStringLiteral("Save Search As"), false, index, 1,
                 ListFrom());
    dialog->SetCaption(QStringLiteral("New Search"));
    if (!dialog.ShowModalOK())
        return;

    const QString name = dialog->txtName()->text();
    const bool complex = dialog->chkComplex()->isChecked();
    // A search the view would refuse to run is not stored either.
    if (SearchRefusedByView(complex ? dialog->FilterString() : m_strFilter, name))
        return;
    const CoLdUVFiltersRef searches = m_oView->Filters();
    const CoLDUVFilterRef search = searches->Create();
    search->FilterName = name;
    search->SetComplex(complex);
    const QString filter = complex ? dialog->FilterString() : m_strFilter;
    search->FilterString = filter;
    search->CreatorID = m_oView->ViewUser;
    search->bShared = dialog->chkShare()->isChecked();

    // The user chose to save over another save of the row this goes into (one
    // stored under the name since the dialog looked, say): that row keeps its
    // sharing as stored now, unless the user changed the box.
    const bool shareChanged = dialog->ShareChanged();
    const auto keepSharing = [this, search, shareChanged](const CoLdUV::NewerFilter& newer) {
        bool shared = false;
        if (!shareChanged && m_oView->AccessToFilter(newer.viewFilterID, nullptr, &shared) != CoLdUV::FilterAccess::Gone)
            search->bShared = shared;
    };

    searches->Add(search);
    const int16_t position = searches->Count();
    int32_t take = 0;
    CoLdUV::FilterWrite result;
    try {
        result = StoreSearch(position, true, DisplayName(name), take, false, keepSharing);
    } catch (...) {
        // A search that was not stored is not listed.
        searches->Remove(Variant(int32_t(position)));
        throw;
    }
    if (result != CoLdUV::FilterWrite::Written) {
        searches->Remove(Variant(int32_t(position)));
        if (take > 0)
            TakeStoredSearch(take);
        return;
    }
    m_strFilter = filter;
    if (complex)
        m_pmFilter->LoadFilter(m_strFilter, true);
    m_bComplex = complex;
    m_pmFilter->SetText(name);
    m_lCurrentSearchID = search->ViewFilterID();
    m_lHiddenLastUsedID = 0;
    MarkSearchUnchanged();
    RefreshAfterSearchCommand();
}

void frmList::EditSearch()
{
    if (CurrentSearchGoneSaid())
        return;
    const int16_t index = GetCurrentSearchIndex();
    if (!MayChangeSearch(index))
        return;
    const CoLDUVFilterRef search = m_oView->Filters()->Item(Variant(int32_t(index)));
    NameDialog dialog;
    dialog->Init(m_pmFilter->Text(), m_strFilter, m_oView, QStringLiteral("Edit Search"), search->bShared, index, 4,
                 ListFrom());
    dialog->txtName()->setText(m_pmFilter->Text());
    dialog->SetCaption(QStringLiteral("Edit Search"));
    if (!dialog.ShowModalOK())
        return;

    const QString storedName = QString(dialog->txtName()->text()).replace(QLatin1Char('\''), QLatin1Char('~'));
    if (SearchRefusedByView(dialog->FilterString(), storedName))
        return;
    const CoLDUVFilter previous = *search;
    const QString previousFilter = m_strFilter;
    search->FilterName = storedName;
    search->FilterString = dialog->FilterString();
    m_strFilter = search->FilterString;
    search->bShared = dialog->chkShare()->isChecked();
    search->SetComplex(dialog->Complex());
    int32_t take = 0;
    CoLdUV::FilterWrite result;
    try {
        result = StoreSearch(index, false, DisplayName(previous.FilterName), take);
    } catch (...) {
        *search = previous;
        m_strFilter = previousFilter;
        throw;
    }
    if (result != CoLdUV::FilterWrite::Written) {
        *search = previous;
        m_strFilter = previousFilter;
        if (result == CoLdUV::FilterWrite::Gone)
            TellSearchLost(SearchDeletedMessage(previous.FilterName), true);
        else if (take > 0)
            TakeStoredSearch(take);
        return;
    }
    // The name as stored, as choosing the search from the menu gives it, so that
    // the edited search stays the current one; and its kind as stored, so that the
    // window treats it as it treats a search of that kind chosen from the menu.
    m_pmFilter->SetText(storedName);
    m_bComplex = dialog->Complex();
    m_pmFilter->LoadFilter(m_strFilter, m_bComplex);
    MarkSearchUnchanged();
    RefreshAfterSearchCommand();
}

void frmList::DeleteSearch()
{
    if (CurrentSearchGoneSaid())
        return;
    const int16_t index = GetCurrentSearchIndex();
    if (!MayChangeSearch(index))
        return;
    const QString prompt = QStringLiteral("Are you sure you would like to delete the following search?\r\n\r\n  -  ") +
                           m_pmFilter->Text() + QStringLiteral("\r\n");
    if (MsgBox(prompt, vbExclamation + vbYesNo, QStringLiteral("Attention Required")) == vbNo)
        return;
    int32_t take = 0;
    const QString storedName = m_pmFilter->Text();
    const CoLdUV::FilterWrite result = StoreSearch(index, false, DisplayName(storedName), take, true);
    if (result != CoLdUV::FilterWrite::Written) {
        if (result == CoLdUV::FilterWrite::Gone)
            TellSearchLost(SearchDeletedMessage(storedName), true);
        else if (take > 0)
            TakeStoredSearch(take);
        return;
    }
    // The pane no longer names the deleted search, and no search of the same name
    // is taken for it.
    m_pmFilter->SetText(QStringLiteral("QuickSearch"));
    m_bComplex = false;
    m_lCurrentSearchID = kDeletedSearch;
    m_strFilter.clear();
    m_eListView->ClearRows();
    m_pmFilter->ClearRows();
    ClearStatistics();
    SetButtonsEnabled(false);
    // No list ran: the window asks for criteria rather than report an empty result.
    ShowNonRefreshedListMessage();
    PopulateSearchMenu(QString(), false);
    m_eListView->SetTabStop(false);
}

QString frmList::UnsearchableColumnsProblem(const QString& filter) const
{
    return UnsearchableColumnsProblem(filter, IsQuickSearch() ? QString() : m_pmFilter->Text());
}

QString frmList::UnsearchableColumnsProblem(const QString& filter, const QString& storedName) const
{
    if (filter.isEmpty() || !m_oView)
        return QString();
    // A column token outside texts and comments that no filter column of the view
    // answers: the view's owner took the column off its filters since the search
    // was saved, or since this window read the view. Left in, the database would be
    // handed the braces, or the window would run what the view no longer offers.
    QStringList tokens;
    for (const SqlLexToken& t : SqlLex(filter))
        if (t.kind == SqlLexKind::ColumnToken && !tokens.contains(SqlLexText(filter, t)))
            tokens << SqlLexText(filter, t);
    if (tokens.isEmpty())
        return QString();
    // The filters as stored now, not as this window read them.
    const CoLdUVColumnsRef filters = m_oView->StoredFilterColumns();
    const CoLdUVColumnsRef columns = m_oView->Columns();
    QStringList names;
    for (const QString& token : tokens) {
        const auto answers = [&token](const CoLdUVColumnRef& column) {
            return !column->ColumnName.trimmed().isEmpty() && token == MakeColumnToken(Variant(column->ColumnName));
        };
        if (std::any_of(filters->begin(), filters->end(), answers))
            continue;
        // Named as the view shows the column, when it still has it.
        const auto column = std::find_if(columns->begin(), columns->end(), answers);
        const QString shown = column != columns->end() ? (*column)->DisplayName : token.mid(1, token.size() - 2);
        if (!names.contains(shown))
            names << shown;
    }
    if (names.isEmpty())
        return QString();
    const QString search = storedName.isEmpty() || storedName == QLatin1String("QuickSearch")
                               ? QStringLiteral("The search")
                               : QStringLiteral("The search '") + DisplayName(storedName) + QLatin1Char('\'');
    const QString quoted = QLatin1Char('\'') + names.join(QStringLiteral("', '")) + QLatin1Char('\'');
    return search + (names.size() == 1 ? QStringLiteral(" uses the column ") : QStringLiteral(" uses the columns ")) +
           quoted + QStringLiteral(", which this view no longer searches by.\r\n\r\nRemove ") +
           (names.size() == 1 ? QStringLiteral("that condition") : QStringLiteral("those conditions")) +
           QStringLiteral(" from the search, or ask the view's owner to make ") +
           (names.size() == 1 ? QStringLiteral("the column a filter") : QStringLiteral("the columns filters")) +
           QStringLiteral(" again.");
}

bool frmList::SearchRefusedByView(const QString& filter, const QString& storedName)
{
    const QString problem = UnsearchableColumnsProblem(filter, storedName);
    if (problem.isEmpty())
        return false;
    SetScreenMousePointer(vbDefault);
    MsgBox(problem, vbExclamation, QStringLiteral("Attention Required"));
    return true;
}
