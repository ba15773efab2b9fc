/*
 * Tests a registry-style API (RegCreateKey, RegOpenKey, RegSetValueEx, RegQueryValueEx,
 * RegEnumValue, RegDeleteValue, RegistryBatch) whose keys and values live in a JSON file that
 * RegistryStore places in a chosen directory. A fixture points the store at a fresh temporary
 * directory for each test and restores the default lookup afterwards; helpers read and overwrite
 * that file directly to check its layout or to act as another program. The tests cover path
 * parsing and case rules, how text sizes and raw bytes round-trip, setting aside damaged files,
 * and forked processes writing at once, alone or in batches. The last tests kill writers midway
 * and check that leftover temporary files go only when no process holds the store's lock, and that
 * machine keys use a separate file.
 */
#include "platform/settings/RegistryStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Root path under HKEY_CURRENT_USER used by most tests; its last two components also appear as the
// folder names in the default directory paths checked below.
const QString kPelmora = QStringLiteral("SOFTWARE\\Harbrook Inc\\Pelmora");

// Each test gets its own QTemporaryDir, so the store file, its lock and any set-aside copies land
// there and vanish with it.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Must run before any registry call, since every call resolves the file through the
        // directory set here.
        RegistryStore::SetDirectory(m_dir.path());
    }
    // An empty QString clears the override, so later tests fall back to the environment and XDG
    // lookup, as the location test shows.
    void TearDown() override { RegistryStore::SetDirectory(QString()); }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions need a void function; on
    // failure the test goes on with a zero handle.
    HKEY create(const QString& subKey)
    {
        HKEY h = 0;
        EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, subKey, &h), ERROR_SUCCESS) << subKey.toStdString();
        return h;
    }
    // Returns an empty array when the file is missing, so callers check contents with contains
    // rather than telling absence from emptiness.
    QByteArray fileBytes() const
    {
        QFile f(RegistryStore::FilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Truncates and rewrites the store in place, standing in for another program's write; a failed
    // ASSERT here only leaves this helper.
    void writeFile(const QByteArray& bytes) const
    {
        QFile f(RegistryStore::FilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Sorted by name, so comparisons with the list {"registry.json", "registry.lock"} do not
    // depend on directory order.
    QStringList filesInDir() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
};

// Copies the int's four bytes in host memory order; on a little-endian machine -7 becomes F9 FF FF
// FF, the layout a REG_DWORD read hands back.
QByteArray dwordBytes(int32_t n) { return QByteArray(reinterpret_cast<const char*>(&n), 4); }

// Checks precedence: the SetDirectory override beats the registry environment variable, which
// beats XDG_CONFIG_HOME, which beats ~/.config.
TEST(RegistryStoreLocation, FollowsOverrideThenEnvironmentThenXdg)
{
    // qgetenv returns a default-constructed (null) array for an unset variable, which the restore
    // at the end uses to tell unset from set-empty.
    const QByteArray oldReg = qgetenv("QUILLON_REGISTRY_DIR");
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    RegistryStore::SetDirectory(QString());

    qunsetenv("QUILLON_REGISTRY_DIR");
    qputenv("XDG_CONFIG_HOME", "/tmp/xdg-config");
    // FilePath is the directory plus "/registry.json", with the vendor and product folders
    // appended under the XDG base.
    EXPECT_EQ(RegistryStore::FilePath(), QStringLiteral("/tmp/xdg-config/Harbrook Inc/Pelmora/registry.json"));
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryStore::Directory(), QDir::homePath() + QStringLiteral("/.config/Harbrook Inc/Pelmora"));
    qputenv("QUILLON_REGISTRY_DIR", "/tmp/reg-env");
    EXPECT_EQ(RegistryStore::Directory(), QStringLiteral("/tmp/reg-env"));
    RegistryStore::SetDirectory(QStringLiteral("/tmp/reg-set"));
    EXPECT_EQ(RegistryStore::Directory(), QStringLiteral("/tmp/reg-set"));

    RegistryStore::SetDirectory(QString());
    oldReg.isNull() ? qunsetenv("QUILLON_REGISTRY_DIR") : qputenv("QUILLON_REGISTRY_DIR", oldReg);
    oldXdg.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldXdg);
}

// Keys exist only once created, creation makes every missing parent, and path components compare
// without case.
TEST_F(RegistryStoreTest, KeysOpenOnlyWhenCreatedWithParentsAndIgnoreCase)
{
    HKEY h = 0;
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, kPelmora + "\\Quillon\\MDIFrame", &h), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(QFile::exists(RegistryStore::FilePath()));  // opening creates nothing

    const HKEY created = create(kPelmora + "\\Quillon\\My\\Nested View");
    EXPECT_EQ(RegCloseKey(created), ERROR_SUCCESS);
    // A handle is invalid once closed, so a second close reports ERROR_INVALID_HANDLE instead of
    // succeeding again.
    EXPECT_EQ(RegCloseKey(created), ERROR_INVALID_HANDLE);

    struct Case { QString path; long rc; };
    // Only a backslash splits components: "My Nested View" is not "My\Nested View", a prefix like
    // "Nested" does not match, and an empty component or a leading backslash is
    // ERROR_BAD_PATHNAME.
    const Case cases[] = {
        {kPelmora + "\\Quillon\\My\\Nested View", ERROR_SUCCESS},
        {"software\\HARBROOK INC\\pelmora\\quillon\\my\\nested view", ERROR_SUCCESS},
        {kPelmora + "\\Quillon\\My", ERROR_SUCCESS},  // parents were made
        {"SOFTWARE", ERROR_SUCCESS},
        {kPelmora + "\\Quillon\\My\\", ERROR_SUCCESS},  // one trailing backslash is ignored
        {kPelmora + "\\Quillon\\My Nested View", ERROR_FILE_NOT_FOUND},
        {kPelmora + "\\Quillon\\My\\Nested", ERROR_FILE_NOT_FOUND},
        {kPelmora + "\\Quillon\\\\My", ERROR_BAD_PATHNAME},
        {"\\SOFTWARE", ERROR_BAD_PATHNAME},
    };
    for (const auto& c : cases) {
        h = 0;
        EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, c.path, &h), c.rc) << c.path.toStdString();
        // Only successful opens yield a handle that needs closing.
        if (c.rc == ERROR_SUCCESS)
            EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    }
    EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, kPelmora + "\\\\x", &h), ERROR_BAD_PATHNAME);
    // A handle value the store never gave out is refused instead of being treated as a root.
    EXPECT_EQ(RegOpenKey(HKEY(12345), "x", &h), ERROR_INVALID_HANDLE);

    // A key below an open key.
    HKEY parent = 0;
    // The subkey path is resolved relative to the opened key, so the full path is the parent's
    // path plus this one.
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, kPelmora, &parent), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKey(parent, "Quillon\\My\\Nested View", &h), ERROR_SUCCESS);
    RegCloseKey(h);
    RegCloseKey(parent);
}

