#pragma once
// An XML-RPC server over HTTP/1.1 on one address: the workstation's callback server, the
// execution engine and the bridges serve their methods with it. It owns the connections and
// the HTTP side; the handler answers each call. One request per connection, sizes,
// connections and time bounded, since every byte comes from the network; the bounds hold per
// host, so that one host cannot starve another. Not thread-safe: use it from the thread that
// created it.

#include "core/hardware/xmlrpc_codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

class XmlRpcServer : public QObject
{
    Q_OBJECT

public:
    /// Answers one well-formed call; sender is the address it came from. A fault is a
    /// response with isFault set.
    using Handler = std::function<xmlrpc::Response(
        const xmlrpc::Request &request, const QHostAddress &sender)>;

    /// Whether a connection from this address is served at all; a refused one is closed at
    /// once, before a byte is read.
    using HostFilter = std::function<bool(const QHostAddress &peer)>;

    // Every byte, slot and second here is spent on behalf of whoever connects, so each bound
    // keeps one host from taking what the others need.
    struct Limits
    {
        qint64 maxRequestBytes = 8 * 1024 * 1024; // newDevices of a large installation
        int maxConnections = 16;
        // A service calls back one request at a time, with a few in flight at most (init's
        // own callbacks, events); four per host leaves that room and a quarter of the slots
        // for every other host.
        int maxConnectionsPerHost = 4;
        // Real clients send the whole head right after connecting; an idle or trickling
        // connection is cut long before the request deadline.
        int headTimeoutMs = 2000;
        int requestTimeoutMs = 10000; // to send the request and take the answer
    };

    explicit XmlRpcServer(Handler handler, QObject *parent = nullptr);
    XmlRpcServer(Handler handler, Limits limits, QObject *parent = nullptr);
    ~XmlRpcServer() override;

    /// Listens on address:port (0: a free port). A null or wildcard address is refused: the
    /// server serves one address, never all of them. False with errorString() on failure.
    bool listen(const QHostAddress &address, quint16 port);
    /// Stops listening and ends every open connection.
    void close();
    bool isListening() const { return m_tcp.isListening(); }
    QHostAddress address() const { return m_tcp.serverAddress(); }
    quint16 port() const { return m_tcp.serverPort(); }
    const QString &errorString() const { return m_error; }
    /// Without a filter every host is served.
    void setHostFilter(HostFilter filter) { m_hostFilter = std::move(filter); }

    /// The host a connection counts for: every loopback address and every address of this
    /// machine are one host, so local processes binding 127.x.y.z cannot take a share each.
    /// own: the addresses of this machine.
    static QHostAddress hostOf(const QHostAddress &peer, const QList<QHostAddress> &own);

    /// The response body to one request body: the handler's answer, or a fault -32700 for a
    /// request that is no well-formed call.
    QByteArray answer(QByteArrayView requestBody, const QHostAddress &sender) const;

private:
    struct Connection;

    void acceptConnections();
    bool makeRoomFor(const QHostAddress &host);
    QHostAddress hostOf(const QHostAddress &peer);
    void readConnection(QTcpSocket *socket);
    void closeConnection(QTcpSocket *socket);
    void respond(
        QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body);

    Handler m_handler;
    Limits m_limits;
    HostFilter m_hostFilter;
    quint64 m_accepted = 0; // connections accepted so far: their order of arrival
    QList<QHostAddress> m_ownAddresses;
    qint64 m_ownAddressesAt = 0; // ms since the epoch when they were read
    QTcpServer m_tcp;
    QHash<QTcpSocket *, Connection *> m_connections;
    QString m_error;
};
