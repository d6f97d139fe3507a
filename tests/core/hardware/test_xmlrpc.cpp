/*
 * Tests the XML-RPC pieces in layers: the codec that parses and writes requests, responses and
 * faults, the incremental HTTP message reader, and the server with its handler, host filter and
 * connection limits. Codec tests build documents with call, oneValue and nested, then check the
 * parsed values or the refusal. Reader tests feed bytes in pieces and inspect state, body and
 * error status. Server tests listen on loopback and reach the server through xmlrpc::call and
 * through raw sockets bound to other 127.x addresses, so one machine can act as several peers. The
 * timing tests depend on the Limits fields for connection counts and the head time-out.
 */
#include "core/hardware/http_message_reader.h"
#include "core/hardware/xmlrpc_call.h"
#include "core/hardware/xmlrpc_codec.h"
#include "core/hardware/xmlrpc_server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>

using namespace xmlrpc;

namespace {

// Every request built here names method m, which readsEveryValueType checks after parsing.
QByteArray call(const QByteArray &params)
{
    return "<?xml version=\"1.0\"?><methodCall><methodName>m</methodName><params>" + params
        + "</params></methodCall>";
}

QByteArray oneValue(const QByteArray &value)
{
    return call("<param><value>" + value + "</value></param>");
}

// depth 1 is the bare int, and each further level wraps it in one array, so nested(3) is an int
// inside two arrays.
QByteArray nested(int depth)
{
    QByteArray v = "<int>1</int>";
    for (int i = 1; i < depth; ++i)
        v = "<array><data><value>" + v + "</value></data></array>";
    return oneValue(v);
}

// Returns the called method name as the result, so a ping call answers "ping". The sender is
// ignored.
Response echoMethod(const Request &r, const QHostAddress &)
{
    Response answer;
    answer.value = r.method;
    return answer;
}

// A connection from one of the loopback addresses; it sends only what the test writes.
QTcpSocket *connectFrom(QObject *owner, const char *from, quint16 port)
{
    // Binding to a chosen loopback address before connecting makes the server see that address as
    // the peer, and port 0 lets the system pick the local port. A failed bind only warns. The
    // socket is a child of owner and is deleted with it.
    auto *s = new QTcpSocket(owner);
    if (!s->bind(QHostAddress(QString::fromLatin1(from)), 0))
        qWarning("cannot bind %s", from);
    s->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    return s;
}

bool isOpen(const QTcpSocket *s)
{
    return s->state() == QAbstractSocket::ConnectedState;
}

// Pings the server on loopback, passing 5000 and 1 << 20 as the other calls in this file do.
CallResult callServer(const XmlRpcServer &server)
{
    return xmlrpc::call(
        QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("ping"), {}, 5000, 1 << 20);
}

} // namespace

