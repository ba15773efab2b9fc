// The saved-searches menu of the list window on the demo company: its items and
// their enabling, applying a search, Save, Save As, Edit and Delete through the
// search name dialog, the two forms of names, the last used search coming back
// by its row id, and failed stores.

#include "SearchTestSupport.h"

#include "base/AuUtilities.h"
#include "db/Schema.h"
#include "listwindow/frmListSearchName.h"
#include "platform/controls/FilterControl.h"
#include "platform/controls/MenuButton.h"
#include "platform/controls/ReportListView.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <sqlite3.h>

using namespace listtest;

namespace {

// Exercises the list window's saved-searches menu button against the demo database, one gtest
// fixture per behaviour. Each test opens a view window with OpenView, changes the filter pane or
// picks a search, fires a menu command by its key, and answers the search-name dialog through a
// DialogDriver. It then checks the window's label, pane, menu and enabled commands against the
// LdViewFilters, LdViewFilterColumns and LdViews rows read back by SQL. Message boxes are gathered
// in boxes and answered in turn from answers, and most tests end by requiring that none appeared.
// kCommandCaptions are the five fixed items heading every menu, "-" being the separator before any
// searches.
const QStringList kCommandCaptions = {QStringLiteral("Save"), QStringLiteral("Save As"), QStringLiteral("Edit"),
                                      QStringLiteral("Delete"), QStringLiteral("-")};

// Adds small SQL readers and one writer on top of SearchMenuTest, so that tests can compare what
// the window shows with what the database holds.
class SearchesTest : public SearchMenuTest {
protected:
    // Makes a demo search another user saved one of jdoe's, the user of these
    // tests, so that jdoe may save over, edit and delete it.
    void MakeJdoes(const QString& name)
    {
        // Matches on FilterName alone, so every search of that name in any view gets jdoe as its
        // creator.
        Exec(QStringLiteral("UPDATE LdViewFilters SET CreatorID = 'jdoe' WHERE FilterName = '%1'").arg(name));
    }
    QStringList SearchColumns(int32_t searchId)
    {
        // Sorting by column name makes the result independent of the order the rows were inserted
        // in: after the Save test it reads OrderTotal, Status.
        return Rows(QStringLiteral("SELECT bc.ColumnName FROM LdViewFilterColumns fc INNER JOIN LdBaseColumns bc ON "
                                   "bc.ColumnID = fc.BaseColumnID WHERE fc.ViewFilterID = %1 ORDER BY bc.ColumnName")
                        .arg(searchId));
    }
    QString LastUsed(int32_t viewId)
    {
        // Comes back as text; callers apply toInt() to compare it with a ViewFilterID.
        return Value(QStringLiteral("SELECT LastUsedFilter FROM LdViews WHERE ViewID = %1").arg(viewId));
    }
    static int32_t CurrentSearchID(frmList* w)
    {
        // Index 0 means no saved search is current and yields 0; any other index is used as the
        // key into the view's Filters collection, whose item gives the stored id.
        const int16_t i = w->GetCurrentSearchIndex();
        return i > 0 ? w->View()->Filters()->Item(Variant(int32_t(i)))->ViewFilterID() : 0;
    }
};

TEST_F(SearchesTest, TheMenuListsTheCommandsThenTheViewsSearchesInDisplayForm)
{
    frmList* products = OpenView(QStringLiteral("PRODUCTS_1"));
    // PRODUCTS_1 has no saved searches, so its menu holds only the five fixed items.
    EXPECT_EQ(Captions(products), kCommandCaptions);

    frmList* customers = OpenView(QStringLiteral("CUSTOMERS_1"));
    // Another user's search names its owner.
    const QStringList searches = {QStringLiteral("California Customers (admin)"), QStringLiteral("O'Brien Customers")};
    EXPECT_EQ(Captions(customers), kCommandCaptions + searches);
    // The fixed items have word keys and the separator has "SEP"; the view's two searches follow
    // as ID1 and ID2, in menu order.
    const QStringList keys = {QStringLiteral("SAVE"), QStringLiteral("SAVE_AS"), QStringLiteral("EDIT"),
                              QStringLiteral("DELETE"), QStringLiteral("SEP"), QStringLiteral("ID1"),
                              QStringLiteral("ID2")};
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(customers->mbSearches()->Key(i), keys[i]);
    // Building and reading the menu must raise no message box; the prompts are joined into the
    // failure text if one did.
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, TheCommandsAreEnabledByTheCurrentSearch)
{
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    frmList* customers = OpenView(QStringLiteral("CUSTOMERS_1"));
    struct Case {
        const char* what;
        std::function<void()> setUp;
        frmList* window;
        // One digit per command, "1" for enabled, in the order Save, Save As, Edit, Delete, as
        // Kinds renders them.
        const char* enabled;  // Save, Save As, Edit, Delete
    };
    // The cases run in order against the same two windows, so each starts from the state the one
    // before it left. The final "Big Orders" case shows that Save and Edit come back after a
    // shared search disabled them. A complex search loses only Save, and another user's search
    // keeps only Save As.
    const Case cases[] = {
        {"the unsaved search without a complete row", [] {}, customers, "0000"},
        {"the unsaved search with a complete row",
         [&] { customers->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {State} = 'CA' )"), false); }, customers,
         "0100"},
        {"a simple saved search", [&] { ChooseSearch(orders, QStringLiteral("Big Orders")); }, orders, "1111"},
        {"a complex saved search", [&] { ChooseSearch(orders, QStringLiteral("Not Yet Invoiced")); }, orders, "0111"},
        // Another user's shared searches can only be saved under a new name.
        {"another user's shared search", [&] { ChooseSearch(orders, QStringLiteral("Open Orders (admin)")); }, orders, "0100"},
        {"another user's shared complex search",
         [&] { ChooseSearch(orders, QStringLiteral("Large Lines in 2024 (asmith)")); }, orders, "0100"},
        {"a saved search again", [&] { ChooseSearch(orders, QStringLiteral("Big Orders")); }, orders, "1111"},
    };
    // setUp runs before the check, so an empty lambda tests the window exactly as the previous
    // case left it.
    for (const Case& c : cases) {
        c.setUp();
        EXPECT_EQ(Kinds(Enabled(c.window)), QLatin1String(c.enabled)) << c.what;
    }
}

TEST_F(SearchesTest, ThePaneShowsTheCurrentSearchsNameAndClearLeavesNoSearchCurrent)
{
    // The last used search comes back, named over the rows.
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    // A hidden label counts as no name, so a label that still holds text but is not shown reads as
    // empty here.
    const auto shownName = [](frmList* w) { return w->lblSearchName()->isVisible() ? w->lblSearchName()->text() : QString(); };
    // ORDERS_1 opens on its last used search without any search being chosen.
    EXPECT_EQ(shownName(orders), QStringLiteral("Search: Open Orders"));
    // The name sits above the first row, inside the filter pane.
    EXPECT_LE(orders->lblSearchName()->geometry().bottom(), orders->pmFilter()->y() + TwipsToPixelsY(225));
    // A label of zero height would pass the position check above while showing nothing.
    EXPECT_GT(orders->lblSearchName()->height(), 0);
    // Choosing another search replaces the name in the label.
    ChooseSearch(orders, QStringLiteral("Big Orders"));
    EXPECT_EQ(shownName(orders), QStringLiteral("Search: Big Orders"));
    // A stored "~" shows as the apostrophe it stands for.
    frmList* customers = OpenView(QStringLiteral("CUSTOMERS_1"));
    // The search is picked by its display form, with an apostrophe, and the label shows that same
    // form.
    ChooseSearch(customers, QStringLiteral("O'Brien Customers"));
    EXPECT_EQ(shownName(customers), QStringLiteral("Search: O'Brien Customers"));

    // Clear: no saved search is current, so Save cannot overwrite "Big Orders" unseen.
    const QStringList before = StoredSearches(4);
    // Clear hides the label and resets the pane's text to "QuickSearch"; the current search index
    // drops to 0.
    orders->cmdClear_Click();
    EXPECT_EQ(shownName(orders), QString());
    EXPECT_EQ(orders->pmFilter()->Text(), QStringLiteral("QuickSearch"));
    EXPECT_EQ(orders->GetCurrentSearchIndex(), 0);
    // With no complete row in the pane, even Save As stays disabled.
    EXPECT_EQ(Kinds(Enabled(orders)), QStringLiteral("0000"));
    // One complete typed row enables Save As only, as for any unsaved search.
    ASSERT_TRUE(orders->pmFilter()->SetRow(0, 0, FILTERLib::Filter::Op::Equals, QStringLiteral("SO-0000007")));
    EXPECT_EQ(Kinds(Enabled(orders)), QStringLiteral("0100"));
    // Drains the recorded statements so that the next TakeStatements holds only what SAVE issued;
    // the "LdViewFilter" filter also catches LdViewFilterColumns.
    TakeStatements();
    Command(orders, "SAVE", false);
    EXPECT_TRUE(TakeStatements().filter(QStringLiteral("LdViewFilter")).isEmpty());
    EXPECT_EQ(StoredSearches(4), before);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, TheSearchsNameSaysWhenThePaneNoLongerHoldsItAsSavedUntilItIsAgain)
{
    // Open Orders becomes jdoe's, so Save and Edit are enabled for it.
    MakeJdoes(QStringLiteral("Open Orders"));
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    FILTERLib::Filter* pane = orders->pmFilter();
    QLabel* label = orders->lblSearchName();
    // Rows read as name|criteria|shared|complex|creator; field 1 of this first row is used at the
    // end as the criteria before any change.
    const QString saved = StoredSearches(4).first();
    // Label text, tooltip and pane text must all name the search plainly, with no "(changed)"
    // mark.
    const auto expectUnchanged = [&](const QString& name, const char* when) {
        EXPECT_EQ(label->text(), QStringLiteral("Search: ") + name) << when;
        EXPECT_EQ(label->toolTip(), name) << when;
        EXPECT_EQ(pane->Text(), name) << when;
    };
    expectUnchanged(QStringLiteral("Open Orders"), "opened");
    // Looking up field indexes reads the pane without changing it, which the next check confirms.
    const int total = FilterField(pane, QStringLiteral("{OrderTotal}"));
    const int orderDate = FilterField(pane, QStringLiteral("{OrderDate}"));
    ASSERT_TRUE(total >= 0 && orderDate >= 0);
    expectUnchanged(QStringLiteral("Open Orders"), "fields looked up");

    // Answers the dialog with the given name, shared ticked and complex unticked, and requires
    // that the command opened it.
    const auto answered = [this, orders](const char* key, const QString& name) {
        DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(name, true, false));
        Command(orders, key, true);
        EXPECT_TRUE(driver.Ran()) << key;
    };
    using Op = FILTERLib::Filter::Op;
    struct Case {
        const char* name;
        int field;
        Op op;
        QString value1, value2;
        bool refused;  // the pane refuses the value: nothing runs
        // Receives the index of the row the case added, so that the first case can remove that row
        // again.
        std::function<void(int row)> backToSaved;
        const char* current;  // the search current afterwards
        bool stores;          // the way back stores the change
    };
    // The cases share one window and run in order. The third and fourth cases each add a row on
    // top of what is already stored, so both >= 500 and <= 90000 end up in Open Orders. The last
    // case leaves "Open Orders over 700" current.
    const Case cases[] = {
        {"a row added, then removed and the search run", total, Op::GreaterOrEqual, QStringLiteral("500"), QString(),
         false,
         [&](int row) {
             pane->RemoveRow(row);
             ASSERT_TRUE(Go(orders));
         },
         "Open Orders", false},
        {"a refused date range, then the search chosen again", orderDate, Op::Between, QStringLiteral("24-01-05x"),
         QStringLiteral("2024-12-31"), true, [&](int) { ChooseSearch(orders, QStringLiteral("Open Orders")); },
         "Open Orders", false},
        {"a row added, then saved", total, Op::GreaterOrEqual, QStringLiteral("500"), QString(), false,
         [&](int) { Command(orders, "SAVE", true); }, "Open Orders", true},
        {"a row added, then edited", total, Op::LessOrEqual, QStringLiteral("90000"), QString(), false,
         [&](int) { answered("EDIT", QStringLiteral("Open Orders")); }, "Open Orders", true},
        {"a row added, then saved as a new search", total, Op::Greater, QStringLiteral("700"), QString(), false,
         [&](int) { answered("SAVE_AS", QStringLiteral("Open Orders over 700")); }, "Open Orders over 700", true},
    };
    for (const Case& k : cases) {
        boxes.clear();
        const QStringList before = StoredSearches(4);
        // The new condition goes into the pane's last row.
        const int row = pane->RowCount() - 1;
        ASSERT_TRUE(pane->SetRow(row, k.field, k.op, k.value1, k.value2)) << k.name;
        // Finds the edit box that now shows value1, so that Return can be pressed in it.
        QLineEdit* value = ValueBox(orders, k.value1);
        ASSERT_NE(value, nullptr) << k.name;
        value->setFocus();
        // A refused value raises one box and loads nothing; an accepted one must start a list load
        // when Return is pressed.
        if (k.refused)
            QTest::keyClick(value, Qt::Key_Return);
        else
            ASSERT_TRUE(Loads(orders, [value] { QTest::keyClick(value, Qt::Key_Return); })) << k.name;
        // Exactly one box for the refused date, none otherwise.
        EXPECT_EQ(boxes.size(), k.refused ? 1u : 0u) << k.name;
        // The conditions under the name are no longer the search's.
        EXPECT_EQ(label->text(), QStringLiteral("Search: Open Orders (changed)")) << k.name;
        EXPECT_EQ(label->toolTip(), QStringLiteral("Open Orders (changed since it was chosen or saved)")) << k.name;
        EXPECT_TRUE(label->isVisible()) << k.name;
        // After the way back the label must be plain again, naming the search current at that
        // point.
        k.backToSaved(row);
        expectUnchanged(QString::fromLatin1(k.current), k.name);
        // Removing the row and running, or choosing the search again, only restores and must store
        // nothing. Save, Edit and Save As must store exactly the pane's WhereText in the search
        // now current.
        if (!k.stores)
            EXPECT_EQ(StoredSearches(4), before) << k.name;
        else
            EXPECT_EQ(Value(QStringLiteral("SELECT FilterString FROM LdViewFilters WHERE ViewFilterID = %1")
                                .arg(SearchId(4, QString::fromLatin1(k.current)))),
                      pane->WhereText())
                << k.name;
    }
    // Save and Edit stored the changed conditions into the search, as they always have.
    const QString stored = Value(QStringLiteral("SELECT FilterString FROM LdViewFilters WHERE ViewFilterID = %1")
                                     .arg(SearchId(4, QStringLiteral("Open Orders"))));
    // The stored criteria must differ from the criteria held before the loop.
    EXPECT_NE(stored, saved.section(QLatin1Char('|'), 1, 1));
    EXPECT_TRUE(stored.contains(QStringLiteral("{OrderTotal} >= 500")) &&
                stored.contains(QStringLiteral("{OrderTotal} <= 90000")))
        << qPrintable(stored);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, OrdinaryRowsInPlaceOfACurrentComplexSearchEndThatSearch)
{
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    ChooseSearch(orders, QStringLiteral("Not Yet Invoiced"));
    ASSERT_TRUE(orders->pmFilter()->IsTextRow());
    ASSERT_EQ(Kinds(Enabled(orders)), QStringLiteral("0111"));
    const QStringList before = StoredSearches(4);

    // Its text row removed and an ordinary row typed: the pane shows another search.
    orders->pmFilter()->RemoveRow(0);
    // Row 0 was the complex search's text row; the ordinary row typed in its place makes the
    // window treat the pane as an unsaved search.
    ASSERT_TRUE(orders->pmFilter()->SetRow(0, 0, FILTERLib::Filter::Op::Equals, QStringLiteral("SO-0000007")));
    EXPECT_FALSE(orders->IsComplex());
    EXPECT_FALSE(orders->lblSearchName()->isVisible());
    // Same enabling as any unsaved search with a complete row: only Save As.
    EXPECT_EQ(Kinds(Enabled(orders)), QStringLiteral("0100"));
    TakeStatements();
    {
        // Cancels if the dialog opens at all; the check below requires that it never opened.
        DialogDriver driver(QStringLiteral("frmListSearchName"),
                            [](Form* f) { static_cast<frmListSearchName*>(f)->cmdCancel()->click(); });
        // Save, Edit and Delete are disabled here, so each click must do nothing.
        for (const char* key : {"SAVE", "EDIT", "DELETE"})
            Command(orders, key, false);
        EXPECT_FALSE(driver.Ran());
    }
    // No statement touching either search table ran, and the stored rows are unchanged.
    EXPECT_TRUE(TakeStatements().filter(QStringLiteral("LdViewFilter")).isEmpty());
    EXPECT_EQ(StoredSearches(4), before);
    // Go runs the rows the pane shows, not the complex search's text.
    ASSERT_TRUE(Go(orders));
    // The list query carries the typed value, showing that the text row's criteria were not used.
    EXPECT_TRUE(ListStatement(orders).contains(QStringLiteral("'SO-0000007'"))) << qPrintable(ListStatement(orders));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, ChoosingASearchLoadsItsStoredCriteriaAndRunsTheList)
{
    frmList* w = OpenView(QStringLiteral("CUSTOMERS_1"));
    // The menu caption carries the "(admin)" suffix; the pane text below drops it.
    ChooseSearch(w, QStringLiteral("California Customers (admin)"));
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("California Customers"));
    EXPECT_EQ(w->pmFilter()->WhereText(), QStringLiteral("WHERE ( {State} = 'CA' )"));
    // The criteria's {State} field appears in the list SQL as c.State.
    EXPECT_NE(ListStatement(w).indexOf(QStringLiteral("c.State = 'CA'")), -1) << qPrintable(ListStatement(w));
    // The loaded row count matches a direct count over the same condition.
    EXPECT_EQ(w->RecordCount(), Value(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE State = 'CA'")).toInt());
    EXPECT_TRUE(w->fraMessage()->isHidden());
    // The first search in the menu has index 1, as in the key ID1.
    EXPECT_EQ(w->GetCurrentSearchIndex(), 1);

    // The control names a search chosen from the menu in its stored form.
    ChooseSearch(w, QStringLiteral("O'Brien Customers"));
    // The pane shows the stored form, in which "~" stands for the apostrophe of the menu caption.
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("O~Brien Customers"));
    EXPECT_EQ(w->GetCurrentSearchIndex(), 2);
    // The criteria use a doubled apostrophe inside the SQL literal.
    EXPECT_EQ(w->RecordCount(),
              Value(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Name LIKE 'O''Brien%'")).toInt());
    QStringList seen;
    const QStringList stored = StoredSearches(3);
    {
        // Records the name box, ticks share and then cancels, so the test can show that a changed
        // box is dropped on Cancel.
        DialogDriver driver(QStringLiteral("frmListSearchName"), [&](Form* f) {
            auto* d = static_cast<frmListSearchName*>(f);
            seen << d->txtName()->text();
            d->chkShare()->setChecked(true);
            d->cmdCancel()->click();
        });
        Command(w, "EDIT", false);
        EXPECT_TRUE(driver.Ran());
    }
    // The dialog opened once, with the stored "~" form in the name box.
    EXPECT_EQ(seen, QStringList{QStringLiteral("O~Brien Customers")});
    // Cancel changes nothing.
    EXPECT_EQ(StoredSearches(3), stored);
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("O~Brien Customers"));

    // A complex search: one text row, its extended FROM taken when its text needs it.
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    // Not Yet Invoiced is stored as complex and loads as a single text row.
    ChooseSearch(orders, QStringLiteral("Not Yet Invoiced"));
    EXPECT_TRUE(orders->IsComplex());
    EXPECT_TRUE(orders->pmFilter()->IsTextRow());
    // xi belongs to the extended FROM, which is taken because the search's text refers to it.
    EXPECT_NE(ListStatement(orders).indexOf(QStringLiteral("xi.InvoiceNumber IS NULL")), -1)
        << qPrintable(ListStatement(orders));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, SaveWritesTheCriteriaAndTheirColumnsIntoTheCurrentSearchAndRunsTheListTwice)
{
    frmList* w = OpenView(QStringLiteral("ORDERS_1"));
    ChooseSearch(w, QStringLiteral("Big Orders"));
    const int32_t id = SearchId(4, QStringLiteral("Big Orders"));
    // Replaces Big Orders' criteria in the pane with two conditions that Save must store.
    w->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {Status} = 'Shipped' AND {OrderTotal} >= 2000 )"), false);
    const QString criteria = w->pmFilter()->WhereText();
    ASSERT_FALSE(criteria.isEmpty());
    TakeStatements();
    // Baseline for the statistics run count checked after Save.
    const int statisticsBefore = w->StatisticsRuns();
    // Each query the list control starts empties its rows first.
    QSignalSpy runs(w->ListView()->Grid()->model(), &QAbstractItemModel::modelReset);
    // Big Orders is the current search, so Save opens no dialog.
    Command(w, "SAVE", true);

    EXPECT_EQ(Value(QStringLiteral("SELECT FilterString FROM LdViewFilters WHERE ViewFilterID = %1").arg(id)), criteria);
    // Save rewrites the filter-column rows from the fields named in the criteria.
    EXPECT_EQ(SearchColumns(id), (QStringList{QStringLiteral("OrderTotal"), QStringLiteral("Status")}));
    // The list runs once directly, once as the menu is rebuilt; the statistics wait
    // for the first rows, so only the second run's are computed.
    EXPECT_EQ(runs.count(), 2);
    // Only one statistics run is counted, and it used the saved criteria.
    EXPECT_EQ(w->StatisticsRuns() - statisticsBefore, 1);
    EXPECT_NE(w->StatisticsStatement().indexOf(QStringLiteral("o.Status = 'Shipped'")), -1)
        << qPrintable(w->StatisticsStatement());
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("Big Orders"));
    // The saved search stays current under the same id.
    EXPECT_EQ(CurrentSearchID(w), id);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, SaveAsAddsASearchOfThisUserUnderTheNameAsTyped)
{
    frmList* w = OpenView(QStringLiteral("CUSTOMERS_1"));
    struct Case {
        QString name;
        bool share;
        bool complex;
        QString stored;  // Shared|Complex as stored
    };
    // The cases run in order on one window, each appending a search after those of the earlier
    // cases. The last case leaves "Hand Written" current, which the Cancel check after the loop
    // relies on.
    const Case cases[] = {
        {QStringLiteral("Texas Customers"), true, false, QStringLiteral("1|0")},
        // Save As keeps the apostrophe; the menu shows it as it is.
        {QStringLiteral("Bob's Customers"), false, false, QStringLiteral("0|0")},
        {QStringLiteral("Hand Written"), false, true, QStringLiteral("0|1")},
    };
    for (const Case& c : cases) {
        // Each case starts from the same Texas criteria, whatever search the previous case left
        // current.
        w->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {State} = 'TX' )"), false);
        const QString criteria = w->pmFilter()->WhereText();
        const QStringList before = StoredSearches(3);
        QStringList seen;
        {
            // Answer types the name, sets share and complex, and appends what the dialog showed to
            // seen.
            DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(c.name, c.share, c.complex, &seen));
            Command(w, "SAVE_AS", true);
            ASSERT_TRUE(driver.Ran()) << qPrintable(c.name);
        }
        // The dialog opened as "New Search" with an empty name box.
        EXPECT_EQ(seen.mid(0, 2), (QStringList{QStringLiteral("New Search"), QString()})) << qPrintable(c.name);
        // The new row is appended after the existing ones, with the pane's criteria, the two ticks
        // as 1 or 0, and jdoe as creator.
        const QStringList expected = before + QStringList{c.name + QLatin1Char('|') + criteria + QLatin1Char('|') +
                                                          c.stored + QStringLiteral("|jdoe")};
        EXPECT_EQ(StoredSearches(3).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        // The new search becomes the last menu item, under the name exactly as typed.
        EXPECT_EQ(Captions(w).last(), c.name);
        EXPECT_EQ(w->pmFilter()->Text(), c.name);
        // Save As makes the new search current.
        EXPECT_EQ(CurrentSearchID(w), SearchId(3, c.name));
        EXPECT_EQ(SearchColumns(SearchId(3, c.name)), QStringList{QStringLiteral("State")});
        EXPECT_EQ(w->IsComplex(), c.complex) << qPrintable(c.name);
        EXPECT_EQ(w->pmFilter()->IsTextRow(), c.complex) << qPrintable(c.name);
        // A search saved as complex loses Save but keeps Save As, Edit and Delete.
        EXPECT_EQ(Kinds(Enabled(w)), c.complex ? QStringLiteral("0111") : QStringLiteral("1111")) << qPrintable(c.name);
        EXPECT_NE(ListStatement(w).indexOf(QStringLiteral("c.State = 'TX'")), -1);
    }

    // Cancel stores nothing and keeps the current search.
    const QStringList before = StoredSearches(3);
    {
        DialogDriver driver(QStringLiteral("frmListSearchName"),
                            [](Form* f) { static_cast<frmListSearchName*>(f)->cmdCancel()->click(); });
        // The dialog is still shown; only its Cancel matters here.
        Command(w, "SAVE_AS", false);
        EXPECT_TRUE(driver.Ran());
    }
    EXPECT_EQ(StoredSearches(3), before);
    // The search current before Save As, "Hand Written" from the last case, is still the one
    // named.
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("Hand Written"));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, SaveAsUnderItsOwnNameAddsASecondSearchAndTheLastUsedOfThemComesBackWithItsCriteria)
{
    // The demo data must start with Open Orders as ORDERS_1's last used search.
    const int32_t first = SearchId(4, QStringLiteral("Open Orders"));
    ASSERT_EQ(LastUsed(4).toInt(), first);
    frmList* w = OpenView(QStringLiteral("ORDERS_1"));
    ASSERT_EQ(w->pmFilter()->Text(), QStringLiteral("Open Orders"));
    w->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {Status} = 'Shipped' )"), false);
    {
        DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(QStringLiteral("Open Orders"), false, false));
        // The typed name equals an existing search's name; Save As still adds a new row and does
        // not overwrite the old one.
        Command(w, "SAVE_AS", true);
        ASSERT_TRUE(driver.Ran());
    }
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    // With two searches of that name, SearchId now gives an id other than first, which is checked
    // just below.
    const int32_t second = SearchId(4, QStringLiteral("Open Orders"));
    ASSERT_NE(second, first);
    // Both searches are listed under the same caption.
    EXPECT_EQ(Captions(w).filter(QStringLiteral("Open Orders")).size(), 2);
    EXPECT_EQ(CurrentSearchID(w), second);
    // Unloading the window stores the current search as the view's last used one.
    Unload(w);
    EXPECT_EQ(LastUsed(4).toInt(), second);

    // Reopened: the second search, with its own criteria, run at once.
    w = OpenView(QStringLiteral("ORDERS_1"));
    // On reopening, the search named "Open Orders" that comes back is found by the stored id, not
    // by its name.
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("Open Orders"));
    EXPECT_EQ(CurrentSearchID(w), second);
    // The initial filter is the second search's Shipped criteria, not the first one's Open
    // criteria.
    EXPECT_EQ(w->InitialFilter(), QStringLiteral("WHERE ( {Status} = 'Shipped' )"));
    EXPECT_NE(ListStatement(w).indexOf(QStringLiteral("o.Status = 'Shipped'")), -1) << qPrintable(ListStatement(w));
    EXPECT_EQ(w->RecordCount(), Value(QStringLiteral("SELECT COUNT(*) FROM Orders WHERE Status = 'Shipped'")).toInt());

    // The first of the two, chosen from the menu, becomes the last used one.
    ChooseSearchByID(w, first);
    // ChooseSearchByID tells the two same-named searches apart where a choice by caption could
    // not.
    EXPECT_EQ(CurrentSearchID(w), first);
    EXPECT_EQ(w->pmFilter()->WhereText(), QStringLiteral("WHERE ( {Status} = 'Open' )"));
    Unload(w);
    // Unloading again stores the first search as last used.
    EXPECT_EQ(LastUsed(4).toInt(), first);
}

