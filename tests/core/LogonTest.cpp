// The logon checks of the system engine and LogOn: refusals word for word, what a
// successful logon fills, and that a refused attempt leaves the session alone.

#include "core/SessionTestSupport.h"

#include "base/AuUtilities.h"
#include "core/CoreTestSupport.h"
#include "core/StartUp.h"
#include "core/clsLogonProfile.h"
#include "db/SchemaRowVersions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace sessiontest;

namespace {

// Each test gets a new TestServer in its own temporary folder. Its constructor clears the session
// globals and its destructor clears them again, so no test starts with g_oSystemEngine or
// g_sUserID left over from another test.
class LogonTest : public ::testing::Test {
protected:
    // Built before each test body and destroyed after it. Tests that need a different layout build
    // a second TestServer of their own, as the release test does.
    TestServer server;
};

}  // namespace

// An unknown user gets "Can't connect to server." while a wrong or empty password gets "Unknown
// user or password.", so the refusals are compared character for character.
TEST_F(LogonTest, RefusalsHaveTheirOwnMessagesAndCloseTheConnection)
{
    struct Case {
        const char* what;
        QString company, user, password, expected;
    } cases[] = {
        {"unknown company", QStringLiteral("NOPE"), QStringLiteral("jdoe"), QStringLiteral("secret"),
         QStringLiteral("Unable to Log In:  Can't find company database.")},
        {"unknown user", kCompany, QStringLiteral("nobody"), QStringLiteral("secret"),
         QStringLiteral("Unable to Log In:  Can't connect to server.")},
        {"wrong password", kCompany, QStringLiteral("jdoe"), QStringLiteral("Secret"),
         QStringLiteral("Unable to Log In:  Unknown user or password.")},
        {"empty password", kCompany, QStringLiteral("jdoe"), QString(),
         QStringLiteral("Unable to Log In:  Unknown user or password.")},
    };
    for (const auto& c : cases) {
        // A new Attempt for each case creates a new engine, so IsOpen below reports only on the
        // connection this refused attempt made.
        Attempt a;
        EXPECT_FALSE(a.Run(c.company, c.user, c.password)) << c.what;
        EXPECT_EQ(a.err, c.expected) << c.what;
        EXPECT_FALSE(a.engine->DBI().IsOpen()) << c.what;
        // The fixture left no session engine, and a refusal must not install this attempt's engine
        // as one.
        EXPECT_EQ(g_oSystemEngine, nullptr) << c.what;
    }
}