// Whatever count the writer passes, the stored text ends before any NUL and the reported size adds
// exactly one NUL: "abc" with 3 or "abc\0" with 4 both report 4, "abcdef" with 2 keeps "ab" and
// reports 3, and "" with 0 reports 1.
TEST_F(RegistryStoreTest, TextSizeCountsOneNulWhateverTheWriterPassed)
{
    const HKEY h = create(kPelmora + "\\Connection");
    struct Case { const char* name; QString text; uint32_t count; QString stored; };
    const Case cases[] = {
        {"Plain", "abc", 3, "abc"},
        {"WithNul", QString("abc") + QChar(0), 4, "abc"},
        {"Prefix", "abcdef", 2, "ab"},
        {"Empty", "", 0, ""},
        {"Unicode", QString::fromUtf8("Łukasz"), 6, QString::fromUtf8("Łukasz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RegSetValueEx(h, c.name, REG_SZ, c.text, c.count), ERROR_SUCCESS);
        uint32_t type = 99, count = 0;
        // This overload asks only for type and size, in characters including the NUL.
        ASSERT_EQ(RegQueryValueEx(h, c.name, &type, &count), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(count, static_cast<uint32_t>(c.stored.size() + 1));
        QString data;
        // room is in and out: it offers exactly the reported size and must come back unchanged.
        uint32_t room = count;
        ASSERT_EQ(RegQueryValueEx(h, c.name, &type, &data, &room), ERROR_SUCCESS);
        EXPECT_EQ(room, count);
        EXPECT_EQ(data, c.stored + QChar(0));
    }
    // Too little room says how much is needed.
    QString data;
    // "Plain" needs 4 (three letters plus NUL); offering 2 gives ERROR_MORE_DATA and sets room to
    // 4 so the caller can retry.
    uint32_t room = 2;
    EXPECT_EQ(RegQueryValueEx(h, "Plain", nullptr, &data, &room), ERROR_MORE_DATA);
    EXPECT_EQ(room, 4u);
    // A count beyond the text, or a text written under another type, is refused.
    EXPECT_EQ(RegSetValueEx(h, "Bad", REG_SZ, QString("ab"), 3), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueEx(h, "Bad", REG_DWORD, QString("ab"), 2), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueEx(h, "Bad", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    // Texts stay readable in the file, as UTF-8.
    EXPECT_TRUE(fileBytes().contains("\"text\": \"\xC5\x81ukasz\""));
    RegCloseKey(h);
}

// The byte overload stores the exact bytes for any type, including an unknown type number and an
// empty value, and reports their count with no NUL added.
TEST_F(RegistryStoreTest, ValuesOfOtherTypesKeepTheirBytes)
{
    const HKEY h = create(kPelmora + "\\Quillon\\MDIFrame");
    struct Case { const char* name; uint32_t type; QByteArray bytes; };
    const Case cases[] = {
        {"Dword", REG_DWORD, dwordBytes(-7)},
        {"None", REG_NONE, {}},
        {"Expand", REG_EXPAND_SZ, QByteArray("%HOME%\0", 7)},
        {"Binary", REG_BINARY, QByteArray("\x00\xff\x10", 3)},
        {"Multi", REG_MULTI_SZ, QByteArray("a\0b\0\0", 5)},
        {"Odd", 0x12345u, QByteArray("zz")},
        {"RawText", REG_SZ, QByteArray("abc")},
        {"RawEmpty", REG_SZ, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RegSetValueEx(h, c.name, c.type, c.bytes, static_cast<uint32_t>(c.bytes.size())), ERROR_SUCCESS);
        uint32_t type = 99, count = 99;
        ASSERT_EQ(RegQueryValueEx(h, c.name, &type, &count), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(count, static_cast<uint32_t>(c.bytes.size()));
        // REG_SZ values are skipped here because reading them into a QByteArray is refused, as
        // checked further down.
        if (c.type == REG_SZ)
            continue;
        QByteArray data;
        // 64 exceeds every case, and on success room shrinks to the stored byte count.
        uint32_t room = 64;
        ASSERT_EQ(RegQueryValueEx(h, c.name, &type, &data, &room), ERROR_SUCCESS);
        EXPECT_EQ(data, c.bytes);
        EXPECT_EQ(room, count);
    }
    // A REG_SZ written as bytes reads as one character per byte, with no NUL added.
    QString text;
    // A REG_SZ stored as bytes "abc" reads back as "abc" with room 3, not 4, since no NUL was ever
    // stored.
    uint32_t room = 3;
    ASSERT_EQ(RegQueryValueEx(h, "RawText", nullptr, &text, &room), ERROR_SUCCESS);
    EXPECT_EQ(text, QString("abc"));
    EXPECT_EQ(room, 3u);
    // An empty raw text needs no room at all, so a room of 0 succeeds.
    room = 0;
    ASSERT_EQ(RegQueryValueEx(h, "RawEmpty", nullptr, &text, &room), ERROR_SUCCESS);
    EXPECT_EQ(room, 0u);
    // Text and bytes are not mixed up.
    RegSetValueEx(h, "Text", REG_SZ, QString("x"), 1);
    QByteArray bytes;
    room = 64;
    // The buffer kind must match the stored form: a text read as bytes, or a DWORD read as text,
    // gives ERROR_INVALID_DATATYPE.
    EXPECT_EQ(RegQueryValueEx(h, "Text", nullptr, &bytes, &room), ERROR_INVALID_DATATYPE);
    room = 64;
    EXPECT_EQ(RegQueryValueEx(h, "Dword", nullptr, &text, &room), ERROR_INVALID_DATATYPE);
    // A DWORD is written out as a readable number.
    EXPECT_TRUE(fileBytes().contains("\"dword\": -7"));
    RegCloseKey(h);
}

// A second write whose name differs only in case overwrites the value, while the file keeps the
// name as first written.
TEST_F(RegistryStoreTest, ValueNamesIgnoreCaseAndKeepTheFirstSpelling)
{
    const HKEY h = create(kPelmora + "\\Quillon\\MDIFrame");
    RegSetValueEx(h, "WindowState", REG_DWORD, dwordBytes(1), 4);
    RegSetValueEx(h, "WINDOWSTATE", REG_DWORD, dwordBytes(2), 4);
    QByteArray data;
    uint32_t room = 4;
    // A lookup in yet another case finds the value and returns the second write's data.
    ASSERT_EQ(RegQueryValueEx(h, "windowstate", nullptr, &data, &room), ERROR_SUCCESS);
    EXPECT_EQ(data, dwordBytes(2));
    const QByteArray file = fileBytes();
    EXPECT_TRUE(file.contains("\"WindowState\""));
    EXPECT_FALSE(file.contains("\"WINDOWSTATE\""));
    // Passing null for both type and size just tests existence.
    EXPECT_EQ(RegQueryValueEx(h, "Missing", nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(h);
}

// Reads go to the file as it is now, so an open key does not hold a snapshot of values taken when
// it was opened.
TEST_F(RegistryStoreTest, SeesWhatAnotherProgramWroteWhileTheKeyIsOpen)
{
    const HKEY h = create(kPelmora + "\\Connection");
    RegSetValueEx(h, "UserID", REG_SZ, QString("anna"), 4);
    // Another program replaces the file (as the store does: a whole new file).
    QByteArray file = fileBytes();
    // Matching with the quotes replaces only the JSON string value.
    file.replace("\"anna\"", "\"berta\"");
    writeFile(file);
    QString text;
    uint32_t room = 64;
    ASSERT_EQ(RegQueryValueEx(h, "UserID", nullptr, &text, &room), ERROR_SUCCESS);
    EXPECT_EQ(text, QString("berta") + QChar(0));
    RegCloseKey(h);
}

// Five writes leave no temporary or backup file beside the store and its lock, and the result
// parses as JSON.
TEST_F(RegistryStoreTest, WritesLeaveOnlyTheStoreAndItsLock)
{
    const HKEY h = create(kPelmora + "\\Connection");
    for (int i = 0; i < 5; ++i)
        RegSetValueEx(h, QString("V%1").arg(i), REG_DWORD, dwordBytes(i), 4);
    RegCloseKey(h);
    EXPECT_EQ(filesInDir(), QStringList({"registry.json", "registry.lock"}));
    QJsonParseError err{};
    QJsonDocument::fromJson(fileBytes(), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError);
}

// Each damaged file is renamed to registry.json.damaged-<suffix> with a note of the same name plus
// .txt that gives the reason and the set-aside name; a fresh store then starts.
TEST_F(RegistryStoreTest, DamagedFileIsSetAsideWithANoteAndAFreshStoreStarts)
{
    const HKEY h = create(kPelmora + "\\Connection");
    RegSetValueEx(h, "UserID", REG_SZ, QString("anna"), 4);

    // byWrite marks cases found by a write, whose new value survives in the fresh store; the
    // others are found by a read.
    struct Case { const char* what; QByteArray content; const char* reason; bool byWrite; };
    const Case cases[] = {
        {"cut short", R"({"store": "Quillon settings registry", "version": 1, "keys": [{"path": "HKEY_CU)", "not valid JSON", false},
         {"empty", "", "empty", true},
        {"wrong layout", R"({"version": 1, "keys": [{"path": "NOWHERE\\x", "values": []}]})", "no valid \"path\"", false},
        {"bad value", R"({"version": 1, "keys": [{"path": "HKEY_CURRENT_USER\\x", "values": [{"name": "a", "type": 4, "text": "1"}]}]})",
         "not a REG_SZ text", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous round's set-aside pair, so each round counts exactly one pair.
        for (const QString& f : filesInDir())
            if (f.contains("damaged"))
                QFile::remove(m_dir.filePath(f));
        writeFile(c.content);
        if (c.byWrite) {
            // A write on the damaged store keeps the value in the fresh one.
            EXPECT_EQ(RegSetValueEx(h, "UserID", REG_SZ, QString("berta"), 5), ERROR_SUCCESS);
            EXPECT_EQ(RegQueryValueEx(h, "UserID", nullptr, nullptr), ERROR_SUCCESS);
        } else {
            // After a read finds damage, the fresh store lacks the key the handle names, so the
            // read reports ERROR_KEY_DELETED.
            EXPECT_EQ(RegQueryValueEx(h, "UserID", nullptr, nullptr), ERROR_KEY_DELETED);
        }
        QStringList aside, notes;
        for (const QString& f : filesInDir()) {
            if (f.startsWith("registry.json.damaged-") && f.endsWith(".txt"))
                notes << f;
            else if (f.startsWith("registry.json.damaged-"))
                aside << f;
        }
        ASSERT_EQ(aside.size(), 1);
        // The note's name is the set-aside file's name plus ".txt", so exactly one note matches
        // the one set-aside file.
        ASSERT_EQ(notes, QStringList{aside[0] + ".txt"});
        QFile kept(m_dir.filePath(aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The set-aside copy equals the damaged bytes, even when they are empty.
        EXPECT_EQ(kept.readAll(), c.content);  // never emptied
        QFile note(m_dir.filePath(notes[0]));
        ASSERT_TRUE(note.open(QIODevice::ReadOnly));
        const QString noteText = QString::fromUtf8(note.readAll());
        EXPECT_TRUE(noteText.contains(c.reason)) << noteText.toStdString();
        EXPECT_TRUE(noteText.contains(aside[0]));
        // The fresh store is sound and is not set aside again.
        QJsonParseError err{};
        QJsonDocument::fromJson(fileBytes(), &err);
        EXPECT_EQ(err.error, QJsonParseError::NoError);
        // Another read on the fresh store must not set it aside again, so the damaged pair count
        // stays at 2.
        RegQueryValueEx(h, "UserID", nullptr, nullptr);
        EXPECT_EQ(filesInDir().filter("damaged").size(), 2);
    }
    RegCloseKey(h);
}

// Several processes write to the same key at once; every value must survive.
TEST_F(RegistryStoreTest, ProcessesWritingAtOnceLoseNothing)
{
    // The parent and three children each write 25 values and 25 subkeys, so 100 values and 100
    // subkeys must all be present afterwards.
    constexpr int kProcesses = 4;
    constexpr int kValuesEach = 25;
    const QString key = kPelmora + "\\Quillon\\Shared";
    // Returns false at the first failure, which a child turns into exit code 1.
    auto writeAll = [&](int who) {
        for (int i = 0; i < kValuesEach; ++i) {
            HKEY h = 0;
            // Each writer also creates a key of its own, to race key creation too.
            if (RegCreateKey(HKEY_CURRENT_USER, key, &h) != ERROR_SUCCESS)
                return false;
            // Value P<who>V<i> holds who*1000+i, e.g. writer 2 in round 7 stores 2007, so each is
            // unique; "Last" is overwritten by every writer and only checked for success, its
            // count 2 matching "P0" to "P3".
            const bool ok = RegSetValueEx(h, QString("P%1V%2").arg(who).arg(i), REG_DWORD, dwordBytes(who * 1000 + i), 4)
                                == ERROR_SUCCESS
                            && RegSetValueEx(h, "Last", REG_SZ, QString("P%1").arg(who), 2) == ERROR_SUCCESS;
            RegCloseKey(h);
            HKEY own = 0;
            if (!ok || RegCreateKey(HKEY_CURRENT_USER, QString("%1\\Own%2\\%3").arg(key).arg(who).arg(i), &own) != ERROR_SUCCESS)
                return false;
            RegCloseKey(own);
        }
        return true;
    };
    std::vector<pid_t> children;
    // The parent forks the others before running writer 0, so all four run at once.
    for (int who = 1; who < kProcesses; ++who) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            _exit(writeAll(who) ? 0 : 1);
        children.push_back(pid);
    }
    EXPECT_TRUE(writeAll(0));
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child that failed any call or died on a signal fails this check.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    HKEY h = 0;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, key, &h), ERROR_SUCCESS);
    for (int who = 0; who < kProcesses; ++who)
        for (int i = 0; i < kValuesEach; ++i) {
            QByteArray data;
            // Four is exactly one DWORD.
            uint32_t room = 4;
            ASSERT_EQ(RegQueryValueEx(h, QString("P%1V%2").arg(who).arg(i), nullptr, &data, &room), ERROR_SUCCESS)
                << who << " " << i;
            EXPECT_EQ(data, dwordBytes(who * 1000 + i));
            HKEY own = 0;
            EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, QString("%1\\Own%2\\%3").arg(key).arg(who).arg(i), &own), ERROR_SUCCESS);
            RegCloseKey(own);
        }
    RegCloseKey(h);
    // No damaged files means no concurrent write left a file the store rejected.
    EXPECT_TRUE(filesInDir().filter("damaged").isEmpty());
}

// A batch reads what is stored under the store's lock and writes its changes
// together: processes appending to one value at once, each read and write a
// batch, while they also write values of their own one by one, lose nothing.
TEST_F(RegistryStoreTest, BatchesOfProcessesWritingAtOnceLoseNothing)
{
    // Four processes times 20 rounds must put 80 distinct tokens in "List"; any read-modify-write
    // that overlapped another would drop a token.
    constexpr int kProcesses = 4;
    constexpr int kRounds = 20;
    const QString key = kPelmora + "\\Connection";
    auto work = [&](int who) {
        for (int i = 0; i < kRounds; ++i) {
            {
                RegistryBatch batch;
                HKEY h = 0;
                if (RegCreateKey(HKEY_CURRENT_USER, key, &h) != ERROR_SUCCESS)
                    return false;
                QString list;
                // 1<<20 is 1048576 characters of room, far more than 80 short tokens need.
                uint32_t room = 1 << 20;
                const long rc = RegQueryValueEx(h, "List", nullptr, &list, &room);
                // On the first round "List" does not exist yet, so the text starts empty.
                if (rc == ERROR_SUCCESS)
                    list.chop(1);  // the NUL the store reports
                else if (rc != ERROR_FILE_NOT_FOUND)
                    return false;
                list += QString("P%1R%2;").arg(who).arg(i);
                // The count is the text's length without the NUL, so the stored text equals list.
                const bool ok = RegSetValueEx(h, "List", REG_SZ, list, uint32_t(list.size())) == ERROR_SUCCESS &&
                                RegSetValueEx(h, QString("Round%1").arg(who), REG_DWORD, dwordBytes(i), 4) == ERROR_SUCCESS;
                RegCloseKey(h);
                // The handle is closed before Commit; the batch, not the handle, carries the
                // pending writes.
                if (!ok || batch.Commit() != ERROR_SUCCESS)
                    return false;
            }
            // Written outside any batch, mixing single writes with the batched ones.
            HKEY own = 0;
            if (RegCreateKey(HKEY_CURRENT_USER, QString("%1\\Own%2").arg(key).arg(who), &own) != ERROR_SUCCESS)
                return false;
            const bool ok = RegSetValueEx(own, QString("V%1").arg(i), REG_DWORD, dwordBytes(i), 4) == ERROR_SUCCESS;
            RegCloseKey(own);
            if (!ok)
                return false;
        }
        return true;
    };
    std::vector<pid_t> children;
    for (int who = 1; who < kProcesses; ++who) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            _exit(work(who) ? 0 : 1);
        children.push_back(pid);
    }
    EXPECT_TRUE(work(0));
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    HKEY h = 0;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, key, &h), ERROR_SUCCESS);
    QString list;
    uint32_t room = 1 << 20;
    ASSERT_EQ(RegQueryValueEx(h, "List", nullptr, &list, &room), ERROR_SUCCESS);
    // chopped(1) drops the reported NUL, and SkipEmptyParts drops the empty piece after the last
    // ';'.
    const QStringList entries = list.chopped(1).split(';', Qt::SkipEmptyParts);
    EXPECT_EQ(entries.size(), kProcesses * kRounds);
    for (int who = 0; who < kProcesses; ++who) {
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(entries.count(QString("P%1R%2").arg(who).arg(i)), 1) << who << " " << i;
        QByteArray data;
        uint32_t four = 4;
        ASSERT_EQ(RegQueryValueEx(h, QString("Round%1").arg(who), nullptr, &data, &four), ERROR_SUCCESS);
        // Each process's last round is 19, so every Round value must read 19.
        EXPECT_EQ(data, dwordBytes(kRounds - 1));
        HKEY own = 0;
        ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, QString("%1\\Own%2").arg(key).arg(who), &own), ERROR_SUCCESS);
        for (int i = 0; i < kRounds; ++i) {
            four = 4;
            EXPECT_EQ(RegQueryValueEx(own, QString("V%1").arg(i), nullptr, &data, &four), ERROR_SUCCESS) << who << " " << i;
        }
        RegCloseKey(own);
    }
    RegCloseKey(h);
}

// A batch's calls see its own changes at once; the file gets them all at Commit,
// in one write, and none when the batch ends without Commit.
TEST_F(RegistryStoreTest, ABatchWritesAtCommitOnlyAndAllTogether)
{
    // Runs once without Commit and once with it; the first round must leave the file and values as
    // they were.
    const HKEY h = create(kPelmora + "\\Connection");
    ASSERT_EQ(RegSetValueEx(h, "UserID", REG_SZ, QString("before"), 6), ERROR_SUCCESS);
    // The file must stay byte-for-byte equal to this while the batch is open.
    const QByteArray before = fileBytes();
    // Strips the reported NUL and returns "(none)" on any error.
    auto text = [&](const QString& name) {
        QString t;
        uint32_t room = 64;
        return RegQueryValueEx(h, name, nullptr, &t, &room) == ERROR_SUCCESS ? t.chopped(1) : QString("(none)");
    };
    for (const bool commit : {false, true}) {
        {
            RegistryBatch batch;
            ASSERT_EQ(batch.Status(), ERROR_SUCCESS);
            ASSERT_EQ(RegSetValueEx(h, "UserID", REG_SZ, QString("inside"), 6), ERROR_SUCCESS);
            HKEY sub = 0;
            // The subkey is created relative to h inside the batch, so it exists after the batch
            // only if committed.
            ASSERT_EQ(RegCreateKey(h, "Sub", &sub), ERROR_SUCCESS);
            ASSERT_EQ(RegSetValueEx(sub, "Profile", REG_SZ, QString("A"), 1), ERROR_SUCCESS);
            RegCloseKey(sub);
            // Calls inside the batch already see its own pending value.
            EXPECT_EQ(text("UserID"), "inside");
            EXPECT_EQ(fileBytes(), before);
            {
                RegistryBatch joined;  // an inner batch leaves the writing to the outer one
                // The inner Commit reports success yet the file is unchanged, as the next check
                // shows.
                EXPECT_EQ(joined.Commit(), ERROR_SUCCESS);
            }
            EXPECT_EQ(fileBytes(), before);
            if (commit)
                EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
        }
        // Without Commit the batch's value is dropped and the earlier one reads again; the subkey
        // exists only after Commit.
        EXPECT_EQ(text("UserID"), commit ? "inside" : "before");
        HKEY sub = 0;
        EXPECT_EQ(RegOpenKey(h, "Sub", &sub) == ERROR_SUCCESS, commit);
        RegCloseKey(sub);
    }
    // Neither round left a temporary file beside the store and its lock.
    EXPECT_EQ(filesInDir(), QStringList({"registry.json", "registry.lock"}));
    RegCloseKey(h);
}

// Runs f in a child process and returns its exit code.
int InChild(const std::function<int()>& f)
{
    // The child ends with f's return value as its exit code; the parent waits and returns -1 when
    // the child did not exit normally, e.g. was killed.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(f());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Settings writes killed (kill -9) at any moment leave the store whole. What
// such a write may leave beside it (its temporary file, named where the file
// system has no unnamed ones) goes at the next start, but never the file of a
// write another process is still making.
TEST_F(RegistryStoreTest, AWriteKilledMidwayLeavesTheStoreWholeAndTheNextStartRemovesWhatItLeft)
{
    // Matches a temporary store file: "registry.json." plus six letters or digits, like the names
    // made by hand below.
    const QRegularExpression unfinished(QStringLiteral("^registry\\.json\\.[A-Za-z0-9]{6}$"));
    const auto leftovers = [&] { return filesInDir().filter(unfinished); };
    // A text of 1<<20 (1048576) characters makes each write long, so the kill is likely to land
    // inside one.
    const QString big(1 << 20, QLatin1Char('x'));
    for (int round = 0; round < 12; ++round) {
        const pid_t writer = fork();
        ASSERT_GE(pid_t(writer), 0);
        if (writer == 0) {
            HKEY h = 0;
            if (RegCreateKey(HKEY_CURRENT_USER, kPelmora + "\\Connection", &h) != ERROR_SUCCESS ||
                RegSetValueEx(h, "UserID", REG_SZ, QString("anna"), 4) != ERROR_SUCCESS)
                _exit(1);
            // Loops until killed, rewriting the store with a growing value.
            for (int i = 0;; ++i)
                RegSetValueEx(h, "Big", REG_SZ, big + QString::number(i), static_cast<uint32_t>(big.size()) + 2);
        }
        // The kill is aimed after the store's first write, whenever a loaded machine lets the child make it.
        for (int waited = 0; !QFile::exists(RegistryStore::FilePath()) && waited < 10000; waited += 5)
            QThread::msleep(5);
        // The delay grows by 13 ms per round, from 20 ms to 163 ms over 12 rounds, moving the kill
        // point through the write.
        QThread::msleep(20 + 13 * round);
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status));
        QJsonParseError err{};
        QJsonDocument::fromJson(fileBytes(), &err);
        // After every kill the store still parses, so a killed write never leaves it half written.
        EXPECT_EQ(err.error, QJsonParseError::NoError) << round;
    }
    // A write killed between its temporary file and the rename left this one.
    {
        // Stands for a write killed after creating its temporary file but before the rename; the
        // partial JSON is never read.
        QFile left(m_dir.filePath(QStringLiteral("registry.json.QwErTy")));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("{\"version\": 1, \"keys\": [");
    }
    // Counts this file plus any the killed writers left.
    const int left = static_cast<int>(leftovers().size());
    ASSERT_GE(left, 1);
    int status = 0;

    // A write another process is making as the program starts: its lock held, its file begun.
    const QString inProgress = m_dir.filePath(QStringLiteral("registry.json.AbC123"));
    // fromHolder carries the holder's "ready" byte to the parent; toHolder carries the parent's
    // "release" byte back.
    int toHolder[2], fromHolder[2];
    ASSERT_EQ(pipe(toHolder), 0);
    ASSERT_EQ(pipe(fromHolder), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        // Opens the lock file the store leaves in the directory and takes an exclusive flock on
        // it, as a writer in progress would hold.
        const int fd = ::open(QFile::encodeName(m_dir.filePath("registry.lock")).constData(), O_RDWR);
        QFile begun(inProgress);
        // Sends '1' only if the open, the lock and the new file all succeeded.
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && begun.open(QIODevice::WriteOnly) ? '1' : '0';
        (void)!write(fromHolder[1], &ok, 1);
        char done = 0;
        (void)!read(toHolder[0], &done, 1);  // until the parent says
        _exit(0);
    }
    char ok = 0;
    // The parent goes on only once the lock is held and the file begun.
    ASSERT_EQ(read(fromHolder[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');

    // The next start (a process that reads its settings) while that write is on:
    // everything is left as it is.
    auto start = [&] {
        // Runs in a child, so each call is a fresh process start that reads the first UserID
        // value; room 10 is enough for four letters plus NUL.
        return InChild([&] {
            HKEY h = 0;
            QString text;
            uint32_t room = 10;
            if (RegOpenKey(HKEY_CURRENT_USER, kPelmora + "\\Connection", &h) != ERROR_SUCCESS ||
                RegQueryValueEx(h, "UserID", nullptr, &text, &room) != ERROR_SUCCESS || text != QString("anna") + QChar(0))
                return 1;
            return 0;
        });
    };
    EXPECT_EQ(start(), 0);
    // With the lock held nothing is removed: the earlier leftovers plus the holder's file remain.
    EXPECT_EQ(leftovers().size(), left + 1);
    (void)!write(toHolder[1], "x", 1);
    // The holder has exited, so its lock is free and its file is now abandoned.
    ASSERT_EQ(waitpid(holder, &status, 0), holder);

    // The write ended without finishing (its process is gone): the next start
    // removes both files, and the store is as the last whole write left it.
    EXPECT_EQ(start(), 0);
    // This start found the lock free and removed every temporary file, including the one made by
    // hand.
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(filesInDir(), QStringList({"registry.json", "registry.lock"}));
    // Closes the parent's copies of all four pipe ends.
    for (int fd : {toHolder[0], toHolder[1], fromHolder[0], fromHolder[1]})
        ::close(fd);
}

}  // namespace

// The machine directory is the first absolute entry of XDG_CONFIG_DIRS, skipping relative ones;
// with the variable unset it is /etc/xdg, and SetMachineDirectory overrides both.
TEST(RegistryStoreLocation, MachineStoreIsInTheFirstSystemConfigFolder)
{
    const QByteArray old = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", "relative/dir:/opt/xdg:/etc/other");
    EXPECT_EQ(RegistryStore::MachineFilePath(), QStringLiteral("/opt/xdg/Harbrook Inc/Pelmora/registry.json"));
    qunsetenv("XDG_CONFIG_DIRS");
    EXPECT_EQ(RegistryStore::MachineDirectory(), QStringLiteral("/etc/xdg/Harbrook Inc/Pelmora"));
    RegistryStore::SetMachineDirectory(QStringLiteral("/tmp/machine"));
    EXPECT_EQ(RegistryStore::MachineDirectory(), QStringLiteral("/tmp/machine"));
    RegistryStore::SetMachineDirectory(QString());
    old.isNull() ? qunsetenv("XDG_CONFIG_DIRS") : qputenv("XDG_CONFIG_DIRS", old);
}

// Keys under HKEY_LOCAL_MACHINE go to the machine file only: the user file is not created and the
// same path is missing under HKEY_CURRENT_USER.
TEST_F(RegistryStoreTest, MachineKeysLiveInTheirOwnFileAndValuesEnumerateAndDelete)
{
    QTemporaryDir machine;
    RegistryStore::SetMachineDirectory(machine.path());
    HKEY m = 0;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Test"), &m), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(m, QStringLiteral("First"), REG_SZ, QStringLiteral("one"), 3), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(m, QStringLiteral("Second"), REG_DWORD, dwordBytes(2), 4), ERROR_SUCCESS);
    EXPECT_TRUE(QFile::exists(RegistryStore::MachineFilePath()));
    EXPECT_FALSE(QFile::exists(RegistryStore::FilePath()));
    HKEY u = 0;
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, QStringLiteral("Software\\Test"), &u), ERROR_FILE_NOT_FOUND);

    QString name;
    uint32_t type = 0, size = 0;
    // Values enumerate in the order they were written, index 0 first, until ERROR_NO_MORE_ITEMS.
    ASSERT_EQ(RegEnumValue(m, 0, &name, &type, &size), ERROR_SUCCESS);
    EXPECT_EQ(name, QStringLiteral("First"));
    EXPECT_EQ(type, REG_SZ);
    // "one" is three characters plus the NUL.
    EXPECT_EQ(size, 4u);
    ASSERT_EQ(RegEnumValue(m, 1, &name, &type, &size), ERROR_SUCCESS);
    EXPECT_EQ(name, QStringLiteral("Second"));
    EXPECT_EQ(RegEnumValue(m, 2, &name, &type, &size), ERROR_NO_MORE_ITEMS);

    // Deletion ignores case like lookup; deleting again reports ERROR_FILE_NOT_FOUND, and the
    // remaining value moves to index 0.
    EXPECT_EQ(RegDeleteValue(m, QStringLiteral("FIRST")), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(m, QStringLiteral("First")), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegEnumValue(m, 0, &name, &type, &size), ERROR_SUCCESS);
    EXPECT_EQ(name, QStringLiteral("Second"));
    RegCloseKey(m);

    // Write access is refused where the store cannot be written.
    HKEY w = 0;
    // KEY_ALL_ACCESS is granted while the machine directory can be written.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Test"), KEY_ALL_ACCESS, &w), ERROR_SUCCESS);
    RegCloseKey(w);
    // A regular file named "blocker" makes a directory beneath it impossible to create, so the
    // machine store cannot be written there.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RegistryStore::SetMachineDirectory(blocker.fileName() + QStringLiteral("/machine"));
    // Creating a key where the store cannot be written reports ERROR_ACCESS_DENIED.
    EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Test"), &w), ERROR_ACCESS_DENIED);
    // Restores the default machine lookup for later tests.
    RegistryStore::SetMachineDirectory(QString());
}
