#include "platform/database/FreeTdsSettings.h"

#include "base/AppError.h"
#include "platform/database/BrandleDatabase.h"
#include "platform/database/OdbcHandles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringList>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

const QString kSource = QStringLiteral("BrandleDatabase");

// FREETDSCONF as the process found it: the site's choice, before the process's
// own file takes its place.
const QByteArray g_startConf = qgetenv("FREETDSCONF");

QMutex g_mutex;
std::optional<QString> g_siteFileOverride;  // under g_mutex
QString g_folder;                           // under g_mutex
std::map<QString, QString> g_sections;      // under g_mutex: every section written so far

[[noreturn]] void Fail(const QString& message) { throw AppError(kDatabaseErrorNumber, message, kSource); }

// Removes the process's file and its folder when the process ends.
struct Folder {
    ~Folder()
    {
        if (!g_folder.isEmpty())
            QDir(g_folder).removeRecursively();
    }
} g_cleanup;

QString SiteFile()
{
    if (g_siteFileOverride)
        return *g_siteFileOverride;
    QStringList candidates;
    if (!g_startConf.isEmpty())
        candidates << QString::fromLocal8Bit(g_startConf);
    const QByteArray freetds = qgetenv("FREETDS");
    if (!freetds.isEmpty())
        candidates << QString::fromLocal8Bit(freetds) + QStringLiteral("/etc/freetds.conf");
    candidates << QDir::homePath() + QStringLiteral("/.freetds.conf") << QStringLiteral("/etc/freetds/freetds.conf");
    for (const QString& c : candidates) {
        QFile f(c);
        if (f.open(QIODevice::ReadOnly))
            return c;
    }
    return {};
}

// A setting's name as FreeTDS compares it: case and the blanks inside aside.
QString KeyOf(const QString& line)
{
    return line.section(QLatin1Char('='), 0, 0).simplified().toLower();
}

// The lines of the [global] section of the site's file, and whether they set a CA file.
struct SiteGlobal {
    QStringList lines;
    bool setsCaFile = false;
};

SiteGlobal ReadSiteGlobal()
{
    SiteGlobal g;
    QFile f(SiteFile());
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return g;
    bool inGlobal = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGlobal = line.mid(1).section(QLatin1Char(']'), 0, 0).trimmed().compare(QLatin1String("global"),
                                                                                     Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inGlobal || line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // Each section says its own port or instance; a port kept here would stop
        // FreeTDS asking the SQL Server Browser for a section's instance.
        if (KeyOf(line) == QLatin1String("port") || KeyOf(line) == QLatin1String("instance"))
            continue;
        g.lines << line;
        if (KeyOf(line) == QLatin1String("ca file") && !line.section(QLatin1Char('='), 1).trimmed().isEmpty())
            g.setsCaFile = true;
    }
    return g;
}

// A value as a line of freetds.conf holds it: up to a comment, without line breaks.
QString ConfValue(const QString& value, const QString& what)
{
    static const QString special = QStringLiteral(";#[]\r\n");
    for (const QChar c : value) {
        if (special.contains(c))
            Fail(QStringLiteral("The %1 '%2' holds a character that a freetds.conf setting cannot hold (; # [ ] or "
                                "a line break).")
                     .arg(what, value));
    }
    return value.trimmed();
}