// The user id is typed with blanks and capitals, "  JDOE ". The output user comes back as the
// stored "jdoe", while the settings keep the trimmed typed form "JDOE".
TEST_F(LogonTest, SuccessMakesTheEngineTheSessionEngineAndFillsTheSettingsAndOutputs)
{
    Attempt a;
    // Presetting err shows that a successful logon does not write the error output at all, not
    // even to clear it.
    a.err = QStringLiteral("untouched");
    ASSERT_TRUE(a.Run(kCompany, QStringLiteral("  JDOE "), QStringLiteral("secret"), QStringLiteral("testsrv")));
    EXPECT_EQ(g_oSystemEngine, a.engine);
    EXPECT_EQ(a.user, QStringLiteral("jdoe"));  // as stored, trimmed
    // The server stored "  John Doe  ", so the full name is handed back trimmed.
    EXPECT_EQ(a.userName, QStringLiteral("John Doe"));
    EXPECT_EQ(a.database, kDatabase);
    EXPECT_EQ(a.companyName, kCompanyName);
    EXPECT_EQ(a.err, QStringLiteral("untouched"));

    CoEnvironmentSettings& s = a.engine->EnvironmentSettings();
    // EnvironmentSettings hands out the same object on every call, so the reference s stays valid
    // for the checks below.
    EXPECT_EQ(&s, &a.engine->EnvironmentSettings());
    EXPECT_EQ(s.AppUserName(), QStringLiteral("JDOE"));
    EXPECT_EQ(s.AppPassword(), QStringLiteral("secret"));
    EXPECT_EQ(s.AppFullUserName(), QStringLiteral("John Doe"));
    EXPECT_EQ(s.Company(), kCompany);
    EXPECT_EQ(s.CompanyDatabase(), kDatabase);
    EXPECT_EQ(s.CompanyName(), QString());  // only the database is kept
    // "hbhost" and 1331 are the values Attempt::Run always passes, copied into the settings
    // unchanged.
    EXPECT_EQ(s.HBServer(), QStringLiteral("hbhost"));
    EXPECT_EQ(s.HBServerPort(), 1331);
    // The server name is kept as passed, "testsrv", and the logon succeeded with it although the
    // server was created as "TESTSRV".
    EXPECT_EQ(s.ServerName(), QStringLiteral("testsrv"));
    EXPECT_EQ(s.SqlUserName(), QStringLiteral("coexecutive"));

    // The two login passwords are held enciphered, as the server's client configuration has them.
    const erpdb::ClientPasswords configured = erpdb::ClientLoginPasswords(kServer);
    // Asserted first, so the comparisons below cannot pass by comparing two empty fields.
    ASSERT_TRUE(configured.found);
    EXPECT_EQ(s.SqlPassword(), configured.executive);
    EXPECT_EQ(s.SqlReadPassword(), configured.readOnly);
    // The stored value differs from the plain password, yet deciphering it with SessionCipherKey
    // gives the plain password back. It is therefore held enciphered, not in clear.
    EXPECT_NE(s.SqlPassword(), kExecutivePassword);
    EXPECT_EQ(CryptText(1, s.SqlPassword(), SessionCipherKey(), false), kExecutivePassword);
    EXPECT_EQ(CryptText(1, s.SqlReadPassword(), SessionCipherKey(), false), kReadOnlyPassword);

    BrandleDatabase& dbi = a.engine->DBI();
    EXPECT_TRUE(dbi.IsOpen());
    // The name is compared without regard to case; the logon connects as the coexecutive SQL login
    // with a command timeout of 150.
    EXPECT_EQ(dbi.DatabaseName().compare(kDatabase, Qt::CaseInsensitive), 0);
    EXPECT_EQ(dbi.LoginName(), QStringLiteral("coexecutive"));
    EXPECT_EQ(dbi.CommandTimeout(), 150);
}

TEST_F(LogonTest, SettingsAreFilledBeforeTheCompanyIsLookedUp)
{
    // A refusal at the company look-up finds every setting of the attempt already filled.
    Attempt a;
    // "NOPE" fails at the company look-up. The trimmed "jdoe", the server, the SQL login and both
    // enciphered passwords are still in place afterwards.
    ASSERT_FALSE(a.Run(QStringLiteral("NOPE"), QStringLiteral(" jdoe "), QStringLiteral("pw")));
    CoEnvironmentSettings& s = a.engine->EnvironmentSettings();
    EXPECT_EQ(s.AppUserName(), QStringLiteral("jdoe"));
    EXPECT_EQ(s.AppPassword(), QStringLiteral("pw"));
    EXPECT_EQ(s.Company(), QStringLiteral("NOPE"));
    // Empty because the look-up that would supply the database found no company.
    EXPECT_EQ(s.CompanyDatabase(), QString());
    EXPECT_EQ(s.HBServer(), QStringLiteral("hbhost"));
    EXPECT_EQ(s.HBServerPort(), 1331);
    EXPECT_EQ(s.ServerName(), kServer);
    EXPECT_EQ(s.SqlUserName(), QStringLiteral("coexecutive"));
    EXPECT_FALSE(s.SqlPassword().isEmpty());
    EXPECT_FALSE(s.SqlReadPassword().isEmpty());
    // Stays empty: the user row that holds the full name is never read.
    EXPECT_EQ(s.AppFullUserName(), QString());
}

