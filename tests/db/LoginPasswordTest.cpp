// Passwords and user ids that the client's cipher cannot hold are refused
// before anything is written, with the characters named; a login's new
// password reaches the server's file and the client's enciphered copy both or
// neither, when the client's file cannot be written and when the command is
// killed between the two.
#include "base/AppError.h"
#include "base/AuUtilities.h"
#include "db/EmbeddedServer.h"

#include "ErrorOf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test gets a fresh temporary folder holding server Alpha and company ACME, so the server
// file and the client file both exist before any test body runs.
class LoginPasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The servers and client folders are separate subfolders, so each side's file can be read
        // or broken on its own.
        servers = dir.filePath(QStringLiteral("servers"));
        clients = dir.filePath(QStringLiteral("client"));
        erpdb::SetServersRoot(servers);
        erpdb::SetClientConfigRoot(clients);
        erpdb::CreateServer(QStringLiteral("Alpha"), QStringLiteral("exec-pw"), QStringLiteral("read-pw"));
        erpdb::CreateCompany(QStringLiteral("Alpha"), QStringLiteral("ACME"), QStringLiteral("Acme Corporation"),
                             QStringLiteral("AcmeDb"));
    }
    void TearDown() override
    {
        erpdb::SetServersRoot(QString());
        erpdb::SetClientConfigRoot(QString());
    }
    // Both files, byte for byte.
    QByteArray Files() const
    {
        // Both files are joined into one byte string, so a single comparison shows whether either
        // changed.
        QByteArray all;
        for (const QString& path : {ServerFile(), ClientFile()}) {
            QFile f(path);
            // A file that cannot be opened adds a fixed marker instead of nothing, so a file that
            // vanished still counts as a change.
            all += f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
        }
        return all;
    }
    QString ServerFile() const { return QDir(servers).filePath(QStringLiteral("Alpha/server.ini")); }
    QString ClientFile() const { return QDir(clients).filePath(QStringLiteral("Alpha.ini")); }
    // Deciphers the client's stored executive password with the session key, so tests compare
    // plain text rather than cipher bytes.
    static QString ClientCopy()
    {
        return CryptText(1, erpdb::ClientLoginPasswords(QStringLiteral("Alpha")).executive, SessionCipherKey(), false);
    }
    // Asks the server whether coexecutive logs on with the given password, which shows what the
    // server file currently holds.
    static bool LogsOn(const QString& password)
    {
        return erpdb::CheckLogin(QStringLiteral("Alpha"), QStringLiteral("coexecutive"), password);
    }

    QTemporaryDir dir;
    QString servers;
    QString clients;
};

// Each call below must fail with a message naming every character the cipher lacks, and must leave
// both files exactly as they were.
TEST_F(LoginPasswordTest, WhatTheCipherCannotHoldIsRefusedBeforeAnythingIsWrittenWithItsCharactersNamed)
{
    const QString emoji = QString::fromUtf8("😀");
    // Each case pairs a label for SCOPED_TRACE, the call that must be refused, and a piece of the
    // refusal's text.
    struct Case {
        const char* what;
        std::function<void()> call;
        QString message;  // what the refusal names
    };
    const std::vector<Case> cases = {
        {"a login's password in Cyrillic",
         [] { erpdb::SetLoginPassword(QStringLiteral("Alpha"), QStringLiteral("coexecutive"), QString::fromUtf8("пароль")); },
         QString::fromUtf8("The password cannot be used: the cipher of the passwords keeps only the characters of "
                           "the Windows-1252 code page, which has no 'п', 'а', 'р', 'о', 'л', 'ь'.")},
        {"a password with Greek and an emoji among Western letters",
         [&] { erpdb::SetLoginPassword(QStringLiteral("Alpha"), QStringLiteral("coreadonly"),
                                       QString::fromUtf8("Straße-€-Ω") + emoji + QString::fromUtf8("Ω")); },
         QString::fromUtf8("which has no 'Ω', '😀'.")},
        {"a user's password",
         [] { erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("ACME"), QStringLiteral("ivan"),
                             QStringLiteral("Ivan"), QString::fromUtf8("пароль")); },
         QString::fromUtf8("The password cannot be used:")},
        {"a user id in Greek",
         [] { erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("ACME"), QString::fromUtf8("Ωμέγα"),
                             QStringLiteral("Omega"), QStringLiteral("pw")); },
         QString::fromUtf8("The user id cannot be used: the cipher of the passwords keeps only the characters of "
                           "the Windows-1252 code page, which has no 'Ω', 'μ', 'έ', 'γ', 'α'.")},
        // Five characters (ten UTF-16 units): the cipher is what refuses them, not the length.
        {"a user id of five emoji",
         [&] { erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("ACME"), emoji.repeated(5),
                              QStringLiteral("Smiley"), QStringLiteral("pw")); },
         QStringLiteral("The user id cannot be used:")},
        {"a password set for a user",
         [] { erpdb::SetUserPassword(QStringLiteral("Alpha"), QStringLiteral("ACME"), QStringLiteral("nobody"),
                                     QString::fromUtf8("密码")); },
         QString::fromUtf8("which has no '密', '码'.")},
        {"a new server's password",
         [] { erpdb::CreateServer(QStringLiteral("Beta"), QString::fromUtf8("пароль"), QStringLiteral("read")); },
         QString::fromUtf8("which has no 'п'")},
    };
    // Taken once, before any case, so a write by any earlier case also fails every later
    // comparison.
    const QByteArray before = Files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AppError e = ErrorOf(c.call);
        EXPECT_TRUE(e.description().contains(c.message)) << e.description().toStdString();
        // A refusal that mentions Overflow would come from a length check, not from the cipher.
        EXPECT_FALSE(e.description().contains(QStringLiteral("Overflow"))) << e.description().toStdString();
        // Both files are compared after every case, not only at the end, so a partial write is
        // caught at the case that made it.
        EXPECT_EQ(Files(), before);
    }
    // The refused CreateServer for Beta must not leave a server behind.
    EXPECT_FALSE(erpdb::ServerExists(QStringLiteral("Beta")));
    // The old password still works on the server and is still the client's copy, so nothing
    // half-changed survived the refusals.
    EXPECT_TRUE(LogsOn(QStringLiteral("exec-pw")));
    EXPECT_EQ(ClientCopy(), QStringLiteral("exec-pw"));

    // What the code page has is kept, and eight characters are a user id's eight.
    erpdb::SetLoginPassword(QStringLiteral("Alpha"), QStringLiteral("coexecutive"), QString::fromUtf8("Straße-€-é"));
    // The password mixes ß, € and é, which Windows-1252 has, and it must work on the server and
    // come back intact from the client's cipher.
    EXPECT_TRUE(LogsOn(QString::fromUtf8("Straße-€-é")));
    EXPECT_EQ(ClientCopy(), QString::fromUtf8("Straße-€-é"));
    // The user id has eight characters, all in the code page, and is accepted.
    erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("ACME"), QString::fromUtf8("JérômeÆø"),
                   QStringLiteral("Jérôme"), QString::fromUtf8("Ça-va"));
    // Adding one more character gives nine, which is refused by the length rule rather than the
    // cipher.
    EXPECT_TRUE(ErrorOf([] {
                    erpdb::AddUser(QStringLiteral("Alpha"), QStringLiteral("ACME"), QString::fromUtf8("JérômeÆøx"),
                                   QStringLiteral("Nine"), QStringLiteral("pw"));
                }).description().contains(QStringLiteral("1 to 8 characters")));
}

