#include "logon/ProfileListMerge.h"

#include "logon/LogonSettings.h"

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QStringList Records(const QString& list)
{
    return list.split(LogonSettings::kRecordTerminator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

}  // namespace

QString ProfileRecordName(const QString& record)
{
    const qsizetype end = record.indexOf(LogonSettings::kFieldSeparator);
    return end < 0 ? record : record.left(end);
}

MergedProfileList MergeProfileList(const QString& stored, const QString& read,
                                   const std::vector<ProfileListChange>& changes)
{
    const QStringList records = Records(stored);
    const qsizetype none = -1;

    // Each changed or deleted profile's record in the stored list: the same text
    // first (a record that nobody changed since), else the same name.
    std::vector<qsizetype> owner(records.size(), none);  // change index by record
    std::vector<qsizetype> slot(changes.size(), none);   // record index by change
    for (int pass = 0; pass < 2; ++pass)
        for (size_t c = 0; c < changes.size(); ++c) {
            if (changes[c].readRecord.isEmpty() || slot[c] != none)
                continue;
            for (qsizetype r = 0; r < records.size(); ++r) {
                const bool found = pass == 0 ? records[r] == changes[c].readRecord
                                             : SameName(ProfileRecordName(records[r]), changes[c].readName);
                if (owner[r] == none && found) {
                    owner[r] = qsizetype(c);
                    slot[c] = r;
                    break;
                }
            }
        }

    // The records this showing read and left alone, kept whatever their names.
    QStringList leftAlone = Records(read);
    std::vector<bool> placed(changes.size(), false);
    MergedProfileList merged;
    auto note = [&](const QString& name) {
        if (!merged.replaced.contains(name, Qt::CaseInsensitive))
            merged.replaced << name;
    };
    auto append = [&](const QString& record) { merged.list += record + LogonSettings::kRecordTerminator; };

    for (qsizetype r = 0; r < records.size(); ++r) {
        if (owner[r] != none) {
            const ProfileListChange& c = changes[size_t(owner[r])];
            if (records[r] != c.readRecord && (!c.record || records[r] != *c.record))
                note(c.readName);
            if (c.record) {
                append(*c.record);
                placed[size_t(owner[r])] = true;
            }
            continue;
        }
        if (leftAlone.removeOne(records[r])) {
            append(records[r]);
            continue;
        }
        // Stored by another program since: kept, unless this showing writes a
        // profile of that name, which takes its place.
        qsizetype ours = none;
        for (size_t c = 0; c < changes.size() && ours == none; ++c)
            if (changes[c].record && SameName(changes[c].name, ProfileRecordName(records[r])))
                ours = qsizetype(c);
        if (ours == none) {
            append(records[r]);
            continue;
        }
        if (records[r] != *changes[size_t(ours)].record)
            note(ProfileRecordName(records[r]));
        if (!placed[size_t(ours)] && slot[size_t(ours)] == none) {
            append(*changes[size_t(ours)].record);
            placed[size_t(ours)] = true;
        }
    }
    for (size_t c = 0; c < changes.size(); ++c)
        if (changes[c].record && !placed[c]) {
            // Changed here but deleted by another program: the change is kept.
            if (!changes[c].readRecord.isEmpty())
                note(changes[c].readName);
            append(*changes[c].record);
        }
    return merged;
}
