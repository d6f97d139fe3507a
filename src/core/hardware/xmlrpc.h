#pragma once
// XML-RPC over HTTP, as BidCoS services speak it and as our engine and bridges answer it:
// the message codec, an incremental HTTP message reader and a blocking client call that keeps
// the event loop running. Everything read here comes from the network and is treated as
// hostile: sizes, nesting and counts are bounded, and every failure ends in an error text.
//
// Values are QVariants: bool, int, qlonglong (i8), double, QString, QDateTime (UTC),
// QByteArray (base64), QVariantList (array), QVariantMap (struct), null QVariant (nil).

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <QVariant>

#include <functional>

namespace xmlrpc {

/// Deepest nesting of values (a top-level parameter is depth 1).
constexpr int kMaxDepth = 32;
/// Most values in one message.
constexpr qsizetype kMaxValues = 1'000'000;

/// Fault codes of the interoperability conventions for XML-RPC servers.
enum FaultCode {
    ParseError = -32700,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
};

struct Request
{
    QString method;
    QVariantList params;
};

struct Response
{
    bool isFault = false;
    int faultCode = 0;
    QString faultString;
    QVariant value; // the one result when not a fault
};

/// Reads a methodCall. False with an error text for anything that is not a well-formed call
/// within the bounds (document type declarations are refused).
bool parseRequest(QByteArrayView xml, Request &out, QString &error);
/// Reads a methodResponse (one result or a fault).
bool parseResponse(QByteArrayView xml, Response &out, QString &error);

QByteArray writeRequest(const QString &method, const QVariantList &params);
QByteArray writeResponse(const QVariant &value);
QByteArray writeFault(int code, const QString &text);

/// One HTTP/1.x message read piece by piece from a socket. Bytes after a complete message are
/// ignored; a failure names the HTTP status that fits it (400, 405, 411, 413, 431, 501).
class HttpMessageReader
{
public:
    enum class Kind { Request, Response };
    enum class State { Head, Body, Complete, Failed };

    static constexpr qsizetype kMaxHeadBytes = 16 * 1024;
    static constexpr int kMaxHeaderLines = 100;

    HttpMessageReader(Kind kind, qint64 maxBodyBytes);

    State feed(QByteArrayView bytes);
    /// The peer closed the connection: a response without a length ends here, anything
    /// unfinished fails.
    State finish();

    State state() const { return m_state; }
    int errorStatus() const { return m_errorStatus; }
    const QString &errorText() const { return m_errorText; }

    const QByteArray &method() const { return m_method; }
    const QByteArray &target() const { return m_target; }
    int status() const { return m_status; }
    /// Value of the first header of that name (case-insensitive), empty when absent.
    QByteArray header(QByteArrayView name) const;
    const QByteArray &body() const { return m_body; }

private:
    enum class BodyMode { None, Length, Chunked, UntilClose };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    State fail(int status, const QString &text);
    bool parseHead(QByteArrayView head);
    void feedBody(QByteArrayView bytes);
    void feedChunked(QByteArrayView bytes);
    bool appendBody(QByteArrayView bytes);

    Kind m_kind;
    qint64 m_maxBody;
    State m_state = State::Head;
    int m_errorStatus = 0;
    QString m_errorText;

    QByteArray m_head;
    QByteArray m_method, m_target;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;

    BodyMode m_bodyMode = BodyMode::None;
    qint64 m_remaining = 0;
    ChunkStep m_chunkStep = ChunkStep::Size;
    QByteArray m_line;
    QByteArray m_body;
};

struct CallResult
{
    enum class Status {
        Ok,
        Fault, // the server answered with a fault
        NoAnswer, // no connection, connection lost, HTTP error status
        Timeout, // no complete answer in time
        BadAnswer, // an answer that is no XML-RPC response, or too large
    };
    Status status = Status::NoAnswer;
    QVariant value;
    int faultCode = 0;
    QString error; // English; empty when Ok

    bool ok() const { return status == Status::Ok; }
};

/// Calls method on host:port and waits for the answer at most timeoutMs, running a local event
/// loop that excludes user input: windows repaint, timers and sockets (our own callback
/// server included) go on, clicks wait until the call is over. Calls may nest. onConnected
/// learns the peer's address before the request goes out: the peer may call back before it
/// answers.
CallResult call(const QString &host, int port, const QString &method, const QVariantList &params,
    int timeoutMs, qint64 maxAnswerBytes,
    const std::function<void(const QHostAddress &)> &onConnected = {});

} // namespace xmlrpc
