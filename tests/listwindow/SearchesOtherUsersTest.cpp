// Saved searches while other users change them: jdoe works in Orders while
// admin, on another desktop of the same company (the test's own connection),
// shares, renames and deletes searches and takes a column off the view's
// filters. The menu lists what is stored when it opens, a command on a search
// admin deleted says so and writes nothing, a search on a column the view no
// longer searches by is refused in the program's words, even in a window that
// read the view before, and is never the last used search nor comes back as it;
// and a search that Edit made complex is treated as one chosen complex from the menu.

#include "SearchTestSupport.h"

#include "platform/controls/FilterControl.h"
#include "platform/controls/ReportListView.h"
#include "vieweditor/frmListViewEdit.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

using namespace listtest;

namespace {

const QString kBigOrders = QStringLiteral("Big Orders");  // jdoe's, private: WHERE ( {OrderTotal} >= 1000 )

class SearchesOtherUsersTest : public SearchMenuTest {
protected:
    // admin's program deletes a search as its Delete does.
    void DeleteElsewhere(int32_t searchId)
    {
        Exec(QStringLiteral("DELETE FROM LdViewFilterColumns WHERE ViewFilterID = %1").arg(searchId));
        Exec(QStringLiteral("DELETE FROM LdViewFilters WHERE ViewFilterID = %1").arg(searchId));
    }
    // The statements of the session that write to the searches' tables, since the last call.
    QStringList SearchWrites()
    {
        QStringList writes;
        for (const QString& s : TakeStatements()) {
            const QString start = s.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if ((start == QLatin1String("INSERT") || start == QLatin1String("UPDATE") ||
                 start == QLatin1String("DELETE")) &&
                s.contains(QLatin1String("LdViewFilter")))
                writes << s;
        }
        return writes;
    }
    QString LastUsed() { return Value(QStringLiteral("SELECT LastUsedFilter FROM LdViews WHERE ViewID = 4")); }
    // admin's view editor takes Order Total off the filters of Orders, or puts it back.
    void SetOrderTotalFilter(bool filterable)
    {
        Exec(QStringLiteral("UPDATE LdViewColumns SET Filterable = %1 WHERE ViewID = 4 AND BaseColumnID = "
                            "(SELECT bc.ColumnID FROM LdBaseColumns bc INNER JOIN LdViews v ON v.BaseID = bc.BaseID "
                            "WHERE v.ViewID = 4 AND bc.ColumnName = 'OrderTotal')")
                 .arg(filterable ? -1 : 0));
    }
    static QString RefusalOf(const QString& search)
    {
        return QStringLiteral("The search '") + search +
               QStringLiteral("' uses the column 'Order Total', which this view no longer searches by.");
    }
    void CloseWindows()
    {
        for (frmList* w : ListWindows())
            Unload(w);
        CollectUnloadedForms();
    }
};

TEST_F(SearchesOtherUsersTest, ASearchEditMadeComplexIsTreatedAsOneChosenComplexFromTheMenu)
{
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    ASSERT_NE(orders, nullptr);
    // A search stored complex, chosen from the menu: the commands it offers.
    ChooseSearch(orders, QStringLiteral("Not Yet Invoiced"));
    const QString complexCommands = Kinds(Enabled(orders));
    ASSERT_EQ(complexCommands, QStringLiteral("0111"));

    ChooseSearch(orders, kBigOrders);
    ASSERT_EQ(Kinds(Enabled(orders)), QStringLiteral("1111"));
    {
        DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(kBigOrders, false, true));
        Command(orders, "EDIT", true);
        ASSERT_TRUE(driver.Ran());
    }
    const QStringList stored = StoredSearches(4);
    ASSERT_TRUE(stored.contains(QStringLiteral("Big Orders|WHERE ( {OrderTotal} >= 1000 )|0|-1|jdoe")) ||
                stored.contains(QStringLiteral("Big Orders|WHERE ( {OrderTotal} >= 1000 )|0|1|jdoe")))
        << qPrintable(stored.join(QStringLiteral(" / ")));
    EXPECT_TRUE(orders->IsComplex());
    EXPECT_TRUE(orders->pmFilter()->IsTextRow());
    EXPECT_EQ(Kinds(Enabled(orders)), complexCommands);