TEST_F(SearchesTest, ALastUsedSearchStoredWithATildeComesBackWithItsOwnCriteria)
{
    // The row is found by its stored name, in which "~" stands for the apostrophe.
    const int32_t id = SearchId(3, QStringLiteral("O~Brien Customers"));
    // A "~" inside the criteria is the user's own and stays as it is.
    const QString criteria = QStringLiteral("WHERE ( {CustomerName} LIKE 'O''Brien%' OR {City} = 'Tilde~Town' )");
    // The criteria contain apostrophes, so they go into the UPDATE as a quoted SQL literal.
    Exec(QStringLiteral("UPDATE LdViewFilters SET FilterString = %1 WHERE ViewFilterID = %2")
             .arg(QuoteSQLString(criteria))
             .arg(id));
    // Makes this search the one CUSTOMERS_1 opens on.
    Exec(QStringLiteral("UPDATE LdViews SET LastUsedFilter = %1 WHERE ViewID = 3").arg(id));

    frmList* w = OpenView(QStringLiteral("CUSTOMERS_1"));
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("O~Brien Customers"));
    // Only the name stands in stored form; a "~" inside the criteria is kept as written.
    EXPECT_EQ(w->InitialFilter(), criteria);
    EXPECT_EQ(CurrentSearchID(w), id);
    // The tilde inside the value reaches the list SQL unchanged.
    EXPECT_NE(ListStatement(w).indexOf(QStringLiteral("c.City = 'Tilde~Town'")), -1) << qPrintable(ListStatement(w));
    // O'Brien Customers carries no owner suffix in the menu, and the full set of commands is
    // enabled for it.
    EXPECT_EQ(Kinds(Enabled(w)), QStringLiteral("1111"));

    // Save keeps the search's criteria (they are the current ones), never empty ones.
    Command(w, "SAVE", true);
    // The criteria written back are those loaded from the stored row.
    EXPECT_EQ(Value(QStringLiteral("SELECT FilterString FROM LdViewFilters WHERE ViewFilterID = %1").arg(id)),
              w->pmFilter()->WhereText());
    EXPECT_NE(w->pmFilter()->WhereText().indexOf(QStringLiteral("Tilde~Town")), -1);
    Unload(w);
    // The last used search is written back by its id.
    EXPECT_EQ(LastUsed(3).toInt(), id);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, EditStoresTheNameWithTildesAndTheSharingAndTheSearchStaysCurrent)
{
    frmList* w = OpenView(QStringLiteral("CUSTOMERS_1"));
    ChooseSearch(w, QStringLiteral("O'Brien Customers"));
    const int32_t id = SearchId(3, QStringLiteral("O~Brien Customers"));
    // Taken before Edit, to show that Edit does not rewrite these rows.
    const QStringList columnsBefore = SearchColumns(id);
    // New criteria for Edit to store along with the new name.
    w->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {City} = 'Boston' )"), false);
    const QString criteria = w->pmFilter()->WhereText();

    QStringList seen;
    {
        DialogDriver driver(QStringLiteral("frmListSearchName"),
                            Answer(QStringLiteral("O'Neil's Customers"), true, false, &seen));
        Command(w, "EDIT", true);
        ASSERT_TRUE(driver.Ran());
    }
    // Caption, name box, share, complex ticked, complex enabled.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Edit Search"), QStringLiteral("O~Brien Customers"), "0", "0", "1"}));
    // Each apostrophe is stored as "~"; the criteria come from the pane; shared becomes 1 and
    // complex stays 0.
    EXPECT_EQ(Value(QStringLiteral("SELECT FilterName, FilterString, Shared, Complex FROM LdViewFilters WHERE "
                                   "ViewFilterID = %1")
                        .arg(id)),
              QStringLiteral("O~Neil~s Customers|") + criteria + QStringLiteral("|1|0"));
    // Edit leaves the filter-column rows as they were.
    EXPECT_EQ(SearchColumns(id), columnsBefore);
    // The menu lists the renamed search in its display form.
    EXPECT_TRUE(Captions(w).contains(QStringLiteral("O'Neil's Customers")));
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("O~Neil~s Customers"));
    // Edit keeps the same row id and leaves the search current.
    EXPECT_EQ(CurrentSearchID(w), id);
    EXPECT_EQ(Kinds(Enabled(w)), QStringLiteral("1111"));

    // Still the current search: Edit opens on it again (the name box shows the stored
    // form, which is accepted as it stands) and stores the sharing taken back.
    seen.clear();
    {
        DialogDriver driver(QStringLiteral("frmListSearchName"),
                            Answer(QStringLiteral("O~Neil~s Customers"), false, false, &seen));
        Command(w, "EDIT", true);
        ASSERT_TRUE(driver.Ran());
    }
    // The name box opens on the stored form, and share shows the 1 stored by the first Edit.
    EXPECT_EQ(seen.mid(1, 2), (QStringList{QStringLiteral("O~Neil~s Customers"), "1"}));
    // The stored form is kept as typed, and Shared drops back to 0.
    EXPECT_EQ(Value(QStringLiteral("SELECT FilterName, Shared FROM LdViewFilters WHERE ViewFilterID = %1").arg(id)),
              QStringLiteral("O~Neil~s Customers|0"));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, EditOfAComplexSearchKeepsItComplex)
{
    frmList* w = OpenView(QStringLiteral("ORDERS_1"));
    ChooseSearch(w, QStringLiteral("Not Yet Invoiced"));
    const int32_t id = SearchId(4, QStringLiteral("Not Yet Invoiced"));
    // Read before Edit, to show that Edit leaves the criteria as stored.
    const QString criteria = Value(QStringLiteral("SELECT FilterString FROM LdViewFilters WHERE ViewFilterID = %1").arg(id));
    QStringList seen;
    {
        DialogDriver driver(QStringLiteral("frmListSearchName"),
                            Answer(QStringLiteral("Uninvoiced"), true, false, &seen));
        Command(w, "EDIT", true);
        ASSERT_TRUE(driver.Ran());
    }
    // Caption, name box, share, complex ticked, complex enabled.
    EXPECT_EQ(seen.mid(3, 2), (QStringList{"1", "0"}));
    // The name and sharing change while the criteria and the Complex flag of 1 stay.
    EXPECT_EQ(Value(QStringLiteral("SELECT FilterName, FilterString, Shared, Complex FROM LdViewFilters WHERE "
                                   "ViewFilterID = %1")
                        .arg(id)),
              QStringLiteral("Uninvoiced|") + criteria + QStringLiteral("|1|1"));
    // The window still treats the search as complex: a text row, with Save disabled.
    EXPECT_TRUE(w->IsComplex());
    EXPECT_TRUE(w->pmFilter()->IsTextRow());
    EXPECT_EQ(Kinds(Enabled(w)), QStringLiteral("0111"));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SearchesTest, DeleteAsksFirstThenRemovesTheSearchAndLeavesNoSearchToActOn)
{
    // California Customers becomes jdoe's so that Delete is enabled for it.
    MakeJdoes(QStringLiteral("California Customers"));
    frmList* w = OpenView(QStringLiteral("CUSTOMERS_1"));
    ChooseSearch(w, QStringLiteral("California Customers"));
    const int32_t id = SearchId(3, QStringLiteral("California Customers"));
    const QStringList before = StoredSearches(3);
    // CRLF line breaks, with the search's name indented after a dash.
    const QString question = QStringLiteral(
        "Are you sure you would like to delete the following search?\r\n\r\n  -  California Customers\r\n");

    // The first box is answered No, which must leave everything in place.
    answers = {vbNo};
    Command(w, "DELETE", false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, question);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Attention Required"));
    // The box style is the sum of the exclamation icon and the Yes/No buttons.
    EXPECT_EQ(boxes[0].style, static_cast<int>(vbExclamation + vbYesNo));
    EXPECT_EQ(StoredSearches(3), before);
    // Five command items plus the view's two searches.
    EXPECT_EQ(Captions(w).size(), 7);
    EXPECT_GT(w->ListView()->RowCount(), 0);

    boxes.clear();
    // This time the box is answered Yes.
    answers = {vbYes};
    Command(w, "DELETE", false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, question);
    // California Customers was the first stored row of view 3, so only the rows after it remain.
    EXPECT_EQ(StoredSearches(3), before.mid(1));
    // Its filter-column rows are removed with it.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM LdViewFilterColumns WHERE ViewFilterID = %1").arg(id)),
              QStringLiteral("0"));
    EXPECT_EQ(Captions(w), kCommandCaptions + QStringList{QStringLiteral("O'Brien Customers")});
    // The list is emptied without running a query.
    EXPECT_EQ(w->ListView()->RowCount(), 0);
    EXPECT_TRUE(w->CurrentFilter().isEmpty());
    EXPECT_FALSE(w->fraMessage()->isHidden());
    // No list ran: the window does not call the list an empty result.
    EXPECT_NE(w->lblMessage()->text(), QString::fromLatin1(frmList::kNoResultsText));
    // The message asks for Go instead of reporting an empty result.
    EXPECT_TRUE(w->lblMessage()->text().startsWith(QStringLiteral("Click go"))) << qPrintable(w->lblMessage()->text());
    // The emptied list is taken out of the tab order.
    EXPECT_FALSE(w->ListView()->TabStop());
    // The strip shows no figures beside the empty list, and nothing listed can be exported.
    for (int i = 1; i < w->lvwStats()->ColumnCount(); ++i)
        EXPECT_EQ(w->lvwStats()->Item(1)->SubItem(i), QString()) << i;
    EXPECT_FALSE(w->Button(QStringLiteral("EXPORT"))->isEnabled());

    // The pane names no search any more: no saved search to act on.
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("QuickSearch"));
    // With the search gone, the label is hidden and the pane is reset to QuickSearch.
    EXPECT_TRUE(w->lblSearchName()->isHidden());
    EXPECT_EQ(w->GetCurrentSearchIndex(), 0);
    EXPECT_EQ(Kinds(Enabled(w)), QStringLiteral("0000"));
    boxes.clear();
    // The commands are disabled, so clicking each must change nothing.
    ExpectChangeCommandsDoNothing(w);
    // The remaining stored searches are untouched by those clicks.
    EXPECT_EQ(StoredSearches(3), before.mid(1));
    // The clicked command showed the list again as a tab stop.
    EXPECT_TRUE(w->ListView()->TabStop());
}

