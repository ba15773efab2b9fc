// Saved searches on a view that several users of one company share: each user's
// menu lists the searches shared with all users and the user's own; only a
// search's creator, or admin, saves over it, edits or deletes it; a name of
// another user's private search is neither refused nor overwritten nor given
// away; the view's last used search comes back only to those who may see it.
// jdoe's Save As under a shared search's own name keeps it shared for everyone,
// and a search another user made private is told as such, not as deleted.

#include "SearchTestSupport.h"

#include <QLabel>

using namespace listtest;

namespace {

const QString kOpenOrders = QStringLiteral("Open Orders");  // admin's, shared
const QString kAdminsPrivate = QStringLiteral("Chen~tilde");  // shown as "Chen'tilde"
const QString kAdminsPrivateCriteria = QStringLiteral("WHERE ( {Status} = 'Shipped' )");

class SharedSearchesTest : public SearchMenuTest {
protected:
    void SetUp() override
    {
        SearchMenuTest::SetUp();
        // Saved by admin on Orders without "Share with all users".
        Exec(QStringLiteral("INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, Shared, Complex, CreatorID, "
                            "UpdatorID) VALUES (4, '%1', '%2', 0, 0, 'admin', 'admin')")
                 .arg(kAdminsPrivate, QString(kAdminsPrivateCriteria).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }
    // Closes the windows (each records its last used search) and logs on as another user.
    void SwitchUser(const QString& user, const QString& password)
    {
        for (frmList* w : ListWindows())
            Unload(w);
        CollectUnloadedForms();
        LogOnAs(user, password);
    }
    // The menu's searches, each with the commands it enables once chosen:
    // "name:SaveSaveAsEditDelete".
    QStringList SearchesWithCommands(frmList* w)
    {
        QStringList names;
        for (int i = 5; i < w->mbSearches()->Count(); ++i)
            names << w->mbSearches()->Caption(i);
        QStringList result;
        for (const QString& name : names) {
            ChooseSearch(w, name);
            result << name + QLatin1Char(':') + Kinds(Enabled(w));
        }
        return result;
    }
    // The rows of Orders' searches: "name|shared|creator", by row id.
    QStringList OrdersSearches()
    {
        return Rows(QStringLiteral("SELECT FilterName, Shared, CreatorID FROM LdViewFilters WHERE ViewID = 4 "
                                   "ORDER BY ViewFilterID"));
    }
    // jdoe's shared "JD Renamed" on Orders applied in admin's window and in jdoe's,
    // open at once as on two desktops: admin's opens first, then the session is
    // jdoe's; each window acts for the user its view was loaded for.
    std::pair<frmList*, frmList*> JdRenamedInBothWindows()
    {
        Exec(QStringLiteral("INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, Shared, Complex, CreatorID, "
                            "UpdatorID, LastUpdate) VALUES (4, 'JD Renamed', '%1', -1, 0, 'jdoe', 'jdoe', "
                            "'2026-01-05 10:00:00')")
                 .arg(QString(kJdRenamedCriteria).replace(QLatin1Char('\''), QStringLiteral("''"))));
        SwitchUser(QStringLiteral("admin"), QStringLiteral("admin"));
        frmList* admins = OpenView(QStringLiteral("ORDERS_1"));
        if (admins)
            ChooseSearch(admins, QStringLiteral("JD Renamed (jdoe)"));
        LogOnAs(QStringLiteral("jdoe"), QStringLiteral("secret"));
        frmList* jdoes = OpenView(QStringLiteral("ORDERS_1"));
        if (jdoes)
            ChooseSearch(jdoes, QStringLiteral("JD Renamed"));
        return {admins, jdoes};
    }
    static inline const QString kJdRenamedCriteria = QStringLiteral("WHERE ( {Status} = 'Open' )");
};

TEST_F(SharedSearchesTest, EachUserListsTheSharedSearchesAndTheirOwnAndMayChangeOnlyTheirOwn)
{
    struct Case {
        const char* user;
        const char* password;
        QStringList searches;  // name:Save,SaveAs,Edit,Delete
    };
    const Case cases[] = {
        // Another user's shared search can be used and saved under a new name only.
        {"jdoe", "secret",
         {"Big Orders:1111", "Large Lines in 2024 (asmith):0100", "Not Yet Invoiced:0111", "Open Orders (admin):0100"}},
        // The creator's id as typed at the logon, in other letter case.
        {"JDOE", "secret",
         {"Big Orders:1111", "Large Lines in 2024 (asmith):0100", "Not Yet Invoiced:0111", "Open Orders (admin):0100"}},
        // admin holds every right: it changes asmith's shared search too, yet does
        // not see jdoe's private ones.
        {"admin", "admin", {"Chen'tilde:1111", "Large Lines in 2024 (asmith):0111", "Open Orders:1111"}},
        {"asmith", "alice", {"Large Lines in 2024:0111", "Open Orders (admin):0100"}},
    };
    const QStringList stored = OrdersSearches();
    for (const Case& c : cases) {
        SwitchUser(QLatin1String(c.user), QLatin1String(c.password));
        frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
        ASSERT_NE(orders, nullptr) << c.user;
        EXPECT_EQ(SearchesWithCommands(orders), c.searches) << c.user;
    }
    EXPECT_EQ(OrdersSearches(), stored);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SharedSearchesTest, EachUsersCommandsWriteOnlyWhatThatUserMayChange)
{
    const QStringList stored = OrdersSearches();
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    ASSERT_EQ(orders->pmFilter()->Text(), kOpenOrders);

    // jdoe on admin's shared search: Save, Edit and Delete, even when reported by
    // the menu, neither ask nor write.
    orders->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {Status} = 'Closed' )"), false);
    ExpectChangeCommandsDoNothing(orders);
    EXPECT_EQ(OrdersSearches(), stored);

    // Save As makes jdoe's own copy; under the name of admin's private search it is
    // neither refused (which would give the name away) nor written over admin's.
    QStringList expected = stored;
    for (const QString& name : {QStringLiteral("Closed Orders"), kAdminsPrivate}) {
        DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(name, false, false));
        Command(orders, "SAVE_AS", true);
        EXPECT_TRUE(driver.Ran()) << qPrintable(name);
        expected << name + QStringLiteral("|0|jdoe");
        EXPECT_EQ(OrdersSearches(), expected) << qPrintable(name);
        EXPECT_EQ(Kinds(Enabled(orders)), QStringLiteral("1111")) << qPrintable(name);
    }
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));

    // admin sees its own "Chen'tilde" once, not jdoe's of the same name, and deletes
    // asmith's shared search: admin holds every right.
    SwitchUser(QStringLiteral("admin"), QStringLiteral("admin"));
    orders = OpenView(QStringLiteral("ORDERS_1"));
    EXPECT_EQ(Captions(orders).mid(5), (QStringList{QStringLiteral("Chen'tilde"), QStringLiteral("Large Lines in 2024 (asmith)"),
                                                    QStringLiteral("Open Orders")}));
    ChooseSearch(orders, QStringLiteral("Chen'tilde"));
    EXPECT_EQ(orders->pmFilter()->WhereText(), kAdminsPrivateCriteria);
    ChooseSearch(orders, QStringLiteral("Large Lines in 2024 (asmith)"));
    answers.push_back(vbYes);
    Command(orders, "DELETE", false);
    expected.removeAll(QStringLiteral("Large Lines in 2024|1|asmith"));
    EXPECT_EQ(OrdersSearches(), expected);
}

