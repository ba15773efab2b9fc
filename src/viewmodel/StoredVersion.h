#pragma once
// Which save of a stored row a definition was read from: LastUpdate as the server
// writes it in text, the user id of the save (UpdatorID), and the row version the
// database raises on every write of the row, whoever writes it and whatever that
// write records (empty where a result does not give it). A view and a saved search
// each carry one, and a save of either checks all three before writing; the first
// two say who saved and when.

#include <QString>

struct StoredVersion {
    QString lastUpdate;
    QString updatorID;
    QString rowVersion;
    bool operator==(const StoredVersion&) const = default;
};