TEST_F(SearchesTest, AfterDeleteASearchOfTheSameNameIsNotTakenForTheDeletedOne)
{
    frmList* w = OpenView(QStringLiteral("ORDERS_1"));
    const int32_t first = SearchId(4, QStringLiteral("Open Orders"));
    const QString firstRow = Value(QStringLiteral("SELECT FilterName, FilterString FROM LdViewFilters WHERE "
                                                  "ViewFilterID = %1").arg(first));
    // Criteria for a second search saved under the first one's name.
    w->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {Status} = 'Shipped' )"), false);
    {
        DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(QStringLiteral("Open Orders"), false, false));
        Command(w, "SAVE_AS", true);
        ASSERT_TRUE(driver.Ran());
    }
    // Save As made the new duplicate current; that is the one deleted below.
    ASSERT_NE(CurrentSearchID(w), first);
    answers = {vbYes};
    // The one box is the Delete question, answered Yes.
    Command(w, "DELETE", false);
    ASSERT_EQ(boxes.size(), 1u);

    // The first search of the deleted one's name is not taken for it.
    EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("QuickSearch"));
    // No search is current after the delete, even though one with the same name is still stored.
    EXPECT_EQ(w->GetCurrentSearchIndex(), 0);
    EXPECT_EQ(Kinds(Enabled(w)), QStringLiteral("0000"));
    boxes.clear();
    // All three commands are disabled now, so clicking them raises no box.
    for (const char* key : {"SAVE", "EDIT", "DELETE"})
        Command(w, key, false);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    // The first search's name and criteria are untouched.
    EXPECT_EQ(Value(QStringLiteral("SELECT FilterName, FilterString FROM LdViewFilters WHERE ViewFilterID = %1")
                        .arg(first)),
              firstRow);

    // Choosing a search makes it current again (admin's: only Save As for jdoe).
    ChooseSearchByID(w, first);
    EXPECT_EQ(CurrentSearchID(w), first);
    // The first Open Orders belongs to admin, so jdoe gets only Save As.
    EXPECT_EQ(Kinds(Enabled(w)), QStringLiteral("0100"));
}

