/*
 * Loads the logon profiles stored under the "Connection" machine settings and saves the user's
 * changes to them. The profile list is one string of records, each followed by kRecordTerminator,
 * with fields joined by kFieldSeparator. Each record read is parsed into a collection keyed by
 * profile name and also remembered as it was read, so ProfileChanges can report removals,
 * additions and edits against that baseline. SaveRegSettings reads the stored list again under the
 * store's lock, merges those changes into it and writes it. A successful save then makes the
 * written state the new baseline. LoadRecentInfo (run through InitSettings) must come first,
 * because it adds the properties that SettingValue and SetSettingValue need.
 */
#include "logon/LogonSettings.h"

#include "base/AppError.h"
#include "core/MachineSettings.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/settings/RegistryStore.h"

#include <QHash>

// ClearAllServer sets this as the current profile name, so that no stored profile is selected
// after the startup defaults.
const QString LogonSettings::kCreateNewProfile = QStringLiteral("<create new logon profile>");
// Both separators are several characters long and are split case-sensitively, e.g. the list
// "A[~]h[~]1331[~]s[~]C1[~]1[^]" holds one record with six fields.
const QString LogonSettings::kRecordTerminator = QStringLiteral("[^]");
const QString LogonSettings::kFieldSeparator = QStringLiteral("[~]");

namespace {

const QString kSubKey = QStringLiteral("Connection");
const QString kUserID = QStringLiteral("UserID");
const QString kCompanyID = QStringLiteral("CompanyID");
const QString kServer = QStringLiteral("Server");
const QString kBranch = QStringLiteral("Branch");
const QString kBranchID = QStringLiteral("BranchID");
const QString kServerList = QStringLiteral("SRV_NAME_RCT_LIST");
const QString kProfileList = QStringLiteral("PRF_NAME_RCT_LIST");
const QString kProfile = QStringLiteral("Profile");

// Migrated profiles get this port, because the older settings stored no heartbeat port.
constexpr int16_t kDefaultHBServerPort = 1331;
const QString kAttentionRequired = QStringLiteral("Attention Required");

}  // namespace

LogonSettings::LogonSettings()
    : m_oSettings(std::make_shared<AuProperties>()), m_colProfiles(std::make_shared<CoCollection>())
{
    // Keyed access is enabled so that profiles can be added with their ProfileName as the key.
    m_colProfiles->EnableKeyedAccess();
}

void LogonSettings::NewSettings()
{
    m_oSettings = std::make_shared<AuProperties>();
}

// Also forgets the read baseline, so that later ProfileChanges calls report nothing against
// records read before the reset.
void LogonSettings::ResetProfiles()
{
    m_colProfiles->Clear();
    m_colProfiles->EnableKeyedAccess();
    m_readRecords.clear();
    m_droppedRecords.clear();
}

void LogonSettings::InitSettings()
{
    Traced("frmNewLogon", "InitSettings", [&] {
        SetStartupDefaults();
        LoadRecentInfo();
    });
}

void LogonSettings::SetStartupDefaults()
{
    Traced("frmNewLogon", "SetStartupDefaults", [&] {
        ClearAllServer();
        m_sStatusText.clear();
        m_iFailedAttempts = 0;
    });
}

void LogonSettings::ClearAllServer()
{
    Traced("frmNewLogon", "ClearAllServer", [&] { m_sProfile = kCreateNewProfile; });
}

// Raises ObjectNotSet for a name that was never added to the bag; LoadRecentInfo adds all eight
// names.
Variant LogonSettings::SettingValue(const QString& name) const
{
    const AuPropertyRef property = m_oSettings->Item(Variant(name));
    if (!property)
        RaiseError(vberr::ObjectNotSet);
    return property->Value();
}

void LogonSettings::SetSettingValue(const QString& name, const Variant& value)
{
    const AuPropertyRef property = m_oSettings->Item(Variant(name));
    if (!property)
        RaiseError(vberr::ObjectNotSet);
    property->LetValue(value);
}