TEST_F(LogonTest, StatementsAreTheOnesTheLogonWrites)
{
    Attempt a;
    // The fifth argument turns statement logging on. The typed " jdoe " appears below as 'jdoe',
    // so it is trimmed before it is put into the SQL.
    ASSERT_TRUE(a.Run(kCompany, QStringLiteral(" jdoe "), QStringLiteral("secret"), kServer, true));
    const QStringList expected = {
        QStringLiteral("SELECT CompanyID, CompanyName, DBName FROM CoCompanies WHERE CompanyID = 'ACME'"),
        QStringLiteral("SELECT UserID, UserName, Password FROM CoUsers WHERE UserID = 'jdoe'"),
        QStringLiteral("SELECT Value FROM CoRegKeys rk INNER JOIN CoRegValues rv ON rk.KeyID = rv.KeyID WHERE "
                       "rk.Name = 'System' AND rv.Name = 'Version'"),
        QStringLiteral("SELECT name AS TableID FROM sqlite_master WHERE type = 'table' AND name = 'LdCompanyRelease'"),
        QStringLiteral("SELECT ScriptRelease FROM LdCompanyRelease WHERE ReleaseID = 1"),
    };
    // The whole log is compared. An extra, missing or reordered statement fails, including the
    // sqlite_master probe that comes before the release query.
    EXPECT_EQ(a.engine->DBI().StatementLog(), expected);
}

TEST_F(LogonTest, ApostrophesInCompanyAndUserIdsAreDoubled)
{
    erpdb::CreateCompany(kServer, QStringLiteral("O'HARA"), QStringLiteral("O'Hara & Sons"), QStringLiteral("OHARA"));
    // A System\Version of "7.6.5" in the new company's own database, so the logon gets past the
    // version check.
    server.Exec(QStringLiteral("INSERT INTO CoRegKeys (KeyID, ParentID, Name) VALUES (1, NULL, 'System');"
                               "INSERT INTO CoRegValues (KeyID, Name, Type, Value) VALUES (1, 'Version', 'S', '7.6.5');"),
                QStringLiteral("OHARA"));
    // The password also holds an apostrophe, so quoting must not disturb the value that is
    // enciphered and compared.
    erpdb::AddUser(kServer, QStringLiteral("O'HARA"), QStringLiteral("o'neil"), QStringLiteral("Pat O'Neil"),
                   QStringLiteral("pw'1"));

    Attempt a;
    // On failure, the refusal text is printed next to the assertion.
    ASSERT_TRUE(a.Run(QStringLiteral("O'HARA"), QStringLiteral("o'neil"), QStringLiteral("pw'1"), kServer, true))
        << qPrintable(a.err);
    EXPECT_EQ(a.user, QStringLiteral("o'neil"));
    EXPECT_EQ(a.companyName, QStringLiteral("O'Hara & Sons"));
    const QStringList& log = a.engine->DBI().StatementLog();
    // Asserted before log[0] and log[1] are indexed, so a short log fails cleanly instead of
    // reading past the end.
    ASSERT_GE(log.size(), 2);
    // Each apostrophe in a literal is doubled: O'HARA becomes 'O''HARA' and o'neil becomes
    // 'o''neil'.
    EXPECT_EQ(log[0], QStringLiteral("SELECT CompanyID, CompanyName, DBName FROM CoCompanies WHERE CompanyID = 'O''HARA'"));
    EXPECT_EQ(log[1], QStringLiteral("SELECT UserID, UserName, Password FROM CoUsers WHERE UserID = 'o''neil'"));
}

TEST_F(LogonTest, PasswordIsComparedUnderTheTrimmedUpperCaseUserId)
{
    // Stored under the key "JDOE": a user id typed in another case and with blanks finds it.
    for (const QString typed : {QStringLiteral("jdoe"), QStringLiteral("JDoe"), QStringLiteral("  jdoe  ")}) {
        Attempt a;
        EXPECT_TRUE(a.Run(kCompany, typed, QStringLiteral("secret"))) << qPrintable(typed) << qPrintable(a.err);
    }
    // A password enciphered under another key does not match.
    server.Exec(QStringLiteral("UPDATE CoUsers SET Password = '%1' WHERE UserID = 'jdoe';")
                    .arg(CryptText(1, QStringLiteral("secret"), QStringLiteral("jdoe"), true)));
    Attempt b;
    EXPECT_FALSE(b.Run(kCompany, QStringLiteral("jdoe"), QStringLiteral("secret")));
    EXPECT_EQ(b.err, QStringLiteral("Unable to Log In:  Unknown user or password."));
}

