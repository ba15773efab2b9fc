/*
 * Runs loopback fakes of a SQL Server TDS listener and of the SQL Server Browser, each on its own
 * thread, and makes test certificates by running the openssl command. TdsStandIn::listen binds a
 * TCP socket and starts serve, which accepts one client at a time and passes it to handle. handle
 * reads the first packet and answers a pre-login with a request for encryption. It then runs a TLS
 * 1.2 handshake whose records travel inside pre-login packets through memory BIOs, and afterwards
 * reads TDS messages from TLS records sent directly on the socket. Counters are atomics and
 * recorded texts sit behind m_mutex, so the test thread can read them while the server thread
 * runs.
 */
#include "platform/database/TdsStandIn.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <vector>

namespace {

// Packet types that are compared against, or written to, byte 0 of the eight-byte TDS header.
constexpr uint8_t kPreLogin = 0x12;
constexpr uint8_t kReply = 0x04;
constexpr uint8_t kLogin7 = 0x10;
// Longest pause, in milliseconds, allowed between pieces of data while reading a packet or a TLS
// record; it bounds how long a silent client holds the single server thread.
constexpr int kWaitMs = 10000;

// Merges stdout and stderr into one channel. Returns true only if openssl ends normally with exit
// code 0 within 60 seconds; every caller here discards the result.
bool RunOpenssl(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Waits until fd is readable; false on the timeout or when stop is set.
bool Readable(int fd, int ms, const std::atomic<bool>& stop)
{
    // Polls in 100 ms slices, so a set stop flag is seen within about one slice. waited counts
    // slices rather than real time, so ms = 10000 allows at most 100 polls.
    for (int waited = 0; waited < ms && !stop.load(); waited += 100) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0)
            return true;
    }
    return false;
}

