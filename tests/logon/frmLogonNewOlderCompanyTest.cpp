// OK in the logon window on a company file of the previous release: the file is
// brought up to date under a note over the window, which keeps painting
// meanwhile, and the logon then goes on as before.
#include "logon/frmLogonNew.h"

#include "core/LogonDatabaseFile.h"
#include "logon/frmLogonNewTestSupport.h"
#include "PreviousReleaseFile.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <memory>

using namespace logontest;

namespace {

// Counts the paints of a window.
class Paints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

}  // namespace

TEST(frmLogonNewOlderCompany, TheWindowKeepsPaintingUnderTheNoteWhileTheFileIsBroughtUpToDate)
{
    LogonFixture fixture;
    LogonFixture::Store({{"PRF_NAME_RCT_LIST", Variant(Record("Acme", "ACME"))},
                         {"Profile", Variant(QStringLiteral("Acme"))}});
    // The company file as the previous release left it.
    const QString file = erpdb::FindDatabaseFile(kServer, QStringLiteral("ACMEDB"));
    sqlite3* older = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &older, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    MakePreviousReleaseFile(older);
    // Another program holds the file's write lock: the rebuild waits for it until the timer lets it go.
    ExecOnFile(older, "BEGIN IMMEDIATE");
    bool holding = true;

    auto w = std::make_unique<frmLogonNew>();
    KeepAfterUnload(w.get());
    Load(w.get());
    w->Init(QStringLiteral("quillon Login"));
    w->show();
    w->txtUserName->setText(QStringLiteral("jdoe"));
    w->txtPassword->setText(QStringLiteral("secret"));
    Paints paints;
    w->installEventFilter(&paints);

    int ticks = 0;
    int paintsUnderTheNote = -1;
    QWidget* noteOver = nullptr;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String(kDatabaseFileUpdateNoteName) && top->isVisible()) {
                noteOver = top->parentWidget();
                if (paintsUnderTheNote < 0)
                    paintsUnderTheNote = paints.count;
            }
        w->update();
        if (holding && ticks >= 20 && noteOver) {
            ExecOnFile(older, "ROLLBACK");
            holding = false;
        }
    });
    timer.start();
    w->picOk_Click();
    timer.stop();
    if (holding)
        ExecOnFile(older, "ROLLBACK");
    sqlite3_close_v2(older);

    EXPECT_GE(ticks, 20);
    EXPECT_EQ(noteOver, w.get());
    EXPECT_GE(paintsUnderTheNote, 0);
    EXPECT_GT(paints.count, paintsUnderTheNote + 5);
    EXPECT_TRUE(fixture.boxes.empty());
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(g_sCompanyID, QStringLiteral("ACME"));
    w->removeEventFilter(&paints);
}
