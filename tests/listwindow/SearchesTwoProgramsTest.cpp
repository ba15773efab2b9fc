// Two programs logged on to one company using one shared search: jdoe, in a child
// process of the test program, shares and saves it as the list window's model
// does; admin works in a list window of the test's own. A Save, rename or Delete
// over jdoe's save since admin's window applied the search is told (who and when)
// before anything is written, and does what the user chooses. The same user saving
// one name from two programs at one moment stores one row.

#include "SearchTestSupport.h"

#include "platform/controls/ColumnFormat.h"
#include "platform/controls/FilterControl.h"
#include "viewmodel/GetView.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <cstdio>

using namespace listtest;

namespace {

const char* const kSpecVariable = "QUILLON_SEARCH_SAVE_SPEC";
const int32_t kCustomersView = 3;  // CUSTOMERS_1
const QString kSunbelt = QStringLiteral("Sunbelt");
const QString kCalifornia = QStringLiteral("WHERE ( {State} = 'CA' )");
const QString kTexas = QStringLiteral("WHERE ( {State} = 'TX' )");
const QString kWashington = QStringLiteral("WHERE ( {State} = 'WA' )");

// What a child is told through its environment, fields joined by "|".
struct ChildSpec {
    QString servers, config, registry, user, password;
    QString action;  // "share": a new shared search; "save": the search applied, changed and saved; "race": below;
                     // "unshare": the search applied and saved without sharing, as Edit does; "delete"
    QString name, filter;
    QString barrier;  // race: a folder where the two children meet before each store
    int index = 0;    // race: which of the two children
    int rounds = 0;   // race: how many names
};

// Waits until the file exists; false after a minute.
bool AwaitFile(const QString& path)
{
    for (int waited = 0; !QFile::exists(path); waited += 2) {
        if (waited > 60000)
            return false;
        QThread::msleep(2);
    }
    return true;
}

void Touch(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.close();
}

// Stores the search at that position as the list window does, told of another save
// of it since it was applied: prints who, and saves over it.
void StoreSavingOver(CoLdUV& view, int16_t index)
{
    CoLdUV::FilterWrite result = view.StoreFilter(index, true);
    if (result == CoLdUV::FilterWrite::ChangedElsewhere) {
        std::printf("TOLD: %s\n", qPrintable(view.NewerStoredFilter()->version.updatorID));
        view.AcceptNewerStoredFilter();
        result = view.StoreFilter(index, true);
    }
    EXPECT_EQ(result, CoLdUV::FilterWrite::Written);
}

// Run as a child process of the tests below: logs on and writes searches of the
// Customers view as the list window's Save As and Save do.
TEST(SearchSaveChild, SavesTheSearch)
{
    const QStringList p = qEnvironmentVariable(kSpecVariable).split(QLatin1Char('|'));
    if (p.size() != 11)
        GTEST_SKIP() << "runs only as a child of SearchesTwoProgramsTest";
    const ChildSpec s{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9].toInt(), p[10].toInt()};
    erpdb::SetServersRoot(s.servers);
    erpdb::SetClientConfigRoot(s.config);
    RegistryStore::SetDirectory(s.registry);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) {
        std::printf("BOX: %s\n", qPrintable(r.prompt));
        return static_cast<int>(vbOK);
    });
    clsLogonProfile profile;
    profile.SQLServer = kServer;
    profile.Company = kCompany;
    profile.HBServer = QStringLiteral("hbhost");
    profile.HBServerPort = 1331;
    profile.CurrentUser = s.user;
    profile.CurrentUserPwd = s.password;
    ASSERT_NO_THROW(LogOn(profile, false));

    const CoLdUVRef view = GetView(kCustomersView, 0);
    ASSERT_GT(view->ViewID(), 0);
    const CoLdUVFiltersRef searches = view->Filters();
    auto newSearch = [&](const QString& name, const QString& filter, bool shared) {
        const CoLDUVFilterRef search = searches->Create();
        search->FilterName = name;
        search->FilterString = filter;
        search->CreatorID = view->ViewUser;
        search->bShared = shared;
        searches->Add(search);
        return searches->Count();
    };
    if (s.action == QLatin1String("share")) {
        StoreSavingOver(*view, newSearch(s.name, s.filter, true));
    } else if (s.action == QLatin1String("save") || s.action == QLatin1String("unshare") ||
               s.action == QLatin1String("delete")) {
        int16_t index = 0;
        for (int16_t i = 1; i <= searches->Count(); ++i)
            if (searches->Item(Variant(int32_t(i)))->FilterName == s.name)
                index = i;
        ASSERT_GT(index, 0);
        view->FilterApplied(index);
        if (s.action == QLatin1String("delete")) {
            EXPECT_EQ(view->DeleteFilter(index), CoLdUV::FilterWrite::Written);
        } else {
            if (s.action == QLatin1String("unshare"))
                searches->Item(Variant(int32_t(index)))->bShared = false;
            else
                searches->Item(Variant(int32_t(index)))->FilterString = s.filter;
            StoreSavingOver(*view, index);
        }
    } else if (s.action == QLatin1String("race")) {
        // Each round: the name is checked as the name dialog checks it, the two
        // children meet, and both store a new search of that name at once.
        for (int round = 0; round < s.rounds; ++round) {
            const QString name = s.name + QString::number(round);
            EXPECT_EQ(viewmodel::DBI()
                          .DLookup(QStringLiteral("COUNT(*)"), QStringLiteral("LdViewFilters"),
                                   QStringLiteral("ViewID = %1 AND CreatorID = '%2' AND FilterName = %3")
                                       .arg(kCustomersView)
                                       .arg(view->ViewUser)
                                       .arg(QuoteSQLString(name)))
                          .toInt32(),
                      0);
            Touch(QStringLiteral("%1/%2-%3").arg(s.barrier).arg(s.index).arg(round));
            ASSERT_TRUE(AwaitFile(QStringLiteral("%1/%2-%3").arg(s.barrier).arg(1 - s.index).arg(round)));
            StoreSavingOver(*view, newSearch(name, s.filter, false));
        }
    }
    SessionEngine().CloseConnection();
}