bool IsEncryptionKey(const QString& key)
{
    return key.compare(QLatin1String("Encryption"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("Encrypt"), Qt::CaseInsensitive) == 0;
}

bool IsVersionKey(const QString& key)
{
    return key.compare(QLatin1String("TDS_Version"), Qt::CaseInsensitive) == 0;
}

// The versions over which FreeTDS encrypts (it takes "8.0" for one of 7.x), dotted or not.
bool Encrypts(const QString& version)
{
    static const QStringList encrypting{QStringLiteral("71"), QStringLiteral("72"), QStringLiteral("73"),
                                        QStringLiteral("74"), QStringLiteral("80")};
    QString v = version.trimmed();
    v.remove(QLatin1Char('.'));
    return encrypting.contains(v);
}

constexpr const char* kLatestVersion = "7.4";

// FreeTDS's own numbers for how a connection failed.
constexpr int32_t kFreeTdsConnectionFailed = 20002;
constexpr int32_t kFreeTdsUnavailable = 20009;
constexpr int32_t kFreeTdsEof = 20017;

// Whether FreeTDS's logon failed in the TLS handshake: the connection was made
// (no "unavailable"), the server did not close it ("Unexpected EOF"), and FreeTDS
// gave up on it ("Adaptive Server connection failed", its 20002) before any
// message of the server's. FreeTDS 1.3 tells a certificate it does not trust
// only so.
bool FailedInTlsHandshake()
{
    bool failed = false;
    for (const odbc::Diagnostic& d : odbc::LastDiagnosticRecords()) {
        if (d.nativeError == kFreeTdsEof || d.nativeError == kFreeTdsUnavailable || d.nativeError >= 50000 ||
            (d.nativeError > 0 && d.nativeError < 20000))
            return false;
        failed = failed || d.nativeError == kFreeTdsConnectionFailed;
    }
    return failed;
}

QString FileText(const SiteGlobal& site, const QString& siteFile)
{
    QString text = QStringLiteral("# The SQL Servers this program reaches through FreeTDS, one section each.\n");
    if (!siteFile.isEmpty())
        text += QStringLiteral("# [global] is that of %1.\n").arg(siteFile);
    text += QStringLiteral("[global]\n");
    for (const QString& line : site.lines)
        text += QLatin1Char('\t') + line + QLatin1Char('\n');
    for (const auto& [name, section] : g_sections)
        text += QLatin1Char('\n') + section;
    return text;
}

}  // namespace

QString FreeTdsEncryptionWord(const QString& value)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("off"))
        return QStringLiteral("off");
    if (v == QLatin1String("request"))
        return QStringLiteral("request");
    if (v == QLatin1String("strict"))
        return QStringLiteral("strict");
    return QStringLiteral("require");
}

QString FreeTdsEncryption(const OdbcServerConfig& config)
{
    QString encryption = QStringLiteral("require");
    for (const QString& option : config.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (IsEncryptionKey(option.section(QLatin1Char('='), 0, 0).trimmed()))
            encryption = FreeTdsEncryptionWord(option.section(QLatin1Char('='), 1));
    }
    return encryption;
}

QString OptionsWithoutEncryption(const QString& options)
{
    QStringList kept;
    for (const QString& option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!IsEncryptionKey(option.section(QLatin1Char('='), 0, 0).trimmed()))
            kept << option;
    }
    return kept.join(QLatin1Char(';'));
}

QString FreeTdsVersion(const OdbcServerConfig& config)
{
    const QString encryption = FreeTdsEncryption(config);
    const bool required = encryption == QLatin1String("require") || encryption == QLatin1String("strict");
    QString version = QString::fromLatin1(kLatestVersion);
    // every one refused, whichever of several the driver would take
    for (const QString& option : config.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!IsVersionKey(option.section(QLatin1Char('='), 0, 0).trimmed()))
            continue;
        const QString value = option.section(QLatin1Char('='), 1).trimmed();
        if (required && !Encrypts(value)) {
            const QString where = config.configFile.isEmpty() ? QStringLiteral("the server's client configuration")
                                                              : QStringLiteral("'%1'").arg(config.configFile);
            Fail(QStringLiteral("TDS_Version=%1 in the Options of the [Odbc] group of %2 names no TDS version from 7.1 "
                                "on, and below 7.1 FreeTDS sends the logon unencrypted while this connection requires "
                                "encryption, so nothing was sent. Write TDS_Version=%3 there (7.1 to 7.3 for an "
                                "older SQL Server), or leave it out.")
                     .arg(value, where, QString::fromLatin1(kLatestVersion)));
        }
        version = ConfValue(value, QStringLiteral("TDS version"));
    }
    return version;
}

