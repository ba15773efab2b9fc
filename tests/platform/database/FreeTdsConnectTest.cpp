// What the real FreeTDS driver (tdsodbc) does with the settings the program
// gives it, against loopback stand-ins these tests start and stop: which port a
// configured server name reaches, and whether TLS checks the server before the
// logon is sent.

#include "ErrorOf.h"
#include "base/SqlText.h"
#include "platform/database/FreeTdsSettings.h"
#include "platform/database/OdbcBackend.h"
#include "platform/database/TdsStandIn.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace {

// A logon through FreeTDS to the configured server; the stand-ins never answer
// one, so it always fails: the error it fails with.
AppError LogOn(const OdbcServerConfig& config)
{
    return ErrorOf([&] {
        OdbcBackend::openSqlServer(config, QStringLiteral("SQLTEST"), QStringLiteral("Pelmora"),
                                   QStringLiteral("coexecutive"), QStringLiteral("secret"));
    });
}

OdbcServerConfig FreeTds(const QString& host)
{
    OdbcServerConfig config;
    config.driver = QStringLiteral("FreeTDS");
    config.host = host;
    config.options = QStringLiteral("TDS_Version=7.4");
    return config;
}

// The site's freetds.conf of a test: a file of its own, or none.
struct SiteFile {
    explicit SiteFile(const QString& path) { SetFreeTdsSiteFile(path); }
    ~SiteFile() { ResetFreeTdsSiteFile(); }
};

// What the child logs on to: the server name, the options and the file they are read from.
constexpr char kChildVariable[] = "QUILLON_TEST_FREETDS_CHILD";

// Logs on as FreeTds(host) with the options given, in a process of its own
// whose environment holds env from its start (the site's FREETDSCONF, the
// user's TDSVER ...; none of FreeTDS's variables of this process's): the error
// the logon failed with.
QString LogOnInChild(const OdbcServerConfig& config, const std::map<QString, QString>& env)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TDSVER", "TDSPORT", "TDSHOST", "FREETDSCONF", "FREETDS", "TDSDUMP"})
        environment.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : env)
        environment.insert(name, value);
    environment.insert(QString::fromLatin1(kChildVariable),
                       QStringList{config.host, config.options, config.configFile}.join(QLatin1Char('|')));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FreeTdsChild.LogsOn")});
    EXPECT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    const qsizetype at = output.indexOf(QLatin1String("ERROR: "));
    return at < 0 ? QString() : output.mid(at + 7).section(QLatin1Char('\n'), 0, 0);
}

TEST(FreeTdsChild, LogsOn)
{
    const QStringList p = qEnvironmentVariable(kChildVariable).split(QLatin1Char('|'));
    if (p.size() != 3)
        GTEST_SKIP() << "runs only as a child of FreeTdsEnvironment";
    OdbcServerConfig config = FreeTds(p[0]);
    config.options = p[1];
    config.configFile = p[2];
    std::printf("ERROR: %s\n", qPrintable(LogOn(config).description()));
}

// Binds a stand-in on some loopback address of its own, where a fixed port is free.
template <typename Bind>
QString OnSomeLoopbackAddress(const Bind& bind)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString address = SomeLoopbackAddress();
        if (bind(address))
            return address;
    }
    return {};
}

TEST(FreeTdsAddress, AServerIsReachedOnThePortItsConfiguredNameGives)
{
    const SiteFile none{QString()};
    // "host,port": that port
    {
        TdsStandIn server;
        ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.1"), 0));
        LogOn(FreeTds(QStringLiteral("127.0.0.1,%1").arg(server.port())));
        EXPECT_EQ(server.preLogins(), 1);
    }
    // "host\instance": the port the server's browser service names
    {
        TdsStandIn server;
        BrowserStandIn browser;
        const QString address = OnSomeLoopbackAddress([&](const QString& a) { return browser.listen(a); });
        ASSERT_FALSE(address.isEmpty()) << "no loopback address with UDP port 1434 free";
        ASSERT_TRUE(server.listen(address, 0));
        browser.answer(QStringLiteral("ERP"), server.port());
        LogOn(FreeTds(address + QStringLiteral("\\ERP")));
        EXPECT_EQ(browser.asked(), QStringList{QStringLiteral("ERP")});
        EXPECT_EQ(server.preLogins(), 1);
    }
    // a host alone: 1433, seen by a listener there
    TdsStandIn server;
    const QString address = OnSomeLoopbackAddress([&](const QString& a) { return server.listen(a, 1433); });
    if (!address.isEmpty()) {
        const AppError e = LogOn(FreeTds(address));
        EXPECT_EQ(server.preLogins(), 1) << e.description().toStdString();
        return;
    }
    // Where no loopback address has 1433 free, FreeTDS's own log says which
    // port it connected to.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dump = dir.filePath(QStringLiteral("freetds.log"));
    ::setenv("TDSDUMP", QFile::encodeName(dump).constData(), 1);
    LogOn(FreeTds(QStringLiteral("127.0.0.1")));
    ::unsetenv("TDSDUMP");
    QFile log(dump);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Connecting to 127.0.0.1 port 1433"));
}

