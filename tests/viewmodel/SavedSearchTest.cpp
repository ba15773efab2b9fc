// The per-view operations of the list window: saved searches (store, columns
// used, last used, delete) and the per-user master values.

#include "ViewModelFixture.h"

#include <functional>

using namespace vmtest;

namespace {

// Builds a search through the collection's own Create, names it, gives it a fixed creator ID and
// marks it shared, then adds it as the collection's last item. Items are numbered from 1 here, so
// callers store it by passing Count() as the index.
CoLDUVFilterRef NewSearch(CoLdUVFiltersRef filters, const QString& name, const QString& text)
{
    CoLDUVFilterRef f = filters->Create();
    f->FilterName = name;
    f->FilterString = text;
    // The creator is set here, not taken from the session user, and the expected SQL in the tests
    // quotes this same ID.
    f->CreatorID = QStringLiteral("JSMITH");
    f->bShared = true;
    filters->Add(f);
    return f;
}

}  // namespace

// The search has no stored row yet, so it is inserted. First the lock procedure runs with id 0 and
// the creator and name, then the insert reads back its identity, then the column list is deleted
// and rebuilt. Last, the lock runs again with the new id. The second half stores the same object
// again and shows that a search which has learned its id is not inserted a second time.
TEST_F(ViewModelTest, StoreFilterInsertsANewSearchAndRecordsTheColumnsItUses)
{
    CoLdUVRef view = GetView(12, 0);
    // {CustName} and {custname} differ only in case, so only base column 2 is recorded for them;
    // {Total} gives column 4.
    CoLDUVFilterRef f = NewSearch(view->Filters(), QStringLiteral("O'Hara"),
                                  QStringLiteral("WHERE {CustName} = 'x' OR {custname} = 'y' OR {Total} > 5"));
    ClearLog();
    view->StoreFilter(view->Filters()->Count(), true);

    // The identity read back after the insert goes to the search object. No other insert comes
    // between, so it is also the table's largest id.
    const QString id = QString::number(f->ViewFilterID());
    EXPECT_EQ(id, Value("SELECT MAX(ViewFilterID) FROM LdViewFilters"));
    // First the stored versions of the search and of its creator's searches of that
    // name; last the version it wrote, before the commit.
    EXPECT_EQ(LoggedStarting(QStringLiteral("EXEC Ld_LockViewFilterForSave")),
              (QStringList{"EXEC Ld_LockViewFilterForSave 0,12,'JSMITH','O''Hara'",
                           "EXEC Ld_LockViewFilterForSave " + id + ",12,'JSMITH','O''Hara'"}));
    EXPECT_EQ(Log().value(0), "EXEC Ld_LockViewFilterForSave 0,12,'JSMITH','O''Hara'");
    // Text values are quoted by doubling each apostrophe inside them, and the flags are written as
    // -1 or 0. CreateDate and LastUpdate come from GETDATE() on the server.
    EXPECT_EQ(Log().value(1), Lines({"INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, Shared, Complex, "
                                     "CreatorID, UpdatorID, CreateDate, LastUpdate ) ",
                                     "SELECT ViewID = 12,", "FilterName = 'O''Hara',",
                                     "FilterString = 'WHERE {CustName} = ''x'' OR {custname} = ''y'' OR {Total} > 5',",
                                     "Shared = -1,", "Complex = 0,", "CreatorID = 'JSMITH',", "UpdatorID = 'JSMITH',",
                                     "CreateDate = GETDATE(),", "LastUpdate = GETDATE()"}) +
                                  "\r\nSELECT SCOPE_IDENTITY()");
    // The columns come loaded on demand, then one insert per exact-case token; the
    // name " Total " matches {Total}.
    const QStringList rest = Log().mid(Log().indexOf("EXEC Ld_GetViewColumns 12") + 1);
    // Index 2 is the statement right after the insert: the search's old column rows are deleted
    // before the view's columns are loaded by the call the next check searches for.
    EXPECT_EQ(Log().indexOf("DELETE FROM LdViewFilterColumns WHERE ViewFilterID = " + id), 2);
    // After the columns are loaded, the log holds exactly the two column inserts and then the
    // closing lock call, so nothing else is written for the search.
    EXPECT_EQ(rest, (QStringList{"INSERT INTO LdViewFilterColumns(ViewFilterID, BaseColumnID) VALUES (" + id + ",2)",
                                 "INSERT INTO LdViewFilterColumns(ViewFilterID, BaseColumnID) VALUES (" + id + ",4)",
                                 "EXEC Ld_LockViewFilterForSave " + id + ",12,'JSMITH','O''Hara'"}));
    // The flags written as -1 and 0 read back from this database as 1 and 0.
    EXPECT_EQ(Value("SELECT ViewID, FilterName, Shared, Complex, CreatorID, UpdatorID FROM LdViewFilters "
                    "WHERE ViewFilterID = " + id),
              "12|O'Hara|1|0|JSMITH|JSMITH");
    EXPECT_EQ(Rows("SELECT BaseColumnID FROM LdViewFilterColumns WHERE ViewFilterID = " + id + " ORDER BY 1"),
              (QStringList{"2", "4"}));

    // Storing it again with other columns replaces its column list.
    f->FilterString = QStringLiteral("WHERE {Region} = 'North'");
    // The same index now names a search with a stored id, so this store replaces its column rows.
    // The name count of 1 shows that no second row was inserted.
    view->StoreFilter(view->Filters()->Count(), true);
    EXPECT_EQ(Rows("SELECT BaseColumnID FROM LdViewFilterColumns WHERE ViewFilterID = " + id), QStringList{"3"});
    EXPECT_EQ(Value("SELECT COUNT(*) FROM LdViewFilters WHERE FilterName = 'O''Hara'"), "1");
}