TEST_F(LogonTest, KeyIsUpperCasedOneCharacterForOneWithinTheCodePage)
{
    // Passwords stored under the keys the earlier program made: "STRAßE" and "µSER".
    struct Case {
        // user is what is typed; key is the upper-cased id that the stored password was enciphered
        // under.
        QString user, key;
    } cases[] = {{QStringLiteral("stra\u00DFe"), QStringLiteral("STRA\u00DFE")},
                 {QStringLiteral("\u00B5ser"), QStringLiteral("\u00B5SER")}};
    for (const Case& c : cases) {
        // The password "x" is only a placeholder, overwritten by the UPDATE below.
        server.AddUser(c.user, c.user, QStringLiteral("x"));
        server.Exec(QStringLiteral("UPDATE CoUsers SET Password = '%1' WHERE UserID = '%2';")
                        .arg(CryptText(1, QStringLiteral("pw\u00E9"), c.key, true), c.user));
        Attempt a;
        EXPECT_TRUE(a.Run(kCompany, c.user, QStringLiteral("pw\u00E9"))) << qPrintable(c.user) << qPrintable(a.err);
        // The server's own password command agrees.
        EXPECT_EQ(erpdb::UserPasswordCipher(c.user, QStringLiteral("pw\u00E9")),
                  CryptText(1, QStringLiteral("pw\u00E9"), c.key, true));
    }
}

TEST_F(LogonTest, CharactersOutsideTheCodePageAreAnUnknownUserOrPassword)
{
    // No stored password can hold them: refused as a wrong password, never "Overflow".
    server.Exec(QStringLiteral("INSERT INTO CoUsers (UserID, UserName, Password) VALUES ('\u0141odz', 'Lodz', 'x');"));
    struct Case {
        QString user, password;
    } cases[] = {{QStringLiteral("jdoe"), QStringLiteral("\u0141\u00F3d\u017A")},
                 {QStringLiteral("\u0141odz"), QStringLiteral("x")}};
    for (const Case& c : cases) {
        Attempt a;
        EXPECT_FALSE(a.Run(kCompany, c.user, c.password)) << qPrintable(c.user);
        EXPECT_EQ(a.err, QStringLiteral("Unable to Log In:  Unknown user or password.")) << qPrintable(c.user);
        // The refused attempt leaves no connection open.
        EXPECT_FALSE(a.engine->DBI().IsOpen());
    }
}

TEST_F(LogonTest, StoredPasswordOfOneBlankIsAnEmptyPassword)
{
    // The password "x" is overwritten at once with a single blank.
    server.AddUser(QStringLiteral("blank"), QStringLiteral("Blank Password"), QStringLiteral("x"));
    server.Exec(QStringLiteral("UPDATE CoUsers SET Password = ' ' WHERE UserID = 'blank';"));
    Attempt ok;
    // A stored single blank matches an empty typed password. The next two attempts show that a
    // typed blank and "x" do not match it.
    EXPECT_TRUE(ok.Run(kCompany, QStringLiteral("blank"), QString())) << qPrintable(ok.err);
    Attempt blank;
    EXPECT_FALSE(blank.Run(kCompany, QStringLiteral("blank"), QStringLiteral(" ")));
    Attempt other;
    EXPECT_FALSE(other.Run(kCompany, QStringLiteral("blank"), QStringLiteral("x")));
}

TEST_F(LogonTest, DatabaseVersionMustContainTheProgramVersion)
{
    struct Case {
        QString stored;
        bool accepted;
    } cases[] = {
        {QStringLiteral("7.6.5.1203"), true}, {QStringLiteral("17.6.5"), true}, {QStringLiteral(" 7.6.5 "), true},
        {QStringLiteral("7.6"), false},       {QStringLiteral("7.6.4"), false}, {QStringLiteral("7.6.50"), true},
        {QStringLiteral("7,6,5"), false},
    };
    for (const auto& c : cases) {
        // SetVersion doubles any apostrophe in the value before writing it.
        server.SetVersion(c.stored);
        Attempt a;
        EXPECT_EQ(a.Run(kCompany, QStringLiteral("jdoe"), QStringLiteral("secret")), c.accepted) << qPrintable(c.stored);
        if (!c.accepted) {
            // The refusal quotes the stored value trimmed: " 7.6.5 " would be shown as "7.6.5".
            EXPECT_EQ(a.err, QStringLiteral("Unable to Log In:  Database version must be 7.6.5.  Current version is ") +
                                 c.stored.trimmed() + QStringLiteral("."));
            EXPECT_FALSE(a.engine->DBI().IsOpen());
            EXPECT_EQ(g_oSystemEngine, nullptr);
        }
        // Accepted cases make the engine the session engine. Clearing it keeps the nullptr check
        // of the next refused case meaningful.
        g_oSystemEngine.reset();
    }
    // With no Version value left, the refusal ends in "Current version is ." with an empty current
    // version.
    server.Exec(QStringLiteral("DELETE FROM CoRegValues;"));
    Attempt none;
    EXPECT_FALSE(none.Run(kCompany, QStringLiteral("jdoe"), QStringLiteral("secret")));
    EXPECT_EQ(none.err, QStringLiteral("Unable to Log In:  Database version must be 7.6.5.  Current version is ."));
}