class SearchesTwoProgramsTest : public SearchMenuTest {
protected:
    ChildSpec Spec(const QString& action, const QString& name, const QString& filter)
    {
        ChildSpec s;
        s.servers = m_work.filePath(QStringLiteral("servers"));
        s.config = m_work.filePath(QStringLiteral("config"));
        s.registry = m_work.filePath(QStringLiteral("registry-jdoe"));
        s.user = QStringLiteral("jdoe");
        s.password = QStringLiteral("secret");
        s.action = action;
        s.name = name;
        s.filter = filter;
        return s;
    }
    void Start(QProcess& child, const ChildSpec& s)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kSpecVariable),
                   QStringList{s.servers, s.config, s.registry, s.user, s.password, s.action, s.name, s.filter,
                               s.barrier, QString::number(s.index), QString::number(s.rounds)}
                       .join(QLatin1Char('|')));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SearchSaveChild.SavesTheSearch")});
    }
    QString Finish(QProcess& child)
    {
        EXPECT_TRUE(child.waitForFinished(180000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << qPrintable(output);
        return output;
    }
    QString RunChild(const ChildSpec& s)
    {
        QProcess child;
        Start(child, s);
        return Finish(child);
    }
    // The Customers searches of that name: "name|string|updator" by row id.
    QStringList Stored(const QString& name)
    {
        return Rows(QStringLiteral("SELECT FilterName, FilterString, UpdatorID FROM LdViewFilters WHERE ViewID = %1 "
                                   "AND FilterName IN ('%2', 'Renamed') ORDER BY ViewFilterID")
                        .arg(kCustomersView)
                        .arg(name));
    }
    QString LastUpdate(const QString& name)
    {
        return Value(QStringLiteral("SELECT LastUpdate FROM LdViewFilters WHERE ViewID = %1 AND FilterName = '%2'")
                         .arg(kCustomersView)
                         .arg(name));
    }
    // The boxes' prompts, and what was stored while each showed.
    void RecordBoxes(const QString& name)
    {
        SetMessageBoxAnswerer([this, name](const MessageBoxRequest& r) {
            boxes.push_back(r);
            storedWhileAsked << Stored(name).join(QLatin1Char('/'));
            const int a = answers.empty() ? static_cast<int>(vbOK) : answers.front();
            if (!answers.empty())
                answers.pop_front();
            return a;
        });
    }
    // jdoe shares the search; admin's window applies it; jdoe applies it, changes it
    // to Texas and saves; admin changes the rows to Washington. The window.
    frmList* SetUpTheClash(const QString& name)
    {
        RunChild(Spec(QStringLiteral("share"), name, kCalifornia));
        LogOnAs(QStringLiteral("admin"), QStringLiteral("admin"));
        RecordBoxes(name);
        frmList* w = Open(kCustomersView);
        if (!w)
            return nullptr;
        ChooseSearch(w, name + QStringLiteral(" (jdoe)"));
        EXPECT_EQ(w->pmFilter()->WhereText(), kCalifornia);
        RunChild(Spec(QStringLiteral("save"), name, kTexas));
        EXPECT_EQ(Stored(name), QStringList{name + QStringLiteral("|") + kTexas + QStringLiteral("|jdoe")});
        w->pmFilter()->LoadFilter(kWashington, false);
        boxes.clear();
        storedWhileAsked.clear();
        return w;
    }
    QString When(const QString& name)
    {
        return FormatColumnValue(Variant(LastUpdate(name)), ColumnKind::DateTime);
    }

    QStringList storedWhileAsked;
};

TEST_F(SearchesTwoProgramsTest, AdminsSaveOverJdoesSaveIsToldWithWhoAndWhenBeforeAnythingIsWritten)
{
    frmList* w = SetUpTheClash(kSunbelt);
    ASSERT_NE(w, nullptr);
    const QString byJdoe = Stored(kSunbelt).join(QLatin1Char('/'));
    const QString when = When(kSunbelt);
    ASSERT_FALSE(when.isEmpty());

    answers = {vbCancel};
    Command(w, "SAVE", false);
    ASSERT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    EXPECT_EQ(boxes[0].prompt,
              QStringLiteral("The search 'Sunbelt' was saved by jdoe at ") + when +
                  QStringLiteral(", after you chose it here.\r\n\r\nDo you want to save your changes over it?\r\n\r\n"
                                 "Yes: save your changes; what jdoe saved is replaced.\r\n"
                                 "No: discard your changes and show the search as jdoe saved it.\r\n"
                                 "Cancel: go back to your changes; nothing is saved."));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Attention Required"));
    EXPECT_EQ(boxes[0].buttons(), static_cast<int>(vbYesNoCancel));
    EXPECT_EQ(boxes[0].style & vbDefaultButton3, static_cast<int>(vbDefaultButton3));
    EXPECT_EQ(storedWhileAsked, QStringList{byJdoe});
    EXPECT_EQ(ScreenMousePointer(), vbDefault);
    // Gone back: nothing written, admin's rows still in the pane.
    EXPECT_EQ(Stored(kSunbelt).join(QLatin1Char('/')), byJdoe);
    EXPECT_EQ(w->pmFilter()->WhereText(), kWashington);

    // Reading the menu again does not make jdoe's save the one admin applied.
    emit w->mbSearches()->DropDown();
    boxes.clear();
    storedWhileAsked.clear();
    answers = {vbYes};
    Command(w, "SAVE", true);
    ASSERT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    EXPECT_EQ(storedWhileAsked, QStringList{byJdoe});
    EXPECT_EQ(Stored(kSunbelt), QStringList{kSunbelt + QStringLiteral("|") + kWashington + QStringLiteral("|admin")});

    // Its own save is no other user's: the next Save is not asked about.
    boxes.clear();
    w->pmFilter()->LoadFilter(kCalifornia, false);
    Command(w, "SAVE", true);
    EXPECT_TRUE(boxes.empty()) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    EXPECT_EQ(Stored(kSunbelt), QStringList{kSunbelt + QStringLiteral("|") + kCalifornia + QStringLiteral("|admin")});
}

// A write of the search that records neither who nor when (a desktop of the
// previous release, a site's script, a SQL tool on a second connection) is told
// all the same, naming the search's last save; nothing is written while asked.
TEST_F(SearchesTwoProgramsTest, AdminsSaveOverAWriteWithoutWhoAndWhenIsToldNamingTheLastSave)
{
    const QString name = QStringLiteral("Plain");
    RunChild(Spec(QStringLiteral("share"), name, kCalifornia));
    LogOnAs(QStringLiteral("admin"), QStringLiteral("admin"));
    RecordBoxes(name);
    frmList* w = Open(kCustomersView);
    ASSERT_NE(w, nullptr);
    ChooseSearch(w, name + QStringLiteral(" (jdoe)"));
    const QString when = When(name);
    Exec(QStringLiteral("UPDATE LdViewFilters SET FilterString = %1 WHERE FilterName = 'Plain'")
             .arg(QuoteSQLString(kTexas)));
    const QString written = Stored(name).join(QLatin1Char('/'));
    ASSERT_EQ(written, name + QStringLiteral("|") + kTexas + QStringLiteral("|jdoe"));
    w->pmFilter()->LoadFilter(kWashington, false);
    boxes.clear();
    storedWhileAsked.clear();

    answers = {vbCancel};
    Command(w, "SAVE", false);
    ASSERT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
    EXPECT_EQ(boxes[0].prompt.section(QStringLiteral("\r\n"), 0, 2),
              QStringLiteral("The search 'Plain' was saved by jdoe at ") + when +
                  QStringLiteral(", after you chose it here.\r\n\r\nDo you want to save your changes over it?"));
    EXPECT_EQ(storedWhileAsked, QStringList{written});
    EXPECT_EQ(Stored(name).join(QLatin1Char('/')), written);
    EXPECT_EQ(w->pmFilter()->WhereText(), kWashington);
}

TEST_F(SearchesTwoProgramsTest, SaveRenameAndDeleteOverJdoesSaveDoWhatTheUserChooses)
{
    struct Case {
        const char* command;
        int answer;
        const char* question;  // what the box asks, after who saved it and when
        QStringList stored;    // "name|string|updator", %1 the search's name
        QString paneWhere;     // the rows in admin's pane afterwards
        QString paneName;      // the search the pane names afterwards, %1 the search's name
    };
    const QString save = QStringLiteral("Do you want to save your changes over it?");
    const QString jdoes = QStringLiteral("%1|") + kTexas + QStringLiteral("|jdoe");
    const QString noDelete = QStringLiteral("Do you want to delete it all the same?");
    const Case cases[] = {
        {"SAVE", vbCancel, "save", {jdoes}, kWashington, QStringLiteral("%1")},
        {"SAVE", vbNo, "save", {jdoes}, kTexas, QStringLiteral("%1")},
        {"SAVE", vbYes, "save", {QStringLiteral("%1|") + kWashington + QStringLiteral("|admin")}, kWashington,
         QStringLiteral("%1")},
        {"EDIT", vbCancel, "save", {jdoes}, kWashington, QStringLiteral("%1")},
        {"EDIT", vbNo, "save", {jdoes}, kTexas, QStringLiteral("%1")},
        {"EDIT", vbYes, "save", {QStringLiteral("Renamed|") + kWashington + QStringLiteral("|admin")}, kWashington,
         QStringLiteral("Renamed")},
        {"DELETE", vbCancel, "delete", {jdoes}, kWashington, QStringLiteral("%1")},
        {"DELETE", vbNo, "delete", {jdoes}, kTexas, QStringLiteral("%1")},
        {"DELETE", vbYes, "delete", {}, QString(), QStringLiteral("QuickSearch")},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("Shared %1").arg(++n);
        SCOPED_TRACE(std::string(c.command) + " answered " + std::to_string(c.answer));
        frmList* w = SetUpTheClash(name);
        ASSERT_NE(w, nullptr);
        const QString byJdoe = Stored(name).join(QLatin1Char('/'));
        const QString when = When(name);
        const bool del = QLatin1String(c.command) == QLatin1String("DELETE");
        // Delete asks whether to delete first.
        answers = del ? std::deque<int>{vbYes, c.answer} : std::deque<int>{c.answer};
        {
            DialogDriver driver(QStringLiteral("frmListSearchName"), Answer(QStringLiteral("Renamed"), true, false));
            Command(w, c.command, c.answer != vbCancel && !(del && c.answer == vbYes));
            EXPECT_EQ(driver.Ran(), QLatin1String(c.command) == QLatin1String("EDIT"));
        }
        ASSERT_EQ(boxes.size(), del ? 2u : 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
        EXPECT_EQ(boxes.back().prompt.section(QStringLiteral("\r\n"), 0, 2),
                  QStringLiteral("The search '") + name + QStringLiteral("' was saved by jdoe at ") + when +
                      QStringLiteral(", after you chose it here.\r\n\r\n") +
                      (QLatin1String(c.question) == QLatin1String("save") ? save : noDelete));
        // Nothing was written while the user was asked.
        EXPECT_EQ(storedWhileAsked.back(), byJdoe);
        QStringList stored;
        for (const QString& s : c.stored)
            stored << s.arg(name);
        EXPECT_EQ(Stored(name), stored);
        EXPECT_EQ(w->pmFilter()->WhereText(), c.paneWhere);
        EXPECT_EQ(w->pmFilter()->Text(), c.paneName.arg(name));
        Unload(w);
        CollectUnloadedForms();
        Exec(QStringLiteral("DELETE FROM LdViewFilters WHERE FilterName = 'Renamed'"));
    }
}

TEST_F(SearchesTwoProgramsTest, OneUserSavingOneNameFromTwoProgramsAtOnceStoresOneRow)
{
    const int rounds = 12;
    QDir(m_work.path()).mkpath(QStringLiteral("barrier"));
    QProcess children[2];
    for (int k = 0; k < 2; ++k) {
        ChildSpec s = Spec(QStringLiteral("race"), QStringLiteral("Race "), kTexas);
        s.barrier = m_work.filePath(QStringLiteral("barrier"));
        s.index = k;
        s.rounds = rounds;
        s.registry = m_work.filePath(QStringLiteral("registry-jdoe-%1").arg(k));
        Start(children[k], s);
    }
    QString outputs;
    for (QProcess& child : children)
        outputs += Finish(child);
    EXPECT_EQ(Rows(QStringLiteral("SELECT FilterName, COUNT(*) FROM LdViewFilters WHERE ViewID = %1 AND FilterName "
                                  "LIKE 'Race %' GROUP BY FilterName HAVING COUNT(*) <> 1")
                       .arg(kCustomersView)),
              QStringList());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(DISTINCT FilterName) FROM LdViewFilters WHERE ViewID = %1 AND "
                                   "FilterName LIKE 'Race %'")
                        .arg(kCustomersView)),
              QString::number(rounds));
    // Each round, the later store met the earlier one's row and was told of it.
    EXPECT_EQ(outputs.count(QStringLiteral("TOLD: jdoe")), rounds) << qPrintable(outputs);
}

