// Two programs logged on to one company saving the same view: a save over a
// version another program saved since the editor opened the view is told and
// written only if the user chooses so; two saves of one view at once leave its
// columns whole. The other program is a child process of the test program.

#include "vieweditor/ViewEditorTestSupport.h"

#include "platform/controls/ColumnFormat.h"
#include "viewmodel/GetView.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <cstdio>

namespace {

using editortest::ViewEditorTest;

// What a child is told through its environment, fields joined by "|".
struct ChildSpec {
    QString servers, config, registry, user, password;
    int32_t viewId = 0;
    QString action;  // "move": Customer No up one place; "store": as loaded
    QString ready, go;  // files: the child makes the first when loaded, then waits for the second
};

const char* const kSpecVariable = "QUILLON_VIEW_SAVE_SPEC";

// Run as a child process of the tests below: logs on, loads a view as the editor
// does, changes it as told, waits for the go file if there is one, and saves it;
// told of a newer save, it saves over it. Prints what it was told.
TEST(ViewSaveChild, SavesTheView)
{
    const QStringList p = qEnvironmentVariable(kSpecVariable).split(QLatin1Char('|'));
    if (p.size() != 9)
        GTEST_SKIP() << "runs only as a child of ViewEditorTwoAdminsTest";
    erpdb::SetServersRoot(p[0]);
    erpdb::SetClientConfigRoot(p[1]);
    RegistryStore::SetDirectory(p[2]);
    SetMessageBoxAnswerer([](const MessageBoxRequest& r) {
        std::printf("BOX: %s\n", qPrintable(r.prompt));
        return static_cast<int>(vbOK);
    });
    clsLogonProfile profile;
    profile.SQLServer = listtest::kServer;
    profile.Company = listtest::kCompany;
    profile.HBServer = QStringLiteral("hbhost");
    profile.HBServerPort = 1331;
    profile.CurrentUser = p[3];
    profile.CurrentUserPwd = p[4];
    ASSERT_NO_THROW(LogOn(profile, false));

    const CoLdUVRef view = GetView(p[5].toInt(), 4);
    ASSERT_GT(view->ViewID(), 0);
    const CoLdUVColumnsRef columns = view->Columns();
    view->ColumnFunctions();
    view->AssocViews();
    if (p[6] == QLatin1String("move")) {
        CoLdUVColumnRef moved;
        for (const CoLdUVColumnRef& c : *columns)
            if (c->DisplayName == QLatin1String("Customer No"))
                moved = c;
        ASSERT_TRUE(moved && moved->Viewable && moved->Order > 1);
        for (const CoLdUVColumnRef& c : *columns)
            if (c->Viewable && c->Order == moved->Order - 1)
                ++c->Order;
        --moved->Order;
    }
    if (!p[7].isEmpty()) {
        QFile ready(p[7]);
        ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
        ready.close();
        for (int waited = 0; !QFile::exists(p[8]); waited += 5) {
            ASSERT_LT(waited, 60000) << "no go";
            QThread::msleep(5);
        }
    }
    bool stored = view->Store(false);
    if (!stored && view->NewerStoredVersion()) {
        std::printf("TOLD: %s\n", qPrintable(view->NewerStoredVersion()->updatorID));
        view->AcceptNewerStoredVersion();
        stored = view->Store(false);
    }
    EXPECT_TRUE(stored);
    SessionEngine().CloseConnection();
}

class ViewEditorTwoAdminsTest : public ViewEditorTest {
protected:
    ChildSpec Spec(const QString& user, const QString& password, int32_t viewId, const QString& action)
    {
        ChildSpec s;
        s.servers = m_work.filePath(QStringLiteral("servers"));
        s.config = m_work.filePath(QStringLiteral("config"));
        s.registry = m_work.filePath(QStringLiteral("registry-") + user);
        s.user = user;
        s.password = password;
        s.viewId = viewId;
        s.action = action;
        return s;
    }
    void Start(QProcess& child, const ChildSpec& s)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kSpecVariable), QStringList{s.servers, s.config, s.registry, s.user, s.password,
                                                             QString::number(s.viewId), s.action, s.ready, s.go}
                                                     .join(QLatin1Char('|')));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ViewSaveChild.SavesTheView")});
    }
    // Waits for the child; its output, after checking that it saved.
    QString Finish(QProcess& child)
    {
        EXPECT_TRUE(child.waitForFinished(120000));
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
    // Presses OK on the shown editor; true when it stored and hid.
    bool PressOK(frmListViewEdit* d)
    {
        Show(d);
        d->cmdOK()->click();
        const bool stored = IsFormLoaded(d) && !d->isVisible();
        if (IsFormLoaded(d))
            Hide(d);
        return stored;
    }
    QString Stored(int32_t viewId)
    {
        return Value(QStringLiteral("SELECT Description, UpdatorID, LastUpdate FROM LdViews WHERE ViewID = %1").arg(viewId));
    }
    // The view's shown columns in their order, by caption.
    QString StoredOrder(int32_t viewId)
    {
        return Rows(QStringLiteral("SELECT bc.DisplayName FROM LdViewColumns vc JOIN LdBaseColumns bc ON "
                                   "bc.ColumnID = vc.BaseColumnID WHERE vc.ViewID = %1 AND vc.Viewable <> 0 "
                                   "ORDER BY vc.ColumnOrder")
                        .arg(viewId))
            .join(QLatin1Char(','));
    }
};

