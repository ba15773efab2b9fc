// Two Quillons at the logon window of one user: each reads the settings when its
// window opens and writes them when its logon succeeds. The other Quillon (or
// quillon-db add-demo-profile) is a child process that writes after this one
// read and before this one writes: what it stored must stay, and what this one
// changed must still be written.
#include "logon/LogonSettings.h"

#include "logon/frmLogonNew.h"
#include "logon/frmLogonNewTestSupport.h"

#include "core/AuProperties.h"
#include "core/MachineSettings.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/settings/RegistryStore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const char* const kChildOps = "QUILLON_TEST_OTHER_LOGON";

clsLogonProfileRef MakeProfile(const QString& name, const QString& company)
{
    auto p = std::make_shared<clsLogonProfile>();
    p->ProfileName = name;
    p->HBServer = QStringLiteral("hb");
    p->HBServerPort = 1331;
    p->SQLServer = QStringLiteral("SRV");
    p->Company = company;
    p->BranchID = 1;
    return p;
}

// A showing of the logon window: new bag, emptied collection, settings read.
void Read(LogonSettings& s)
{
    s.NewSettings();
    s.ResetProfiles();
    s.InitSettings();
}

// What the profile manager does, written "add:N", "del:N", "edit:N", "rename:N>M",
// joined by ";": added and edited profiles get the company of the Quillon that
// changes them.
void Change(LogonSettings& s, const QString& ops, const QString& company)
{
    for (const QString& op : ops.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString verb = op.section(QLatin1Char(':'), 0, 0);
        const QString name = op.section(QLatin1Char(':'), 1);
        const CoCollectionRef& profiles = s.Profiles();
        if (verb == QLatin1String("add")) {
            profiles->Add(MakeProfile(name, company), name);
        } else if (verb == QLatin1String("del")) {
            profiles->Remove(profiles->IndexByKey(name));
        } else if (verb == QLatin1String("edit")) {
            std::dynamic_pointer_cast<clsLogonProfile>(profiles->ItemByKey(name))->Company = company;
        } else if (verb == QLatin1String("rename")) {
            const QString from = name.section(QLatin1Char('>'), 0, 0);
            const QString to = name.section(QLatin1Char('>'), 1);
            std::dynamic_pointer_cast<clsLogonProfile>(profiles->ItemByKey(from))->ProfileName = to;
            profiles->ChangeKey(from, to);
        } else {
            FAIL() << "unknown change " << op.toStdString();
        }
    }
}

QString StoredList()
{
    AuProperties bag;
    bag.Add(QStringLiteral("PRF_NAME_RCT_LIST"), Variant(QString()));
    LoadMachineSettings(QStringLiteral("Connection"), bag);
    return bag.Item(Variant(QStringLiteral("PRF_NAME_RCT_LIST")))->Value().toString();
}

// The stored profiles as "name/company", in stored order, joined by " | ".
std::string StoredProfiles()
{
    QStringList profiles;
    for (const QString& record : StoredList().split(LogonSettings::kRecordTerminator, Qt::SkipEmptyParts)) {
        const QStringList fields = record.split(LogonSettings::kFieldSeparator);
        profiles << fields.value(0) + QLatin1Char('/') + fields.value(4);
    }
    return profiles.join(QStringLiteral(" | ")).toStdString();
}

// The other Quillon: run by the tests below as a child process, with the settings
// folder in QUILLON_REGISTRY_DIR; it changes profiles as told and logs on.
TEST(OtherQuillonAtTheLogonWindow, ChangesProfilesAndLogsOn)
{
    const QString ops = qEnvironmentVariable(kChildOps);
    if (ops.isEmpty())
        GTEST_SKIP() << "runs only as a child of LogonSettingsTwoProcesses";
    SetMessageBoxAnswerer([](const MessageBoxRequest&) { return int(vbOK); });
    LogonSettings other;
    Read(other);
    Change(other, ops == QLatin1String("-") ? QString() : ops, QStringLiteral("OTHER"));
    ASSERT_TRUE(other.SaveRegSettings(QStringLiteral("A"), QStringLiteral("other")));
    SetMessageBoxAnswerer(nullptr);
}

// The environment of a child process: the settings folder in use.
QProcessEnvironment ChildEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLON_REGISTRY_DIR"), RegistryStore::Directory());
    return env;
}

// The other Quillon's showing, from reading the settings to its logon.
void OtherQuillonLogsOn(const QString& ops)
{
    QProcess child;
    QProcessEnvironment env = ChildEnvironment();
    env.insert(QString::fromLatin1(kChildOps), ops.isEmpty() ? QStringLiteral("-") : ops);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=OtherQuillonAtTheLogonWindow.ChangesProfilesAndLogsOn")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    ASSERT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

void AddDemoProfileTool()
{
    QProcess tool;
    tool.setProcessEnvironment(ChildEnvironment());
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quillon-db"),
               {QStringLiteral("add-demo-profile"), QStringLiteral("--server"), QStringLiteral("SRV")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
}

class LogonSettingsTwoProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        RegistryStore::SetDirectory(m_dir.path());
        SetMessageBoxAnswerer([this](const MessageBoxRequest& r) {
            m_prompts << r.prompt;
            return int(vbOK);
        });
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer(nullptr);
        RegistryStore::SetDirectory(QString());
    }

    // Stores the profiles A and B, A current, as a first logon left them.
    void StoreAAndB()
    {
        AuProperties bag;
        bag.Add(QStringLiteral("Profile"), Variant(QStringLiteral("A")));
        bag.Add(QStringLiteral("PRF_NAME_RCT_LIST"),
                Variant(LogonSettings::ProfileRecord(*MakeProfile("A", "ACME")) + LogonSettings::kRecordTerminator +
                        LogonSettings::ProfileRecord(*MakeProfile("B", "ACME")) + LogonSettings::kRecordTerminator));
        ASSERT_TRUE(SaveMachineSettings(QStringLiteral("Connection"), bag));
    }

    QTemporaryDir m_dir;
    QStringList m_prompts;
};

