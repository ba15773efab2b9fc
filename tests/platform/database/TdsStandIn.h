#pragma once
// Loopback stand-ins for what the FreeTDS driver talks to before a logon: a SQL
// Server's TDS listener (its pre-login, and TLS 1.2 carried in pre-login packets
// as SQL Server does for TDS 7.x, with a certificate of its own) and the SQL
// Server Browser that names an instance's port. They record what reached them,
// so that a test sees where the driver went and whether a logon followed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// A certificate authority of the test's own and the certificates it signs,
// made with the openssl command in dir.
class TestCertificates {
public:
    explicit TestCertificates(const QString& dir);
    // A self-made authority's certificate file (PEM), made on first use.
    QString authority(const QString& name);
    struct Issued {
        QString certificate;
        QString key;
    };
    // A server certificate signed by the authority name, for the subject
    // alternative names given ("IP:127.0.0.1,DNS:localhost").
    Issued issue(const QString& authorityName, const QString& name, const QString& altNames);

private:
    QString m_dir;
};

class TdsStandIn {
public:
    TdsStandIn() = default;
    ~TdsStandIn();
    TdsStandIn(const TdsStandIn&) = delete;
    TdsStandIn& operator=(const TdsStandIn&) = delete;

    // With a certificate, the pre-login answer asks for encryption and the TLS
    // handshake follows; without one, the connection is closed after the pre-login.
    void setCertificate(const TestCertificates::Issued& issued) { m_issued = issued; }
    // After a logon through TLS: acknowledged as a server does, and every batch
    // the client sends then answered as done, its text recorded.
    void setAcceptLogons(bool accept) { m_acceptLogons = accept; }
    // The answer to a batch that asks for the database's code page (one int
    // row; NULL, as for a login that may not see the collation, when 0).
    void setCodePage(int codePage) { m_codePage = codePage; }
    // Listens on a loopback address, on port (0: one the OS gives); false when
    // the address and port cannot be bound.
    bool listen(const QString& address, uint16_t port);
    uint16_t port() const { return m_port; }

    // The connections made to it, and the logons that came first on one, in
    // the clear, with no pre-login (and so no TLS) before them.
    int dials() const { return m_dials.load(); }
    int clearLogins() const { return m_clearLogins.load(); }
    int preLogins() const { return m_preLogins.load(); }
    int handshakes() const { return m_handshakes.load(); }
    int logins() const { return m_logins.load(); }
    // The last logon packet, decrypted, and the texts of the batches after it.
    QByteArray loginPacket() const;
    QStringList batches() const;

private:
    void serve();
    void handle(int client);

    int m_socket = -1;
    uint16_t m_port = 0;
    TestCertificates::Issued m_issued;
    bool m_acceptLogons = false;
    int m_codePage = 0;
    mutable std::mutex m_mutex;
    QByteArray m_loginPacket;
    QStringList m_batches;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_dials{0};
    std::atomic<int> m_clearLogins{0};
    std::atomic<int> m_preLogins{0};
    std::atomic<int> m_handshakes{0};
    std::atomic<int> m_logins{0};
    std::thread m_thread;
};

// The SQL Server Browser on UDP port 1434 of a loopback address: answers the
// lookup of one instance with a TCP port.
class BrowserStandIn {
public:
    BrowserStandIn() = default;
    ~BrowserStandIn();
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;
    bool listen(const QString& address);
    void answer(const QString& instance, uint16_t port)
    {
        m_instance = instance;
        m_port = port;
    }
    // The instances asked for, in order.
    QStringList asked() const;

private:
    void serve();

    int m_socket = -1;
    QString m_instance;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QStringList m_asked;
    std::thread m_thread;
};

// A loopback address of 127.0.0.0/8 other than 127.0.0.1, a different one each
// call: a fixed port (1433, 1434) is bound there without meeting another test
// or a server of the machine's that holds it on 127.0.0.1.
QString SomeLoopbackAddress();
