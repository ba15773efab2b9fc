/*
 * Reads and writes a bag of properties as registry values under one per-user key, one value per
 * property name. KeyCloser closes each handle on every way out. A save's writes are gathered in a
 * RegistryBatch and committed after the key has closed. SaveWindowSettings compares
 * RegistryStore's failed-write counter before and after the save to catch a batch that did not
 * reach the store. It tells the user once, guarded by an atomic flag that
 * ForgetWindowSettingsNotice clears.
 */
#include "core/MachineSettings.h"

#include "core/Windows.h"
#include "platform/forms/FormsRuntime.h"
#include "platform/settings/RegistryStore.h"

#include <atomic>

namespace {
// Closes the key also when an error leaves the loop: no handle outlives a call.
struct KeyCloser {
    HKEY hKey;
    ~KeyCloser() { RegCloseKey(hKey); }
};
}  // namespace

QString MachineSettingsKeyPath(const QString& strSubKey)
{
    return QStringLiteral("SOFTWARE\\Harbrook Inc\\Pelmora\\") + strSubKey;
}

bool LoadMachineSettings(const QString& strSubKey, AuProperties& oProperties)
{
    HKEY hKey = 0;
    if (RegOpenKey(HKEY_CURRENT_USER, MachineSettingsKeyPath(strSubKey), &hKey) != ERROR_SUCCESS) {
        // An open that fails may still have set a handle, so it is closed here before returning.
        if (hKey != 0)
            RegCloseKey(hKey);
        return false;
    }
    KeyCloser closer{hKey};
    const int16_t count = oProperties.Count();
    // The bag's items are numbered from 1 to Count.
    for (int16_t i = 1; i <= count; ++i) {
        const AuPropertyRef property = oProperties.Item(Variant(i));
        const Variant value = RegQueryValueVariant(hKey, property->Name());
        if (!value.isNull())
            property->LetValue(value);
    }
    return true;
}

bool SaveMachineSettings(const QString& strSubKey, AuProperties& oProperties)
{
    // The bag reaches the file whole, in one write, or not at all.
    RegistryBatch batch;
    {
        // This scope ends before batch.Commit, so the key's handle is already closed when the
        // batch is written.
        HKEY hKey = 0;
        if (RegCreateKey(HKEY_CURRENT_USER, MachineSettingsKeyPath(strSubKey), &hKey) != ERROR_SUCCESS)
            return false;
        KeyCloser closer{hKey};
        const int16_t count = oProperties.Count();
        for (int16_t i = 1; i <= count; ++i) {
            const AuPropertyRef property = oProperties.Item(Variant(i));
            RegSetValueVariant(hKey, property->Name(), property->Value());
        }
    }
    // A bag that did not reach the file counts as a failed write (RegistryStore::FailedWrites).
    batch.Commit();
    return true;
}

QString MachineSettingsKeyName(const QString& name)
{
    QString key = name;
    // The percent sign is escaped before the backslash; in the other order, "%5C" would turn into
    // "%255C". For example, "a\b%" becomes "a%5Cb%25".
    key.replace(QLatin1Char('%'), QLatin1String("%25"));
    key.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return key;
}

namespace {
std::atomic<bool> g_windowSettingsFailureTold{false};
}  // namespace

void ForgetWindowSettingsNotice() { g_windowSettingsFailureTold = false; }

bool SaveWindowSettings(const QString& strSubKey, const QString& caption, AuProperties& oProperties)
{
    std::atomic<bool>& told = g_windowSettingsFailureTold;
    const quint64 failedBefore = RegistryStore::FailedWrites();
    const bool saved = SaveMachineSettings(strSubKey, oProperties) &&
                       RegistryStore::FailedWrites() == failedBefore;
    // exchange returns the earlier value, so only the first failing save in a run shows the
    // message.
    if (!saved && !told.exchange(true)) {
        // A reason is taken from the store only when its failure counter moved during this save;
        // otherwise the generic text below is used.
        QString why = RegistryStore::FailedWrites() != failedBefore ? RegistryStore::LastWriteFailure() : QString();
        if (why.isEmpty())
            why = QStringLiteral("the settings store could not be written");
        MsgBox(QStringLiteral("Your window settings could not be saved, because %1.  The settings of the window "
                              "'%2' are not kept, and a later failure is not told again.")
                   .arg(why, caption),
               vbExclamation | vbOKOnly, QStringLiteral("Attention Required"));
    }
    return saved;
}