// A search read from the database (Item(1) is row 55) is updated in place: the log is the lock
// call, one UPDATE and the lock call again. With false as the second argument, no statement
// touches its column list.
TEST_F(ViewModelTest, StoreFilterUpdatesAStoredSearchWithItsSharing)
{
    CoLdUVRef view = GetView(12, 0);
    CoLDUVFilterRef f = view->Filters()->Item(1);
    ASSERT_EQ(f->ViewFilterID(), 55);
    f->FilterName = QStringLiteral("Bigger ones");
    f->bShared = false;
    f->SetComplex(true);
    ClearLog();
    view->StoreFilter(1, false);
    const QString lock = "EXEC Ld_LockViewFilterForSave 55,12,'JSMITH','Bigger ones'";
    // CreatorID and CreateDate are not in the UPDATE, so the stored creator keeps its trailing
    // blanks, as the read-back below shows. bShared false is written as 0 and SetComplex(true) as
    // -1.
    EXPECT_EQ(Log(), (QStringList{lock,
                                  Lines({"UPDATE LdViewFilters SET ", "FilterName = 'Bigger ones',",
                                         "FilterString = 'WHERE {Total} > 100',", "Shared = 0,", "Complex = -1,",
                                         "UpdatorID = 'JSMITH',", "LastUpdate = GETDATE()", "WHERE ViewFilterID = 55"}),
                                  lock}));
    EXPECT_EQ(f->ViewFilterID(), 55);
    // The creator left as stored; who changed it and when recorded, and known to the search.
    EXPECT_EQ(Value("SELECT FilterName, Shared, Complex, CreatorID, UpdatorID FROM LdViewFilters WHERE ViewFilterID = 55"),
              "Bigger ones|0|1|JSMITH  |JSMITH");
    // The stamp must be a real value: an empty string or the <null> text would mean LastUpdate was
    // never set.
    const QString stamped = Value("SELECT LastUpdate FROM LdViewFilters WHERE ViewFilterID = 55");
    EXPECT_FALSE(stamped.isEmpty() || stamped == QStringLiteral("<null>"));
    // The search's loaded version matches the row as written. A later store of this search
    // therefore compares against its own save instead of reporting it as a save made by someone
    // else.
    EXPECT_EQ(f->LoadedVersion().lastUpdate, stamped);
    EXPECT_EQ(f->LoadedVersion().updatorID, QStringLiteral("JSMITH"));
}