TEST_F(SearchesTwoProgramsTest, AdminsSaveOfASearchJdoeMadePrivateOrDeletedSaysWhichAndWritesNothing)
{
    struct Case {
        const char* jdoeDoes;
        const char* said;  // %1 the search's name
    };
    const Case cases[] = {
        {"unshare", "The search '%1' is no longer shared with you: jdoe made it private."},
        {"delete", "The search '%1' no longer exists: another user deleted it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jdoeDoes);
        const QString name = QStringLiteral("Gone %1").arg(QLatin1String(c.jdoeDoes));
        RunChild(Spec(QStringLiteral("share"), name, kCalifornia));
        LogOnAs(QStringLiteral("admin"), QStringLiteral("admin"));
        RecordBoxes(name);
        frmList* w = Open(kCustomersView);
        ASSERT_NE(w, nullptr);
        ChooseSearch(w, name + QStringLiteral(" (jdoe)"));
        w->pmFilter()->LoadFilter(kWashington, false);
        RunChild(Spec(QLatin1String(c.jdoeDoes), name, QString()));
        const QStringList stored = Stored(name);
        boxes.clear();
        // admin opens the menu and chooses Save.
        emit w->mbSearches()->DropDown();
        Command(w, "SAVE", false);
        ASSERT_EQ(boxes.size(), 1u) << qPrintable(Prompts(boxes).join(QStringLiteral(" | ")));
        EXPECT_EQ(boxes[0].prompt.section(QStringLiteral("\r\n"), 0, 0), QString::fromLatin1(c.said).arg(name))
            << qPrintable(boxes[0].prompt);
        EXPECT_EQ(Stored(name), stored);
        EXPECT_EQ(w->pmFilter()->Text(), QStringLiteral("QuickSearch"));
        EXPECT_EQ(w->pmFilter()->WhereText(), kWashington);
        Unload(w);
        CollectUnloadedForms();
    }
}

}  // namespace