FreeTdsSection FreeTdsSectionOf(const OdbcServerConfig& config)
{
    const SqlServerAddress address = ParseSqlServerAddress(config);
    bool siteCaFile = false;
    {
        QMutexLocker lock(&g_mutex);
        siteCaFile = ReadSiteGlobal().setsCaFile;
    }
    QString body = QStringLiteral("\thost = ") + address.host + QLatin1Char('\n');
    if (!address.port.isEmpty())
        body += QStringLiteral("\tport = ") + address.port + QLatin1Char('\n');
    else if (!address.instance.isEmpty())
        body += QStringLiteral("\tinstance = ") + address.instance + QLatin1Char('\n');
    else
        body += QStringLiteral("\tport = ") + QString::number(kSqlServerDefaultPort) + QLatin1Char('\n');
    body += QStringLiteral("\tencryption = ") + FreeTdsEncryption(config) + QLatin1Char('\n');
    // over a [global] "tds version" of the site's
    body += QStringLiteral("\ttds version = ") + FreeTdsVersion(config) + QLatin1Char('\n');
    if (config.trustServerCertificate) {
        // an empty value overrides a CA file the site's [global] sets
        body += QStringLiteral("\tca file =\n\tcheck certificate hostname = no\n");
    } else {
        if (!config.caFile.trimmed().isEmpty())
            body += QStringLiteral("\tca file = ") + ConfValue(config.caFile, QStringLiteral("CA file")) +
                    QLatin1Char('\n');
        else if (!siteCaFile)
            body += QStringLiteral("\tca file = system\n");
        body += QStringLiteral("\tcheck certificate hostname = yes\n");
    }
    // Named by what it holds: a changed configuration is a new section, and a
    // connection opening meanwhile still finds the one it was given.
    const QString name =
        QStringLiteral("quillon_") +
        QString::fromLatin1(QCryptographicHash::hash(body.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    return {name, QLatin1Char('[') + name + QStringLiteral("]\n") + body};
}

QString UseFreeTdsSection(const OdbcServerConfig& config)
{
    const FreeTdsSection section = FreeTdsSectionOf(config);
    QMutexLocker lock(&g_mutex);
    if (g_folder.isEmpty()) {
        // mkdtemp makes it the user's alone (0700): the file decides which
        // server the logons go to and which certificates are trusted.
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/quillon-freetds-XXXXXX"));
        if (!::mkdtemp(pattern.data()))
            Fail(QStringLiteral("The settings of the FreeTDS driver could not be written in '%1'.")
                     .arg(QDir::tempPath()));
        g_folder = QFile::decodeName(pattern);
        // Set once, before the first FreeTDS connection, and never changed;
        // through Qt's calls, which hold its lock against other threads' reads.
        // FreeTDS reads TDSVER, TDSPORT and TDSHOST at each connect over
        // whatever the file and the connection string say: a protocol version
        // below 7.1 would send the logon unencrypted, a port or host another
        // server than the one configured.
        for (const char* name : {"TDSVER", "TDSPORT", "TDSHOST"})
            qunsetenv(name);
        qputenv("FREETDSCONF", QFile::encodeName(g_folder + QStringLiteral("/freetds.conf")));
    }
    const QString path = g_folder + QStringLiteral("/freetds.conf");
    const auto known = g_sections.find(section.name);
    if (known != g_sections.end() && QFile::exists(path))
        return section.name;
    g_sections[section.name] = section.text;
    const QString siteFile = SiteFile();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(FileText(ReadSiteGlobal(), siteFile).toUtf8()) < 0 ||
        !file.commit())
        Fail(QStringLiteral("The settings of the FreeTDS driver could not be written to '%1'.").arg(path));
    return section.name;
}

void FailIfFreeTdsHandshakeFailed(const OdbcServerConfig& config, const QString& server)
{
    if (FreeTdsEncryption(config) == QLatin1String("off") || !FailedInTlsHandshake())
        return;
    const QString file = config.configFile.isEmpty()
                             ? QStringLiteral("the client configuration of '%1'").arg(server.trimmed())
                             : QStringLiteral("'%1'").arg(config.configFile);
    Fail(QStringLiteral("The server '%1' is not trusted: its TLS certificate is not signed by a certificate authority "
                        "this computer trusts or does not name the host '%2' (or the server broke off the TLS "
                        "handshake), so the logon was not sent. Name the authority that signed the server's "
                        "certificate with CAFile= in the [Odbc] group of %3.")
             .arg(server.trimmed(), ParseSqlServerAddress(config).host, file));
}

QString FreeTdsSettingsFile()
{
    QMutexLocker lock(&g_mutex);
    return g_folder.isEmpty() ? QString() : g_folder + QStringLiteral("/freetds.conf");
}

void SetFreeTdsSiteFile(const QString& path)
{
    QMutexLocker lock(&g_mutex);
    g_siteFileOverride = path;
    g_sections.clear();
}

void ResetFreeTdsSiteFile()
{
    QMutexLocker lock(&g_mutex);
    g_siteFileOverride.reset();
    g_sections.clear();
}