void LogonSettings::LoadRecentInfo()
{
    Traced("frmNewLogon", "LoadRecentInfo", [&] {
        // The bag names each value LoadMachineSettings reads and holds the initial value of each.
        m_oSettings->Add(kUserID, Variant(QString()));
        m_oSettings->Add(kCompanyID, Variant(QString()));
        m_oSettings->Add(kServer, Variant(QString()));
        m_oSettings->Add(kBranch, Variant(QString()));
        m_oSettings->Add(kBranchID, Variant(int16_t(0)));
        m_oSettings->Add(kServerList, Variant(QString()));
        m_oSettings->Add(kProfileList, Variant(QString()));
        m_oSettings->Add(kProfile, Variant(QString()));

        LoadMachineSettings(kSubKey, *m_oSettings);
        // A damaged settings file was set aside while reading: the user would otherwise
        // just find the profiles gone.
        for (const QString& notice : RegistryStore::TakeDamagedNotices())
            MsgBox(notice, vbExclamation | vbOKOnly, kAttentionRequired);

        m_sUserID = SettingValue(kUserID).toString();
        m_sProfileList = SettingValue(kProfileList).toString();
        m_sProfile = SettingValue(kProfile).toString();
        const QString oldServer = SettingValue(kServer).toString();

        m_readRecords.clear();
        // The list as read is the base that MergeProfileList compares the stored list against when
        // saving.
        m_sReadProfileList = m_sProfileList;
        m_droppedRecords.clear();
        // Migration runs only when no current profile is stored but an older Server value is. For
        // example, Profile "" with Server "SQL1" migrates, while Profile "X" parses the list.
        if (!m_sProfile.isEmpty() || oldServer.isEmpty()) {
            LoadProfiles();
        } else {
            // The migrated profile replaces the stored list: its records, as read, are dropped.
            m_droppedRecords = m_sProfileList.split(kRecordTerminator, Qt::SkipEmptyParts, Qt::CaseSensitive);
            MigrateServerSettings();
        }
    });
}

void LogonSettings::MigrateServerSettings()
{
    const QString server = SettingValue(kServer).toString();
    const QString company = SettingValue(kCompanyID).toString();
    const QString branch = SettingValue(kBranch).toString();

    auto profile = std::make_shared<clsLogonProfile>();
    profile->Company = company;
    profile->BranchID = SettingValue(kBranchID).toInt32();
    profile->SQLServer = server;
    // For example, a server "SQL1\INST" with company "C1" and branch "North" gives HBServer "SQL1"
    // and the name "SQL1\INST.C1-North".
    profile->HBServer = StripServerInstance(server);
    profile->HBServerPort = kDefaultHBServerPort;
    profile->ProfileName = server + QStringLiteral(".") + company;
    if (!branch.isEmpty()) {
        profile->Branch = branch;
        profile->ProfileName += QStringLiteral("-") + branch;
    }

    // An incomplete profile is neither added nor made current, but the notice below is shown
    // either way.
    if (profile->FilledOut()) {
        m_colProfiles->Add(profile, profile->ProfileName);
        m_sProfile = profile->ProfileName;
    }

    MsgBox(QStringLiteral("We have changed the way our logon form works.  We now have logon 'profiles' to make it "
                          "easier to store connection parameters.") +
               QStringLiteral("\r\n\r\n") +
               QStringLiteral("We have created one profile for you based on the last login.  When you are ready to "
                              "alter the profile or create more use the edit button."),
           vbExclamation | vbOKOnly, kAttentionRequired);
}

