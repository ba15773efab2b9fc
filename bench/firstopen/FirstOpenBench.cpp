// quillon-firstopen-bench: the first logon to a large company of the previous
// release, whose indexes are rebuilt for this one. Prints, one record a line:
//   rebuild_s                 the rebuild as the logon runs it (the note shown to the note gone)
//   logon_s                   the whole logon, from the call to the session
//   blocked_ms_logon          the longest the window's event loop was blocked during the logon
//   blocked_ms_logon_at       whether that was before the note, under it or after it
//   blocked_ms_idle_loop      the same event loop with nothing to do, for as long as the logon
//   note_shown                1 when the note was seen during the rebuild
//   progress_steps            the distinct values its progress bar showed
//   key_table_check_ms        the key tables' check alone, on the file brought up to date (best of 5)
//   old_way_blocked_s         the same rebuild on the window's thread (--old-way FILE: a second
//                             older copy opened directly, as the logon did before), all of it a block
//
//   quillon-firstopen-bench --server NAME [--company DEMO] [--old-way FILE]

#include "bench/BenchSupport.h"
#include "core/LogonDatabaseFile.h"
#include "db/CollationMigration.h"
#include "db/EmbeddedServer.h"
#include "db/KeyTableCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    erpdb::InstallEmbeddedServer();
    const bench::Options options(app.arguments().mid(1));
    bench::AnswerMessagesOnErrorOutput("quillon-firstopen-bench");
    const QString server = options.Value("--server", QStringLiteral("BENCH"));
    const QString company = options.Value("--company", QString::fromLatin1(erpdb::kDemoCompanyID));

    // The window's heartbeat: the longest time between two turns of its event loop.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 worstGap = 0;
    qint64 worstGapEnd = 0;
    bool noteSeen = false;
    qint64 noteFrom = -1;
    qint64 noteTo = -1;
    QSet<int> progress;
    QTimer heartbeat;
    heartbeat.setInterval(2);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - lastTick > worstGap) {
            worstGap = now - lastTick;
            worstGapEnd = now;
        }
        lastTick = now;
        QWidget* note = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(kDatabaseFileUpdateNoteName) && w->isVisible())
                note = w;
        if (note) {
            noteSeen = true;
            if (noteFrom < 0)
                noteFrom = now;
            noteTo = now;
            if (auto* bar = note->findChild<QProgressBar*>())
                progress.insert(bar->value());
        }
    });
    const auto idle = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    heartbeat.start();
    lastTick = clock.nsecsElapsed();
    idle(100);
    worstGap = 0;

    const qint64 start = clock.nsecsElapsed();
    const bool loggedOn = bench::LogOnTo(server, company, options.Value("--user", QStringLiteral("admin")),
                                         options.Value("--password", QStringLiteral("admin")));
    const qint64 end = clock.nsecsElapsed();
    idle(50);
    const qint64 logonGap = worstGap;
    const qint64 logonGapEnd = worstGapEnd;
    // The machine's own noise: the loop with nothing to do for as long.
    worstGap = 0;
    lastTick = clock.nsecsElapsed();
    idle(static_cast<int>(std::max<qint64>((end - start) / 1000000, 200)));
    const qint64 idleGap = worstGap;
    heartbeat.stop();
    worstGap = logonGap;
    worstGapEnd = logonGapEnd;
    if (!loggedOn)
        return 1;
    std::printf("rebuild_s\t%.3f\n", noteFrom < 0 ? 0.0 : (noteTo - noteFrom) / 1e9);
    std::printf("logon_s\t%.3f\n", (end - start) / 1e9);
    std::printf("blocked_ms_logon\t%.1f\n", worstGap / 1e6);
    // Where the longest block fell: before the note (the checks, the dialog's first
    // showing), under it, or after it (the logon's own statements).
    std::printf("blocked_ms_logon_at\t%s\n", worstGapEnd <= noteFrom ? "before the note"
                                             : worstGapEnd <= noteTo ? "under the note"
                                                                     : "after the note");
    std::printf("blocked_ms_idle_loop\t%.1f\n", idleGap / 1e6);
    std::printf("note_shown\t%d\n", noteSeen ? 1 : 0);
    std::printf("progress_steps\t%lld\n", static_cast<long long>(progress.size()));

    const QString path = erpdb::FindDatabaseFile(server, QString::fromLatin1(erpdb::kDemoCompanyID));
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        erpdb::CheckKeyTablesOfFile(path);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    std::printf("key_table_check_ms\t%.1f\n", best);

    const QString oldWay = options.Value("--old-way", QString());
    if (!oldWay.isEmpty()) {
        // The first open on the window's thread, as the logon's connection did it.
        QElapsedTimer t;
        t.start();
        sqlite3* db = nullptr;
        sqlite3_open_v2(oldWay.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        erpdb::PrepareConnection(db);
        erpdb::BringCollationInLine(db);
        sqlite3_close_v2(db);
        std::printf("old_way_blocked_s\t%.3f\n", t.nsecsElapsed() / 1e9);
    }
    return 0;
}