// A trigger makes every update of LdViewFilters abort. StoreFilter must raise an AppError carrying
// the database message and must leave no transaction open.
TEST_F(ViewModelTest, StoreFilterRaisesWhatTheDatabaseRejects)
{
    RunOnFile(QStringLiteral("CREATE TRIGGER rejectFilter BEFORE UPDATE ON LdViewFilters "
                             "BEGIN SELECT RAISE(ABORT, 'searches are locked'); END;"));
    CoLdUVRef view = GetView(12, 0);
    view->Filters()->Item(1)->FilterName = QStringLiteral("renamed");
    ClearLog();
    try {
        view->StoreFilter(1, true);
        // Reached only when StoreFilter returns without raising.
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("searches are locked")));
    }
    EXPECT_EQ(m_db->TransactionDepth(), 0);
    // The failing UPDATE runs before any column statement, so no DELETE is logged.
    EXPECT_TRUE(LoggedStarting(QStringLiteral("DELETE")).isEmpty());  // its columns were not touched
    EXPECT_EQ(Value("SELECT FilterName FROM LdViewFilters WHERE ViewFilterID = 55"), "Big ones");
}

// StoreFilter, SaveLastUsedFilter and DeleteFilter each raise ObjectNotSet until the searches have
// been read. Once they are read, an index past the three stored searches raises
// SubscriptOutOfRange.
TEST_F(ViewModelTest, SearchOperationsNeedTheSearchesRead)
{
    CoLdUVRef view = GetView(12, 0);
    EXPECT_EQ(ErrorOf([&] { view->StoreFilter(1, false); }), vberr::ObjectNotSet);
    EXPECT_EQ(ErrorOf([&] { view->SaveLastUsedFilter(1); }), vberr::ObjectNotSet);
    EXPECT_EQ(ErrorOf([&] { view->DeleteFilter(1); }), vberr::ObjectNotSet);
    // The result is dropped; the call is made only to read the searches.
    view->Filters();
    EXPECT_EQ(ErrorOf([&] { view->StoreFilter(4, false); }), vberr::SubscriptOutOfRange);
}

// Store(true) saves the view as a new one, and the listed searches then become its copies, each
// with its own id. StoreFilter on Item(1) therefore writes the copy's row and leaves row 55 of the
// source view as it was.
TEST_F(ViewModelTest, CopiedSearchesAreStoredAsTheCopies)
{
    CoLdUVRef view = GetView(12, 0);
    // Both lists are read before Store(true) so that they are copied along with the view.
    view->Filters();
    view->Columns();
    view->ViewName = QStringLiteral("vwCustomerCopy");  // a view's name is its own
    ASSERT_TRUE(view->Store(true));
    CoLDUVFilterRef copy = view->Filters()->Item(1);
    EXPECT_NE(copy->ViewFilterID(), 55);
    copy->FilterName = QStringLiteral("Copy renamed");
    view->StoreFilter(1, false);
    EXPECT_EQ(Value("SELECT FilterName FROM LdViewFilters WHERE ViewFilterID = 55"), "Big ones");
    EXPECT_EQ(Value("SELECT ViewID, FilterName FROM LdViewFilters WHERE ViewFilterID = " +
                    QString::number(copy->ViewFilterID())),
              QString::number(view->ViewID()) + "|Copy renamed");
}