class TestXmlRpc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is the content of one value element. An untyped value stays a string with its
    // blanks, while the int row is trimmed to -42. Other rows show i8 giving qlonglong, a dateTime
    // without a zone read as UTC, base64 skipping line breaks, nil giving an invalid QVariant, and
    // comments and blanks ignored between array tags.
    void readsEveryValueType_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("untyped string keeps blanks")
            << QByteArray(" a b ") << QVariant(QStringLiteral(" a b "));
        QTest::newRow("string with entities")
            << QByteArray("<string>&lt;x&gt; &amp; &#228;</string>")
            << QVariant(QStringLiteral("<x> & ä"));
        QTest::newRow("int") << QByteArray("<int> -42 </int>") << QVariant(-42);
        QTest::newRow("i4 max") << QByteArray("<i4>2147483647</i4>") << QVariant(2147483647);
        QTest::newRow("i8") << QByteArray("<i8>-9000000000</i8>")
                            << QVariant(qlonglong(-9000000000LL));
        QTest::newRow("boolean") << QByteArray("<boolean>1</boolean>") << QVariant(true);
        QTest::newRow("double") << QByteArray("<double>-21.5e1</double>") << QVariant(-215.0);
        QTest::newRow("dateTime") << QByteArray(
            "<dateTime.iso8601>20240131T23:59:58</dateTime.iso8601>")
                                  << QVariant(
                                         QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58), Qt::UTC));
        QTest::newRow("base64 with line breaks")
            << QByteArray("<base64>aGVs\nbG8=</base64>") << QVariant(QByteArray("hello"));
        QTest::newRow("nil") << QByteArray("<nil/>") << QVariant();
        QTest::newRow("array with blanks and comments")
            << QByteArray("\n <array><!-- c "
                          "--><data>\n<value><int>1</int></value><value>x</value></data></array>\n")
            << QVariant(QVariantList { 1, QStringLiteral("x") });
        QTest::newRow("struct") << QByteArray(
            "<struct><member><name>A</name><value><int>1</int></value></member>"
            "<member><value>v</value><name>B</name></member></struct>")
                                << QVariant(QVariantMap { { QStringLiteral("A"), 1 },
                                       { QStringLiteral("B"), QStringLiteral("v") } });
    }
    void readsEveryValueType()
    {
        QFETCH(QByteArray, value);
        QFETCH(QVariant, expected);
        Request r;
        QString error;
        QVERIFY2(parseRequest(oneValue(value), r, error), qPrintable(error));
        QCOMPARE(r.method, QStringLiteral("m"));
        QCOMPARE(r.params.size(), 1);
        // Type ids are compared first because QVariant equality can treat different numeric types
        // as equal, e.g. an i8 read back as int.
        QCOMPARE(r.params[0].typeId(), expected.typeId());
        QCOMPARE(r.params[0], expected);
    }

    // Every row must fail with an error text. The rows cover broken syntax, wrong structure,
    // values outside their type's range, nesting one level past kMaxDepth, DTD entity declarations
    // both internal and external, and a control character that XML 1.0 forbids.
    void refusesMalformedAndHostileMessages_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not xml") << QByteArray("hello");
        // Dropping the last 20 bytes cuts into the closing tags, so the document ends unfinished.
        QTest::newRow("truncated") << oneValue("<int>1</int>").chopped(20);
        QTest::newRow("wrong root") << QByteArray("<methodResponse/>");
        QTest::newRow("no method name") << QByteArray("<methodCall><params/></methodCall>");
        QTest::newRow("method name with blank")
            << QByteArray("<methodCall><methodName>a b</methodName></methodCall>");
        QTest::newRow("unknown type") << oneValue("<float>1</float>");
        QTest::newRow("int with letters") << oneValue("<int>12a</int>");
        // 2147483648 is one past the largest 32-bit int, so an int element must not widen to a
        // 64-bit value.
        QTest::newRow("int overflow") << oneValue("<int>2147483648</int>");
        QTest::newRow("boolean 2") << oneValue("<boolean>2</boolean>");
        QTest::newRow("double nan") << oneValue("<double>nan</double>");
        // 1e999 exceeds the double range and would read as infinity, so it is refused like nan.
        QTest::newRow("double inf by size") << oneValue("<double>1e999</double>");
        QTest::newRow("bad base64") << oneValue("<base64>!!!</base64>");
        QTest::newRow("bad date") << oneValue("<dateTime.iso8601>yesterday</dateTime.iso8601>");
        QTest::newRow("text beside type") << oneValue("x<int>1</int>");
        QTest::newRow("two types") << oneValue("<int>1</int><int>2</int>");
        QTest::newRow("member without name")
            << oneValue("<struct><member><value>1</value></member></struct>");
        QTest::newRow("array without data") << oneValue("<array><value>1</value></array>");
        QTest::newRow("second root") << oneValue("<int>1</int>") + "<methodCall/>";
        QTest::newRow("mismatched tags")
            << QByteArray("<methodCall><methodName>m</methodCall></methodName>");
        QTest::newRow("too deep") << nested(kMaxDepth + 1);
        QTest::newRow("entity bomb")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY "
                          "b \"&a;&a;&a;&a;&a;&a;\">]>"
                          "<methodCall><methodName>m</methodName><params><param><value>&b;</"
                          "value></param></params></methodCall>");
        QTest::newRow("external entity") << QByteArray(
            "<!DOCTYPE m [<!ENTITY x SYSTEM "
            "\"file:///etc/passwd\">]><methodCall><methodName>&x;</methodName></methodCall>");
        QTest::newRow("control character") << oneValue("<string>a\x01</string>");
    }
    void refusesMalformedAndHostileMessages()
    {
        QFETCH(QByteArray, xml);
        Request r;
        QString error;
        QVERIFY(!parseRequest(xml, r, error));
        QVERIFY(!error.isEmpty());
        // A refused message must not fill in the method name.
        QVERIFY(r.method.isEmpty());
    }

    // Exactly kMaxDepth levels are accepted. Unwrapping kMaxDepth-1 arrays through their first
    // element reaches the int 1.
    void nestingUpToTheLimitIsRead()
    {
        Request r;
        QString error;
        QVERIFY2(parseRequest(nested(kMaxDepth), r, error), qPrintable(error));
        QVariant v = r.params.value(0);
        for (int i = 1; i < kMaxDepth; ++i)
            v = v.toList().value(0);
        QCOMPARE(v, QVariant(1));
    }

    // A round trip through writeRequest and parseRequest must return each param unchanged: a
    // nested map and list, markup characters in a key, CR LF and tab, non-ASCII text including a
    // character outside the BMP, the 64-bit value 1 << 40, tiny and inexact doubles, bytes
    // including zero, a UTC date, a null variant and an empty string.
    void writtenMessagesReadBackUnchanged()
    {
        const QVariantMap inner { { QStringLiteral("ADDRESS"), QStringLiteral("ABC:1") },
            { QStringLiteral("CHILDREN"), QVariantList { QStringLiteral("x"), 3, false } },
            { QStringLiteral("<&>\"'"), QStringLiteral("Zeile 1\r\nZeile 2\tÄÖÜ € 𝄞") } };
        const QVariantList params { inner, qlonglong(1) << 40, 0.1, -1e-300,
            QByteArray("\x00\xff", 2), QDateTime(QDate(1999, 12, 31), QTime(1, 2, 3), Qt::UTC),
            QVariant(), QString() };
        Request r;
        QString error;
        QVERIFY2(parseRequest(writeRequest(QStringLiteral("system.multicall"), params), r, error),
            qPrintable(error));
        QCOMPARE(r.method, QStringLiteral("system.multicall"));
        QCOMPARE(r.params, params);

        // Characters XML cannot carry are replaced, never written raw.
        QVERIFY(parseRequest(writeRequest(QStringLiteral("m"),
                                 { QStringLiteral("a\x01\x1f"
                                                  "b") }),
            r, error));
        // Each of \x01 and \x1f becomes one U+FFFD, so the four input characters read back as a,
        // two replacement characters, then b.
        QCOMPARE(r.params[0].toString(), QStringLiteral("a\uFFFD\uFFFDb"));
    }

    // A plain result fills value with isFault false, and a fault fills isFault, faultCode and
    // faultString. Below, a faultCode given as a string and a params element with no param are
    // both refused.
    void responsesAndFaults()
    {
        Response resp;
        QString error;
        QVERIFY(parseResponse(writeResponse(QStringLiteral("ok")), resp, error));
        QVERIFY(!resp.isFault);
        QCOMPARE(resp.value, QVariant(QStringLiteral("ok")));

        QVERIFY(parseResponse(writeFault(-5, QStringLiteral("Unknown parameter")), resp, error));
        QVERIFY(resp.isFault);
        QCOMPARE(resp.faultCode, -5);
        QCOMPARE(resp.faultString, QStringLiteral("Unknown parameter"));

        // A fault must be a struct with an int code and a string.
        const QByteArray badFault
            = "<methodResponse><fault><value><struct><member><name>faultCode</name>"
              "<value><string>x</string></value></member></struct></value></fault></"
              "methodResponse>";
        QVERIFY(!parseResponse(badFault, resp, error));
        // Exactly one result.
        QVERIFY(!parseResponse("<methodResponse><params></params></methodResponse>", resp, error));
    }

    // kind picks request or response parsing, and body is what the reader must hand out once
    // complete. Bytes after the declared length are ignored ("REST"). Lines may end in bare LF.
    // Chunk extensions after ';', hex sizes (A = 10) and a trailer are handled, giving 3 + 10 = 13
    // body bytes.
    void httpReaderTakesMessagesInAnyPieces_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("request with length")
            << int(HttpMessageReader::Kind::Request)
            << QByteArray("POST /RPC2 HTTP/1.1\r\nHost: x\r\ncontent-length: 5\r\n\r\nhelloREST")
            << QByteArray("hello");
        QTest::newRow("bare LF lines")
            << int(HttpMessageReader::Kind::Request)
            << QByteArray("POST / HTTP/1.0\nContent-Length: 2\n\nab") << QByteArray("ab");
        QTest::newRow("chunked response")
            << int(HttpMessageReader::Kind::Response)
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: "
                          "chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\n")
            << QByteArray("abc0123456789");
        QTest::newRow("empty body")
            << int(HttpMessageReader::Kind::Response)
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n") << QByteArray();
    }
    void httpReaderTakesMessagesInAnyPieces()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, body);
        // Steps of 1, 7 and 1000 bytes split the message at every byte, at uneven points, and not
        // at all, so the result must not depend on where the pieces end. Each step uses a fresh
        // reader, and qMin clips the last piece to the bytes that remain.
        for (int step : { 1, 7, 1000 }) {
            HttpMessageReader reader(HttpMessageReader::Kind(kind), 1024);
            for (qsizetype i = 0; i < message.size(); i += step)
                reader.feed(
                    QByteArrayView(message).sliced(i, qMin<qsizetype>(step, message.size() - i)));
            QCOMPARE(int(reader.state()), int(HttpMessageReader::State::Complete));
            QCOMPARE(reader.body(), body);
        }
    }

    // With a 100-byte cap: a Content-Length of 101 or a chunk total of 0x40 + 0x40 = 128 gives
    // 413; a head of 20000 bytes without an end gives 431; a POST without a length gives 411; a
    // signed or repeated length, a non-hex chunk size, a non-HTTP start line or a folded header
    // gives 400; a transfer coding other than chunked gives 501.
    void httpReaderRefusesWithFittingStatus_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("status");
        const int req = int(HttpMessageReader::Kind::Request);
        const int resp = int(HttpMessageReader::Kind::Response);
        QTest::newRow("body over the cap")
            << req << QByteArray("POST / HTTP/1.1\r\nContent-Length: 101\r\n\r\n") << 413;
        QTest::newRow("chunks over the cap")
            << resp
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n")
                + QByteArray(64, 'a') + "\r\n40\r\n"
            << 413;
        QTest::newRow("endless head")
            << req << QByteArray("POST / HTTP/1.1\r\nX: ") + QByteArray(20000, 'x') << 431;
        QTest::newRow("post without length")
            << req << QByteArray("POST / HTTP/1.1\r\nHost: x\r\n\r\n") << 411;
        QTest::newRow("length with sign")
            << req << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << 400;
        QTest::newRow("two lengths")
            << req
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
            << 400;
        QTest::newRow("gzip transfer")
            << resp << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n") << 501;
        QTest::newRow("bad chunk size")
            << resp << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
            << 400;
        QTest::newRow("no http") << resp << QByteArray("\x16\x03\x01 hello\r\n\r\n") << 400;
        QTest::newRow("folded header")
            << req << QByteArray("POST / HTTP/1.1\r\nA: 1\r\n  2\r\n\r\n") << 400;
    }
    void httpReaderRefusesWithFittingStatus()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, message);
        QFETCH(int, status);
        HttpMessageReader reader(HttpMessageReader::Kind(kind), 100);
        reader.feed(message);
        QCOMPARE(int(reader.state()), int(HttpMessageReader::State::Failed));
        QCOMPARE(reader.errorStatus(), status);
        // A failed reader hands out no body, even when part of one had arrived.
        QVERIFY(reader.body().isEmpty());
    }

    // A response with neither a length nor chunking runs until the connection closes. The reader
    // stays in Body, and finish() completes it with what arrived. With Content-Length 10 but only
    // 4 bytes received, finish() fails instead.
    void responseWithoutLengthEndsWithTheConnection()
    {
        HttpMessageReader reader(HttpMessageReader::Kind::Response, 100);
        reader.feed("HTTP/1.0 200 OK\r\n\r\npart");
        QCOMPARE(int(reader.state()), int(HttpMessageReader::State::Body));
        QCOMPARE(int(reader.finish()), int(HttpMessageReader::State::Complete));
        QCOMPARE(reader.body(), QByteArray("part"));

        HttpMessageReader cut(HttpMessageReader::Kind::Response, 100);
        cut.feed("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\npart");
        QCOMPARE(int(cut.finish()), int(HttpMessageReader::State::Failed));
    }

    // The server class as the engine and the bridges use it: the handler answers the calls,
    // with the sender's address; requests that are no call never reach it.
    void serverAnswersThroughItsHandler()
    {
        QList<QHostAddress> senders;
        XmlRpcServer server([&](const Request &r, const QHostAddress &sender) {
            senders << sender;
            Response answer;
            // Only the runloop call with the single param 10 succeeds. Anything else, such as the
            // second call below with 11, becomes an InvalidParams fault.
            if (r.method == u"domovia.runloop" && r.params == QVariantList { 10 }) {
                answer.value = QStringLiteral("Runloop 1.0");
            } else {
                answer.isFault = true;
                answer.faultCode = InvalidParams;
                answer.faultString = QStringLiteral("unknown command");
            }
            return answer;
        });
        // Wildcard IPv4, wildcard IPv6 and null addresses are refused and leave the server not
        // listening. Listening on loopback with port 0 then picks a free port, which port()
        // reports.
        QVERIFY(!server.listen(QHostAddress(QHostAddress::AnyIPv4), 0));
        QVERIFY(!server.listen(QHostAddress(QHostAddress::AnyIPv6), 0));
        QVERIFY(!server.listen(QHostAddress(), 0));
        QVERIFY(!server.isListening());
        QVERIFY2(server.listen(QHostAddress(QHostAddress::LocalHost), 0),
            qPrintable(server.errorString()));

        const CallResult ok = xmlrpc::call(QStringLiteral("127.0.0.1"), server.port(),
            QStringLiteral("domovia.runloop"), { 10 }, 5000, 1 << 20);
        QVERIFY2(ok.ok(), qPrintable(ok.error));
        QCOMPARE(ok.value.toString(), QStringLiteral("Runloop 1.0"));
        const CallResult fault = xmlrpc::call(QStringLiteral("127.0.0.1"), server.port(),
            QStringLiteral("domovia.runloop"), { 11 }, 5000, 1 << 20);
        QCOMPARE(fault.status, CallResult::Status::Fault);
        QCOMPARE(fault.faultCode, int(InvalidParams));
        // Both calls reached the handler, each with loopback as the sender.
        QCOMPARE(senders, QList<QHostAddress>(2, QHostAddress(QHostAddress::LocalHost)));

        Response malformed;
        QString error;
        // answer turns raw bytes into a response without any socket. A malformed body yields a
        // ParseError fault and never reaches the handler, as the unchanged count of 2 shows.
        QVERIFY(parseResponse(server.answer("<methodCall>", QHostAddress()), malformed, error));
        QVERIFY(malformed.isFault);
        QCOMPARE(malformed.faultCode, int(ParseError));
        QCOMPARE(senders.size(), 2);

        server.close();
        QVERIFY(!server.isListening());
    }

    // The refused peer on the second loopback address must be dropped in under a second, well
    // before the 5000 ms head time-out, so a refusal does not wait for a request.
    void serverClosesConnectionsOfRefusedHostsAtOnce()
    {
        XmlRpcServer::Limits limits;
        limits.headTimeoutMs = 5000;
        XmlRpcServer server(echoMethod, limits);
        QList<QHostAddress> asked;
        server.setHostFilter([&asked](const QHostAddress &peer) {
            asked << peer;
            return peer == QHostAddress(QHostAddress::LocalHost);
        });
        QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost), 0));

        QObject owner;
        QElapsedTimer clock;
        clock.start();
        QTcpSocket *foreign = connectFrom(&owner, "127.0.0.2", server.port());
        QTRY_COMPARE_WITH_TIMEOUT(foreign->state(), QAbstractSocket::UnconnectedState, 3000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));

        // The filter is asked once per connection, in order: first the refused peer, then the
        // accepted ping client.
        const CallResult ok = callServer(server);
        QVERIFY2(ok.ok(), qPrintable(ok.error));
        QCOMPARE(asked,
            (QList<QHostAddress> { QHostAddress(QStringLiteral("127.0.0.2")),
                QHostAddress(QHostAddress::LocalHost) }));
    }

    // Every loopback address and every address of this machine count as one host.
    void hostsAreCountedAsMachines_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("host");
        const QString local = QStringLiteral("127.0.0.1");
        QTest::newRow("loopback") << QStringLiteral("127.0.0.1") << local;
        QTest::newRow("other loopback") << QStringLiteral("127.4.5.6") << local;
        QTest::newRow("IPv6 loopback") << QStringLiteral("::1") << local;
        QTest::newRow("mapped loopback") << QStringLiteral("::ffff:127.0.0.9") << local;
        QTest::newRow("own address") << QStringLiteral("192.0.2.7") << local;
        QTest::newRow("own, mapped") << QStringLiteral("::ffff:192.0.2.7") << local;
        QTest::newRow("own IPv6") << QStringLiteral("2001:db8::7") << local;
        QTest::newRow("other host") << QStringLiteral("192.0.2.8") << QStringLiteral("192.0.2.8");
        QTest::newRow("other, mapped")
            << QStringLiteral("::ffff:192.0.2.8") << QStringLiteral("192.0.2.8");
        QTest::newRow("other IPv6")
            << QStringLiteral("2001:db8::8") << QStringLiteral("2001:db8::8");
    }

    // hostOf takes the machine's own addresses as an argument. Any loopback or own address, plain
    // or IPv4-mapped, maps to IPv4 loopback, and another host's IPv4-mapped address maps to its
    // plain IPv4 form.
    void hostsAreCountedAsMachines()
    {
        QFETCH(QString, peer);
        QFETCH(QString, host);
        const QList<QHostAddress> own = { QHostAddress(QStringLiteral("192.0.2.7")),
            QHostAddress(QStringLiteral("2001:db8::7")) };
        QCOMPARE(XmlRpcServer::hostOf(QHostAddress(peer), own), QHostAddress(host));
    }

    // Local processes binding one loopback address each cannot lock the others out: they
    // share one host's slots, and a newcomer takes the place of the oldest connection that
    // has not sent its request.
    void loopbackAddressesCannotStarveTheServer()
    {
        // The long head time-out keeps idle sockets from being closed by time during the test, so
        // any closures come from the per-host limit.
        XmlRpcServer::Limits limits;
        limits.headTimeoutMs = 5000;
        XmlRpcServer server(echoMethod, limits);
        QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
        QObject owner;
        QList<QTcpSocket *> idle;
        // Sixteen idle sockets, from .2 to .17. All count as one host, so only
        // maxConnectionsPerHost stay open. The 5 ms pause keeps the arrivals apart, so the
        // server's age order follows the loop.
        for (int i = 2; i < 18; ++i) {
            idle << connectFrom(
                &owner, QByteArray("127.0.0." + QByteArray::number(i)).constData(), server.port());
            // A connection the server drops at once may end Unconnected rather than Connected, so
            // the wait only requires it to leave ConnectingState.
            QTRY_VERIFY(idle.last()->state() != QAbstractSocket::ConnectingState);
            QTest::qWait(5);
        }
        QTest::qWait(100);
        int open = 0;
        for (QTcpSocket *s : std::as_const(idle))
            open += isOpen(s);
        QCOMPARE(open, limits.maxConnectionsPerHost);
        // The pings come from loopback too, i.e. the same host. Each of the 20 must succeed by
        // displacing an idle connection rather than being turned away.
        for (int i = 0; i < 20; ++i) {
            const CallResult ok = callServer(server);
            QVERIFY2(ok.ok(), qPrintable(ok.error));
        }
    }

    // When every slot is taken the oldest connection that has not sent its request makes
    // room; idle connections hold a slot only until the head time-out, and bytes trickling
    // in do not extend it.
    void slowConnectionsGiveWay()
    {
        XmlRpcServer::Limits limits;
        // The total cap of 4 binds before the per-host cap of 5, so all four held sockets fit and
        // the ping needs an eviction.
        limits.maxConnections = 4;
        limits.maxConnectionsPerHost = 5;
        limits.headTimeoutMs = 1500;
        XmlRpcServer server(echoMethod, limits);
        QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
        QObject owner;
        QElapsedTimer clock;
        clock.start();

        QList<QTcpSocket *> held;
        for (int i = 0; i < 4; ++i) {
            held << connectFrom(&owner, "127.0.0.2", server.port());
            QTRY_VERIFY(isOpen(held.last()));
            QTest::qWait(20);
        }
        // Only the newest socket sends part of a head. The ping that follows must evict held[0],
        // the oldest, and leave the other three open.
        held.last()->write("POST /RPC2 HTTP/1.1\r\n");
        QTest::qWait(100);
        for (QTcpSocket *s : std::as_const(held))
            QVERIFY(isOpen(s));

        const CallResult ok = callServer(server);
        QVERIFY2(ok.ok(), qPrintable(ok.error));
        QCOMPARE(ok.value.toString(), QStringLiteral("ping"));
        QTRY_VERIFY_WITH_TIMEOUT(!isOpen(held[0]), 500);
        QVERIFY(isOpen(held[1]) && isOpen(held[2]) && isOpen(held[3]));
        // The first part must finish inside the head time-out, so the closure of held[0] cannot
        // come from the time-out.
        QVERIFY2(clock.elapsed() < limits.headTimeoutMs, "too slow to see the limits apart");

        // A head that never ends, one byte at a time.
        QTcpSocket *slow = connectFrom(&owner, "127.0.0.4", server.port());
        // One byte every 50 ms follows an unfinished header name. The close must come between 1200
        // and 2500 ms, i.e. near the 1500 ms head time-out, and without any reply, which shows
        // that trickling bytes do not restart the timer.
        QTRY_VERIFY(isOpen(slow));
        QElapsedTimer slowClock;
        slowClock.start();
        slow->write("POST /RPC2 HTTP/1.1\r\nX-");
        QTimer drip;
        connect(&drip, &QTimer::timeout, slow, [slow] { slow->write("a"); });
        drip.start(50);
        QTRY_COMPARE_WITH_TIMEOUT(slow->state(), QAbstractSocket::UnconnectedState, 4000);
        QVERIFY2(slowClock.elapsed() >= 1200 && slowClock.elapsed() < 2500,
            qPrintable(QString::number(slowClock.elapsed())));
        QVERIFY(slow->readAll().isEmpty());
        // By now the three held sockets, opened earlier, have passed their own head time-out and
        // are closed as well.
        for (QTcpSocket *s : std::as_const(held))
            QVERIFY(!isOpen(s));
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestXmlRpc)
#include "test_xmlrpc.moc"