    // Its one row removed: no saved search is current, and Save (as the menu may
    // still report it) writes nothing over the stored condition.
    TakeStatements();
    orders->pmFilter()->RemoveRow(0);
    EXPECT_EQ(orders->pmFilter()->Text(), QStringLiteral("QuickSearch"));
    EXPECT_TRUE(orders->lblSearchName()->isHidden());
    Command(orders, "SAVE", false);
    EXPECT_TRUE(SearchWrites().isEmpty());
    EXPECT_EQ(StoredSearches(4), stored);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesOtherUsersTest, SaveOrEditOnASearchAnotherUserDeletedSaysSoWritesNothingAndKeepsTheCriteria)
{
    const QString changed = QStringLiteral("WHERE ( {OrderTotal} >= 2500 )");
    for (const char* command : {"SAVE", "EDIT", "DELETE"}) {
        SCOPED_TRACE(command);
        frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
        ASSERT_NE(orders, nullptr);
        ChooseSearch(orders, kBigOrders);
        const int32_t id = SearchId(4, kBigOrders);
        ASSERT_GT(id, 0);
        // jdoe changes the value; admin deletes the search meanwhile.
        orders->pmFilter()->LoadFilter(changed, false);
        DeleteElsewhere(id);
        TakeStatements();
        boxes.clear();
        {
            DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(QStringLiteral("Renamed"), true, false));
            Command(orders, command, false);
            EXPECT_FALSE(driver.Ran());
        }
        ASSERT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
        EXPECT_TRUE(boxes[0].prompt.startsWith(
            QStringLiteral("The search 'Big Orders' no longer exists: another user deleted it.")))
            << qPrintable(boxes[0].prompt);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Attention Required"));
        EXPECT_TRUE(SearchWrites().isEmpty());
        EXPECT_EQ(SearchId(4, kBigOrders), 0);
        // Off the menu; the criteria stay as the unsaved search.
        EXPECT_FALSE(Captions(orders).contains(kBigOrders));
        EXPECT_EQ(orders->pmFilter()->Text(), QStringLiteral("QuickSearch"));
        EXPECT_TRUE(orders->lblSearchName()->isHidden());
        EXPECT_EQ(orders->pmFilter()->WhereText(), changed);
        EXPECT_EQ(Kinds(Enabled(orders)), QStringLiteral("0100"));

        // Closed so, the view's last used search is no deleted one.
        Unload(orders);
        CollectUnloadedForms();
        EXPECT_NE(LastUsed(), QString::number(id));
        // For the next command, jdoe's search again.
        Exec(QStringLiteral("INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, Shared, Complex, CreatorID, "
                            "UpdatorID) VALUES (4, 'Big Orders', 'WHERE ( {OrderTotal} >= 1000 )', 0, 0, 'jdoe', 'jdoe')"));
    }

    // Save As keeps the criteria of a search deleted meanwhile.
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    ChooseSearch(orders, kBigOrders);
    orders->pmFilter()->LoadFilter(changed, false);
    DeleteElsewhere(SearchId(4, kBigOrders));
    boxes.clear();
    Command(orders, "SAVE", false);
    ASSERT_EQ(boxes.size(), 1u);
    {
        DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(QStringLiteral("Kept"), false, false));
        Command(orders, "SAVE_AS", true);
        EXPECT_TRUE(driver.Ran());
    }
    EXPECT_TRUE(StoredSearches(4).contains(QStringLiteral("Kept|") + changed + QStringLiteral("|0|0|jdoe")))
        << qPrintable(StoredSearches(4).join(QStringLiteral(" / ")));
}