TEST_F(ViewEditorTwoAdminsTest, ASaveOverAnotherProgramsSaveIsToldAndWritesOnlyWhatTheUserChooses)
{
    LogOnAs(QStringLiteral("admin"), QStringLiteral("admin"));
    const int32_t report = ViewId(QStringLiteral("CUSTOMERS_2"));
    const QString openedOrder = StoredOrder(report);
    ASSERT_EQ(openedOrder, QStringLiteral("Customer Name,City,State,Credit Limit,Customer No"));
    const QString mine = QStringLiteral("Customers, as admin wants them");

    // What is stored while the question shows, and the answers to give.
    QStringList storedWhileAsked;
    SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        storedWhileAsked << Stored(report) + QLatin1Char('|') + StoredOrder(report);
        const int a = answers.empty() ? static_cast<int>(vbOK) : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    });
    // asmith saves in another program (Customer No up one place); then admin presses
    // OK and answers: one question that names asmith and the time of that save,
    // asked before anything is written.
    QString byAsmith;
    auto asmithSaves = [&] {
        RunChild(Spec(QStringLiteral("asmith"), QStringLiteral("alice"), report, QStringLiteral("move")));
        byAsmith = Stored(report) + QLatin1Char('|') + StoredOrder(report);
        ASSERT_TRUE(byAsmith.startsWith(QStringLiteral("Customers for the reporting tools|asmith|")));
    };
    auto pressOK = [&](frmListViewEdit* d, int answer) {
        boxes.clear();
        storedWhileAsked.clear();
        answers = {answer};
        const bool stored = PressOK(d);
        EXPECT_EQ(ScreenMousePointer(), vbDefault);
        EXPECT_EQ(boxes.size(), 1u);
        if (boxes.empty())
            return stored;
        const QString when = FormatColumnValue(Variant(byAsmith.section(QLatin1Char('|'), 2, 2)), ColumnKind::DateTime);
        EXPECT_FALSE(when.isEmpty());
        EXPECT_EQ(boxes[0].prompt,
                  QStringLiteral("The view 'Customer Report' was saved by asmith at ") + when +
                      QStringLiteral(", after you opened it here.\r\n\r\nDo you want to save your changes over it?"
                                     "\r\n\r\nYes: save your changes; what asmith saved is replaced.\r\n"
                                     "No: discard your changes and show the view as asmith saved it.\r\n"
                                     "Cancel: go back to your changes; nothing is saved."));
        EXPECT_EQ(boxes[0].title, QStringLiteral("Attention Required"));
        EXPECT_EQ(boxes[0].buttons(), static_cast<int>(vbYesNoCancel));
        EXPECT_EQ(boxes[0].style & vbDefaultButton3, static_cast<int>(vbDefaultButton3));
        EXPECT_EQ(storedWhileAsked, QStringList{byAsmith});
        return stored;
    };
    auto shownOrder = [](frmListViewEdit* d) { return Column(d->lvwList(0), 1).join(QLatin1Char(',')); };

    // admin opens the editor, asmith saves, admin changes the description and presses OK.
    frmListViewEdit* d = OpenEdit(report);
    ASSERT_TRUE(d->Owner());
    asmithSaves();
    const QString asmithOrder = QStringLiteral("Customer Name,City,State,Customer No,Credit Limit");
    ASSERT_EQ(StoredOrder(report), asmithOrder);
    d->txtViewDesc()->setText(mine);

    // Cancel: nothing written, back to the editor with admin's changes.
    EXPECT_FALSE(pressOK(d, vbCancel));
    EXPECT_EQ(Stored(report) + QLatin1Char('|') + StoredOrder(report), byAsmith);
    EXPECT_EQ(d->txtViewDesc()->text(), mine);
    EXPECT_EQ(shownOrder(d), openedOrder);

    // No: nothing written; the editor shows asmith's version.
    EXPECT_FALSE(pressOK(d, vbNo));
    EXPECT_EQ(Stored(report) + QLatin1Char('|') + StoredOrder(report), byAsmith);
    ASSERT_TRUE(IsFormLoaded(d));
    EXPECT_EQ(d->txtViewDesc()->text(), QStringLiteral("Customers for the reporting tools"));
    EXPECT_EQ(shownOrder(d), asmithOrder);

    // admin changes the description of that version; asmith saves again (Customer No
    // up once more); admin saves over it knowingly: admin's description and admin's
    // column order are stored, with admin as the one who saved.
    d->txtViewDesc()->setText(mine);
    asmithSaves();
    ASSERT_EQ(StoredOrder(report), QStringLiteral("Customer Name,City,Customer No,State,Credit Limit"));
    EXPECT_TRUE(pressOK(d, vbYes));
    EXPECT_TRUE(Stored(report).startsWith(mine + QStringLiteral("|admin|"))) << qPrintable(Stored(report));
    EXPECT_EQ(StoredOrder(report), asmithOrder);

    // Its own save is no other program's: the next OK of the same model is not asked about.
    boxes.clear();
    EXPECT_TRUE(d->View()->Store(false));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewEditorTwoAdminsTest, TwoSavesOfOneViewAtOnceLeaveOneRowPerBaseColumn)
{
    // Customer Report shows five of its base's nine columns: the editor's save
    // writes a row for each of the other four too.
    const int32_t report = ViewId(QStringLiteral("CUSTOMERS_2"));
    const QString baseColumns =
        Value(QStringLiteral("SELECT COUNT(*) FROM LdBaseColumns WHERE BaseID = (SELECT BaseID FROM LdViews "
                             "WHERE ViewID = %1)")
                  .arg(report));
    ASSERT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM LdViewColumns WHERE ViewID = %1").arg(report)),
              QStringLiteral("5"));
    // Both programs read the view, then save at one moment; the one told of the
    // other's save saves over it.
    QProcess children[2];
    const QString users[2][2] = {{QStringLiteral("admin"), QStringLiteral("admin")},
                                 {QStringLiteral("asmith"), QStringLiteral("alice")}};
    const QString go = m_work.filePath(QStringLiteral("go"));
    for (int k = 0; k < 2; ++k) {
        ChildSpec s = Spec(users[k][0], users[k][1], report, QStringLiteral("store"));
        s.ready = m_work.filePath(QStringLiteral("ready-%1").arg(k));
        s.go = go;
        Start(children[k], s);
    }
    for (int k = 0; k < 2; ++k)
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(m_work.filePath(QStringLiteral("ready-%1").arg(k))); }, 60000));
    QFile goFile(go);
    ASSERT_TRUE(goFile.open(QIODevice::WriteOnly));
    goFile.close();
    QString outputs;
    for (QProcess& child : children)
        outputs += Finish(child);
    // One of them was told of the other's save.
    EXPECT_EQ(outputs.count(QStringLiteral("TOLD: ")), 1) << qPrintable(outputs);
    EXPECT_EQ(Rows(QStringLiteral("SELECT BaseColumnID FROM LdViewColumns WHERE ViewID = %1 GROUP BY BaseColumnID "
                                  "HAVING COUNT(*) > 1")
                       .arg(report)),
              QStringList());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM LdViewColumns WHERE ViewID = %1").arg(report)), baseColumns);
    EXPECT_EQ(baseColumns, QStringLiteral("9"));
}

}  // namespace