// The release of the company's tables and procedures against the one the program
// needs: a company of an earlier script (no record, or an older one) is told at
// logon to need this release's company script, before anyone's save fails on a
// missing procedure; a newer company is told to this older program. The System\Version
// check before it is unchanged.
// An older company would fail every save of a view or a search: refused, saying
// what the DBA must run. A newer one still serves this program while a site
// updates its desktops one by one: told, and the logon goes on.
TEST_F(LogonTest, ACompanyOfAnotherReleaseIsToldWithWhatToDo)
{
    // The older-release refusal names the company database and quotes both release numbers.
    const QString older = QStringLiteral(
        "Unable to Log In:  The company database ACMEDB has the tables and procedures of an older release (1) than "
        "this program needs (2), so views and searches could not be saved. Your database administrator (DBA) must "
        "run the company script of this release on it first; it is safe to run again.");
    // The newer-release warning is shown in a message box, not returned in err, and the logon goes
    // on.
    const QString newer = QStringLiteral(
        "The company database ACMEDB has the tables and procedures of a newer release (3) than this program knows "
        "(2). Ask your administrator to install the program of that release on this computer.");
    struct Case {
        const char* what;
        QString sql;
        QString refusal;  // empty: logged on
        QString box;      // the warning shown, if any
    } cases[] = {
        {"set up before releases were recorded", QStringLiteral("DROP TABLE LdCompanyRelease;"), older, QString()},
        {"an older release recorded", QStringLiteral("UPDATE LdCompanyRelease SET ScriptRelease = 1;"), older,
         QString()},
        {"a newer release recorded", QStringLiteral("UPDATE LdCompanyRelease SET ScriptRelease = 3;"), QString(),
         newer},
        {"this release", QStringLiteral("UPDATE LdCompanyRelease SET ScriptRelease = 2;"), QString(), QString()},
    };
    // The messages above spell out releases 1, 2 and 3, so they hold only while the program's
    // release is 2.
    ASSERT_EQ(erpdb::kCompanyRelease, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server per case points the roots at a new temporary folder and rebuilds ACME. The
        // table dropped or changed in one case therefore does not reach the next.
        TestServer fresh;
        fresh.Exec(c.sql);
        // Records every message box, so the newer-release warning can be counted and read.
        Seams seams;
        Attempt a;
        // Run succeeds exactly when the case expects no refusal.
        EXPECT_EQ(a.Run(kCompany, QStringLiteral("jdoe"), QStringLiteral("secret")), c.refusal.isEmpty());
        EXPECT_EQ(a.err, c.refusal);
        EXPECT_EQ(a.engine->DBI().IsOpen(), c.refusal.isEmpty());
        EXPECT_EQ(g_oSystemEngine != nullptr, c.refusal.isEmpty());
        // Asserted before boxes[0] is read: no box for the older release or this release, exactly
        // one for a newer one.
        ASSERT_EQ(seams.boxes.size(), c.box.isEmpty() ? 0u : 1u);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(seams.boxes[0].prompt, c.box);
            EXPECT_EQ(seams.boxes[0].title, QStringLiteral("Attention Required"));
        }
        // Not counted as a failed logon of the user.
        EXPECT_FALSE(a.err.contains(QStringLiteral("valid user")));
        // The version check still comes first, word for word.
        if (!c.refusal.isEmpty()) {
            // The same server, still failing the release check, now fails the version check as
            // well. The version message wins, so that check runs first.
            fresh.SetVersion(QStringLiteral("7.6.4"));
            Attempt b;
            EXPECT_FALSE(b.Run(kCompany, QStringLiteral("jdoe"), QStringLiteral("secret")));
            EXPECT_EQ(b.err, QStringLiteral("Unable to Log In:  Database version must be 7.6.5.  Current version is 7.6.4."));
        }
        // Successful cases leave a session engine, which the nullptr check at the next refused
        // case would otherwise find.
        ResetSession();
    }
}

