#pragma once
// The settings store's file on disk: its lock between processes, reading and
// replacing it, setting a damaged one aside, and what the user is to be told
// of these. Internal to the settings layer (RegistryStore.cpp).

#include "platform/settings/RegistryStoreJson.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <vector>

namespace registrystore {

QString fileIn(const QString& dir);    // dir + "/registry.json"
QString lockPath(const QString& dir);  // dir + "/registry.lock"
QString shown(const QString& path);    // a path as the user reads it

// An exclusive lock between processes, held while a write reads, changes and
// replaces the store (waiting for it up to 10 seconds). flock: the kernel
// releases it when a holder dies.
class StoreLock {
public:
    explicit StoreLock(const QString& dir);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool locked() const { return m_locked; }
    long failure() const { return m_denied ? ERROR_ACCESS_DENIED : ERROR_LOCK_FAILED; }

private:
    int m_fd = -1;
    bool m_locked = false;
    bool m_denied = false;
};

// Removes the temporary files of writes killed midway; with the lock held.
void removeUnfinishedWrites(const QString& dir);
// The same at the first use of a store in this process, when the lock is free at once.
void removeUnfinishedWritesOnce(const QString& dir);

struct DamagedNotice {
    QString dir;
    QString text;
};

struct Notices {
    QMutex mutex;
    std::vector<DamagedNotice> damaged;
    QStringList toldUnreadable;  // each store that cannot be read is told of once
    quint64 failedWrites = 0;
    QString lastWriteFailure;
};

Notices& notices();
// A write that did not reach the file, and why; returns rc.
long writeFailed(long rc, const QString& why);
// A per-user store that cannot be read at all, to be told once; ERROR_ACCESS_DENIED.
long unreadable(const QString& dir, const QString& reason);

enum class ReadResult { Ok, Damaged, Unreadable };
// The store in dir (an empty one when there is no file); why not, in *reason.
ReadResult readFile(const QString& dir, Store* out, QString* reason);
// Replaces the file with s, atomically; why not, in *reason.
bool writeFile(const QString& dir, const Store& s, QString* reason);
// Renames the damaged file aside with a note and starts a fresh store; with the lock held.
bool setAside(const QString& dir, const QString& reason);

}  // namespace registrystore
