/*
 * Reads the server name in OdbcServerConfig::host into a host, an optional instance and an
 * optional port. It takes off a leading "tcp:", refuses the other protocol prefixes, allows at
 * most one "," and one "\", and splits host, instance and port at them. A port must be one to five
 * digits between 1 and 65535, and host and instance must hold no blank or character that
 * freetds.conf cannot carry. Each refusal throws an AppError naming the reason, the configuration
 * file and the spellings that are taken.
 */
#include "platform/database/SqlServerAddress.h"

#include "base/AppError.h"
#include "platform/database/BrandleDatabase.h"

namespace {

[[noreturn]] void Refuse(const OdbcServerConfig& config, const QString& reason)
{
    // With no configuration file named, the message speaks of the server's client configuration.
    const QString where = config.configFile.isEmpty() ? QStringLiteral("the server's client configuration")
                                                      : QStringLiteral("'%1'").arg(config.configFile);
    throw AppError(kDatabaseErrorNumber,
                   QStringLiteral("The SQL Server name '%1' cannot be read: %2. Write Server= in the [Odbc] group of "
                                  "%3 as host, host\\instance, host,port, host\\instance,port or tcp:host,port.")
                       .arg(config.host, reason, where),
                   QStringLiteral("BrandleDatabase"));
}

// A blank inside a host or instance, or what ends a freetds.conf value (a
// comment, a section's bracket, a line break).
bool Unholdable(const QString& part)
{
    for (const QChar c : part) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char(';') ||
            c == QLatin1Char('#') || c == QLatin1Char('[') || c == QLatin1Char(']'))
            return true;
    }
    return false;
}

}  // namespace

SqlServerAddress ParseSqlServerAddress(const OdbcServerConfig& config)
{
    QString rest = config.host.trimmed();
    // The protocols SQL Server's clients name before the address: named pipes
    // and shared memory are Windows' alone.
    for (const char* protocol : {"tcp", "np", "lpc"}) {
        const QString prefix = QLatin1String(protocol) + QLatin1Char(':');
        // The prefix is matched in any case, so "TCP:db,1433" leaves "db,1433"; "np:" or "lpc:" is
        // refused, naming the prefix as written.
        if (!rest.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        if (prefix != QLatin1String("tcp:"))
            Refuse(config, QStringLiteral("it names the protocol \"%1\", and a SQL Server is reached over TCP only")
                               .arg(rest.left(prefix.size() - 1)));
        rest = rest.mid(prefix.size());
        break;
    }
    if (rest.count(QLatin1Char(',')) > 1)
        Refuse(config, QStringLiteral("it holds more than one comma"));
    if (rest.count(QLatin1Char('\\')) > 1)
        Refuse(config, QStringLiteral("it holds more than one backslash"));
    SqlServerAddress a;
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    // For "db\SQLEXPRESS,14330" the port is "14330", then the host is "db" and the instance
    // "SQLEXPRESS".
    const QString port = comma >= 0 ? rest.mid(comma + 1).trimmed() : QString();
    a.host = comma >= 0 ? rest.left(comma) : rest;
    const qsizetype backslash = a.host.indexOf(QLatin1Char('\\'));
    if (backslash >= 0) {
        a.instance = a.host.mid(backslash + 1).trimmed();
        a.host = a.host.left(backslash);
    }
    a.host = a.host.trimmed();
    if (a.host.isEmpty())
        Refuse(config, QStringLiteral("it names no host"));
    if (backslash >= 0 && a.instance.isEmpty())
        Refuse(config, QStringLiteral("it names no instance after the backslash"));
    if (comma >= 0) {
        // Only the digits 0 to 9 and at most five of them, so a sign or an inner blank fails;
        // "99999" passes this test but fails the range, as does "0".
        bool digits = !port.isEmpty() && port.size() <= 5;
        for (const QChar c : port)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int number = digits ? port.toInt() : 0;
        if (number < 1 || number > 65535)
            Refuse(config, QStringLiteral("\"%1\" is not a port (a number from 1 to 65535)").arg(port));
        // Written back from the number, so "01433" is kept as "1433".
        a.port = QString::number(number);
    }
    // Checked after trimming, so only a blank inside a part, as in "my host", is refused.
    if (Unholdable(a.host) || Unholdable(a.instance))
        Refuse(config, QStringLiteral("it holds a blank, a line break or one of ; # [ ], which a server name never holds"));
    return a;
}