TEST_F(LogonTest, DatabaseFailuresAreRaisedAndLeaveTheSessionEngine)
{
    // A running session is set up first, so the test can check that the failures below leave it
    // untouched.
    LogOnAs(QStringLiteral("jdoe"), QStringLiteral("secret"));
    const CoQuillonSystemEnginePtr session = g_oSystemEngine;

    Attempt unknownServer;
    // An unknown server is raised as an AppError with a non-zero number, not returned as false
    // with a message.
    EXPECT_NE(ErrorNumberOf([&] { unknownServer.Run(kCompany, QStringLiteral("jdoe"), QStringLiteral("secret"),
                                                           QStringLiteral("NOSUCHSERVER")); }),
              0);
    // A company whose database file does not exist.
    server.Exec(QStringLiteral("INSERT INTO CoCompanies (CompanyID, CompanyName, DBName) VALUES ('GONE', 'Gone', 'GONEDB');"),
                QStringLiteral("CoSystem"));
    Attempt missingDatabase;
    EXPECT_NE(ErrorNumberOf([&] { missingDatabase.Run(QStringLiteral("GONE"), QStringLiteral("jdoe"),
                                                             QStringLiteral("secret")); }),
              0);
    // Neither raised failure replaced or closed the running session.
    EXPECT_EQ(g_oSystemEngine, session);
    EXPECT_TRUE(session->DBI().IsOpen());
}

TEST_F(LogonTest, ACompanyFileOfNoBytesIsNamedAsDamaged)
{
    const QString companyFile = erpdb::FindDatabaseFile(kServer, kDatabase);
    ASSERT_FALSE(companyFile.isEmpty());
    // Removes SQLite's write-ahead log and shared-memory files, so the truncated main file is all
    // that is left to open.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(companyFile + suffix);
    QFile file(companyFile);
    // Opening with Truncate and closing at once leaves a file of zero bytes.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    Attempt a;
    try {
        a.Run(kCompany, QStringLiteral("jdoe"), QStringLiteral("secret"));
        // Reached only if Run returns instead of raising the AppError.
        ADD_FAILURE() << "logged on to an empty database";
    } catch (const AppError& e) {
        // The description names the database and its path, with the platform's native separators.
        EXPECT_EQ(e.description(), QStringLiteral("Database '%1' cannot be opened: its file is empty or damaged (%2).")
                                       .arg(kDatabase, QDir::toNativeSeparators(companyFile)));
    }
    // Nothing was written into the file.
    EXPECT_EQ(QFileInfo(companyFile).size(), 0);
}

TEST_F(LogonTest, LogOnSetsTheSessionValuesAsTyped)
{
    // The user id carries blanks and mixed case, to show what LogOn keeps untouched.
    clsLogonProfile p = Profile(QStringLiteral(" JDoe "), QStringLiteral("secret"));
    EXPECT_TRUE(LogOn(p, false));
    ASSERT_NE(g_oSystemEngine, nullptr);
    // The session values keep " JDoe " as typed, untrimmed, even though the engine's own logon
    // trims the id.
    EXPECT_EQ(g_sUserID, QStringLiteral(" JDoe "));
    EXPECT_EQ(GetCurrentUserID(), QStringLiteral(" JDoe "));
    EXPECT_EQ(g_sCompanyID, kCompany);
    EXPECT_EQ(g_sDatabase, kDatabase);
    EXPECT_EQ(g_sServer, kServer);
    // The profile keeps what was typed.
    EXPECT_EQ(p.CurrentUser, QStringLiteral(" JDoe "));
    EXPECT_EQ(p.CurrentUserPwd, QStringLiteral("secret"));
}