// Each spelling of a server name that SQL Server's own clients take reaches the
// port it names, under a site's [global] that sends every server to 1433 (as
// set-up guides write it): a named instance where its SQL Server Browser says,
// never the default instance on 1433. A name the program cannot read is refused
// in its words before anything is dialled.
TEST(FreeTdsAddress, EachSpellingOfAServerNameReachesItsOwnPortWhateverTheSitesGlobalSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sitePath = dir.filePath(QStringLiteral("site-freetds.conf"));
    {
        QFile f(sitePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[global]\n\ttds version = 7.4\n\tport = 1433\n");
    }
    const SiteFile site{sitePath};
    // On one loopback address: the browser, the default instance on 1433, the
    // named instance where the browser says, and a listener named by its port.
    std::unique_ptr<BrowserStandIn> browserOn;
    std::unique_ptr<TdsStandIn> defaultOn;
    const QString a = OnSomeLoopbackAddress([&](const QString& address) {
        browserOn = std::make_unique<BrowserStandIn>();
        defaultOn = std::make_unique<TdsStandIn>();
        return browserOn->listen(address) && defaultOn->listen(address, 1433);
    });
    if (a.isEmpty())
        GTEST_SKIP() << "no loopback address where UDP port 1434 and TCP port 1433 can both be bound";
    BrowserStandIn& browser = *browserOn;
    TdsStandIn& defaultInstance = *defaultOn;
    TdsStandIn named;
    TdsStandIn direct;
    ASSERT_TRUE(named.listen(a, 0));
    ASSERT_TRUE(direct.listen(a, 0));
    browser.answer(QStringLiteral("ERP"), named.port());
    const QString port = QString::number(direct.port());
    const QString file = QStringLiteral("/home/u/.config/servers/SQLTEST.ini");
    const auto refused = [&](const QString& name, const QString& reason) {
        return QStringLiteral("The SQL Server name '%1' cannot be read: %2. Write Server= in the [Odbc] group of '%3' "
                              "as host, host\\instance, host,port, host\\instance,port or tcp:host,port.")
            .arg(name, reason, file);
    };

    enum Reached { None, Named, Direct, Default };
    struct Case {
        QString name;
        QStringList asked;  // of the browser
        Reached reached;
        QString reason;  // of a refusal
    };
    const QStringList erp{QStringLiteral("ERP")};
    const Case cases[] = {
        {a + QStringLiteral("\\ERP"), erp, Named, {}},
        {QStringLiteral(" %1\\erp ").arg(a), {QStringLiteral("erp")}, Named, {}},
        {QStringLiteral("tcp:%1\\ERP").arg(a), erp, Named, {}},
        {QStringLiteral("%1\\ERP,%2").arg(a, port), {}, Direct, {}},
        {QStringLiteral("%1,%2").arg(a, port), {}, Direct, {}},
        {QStringLiteral("tcp:%1,%2").arg(a, port), {}, Direct, {}},
        {QStringLiteral("TCP:%1 , %2").arg(a, port), {}, Direct, {}},
        {a, {}, Default, {}},
        {QString(), {}, None, QStringLiteral("it names no host")},
        {QStringLiteral("\\ERP"), {}, None, QStringLiteral("it names no host")},
        {QStringLiteral("tcp:,%1").arg(port), {}, None, QStringLiteral("it names no host")},
        {a + QStringLiteral("\\"), {}, None, QStringLiteral("it names no instance after the backslash")},
        {QStringLiteral("%1\\,%2").arg(a, port), {}, None, QStringLiteral("it names no instance after the backslash")},
        {a + QStringLiteral(","), {}, None, QStringLiteral("\"\" is not a port (a number from 1 to 65535)")},
        {a + QStringLiteral(",0"), {}, None, QStringLiteral("\"0\" is not a port (a number from 1 to 65535)")},
        {a + QStringLiteral(",65536"), {}, None, QStringLiteral("\"65536\" is not a port (a number from 1 to 65535)")},
        {a + QStringLiteral(",14x3"), {}, None, QStringLiteral("\"14x3\" is not a port (a number from 1 to 65535)")},
        {a + QStringLiteral(",-1"), {}, None, QStringLiteral("\"-1\" is not a port (a number from 1 to 65535)")},
        {QStringLiteral("%1,%2,%2").arg(a, port), {}, None, QStringLiteral("it holds more than one comma")},
        {QStringLiteral("%1\\ERP\\X").arg(a), {}, None, QStringLiteral("it holds more than one backslash")},
        {QStringLiteral("%1,%2\\ERP").arg(a, port), {}, None,
         QStringLiteral("\"%1\\ERP\" is not a port (a number from 1 to 65535)").arg(port)},
        {QStringLiteral("np:%1\\ERP").arg(a), {}, None,
         QStringLiteral("it names the protocol \"np\", and a SQL Server is reached over TCP only")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QStringList askedBefore = browser.asked();
        const int before[] = {0, named.preLogins(), direct.preLogins(), defaultInstance.preLogins()};
        OdbcServerConfig config = FreeTds(c.name);
        config.configFile = file;
        const AppError e = LogOn(config);
        EXPECT_EQ(browser.asked().mid(askedBefore.size()), c.asked);
        EXPECT_EQ(named.preLogins() - before[Named], c.reached == Named ? 1 : 0);
        EXPECT_EQ(direct.preLogins() - before[Direct], c.reached == Direct ? 1 : 0);
        EXPECT_EQ(defaultInstance.preLogins() - before[Default], c.reached == Default ? 1 : 0);
        if (!c.reason.isEmpty())
            EXPECT_EQ(e.description().toStdString(), refused(c.name, c.reason).toStdString());
    }
    // what freetds.conf cannot hold, in a name that reads otherwise
    for (const QString& name : {a + QStringLiteral(";x\\ERP"), a + QStringLiteral("\\ERP#1"),
                                QStringLiteral("[%1]\\ERP").arg(a), a + QStringLiteral("\\ER\nP"),
                                QStringLiteral("sql host\\ERP")}) {
        SCOPED_TRACE(name.toStdString());
        const int before = named.preLogins() + direct.preLogins() + defaultInstance.preLogins();
        const qsizetype asked = browser.asked().size();
        OdbcServerConfig config = FreeTds(name);
        config.configFile = file;
        EXPECT_EQ(LogOn(config).description().toStdString(),
                  refused(name, QStringLiteral("it holds a blank, a line break or one of ; # [ ], which a server name "
                                               "never holds"))
                      .toStdString());
        EXPECT_EQ(named.preLogins() + direct.preLogins() + defaultInstance.preLogins(), before);
        EXPECT_EQ(browser.asked().size(), asked);
    }
}

// The TLS handshake against a stand-in SQL Server that asks for encryption and
// presents a certificate signed by an authority of the test's own.
TEST(FreeTdsTls, NoLogonReachesAServerWhoseCertificateTheClientDoesNotTrust)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestCertificates certificates(dir.path());
    const QString ca = certificates.authority(QStringLiteral("erp-ca"));
    const QString otherCa = certificates.authority(QStringLiteral("other-ca"));
    const TestCertificates::Issued forLoopback =
        certificates.issue(QStringLiteral("erp-ca"), QStringLiteral("sqlhost"), QStringLiteral("IP:127.0.0.1"));
    const TestCertificates::Issued forAnotherHost = certificates.issue(
        QStringLiteral("erp-ca"), QStringLiteral("elsewhere"), QStringLiteral("DNS:elsewhere.example"));
    ASSERT_TRUE(QFile::exists(forLoopback.certificate) && QFile::exists(forAnotherHost.certificate));
    // a site's freetds.conf that names the authority in [global]
    const QString siteWithCa = dir.filePath(QStringLiteral("site-freetds.conf"));
    {
        QFile f(siteWithCa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[global]\n\ttds version = 7.4\n\tca file = %1\n[other]\n\thost = x\n").arg(ca).toUtf8());
    }

    struct Case {
        const char* what;
        TestCertificates::Issued certificate;
        QString caFile;
        bool trust;
        QString siteFile;
        bool logon;
    };
    const Case cases[] = {
        {"by default: the system's authorities", forLoopback, QString(), false, QString(), false},
        {"the configured authority", forLoopback, ca, false, QString(), true},
        {"another authority", forLoopback, otherCa, false, QString(), false},
        {"the authority, but not issued to the host", forAnotherHost, ca, false, QString(), false},
        {"the site's freetds.conf names the authority", forLoopback, QString(), false, siteWithCa, true},
        {"the configured authority over the site's", forLoopback, otherCa, false, siteWithCa, false},
        {"a trial's server, its certificate unchecked", forAnotherHost, QString(), true, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SiteFile site{c.siteFile};
        TdsStandIn server;
        server.setCertificate(c.certificate);
        ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.1"), 0));
        OdbcServerConfig config = FreeTds(QStringLiteral("127.0.0.1,%1").arg(server.port()));
        config.caFile = c.caFile;
        config.trustServerCertificate = c.trust;
        config.configFile = QStringLiteral("/home/u/.config/servers/SQLTEST.ini");
        const AppError e = LogOn(config);
        EXPECT_EQ(server.preLogins(), 1);
        EXPECT_EQ(server.logins(), c.logon ? 1 : 0);
        // the client itself ends the handshake of a certificate it does not trust
        EXPECT_EQ(server.handshakes(), c.logon ? 1 : 0);
        if (c.logon)
            continue;
        EXPECT_EQ(e.description().toStdString(),
                  QStringLiteral("The server 'SQLTEST' is not trusted: its TLS certificate is not signed by a "
                                 "certificate authority this computer trusts or does not name the host '127.0.0.1' (or "
                                 "the server broke off the TLS handshake), so the logon was not sent. Name the "
                                 "authority that signed the server's certificate with CAFile= in the [Odbc] group of "
                                 "'/home/u/.config/servers/SQLTEST.ini'.")
                      .toStdString());
    }
}

// A DBA tells the sessions apart: the logon names the program, and the server
// learns the session's ERP user as the connection opens, or, for the session's
// own connection opened before the user was checked, as soon as it is known.
TEST(FreeTdsSession, TheServerLearnsTheProgramAndTheSessionsErpUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestCertificates certificates(dir.path());
    const QString ca = certificates.authority(QStringLiteral("erp-ca"));
    TdsStandIn server;
    server.setCertificate(
        certificates.issue(QStringLiteral("erp-ca"), QStringLiteral("sqlhost"), QStringLiteral("IP:127.0.0.1")));
    server.setAcceptLogons(true);
    ASSERT_TRUE(server.listen(QStringLiteral("127.0.0.1"), 0));
    const SiteFile none{QString()};
    OdbcServerConfig config = FreeTds(QStringLiteral("127.0.0.1,%1").arg(server.port()));
    config.caFile = ca;

    SetOdbcSessionUser(QStringLiteral("jdoe"));
    std::unique_ptr<OdbcBackend> backend;
    const AppError e = ErrorOf([&] {
        backend = OdbcBackend::openSqlServer(config, QStringLiteral("SQLTEST"), QStringLiteral("Pelmora"),
                                             QStringLiteral("coexecutive"), QStringLiteral("secret"));
    });
    SetOdbcSessionUser(QString());
    ASSERT_TRUE(backend) << e.description().toStdString();
    const QString program = QStringLiteral("Quillon");
    EXPECT_TRUE(server.loginPacket().contains(
        QByteArray(reinterpret_cast<const char*>(program.utf16()), program.size() * 2)));
    ASSERT_FALSE(server.batches().isEmpty());
    EXPECT_TRUE(server.batches().last().contains(
        QStringLiteral("EXEC sp_set_session_context @key = N'quillon_user', @value = 'jdoe';")))
        << server.batches().last().toStdString();

    backend->setSessionUser(QStringLiteral("O'Neil"));
    EXPECT_EQ(server.batches().last(),
              QStringLiteral("EXEC sp_set_session_context @key = N'quillon_user', @value = 'O''Neil';"));
}

// Each connection keeps the code page its database told it: a connection to
// another company, or the next logon, neither takes the one before nor leaves
// its own for the process (the session sets the process's from its connection).
TEST(FreeTdsSession, EachConnectionKeepsItsDatabasesCodePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestCertificates certificates(dir.path());
    const QString ca = certificates.authority(QStringLiteral("erp-ca"));
    const TestCertificates::Issued issued =
        certificates.issue(QStringLiteral("erp-ca"), QStringLiteral("sqlhost"), QStringLiteral("IP:127.0.0.1"));
    const SiteFile none{QString()};
    const auto open = [&](TdsStandIn& server, int codePage) {
        server.setCertificate(issued);
        server.setAcceptLogons(true);
        server.setCodePage(codePage);
        EXPECT_TRUE(server.listen(QStringLiteral("127.0.0.1"), 0));
        OdbcServerConfig config = FreeTds(QStringLiteral("127.0.0.1,%1").arg(server.port()));
        config.caFile = ca;
        return OdbcBackend::openSqlServer(config, QStringLiteral("SQLTEST"), QStringLiteral("Pelmora"),
                                          QStringLiteral("coexecutive"), QStringLiteral("secret"));
    };
    ASSERT_EQ(SqlTextCodePage(), kAnsiCodePage);
    TdsStandIn utf8Server;
    TdsStandIn silentServer;  // the login may not see the collation
    TdsStandIn centralEuropean;
    const auto utf8 = open(utf8Server, 65001);
    const auto silent = open(silentServer, 0);
    const auto cp1250 = open(centralEuropean, 1250);
    EXPECT_EQ(utf8->textCodePage(), 65001);
    EXPECT_EQ(silent->textCodePage(), kAnsiCodePage);
    EXPECT_EQ(cp1250->textCodePage(), 1250);
    EXPECT_EQ(SqlTextCodePage(), kAnsiCodePage);
}

}  // namespace

namespace {

// FreeTDS encrypts from TDS 7.1 on only, and below it sends the logon in the
// clear; its TDSVER, TDSPORT and TDSHOST override every file and connection
// string. With encryption required, whatever the user's environment or the
// site's freetds.conf says from the process's start, the logon goes to the
// configured server only, and only through TLS: against a server whose
// certificate is not trusted, none at all. A configured TDS version below 7.1
// is refused before anything is dialled.
TEST(FreeTdsEnvironment, NoLogonLeavesInTheClearOrForAnotherServerWhateverTheEnvironmentOrTheSiteSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TestCertificates certificates(dir.path());
    // signed by an authority nobody trusts
    const TestCertificates::Issued untrusted =
        certificates.issue(QStringLiteral("erp-ca"), QStringLiteral("sqlhost"), QStringLiteral("DNS:sqlhost"));
    ASSERT_TRUE(QFile::exists(untrusted.certificate));
    const auto siteFile = [&](const char* name, const char* text) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    };
    const QString plainSite = siteFile("plain.conf", "[global]\n");
    const QString tds70Site = siteFile("tds70.conf", "[global]\n\ttds version = 7.0\n");

    // On one loopback address: the SQL Server Browser, the server, and a
    // listener for TDSPORT to name; on another, a listener on the server's port
    // for TDSHOST to name.
    std::unique_ptr<BrowserStandIn> browserOn;
    const QString a = OnSomeLoopbackAddress([&](const QString& address) {
        browserOn = std::make_unique<BrowserStandIn>();
        return browserOn->listen(address);
    });
    if (a.isEmpty())
        GTEST_SKIP() << "no loopback address with UDP port 1434 free";
    BrowserStandIn& browser = *browserOn;
    TdsStandIn server;
    server.setCertificate(untrusted);
    ASSERT_TRUE(server.listen(a, 0));
    browser.answer(QStringLiteral("ERP"), server.port());
    TdsStandIn portListener;
    ASSERT_TRUE(portListener.listen(a, 0));
    TdsStandIn hostListener;
    const QString b = OnSomeLoopbackAddress(
        [&](const QString& address) { return address != a && hostListener.listen(address, server.port()); });
    ASSERT_FALSE(b.isEmpty());

    const QString file = dir.filePath(QStringLiteral("SQLTEST.ini"));
    const QString direct = QStringLiteral("%1,%2").arg(a).arg(server.port());
    const QString named = a + QStringLiteral("\\ERP");
    const QString tdsver = QStringLiteral("TDSVER");
    const QString tdsport = QStringLiteral("TDSPORT");
    const QString tdshost = QStringLiteral("TDSHOST");
    const QString otherPort = QString::number(portListener.port());
    const QString notTrusted =
        QStringLiteral("The server 'SQLTEST' is not trusted: its TLS certificate is not signed by a certificate "
                       "authority this computer trusts or does not name the host '%1' (or the server broke off the "
                       "TLS handshake), so the logon was not sent. Name the authority that signed the server's "
                       "certificate with CAFile= in the [Odbc] group of '%2'.")
            .arg(a, file);
    const QString refused =
        QStringLiteral("TDS_Version=7.0 in the Options of the [Odbc] group of '%1' names no TDS version from 7.1 on, "
                       "and below 7.1 FreeTDS sends the logon unencrypted while this connection requires encryption, "
                       "so nothing was sent. Write TDS_Version=7.4 there (7.1 to 7.3 for an older SQL Server), or "
                       "leave it out.")
            .arg(file);

    struct Case {
        const char* what;
        QString server;
        QString options;
        std::map<QString, QString> env;
        QString site;
        bool dialled;  // else refused before anything is dialled
    };
    const Case cases[] = {
        {"TDSVER=7.0", direct, QString(), {{tdsver, QStringLiteral("7.0")}}, plainSite, true},
        {"TDSVER=7.0 over TDS_Version=7.4", direct, QStringLiteral("TDS_Version=7.4"),
         {{tdsver, QStringLiteral("7.0")}}, plainSite, true},
        {"TDSPORT, host,port", direct, QString(), {{tdsport, otherPort}}, plainSite, true},
        {"TDSPORT, host\\instance", named, QString(), {{tdsport, otherPort}}, plainSite, true},
        {"TDSHOST", direct, QString(), {{tdshost, b}}, plainSite, true},
        {"the site's [global] tds version = 7.0", direct, QString(), {}, tds70Site, true},
        {"all of them", named, QString(), {{tdsver, QStringLiteral("7.0")}, {tdsport, otherPort}, {tdshost, b}},
         tds70Site, true},
        {"TDS_Version=7.0 with encryption required", direct, QStringLiteral("TDS_Version=7.0;Encryption=require"), {},
         plainSite, false},
        {"TDS_Version=7.0, encryption required by default, under the site's 7.0", named,
         QStringLiteral("TDS_Version=7.0"), {{tdsver, QStringLiteral("7.0")}}, tds70Site, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before[] = {server.dials(), server.preLogins(), server.clearLogins(), server.logins(),
                              portListener.dials(), hostListener.dials()};
        const qsizetype asked = browser.asked().size();
        OdbcServerConfig config = FreeTds(c.server);
        config.options = c.options;
        config.configFile = file;
        std::map<QString, QString> env = c.env;
        env[QStringLiteral("FREETDSCONF")] = c.site;
        const QString error = LogOnInChild(config, env);
        EXPECT_EQ(server.dials() - before[0], c.dialled ? 1 : 0);
        EXPECT_EQ(server.preLogins() - before[1], c.dialled ? 1 : 0);
        EXPECT_EQ(server.clearLogins() - before[2], 0);
        EXPECT_EQ(server.logins() - before[3], 0);
        EXPECT_EQ(portListener.dials() - before[4], 0);
        EXPECT_EQ(hostListener.dials() - before[5], 0);
        EXPECT_EQ(browser.asked().mid(asked),
                  c.dialled && c.server == named ? QStringList{QStringLiteral("ERP")} : QStringList());
        EXPECT_EQ(error.toStdString(), (c.dialled ? notTrusted : refused).toStdString());
    }
}

}  // namespace
