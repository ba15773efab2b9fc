#include "core/DesktopOpen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// How long xdg-open may take to say that nothing opens the file. A program it
// runs in its own place (on some desktops it waits for it) counts as started.
constexpr int kAnswerWaitMs = 5000;

}  // namespace

bool OpenWithDesktopProgram(const QString& path)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // Owned by the application: it outlives this call when the program it
    // started keeps it waiting, and goes when it ends.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    // What follows answers this call only: its connections go with the loop.
    QEventLoop loop;
    bool answered = false;
    bool opened = false;
    QObject::connect(process, &QProcess::finished, &loop, [&](int code, QProcess::ExitStatus status) {
        answered = true;
        opened = status == QProcess::NormalExit && code == 0;
        loop.quit();
    });
    QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            answered = true;
            loop.quit();
        }
    });
    process->start(xdgOpen, {path});
    QTimer::singleShot(kAnswerWaitMs, &loop, [&] {
        if (!answered) {
            answered = true;
            opened = true;
            loop.quit();
        }
    });
    if (!answered)
        loop.exec();
    return opened;
}
