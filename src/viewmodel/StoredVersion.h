#pragma once
// Which save of a stored row a definition was read from: LastUpdate as the server
// writes it in text, and the user id of the save (UpdatorID). A view and a saved
// search each carry one, and a save of either checks it before writing.

#include <QString>

struct StoredVersion {
    QString lastUpdate;
    QString updatorID;
    bool operator==(const StoredVersion&) const = default;
};