TEST_F(SharedSearchesTest, ARenameKeepsTheNameFreeAmongTheCreatorsSearches)
{
    // jdoe's "Big Orders", shared; jdoe's "Not Yet Invoiced" stays private.
    Exec(QStringLiteral("UPDATE LdViewFilters SET Shared = -1 WHERE ViewID = 4 AND FilterName = 'Big Orders'"));
    SwitchUser(QStringLiteral("admin"), QStringLiteral("admin"));
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    ChooseSearch(orders, QStringLiteral("Big Orders (jdoe)"));
    ASSERT_EQ(Kinds(Enabled(orders)), QStringLiteral("1111"));
    struct Case {
        QString name;
        bool refused;
    };
    const Case cases[] = {
        // jdoe already has that name: two of jdoe's searches would share it.
        {QStringLiteral("Not Yet Invoiced"), true},
        {QStringLiteral("Large Orders"), false},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const QStringList before = OrdersSearches();
        DialogDriver driver(QStringLiteral("frmListSearchName"), [&](Form* f) {
            auto* d = static_cast<frmListSearchName*>(f);
            d->txtName()->setText(c.name);
            d->cmdOK()->click();
            if (IsFormLoaded(d) && d->isVisible())
                d->cmdCancel()->click();
        });
        Command(orders, "EDIT", !c.refused);
        EXPECT_TRUE(driver.Ran()) << qPrintable(c.name);
        EXPECT_EQ(Prompts(boxes),
                  c.refused ? QStringList{QString::fromLatin1(frmListSearchName::kNameInUseMessage)} : QStringList())
            << qPrintable(c.name);
        if (c.refused)
            EXPECT_EQ(OrdersSearches(), before) << qPrintable(c.name);
    }
    // The renamed search is still jdoe's, and still shared.
    EXPECT_TRUE(OrdersSearches().contains(QStringLiteral("Large Orders|1|jdoe")));
}

