/*
 * Reads and writes the [Odbc] group of a server's per-user INI file in the client configuration
 * folder. ClientFile finds that file whatever the case of its name. ClientOdbcServer turns the
 * group into an OdbcServerConfig, or gives nullopt when the file or the group is absent.
 * WriteClientOdbcServer first calls PrepareClientFile, so the file exists with owner-only mode
 * before QSettings writes to it. Every failure raises AppError with kDatabaseErrorNumber.
 */
#include "db/ClientOdbcConfig.h"

#include "base/AppError.h"
#include "db/EmbeddedServer.h"
#include "platform/database/BrandleDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace erpdb {

namespace {

// The server's client file, found without regard to case; "" when none.
QString ClientFile(const QString& server, bool create)
{
    const QString name = ResolveServerName(server) + QStringLiteral(".ini");
    QDir dir(ClientConfigRoot());
    if (dir.exists()) {
        for (const QString& e : dir.entryList(QDir::Files)) {
            // A file named "Demo.ini" is returned for the resolved name "DEMO", so a file created
            // by hand with other casing is still found and reused.
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                return dir.filePath(e);
        }
    }
    // Only the writer asks to create: it gets a path spelled like the resolved name, while the
    // reader gets "" and treats the server as not configured.
    return create ? dir.filePath(name) : QString();
}

}  // namespace

void PrepareClientFile(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is narrowed to 0700 even when it already existed.
    QDir().mkpath(folder);
    const QByteArray dir = QFile::encodeName(folder);
    ::chmod(dir.constData(), S_IRWXU);
    // O_EXCL makes the open succeed only for a new file, which is then born with 0600 and never
    // exists with a wider mode.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // EEXIST is the only expected failure: the existing file keeps its contents and is only
    // narrowed to 0600.
    if (errno != EEXIST)
        throw AppError(kDatabaseErrorNumber,
                       QStringLiteral("The file '%1' could not be written: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(errno))),
                       QStringLiteral("BrandleDatabase"));
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
}

std::optional<OdbcServerConfig> ClientOdbcServer(const QString& server)
{
    const QString path = ClientFile(server, false);
    if (path.isEmpty())
        return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Odbc"));
    // An empty group means the file holds other groups only, so the server is not reached through
    // ODBC.
    if (ini.childKeys().isEmpty())
        return std::nullopt;
    OdbcServerConfig c;
    c.driver = ini.value(QStringLiteral("Driver"), c.driver).toString().trimmed();
    c.host = ini.value(QStringLiteral("Server"), server.trimmed()).toString().trimmed();
    // QSettings splits an unquoted value at commas; the pieces are one option text.
    const QVariant options = ini.value(QStringLiteral("Options"));
    c.options = options.typeId() == QMetaType::QStringList ? options.toStringList().join(QLatin1Char(','))
                                                           : options.toString();
    // An unquoted "host,1433" comes back as a string list, so the raw value is read again and its
    // pieces are joined to restore the port form.
    const QVariant host = ini.value(QStringLiteral("Server"));
    if (host.typeId() == QMetaType::QStringList)
        c.host = host.toStringList().join(QLatin1Char(','));
    c.caFile = ini.value(QStringLiteral("CAFile")).toString().trimmed();
    const QString trust = ini.value(QStringLiteral("TrustServerCertificate")).toString().trimmed().toLower();
    // "YES", "True" and "1" all count, after trimming and lowering. An absent key or any other
    // text leaves the certificate checked.
    c.trustServerCertificate = trust == QLatin1String("yes") || trust == QLatin1String("true") || trust == QLatin1String("1");
    c.configFile = path;
    const QString dialect = ini.value(QStringLiteral("Dialect")).toString().trimmed();
    if (dialect.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        c.dialect = OdbcServerConfig::Dialect::SqliteFiles;
        c.filesServer = ini.value(QStringLiteral("Files"), server.trimmed()).toString().trimmed();
    } else if (!dialect.isEmpty() && dialect.compare(QLatin1String("SqlServer"), Qt::CaseInsensitive) != 0) {
        throw AppError(kDatabaseErrorNumber,
                       QStringLiteral("The client configuration of '%1' names an unknown dialect '%2'.")
                           .arg(server.trimmed(), dialect),
                       QStringLiteral("BrandleDatabase"));
    }
    return c;
}

void WriteClientOdbcServer(const QString& server, const OdbcServerConfig& config)
{
    // An existing file of any casing is rewritten in place rather than duplicated.
    const QString path = ClientFile(server, true);
    PrepareClientFile(path);
    QSettings ini(path, QSettings::IniFormat);
    // This key sits outside the [Odbc] group, in [Server].
    ini.setValue(QStringLiteral("Server/Name"), ResolveServerName(server));
    ini.beginGroup(QStringLiteral("Odbc"));
    ini.setValue(QStringLiteral("Driver"), config.driver);
    // An empty host is written as the server's own name, which is the same default the reader
    // applies.
    ini.setValue(QStringLiteral("Server"), config.host.isEmpty() ? server.trimmed() : config.host);
    if (!config.options.isEmpty())
        ini.setValue(QStringLiteral("Options"), config.options);
    if (!config.caFile.isEmpty())
        ini.setValue(QStringLiteral("CAFile"), config.caFile);
    else
        ini.remove(QStringLiteral("CAFile"));
    if (config.trustServerCertificate)
        ini.setValue(QStringLiteral("TrustServerCertificate"), QStringLiteral("yes"));
    else
        ini.remove(QStringLiteral("TrustServerCertificate"));
    // Only SQLite is written, because the reader takes an absent Dialect as SqlServer.
    if (config.dialect == OdbcServerConfig::Dialect::SqliteFiles) {
        ini.setValue(QStringLiteral("Dialect"), QStringLiteral("SQLite"));
        ini.setValue(QStringLiteral("Files"), config.filesServer);
    }
    ini.endGroup();
    ini.sync();
    // sync() is what reports a failed write through status(), so the check must come after it.
    if (ini.status() != QSettings::NoError)
        throw AppError(kDatabaseErrorNumber, QStringLiteral("The file '%1' could not be written.").arg(path),
                       QStringLiteral("BrandleDatabase"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace erpdb
