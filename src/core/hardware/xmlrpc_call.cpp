/*
 * Sends one XML-RPC call over a fresh TCP connection and turns whatever becomes of it into a
 * CallResult. httpRequest builds the whole POST before connecting. call then waits in a local
 * event loop while socket signals feed the answer, piece by piece, into an HttpMessageReader, and
 * a single-shot timer bounds the wait. AsyncCall does the same without a loop and lives as a child
 * of a caller's context object. Both paths stop the timer, drop their socket connections and abort
 * the socket, then hand the reader, the timeout flag and any socket error text to outcome, which
 * chooses the status.
 */
#include "core/hardware/xmlrpc_call.h"

#include "core/hardware/http_message_reader.h"
#include "core/hardware/xmlrpc_codec.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace xmlrpc {

namespace {

// The body is written first so that Content-Length carries its byte count; Connection: close lets
// the server end its answer by closing.
QByteArray httpRequest(
    const QString &host, int port, const QString &method, const QVariantList &params)
{
    const QByteArray body = writeRequest(method, params);
    QString hostHeader = host.trimmed();
    // An IPv6 literal needs brackets in the Host header so its colons are not read as the port
    // separator, e.g. "::1" with port 2001 gives "[::1]:2001".
    if (QHostAddress(hostHeader).protocol() == QAbstractSocket::IPv6Protocol)
        hostHeader = u'[' + hostHeader + u']';
    QByteArray request = "POST /RPC2 HTTP/1.1\r\nHost: " + hostHeader.toUtf8() + ':'
        + QByteArray::number(port)
        + "\r\nUser-Agent: DomoviaNX\r\nContent-Type: text/xml\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    request += body;
    return request;
}

// The status keeps its default, NoAnswer.
CallResult invalidAddress(const QString &host, int port)
{
    CallResult result;
    result.error = QStringLiteral("invalid address %1:%2").arg(host).arg(port);
    return result;
}

// A host of only spaces is refused, and the port range matches the later quint16 cast, so 0 or
// 70000 never wrap to another port.
bool validAddress(const QString &host, int port)
{
    return !host.trimmed().isEmpty() && port >= 1 && port <= 65535;
}

// What became of a call once its connection is over.
CallResult outcome(const HttpMessageReader &reader, bool timedOut, const QString &socketError,
    const QString &host, int port, int timeoutMs)
{
    CallResult result;
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    // Checks run in this order. 413 from the reader means the answer outgrew maxAnswerBytes, which
    // counts as BadAnswer; any other reader failure counts as NoAnswer.
    if (reader.state() == HttpMessageReader::State::Failed) {
        result.status = reader.errorStatus() == 413 ? CallResult::Status::BadAnswer
                                                    : CallResult::Status::NoAnswer;
        result.error = QStringLiteral("%1 from %2").arg(reader.errorText(), where);
        return result;
    }
    // An unfinished message is a timeout only if the timer fired; otherwise the socket's error
    // text is used, or "closed" when there was none.
    if (reader.state() != HttpMessageReader::State::Complete) {
        if (timedOut) {
            result.status = CallResult::Status::Timeout;
            result.error
                = QStringLiteral("no answer from %1 within %2 ms").arg(where).arg(timeoutMs);
        } else {
            result.error
                = QStringLiteral("no connection to %1 (%2)")
                      .arg(where, socketError.isEmpty() ? QStringLiteral("closed") : socketError);
        }
        return result;
    }
    // Any status other than 200 is NoAnswer, even when its body holds a fault.
    if (reader.status() != 200) {
        result.error = QStringLiteral("HTTP status %1 from %2").arg(reader.status()).arg(where);
        return result;
    }
    // header() is empty when the header is absent; a compressed body is never decoded, so it is
    // refused before parsing.
    const QByteArray encoding = reader.header("Content-Encoding").toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        result.status = CallResult::Status::BadAnswer;
        result.error = QStringLiteral("unsupported Content-Encoding from %1").arg(where);
        return result;
    }
    Response response;
    QString error;
    if (!parseResponse(reader.body(), response, error)) {
        result.status = CallResult::Status::BadAnswer;
        result.error = QStringLiteral("malformed answer from %1: %2").arg(where, error);
        return result;
    }
    if (response.isFault) {
        result.status = CallResult::Status::Fault;
        result.faultCode = response.faultCode;
        result.faultString = response.faultString;
        // Only the first 200 characters of the server's fault text go into the error, so a long
        // fault cannot bloat it.
        result.error = QStringLiteral("fault %1 from %2: %3")
                           .arg(response.faultCode)
                           .arg(where, response.faultString.left(200));
        return result;
    }
    result.status = CallResult::Status::Ok;
    result.value = response.value;
    return result;
}

} // namespace