TEST_F(SharedSearchesTest, TheLastUsedSearchComesBackOnlyToThoseWhoMaySeeIt)
{
    const QString adminsSearch = QString::number(SearchId(4, kAdminsPrivate));
    Exec(QStringLiteral("UPDATE LdViews SET LastUsedFilter = %1 WHERE ViewID = 4").arg(adminsSearch));
    const auto lastUsed = [this] { return Value(QStringLiteral("SELECT LastUsedFilter FROM LdViews WHERE ViewID = 4")); };

    // jdoe: nothing of admin's private search, neither its name nor its criteria.
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    EXPECT_EQ(orders->pmFilter()->Text(), QStringLiteral("QuickSearch"));
    EXPECT_FALSE(orders->lblSearchName()->isVisible());
    EXPECT_EQ(orders->pmFilter()->WhereText(), QString());
    EXPECT_EQ(ListStatement(orders).indexOf(QStringLiteral("Shipped")), -1) << qPrintable(ListStatement(orders));
    EXPECT_FALSE(Captions(orders).contains(QStringLiteral("Chen'tilde")));
    EXPECT_EQ(Kinds(Enabled(orders)), QStringLiteral("0000"));
    // Closed as it opened, the view keeps its last used search.
    SwitchUser(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_EQ(lastUsed(), adminsSearch);

    // admin: the search, by its name.
    orders = OpenView(QStringLiteral("ORDERS_1"));
    EXPECT_EQ(orders->pmFilter()->Text(), kAdminsPrivate);
    EXPECT_EQ(orders->lblSearchName()->text(), QStringLiteral("Search: Chen'tilde"));
    EXPECT_EQ(orders->pmFilter()->WhereText(), kAdminsPrivateCriteria);

    // jdoe clears the criteria and closes: no search is the last used one, as for
    // any search left.
    SwitchUser(QStringLiteral("jdoe"), QStringLiteral("secret"));
    orders = OpenView(QStringLiteral("ORDERS_1"));
    orders->cmdClear_Click();
    SwitchUser(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_EQ(lastUsed(), QStringLiteral("<null>"));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
}

TEST_F(SharedSearchesTest, SaveAsUnderTheSharedSearchsOwnNameFromTheKeyboardKeepsItSharedForEveryone)
{
    auto [admins, jdoes] = JdRenamedInBothWindows();
    ASSERT_NE(admins, nullptr);
    ASSERT_NE(jdoes, nullptr);
    const QString shipped = QStringLiteral("WHERE ( {Status} = 'Shipped' )");
    jdoes->pmFilter()->LoadFilter(shipped, false);
    boxes.clear();

    // Searches > Save As, the search's own name typed, Enter.
    QStringList seen;
    {
        DialogDriver driver(QStringLiteral("frmListSearchName"), [&seen](Form* f) {
            auto* d = static_cast<frmListSearchName*>(f);
            seen << d->chkShare()->text() << QString::number(d->chkShare()->isChecked());
            QTest::keyClicks(d->txtName(), QStringLiteral("JD Renamed"));
            seen << QString::number(d->chkShare()->isChecked());
            QTest::keyClick(d->txtName(), Qt::Key_Return);
        });
        Command(jdoes, "SAVE_AS", true);
        ASSERT_TRUE(driver.Ran());
    }
    // A new search starts unshared; the search's own name shows its sharing.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("&Share with all users"), QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    // One row, still shared, with jdoe's new criteria.
    EXPECT_EQ(Rows(QStringLiteral("SELECT FilterString, Shared, UpdatorID FROM LdViewFilters WHERE ViewID = 4 AND "
                                  "FilterName = 'JD Renamed'")),
              QStringList{shipped + QStringLiteral("|1|jdoe")});

    // admin still lists it, and admin's next Save is told of jdoe's save, not of a deletion.
    emit admins->mbSearches()->DropDown();
    EXPECT_TRUE(Captions(admins).contains(QStringLiteral("JD Renamed (jdoe)")));
    admins->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {Status} = 'Closed' )"), false);
    answers = {vbCancel};
    Command(admins, "SAVE", false);
    ASSERT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    EXPECT_TRUE(boxes[0].prompt.startsWith(QStringLiteral("The search 'JD Renamed' was saved by jdoe at ")))
        << qPrintable(boxes[0].prompt);
    EXPECT_EQ(admins->pmFilter()->Text(), QStringLiteral("JD Renamed"));
}

TEST_F(SharedSearchesTest, ASearchAnotherUserMadePrivateIsToldAsNoLongerSharedAndADeletedOneAsDeleted)
{
    const QString privateSaid = QStringLiteral("The search 'JD Renamed' is no longer shared with you: jdoe made it private.");
    const QString deletedSaid = QStringLiteral("The search 'JD Renamed' no longer exists: another user deleted it.");
    const QString kept = QStringLiteral("\r\n\r\nIts criteria stay in the filter pane as an unsaved search; Save As keeps "
                                        "them under a name.");
    struct Case {
        const char* jdoeDoes;  // "unshare": Edit without "Share with all users"; "delete"
        const char* adminDoes;  // a command, or "choose": the search from the menu as it was listed
        QString said;
    };
    const Case cases[] = {
        {"unshare", "SAVE", privateSaid + kept},
        {"unshare", "EDIT", privateSaid + kept},
        {"unshare", "DELETE", privateSaid + kept},
        {"unshare", "choose", privateSaid},
        {"delete", "SAVE", deletedSaid + kept},
        {"delete", "EDIT", deletedSaid + kept},
        {"delete", "choose", deletedSaid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.jdoeDoes) + " then " + c.adminDoes);
        auto [admins, jdoes] = JdRenamedInBothWindows();
        ASSERT_NE(admins, nullptr);
        ASSERT_NE(jdoes, nullptr);
        const bool choose = QLatin1String(c.adminDoes) == QLatin1String("choose");
        // admin changes the rows; to choose a search, admin opens the menu before
        // jdoe's change.
        const QString closed = QStringLiteral("WHERE ( {Status} = 'Closed' )");
        if (choose) {
            ChooseSearch(admins, QStringLiteral("Open Orders"));
            emit admins->mbSearches()->DropDown();
        }
        admins->pmFilter()->LoadFilter(closed, false);
        if (QLatin1String(c.jdoeDoes) == QLatin1String("unshare")) {
            DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(QStringLiteral("JD Renamed"), false, false));
            Command(jdoes, "EDIT", true);
            ASSERT_TRUE(driver.Ran());
        } else {
            answers = {vbYes};
            Command(jdoes, "DELETE", false);
        }
        const QStringList stored = OrdersSearches();
        boxes.clear();
        answers.clear();
        {
            DialogDriver driver(QStringLiteral("frmListSearchName"),
                                [](Form* f) { static_cast<frmListSearchName*>(f)->cmdCancel()->click(); });
            if (choose) {
                // Nothing runs: chosen without waiting for rows.
                const int item = Captions(admins).indexOf(QStringLiteral("JD Renamed (jdoe)"));
                ASSERT_GE(item, 5);
                admins->mbSearches()->ChooseItem(item);
            } else {
                emit admins->mbSearches()->DropDown();
                Command(admins, c.adminDoes, false);
            }
            EXPECT_FALSE(driver.Ran());
        }
        ASSERT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
        EXPECT_EQ(boxes[0].prompt, c.said) << qPrintable(boxes[0].prompt);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Attention Required"));
        // Nothing written; nothing of the search reaches admin's pane; off admin's menu.
        EXPECT_EQ(OrdersSearches(), stored);
        EXPECT_EQ(admins->pmFilter()->WhereText(), closed);
        EXPECT_EQ(admins->pmFilter()->Text(), choose ? QStringLiteral("Open Orders") : QStringLiteral("QuickSearch"));
        EXPECT_FALSE(Captions(admins).contains(QStringLiteral("JD Renamed (jdoe)")));

        SwitchUser(QStringLiteral("jdoe"), QStringLiteral("secret"));
        Exec(QStringLiteral("DELETE FROM LdViewFilters WHERE FilterName = 'JD Renamed'"));
    }
}