const QString kReplacedText = QStringLiteral(
    "Another program changed these logon profiles after this window read them, and your changes replaced what it "
    "stored:\r\n\r\n    ");

TEST_F(LogonSettingsTwoProcesses, WhatTheOtherStoredStaysAndWhatThisOneChangedIsWritten)
{
    struct Case {
        const char* what;
        QString other;  // the other Quillon's changes; "demo": quillon-db add-demo-profile
        QString mine;   // this Quillon's changes, after the other logged on
        const char* stored;
        QString told;  // the profiles this one's changes replaced, as the user is told
    };
    const Case cases[] = {
        {"the other adds FromC, this one just logs on", "add:FromC", "", "A/ACME | B/ACME | FromC/OTHER", ""},
        {"each adds a profile of its own", "add:FromC", "add:Mine", "A/ACME | B/ACME | FromC/OTHER | Mine/THIS", ""},
        {"this one deletes a profile it has", "add:FromC", "del:B", "A/ACME | FromC/OTHER", ""},
        {"the other deletes B, this one just logs on", "del:B", "", "A/ACME", ""},
        {"each edits a different profile", "edit:B", "edit:A", "A/THIS | B/OTHER", ""},
        {"this one renames B, the other adds after it", "add:FromC", "rename:B>B2", "A/ACME | B2/ACME | FromC/OTHER", ""},
        {"this one swaps the names of A and B", "add:FromC", "rename:A>T;rename:B>A;rename:T>B",
         "B/ACME | A/ACME | FromC/OTHER", ""},
        {"both add the same name: this one's takes the other's place, and is told", "add:Same;add:FromC", "add:Same",
         "A/ACME | B/ACME | Same/THIS | FromC/OTHER", "Same"},
        {"both edit B: this one's stays, and is told", "edit:B", "edit:B", "A/ACME | B/THIS", "B"},
        {"the other edits B, this one deletes it: deleted, and told", "edit:B", "del:B", "A/ACME", "B"},
        {"the other deletes B, this one edits it: kept with the edit, and told", "del:B", "edit:B",
         "A/ACME | B/THIS", "B"},
        {"quillon-db add-demo-profile while this one holds a stale copy", "demo", "",
         "A/ACME | B/ACME | Demo Company/DEMO", ""},
        {"quillon-db add-demo-profile, and this one adds a profile", "demo", "add:Mine",
         "A/ACME | B/ACME | Demo Company/DEMO | Mine/THIS", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreAAndB();
        m_prompts.clear();
        LogonSettings mine;
        Read(mine);  // this window opened first
        if (c.other == QLatin1String("demo"))
            AddDemoProfileTool();
        else
            OtherQuillonLogsOn(c.other);
        Change(mine, c.mine, QStringLiteral("THIS"));
        ASSERT_TRUE(mine.SaveRegSettings(QStringLiteral("A"), QStringLiteral("me")));
        EXPECT_EQ(StoredProfiles(), c.stored);
        EXPECT_EQ(m_prompts.join("\n---\n").toStdString(), c.told.isEmpty() ? "" : (kReplacedText + c.told).toStdString());
        // What this showing wrote is its own again: a second write changes nothing.
        const QString written = StoredList();
        m_prompts.clear();
        ASSERT_TRUE(mine.SaveRegSettings(QStringLiteral("A"), QStringLiteral("me")));
        EXPECT_EQ(StoredList().toStdString(), written.toStdString());
        EXPECT_EQ(m_prompts.join("\n---\n").toStdString(), "");
    }
}

// The steps of the report with the logon window itself: it opens, the other
// Quillon adds FromC and logs on, then this window logs on with a profile it has.
TEST(LogonWindowBesideAnotherQuillon, LoggingOnKeepsTheProfileTheOtherAdded)
{
    logontest::LogonFixture fixture;
    logontest::LogonFixture::Store({{QStringLiteral("Profile"), Variant(QStringLiteral("ACME"))},
                                    {QStringLiteral("PRF_NAME_RCT_LIST"),
                                     Variant(logontest::Record(QStringLiteral("ACME"), QStringLiteral("ACME")))}});
    auto w = std::make_unique<frmLogonNew>();
    KeepAfterUnload(w.get());
    Load(w.get());
    w->Init(QStringLiteral("quillon Login"));

    OtherQuillonLogsOn(QStringLiteral("add:FromC"));

    w->cbxProfiles->SetListIndex(w->cbxProfiles->findText(QStringLiteral("ACME")));
    w->txtUserName->setText(QStringLiteral("jdoe"));
    w->txtPassword->setText(QStringLiteral("secret"));
    w->picOk_Click();
    ASSERT_TRUE(!w->IsLoaded() && g_oSystemEngine) << fixture.Prompts().join("\n").toStdString();
    EXPECT_EQ(StoredProfiles(), "ACME/ACME | FromC/OTHER");
    EXPECT_EQ(logontest::LogonFixture::Stored(QStringLiteral("Profile")), QStringLiteral("ACME"));
    EXPECT_EQ(logontest::LogonFixture::Stored(QStringLiteral("UserID")), QStringLiteral("jdoe"));
    if (IsFormLoaded(w.get()))
        Unload(w.get());
}

}  // namespace
