#include "platform/settings/RegistryStoreFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace registrystore {

namespace {

constexpr int kLockTimeoutMs = 10000;

}  // namespace

QString fileIn(const QString& dir) { return dir + QStringLiteral("/registry.json"); }

QString lockPath(const QString& dir) { return dir + QStringLiteral("/registry.lock"); }

StoreLock::StoreLock(const QString& dir)
{
    QDir().mkpath(dir);
    m_fd = ::open(QFile::encodeName(lockPath(dir)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // A folder the user may not write (the machine-wide one, as a rule) refuses access.
        m_denied = errno == EACCES || errno == EROFS || errno == EPERM || errno == ENOENT || errno == ENOTDIR;
        return;
    }
    for (int waited = 0;; ++waited) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_locked = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (waited >= kLockTimeoutMs)
            break;
        QThread::msleep(1);
    }
}

StoreLock::~StoreLock()
{
    if (m_fd >= 0) {
        if (m_locked)
            ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

// The temporary file of a write killed before it replaced the store (QSaveFile
// names it "registry.json." and six characters). Every write holds the lock:
// under it, no such file is a write in progress. Called with the lock held.
void removeUnfinishedWrites(const QString& dir)
{
    static const QRegularExpression temporary(QStringLiteral("^registry\\.json\\.[A-Za-z0-9]{6}$"));
    const QDir folder(dir);
    for (const QString& name : folder.entryList({QStringLiteral("registry.json.*")}, QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

// The first use of a store in this process (the program's start) removes what
// writes killed midway left, when the lock is free at once; else the next write does.
void removeUnfinishedWritesOnce(const QString& dir)
{
    static QMutex mutex;
    static QStringList done;
    {
        QMutexLocker lock(&mutex);
        if (done.contains(dir))
            return;
        done << dir;
    }
    const int fd = ::open(QFile::encodeName(lockPath(dir)).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        removeUnfinishedWrites(dir);
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
}


// ---------------------------------------------------------------- what the user is to be told
Notices& notices()
{
    static Notices n;
    return n;
}

// A write that did not reach the file, and why; the result to return.
long writeFailed(long rc, const QString& why)
{
    Notices& n = notices();
    QMutexLocker lock(&n.mutex);
    ++n.failedWrites;
    n.lastWriteFailure = why;
    return rc;
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// A store that cannot be read at all leaves every setting at its default: said once.
long unreadable(const QString& dir, const QString& reason)
{
    // The machine-wide store is the administrator's: a user is told of his own.
    if (dir != RegistryStore::Directory())
        return ERROR_ACCESS_DENIED;
    Notices& n = notices();
    QMutexLocker lock(&n.mutex);
    if (!n.toldUnreadable.contains(dir)) {
        n.toldUnreadable << dir;
        n.damaged.push_back({dir, QStringLiteral("Your settings cannot be read, because %1.\n\nThe program goes on "
                                                 "without them (the logon profiles included), and no setting can be "
                                                 "saved until this is put right.")
                                      .arg(reason)});
    }
    return ERROR_ACCESS_DENIED;
}

ReadResult readFile(const QString& dir, Store* out, QString* reason)
{
    QFile f(fileIn(dir));
    if (!f.exists()) {
        *out = Store{};
        return ReadResult::Ok;
    }
    if (QFileInfo(f.fileName()).isDir()) {
        *reason = QStringLiteral("%1 is a folder, not a file").arg(shown(f.fileName()));
        return ReadResult::Unreadable;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("%1 cannot be read: %2").arg(shown(f.fileName()), f.errorString());
        return ReadResult::Unreadable;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *reason = QStringLiteral("%1 cannot be read: %2").arg(shown(f.fileName()), f.errorString());
        return ReadResult::Unreadable;
    }
    return parse(data, out, reason) ? ReadResult::Ok : ReadResult::Damaged;
}

bool writeFile(const QString& dir, const Store& s, QString* reason)
{
    QDir().mkpath(dir);
    QSaveFile f(fileIn(dir));
    const QByteArray data = serialise(s);
    const bool written = f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    if (written && f.commit())
        return true;
    *reason = QStringLiteral("%1 cannot be written: %2").arg(shown(fileIn(dir)), f.errorString());
    if (written)
        return false;
    f.cancelWriting();
    return false;
}

// Renames the damaged file aside, writes a note beside it and starts a fresh store.
// Called with the lock held.
bool setAside(const QString& dir, const QString& reason)
{
    const QString file = fileIn(dir);
    const QDateTime now = QDateTime::currentDateTime();
    const QString stem = file + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral(".txt")); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(file, aside)) {
        writeFailed(ERROR_ACCESS_DENIED,
                    QStringLiteral("the damaged %1 could not be moved aside").arg(shown(file)));
        return false;
    }
    QFile note(aside + QStringLiteral(".txt"));
    if (note.open(QIODevice::WriteOnly | QIODevice::Text)) {
        const QString text = QStringLiteral(
                                 "Quillon could not read its settings store\n"
                                 "  %1\n"
                                 "on %2, because %3.\n\n"
                                 "The file was kept unchanged as\n"
                                 "  %4\n"
                                 "and a fresh, empty store was started in its place. Settings the kept\n"
                                 "file still holds can be copied back into the new store by hand.\n")
                                 .arg(QDir::toNativeSeparators(file), now.toString(Qt::ISODate), reason,
                                      QDir::toNativeSeparators(aside));
        note.write(text.toUtf8());
    }
    {
        Notices& n = notices();
        QMutexLocker lock(&n.mutex);
        n.damaged.push_back(
            {dir, QStringLiteral("Your settings could not be read from\n  %1\nbecause %2.\n\n"
                                 "The file was kept unchanged as\n  %3\nwith a note beside it, and your settings "
                                 "start afresh: the logon profiles and window settings kept in it are no longer "
                                 "used. They can be copied back from the kept file by hand.")
                      .arg(shown(file), reason, shown(aside))});
    }
    QString why;
    if (!writeFile(dir, Store{}, &why)) {
        writeFailed(ERROR_ACCESS_DENIED, why);
        return false;
    }
    return true;
}

}  // namespace registrystore
