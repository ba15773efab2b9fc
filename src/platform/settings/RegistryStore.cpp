/*
 * A registry-style store of named keys and values kept in files, with Windows-style calls that
 * open handles, read, write, list and delete. A handle is an id in a process-wide map that
 * resolves to a key path; the path's first element is a root name, and that root chooses the
 * folder whose store is used. Reads load the store for that folder. Writes lock the folder, reread
 * the file, apply a change and write it back only when something changed. While a RegistryBatch is
 * open on a thread, calls on its folder read and change the batch's locked copy instead, and
 * Commit writes that copy once. Key and value names compare case-insensitively.
 */
#include "platform/settings/RegistryStore.h"

#include "platform/settings/RegistryStoreFile.h"
#include "platform/settings/RegistryStoreJson.h"

#include "base/AnsiCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

using namespace registrystore;

namespace {

// Both names are upper-cased before comparing, so "Software" and "SOFTWARE" name the same key or
// value.
bool sameName(const QString& a, const QString& b) { return a.toUpper() == b.toUpper(); }

bool samePath(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameName(a[i], b[i]))
            return false;
    return true;
}

// The prefix counts when it is no longer than the path and each of its elements matches; a path is
// its own prefix, and {root, A} is a prefix of {root, A, B}.
bool startsWith(const QStringList& path, const QStringList& prefix)
{
    if (prefix.size() > path.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (!sameName(path[i], prefix[i]))
            return false;
    return true;
}

// Linear search. The pointer points into s.keys, so it stays valid only until the next key is
// pushed onto that vector.
StoredKey* findKey(Store& s, const QStringList& path)
{
    for (auto& k : s.keys)
        if (samePath(k.path, path))
            return &k;
    return nullptr;
}

// A key exists when it was stored itself or as the parent of a stored key.
bool keyExists(const Store& s, const QStringList& path)
{
    // A one-element path is a root name, and a root exists without any stored entry.
    if (path.size() == 1)
        return true;  // a root
    // Stored {root, A, B} makes {root, A} exist, although {root, A} has no entry of its own.
    return std::any_of(s.keys.begin(), s.keys.end(), [&](const StoredKey& k) { return startsWith(k.path, path); });
}

// Only the exact path is appended, with no values. Its parents need no entries, because keyExists
// derives them from this key.
StoredKey& findOrAddKey(Store& s, const QStringList& path)
{
    if (auto* k = findKey(s, path))
        return *k;
    s.keys.push_back(StoredKey{path, {}});
    return s.keys.back();
}

StoredValue* findValue(StoredKey& k, const QString& name)
{
    for (auto& v : k.values)
        if (sameName(v.name, name))
            return &v;
    return nullptr;
}


// Maps each open handle id to the full path it was opened on. next only grows, so a closed id is
// not handed out again during the run.
struct Handles {
    std::map<HKEY, QStringList> open;
    HKEY next = 0x1000;
};

Handles& handles()
{
    static Handles h;
    return h;
}

// A root handle resolves to the one-element path of its root's name; any other handle must be in
// the open map, and otherwise has no path.
std::optional<QStringList> pathOfHandle(HKEY hKey)
{
    if (auto r = roots().find(hKey); r != roots().end())
        return QStringList{r->second};
    if (auto o = handles().open.find(hKey); o != handles().open.end())
        return o->second;
    return std::nullopt;
}

// subKey is split on backslashes and appended to the handle's path; an empty subKey gives the
// handle's own path. One trailing backslash is dropped, so "A\B\" gives A, B. Any other empty part
// (a leading backslash, or two backslashes in a row) returns ERROR_BAD_PATHNAME and leaves *out
// untouched.
long resolve(HKEY hKey, const QString& subKey, QStringList* out)
{
    auto base = pathOfHandle(hKey);
    if (!base)
        return ERROR_INVALID_HANDLE;
    QStringList path = *base;
    if (!subKey.isEmpty()) {
        QStringList parts = subKey.split(QLatin1Char('\\'));
        if (parts.size() > 1 && parts.last().isEmpty())
            parts.removeLast();
        for (const auto& p : parts)
            if (p.isEmpty())
                return ERROR_BAD_PATHNAME;
        path += parts;
    }
    *out = path;
    return ERROR_SUCCESS;
}

// Each open gets a fresh id, even for a path that is already open, so every id must be closed
// separately.
HKEY newHandle(const QStringList& path)
{
    auto& h = handles();
    const HKEY id = h.next++;
    h.open[id] = path;
    return id;
}

// ---------------------------------------------------------------- the file
QString& directoryOverride()
{
    static QString d;
    return d;
}

QString& machineDirectoryOverride()
{
    static QString d;
    return d;
}

// The machine-wide keys live in a file of their own, the per-user ones in the user's.
QString directoryOf(const QStringList& path)
{
    // Only the root name HKEY_LOCAL_MACHINE, compared case-sensitively unlike key names, selects
    // the machine folder. Every other root uses the user's folder.
    return path.first() == QLatin1String("HKEY_LOCAL_MACHINE") ? RegistryStore::MachineDirectory()
                                                                : RegistryStore::Directory();
}

}  // namespace