// Loops because recv may return fewer bytes than asked, and each wait for more data gets its own
// kWaitMs. A closed connection (0), an error (below 0) or the stop flag fails the whole read.
bool ReadExactly(int fd, uint8_t* data, size_t size, const std::atomic<bool>& stop)
{
    size_t got = 0;
    while (got < size) {
        if (!Readable(fd, kWaitMs, stop))
            return false;
        const ssize_t n = ::recv(fd, data + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// One TDS packet: its type and its payload.
bool ReadPacket(int fd, uint8_t& type, std::vector<uint8_t>& payload, const std::atomic<bool>& stop)
{
    // Only byte 0 (the type) and bytes 2 and 3 (the big-endian total length, header included) are
    // used; the other header bytes are not checked.
    uint8_t header[8];
    if (!ReadExactly(fd, header, sizeof header, stop))
        return false;
    type = header[0];
    // Example: bytes 0x00 0x2f give length 47, so 39 payload bytes follow. A length below 8 cannot
    // hold its own header, and the connection is dropped.
    const size_t length = (static_cast<size_t>(header[2]) << 8) | header[3];
    if (length < 8)
        return false;
    payload.resize(length - 8);
    // A header-only packet (length 8) has an empty payload and needs no second read.
    return payload.empty() || ReadExactly(fd, payload.data(), payload.size(), stop);
}

// MSG_NOSIGNAL makes a send to a peer that has hung up return an error instead of raising SIGPIPE,
// which would end the test process.
bool SendAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SendPacket(int fd, uint8_t type, const std::vector<uint8_t>& payload)
{
    // Status byte 0x01 marks each packet as the last of its message, and the length is written
    // big-endian with the header counted. Callers here send at most 4088 payload bytes, so the
    // length never exceeds 4096.
    std::vector<uint8_t> packet{type, 0x01, static_cast<uint8_t>((payload.size() + 8) >> 8),
                                static_cast<uint8_t>((payload.size() + 8) & 0xff), 0, 0, 1, 0};
    packet.insert(packet.end(), payload.begin(), payload.end());
    return SendAll(fd, packet.data(), packet.size());
}

// The pre-login answer: a server version and ENCRYPT_ON, so that the client
// must go through TLS before its logon.
std::vector<uint8_t> PreLoginAnswer()
{
    // option, offset, length: VERSION (6 bytes), ENCRYPTION (1), terminator
    const uint8_t headerSize = 5 + 5 + 1;
    // Each option header takes five bytes (token, two-byte offset, two-byte length), so two
    // options plus the 0xff terminator take 11 bytes. VERSION data therefore starts at offset 11,
    // and ENCRYPTION's at 11 + 6 = 17, right after it.
    return {0x00, 0x00, headerSize,     0x00, 0x06,  // VERSION
            0x01, 0x00, headerSize + 6, 0x00, 0x01,  // ENCRYPTION
            0xff,
            16,   0,    0x07,           0xd0, 0,    0,  // 16.0.2000
            0x01};                                     // ENCRYPT_ON
}

// Accepts only a dotted IPv4 literal: inet_pton returns 1 only for a valid one, so host names fail
// here.
bool Bind(int fd, const QString& address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr) != 1)
        return false;
    // a loopback address only, ever
    if ((ntohl(a.sin_addr.s_addr) >> 24) != 127)
        return false;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

}  // namespace

TestCertificates::TestCertificates(const QString& dir) : m_dir(dir) {}

// Files are named <dir>/<name>-ca.pem and <name>-ca.key. An existing certificate is reused, so the
// key pair is generated once per name and directory, and later issue calls sign with that same
// pair. The certificate lasts two days, with its CA and key-signing usages marked critical.
QString TestCertificates::authority(const QString& name)
{
    const QString cert = m_dir + QLatin1Char('/') + name + QStringLiteral("-ca.pem");
    if (!QFile::exists(cert))
        RunOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-keyout"), m_dir + QLatin1Char('/') + name + QStringLiteral("-ca.key"),
                    QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=") + name, QStringLiteral("-addext"),
                    QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                    QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    return cert;
}

// Makes a fresh P-256 key and signing request for CN=name, then signs the request with the named
// authority, creating that authority first if it does not exist. The .ext file carries the
// alternative names and serverAuth usage into the signed certificate. The returned paths are
// filled in whether or not the openssl runs succeeded.
TestCertificates::Issued TestCertificates::issue(const QString& authorityName, const QString& name,
                                                 const QString& altNames)
{
    const QString ca = authority(authorityName);
    const QString base = m_dir + QLatin1Char('/') + name;
    Issued issued{base + QStringLiteral(".pem"), base + QStringLiteral(".key")};
    QFile ext(base + QStringLiteral(".ext"));
    if (ext.open(QIODevice::WriteOnly))
        ext.write(QStringLiteral("subjectAltName=%1\nextendedKeyUsage=serverAuth\n").arg(altNames).toLatin1());
    ext.close();
    RunOpenssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                issued.key, QStringLiteral("-out"), base + QStringLiteral(".csr"), QStringLiteral("-subj"),
                QStringLiteral("/CN=") + name});
    // -CAcreateserial keeps a serial-number file beside the authority's certificate and creates it
    // on first use.
    RunOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), base + QStringLiteral(".csr"),
                QStringLiteral("-CA"), ca, QStringLiteral("-CAkey"), m_dir + QLatin1Char('/') + authorityName +
                QStringLiteral("-ca.key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                issued.certificate, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                ext.fileName()});
    return issued;
}

// The thread is stopped and joined before the socket is closed, so serve never polls a descriptor
// that is already closed. serve sees m_stop within one 100 ms slice, or, while inside handle, at
// its next wait.
TdsStandIn::~TdsStandIn()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
}

bool TdsStandIn::listen(const QString& address, uint16_t port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a fixed port be bound again right after an earlier socket on it closed,
    // while that socket lingers in TIME_WAIT.
    const int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // On any failure the socket is closed and m_socket set to -1, so the destructor does not close
    // it a second time and no thread is started.
    if (m_socket < 0 || !Bind(m_socket, address, port) || ::listen(m_socket, 8) != 0) {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
        return false;
    }
    // With port 0 the kernel chooses a free port; getsockname reads that choice back so port() can
    // report it.
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &size);
    m_port = ntohs(a.sin_port);
    // The thread is started last, once m_socket and m_port hold their final values. Settings such
    // as the certificate must be made before listen, because serve reads them without the mutex.
    m_thread = std::thread([this] { serve(); });
    return true;
}

// Serves one connection at a time on this thread; a second client waits in the listen backlog of 8
// until handle returns.
void TdsStandIn::serve()
{
    while (!m_stop.load()) {
        if (!Readable(m_socket, 100, m_stop))
            continue;
        const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Counts every accepted connection, including those dropped after an unexpected first
        // packet.
        ++m_dials;
        handle(client);
        ::close(client);
    }
}

