#include "core/hardware/xmlrpc_server.h"

#include "core/hardware/http_message_reader.h"

#include <QDateTime>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#endif

namespace {

// IPv4 peers of an IPv6 socket count as the IPv4 host they are.
QHostAddress plainAddress(const QHostAddress &a)
{
    bool v4 = false;
    const quint32 ipv4 = a.protocol() == QAbstractSocket::IPv6Protocol ? a.toIPv4Address(&v4) : 0;
    return v4 ? QHostAddress(ipv4) : a;
}

// Whether bytes of the peer wait on the socket, read or not yet: a client that connected
// just now and already sent its request is no idle hold.
bool bytesWaiting(QTcpSocket *socket)
{
    if (socket->bytesAvailable() > 0)
        return true;
#ifdef Q_OS_UNIX
    int pending = 0;
    return ::ioctl(int(socket->socketDescriptor()), FIONREAD, &pending) == 0 && pending > 0;
#else
    return false;
#endif
}

} // namespace

struct XmlRpcServer::Connection
{
    explicit Connection(qint64 maxRequestBytes)
        : reader(xmlrpc::HttpMessageReader::Kind::Request, maxRequestBytes)
    {
    }
    xmlrpc::HttpMessageReader reader;
    QHostAddress peer;
    QHostAddress host; // what the peer counts as for the per-host share
    quint64 serial = 0;
    QTimer *headDeadline = nullptr;
    bool answered = false;
    bool sending = false; // a byte of the request has come
};

XmlRpcServer::XmlRpcServer(Handler handler, QObject *parent)
    : XmlRpcServer(std::move(handler), Limits(), parent)
{
}

XmlRpcServer::XmlRpcServer(Handler handler, Limits limits, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_limits(limits)
{
    connect(&m_tcp, &QTcpServer::newConnection, this, &XmlRpcServer::acceptConnections);
}

XmlRpcServer::~XmlRpcServer()
{
    close();
}

bool XmlRpcServer::listen(const QHostAddress &address, quint16 port)
{
    const bool wildcard = address == QHostAddress(QHostAddress::AnyIPv4)
        || address == QHostAddress(QHostAddress::AnyIPv6)
        || address == QHostAddress(QHostAddress::Any);
    if (address.isNull() || wildcard) {
        m_error = QStringLiteral("no single address to listen on");
        return false;
    }
    close();
    if (!m_tcp.listen(address, port)) {
        m_error = m_tcp.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

void XmlRpcServer::close()
{
    m_tcp.close();
    const auto sockets = m_connections.keys();
    for (QTcpSocket *s : sockets)
        closeConnection(s);
}

void XmlRpcServer::acceptConnections()
{
    while (QTcpSocket *s = m_tcp.nextPendingConnection()) {
        const QHostAddress peer = plainAddress(s->peerAddress());
        const QHostAddress host = hostOf(peer);
        if ((m_hostFilter && !m_hostFilter(peer)) || !makeRoomFor(host)) {
            s->abort();
            s->deleteLater();
            continue;
        }
        auto *c = new Connection(m_limits.maxRequestBytes);
        c->peer = peer;
        c->host = host;
        c->serial = ++m_accepted;
        m_connections.insert(s, c);
        s->setReadBufferSize(64 * 1024);
        // A peer that neither finishes its request nor takes the answer is cut off; one that
        // does not even finish the head sooner.
        auto *deadline = new QTimer(s);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, s] { closeConnection(s); });
        deadline->start(m_limits.requestTimeoutMs);
        c->headDeadline = new QTimer(s);
        c->headDeadline->setSingleShot(true);
        connect(c->headDeadline, &QTimer::timeout, this, [this, s] { closeConnection(s); });
        c->headDeadline->start(m_limits.headTimeoutMs);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { readConnection(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] { closeConnection(s); });
    }
}

QHostAddress XmlRpcServer::hostOf(const QHostAddress &peer, const QList<QHostAddress> &own)
{
    const QHostAddress plain = plainAddress(peer);
    if (plain.isLoopback())
        return QHostAddress(QHostAddress::LocalHost);
    for (const QHostAddress &a : own)
        if (plainAddress(a) == plain)
            return QHostAddress(QHostAddress::LocalHost);
    return plain;
}

QHostAddress XmlRpcServer::hostOf(const QHostAddress &peer)
{
    // The machine's addresses change rarely; reading them for every connection of a flood
    // would cost more than the flood.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!peer.isLoopback() && (m_ownAddressesAt == 0 || now - m_ownAddressesAt > 60000)) {
        m_ownAddresses = QNetworkInterface::allAddresses();
        m_ownAddressesAt = now;
    }
    return hostOf(peer, m_ownAddresses);
}