TEST_F(SearchesTest, AFailedStoreIsShownAndLeavesNothingHalfStored)
{
    MakeJdoes(QStringLiteral("California Customers"));
    frmList* w = OpenView(QStringLiteral("CUSTOMERS_1"));
    ChooseSearch(w, QStringLiteral("California Customers"));
    const int32_t id = SearchId(3, QStringLiteral("California Customers"));
    const QStringList before = StoredSearches(3);
    const QStringList columnsBefore = SearchColumns(id);
    // The menu captions before any failed store, compared after each case.
    const QStringList captionsBefore = Captions(w);

    // A second connection to the demo database, used only to add and drop the failing triggers.
    sqlite3* db = erpdb::OpenServerDatabase(kServer, QString::fromLatin1(erpdb::kDemoDatabaseName), false);
    struct Case {
        const char* command;
        const char* trigger;  // makes one statement of the store fail
        bool dialog;
    };
    // The two insert triggers make the filter-column rows fail after the search row is written,
    // while the update trigger makes Edit fail on the search row itself. SAVE opens no dialog
    // because California Customers is current.
    const Case cases[] = {
        // The search row is written, its filter-column rows are not.
        {"SAVE_AS", "CREATE TRIGGER fail_store BEFORE INSERT ON LdViewFilterColumns BEGIN SELECT RAISE(ABORT, "
                    "'columns refused'); END;",
         true},
        {"SAVE", "CREATE TRIGGER fail_store BEFORE INSERT ON LdViewFilterColumns BEGIN SELECT RAISE(ABORT, "
                 "'columns refused'); END;",
         false},
        {"EDIT", "CREATE TRIGGER fail_store BEFORE UPDATE ON LdViewFilters BEGIN SELECT RAISE(ABORT, "
                 "'columns refused'); END;",
         true},
    };
    for (const Case& c : cases) {
        // The trigger is in place before the command and dropped right after it, so the checks
        // that follow can read freely and the next case starts clean.
        erpdb::ExecScript(db, QString::fromLatin1(c.trigger));
        // Reno criteria in the pane; a failed store must not leave them in the window's search.
        w->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {City} = 'Reno' )"), false);
        boxes.clear();
        {
            DialogDriver driver(QStringLiteral("frmListSearchName"),
                                Answer(QStringLiteral("Reno Customers"), true, false));
            // The driver answers the dialog for Save As and Edit; Save does not open it.
            Command(w, c.command, false);
            EXPECT_EQ(driver.Ran(), c.dialog) << c.command;
        }
        erpdb::ExecScript(db, QStringLiteral("DROP TRIGGER fail_store;"));

        // The standard error box with the database's message.
        ASSERT_EQ(boxes.size(), 1u) << c.command;
        // The box quotes the database's RAISE message.
        EXPECT_NE(boxes[0].prompt.indexOf(QStringLiteral("columns refused")), -1) << qPrintable(boxes[0].prompt);
        EXPECT_EQ(boxes[0].style, static_cast<int>(vbOKOnly)) << c.command;
        // No stored row changed, including a search row written before the failing statement.
        EXPECT_EQ(StoredSearches(3), before) << c.command;
        EXPECT_EQ(SearchColumns(id), columnsBefore) << c.command;
        // The window's searches are those stored.
        EXPECT_EQ(Captions(w), captionsBefore) << c.command;
        // The window's own copy of the first search keeps its stored name, criteria and sharing,
        // not the Reno criteria or the typed name.
        const CoLDUVFilterRef search = w->View()->Filters()->Item(Variant(int32_t(1)));
        EXPECT_EQ(search->FilterName, QStringLiteral("California Customers")) << c.command;
        EXPECT_EQ(search->FilterString, QStringLiteral("WHERE ( {State} = 'CA' )")) << c.command;
        EXPECT_TRUE(search->bShared) << c.command;
        EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("California Customers")) << c.command;
        // The same search stays current after the failure.
        EXPECT_EQ(CurrentSearchID(w), id) << c.command;
    }

    // A delete the database refuses: the question, then the error; the search stays.
    erpdb::ExecScript(db, QStringLiteral("CREATE TRIGGER fail_store BEFORE DELETE ON LdViewFilters BEGIN SELECT "
                                         "RAISE(ABORT, 'search in use'); END;"));
    // A DELETE trigger makes the database refuse the delete, raising its own message.
    boxes.clear();
    answers = {vbYes};
    Command(w, "DELETE", false);
    erpdb::ExecScript(db, QStringLiteral("DROP TRIGGER fail_store;"));
    // The first box is the question answered Yes, and the second is the error.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].prompt.indexOf(QStringLiteral("search in use")), -1) << qPrintable(boxes[1].prompt);
    EXPECT_EQ(StoredSearches(3), before);
    EXPECT_EQ(SearchColumns(id), columnsBefore);
    EXPECT_EQ(Captions(w), captionsBefore);
    // The refused delete leaves the search current and the menu as it was.
    EXPECT_EQ(CurrentSearchID(w), id);
    // Closes the second connection opened for the triggers.
    sqlite3_close_v2(db);
}

}  // namespace