TEST_F(SearchesOtherUsersTest, TheMenuListsTheSearchesAsStoredWhenItOpensNamingOtherUsersSearchesOwners)
{
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    ASSERT_NE(orders, nullptr);
    ChooseSearch(orders, QStringLiteral("Open Orders (admin)"));
    emit orders->mbSearches()->DropDown();
    const QStringList before = Captions(orders).mid(5);
    EXPECT_EQ(before, (QStringList{QStringLiteral("Big Orders"), QStringLiteral("Large Lines in 2024 (asmith)"),
                                   QStringLiteral("Not Yet Invoiced"), QStringLiteral("Open Orders (admin)")}));

    // admin shares a search and renames his; asmith deletes hers; jdoe saves one of
    // the same name as admin's, which the help allows.
    Exec(QStringLiteral("INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, Shared, Complex, CreatorID, "
                        "UpdatorID) VALUES (4, 'Shipped', 'WHERE ( {Status} = ''Shipped'' )', -1, 0, 'admin', 'admin')"));
    Exec(QStringLiteral("UPDATE LdViewFilters SET FilterName = 'Open Now' WHERE ViewID = 4 AND FilterName = 'Open Orders'"));
    Exec(QStringLiteral("DELETE FROM LdViewFilters WHERE ViewID = 4 AND FilterName = 'Large Lines in 2024'"));
    Exec(QStringLiteral("INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, Shared, Complex, CreatorID, "
                        "UpdatorID) VALUES (4, 'Shipped', 'WHERE ( {Status} = ''Open'' )', 0, 0, 'jdoe', 'jdoe')"));

    emit orders->mbSearches()->DropDown();
    const QStringList captions = Captions(orders).mid(5);
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Big Orders"), QStringLiteral("Not Yet Invoiced"),
                                     QStringLiteral("Open Now (admin)"), QStringLiteral("Shipped (admin)"),
                                     QStringLiteral("Shipped")}));
    // The current search, renamed, is named and marked as stored; and only it.
    EXPECT_EQ(orders->lblSearchName()->text(), QStringLiteral("Search: Open Now"));
    for (int i = 5; i < orders->mbSearches()->Count(); ++i)
        EXPECT_EQ(orders->mbSearches()->IsItemChecked(i), orders->mbSearches()->Caption(i) == QLatin1String("Open Now (admin)"))
            << qPrintable(orders->mbSearches()->Caption(i));
    // Each entry chooses its own search.
    ChooseSearch(orders, QStringLiteral("Shipped"));
    EXPECT_EQ(orders->pmFilter()->WhereText(), QStringLiteral("WHERE ( {Status} = 'Open' )"));
    ChooseSearch(orders, QStringLiteral("Shipped (admin)"));
    EXPECT_EQ(orders->pmFilter()->WhereText(), QStringLiteral("WHERE ( {Status} = 'Shipped' )"));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));

    // The commands carry access keys.
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts << orders->mbSearches()->Menu()->actions().at(i)->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&Save"), QStringLiteral("Save &As"), QStringLiteral("&Edit"),
                                  QStringLiteral("&Delete")}));
}

TEST_F(SearchesOtherUsersTest, ASearchOnAColumnTheViewNoLongerSearchesByIsRefusedInTheProgramsWords)
{
    // admin takes Order Total off the filters of Orders.
    Exec(QStringLiteral("UPDATE LdViewColumns SET Filterable = 0 WHERE ViewID = 4 AND BaseColumnID = "
                        "(SELECT ColumnID FROM LdBaseColumns WHERE ColumnName = 'OrderTotal')"));
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    ASSERT_NE(orders, nullptr);
    boxes.clear();
    const QString before = ListStatement(orders);
    for (int i = 5; i < orders->mbSearches()->Count(); ++i)
        if (orders->mbSearches()->Caption(i) == kBigOrders)
            orders->mbSearches()->ChooseItem(i);
    ASSERT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    EXPECT_TRUE(boxes[0].prompt.startsWith(QStringLiteral(
        "The search 'Big Orders' uses the column 'Order Total', which this view no longer searches by.")))
        << qPrintable(boxes[0].prompt);
    EXPECT_FALSE(boxes[0].prompt.contains(QLatin1Char('{')));
    // Nothing ran, and nothing passes for an empty result.
    EXPECT_EQ(ListStatement(orders), before);
    EXPECT_EQ(orders->ListView()->RowCount(), 0);
    EXPECT_NE(orders->lblMessage()->text(), QString::fromLatin1(frmList::kNoResultsText));
}