// A login record arriving in the clear only raises m_clearLogins, and any first packet other than
// a pre-login ends the connection. With no certificate, a pre-login is counted but never answered.
// Otherwise handle answers, handshakes, and, when m_acceptLogons is set, acknowledges the logon
// and answers each later message until the client leaves or goes quiet.
void TdsStandIn::handle(int client)
{
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    if (!ReadPacket(client, type, payload, m_stop))
        return;
    if (type == kLogin7)
        ++m_clearLogins;
    if (type != kPreLogin)
        return;
    ++m_preLogins;
    // An empty certificate path means no certificate was set, so the connection is dropped without
    // an answer.
    if (m_issued.certificate.isEmpty())
        return;
    if (!SendPacket(client, kReply, PreLoginAnswer()))
        return;

    // TLS 1.2 as SQL Server speaks it for TDS 7.x: the handshake's records in
    // pre-login packets, then records straight on the connection.
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // Both bounds are pinned to 1.2, so a client that offers only another version fails the
    // handshake and m_handshakes stays unchanged.
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_use_certificate_chain_file(ctx, m_issued.certificate.toLocal8Bit().constData()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, m_issued.key.toLocal8Bit().constData(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        return;
    }
    // Memory BIOs keep TLS apart from the socket. Handshake bytes unwrapped from pre-login packets
    // are written into in, and TLS output is read from out and wrapped before sending. SSL_set_bio
    // gives both BIOs to ssl, and SSL_free releases them.
    SSL* ssl = SSL_new(ctx);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    SSL_set_bio(ssl, in, out);
    SSL_set_accept_state(ssl);
    // Drains out in pieces of 4088 bytes, so each packet, with its 8-byte header, is at most 4096
    // bytes; every piece goes out as its own pre-login packet.
    const auto flush = [&] {
        std::vector<uint8_t> chunk(4096 - 8);
        while (BIO_pending(out) > 0) {
            const int n = BIO_read(out, chunk.data(), static_cast<int>(chunk.size()));
            if (n <= 0 || !SendPacket(client, kPreLogin, std::vector<uint8_t>(chunk.begin(), chunk.begin() + n)))
                return false;
        }
        return true;
    };
    bool done = false;
    // Each round feeds one client packet to the handshake and sends whatever it produced. flush
    // runs before r is checked, so the server's final flight is sent even on the round that
    // completes. WANT_READ means waiting for the next packet; any other error ends the attempt.
    while (!done) {
        if (!ReadPacket(client, type, payload, m_stop) || type != kPreLogin)
            break;
        BIO_write(in, payload.data(), static_cast<int>(payload.size()));
        const int r = SSL_do_handshake(ssl);
        if (!flush())
            break;
        if (r == 1)
            done = true;
        else if (SSL_get_error(ssl, r) != SSL_ERROR_WANT_READ)
            break;
    }
    // From here on there is no pre-login wrapping: TLS records arrive raw on the socket, and
    // readPlain feeds them to in.
    if (done) {
        ++m_handshakes;
        // Then TLS records straight on the connection, TDS packets inside them.
        QByteArray plain;
        // Grows plain until it holds at least size decrypted bytes, possibly more. When in lacks a
        // whole record, SSL_read reports WANT_READ, and one recv's worth of raw bytes is added
        // before trying again.
        const auto readPlain = [&](qsizetype size) {
            std::vector<uint8_t> buffer(16384);
            while (plain.size() < size) {
                const int got = SSL_read(ssl, buffer.data(), static_cast<int>(buffer.size()));
                if (got > 0) {
                    plain.append(reinterpret_cast<const char*>(buffer.data()), got);
                    continue;
                }
                if (SSL_get_error(ssl, got) != SSL_ERROR_WANT_READ || !Readable(client, kWaitMs, m_stop))
                    return false;
                const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    return false;
                BIO_write(in, buffer.data(), static_cast<int>(n));
            }
            return true;
        };
        // One whole TDS message: its packets' payloads joined.
        const auto readMessage = [&](uint8_t& messageType, QByteArray& message) {
            message.clear();
            for (;;) {
                if (!readPlain(8))
                    return false;
                // plain now holds at least a header; bytes 2 and 3 give the big-endian packet
                // length. For example, 0x01 0x00 is 256, so readPlain(256) waits for the whole
                // packet before it is cut off.
                const qsizetype length = (static_cast<uint8_t>(plain[2]) << 8) | static_cast<uint8_t>(plain[3]);
                if (length < 8 || !readPlain(length))
                    return false;
                messageType = static_cast<uint8_t>(plain[0]);
                // Payloads are appended until a packet with status bit 0x01 arrives. Removing only
                // length bytes keeps in plain any start of the next packet that has already been
                // decrypted.
                const bool last = (static_cast<uint8_t>(plain[1]) & 0x01) != 0;
                message += plain.mid(8, length - 8);
                plain.remove(0, length);
                if (last)
                    return true;
            }
        };
        // Wraps payload in one reply packet with the last-packet bit set, encrypts it, and sends
        // the resulting records raw on the socket. Returns false only when reading out or sending
        // fails.
        const auto sendPlain = [&](const std::vector<uint8_t>& payload) {
            std::vector<uint8_t> packet{kReply, 0x01, static_cast<uint8_t>((payload.size() + 8) >> 8),
                                        static_cast<uint8_t>((payload.size() + 8) & 0xff), 0, 0, 1, 0};
            packet.insert(packet.end(), payload.begin(), payload.end());
            SSL_write(ssl, packet.data(), static_cast<int>(packet.size()));
            std::vector<uint8_t> chunk(16384);
            while (BIO_pending(out) > 0) {
                const int n = BIO_read(out, chunk.data(), static_cast<int>(chunk.size()));
                if (n <= 0 || !SendAll(client, chunk.data(), static_cast<size_t>(n)))
                    return false;
            }
            return true;
        };
        // DONE: no more results, no rows
        const std::vector<uint8_t> doneToken{0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        uint8_t messageType = 0;
        QByteArray message;
        // Only a login record as the first message after the handshake counts as a logon. Its
        // decrypted bytes replace any earlier ones under the mutex, because the test thread reads
        // them through loginPacket.
        if (readMessage(messageType, message) && messageType == kLogin7) {
            ++m_logins;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_loginPacket = message;
            }
            if (m_acceptLogons) {
                // LOGINACK: SQL, TDS 7.4, the server program's name and version
                const QString name = QStringLiteral("Stand-in");
                std::vector<uint8_t> ack{0x01, 0x74, 0x00, 0x00, 0x04, static_cast<uint8_t>(name.size())};
                for (const QChar c : name) {
                    ack.push_back(static_cast<uint8_t>(c.unicode() & 0xff));
                    ack.push_back(static_cast<uint8_t>(c.unicode() >> 8));
                }
                ack.insert(ack.end(), {16, 0, 0x07, 0xd0});
                // The ack length follows the token byte as two bytes, low byte first, so 26 is
                // written as 0x1a, 0x00.
                std::vector<uint8_t> reply{0xad, static_cast<uint8_t>(ack.size() & 0xff),
                                           static_cast<uint8_t>(ack.size() >> 8)};
                reply.insert(reply.end(), ack.begin(), ack.end());
                reply.insert(reply.end(), doneToken.begin(), doneToken.end());
                bool going = sendPlain(reply);
                // Each later message gets exactly one answer. The loop ends when a send fails, or
                // when readMessage fails because the client closed the connection or stayed silent
                // beyond kWaitMs.
                while (going && readMessage(messageType, message)) {
                    constexpr uint8_t kSqlBatch = 0x01;
                    if (messageType == kSqlBatch && message.size() >= 4) {
                        // after ALL_HEADERS, whose first four bytes are its length
                        const quint32 headers = static_cast<uint8_t>(message[0]) |
                                                (static_cast<uint8_t>(message[1]) << 8) |
                                                (static_cast<uint8_t>(message[2]) << 16) |
                                                (static_cast<quint32>(static_cast<uint8_t>(message[3])) << 24);
                        // The batch text starts at the offset given by the little-endian
                        // ALL_HEADERS length, so bytes 22 0 0 0 put it at byte 22. An offset past
                        // the end yields an empty text, and an odd final byte is dropped by the
                        // division by 2.
                        const QByteArray text = message.mid(headers);
                        const QString batch =
                            QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()), text.size() / 2);
                        {
                            std::lock_guard<std::mutex> lock(m_mutex);
                            // Every batch is recorded before it is answered, the code-page query
                            // included.
                            m_batches << batch;
                        }
                        // Any batch containing COLLATIONPROPERTY gets the int answer. A non-zero
                        // code page is written as length 4 plus four bytes, low byte first, so
                        // 1252 becomes 0xe4 0x04 0 0; zero is written as length 0, which stands
                        // for NULL.
                        if (batch.contains(QLatin1String("COLLATIONPROPERTY"))) {
                            // COLMETADATA of one nameless int column, its ROW, DONE with a count
                            std::vector<uint8_t> result{0x81, 1, 0, 0, 0, 0, 0, 0x09, 0, 0x26, 4, 0, 0xd1};
                            if (m_codePage == 0) {
                                result.push_back(0);
                            } else {
                                result.push_back(4);
                                for (int shift = 0; shift < 32; shift += 8)
                                    result.push_back(static_cast<uint8_t>((m_codePage >> shift) & 0xff));
                            }
                            result.insert(result.end(), {0xfd, 0x10, 0, 0xc1, 0, 1, 0, 0, 0, 0, 0, 0, 0});
                            going = sendPlain(result);
                            // Skips the bare DONE below, because this reply already ends with its
                            // own DONE.
                            continue;
                        }
                    }
                    // Every other message, including types that are not batches, is answered with
                    // the bare DONE token.
                    going = sendPlain(doneToken);
                }
            }
        }
    }
    // Reached on every path after SSL_new. Freeing ssl also frees both BIOs. Clearing this
    // thread's OpenSSL error queue keeps leftover errors from being seen by the next connection.
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    ERR_clear_error();
}

