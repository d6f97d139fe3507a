#include "core/hardware/xmlrpc_call.h"

#include "core/hardware/http_message_reader.h"
#include "core/hardware/xmlrpc_codec.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace xmlrpc {

CallResult call(const QString &host, int port, const QString &method, const QVariantList &params,
    int timeoutMs, qint64 maxAnswerBytes,
    const std::function<void(const QHostAddress &)> &onConnected)
{
    CallResult result;
    if (host.trimmed().isEmpty() || port < 1 || port > 65535) {
        result.error = QStringLiteral("invalid address %1:%2").arg(host).arg(port);
        return result;
    }
    const QByteArray body = writeRequest(method, params);
    QString hostHeader = host.trimmed();
    if (QHostAddress(hostHeader).protocol() == QAbstractSocket::IPv6Protocol)
        hostHeader = u'[' + hostHeader + u']';
    QByteArray request = "POST /RPC2 HTTP/1.1\r\nHost: " + hostHeader.toUtf8() + ':'
        + QByteArray::number(port)
        + "\r\nUser-Agent: DomoviaNX\r\nContent-Type: text/xml\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    request += body;

    QTcpSocket socket;
    socket.setReadBufferSize(64 * 1024); // the reader sees every piece before more is taken in
    HttpMessageReader reader(HttpMessageReader::Kind::Response, maxAnswerBytes);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool over = false, timedOut = false;
    QString socketError;
    const auto stop = [&] {
        over = true;
        loop.quit();
    };
    const auto take = [&] {
        while (reader.state() == HttpMessageReader::State::Head
            || reader.state() == HttpMessageReader::State::Body) {
            const QByteArray piece = socket.read(64 * 1024);
            if (piece.isEmpty())
                break;
            reader.feed(piece);
        }
    };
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
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        take();
        reader.finish();
        stop();
    });
    QObject::connect(
        &socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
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
    deadline.start(qMax(1, timeoutMs));
    socket.connectToHost(host.trimmed(), quint16(port));
    if (!over)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    QObject::disconnect(&socket, nullptr, &loop, nullptr);
    socket.abort();

    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    if (reader.state() == HttpMessageReader::State::Failed) {
        result.status = reader.errorStatus() == 413 ? CallResult::Status::BadAnswer
                                                    : CallResult::Status::NoAnswer;
        result.error = QStringLiteral("%1 from %2").arg(reader.errorText(), where);
        return result;
    }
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
    if (reader.status() != 200) {
        result.error = QStringLiteral("HTTP status %1 from %2").arg(reader.status()).arg(where);
        return result;
    }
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
        result.error = QStringLiteral("fault %1 from %2: %3")
                           .arg(response.faultCode)
                           .arg(where, response.faultString.left(200));
        return result;
    }
    result.status = CallResult::Status::Ok;
    result.value = response.value;
    return result;
}

} // namespace xmlrpc