// Each call writes the row at once: index 2 writes the id of the second search (56), index 0
// writes NULL, and index 3 writes 57.
TEST_F(ViewModelTest, SaveLastUsedFilterRecordsTheSearchOrNull)
{
    CoLdUVRef view = GetView(12, 0);
    view->Filters();
    ClearLog();
    view->SaveLastUsedFilter(2);
    view->SaveLastUsedFilter(0);
    EXPECT_EQ(Log(), (QStringList{"UPDATE LdViews SET LastUsedFilter = 56 WHERE ViewID = 12",
                                  "UPDATE LdViews SET LastUsedFilter = NULL WHERE ViewID = 12"}));
    EXPECT_EQ(Value("SELECT LastUsedFilter FROM LdViews WHERE ViewID = 12"), "<null>");
    // These writes do not change the object's own LastUsedFilter; it keeps the value read when the
    // view was loaded.
    EXPECT_EQ(view->LastUsedFilter, 55);
    view->SaveLastUsedFilter(3);
    EXPECT_EQ(Value("SELECT LastUsedFilter FROM LdViews WHERE ViewID = 12"), "57");
}

// ClearLastUsedFilter(55) sets the row to NULL only if it still holds 55. A different id stored
// after the load is kept, and NULL stays NULL. In all three cases the object's field becomes 0.
TEST_F(ViewModelTest, ClearLastUsedFilterClearsOnlyWhileTheViewStillNamesThatSearch)
{
    struct Case {
        const char* storedSince;  // LastUsedFilter as another window left it after the load
        const char* after;
    };
    const Case cases[] = {{"55", "<null>"}, {"57", "57"}, {"NULL", "<null>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedSince);
        // Each pass loads the view with 55 stored, so the object always reads the same value.
        RunOnFile(QStringLiteral("UPDATE LdViews SET LastUsedFilter = 55 WHERE ViewID = 12"));
        CoLdUVRef view = GetView(12, 0);
        // This change comes after the load, so only the row differs from what the object read.
        RunOnFile(QStringLiteral("UPDATE LdViews SET LastUsedFilter = %1 WHERE ViewID = 12").arg(c.storedSince));
        view->ClearLastUsedFilter(55);
        EXPECT_EQ(Value("SELECT LastUsedFilter FROM LdViews WHERE ViewID = 12"), c.after);
        EXPECT_EQ(view->LastUsedFilter, 0);
    }
}

// StoredFilterColumns reads the view's columns from the database at the time of the call, while
// Columns() keeps returning the list loaded earlier. The test makes the two differ and checks each
// one.
TEST_F(ViewModelTest, StoredFilterColumnsAreReadAsStoredNowAndLeaveTheLoadedColumns)
{
    CoLdUVRef view = GetView(12, 0);
    const auto filterNames = [](const CoLdUVColumnsRef& columns) {
        QStringList names;
        for (const CoLdUVColumnRef& c : *columns)
            if (c->Filterable)
                names << c->ColumnName;
        return names;
    };
    const QStringList loaded = filterNames(view->Columns());
    ASSERT_EQ(loaded.size(), 3);
    // Another user's editor takes the second filter column off the view.
    RunOnFile(QStringLiteral("UPDATE LdViewColumns SET Filterable = 0 WHERE ViewColumnID = 41"));
    QStringList now = loaded;
    // removeAt is 0-based, so index 1 drops the second filter column, the one with ViewColumnID
    // 41.
    now.removeAt(1);
    EXPECT_EQ(filterNames(view->StoredFilterColumns()), now);
    EXPECT_EQ(filterNames(view->Columns()), loaded);
}

// Deleting search 55 takes the lock call and then one batch that removes its column rows before
// its own row. The collection shrinks from 3 to 2, and the former second item moves to position 1.
TEST_F(ViewModelTest, DeleteFilterDeletesTheSearchAndItsColumnsInOneBatch)
{
    // Column rows for two searches, so the test can show that only 55's rows are removed.
    RunOnFile(QStringLiteral("INSERT INTO LdViewFilterColumns VALUES (55, 4), (56, 2)"));
    CoLdUVRef view = GetView(12, 0);
    CoLdUVFiltersRef filters = view->Filters();
    CoLDUVFilterRef second = filters->Item(2);
    ClearLog();
    EXPECT_EQ(view->DeleteFilter(1), CoLdUV::FilterWrite::Written);
    EXPECT_EQ(Log(), (QStringList{"EXEC Ld_LockViewFilterForSave 55,12,'JSMITH','Big ones'",
                                  "DELETE FROM LdViewFilterColumns WHERE ViewFilterID =  55\r\n\r\n"
                                  "DELETE FROM LdViewFilters WHERE ViewFilterID =  55"}));
    EXPECT_EQ(filters->Count(), 2);
    EXPECT_EQ(filters->Item(1), second);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM LdViewFilters WHERE ViewFilterID = 55"), "0");
    // Only 56's column row is left.
    EXPECT_EQ(Rows("SELECT ViewFilterID FROM LdViewFilterColumns"), QStringList{"56"});
    // The view still names the deleted search as its last used one.
    EXPECT_EQ(Value("SELECT LastUsedFilter FROM LdViews WHERE ViewID = 12"), "55");
}

// The first call for a name finds no row for the user. It copies the default from LdMaster into
// LdMasterUsers with one INSERT ... SELECT and returns that value. Later calls read the user's own
// row and insert nothing.
TEST_F(ViewModelTest, GetMasterValueCopiesTheDefaultOnce)
{
    const QString condition = QStringLiteral("mu.MasterUser = 'JSMITH' AND m.MasterName = 'OpeningLinkedViews'");
    CoLdUVRef view = GetView(12, 0);
    ClearLog();
    EXPECT_EQ(view->GetMasterValue(QStringLiteral("OpeningLinkedViews")), QStringLiteral("1"));
    EXPECT_EQ(LoggedStarting(QStringLiteral("INSERT")),
              QStringList{"INSERT INTO LdMasterUsers (MasterID, MasterUser, MasterValue) SELECT MasterID, "
                          "MasterUser = 'JSMITH', MasterValue FROM LdMaster WHERE MasterName = 'OpeningLinkedViews'"});
    // Every read joins the two tables as mu and m and filters on both the user and the master
    // name.
    for (const QString& s : Log())
        if (!s.startsWith(QStringLiteral("INSERT")))
            EXPECT_TRUE(s.contains(condition)) << s.toStdString();
    EXPECT_EQ(Rows("SELECT MasterID, MasterUser, MasterValue FROM LdMasterUsers"), QStringList{"1|JSMITH|1"});

    // The user's own value from then on.
    RunOnFile(QStringLiteral("UPDATE LdMasterUsers SET MasterValue = '0'"));
    ClearLog();
    EXPECT_EQ(view->GetMasterValue(QStringLiteral("OpeningLinkedViews")), QStringLiteral("0"));
    EXPECT_TRUE(LoggedStarting(QStringLiteral("INSERT")).isEmpty());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM LdMasterUsers"), "1");

    // A name LdMaster does not hold has no value.
    EXPECT_NE(ErrorOf([&] { view->GetMasterValue(QStringLiteral("Missing")); }), 0);
}

// Both the session user and the requested name are quoted by doubling the apostrophe, in the
// INSERT and in the stored row.
TEST_F(ViewModelTest, GetMasterValueQuotesTheUserAndTheName)
{
    RunOnFile(QStringLiteral("INSERT INTO LdMaster VALUES (3, 'It''s', 'yes')"));
    // The session user ID is read from this global, as the stored MasterUser shows.
    g_sUserID = QStringLiteral("D'Arcy");
    CoLdUVRef view = GetView(12, 0);
    ClearLog();
    EXPECT_EQ(view->GetMasterValue(QStringLiteral("It's")), QStringLiteral("yes"));
    EXPECT_EQ(LoggedStarting(QStringLiteral("INSERT")),
              QStringList{"INSERT INTO LdMasterUsers (MasterID, MasterUser, MasterValue) SELECT MasterID, "
                          "MasterUser = 'D''Arcy', MasterValue FROM LdMaster WHERE MasterName = 'It''s'"});
    EXPECT_EQ(Rows("SELECT MasterID, MasterUser FROM LdMasterUsers"), QStringList{"3|D'Arcy"});
}

// Each case loads the view with search 55 applied and lets another writer change the searches. The
// store or delete must then write nothing, leave no open transaction, and report the right result
// and newer version. Accepting that version lets the same action write.
TEST_F(ViewModelTest, AStoreOrDeleteOfASearchChecksItsStoredRowFirstAndWritesNothingOverAnotherWrite)
{
    // JSMITH's window applied "Big ones" (55), then read the searches again; meanwhile
    // another program wrote as the case says.
    const QString otherSave = QStringLiteral(
        "UPDATE LdViewFilters SET FilterString = 'WHERE {Total} > 7', UpdatorID = 'BJONES', "
        "LastUpdate = '2026-01-01 10:00:00.000' WHERE ViewFilterID = 55");
    using W = CoLdUV::FilterWrite;
    struct Case {
        const char* what;
        QString meanwhile;
        std::function<W(CoLdUV&)> act;
        // The FilterWrite the first attempt must return: ChangedElsewhere, Gone or NameInUse.
        W result;
        const char* newerBy;  // who saved the search the user is told of; nullptr: none
        bool applied;         // the window had applied that search
        const char* newerWhen = "2026-01-01 10:00:00.000";  // when, as the row says
    };
    // A write that records neither who nor when (a desktop of the previous release,
    // a site's script, the sqlite3 shell): the row's last save is named. And a save
    // by the same user in the same millisecond as the one the window applied.
    const QString plainWrite =
        QStringLiteral("UPDATE LdViewFilters SET FilterString = 'WHERE {Total} > 7' WHERE ViewFilterID = 55");
    // LastUpdate = LastUpdate keeps the stored stamp and the saver stays the same user. The change
    // must still be found, even though who and when match what the window loaded.
    const QString sameMoment = QStringLiteral(
        "UPDATE LdViewFilters SET FilterString = 'WHERE {Total} > 7', UpdatorID = 'JSMITH', "
        "LastUpdate = LastUpdate WHERE ViewFilterID = 55");
    // Renames the first listed search and stores it. Passing "Big ones" leaves the name unchanged,
    // so that case is a plain store.
    auto renamed = [](const char* name) {
        return [name](CoLdUV& v) {
            v.Filters()->Item(Variant(int32_t(1)))->FilterName = QString::fromLatin1(name);
            return v.StoreFilter(1, true);
        };
    };
    // Appends a new search with the given name and stores it as the last item.
    auto newSearch = [](const char* name) {
        return [name](CoLdUV& v) {
            CoLDUVFilterRef f = NewSearch(v.Filters(), QString::fromLatin1(name), QStringLiteral("WHERE {Total} > 9"));
            return v.StoreFilter(v.Filters()->Count(), true);
        };
    };
    auto deleted = [](CoLdUV& v) { return v.DeleteFilter(1); };
    // Gone and NameInUse report no newer version. A new search whose name was stored meanwhile
    // reports that row's save, with applied false because the window applied 55, not that row.
    const Case cases[] = {
        {"a save by another user, store", otherSave, renamed("Big ones"), W::ChangedElsewhere, "BJONES", true},
        {"a save by another user, rename", otherSave, renamed("Bigger"), W::ChangedElsewhere, "BJONES", true},
        {"a save by another user, delete", otherSave, deleted, W::ChangedElsewhere, "BJONES", true},
        {"a write without who and when, store", plainWrite, renamed("Big ones"), W::ChangedElsewhere, "JSMITH", true,
         "2026-01-01 09:00:00.000"},
        {"a write without who and when, rename", plainWrite, renamed("Bigger"), W::ChangedElsewhere, "JSMITH", true,
         "2026-01-01 09:00:00.000"},
        {"a write without who and when, delete", plainWrite, deleted, W::ChangedElsewhere, "JSMITH", true,
         "2026-01-01 09:00:00.000"},
        {"a save in the same millisecond, store", sameMoment, renamed("Big ones"), W::ChangedElsewhere, "JSMITH", true,
         "2026-01-01 09:00:00.000"},
        {"the row deleted, store", QStringLiteral("DELETE FROM LdViewFilters WHERE ViewFilterID = 55"),
         renamed("Big ones"), W::Gone, nullptr, false},
        {"the row deleted, delete", QStringLiteral("DELETE FROM LdViewFilters WHERE ViewFilterID = 55"), deleted,
         W::Gone, nullptr, false},
        {"a rename to a name its creator stored meanwhile",
         QStringLiteral("INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, CreatorID, UpdatorID, LastUpdate) "
                        "VALUES (12, 'Taken', '', 'JSMITH', 'JSMITH', '2026-01-01 10:00:00.000')"),
         renamed("Taken"), W::NameInUse, nullptr, false},
        {"a new search of a name its creator stored meanwhile",
         QStringLiteral("INSERT INTO LdViewFilters (ViewID, FilterName, FilterString, CreatorID, UpdatorID, LastUpdate) "
                        "VALUES (12, 'Fresh', '', 'JSMITH', 'JSMITH', '2026-01-01 10:00:00.000')"),
         newSearch("Fresh"), W::ChangedElsewhere, "JSMITH", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass starts from the same three rows. Row 55 is stored with a creator that has
        // trailing blanks and a fixed LastUpdate, which the cases that report the row's last save
        // name.
        RunOnFile(QStringLiteral("DELETE FROM LdViewFilters WHERE ViewFilterID NOT IN (55, 56, 57);"
                                 "DELETE FROM LdViewFilters WHERE ViewFilterID = 55;"
                                 "INSERT INTO LdViewFilters (ViewFilterID, ViewID, FilterName, FilterString, Shared, "
                                 "Complex, CreatorID, UpdatorID, LastUpdate) VALUES (55, 12, 'Big ones', "
                                 "'WHERE {Total} > 100', 1, 0, 'JSMITH  ', 'JSMITH', '2026-01-01 09:00:00.000')"));
        CoLdUVRef view = GetView(12, 0);
        view->Filters();
        // Marks search 1 (row 55) as applied; NewerStoredFilter later reports this in its applied
        // flag.
        view->FilterApplied(1);
        RunOnFile(c.meanwhile);
        // The window reads the searches again whenever its menu opens; a search gone
        // meanwhile is acted on from the copy read before.
        if (!c.meanwhile.startsWith(QLatin1String("DELETE")))
            view->ReloadFilters();
        // A snapshot of the whole table, compared after the action to show that nothing was
        // written.
        const QStringList before = Rows("SELECT * FROM LdViewFilters ORDER BY ViewFilterID");
        const int16_t count = view->Filters()->Count();
        EXPECT_EQ(c.act(*view), c.result);
        EXPECT_EQ(Rows("SELECT * FROM LdViewFilters ORDER BY ViewFilterID"), before);
        EXPECT_EQ(m_db->TransactionDepth(), 0);
        // A refused delete keeps the search in the list.
        if (QLatin1String(c.what).endsWith(QLatin1String("delete")))
            EXPECT_EQ(view->Filters()->Count(), count);
        ASSERT_EQ(view->NewerStoredFilter().has_value(), c.newerBy != nullptr);
        if (c.newerBy) {
            EXPECT_EQ(view->NewerStoredFilter()->version.updatorID, QString::fromLatin1(c.newerBy));
            EXPECT_EQ(view->NewerStoredFilter()->version.lastUpdate, QString::fromLatin1(c.newerWhen));
            EXPECT_EQ(view->NewerStoredFilter()->applied, c.applied);
            // Written over once the user accepts it.
            view->AcceptNewerStoredFilter();
            EXPECT_EQ(c.act(*view), W::Written);
            EXPECT_NE(Rows("SELECT * FROM LdViewFilters ORDER BY ViewFilterID"), before);
        }
    }
}

// A new search given the name of its creator's applied search is written into that search's row,
// 55, and not into a second row with the same name. The old copy of that row is dropped from the
// list.
TEST_F(ViewModelTest, ANewSearchNamedAsAnAppliedOneOfItsCreatorGoesIntoThatRow)
{
    CoLdUVRef view = GetView(12, 0);
    view->Filters();
    view->FilterApplied(1);
    // Kept so the test can check that this copy is no longer listed after the store.
    const CoLDUVFilterRef stale = view->Filters()->Item(Variant(int32_t(1)));
    CoLDUVFilterRef f = NewSearch(view->Filters(), QStringLiteral("Big ones"), QStringLiteral("WHERE {Total} > 9"));
    f->bShared = false;
    EXPECT_EQ(view->StoreFilter(view->Filters()->Count(), true), CoLdUV::FilterWrite::Written);
    // The new object takes the existing row's id.
    EXPECT_EQ(f->ViewFilterID(), 55);
    EXPECT_EQ(Rows("SELECT ViewFilterID, FilterString, Shared FROM LdViewFilters WHERE FilterName = 'Big ones'"),
              QStringList{"55|WHERE {Total} > 9|0"});
    // The copy of the row read before is no longer listed.
    for (const CoLDUVFilterRef& s : *view->Filters())
        EXPECT_NE(s, stale);
}

// AccessToFilter sorts an id into Listed, NotShared or Gone. Through its pointers it reports who
// last saved the search (or its creator when no saver is stored) and whether it is shared. An
// unknown id leaves both outputs at their empty defaults.
TEST_F(ViewModelTest, AccessToFilterTellsAnotherUsersSearchMadePrivateFromADeletedOne)
{
    RunOnFile(QStringLiteral("INSERT INTO LdViewFilters (ViewFilterID, ViewID, FilterName, FilterString, Shared, "
                             "Complex, CreatorID, UpdatorID) VALUES "
                             "(58, 12, 'Theirs', '', 0, 0, 'BJONES', NULL), (59, 12, 'Unshared', '', 0, 0, 'BJONES', 'ADMIN')"));
    CoLdUVRef view = GetView(12, 0);
    // The view user is set in lower case, while row 55's creator is stored in upper case with
    // trailing blanks; 55 and 56 still count as the user's own.
    view->ViewUser = QStringLiteral("jsmith");
    struct Case {
        int32_t id;
        CoLdUV::FilterAccess access;
        const char* madePrivateBy;
        bool shared;
    };
    const Case cases[] = {
        {55, CoLdUV::FilterAccess::Listed, "JSMITH", true},     // the user's own, shared (creator with blanks)
        {56, CoLdUV::FilterAccess::Listed, "JSMITH", false},    // the user's own, private
        {57, CoLdUV::FilterAccess::Listed, "BJONES", true},     // another user's, shared
        {58, CoLdUV::FilterAccess::NotShared, "BJONES", false}, // no updator: its creator
        {59, CoLdUV::FilterAccess::NotShared, "ADMIN", false},  // who last saved it
        {99, CoLdUV::FilterAccess::Gone, "", false},
    };
    for (const Case& c : cases) {
        QString by;
        bool shared = false;
        EXPECT_EQ(view->AccessToFilter(c.id, &by, &shared), c.access) << c.id;
        EXPECT_EQ(by, QLatin1String(c.madePrivateBy)) << c.id;
        EXPECT_EQ(shared, c.shared) << c.id;
    }
}
