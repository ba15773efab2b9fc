#pragma once
// A SQL Server as the client configuration names it, in the spellings SQL
// Server's own clients take: "host" (on 1433), "host\instance" (the port the
// server's SQL Server Browser names, UDP 1434), "host,port" and
// "host\instance,port" (that port, the browser not asked), each optionally
// after "tcp:". Blanks around the parts are dropped.

#include "platform/database/OdbcServers.h"

#include <QString>

struct SqlServerAddress {
    QString host;
    QString instance;  // "" unless "host\instance"
    QString port;      // "" unless given after a ","
};
inline constexpr int kSqlServerDefaultPort = 1433;

// The address of the config's server name. A name the program cannot read (no
// host, an empty instance, a port that is not one, more than one "," or "\",
// another protocol than TCP, a blank inside a part or a character that
// freetds.conf cannot hold: ; # [ ]) fails with a message that says why and
// which spellings are taken, before anything is dialled.
SqlServerAddress ParseSqlServerAddress(const OdbcServerConfig& config);
