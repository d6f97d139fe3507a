#pragma once
// The XML-RPC message codec, as BidCoS services speak it and as our engine and bridges answer
// it. Everything read here comes from the network and is treated as hostile: sizes, nesting
// and counts are bounded, and every failure ends in an error text.
//
// Values are QVariants: bool, int, qlonglong (i8), double, QString, QDateTime (UTC),
// QByteArray (base64), QVariantList (array), QVariantMap (struct), null QVariant (nil).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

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

/// A fault answer with its code and text.
inline Response faultResponse(int code, const QString &text)
{
    Response r;
    r.isFault = true;
    r.faultCode = code;
    r.faultString = text;
    return r;
}

/// Reads a methodCall. False with an error text for anything that is not a well-formed call
/// within the bounds (document type declarations are refused).
bool parseRequest(QByteArrayView xml, Request &out, QString &error);
/// Reads a methodResponse (one result or a fault).
bool parseResponse(QByteArrayView xml, Response &out, QString &error);

QByteArray writeRequest(const QString &method, const QVariantList &params);
QByteArray writeResponse(const QVariant &value);
QByteArray writeFault(int code, const QString &text);

} // namespace xmlrpc