CallResult call(const QString &host, int port, const QString &method, const QVariantList &params,
    int timeoutMs, qint64 maxAnswerBytes,
    const std::function<void(const QHostAddress &)> &onConnected)
{
    if (!validAddress(host, port))
        return invalidAddress(host, port);
    const QByteArray request = httpRequest(host, port, method, params);

    QTcpSocket socket;
    socket.setReadBufferSize(64 * 1024); // the reader sees every piece before more is taken in
    HttpMessageReader reader(HttpMessageReader::Kind::Response, maxAnswerBytes);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool over = false, timedOut = false;
    QString socketError;
    // over records an end that happens before loop.exec is entered, e.g. an error raised during
    // connectToHost; quit() before exec() would not stop a loop that has not started yet.
    const auto stop = [&] {
        over = true;
        loop.quit();
    };
    // Drains the socket only while the reader still wants bytes; anything after a complete or
    // failed message stays unread.
    const auto take = [&] {
        while (reader.state() == HttpMessageReader::State::Head
            || reader.state() == HttpMessageReader::State::Body) {
            const QByteArray piece = socket.read(64 * 1024);
            if (piece.isEmpty())
                break;
            reader.feed(piece);
        }
    };
    // onConnected runs before the request is written, so a callback from the peer that arrives
    // before its answer can already be matched to it.
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        if (onConnected)
            onConnected(socket.peerAddress());
        socket.write(request);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        take();
        if (reader.state() == HttpMessageReader::State::Complete
            || reader.state() == HttpMessageReader::State::Failed)
            stop();
    });
    // A close may leave bytes unread: they are taken first, and finish() then completes a response
    // that had no length, or fails it.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        take();
        reader.finish();
        stop();
    });
    QObject::connect(
        &socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
            // A remote close is handled like a disconnect; any other error keeps its text for
            // outcome.
            if (e == QAbstractSocket::RemoteHostClosedError) {
                take();
                reader.finish();
            } else {
                socketError = socket.errorString();
            }
            stop();
        });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        stop();
    });
    // A zero or negative timeout still gets a 1 ms deadline. The deadline starts before
    // connecting, so it covers connection time too.
    deadline.start(qMax(1, timeoutMs));
    socket.connectToHost(host.trimmed(), quint16(port));
    // If the call ended while connectToHost ran, there is nothing to wait for.
    if (!over)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // Dropping the handlers first means the signals abort may emit cannot touch the reader or the
    // loop again.
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    socket.abort();

    return outcome(reader, timedOut, socketError, host, port, timeoutMs);
}

namespace {

// One call in flight without a waiting loop; it deletes itself when over, and goes quietly
// with its context.
class AsyncCall : public QObject
{
public:
    // The context is the parent: deleting it deletes this call and its socket, and done never
    // runs.
    AsyncCall(const QString &host, int port, QByteArray request, int timeoutMs,
        qint64 maxAnswerBytes, QObject *context, std::function<void(const CallResult &)> done)
        : QObject(context)
        , m_host(host)
        , m_port(port)
        , m_request(std::move(request))
        , m_timeoutMs(qMax(1, timeoutMs))
        , m_reader(HttpMessageReader::Kind::Response, maxAnswerBytes)
        , m_done(std::move(done))
    {
        m_socket.setReadBufferSize(64 * 1024);
        connect(&m_socket, &QTcpSocket::connected, this, [this] { m_socket.write(m_request); });
        // As in call: drain, then end once the reader is complete or failed.
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            take();
            if (m_reader.state() == HttpMessageReader::State::Complete
                || m_reader.state() == HttpMessageReader::State::Failed)
                finish();
        });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            take();
            m_reader.finish();
            finish();
        });
        connect(
            &m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
                if (e == QAbstractSocket::RemoteHostClosedError) {
                    take();
                    m_reader.finish();
                } else {
                    m_socketError = m_socket.errorString();
                }
                finish();
            });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            finish();
        });
        // Like call's deadline, this one counts from now and includes the time taken to connect.
        m_deadline.start(m_timeoutMs);
        // From the event loop, so that no answer (or failure) can come before the caller has
        // returned.
        QTimer::singleShot(
            0, this, [this] { m_socket.connectToHost(m_host.trimmed(), quint16(m_port)); });
    }

private:
    void take()
    {
        while (m_reader.state() == HttpMessageReader::State::Head
            || m_reader.state() == HttpMessageReader::State::Body) {
            const QByteArray piece = m_socket.read(64 * 1024);
            if (piece.isEmpty())
                break;
            m_reader.feed(piece);
        }
    }

    void finish()
    {
        // Several signals can end a call, e.g. an error followed by a disconnect; done runs only
        // for the first of them.
        if (m_over)
            return;
        m_over = true;
        m_deadline.stop();
        // Handlers are dropped before abort so its signals cannot re-enter take or finish.
        disconnect(&m_socket, nullptr, this, nullptr);
        m_socket.abort();
        const CallResult result
            = outcome(m_reader, m_timedOut, m_socketError, m_host, m_port, m_timeoutMs);
        // The caller may start its next call from done; this one is gone by then.
        deleteLater();
        m_done(result);
    }

    QString m_host;
    int m_port;
    QByteArray m_request;
    int m_timeoutMs;
    QTcpSocket m_socket;
    HttpMessageReader m_reader;
    QTimer m_deadline;
    std::function<void(const CallResult &)> m_done;
    QString m_socketError;
    bool m_timedOut = false;
    bool m_over = false;
};

} // namespace

// Same contract as call, but done runs later from the event loop, in the thread of context, and is
// never called before callAsync returns.
void callAsync(const QString &host, int port, const QString &method, const QVariantList &params,
    int timeoutMs, qint64 maxAnswerBytes, QObject *context,
    std::function<void(const CallResult &)> done)
{
    if (!validAddress(host, port)) {
        // An invalid address is reported through a queued call, so even this failure arrives after
        // callAsync has returned, as AsyncCall's deferred connect guarantees for all other
        // outcomes.
        QMetaObject::invokeMethod(
            context, [host, port, done] { done(invalidAddress(host, port)); },
            Qt::QueuedConnection);
        return;
    }
    // The pointer is not kept: the object belongs to context and deletes itself when finished.
    new AsyncCall(host, port, httpRequest(host, port, method, params), timeoutMs, maxAnswerBytes,
        context, std::move(done));
}

} // namespace xmlrpc