// When a host holds its share, or every slot is taken, the oldest connection that has not yet
// sent its whole request makes room: of the host itself, or of anybody; one that has sent
// nothing at all goes first. A real client sends its request right away, so such a one is
// the likeliest to be an idle hold; with none the newcomer is refused.
bool XmlRpcServer::makeRoomFor(const QHostAddress &host)
{
    int own = 0;
    for (const Connection *c : std::as_const(m_connections))
        if (c->host == host)
            ++own;
    const bool hostFull = own >= m_limits.maxConnectionsPerHost;
    if (!hostFull && m_connections.size() < m_limits.maxConnections)
        return true;
    QTcpSocket *oldest = nullptr;
    quint64 serial = 0;
    bool oldestSending = false;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        const Connection *c = it.value();
        if (c->answered || (hostFull && c->host != host))
            continue;
        const bool sending = c->sending || bytesWaiting(it.key());
        // Ordered by (sent something, serial): idle ones before those under way.
        const bool better = !oldest || (!sending && oldestSending)
            || (sending == oldestSending && c->serial < serial);
        if (better) {
            oldest = it.key();
            serial = c->serial;
            oldestSending = sending;
        }
    }
    if (!oldest)
        return false;
    closeConnection(oldest);
    return true;
}

void XmlRpcServer::readConnection(QTcpSocket *socket)
{
    using State = xmlrpc::HttpMessageReader::State;
    // Looked up on every pass: answering may end the connection.
    while (Connection *c = m_connections.value(socket)) {
        if (c->answered) {
            socket->readAll(); // nothing after the one request is read
            return;
        }
        const QByteArray piece = socket->read(64 * 1024);
        if (piece.isEmpty())
            return;
        c->sending = true;
        const State st = c->reader.feed(piece);
        if (st != State::Head)
            c->headDeadline->stop();
        if (st == State::Failed) {
            respond(socket, c->reader.errorStatus(), "text/plain", c->reader.errorText().toUtf8());
        } else if (st == State::Complete) {
            if (c->reader.method() != "POST")
                respond(socket, 405, "text/plain", "only POST is served");
            else
                respond(socket, 200, "text/xml", answer(c->reader.body(), c->peer));
        }
    }
}

void XmlRpcServer::respond(
    QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body)
{
    Connection *c = m_connections.value(socket);
    if (!c || c->answered)
        return;
    c->answered = true;
    static const QHash<int, QByteArray> reasons = { { 200, "OK" }, { 400, "Bad Request" },
        { 405, "Method Not Allowed" }, { 411, "Length Required" }, { 413, "Content Too Large" },
        { 431, "Request Header Fields Too Large" }, { 501, "Not Implemented" } };
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' '
        + reasons.value(status, "Error") + "\r\nServer: DomoviaNX\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n";
    if (status == 405)
        head += "Allow: POST\r\n";
    socket->write(head + "\r\n" + body);
    socket->disconnectFromHost();
}

void XmlRpcServer::closeConnection(QTcpSocket *socket)
{
    Connection *c = m_connections.take(socket);
    if (!c)
        return;
    delete c;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

QByteArray XmlRpcServer::answer(QByteArrayView requestBody, const QHostAddress &sender) const
{
    xmlrpc::Request request;
    QString error;
    if (!xmlrpc::parseRequest(requestBody, request, error))
        return xmlrpc::writeFault(
            xmlrpc::ParseError, QStringLiteral("malformed request: ") + error);
    const xmlrpc::Response r = m_handler(request, sender);
    return r.isFault ? xmlrpc::writeFault(r.faultCode, r.faultString)
                     : xmlrpc::writeResponse(r.value);
}
