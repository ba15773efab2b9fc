#pragma once
// This showing's changes to the logon profiles joined with the stored profile
// list as it is now: another program (a second Quillon, quillon-db
// add-demo-profile) may have stored profiles since this showing read the list,
// and those are kept. Only the profiles this showing added, changed or deleted
// are written; every other record stays as stored, in its place.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct ProfileListChange {
    // The profile's record as this showing read it, and its name then; both empty
    // for a profile this showing added.
    QString readRecord;
    QString readName;
    // Its record now, and its name; no record: deleted.
    std::optional<QString> record;
    QString name;
};

struct MergedProfileList {
    QString list;  // the stored list to write
    // The profiles whose record another program stored since this showing read
    // the list and which this showing's changes replaced or deleted.
    QStringList replaced;
};

// stored: the list as stored now; read: as this showing read it; changes: the
// deletions, then the profiles changed or added in their order in the
// collection. A changed profile takes the place of its record (found by its text
// as read, else by its name as read); one another program deleted meanwhile, and
// an added one, go at the end, or in the place of a record of the same name that
// another program stored since (names compare without regard to case).
MergedProfileList MergeProfileList(const QString& stored, const QString& read,
                                   const std::vector<ProfileListChange>& changes);

// The name of a stored record: its text up to the first field separator.
QString ProfileRecordName(const QString& record);