TEST_F(SearchesOtherUsersTest, AWindowOpenedBeforeItsViewLostAFilterColumnRefusesToRunOrStoreASearchOnIt)
{
    struct Case {
        const char* command;  // "GO" or a menu command
        const char* typedName;  // in the search name dialog; nullptr: no dialog
        const char* refused;    // the search as the refusal names it
    };
    const Case cases[] = {
        {"GO", nullptr, "Big Orders"},
        {"SAVE", nullptr, "Big Orders"},
        {"SAVE_AS", "Bigger Orders", "Bigger Orders"},
        {"EDIT", "Big Orders", "Big Orders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
        ASSERT_NE(orders, nullptr);
        ChooseSearch(orders, kBigOrders);
        ASSERT_GT(orders->ListView()->RowCount(), 0);
        // admin removes the column while jdoe's window still offers it.
        SetOrderTotalFilter(false);
        const QStringList stored = StoredSearches(4);
        const QString statement = ListStatement(orders);
        TakeStatements();
        boxes.clear();
        {
            DialogDriver driver(QStringLiteral("frmListSearchName"),
                                Answer(QLatin1String(c.typedName ? c.typedName : ""), false, false));
            if (QLatin1String(c.command) == QLatin1String("GO"))
                orders->cmdGo_Click();
            else
                Command(orders, c.command, false);
            EXPECT_EQ(driver.Ran(), c.typedName != nullptr);
        }
        // Each case is reported whole: no ASSERT ends the table early.
        EXPECT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
        if (!boxes.empty()) {
            EXPECT_TRUE(boxes[0].prompt.startsWith(RefusalOf(QLatin1String(c.refused)))) << qPrintable(boxes[0].prompt);
            EXPECT_EQ(boxes[0].title, QStringLiteral("Attention Required"));
        }
        // Nothing stored, nothing run with the column.
        EXPECT_TRUE(SearchWrites().isEmpty());
        EXPECT_EQ(StoredSearches(4), stored);
        EXPECT_EQ(ListStatement(orders), statement);
        if (QLatin1String(c.command) == QLatin1String("GO"))
            EXPECT_EQ(orders->ListView()->RowCount(), 0);
        CloseWindows();
        SetOrderTotalFilter(true);
    }
}

TEST_F(SearchesOtherUsersTest, ClosingOnASearchThatNoLongerRunsDoesNotRecordItAsTheLastUsedOne)
{
    const QString bigOrders = QString::number(SearchId(4, kBigOrders));
    struct Case {
        bool removed;  // Order Total taken off the filters while the window is open
        QString lastUsed;
    };
    const Case cases[] = {{false, bigOrders}, {true, QStringLiteral("<null>")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
        ASSERT_NE(orders, nullptr);
        ChooseSearch(orders, kBigOrders);
        if (c.removed)
            SetOrderTotalFilter(false);
        CloseWindows();
        EXPECT_EQ(LastUsed(), c.lastUsed);
    }
}

TEST_F(SearchesOtherUsersTest, AViewWhoseLastUsedSearchNoLongerRunsOpensWithoutItToldOnlyToItsCreatorAndOnce)
{
    const QString bigOrders = QString::number(SearchId(4, kBigOrders));
    struct Case {
        const char* user;
        const char* password;
        bool shared;        // jdoe's search shared with all users
        bool told;          // the first opening says why the search is left out
    };
    const Case cases[] = {
        // admin cannot see jdoe's private search; asmith sees it shared; neither is told.
        {"admin", "admin", false, false},
        {"asmith", "alice", true, false},
        {"jdoe", "secret", false, true},
        {"jdoe", "secret", true, true},
    };
    SetOrderTotalFilter(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.shared ? " shared" : " private"));
        Exec(QStringLiteral("UPDATE LdViewFilters SET Shared = %1 WHERE ViewFilterID = %2")
                 .arg(c.shared ? -1 : 0)
                 .arg(bigOrders));
        Exec(QStringLiteral("UPDATE LdViews SET LastUsedFilter = %1 WHERE ViewID = 4").arg(bigOrders));
        LogOnAs(QLatin1String(c.user), QLatin1String(c.password));
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            boxes.clear();
            frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
            ASSERT_NE(orders, nullptr);
            if (c.told && opening == 1) {
                EXPECT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
                if (!boxes.empty())
                    EXPECT_TRUE(boxes[0].prompt.startsWith(RefusalOf(kBigOrders))) << qPrintable(boxes[0].prompt);
            } else {
                EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
            }
            // An empty pane: nothing of the search, and no query with it.
            EXPECT_EQ(orders->pmFilter()->Text(), QStringLiteral("QuickSearch"));
            EXPECT_EQ(orders->pmFilter()->WhereText(), QString());
            EXPECT_FALSE(orders->lblSearchName()->isVisible());
            EXPECT_EQ(ListStatement(orders).indexOf(QStringLiteral("1000")), -1) << qPrintable(ListStatement(orders));
            CloseWindows();
            // Left for its creator to hear of; gone once told.
            EXPECT_EQ(LastUsed(), c.told ? QStringLiteral("<null>") : bigOrders);
        }
    }
}

