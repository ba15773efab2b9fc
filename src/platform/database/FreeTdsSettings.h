#pragma once
// What the FreeTDS driver is told outside its connection string. Given Server=,
// FreeTDS reads no freetds.conf at all, and its connection string has no key for
// the certificate authorities that TLS checks a server's certificate against:
// without them it accepts any certificate and sends the logon. So each SQL
// Server the program reaches through FreeTDS gets a section of a freetds.conf of
// the process's own (its host, its port or instance, encryption, the TDS
// version, the CA file and the host-name check), which the connection string
// names by Servername=. That file begins with the [global] settings of the
// site's own freetds.conf, so what the site sets there still holds, but for its
// port, instance and TDS version: each
// section says its own, and FreeTDS asks an instance's port of the SQL Server
// Browser only when no port is set at all, so a [global] "port = 1433" would
// send every named instance to the default one. FREETDSCONF points FreeTDS at
// the file.
//
// FreeTDS encrypts only from TDS 7.1 on and below it sends the logon in the
// clear without a word, and its environment variables TDSVER, TDSPORT and
// TDSHOST, read at each connect, override every file and connection string.
// So each section names a TDS version that encrypts, a configured one that does
// not is refused where encryption is required, and those three variables are
// taken out of the process's environment before its first FreeTDS connection.

#include "platform/database/OdbcServers.h"
#include "platform/database/SqlServerAddress.h"

#include <QString>

// FreeTDS's word (off, request, require, strict) for an encryption setting in
// either family's words (no, yes, strict ...).
QString FreeTdsEncryptionWord(const QString& value);
// The FreeTDS encryption of the config's options (Encryption= or Encrypt=, in
// either family's words): require unless they say otherwise.
QString FreeTdsEncryption(const OdbcServerConfig& config);
// The options without their encryption pair (FreeTDS takes it from the section).
QString OptionsWithoutEncryption(const QString& options);

// The TDS version of the config's section: its TDS_Version (in the Options),
// else 7.4. Where encryption is required (require, strict), a TDS_Version that
// names no version from 7.1 on fails, naming the setting and the file.
QString FreeTdsVersion(const OdbcServerConfig& config);

// The section FreeTDS reads for a server: its name (for Servername=) and its
// text: the host, and the port the name gives (1433 for a host alone) or else
// its instance, encryption and the TDS version (FreeTdsVersion). The CA file is the config's; without one the site's [global] CA file
// holds where it sets one, else the system's trusted authorities ("system"). The
// host name is checked against the certificate. A trial's server
// (trustServerCertificate) gets no CA file and no host-name check. A server name
// the program cannot read fails (ParseSqlServerAddress), and so does a CA file
// that freetds.conf cannot hold (a ";", "#", "[" or "]", a line break).
struct FreeTdsSection {
    QString name;
    QString text;
};
FreeTdsSection FreeTdsSectionOf(const OdbcServerConfig& config);

// Makes the process's freetds.conf hold the config's section (written whole,
// in a folder of the user's alone) and FreeTDS read that file, without TDSVER,
// TDSPORT and TDSHOST in the environment; the section's name for Servername=.
// Called before every FreeTDS connection; fails before anything is dialled
// where FreeTdsSectionOf does.
QString UseFreeTdsSection(const OdbcServerConfig& config);
// After a FreeTDS logon of the config's server (the program's name for it:
// server) failed: when the driver's diagnostics tell a failed TLS handshake, the
// failure that says the server is not trusted and the logon was not sent;
// otherwise it returns, and the driver's own error stands.
void FailIfFreeTdsHandshakeFailed(const OdbcServerConfig& config, const QString& server);
// The process's freetds.conf ("" until the first UseFreeTdsSection).
QString FreeTdsSettingsFile();

// The site's own freetds.conf whose [global] settings the process's file begins
// with: by default the first readable one of FreeTDS's own search
// ($FREETDSCONF as the process found it, $FREETDS/etc/freetds.conf,
// ~/.freetds.conf, /etc/freetds/freetds.conf). Tests name another ("" for none).
void SetFreeTdsSiteFile(const QString& path);
void ResetFreeTdsSiteFile();