// ---------------------------------------------------------------- batches
// The open batch of a thread: its store, read under the lock it holds.
struct RegistryBatch::State {
    // The folder of the store this batch covers; only calls on this folder use the batch.
    QString dir;
    // Taken in the constructor and held until the State is destroyed, so other writers wait for
    // the whole batch.
    std::unique_ptr<StoreLock> lock;
    Store store;
    // Set once any call of the batch has altered the copy; Commit writes only when it is set.
    bool changed = false;
    // The first failure of the batch; every later change returns it unchanged.
    long status = ERROR_SUCCESS;
};

namespace {

// At most one batch per thread. The RegistryBatch that created the State owns it.
thread_local RegistryBatch::State* t_batch = nullptr;

// A batch on one folder leaves calls on the other folder to go straight to its file.
RegistryBatch::State* batchOf(const QString& dir) { return t_batch && t_batch->dir == dir ? t_batch : nullptr; }

// Reads the store for a call that does not write. A damaged file is set aside
// (under the lock, after a second look: another program may have done it already).
long readStore(const QString& dir, Store* out)
{
    // A healthy batch serves reads from its copy, so the thread sees its own uncommitted changes.
    // A failed batch falls through to the file.
    if (const RegistryBatch::State* batch = batchOf(dir); batch && batch->status == ERROR_SUCCESS) {
        *out = batch->store;
        return ERROR_SUCCESS;
    }
    // The first read takes no lock; only a damaged file makes the lock necessary.
    removeUnfinishedWritesOnce(dir);
    QString reason;
    switch (readFile(dir, out, &reason)) {
    case ReadResult::Ok: return ERROR_SUCCESS;
    case ReadResult::Unreadable: return unreadable(dir, reason);
    case ReadResult::Damaged: break;
    }
    // The file is read again under the lock, because another program may have set aside or
    // replaced the damaged file between the two reads.
    StoreLock lock(dir);
    if (!lock.locked())
        return lock.failure();
    switch (readFile(dir, out, &reason)) {
    case ReadResult::Ok: return ERROR_SUCCESS;
    case ReadResult::Unreadable: return unreadable(dir, reason);
    case ReadResult::Damaged: break;
    }
    *out = Store{};
    return setAside(dir, reason) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Runs change on the store under the lock and writes the result when change says so.
template <class F>
long modifyStore(const QString& dir, F&& change)
{
    // Inside a batch the change waits in its copy for the batch's Commit.
    if (RegistryBatch::State* batch = batchOf(dir)) {
        if (batch->status != ERROR_SUCCESS)
            return batch->status;
        bool changed = false;
        // The change applies to the batch copy and nothing is written here. changed accumulates
        // across calls so that Commit knows whether to write.
        const long rc = change(batch->store, changed);
        batch->changed = batch->changed || changed;
        return rc;
    }
    // Outside a batch, the lock is held across the read, the change and the write, so no other
    // writer can slip in between them.
    StoreLock lock(dir);
    if (!lock.locked())
        return writeFailed(lock.failure(), lock.failure() == ERROR_ACCESS_DENIED
                                               ? QStringLiteral("the folder %1 may not be written").arg(shown(dir))
                                               : QStringLiteral("%1 stayed locked by another program")
                                                     .arg(shown(lockPath(dir))));
    removeUnfinishedWrites(dir);
    Store s;
    QString reason;
    switch (readFile(dir, &s, &reason)) {
    case ReadResult::Ok: break;
    case ReadResult::Unreadable: return writeFailed(ERROR_ACCESS_DENIED, reason);
    case ReadResult::Damaged:
        // A damaged file is set aside and the change is applied to an empty store, so the write
        // starts a fresh file.
        if (!setAside(dir, reason))
            return ERROR_ACCESS_DENIED;
        s = Store{};
        break;
    }
    bool changed = false;
    const long rc = change(s, changed);
    // A failed change, or one that altered nothing, writes nothing: RegCreateKey on an existing
    // key leaves the file untouched.
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    return writeFile(dir, s, &reason) ? ERROR_SUCCESS : writeFailed(ERROR_ACCESS_DENIED, reason);
}

// The value an open key holds under a name.
long lookUp(HKEY hKey, const QString& valueName, StoredValue* out)
{
    auto path = pathOfHandle(hKey);
    if (!path)
        return ERROR_INVALID_HANDLE;
    Store s;
    if (const long rc = readStore(directoryOf(*path), &s); rc != ERROR_SUCCESS)
        return rc;
    StoredKey* k = findKey(s, *path);
    // A key with children but no entry of its own still exists, so a missing value is
    // ERROR_FILE_NOT_FOUND. Nothing at or under the path gives ERROR_KEY_DELETED.
    if (!k)
        return keyExists(s, *path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
    StoredValue* v = findValue(*k, valueName);
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    *out = *v;
    return ERROR_SUCCESS;
}

uint32_t sizeOf(const StoredValue& v)
{
    // Text counts its QString units plus one for a terminating NUL, so "abc" gives 4; bytes count
    // as stored.
    return v.isText ? static_cast<uint32_t>(v.text.size() + 1) : static_cast<uint32_t>(v.bytes.size());
}

bool isTextType(uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

long storeValue(HKEY hKey, const QString& valueName, StoredValue value)
{
    auto path = pathOfHandle(hKey);
    if (!path)
        return ERROR_INVALID_HANDLE;
    // Values sit only under keys below a root, never on the root handle itself.
    if (path->size() == 1)
        return ERROR_ACCESS_DENIED;  // no values directly under a root
    return modifyStore(directoryOf(*path), [&](Store& s, bool& changed) {
        // A key that vanished with a damaged store is made again rather than losing the value.
        StoredKey& k = findOrAddKey(s, *path);
        if (StoredValue* v = findValue(k, valueName)) {
            // Overwriting keeps the name as first stored: writing "Width" over "WIDTH" leaves the
            // value named "WIDTH".
            value.name = v->name;
            *v = std::move(value);
        } else {
            // New values are appended, so enumeration follows the order in which names were first
            // written.
            value.name = valueName;
            k.values.push_back(std::move(value));
        }
        // Every store counts as a change, so the file is rewritten even when the value is
        // identical.
        changed = true;
        return ERROR_SUCCESS;
    });
}

}  // namespace

// ---------------------------------------------------------------- public
RegistryBatch::RegistryBatch(HKEY root)
{
    // A handle that is not a root falls back to the user's store.
    const auto r = roots().find(root);
    const QString dir = directoryOf({r != roots().end() ? r->second : QStringLiteral("HKEY_CURRENT_USER")});
    // One batch at a time on a thread: an inner one on the same store joins the
    // outer; on the other store it leaves the calls to write one by one.
    if (t_batch)
        return;
    m_state = std::make_unique<State>();
    State& b = *m_state;
    b.dir = dir;
    b.lock = std::make_unique<StoreLock>(dir);
    // The slot is claimed even when locking fails, so every call of the batch returns the failure
    // rather than writing one by one.
    t_batch = m_state.get();
    if (!b.lock->locked()) {
        b.status = writeFailed(b.lock->failure(), b.lock->failure() == ERROR_ACCESS_DENIED
                                                      ? QStringLiteral("the folder %1 may not be written").arg(shown(dir))
                                                      : QStringLiteral("%1 stayed locked by another program")
                                                            .arg(shown(lockPath(dir))));
        return;
    }
    removeUnfinishedWrites(dir);
    QString reason;
    switch (readFile(dir, &b.store, &reason)) {
    case ReadResult::Ok: break;
    case ReadResult::Unreadable:
        // The unreadable file is noted, and the batch then refuses every change with a write
        // failure.
        unreadable(dir, reason);
        b.status = writeFailed(ERROR_ACCESS_DENIED, reason);
        break;
    case ReadResult::Damaged:
        // A damaged file is set aside and the batch starts from an empty store.
        b.store = Store{};
        if (!setAside(dir, reason))
            b.status = ERROR_ACCESS_DENIED;
        break;
    }
}

RegistryBatch::~RegistryBatch()
{
    // Only the batch that claimed the slot clears it. A joined inner batch has no State and leaves
    // the outer batch in place.
    if (m_state && t_batch == m_state.get())
        t_batch = nullptr;
}

long RegistryBatch::Status() const { return m_state ? m_state->status : m_joinedStatus; }

long RegistryBatch::Commit()
{
    if (!m_state)
        return m_joinedStatus;
    State& b = *m_state;
    // Nothing is written when the batch failed or nothing changed. Since the lock is held until
    // destruction, Commit may be called again.
    if (b.status != ERROR_SUCCESS || !b.changed)
        return b.status;
    QString reason;
    if (!writeFile(b.dir, b.store, &reason))
        return writeFailed(ERROR_ACCESS_DENIED, reason);
    // Cleared after a successful write, so a second Commit without new changes writes nothing.
    b.changed = false;
    return ERROR_SUCCESS;
}

// The folder is chosen in this order: the override, then QUILLON_REGISTRY_DIR, then an absolute
// XDG_CONFIG_HOME, then ~/.config. A fixed subfolder is appended in the last two cases.
QString RegistryStore::Directory()
{
    if (!directoryOverride().isEmpty())
        return directoryOverride();
    const QString env = qEnvironmentVariable("QUILLON_REGISTRY_DIR");
    if (!env.isEmpty())
        return env;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))  // the XDG rule: relative paths are ignored
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/Harbrook Inc/Pelmora");
}

QString RegistryStore::FilePath() { return fileIn(Directory()); }

// Only notices for the two current store folders are removed and returned, so each is reported
// once. Notices for other folders, such as an earlier override, stay queued.
QStringList RegistryStore::TakeDamagedNotices()
{
    const QString users = Directory();
    const QString machine = MachineDirectory();
    Notices& n = notices();
    QMutexLocker lock(&n.mutex);
    QStringList taken;
    std::vector<DamagedNotice> kept;
    for (DamagedNotice& notice : n.damaged) {
        if (notice.dir == users || notice.dir == machine)
            taken << notice.text;
        else
            kept.push_back(std::move(notice));
    }
    n.damaged = std::move(kept);
    return taken;
}

quint64 RegistryStore::FailedWrites()
{
    Notices& n = notices();
    QMutexLocker lock(&n.mutex);
    return n.failedWrites;
}

QString RegistryStore::LastWriteFailure()
{
    Notices& n = notices();
    QMutexLocker lock(&n.mutex);
    return n.lastWriteFailure;
}

void RegistryStore::SetDirectory(const QString& directory) { directoryOverride() = directory; }

QString RegistryStore::MachineDirectory()
{
    if (!machineDirectoryOverride().isEmpty())
        return machineDirectoryOverride();
    // The first absolute folder of XDG_CONFIG_DIRS; relative entries are ignored.
    QString config;
    // With XDG_CONFIG_DIRS "etc:/opt/cfg:/etc/xdg" the relative "etc" is skipped and "/opt/cfg" is
    // used.
    for (const QString& dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!QDir::isRelativePath(dir)) {
            config = dir;
            break;
        }
    if (config.isEmpty())
        config = QStringLiteral("/etc/xdg");
    return config + QStringLiteral("/Harbrook Inc/Pelmora");
}

QString RegistryStore::MachineFilePath() { return fileIn(MachineDirectory()); }

void RegistryStore::SetMachineDirectory(const QString& directory) { machineDirectoryOverride() = directory; }

long RegOpenKey(HKEY hKey, const QString& subKey, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    QStringList path;
    if (const long rc = resolve(hKey, subKey, &path); rc != ERROR_SUCCESS)
        return rc;
    // A path of only the root returns the root handle itself, which RegCloseKey accepts and
    // ignores.
    if (path.size() == 1) {
        *result = hKey;
        return ERROR_SUCCESS;
    }
    Store s;
    if (const long rc = readStore(directoryOf(path), &s); rc != ERROR_SUCCESS)
        return rc;
    if (!keyExists(s, path))
        return ERROR_FILE_NOT_FOUND;
    *result = newHandle(path);
    return ERROR_SUCCESS;
}

long RegCreateKey(HKEY hKey, const QString& subKey, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    QStringList path;
    if (const long rc = resolve(hKey, subKey, &path); rc != ERROR_SUCCESS)
        return rc;
    if (path.size() == 1) {
        *result = hKey;
        return ERROR_SUCCESS;
    }
    // Parents exist through their children: storing the key itself makes them.
    const long rc = modifyStore(directoryOf(path), [&](Store& s, bool& changed) {
        // Creating a key that already exists writes nothing, but still returns a new handle that
        // must be closed.
        if (!keyExists(s, path)) {
            s.keys.push_back(StoredKey{path, {}});
            changed = true;
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    *result = newHandle(path);
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY hKey)
{
    // Closing a root does nothing. An unknown or already closed handle gives ERROR_INVALID_HANDLE.
    if (roots().count(hKey))
        return ERROR_SUCCESS;
    return handles().open.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

long RegQueryValueEx(HKEY hKey, const QString& valueName, uint32_t* type, uint32_t* count)
{
    StoredValue v;
    if (const long rc = lookUp(hKey, valueName, &v); rc != ERROR_SUCCESS)
        return rc;
    if (type)
        *type = v.type;
    if (count)
        *count = sizeOf(v);
    return ERROR_SUCCESS;
}

namespace {

// A value read into a caller's buffer of *count bytes, as text or as bytes. Its
// type is reported even when it does not suit the buffer or does not fit (then
// *count says the size it needs).
long readValue(HKEY hKey, const QString& valueName, uint32_t* type, uint32_t* count, bool asText, StoredValue* v)
{
    if (const long rc = lookUp(hKey, valueName, v); rc != ERROR_SUCCESS)
        return rc;
    if (type)
        *type = v->type;
    // A text read accepts a stored text value, or bytes written under a text type; a byte read
    // accepts only non-text values. REG_SZ data written through the byte overload is readable both
    // ways.
    if (asText ? !v->isText && !isTextType(v->type) : v->isText)
        return ERROR_INVALID_DATATYPE;
    const uint32_t size = sizeOf(*v);
    // *count must not be null. A value "abc" needs 4: with *count 3 the call returns
    // ERROR_MORE_DATA, sets *count to 4 and fills no buffer.
    const bool fits = size <= *count;
    *count = size;
    return fits ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

}  // namespace

long RegQueryValueEx(HKEY hKey, const QString& valueName, uint32_t* type, QString* text, uint32_t* count)
{
    if (!text || !count)
        return ERROR_INVALID_PARAMETER;
    StoredValue v;
    if (const long rc = readValue(hKey, valueName, type, count, true, &v); rc != ERROR_SUCCESS)
        return rc;
    // A text value carries the NUL the store reports; text written as bytes is what was written.
    *text = v.isText ? v.text + QChar(0) : AnsiTextFromBytes(v.bytes);
    return ERROR_SUCCESS;
}

long RegQueryValueEx(HKEY hKey, const QString& valueName, uint32_t* type, QByteArray* data, uint32_t* count)
{
    if (!data || !count)
        return ERROR_INVALID_PARAMETER;
    StoredValue v;
    if (const long rc = readValue(hKey, valueName, type, count, false, &v); rc != ERROR_SUCCESS)
        return rc;
    *data = v.bytes;
    return ERROR_SUCCESS;
}

long RegSetValueEx(HKEY hKey, const QString& valueName, uint32_t type, const QString& text, uint32_t count)
{
    // Only REG_SZ is accepted. count is in QString units and may not exceed the text's length.
    if (type != REG_SZ || count > static_cast<uint64_t>(text.size()))
        return ERROR_INVALID_PARAMETER;
    StoredValue v;
    v.type = REG_SZ;
    v.isText = true;
    // The first count units are kept and one trailing NUL is dropped: "abc" plus NUL with count 4
    // stores "abc", and count 2 stores "ab".
    v.text = text.left(count);
    if (v.text.endsWith(QChar(0)))
        v.text.chop(1);
    return storeValue(hKey, valueName, std::move(v));
}

long RegSetValueEx(HKEY hKey, const QString& valueName, uint32_t type, const QByteArray& data, uint32_t count)
{
    if (count > static_cast<uint64_t>(data.size()))
        return ERROR_INVALID_PARAMETER;
    StoredValue v;
    // Bytes keep the type the caller gives, even a text type, and are stored as non-text.
    v.type = type;
    v.bytes = data.left(count);
    return storeValue(hKey, valueName, std::move(v));
}

long RegOpenKeyEx(HKEY hKey, const QString& subKey, uint32_t samDesired, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    QStringList path;
    if (const long rc = resolve(hKey, subKey, &path); rc != ERROR_SUCCESS)
        return rc;
    HKEY opened = 0;
    // RegOpenKey checks that the key exists and makes the handle; the access test below runs only
    // when write rights are asked for.
    if (const long rc = RegOpenKey(hKey, subKey, &opened); rc != ERROR_SUCCESS)
        return rc;
    // Write access is what the store's folder allows this user.
    if (samDesired & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) {
        const QString dir = directoryOf(path);
        const QFileInfo file(fileIn(dir));
        // Write access depends on the store file when it exists, otherwise on the folder it would
        // be created in.
        const bool writable = file.exists() ? file.isWritable() : QFileInfo(dir).isWritable();
        if (!writable) {
            // On refusal the new handle is closed again, so it does not stay in the open map.
            RegCloseKey(opened);
            return ERROR_ACCESS_DENIED;
        }
    }
    *result = opened;
    return ERROR_SUCCESS;
}

long RegEnumValue(HKEY hKey, uint32_t index, QString* valueName, uint32_t* type, uint32_t* count)
{
    auto path = pathOfHandle(hKey);
    if (!path)
        return ERROR_INVALID_HANDLE;
    Store s;
    if (const long rc = readStore(directoryOf(*path), &s); rc != ERROR_SUCCESS)
        return rc;
    StoredKey* k = findKey(s, *path);
    if (!k)
        return keyExists(s, *path) ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    // index counts this key's values in stored order. Past the end, or on a key that exists only
    // as a parent, the result is ERROR_NO_MORE_ITEMS.
    if (index >= k->values.size())
        return ERROR_NO_MORE_ITEMS;
    const StoredValue& v = k->values[index];
    if (valueName)
        *valueName = v.name;
    if (type)
        *type = v.type;
    if (count)
        *count = sizeOf(v);
    return ERROR_SUCCESS;
}

long RegDeleteValue(HKEY hKey, const QString& valueName)
{
    auto path = pathOfHandle(hKey);
    if (!path)
        return ERROR_INVALID_HANDLE;
    return modifyStore(directoryOf(*path), [&](Store& s, bool& changed) {
        StoredKey* k = findKey(s, *path);
        if (!k)
            return keyExists(s, *path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        for (auto it = k->values.begin(); it != k->values.end(); ++it)
            if (sameName(it->name, valueName)) {
                k->values.erase(it);
                // Only the first matching value is removed, and the store is marked changed only
                // then, so deleting a missing value rewrites nothing.
                changed = true;
                return ERROR_SUCCESS;
            }
        return ERROR_FILE_NOT_FOUND;
    });
}
