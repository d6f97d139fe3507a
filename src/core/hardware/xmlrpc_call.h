#pragma once
// One blocking XML-RPC call over HTTP that keeps the event loop running.

#include <QHostAddress>
#include <QString>
#include <QVariant>

#include <functional>

class QObject;

namespace xmlrpc {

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
    QString faultString; // the server's own text of a fault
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

/// The same call without waiting: done gets the result from the event loop, never before
/// callAsync returns, and never once context is gone (the call ends with it).
void callAsync(const QString &host, int port, const QString &method, const QVariantList &params,
    int timeoutMs, qint64 maxAnswerBytes, QObject *context,
    std::function<void(const CallResult &)> done);

} // namespace xmlrpc