// Returns a copy under the mutex, because handle writes m_loginPacket on the server thread.
QByteArray TdsStandIn::loginPacket() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginPacket;
}

// A copy of every batch text recorded so far, in arrival order.
QStringList TdsStandIn::batches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_batches;
}

// Same shutdown order as TdsStandIn: stop and join the thread before closing the socket.
BrowserStandIn::~BrowserStandIn()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
}

bool BrowserStandIn::listen(const QString& address)
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Fails when port 1434 is already bound on that address; no thread is started then.
    if (m_socket < 0 || !Bind(m_socket, address, 1434)) {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
        return false;
    }
    m_thread = std::thread([this] { serve(); });
    return true;
}

QStringList BrowserStandIn::asked() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_asked;
}

// Handles each datagram on its own. Requests shorter than two bytes, or not starting with 0x04,
// are dropped unrecorded; the rest are recorded, and answered only when the name matches
// m_instance, ignoring case.
void BrowserStandIn::serve()
{
    while (!m_stop.load()) {
        if (!Readable(m_socket, 100, m_stop))
            continue;
        uint8_t request[1024];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        // A datagram longer than 1024 bytes is cut to the buffer. The name runs from byte 1 to the
        // first NUL, or to the end if there is none, so 0x04 'S' 'Q' 'L' 0 yields SQL.
        const ssize_t n = ::recvfrom(m_socket, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &size);
        // CLNT_UCAST_INST: 0x04 and the instance's name
        if (n < 2 || request[0] != 0x04)
            continue;
        const QString instance =
            QString::fromLatin1(reinterpret_cast<const char*>(request + 1), n - 1).section(QChar(u'\0'), 0, 0);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_asked << instance;
        }
        if (instance.compare(m_instance, Qt::CaseInsensitive) != 0)
            continue;
        // SVR_RESP: 0x05, the length, and the instance's description
        const QByteArray text = QStringLiteral("ServerName;STANDIN;InstanceName;%1;IsClustered;No;Version;16.0.1000.6;"
                                               "tcp;%2;;")
                                    .arg(m_instance)
                                    .arg(m_port)
                                    .toLatin1();
        // The reply is 0x05, then the text's length as two bytes (low byte first), then the text
        // with no terminator; a 70-byte text gives 0x05 0x46 0x00. It is sent back to the sender's
        // own address and port.
        std::vector<uint8_t> reply{0x05, static_cast<uint8_t>(text.size() & 0xff), static_cast<uint8_t>(text.size() >> 8)};
        reply.insert(reply.end(), text.begin(), text.end());
        ::sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
    }
}

// bounded's upper limit is exclusive, so the octets fall in 1–254, 0–255 and 2–254. Because the
// second octet is never 0, the result is never 127.0.0.1.
QString SomeLoopbackAddress()
{
    QRandomGenerator* r = QRandomGenerator::global();
    return QStringLiteral("127.%1.%2.%3").arg(r->bounded(1, 255)).arg(r->bounded(0, 256)).arg(r->bounded(2, 255));
}