TEST_F(SharedSearchesTest, ASaveAsMeetingItsNameSavedMeanwhileKeepsThatSearchsSharingUnlessTheUserChangedIt)
{
    frmList* orders = OpenView(QStringLiteral("ORDERS_1"));
    ASSERT_NE(orders, nullptr);
    struct Case {
        const char* name;
        bool storedShared;  // as jdoe's other program stores it while this one saves
        bool ticked;        // the share box as the user left it for the new name
        const char* shared; // the row afterwards
    };
    const Case cases[] = {
        {"Raced Shared", true, false, "1"},
        {"Raced Private", false, false, "0"},
        {"Raced Ticked", false, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders->pmFilter()->LoadFilter(QStringLiteral("WHERE ( {Status} = 'Shipped' )"), false);
        boxes.clear();
        answers = {vbYes};  // save over it
        {
            DialogDriver driver(QStringLiteral("frmListSearchName"), [&](Form* f) {
                auto* d = static_cast<frmListSearchName*>(f);
                d->txtName()->setText(QLatin1String(c.name));
                if (c.ticked)
                    d->chkShare()->click();
                d->cmdOK()->click();
                // The name checked and free, the search of that name is stored elsewhere.
                Exec(QStringLiteral("INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, Shared, Complex, "
                                    "CreatorID, UpdatorID, LastUpdate) VALUES (4, '%1', 'WHERE ( {Status} = ''Open'' )', "
                                    "%2, 0, 'jdoe', 'jdoe', '2026-01-05 10:00:00')")
                         .arg(QLatin1String(c.name))
                         .arg(c.storedShared ? -1 : 0));
            });
            Command(orders, "SAVE_AS", true);
            ASSERT_TRUE(driver.Ran());
        }
        ASSERT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
        EXPECT_TRUE(boxes[0].prompt.contains(QStringLiteral("after you chose its name here"))) << qPrintable(boxes[0].prompt);
        EXPECT_EQ(Rows(QStringLiteral("SELECT FilterString, Shared FROM LdViewFilters WHERE ViewID = 4 AND FilterName = '%1'")
                           .arg(QLatin1String(c.name))),
                  QStringList{QStringLiteral("WHERE ( {Status} = 'Shipped' )|") + QLatin1String(c.shared)});
    }
}

}  // namespace
