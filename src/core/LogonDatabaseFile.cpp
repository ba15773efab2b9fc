/*
 * Gets an embedded-server database file ready before a logon connects to it. It finds the file,
 * rebuilds it on a worker thread when its collation must be brought in line, and then checks its
 * key tables. The worker reports progress through atomic counters in a shared Rebuild. The
 * window's thread polls those counters in a modal note and closes the note once the finished flag
 * is set. An exception on the worker is caught there and rethrown on the calling thread after the
 * join. An AppError from any step is raised again as a database error that names the database.
 */
#include "core/LogonDatabaseFile.h"

#include "base/AppError.h"
#include "db/CollationMigration.h"
#include "db/EmbeddedServer.h"
#include "db/KeyTableCheck.h"
#include "platform/database/BrandleDatabase.h"
#include "platform/forms/FormsRuntime.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void FailOpening(const QString& database, const QString& why)
{
    RaiseError(kDatabaseErrorNumber, QStringLiteral("Database '%1' cannot be opened: %2").arg(database, why),
               QStringLiteral("erpdb"));
}

// The note cannot be closed: the rebuild must finish (a kill leaves the older
// file whole, and the next logon starts it again).
class UpdateNote : public QDialog {
public:
    using QDialog::QDialog;
    // Escape and the title bar's close button both call reject, which does nothing here, so only
    // the poll's accept can close the note.
    void reject() override {}
};

struct Rebuild {
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> total{0};
    std::atomic<bool> finished{false};
    std::exception_ptr error;  // written before finished
};

void ShowNoteUntilFinished(const Rebuild& rebuild, const QString& database)
{
    // Over the window the logon belongs to: the modal logon window, else the
    // window last loaded that shows.
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (!over) {
        // With no modal or active window, the loaded forms are walked from last to first and the
        // first visible one becomes the parent.
        const std::vector<Form*> forms = LoadedForms();
        for (auto it = forms.rbegin(); it != forms.rend() && !over; ++it)
            if ((*it)->isVisible())
                over = *it;
    }
    UpdateNote note(over, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    note.setObjectName(QString::fromLatin1(kDatabaseFileUpdateNoteName));
    note.setWindowTitle(QStringLiteral("Bringing the company file up to date"));
    auto* layout = new QVBoxLayout(&note);
    auto* label = new QLabel(
        QStringLiteral("The company file %1 is of an earlier release of the program and is being brought up to "
                       "date, once. On a large company this takes a while and cannot be cancelled. The program is "
                       "working; please wait.")
            .arg(database),
        &note);
    label->setObjectName(QStringLiteral("lblMessage"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* bar = new QProgressBar(&note);
    bar->setObjectName(QStringLiteral("prgRebuild"));
    bar->setRange(0, 1000);
    bar->setValue(0);
    bar->setAccessibleName(QStringLiteral("Indexes rebuilt"));
    layout->addWidget(bar);
    note.setMinimumWidth(420);
    note.setWindowModality(Qt::ApplicationModal);
    note.setCursor(Qt::BusyCursor);

    QTimer poll(&note);
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, &note, [&] {
        const int64_t total = rebuild.total.load();
        if (total > 0)
            bar->setValue(static_cast<int>(rebuild.done.load() * 1000 / total));
        if (rebuild.finished.load())
            note.accept();
    });
    poll.start();
    ModalLoopScope modal;
    // A rebuild that ended before the note showed still shows it once, briefly.
    note.exec();
}

void BringInLineUnderNote(const QString& path, const QString& database)
{
    // The worker holds its own shared copy of the Rebuild. Its progress callback stores the
    // counters that the window thread's poll reads.
    auto rebuild = std::make_shared<Rebuild>();
    std::thread worker([rebuild, path] {
        try {
            erpdb::BringFileCollationInLine(path, [&](int64_t done, int64_t total) {
                rebuild->total = total;
                rebuild->done = done;
            });
        } catch (...) {
            rebuild->error = std::current_exception();
        }
        rebuild->finished = true;
    });
    // Without a QApplication there is no note, and the caller just waits on the join below.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        try {
            ShowNoteUntilFinished(*rebuild, database);
        } catch (...) {
            // The worker is joined before rethrowing, because destroying a still-joinable
            // std::thread calls std::terminate.
            worker.join();
            throw;
        }
    }
    worker.join();
    if (rebuild->error)
        std::rethrow_exception(rebuild->error);
}

}  // namespace

void PrepareDatabaseFileForLogon(const QString& server, const QString& database)
{
    const QString path = erpdb::FindDatabaseFile(server, database);
    if (path.isEmpty())
        return;  // none, or a SQL Server's: the connection says what it has to
    try {
        if (erpdb::CollationToBeBroughtInLine(path))
            BringInLineUnderNote(path, database);
        erpdb::CheckKeyTablesOfFile(path);
    } catch (const AppError& e) {
        // Only AppError is reworded; other exception types pass through unchanged.
        FailOpening(database.trimmed(), e.description());
    }
}