TEST_F(LogonTest, RefusedLogOnRaisesItsMessageAndLeavesTheRunningSession)
{
    // The first LogOn builds the running session, which the refusals below must leave in place.
    clsLogonProfile first = Profile(QStringLiteral("jdoe"), QStringLiteral("secret"));
    ASSERT_TRUE(LogOn(first, false));
    const CoQuillonSystemEnginePtr session = g_oSystemEngine;
    CoEnvironmentSettings& settings = session->EnvironmentSettings();
    // Remembered to show that a refused attempt does not overwrite the running engine's SQL
    // password.
    const QString password = settings.SqlPassword();

    struct Case {
        clsLogonProfile profile;
        QString message;
    } cases[] = {
        {Profile(QStringLiteral("admin"), QStringLiteral("wrong")), QStringLiteral("Unable to Log In:  Unknown user or password.")},
        {Profile(QStringLiteral("admin"), QStringLiteral("adminpw"), QStringLiteral("NOPE")),
         QStringLiteral("Unable to Log In:  Can't find company database.")},
        {Profile(QStringLiteral("ghost"), QStringLiteral("x")), QStringLiteral("Unable to Log In:  Can't connect to server.")},
    };
    for (auto& c : cases) {
        try {
            // With true as the second argument, a refusal is expected as an AppError numbered
            // 32768 that carries the refusal text.
            LogOn(c.profile, true);
            // Reached only if the refused LogOn returns instead of raising.
            ADD_FAILURE() << "refused logon returned";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 32768);
            EXPECT_EQ(e.description(), c.message);
        }
        EXPECT_EQ(g_oSystemEngine, session);
        // The same settings object, still holding the first logon's values, so the refused attempt
        // did not write into the running engine.
        EXPECT_EQ(&g_oSystemEngine->EnvironmentSettings(), &settings);
        EXPECT_EQ(settings.AppUserName(), QStringLiteral("jdoe"));
        EXPECT_EQ(settings.AppPassword(), QStringLiteral("secret"));
        EXPECT_EQ(settings.Company(), kCompany);
        EXPECT_EQ(settings.CompanyDatabase(), kDatabase);
        EXPECT_EQ(settings.SqlPassword(), password);
        EXPECT_TRUE(session->DBI().IsOpen());
        EXPECT_EQ(session->DBI().DatabaseName().compare(kDatabase, Qt::CaseInsensitive), 0);
        EXPECT_EQ(g_sUserID, QStringLiteral("jdoe"));
        EXPECT_EQ(g_sCompanyID, kCompany);
        EXPECT_EQ(g_sDatabase, kDatabase);
    }
    // The running session still works.
    EXPECT_EQ(session->DBI().DLookup(QStringLiteral("UserName"), QStringLiteral("CoUsers"),
                                     QStringLiteral("UserID = 'jdoe'")).toString().trimmed(),
              QStringLiteral("John Doe"));
}

TEST_F(LogonTest, SuccessfulLogOnReplacesTheSession)
{
    clsLogonProfile first = Profile(QStringLiteral("jdoe"), QStringLiteral("secret"));
    ASSERT_TRUE(LogOn(first, false));
    // Opens g_cn for the first session, so the test can see it closed when the session is
    // replaced.
    OpenLookupConnection();
    ASSERT_TRUE(g_cn);
    // A weak_ptr does not keep the old engine alive. It expiring after the second LogOn shows no
    // other owner of that engine remains.
    std::weak_ptr<CoQuillonSystemEngine> previous = g_oSystemEngine;
    clsLogonProfile second = Profile(QStringLiteral("admin"), QStringLiteral("adminpw"));
    ASSERT_TRUE(LogOn(second, true));
    EXPECT_TRUE(previous.expired());  // released
    // The old session's lookup connection goes with it (the new one opens with the main window).
    EXPECT_EQ(g_cn, nullptr);
    EXPECT_EQ(g_sUserID, QStringLiteral("admin"));
    EXPECT_EQ(g_oSystemEngine->EnvironmentSettings().AppFullUserName(), QStringLiteral("System Administrator"));
}