TEST_F(SearchesOtherUsersTest, TheEditorTellsHowManyOtherUsersPrivateSearchesUseAFilterColumnItRemoves)
{
    LogOnAs(QStringLiteral("admin"), QStringLiteral("admin"));
    const QString filterable = QStringLiteral(
        "SELECT vc.Filterable FROM LdViewColumns vc INNER JOIN LdBaseColumns bc ON bc.ColumnID = vc.BaseColumnID "
        "WHERE vc.ViewID = 4 AND bc.ColumnName = 'OrderTotal'");
    ASSERT_NE(Value(filterable), QStringLiteral("0"));
    frmList* orders = Open(4, QString(), nullptr, false);
    ASSERT_NE(orders, nullptr);
    QStringList prompts;
    bool stayedOpen = false;
    WhenEditorShows([&](frmListViewEdit* d) {
        ReportListView* list = d->lvwList(1);
        list->UnSelectAll();
        for (int i = 1; i <= list->ItemCount(); ++i)
            if (list->Item(i)->SubItem(1) == QLatin1String("Order Total"))
                list->Item(i)->SetSelected(true);
        d->SSTab1()->setCurrentIndex(1);
        emit list->ItemClick(list->SelectedItem());
        d->cmdRemoveList(1)->click();
        // No: the editor stays open and nothing is written.
        answers = {vbNo};
        d->cmdOK()->click();
        stayedOpen = IsFormLoaded(d) && d->isVisible();
        prompts = Prompts(boxes);
        answers = {vbYes};
        d->cmdOK()->click();
    });
    orders->tbMain_ButtonClick(QStringLiteral("CUSTOMIZE"));
    EXPECT_EQ(editorShown, 1);
    EXPECT_TRUE(stayedOpen);
    // jdoe's private "Big Orders" uses the column: counted, not named nor shown.
    ASSERT_EQ(prompts.size(), 1) << qPrintable(prompts.join(QStringLiteral(" | ")));
    EXPECT_TRUE(prompts[0].startsWith(
        QStringLiteral("1 private search of another user uses the filter column(s) you are removing:")))
        << qPrintable(prompts[0]);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("Order Total")));
    EXPECT_FALSE(prompts[0].contains(kBigOrders));
    EXPECT_FALSE(prompts[0].contains(QStringLiteral("1000")));
    // Yes: saved.
    EXPECT_EQ(Value(filterable), QStringLiteral("0"));
}

TEST_F(SearchesOtherUsersTest, AListThatFailedNeverSaysTheSearchIsComplete)
{
    // A linked view's starting filter the database refuses.
    frmList* orders = Open(4, QStringLiteral("WHERE ( nosuchfunction({Status}) = 1 )"));
    ASSERT_NE(orders, nullptr);
    EXPECT_TRUE(orders->ListView()->LastLoadFailed()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    EXPECT_FALSE(orders->fraMessage()->isHidden());
    EXPECT_NE(orders->lblMessage()->text(), QString::fromLatin1(frmList::kNoResultsText));
    // A search that runs and finds nothing says it.
    orders->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {Status} = 'No such status' )"), false);
    ASSERT_TRUE(Go(orders));
    EXPECT_EQ(orders->lblMessage()->text(), QString::fromLatin1(frmList::kNoResultsText));
}

}  // namespace