TEST_F(LoginPasswordTest, ANewLoginPasswordReachesBothFilesOrNeither)
{
    // The client's file cannot be written (a folder stands in its place): the
    // server keeps the old password, which the client still holds.
    const QByteArray clientBytes = [&] {
        QFile f(ClientFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The client file must already exist with content, since its bytes are restored later.
    ASSERT_FALSE(clientBytes.isEmpty());
    ASSERT_TRUE(QFile::remove(ClientFile()));
    // A folder is put at the client file's path, so the client file cannot be opened for writing.
    ASSERT_TRUE(QDir().mkdir(ClientFile()));
    const QByteArray serverBefore = [&] {
        QFile f(ServerFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The change must report an error rather than succeed silently.
    EXPECT_FALSE(ErrorOf([] {
                     erpdb::SetLoginPassword(QStringLiteral("Alpha"), QStringLiteral("coexecutive"), QStringLiteral("new-pw"));
                 }).description().isEmpty());
    // The server still accepts the old password and rejects the new one, and its file is unchanged
    // byte for byte.
    EXPECT_TRUE(LogsOn(QStringLiteral("exec-pw")));
    EXPECT_FALSE(LogsOn(QStringLiteral("new-pw")));
    {
        QFile f(ServerFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), serverBefore);
    }
    // Clears whatever stands at the client path, a folder or a pipe, and writes back the original
    // client bytes.
    auto restoreClient = [&] {
        QDir(ClientFile()).removeRecursively();
        QFile::remove(ClientFile());
        QFile f(ClientFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(clientBytes);
    };

    // Killed (kill -9) while it writes the client's file (a pipe that never
    // answers holds it there): the logons go on with what the client holds.
    QDir(ClientFile()).removeRecursively();
    // A named pipe with no reader makes opening it for writing block, so the child stops inside
    // the client write.
    ASSERT_EQ(mkfifo(QFile::encodeName(ClientFile()).constData(), 0600), 0);
    // The command runs in a child process so it can be killed mid-write without ending the test.
    const pid_t pid = fork();
    if (pid == 0) {
        erpdb::SetLoginPassword(QStringLiteral("Alpha"), QStringLiteral("coexecutive"), QStringLiteral("new-pw"));
        // _exit ends the child at once, without running the parent's cleanup a second time.
        _exit(0);
    }
    QElapsedTimer clock;
    clock.start();
    // The server file contains "Pending" once the command has written the server side.
    const auto serverWritten = [&] {
        QFile f(ServerFile());
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("Pending");
    };
    // Waits up to 20 seconds, checking every 5 ms.
    while (!serverWritten() && clock.elapsed() < 20000)
        QThread::msleep(5);
    // The extra 100 ms lets the child get from the server write into the blocked open of the pipe
    // before the kill.
    QThread::msleep(100);
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must have died from the signal, not by exiting on its own.
    ASSERT_TRUE(WIFSIGNALED(status));
    restoreClient();
    // After the kill, the client still holds the old password, and the server still accepts what
    // the client holds.
    EXPECT_EQ(ClientCopy(), QStringLiteral("exec-pw"));
    EXPECT_TRUE(LogsOn(ClientCopy()));

    // The next change goes through whole: only the new password logs on.
    erpdb::SetLoginPassword(QStringLiteral("Alpha"), QStringLiteral("coexecutive"), QStringLiteral("newer-pw"));
    EXPECT_EQ(ClientCopy(), QStringLiteral("newer-pw"));
    EXPECT_TRUE(LogsOn(QStringLiteral("newer-pw")));
    EXPECT_FALSE(LogsOn(QStringLiteral("exec-pw")));
    // The pending password left by the killed child was never made valid.
    EXPECT_FALSE(LogsOn(QStringLiteral("new-pw")));
}

}  // namespace