TEST_F(LogonTest, CloseSystemEngineEndsTheSession)
{
    // Called first with no session engine.
    CloseSystemEngine();  // no session: nothing happens
    EXPECT_EQ(g_oSystemEngine, nullptr);
    LogOnAs(QStringLiteral("jdoe"), QStringLiteral("secret"));
    const CoQuillonSystemEnginePtr engine = g_oSystemEngine;
    CloseSystemEngine();
    EXPECT_EQ(g_oSystemEngine, nullptr);
    // The copy held in engine keeps the closed engine alive, so its DBI can still be asked whether
    // it is open.
    EXPECT_FALSE(engine->DBI().IsOpen());
    // The session values stay.
    EXPECT_EQ(g_sUserID, QStringLiteral("jdoe"));

    LogOnAs(QStringLiteral("jdoe"), QStringLiteral("secret"));
    const CoQuillonSystemEnginePtr second = g_oSystemEngine;
    // Closing the connection through the engine itself also clears g_oSystemEngine.
    second->CloseConnection();
    EXPECT_EQ(g_oSystemEngine, nullptr);
    EXPECT_FALSE(second->DBI().IsOpen());
}

TEST_F(LogonTest, ServerWithoutClientConfigurationUsesTheBuiltInPasswords)
{
    // A server made with the demo passwords whose client configuration is gone.
    erpdb::CreateServer(QStringLiteral("PLAIN"), QString::fromLatin1(erpdb::kDemoExecutivePassword),
                        QString::fromLatin1(erpdb::kDemoReadOnlyPassword));
    erpdb::CreateCompany(QStringLiteral("PLAIN"), kCompany, kCompanyName, kDatabase);
    // Deletes every .ini file whose name starts with PLAIN, in any case, from the client
    // configuration folder. The next line confirms none is found.
    const QDir config(erpdb::ClientConfigRoot());
    for (const QString& f : config.entryList({QStringLiteral("*.ini")}, QDir::Files))
        if (f.startsWith(QStringLiteral("PLAIN"), Qt::CaseInsensitive))
            ASSERT_TRUE(QFile::remove(config.filePath(f)));
    ASSERT_FALSE(erpdb::ClientLoginPasswords(QStringLiteral("PLAIN")).found);

    // The built-in passwords are handed out enciphered, and deciphering them with SessionCipherKey
    // gives the demo passwords.
    const SqlLoginPasswords builtIn = SessionLoginPasswords(QStringLiteral("PLAIN"));
    EXPECT_EQ(CryptText(1, builtIn.application, SessionCipherKey(), false), QString::fromLatin1(erpdb::kDemoExecutivePassword));
    EXPECT_EQ(CryptText(1, builtIn.readOnly, SessionCipherKey(), false), QString::fromLatin1(erpdb::kDemoReadOnlyPassword));

    Attempt a;
    // "nobody" is unknown, so the attempt stops at the user look-up.
    EXPECT_FALSE(a.Run(kCompany, QStringLiteral("nobody"), QString(), QStringLiteral("PLAIN")));
    // It got as far as the company database with the built-in login password.
    EXPECT_EQ(a.err, QStringLiteral("Unable to Log In:  Can't connect to server."));
}

TEST_F(LogonTest, GetResultsAndCloseResultsGoThroughTheConnection)
{
    LogOnAs(QStringLiteral("jdoe"), QStringLiteral("secret"));
    CoQuillonSystemEngine& engine = *g_oSystemEngine;
    BrandleRecordsetPtr rs;
    // True when the query returns rows. ORDER BY makes "admin" the first of the two TestServer
    // users.
    EXPECT_TRUE(engine.GetResults(QStringLiteral("SELECT UserID FROM CoUsers ORDER BY UserID"), rs));
    EXPECT_EQ(rs->Item(0).toString(), QStringLiteral("admin"));
    // An empty string from CloseResults means the result set closed without error.
    EXPECT_TRUE(engine.CloseResults(rs).isEmpty());
    // False when the query returns no rows.
    EXPECT_FALSE(engine.GetResults(QStringLiteral("SELECT UserID FROM CoUsers WHERE 1 = 0"), rs));
    engine.CloseResults(rs);
    EXPECT_EQ(engine.LoadBinary(QStringLiteral("x")), QString());
    EXPECT_EQ(engine.Execute(QStringLiteral("DELETE FROM CoUsers")), QString());
    // Execute returned an empty string, and the count of 2 shows the DELETE changed no rows: both
    // users that TestServer adds remain.
    EXPECT_EQ(engine.DBI().DLookup(QStringLiteral("COUNT(*)"), QStringLiteral("CoUsers"), QString()).toInt32(), 2);
}
