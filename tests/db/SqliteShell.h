#pragma once
// The real sqlite3 shell on a database file, with or without the project's
// SQLite extension (quillon-sqlite, built beside the tests), as a DBA runs it.

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

struct ShellRun {
    int exitCode = -1;
    QString output;  // standard output, trimmed
    QString errors;  // standard error
};

inline QString SqliteShellPath() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

// The extension as the shell's ".load" names it (the shell adds ".so").
inline QString SqliteExtensionPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/quillon-sqlite"); }

// Runs the shell on file with each text of sql as one argument (a statement or a
// dot command); stdinText, when given, is read as a script.
inline ShellRun RunSqliteShell(const QString& file, const QStringList& sql, bool withExtension,
                               const QByteArray& stdinText = QByteArray())
{
    QStringList args;
    if (withExtension)
        args << QStringLiteral("-cmd") << QStringLiteral(".load ") + SqliteExtensionPath();
    args << file << sql;
    QProcess p;
    p.start(SqliteShellPath(), args);
    if (!stdinText.isEmpty())
        p.write(stdinText);
    p.closeWriteChannel();
    ShellRun run;
    if (!p.waitForFinished(60000))
        return run;
    run.exitCode = p.exitCode();
    run.output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}