clsLogonProfileRef LogonSettings::ParseRecord(const QString& record) const
{
    // Empty fields are kept so that every field stays at its position.
    const QStringList fields = record.split(kFieldSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    const qsizetype n = fields.size();
    // Fewer than six fields raises an error; LoadProfiles catches it and keeps the record as
    // stored.
    if (n < 6)
        RaiseError(vberr::SubscriptOutOfRange);

    // A profile without a name could be neither listed nor keyed: kept as stored instead.
    if (fields[0].isEmpty())
        RaiseError(vberr::InvalidProcedureCall);
    auto profile = std::make_shared<clsLogonProfile>();
    profile->ProfileName = fields[0];
    profile->HBServer = fields[1];
    profile->HBServerPort = Variant(fields[2]).toInt16();
    profile->SQLServer = fields[3];
    profile->Company = fields[4];
    profile->BranchID = Variant(fields[5]).toInt32();
    // A seventh field gives the branch. The flag is read only when there are exactly eight fields,
    // so a record with nine or more fields keeps its default flag.
    if (n >= 7)
        profile->Branch = fields[6];
    if (n == 8)
        profile->ShowOnlyLoggedInBranch = Variant(fields[7]).toBool();
    return profile;
}

void LogonSettings::LoadProfiles()
{
    Traced("frmNewLogon", "LoadProfiles", [&] {
        const QStringList records = m_sProfileList.split(kRecordTerminator, Qt::SkipEmptyParts, Qt::CaseSensitive);
        for (const QString& record : records) {
            try {
                clsLogonProfileRef profile = ParseRecord(record);
                m_colProfiles->Add(profile, profile->ProfileName);
                // readAs is the profile written back out, so reformatting alone (e.g. port "01331"
                // read as 1331) is not taken for an edit. stored keeps the original text, which
                // the merge looks for in the stored list.
                m_readRecords.push_back({profile, QString(), record, ProfileRecord(*profile), profile->ProfileName});
            } catch (const AppError& e) {
                // One bad record must not hide the others or be lost: keep it as stored.
                SetCurrentError(e);
                TraceProc(QStringLiteral("frmNewLogon"), QStringLiteral("LoadProfiles"));
                // A rejected record has no profile, and its text is kept both as the record to
                // keep and as the stored text.
                m_readRecords.push_back({nullptr, record, record, QString(), QString()});
            }
        }
    });
}

QStringList LogonSettings::RejectedRecords() const
{
    QStringList kept;
    for (const ReadRecord& r : m_readRecords) {
        if (!r.profile)
            kept << r.kept;
    }
    return kept;
}

// For example, "SQL1\INST" gives "SQL1"; a name without a backslash is returned whole.
QString LogonSettings::StripServerInstance(const QString& server)
{
    const qsizetype backslash = server.indexOf(QLatin1Char('\\'));
    return backslash < 0 ? server : server.left(backslash);
}

QString LogonSettings::ProfileRecord(const clsLogonProfile& profile)
{
    QStringList fields{profile.ProfileName,
                       profile.HBServer,
                       QString::number(profile.HBServerPort),
                       profile.SQLServer,
                       profile.Company,
                       QString::number(profile.BranchID)};
    // The branch and its flag are written only with a non-empty branch. Without one, the flag is
    // dropped and the record has the six fields ParseRecord requires.
    if (!profile.Branch.isEmpty()) {
        fields << profile.Branch;
        fields << (profile.ShowOnlyLoggedInBranch ? QStringLiteral("1") : QStringLiteral("0"));
    }
    return fields.join(kFieldSeparator);
}

// Profiles are matched to their read records by object identity, not by name, so renaming a
// profile reports one edit rather than a removal and an addition. The changes list dropped
// migrated records first, then removed read profiles, then new and edited profiles.
std::vector<ProfileListChange> LogonSettings::ProfileChanges() const
{
    std::vector<ProfileListChange> changes;
    QHash<const clsLogonProfile*, const ReadRecord*> read;
    for (const ReadRecord& r : m_readRecords)
        if (r.profile)
            read.insert(r.profile.get(), &r);
    QHash<const clsLogonProfile*, bool> present;
    for (int32_t i = 1; i <= m_colProfiles->Count(); ++i)
        if (auto p = std::dynamic_pointer_cast<clsLogonProfile>(m_colProfiles->Item(i)))
            present.insert(p.get(), true);

    for (const QString& record : m_droppedRecords)
        changes.push_back({record, ProfileRecordName(record), std::nullopt, QString()});
    for (const ReadRecord& r : m_readRecords)
        if (r.profile && !present.contains(r.profile.get()))
            changes.push_back({r.stored, r.readName, std::nullopt, QString()});
    for (int32_t i = 1; i <= m_colProfiles->Count(); ++i) {
        auto profile = std::dynamic_pointer_cast<clsLogonProfile>(m_colProfiles->Item(i));
        // Any item in the collection that is not a profile aborts the whole computation.
        if (!profile)
            RaiseError(vberr::ObjectDoesntSupport);
        const QString record = ProfileRecord(*profile);
        const ReadRecord* was = read.value(profile.get());
        if (!was)
            changes.push_back({QString(), QString(), record, profile->ProfileName});
        else if (record != was->readAs)
            changes.push_back({was->stored, was->readName, record, profile->ProfileName});
    }
    return changes;
}

// After a save, rejected records are kept as they were and every current profile becomes read as
// its own written record, so the next ProfileChanges call reports only later edits.
void LogonSettings::RebaseReadRecords()
{
    std::vector<ReadRecord> rebased;
    for (const ReadRecord& r : m_readRecords)
        if (!r.profile)
            rebased.push_back(r);
    for (int32_t i = 1; i <= m_colProfiles->Count(); ++i)
        if (auto p = std::dynamic_pointer_cast<clsLogonProfile>(m_colProfiles->Item(i))) {
            const QString record = ProfileRecord(*p);
            rebased.push_back({p, QString(), record, record, p->ProfileName});
        }
    m_readRecords = std::move(rebased);
    m_droppedRecords.clear();
    m_sReadProfileList = m_sProfileList;
}

bool LogonSettings::SaveRegSettings(const QString& profileText, const QString& userNameText)
{
    return Traced("frmNewLogon", "SaveRegSettings", [&] {
        // A write that fails without making Commit or SaveMachineSettings fail still raises this
        // counter, and that too counts as a failed save.
        const quint64 failedBefore = RegistryStore::FailedWrites();
        QStringList replaced;
        bool saved = false;
        {
            // Read again and written as one, under the store's lock: nothing another
            // program stores can fall between the two.
            RegistryBatch batch;
            // The copy is built from m_oSettings in index order, so after the reload each index
            // refers to the same name in both bags. Every in-memory value is replaced by the
            // stored one before the three values below are set.
            AuProperties stored;
            for (int16_t i = 1; i <= m_oSettings->Count(); ++i) {
                const AuPropertyRef property = m_oSettings->Item(Variant(i));
                stored.Add(property->Name(), property->Value());
            }
            LoadMachineSettings(kSubKey, stored);
            for (int16_t i = 1; i <= stored.Count(); ++i) {
                const AuPropertyRef property = stored.Item(Variant(i));
                m_oSettings->Item(Variant(i))->LetValue(property->Value());
            }
            // Combines the list stored now, the list as this window read it, and this window's own
            // changes.
            const MergedProfileList merged = MergeProfileList(SettingValue(kProfileList).toString(),
                                                              m_sReadProfileList, ProfileChanges());
            m_sProfileList = merged.list;
            replaced = merged.replaced;
            SetSettingValue(kProfile, Variant(profileText));
            SetSettingValue(kProfileList, Variant(m_sProfileList));
            SetSettingValue(kUserID, Variant(userNameText));
            saved = SaveMachineSettings(kSubKey, *m_oSettings) && batch.Commit() == ERROR_SUCCESS &&
                    RegistryStore::FailedWrites() == failedBefore;
        }
        if (!saved) {
            MsgBox(QStringLiteral("Your logon settings could not be saved, because %1.  The changes to your logon "
                                  "profiles, and the profile and user id of this logon, are not kept.")
                       .arg(RegistryStore::LastWriteFailure()),
                   vbExclamation | vbOKOnly, kAttentionRequired);
            return false;
        }
        // The baseline moves only after a successful save: after a failure it is unchanged, so the
        // next save still carries the same changes.
        RebaseReadRecords();
        // replaced names the profiles where another program's stored version was overwritten by
        // this window's changes.
        if (!replaced.isEmpty())
            MsgBox(QStringLiteral("Another program changed these logon profiles after this window read them, and "
                                  "your changes replaced what it stored:") +
                       QStringLiteral("\r\n\r\n    ") + replaced.join(QStringLiteral("\r\n    ")),
                   vbExclamation | vbOKOnly, kAttentionRequired);
        return true;
    });
}

QStringList LogonSettings::ProfileNames() const
{
    QStringList names;
    for (int32_t i = 1; i <= m_colProfiles->Count(); ++i) {
        if (auto p = std::dynamic_pointer_cast<clsLogonProfile>(m_colProfiles->Item(i)))
            names << p->ProfileName;
    }
    return names;
}
