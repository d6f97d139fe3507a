/*
 * Tests ComLibrary, the XML-RPC client and callback server, against BidcosPeer, a separate test
 * process whose devices, values, registrations and log can be queried through "peer.*" calls.
 * Client calls pass text through fixed-size byte buffers, read and written with bufferText and
 * setBufferText, and report failure through codes such as kFault, kBadArgument or kNoAnswer. Event
 * tests start the callback server on the own address and register an interface with InitInterface
 * so that the peer sends events back. They read those events through ComEventText or
 * GetEventBuffer, then unregister with an empty ID so the shared peer keeps no registration for
 * the next test. Raw socket exchanges check which requests the server refuses and that it keeps
 * serving afterwards.
 */
#include "bidcos_peer.h"
#include "core/hardware/com_library.h"
#include "core/hardware/http_message_reader.h"
#include "core/hardware/xmlrpc_call.h"
#include "core/hardware/xmlrpc_codec.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <limits>

namespace {

// Every client and server in these tests uses IPv4 loopback unless a test sets another own
// address.
const QString kHost = QStringLiteral("127.0.0.1");

QString callbackUrl(int port)
{
    return QStringLiteral("xmlrpc://127.0.0.1:%1").arg(port);
}

// The value of a GetValue answer as its callers read it: drop the first and last character,
// take the second comma-separated field.
QString answerValue(const QByteArray &buffer)
{
    const QString a = ComLibrary::bufferText(buffer);
    // For ("ABC0000003:1",21.3), the middle part is "ABC0000003:1",21.3 and field 1 is 21.3. A
    // value containing a comma of its own would be cut at that comma.
    return a.mid(1, a.size() - 2).split(u',').value(1);
}

// GetValue takes the address from the buffer and writes the answer over it, so the buffer is sized
// for the answer and filled with the address first. A failure comes back as "failed: " plus the
// last error, which makes a mismatch readable in QCOMPARE.
QString getValue(ComLibrary &lib, const QString &address, const QString &key, int port)
{
    QByteArray buffer(ComLibrary::kValueBufferSize, '\0');
    ComLibrary::setBufferText(buffer, address);
    if (lib.GetValue(buffer, key, kHost, port) < 0)
        return QStringLiteral("failed: ") + lib.lastError();
    return answerValue(buffer);
}

// Status 0 with an empty body means no complete HTTP answer arrived, whether the connection was
// refused, dropped or timed out.
struct RawAnswer
{
    int status = 0;
    QByteArray body;
};

// Sends bytes to the callback server and reads its answer while the event loop runs (the
// server lives in this thread).
RawAnswer exchange(const QString &address, int port, const QByteArray &bytes)
{
    QTcpSocket socket;
    // Parses the reply as an HTTP response and caps it at 1 MiB (1 << 20 bytes).
    xmlrpc::HttpMessageReader reader(xmlrpc::HttpMessageReader::Kind::Response, 1 << 20);
    QEventLoop loop;
    // The request bytes are written only once the connection stands.
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] { socket.write(bytes); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
        if (reader.feed(socket.readAll()) == xmlrpc::HttpMessageReader::State::Complete)
            loop.quit();
    });
    // When the server closes, the remaining bytes are fed and the reader is told the stream has
    // ended before the wait stops.
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
        reader.feed(socket.readAll());
        reader.finish();
        loop.quit();
    });
    // A refused or failed connection ends the wait at once and leaves status 0.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] { loop.quit(); });
    // A 5 s limit keeps a server that never answers from hanging the test.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    socket.connectToHost(address, quint16(port));
    // A local event loop is needed because the callback server lives in this thread and must be
    // served while the test waits for its answer.
    loop.exec();
    RawAnswer a;
    // Only a complete message counts as an answer; anything partial stays status 0.
    if (reader.state() == xmlrpc::HttpMessageReader::State::Complete) {
        a.status = reader.status();
        a.body = reader.body();
    }
    return a;
}

// Wraps an XML body in a minimal HTTP POST whose Content-Length matches the body exactly.
QByteArray post(const QByteArray &body)
{
    return "POST /RPC2 HTTP/1.1\r\nContent-Type: text/xml\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Idle connections from one address to a server, each reopened shortly after the server
// drops it, so the pressure lasts as long as the attack does.
class IdleConnectionAttack : public QObject
{
public:
    // Opens all count sockets at once; each one that drops is replaced, so about count connections
    // stay pending or open for as long as the object lives.
    IdleConnectionAttack(const QHostAddress &from, const QHostAddress &to, quint16 port, int count)
        : m_from(from)
        , m_to(to)
        , m_port(port)
    {
        for (int i = 0; i < count; ++i)
            open();
    }
    // Counts the sockets that reached the unconnected state, whether refused, closed by the server
    // or unable to bind.
    int dropped() const { return m_dropped; }

private:
    void open()
    {
        auto *s = new QTcpSocket(this);
        // Binding to m_from makes the connections come from a different local address than the
        // service uses. A failed bind is only logged, and the connection is still tried.
        if (!s->bind(m_from, 0))
            qWarning(
                "cannot bind %s: %s", qPrintable(m_from.toString()), qPrintable(s->errorString()));
        connect(
            s, &QAbstractSocket::stateChanged, this, [this, s](QAbstractSocket::SocketState st) {
                // Only the change to unconnected counts. deleteLater defers deletion until this
                // signal handler has returned, and a replacement opens 20 ms later.
                if (st != QAbstractSocket::UnconnectedState)
                    return;
                ++m_dropped;
                s->deleteLater();
                QTimer::singleShot(20, this, [this] { open(); });
            });
        s->connectToHost(m_to, m_port);
    }

    QHostAddress m_from, m_to;
    quint16 m_port;
    int m_dropped = 0;
};

} // namespace

// One BidcosPeer started in initTestCase serves most tests; tests that need a misbehaving or
// disposable peer start their own.
class TestComLibrary : public QObject
{
    Q_OBJECT

    BidcosPeer m_peer;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errors()));
    }

    void deviceListOfThePeer()
    {
        ComLibrary lib;
        QByteArray buffer(ComLibrary::kDeviceListBufferSize, '\0');
        // DeviceList returns 0 when the whole list fits. Records are newline-separated, one per
        // device and one per channel, so 4 devices with 10 channels give 14 records.
        QCOMPARE(
            lib.DeviceList(buffer, ComLibrary::kDeviceListBufferSize, 0, kHost, m_peer.port()), 0);
        const QString text = ComLibrary::bufferText(buffer);
        const QStringList records = text.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(records.size(), 4 + 10); // four devices, ten channels
        QVERIFY(records.contains(
            QStringLiteral("[ADDRESS:\"ABC0000002\",TYPE:\"HM-PB-2-WM55\",CHILDREN:{\"ABC0000002:"
                           "0\",\"ABC0000002:1\","
                           "\"ABC0000002:2\"},FIRMWARE:\"1.4\",VERSION:12,FLAGS:1]")));
        QVERIFY(records.contains(QStringLiteral("[ADDRESS:\"ABC0000002:1\",TYPE:\"KEY\",PARENT:"
                                                "\"ABC0000002\",PARENT_TYPE:\"HM-PB-2-WM55\","
                                                "INDEX:1,DIRECTION:1,FLAGS:1,VERSION:12]")));
        QVERIFY(records.contains(QStringLiteral(
            "[ADDRESS:\"ABC0000003:2\",TYPE:\"CLIMATECONTROL_REGULATOR\",PARENT:\"ABC0000003\","
            "PARENT_TYPE:\"HM-CC-TC\",INDEX:2,DIRECTION:2,FLAGS:1,VERSION:12]")));
        QVERIFY(records.contains(QStringLiteral(
            "[ADDRESS:\"BidCoS-RF\",TYPE:\"HM-RCV-50\",CHILDREN:{\"BidCoS-RF:0\",\"BidCoS-RF:1\"},"
            "FIRMWARE:\"1.4\",VERSION:12,FLAGS:1]")));

        // Too small a buffer: the size needed comes back, and a call with that size gets the
        // same list.
        QByteArray small(100, '\x7f');
        // Into 100 bytes the list does not fit, so the result is the size needed: the text's
        // Latin-1 length plus one for the terminating zero. An N-byte list gives N+1, and no ERROR
        // text is written.
        const int needed = lib.DeviceList(small, 100, 0, kHost, m_peer.port());
        QCOMPARE(needed, int(text.toLatin1().size()) + 1);
        QVERIFY(!ComLibrary::bufferText(small).startsWith(QStringLiteral("ERROR")));
        // A buffer 8 bytes larger than needed must yield exactly the same text.
        QByteArray big(needed + 8, '\0');
        QCOMPARE(lib.DeviceList(big, needed + 8, 0, kHost, m_peer.port()), 0);
        QCOMPARE(ComLibrary::bufferText(big), text);
    }

    void deviceListErrorsBeginWithError()
    {
        ComLibrary lib;
        QByteArray buffer(1000, '\0');
        QVERIFY(lib.DeviceList(buffer, 1000, 0, kHost, 1) != 0); // nobody listens on port 1
        QVERIFY2(ComLibrary::bufferText(buffer).startsWith(
                     QStringLiteral("ERROR: listDevices: no connection")),
            qPrintable(ComLibrary::bufferText(buffer)));
        // A non-zero third argument also yields an ERROR text, even against the working peer.
        QVERIFY(lib.DeviceList(buffer, 1000, 1, kHost, m_peer.port()) != 0);
        QVERIFY(ComLibrary::bufferText(buffer).startsWith(QStringLiteral("ERROR")));
        // The longest time-out still leaves room for the list's four-fold wait.
        lib.setCallTimeout(std::numeric_limits<int>::max());
        // Even at the largest time-out, the same no-connection error text as with the default
        // time-out is expected.
        QVERIFY(lib.DeviceList(buffer, 1000, 0, kHost, 1) != 0);
        QVERIFY2(ComLibrary::bufferText(buffer).startsWith(
                     QStringLiteral("ERROR: listDevices: no connection")),
            qPrintable(ComLibrary::bufferText(buffer)));
    }

    // FormatDeviceList leaves out any field whose text could break the quoted and bracketed
    // format, and any record whose address, type or parent is unusable.
    void recordsThatCouldBreakTheListAreLeftOut()
    {
        const auto desc
            = [](const QString &address, const QString &type, const QString &parent = {}) {
                  return QVariantMap { { QStringLiteral("ADDRESS"), address },
                      { QStringLiteral("TYPE"), type }, { QStringLiteral("PARENT"), parent } };
              };
        QVariantMap withChildren = desc(QStringLiteral("DEV1"), QStringLiteral("HM-X"));
        withChildren.insert(QStringLiteral("CHILDREN"),
            QVariantList { QStringLiteral("DEV1:1"), QStringLiteral("DEV1:2\"}"), 7 });
        QVariantMap injectedParentType
            = desc(QStringLiteral("DEV1:1"), QStringLiteral("SWITCH"), QStringLiteral("DEV1"));
        injectedParentType.insert(QStringLiteral("PARENT_TYPE"), QStringLiteral("X\",CHILDREN:{"));
        injectedParentType.insert(QStringLiteral("DIRECTION"), QStringLiteral("1"));
        const QVariantList list {
            withChildren,
            injectedParentType,
            desc(QStringLiteral("EVIL]\n[ADDRESS:\"X"), QStringLiteral("HM-X")),
            desc(QStringLiteral("DEV2"), QStringLiteral("T\",CHILDREN:{\"A\"}")),
            desc(QStringLiteral("DEV2:1"), QStringLiteral("KEY"), QStringLiteral("DEV2,")),
            QStringLiteral("not a struct"),
            QVariantMap { { QStringLiteral("ADDRESS"), 5 },
                { QStringLiteral("TYPE"), QStringLiteral("HM-X") } },
        };
        // Trace: for DEV1, the child "DEV1:1" is kept, while the child containing a quote and the
        // number 7 are dropped, and the empty PARENT is not written. For DEV1:1, the quoted
        // PARENT_TYPE is dropped and DIRECTION given as the string "1" comes out as 0. The newline
        // address, the quoted type, the parent with a comma, the non-struct entry and the numeric
        // ADDRESS each lose their whole record.
        QCOMPARE(ComLibrary::FormatDeviceList(list),
            QStringLiteral("[ADDRESS:\"DEV1\",TYPE:\"HM-X\",CHILDREN:{\"DEV1:1\"}]\n"
                           "[ADDRESS:\"DEV1:1\",TYPE:\"SWITCH\",PARENT:\"DEV1\",DIRECTION:0]\n"));
    }

    void valueSetAndReadBack()
    {
        ComLibrary lib;
        const int port = m_peer.port();
        // The switch starts at "0"; setting "1" as kBoolean returns 0 and reads back as "1".
        QCOMPARE(getValue(lib, QStringLiteral("ABC0000001:1"), QStringLiteral("STATE"), port),
            QStringLiteral("0"));
        QCOMPARE(lib.SetValue(QStringLiteral("ABC0000001:1"), QStringLiteral("STATE"),
                     QStringLiteral("1"), ComLibrary::kBoolean, kHost, port),
            0);
        QCOMPARE(getValue(lib, QStringLiteral("ABC0000001:1"), QStringLiteral("STATE"), port),
            QStringLiteral("1"));

        // Under the pinned German locale, a float given as "21,5" is accepted and reads back from
        // the peer as "21.5".
        QCOMPARE(lib.SetValue(QStringLiteral("ABC0000003:2"), QStringLiteral("SETPOINT"),
                     QStringLiteral("21,5"), ComLibrary::kFloat, kHost, port),
            0);
        QCOMPARE(getValue(lib, QStringLiteral("ABC0000003:2"), QStringLiteral("SETPOINT"), port),
            QStringLiteral("21.5"));
        QCOMPARE(lib.SetValue(QStringLiteral("ABC0000003:2"), QStringLiteral("MODE"),
                     QStringLiteral("MANU"), ComLibrary::kText, kHost, port),
            0);
        QCOMPARE(getValue(lib, QStringLiteral("ABC0000003:2"), QStringLiteral("MODE"), port),
            QStringLiteral("MANU"));
        // HUMIDITY is read without being set first, so "45" is the peer's own value.
        QCOMPARE(getValue(lib, QStringLiteral("ABC0000003:1"), QStringLiteral("HUMIDITY"), port),
            QStringLiteral("45"));

        // The whole answer, as the buffer holds it.
        QByteArray buffer(ComLibrary::kValueBufferSize, '\0');
        ComLibrary::setBufferText(buffer, QStringLiteral("ABC0000003:1"));
        // GetValue returns the answer's length: ("ABC0000003:1",21.3) has 21 characters.
        QCOMPARE(lib.GetValue(buffer, QStringLiteral("TEMPERATURE"), kHost, port), 21);
        QCOMPARE(ComLibrary::bufferText(buffer), QStringLiteral("(\"ABC0000003:1\",21.3)"));
    }

    // Rows the peer rejects expect kFault. Rows whose argument is unusable expect kBadArgument:
    // "abc" as an integer, type 9 and a quote in the address.
    void valueFailures_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("result");
        QTest::newRow("unknown device") << "XYZ0000009:1"
                                        << "STATE"
                                        << "1" << int(ComLibrary::kBoolean) << ComLibrary::kFault;
        QTest::newRow("read-only value") << "ABC0000003:1"
                                         << "TEMPERATURE"
                                         << "5" << int(ComLibrary::kFloat) << ComLibrary::kFault;
        QTest::newRow("text for a switch") << "ABC0000001:1"
                                           << "STATE"
                                           << "1" << int(ComLibrary::kText) << ComLibrary::kFault;
        QTest::newRow("not a number")
            << "ABC0000001:1"
            << "STATE"
            << "abc" << int(ComLibrary::kInteger) << ComLibrary::kBadArgument;
        QTest::newRow("unknown type") << "ABC0000001:1"
                                      << "STATE"
                                      << "1" << 9 << ComLibrary::kBadArgument;
        QTest::newRow("address with quote")
            << "ABC\"1"
            << "STATE"
            << "1" << int(ComLibrary::kBoolean) << ComLibrary::kBadArgument;
    }
    void valueFailures()
    {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, type);
        QFETCH(int, result);
        ComLibrary lib;
        QCOMPARE(lib.SetValue(address, key, value, type, kHost, m_peer.port()), result);
        // Every failure leaves an error text behind.
        QVERIFY(!lib.lastError().isEmpty());
    }

    void getValueNeedsRoomForTheAnswer()
    {
        ComLibrary lib;
        QByteArray buffer(16, '\0'); // holds the address, not the answer
        ComLibrary::setBufferText(buffer, QStringLiteral("ABC0000001:1"));
        const QByteArray before = buffer;
        // An answer too large for the buffer gives kBadAnswer and leaves the buffer byte for byte
        // as it was.
        QCOMPARE(lib.GetValue(buffer, QStringLiteral("STATE"), kHost, m_peer.port()),
            ComLibrary::kBadAnswer);
        QCOMPARE(buffer, before);
        ComLibrary::setBufferText(buffer, QStringLiteral("XYZ0000009:1"));
        // An unknown device yields kFault even with the same small buffer.
        QCOMPARE(lib.GetValue(buffer, QStringLiteral("STATE"), kHost, m_peer.port()),
            ComLibrary::kFault);
    }

    void reportValueUsage()
    {
        ComLibrary lib;
        const int port = m_peer.port();
        // Returns 1 here, and the peer then counts one use under the key "ABC0000002:2/PRESS".
        QCOMPARE(lib.ReportValueUsage(
                     QStringLiteral("ABC0000002:2"), QStringLiteral("PRESS"), 1, kHost, port),
            1);
        const xmlrpc::CallResult usage = m_peer.call(QStringLiteral("peer.usage"));
        QVERIFY(usage.ok());
        QCOMPARE(usage.value.toMap().value(QStringLiteral("ABC0000002:2/PRESS")), QVariant(1));
        // The same report for ABC0000001:1 returns 0, and an unknown device returns kFault.
        QCOMPARE(lib.ReportValueUsage(
                     QStringLiteral("ABC0000001:1"), QStringLiteral("PRESS"), 1, kHost, port),
            0);
        QCOMPARE(lib.ReportValueUsage(
                     QStringLiteral("XYZ0000009:1"), QStringLiteral("PRESS"), 1, kHost, port),
            ComLibrary::kFault);
    }

    void eventsArriveInTheSharedEventText()
    {
        ComLibrary lib;
        lib.setOwnAddress(kHost);
        // StartXMLServer(0) returns the port the server took, which is greater than 0 on success.
        const int own = lib.StartXMLServer(0);
        QVERIFY2(own > 0, qPrintable(lib.lastError()));
        ComEventText events(lib);
        QSignalSpy appended(&events, &ComEventText::appended);

        // Registration returns 0, and the library then lists "81" as its only interface.
        QCOMPARE(
            lib.InitInterface(callbackUrl(own), QStringLiteral("81"), kHost, m_peer.port()), 0);
        QCOMPARE(lib.registeredInterfaces(), QStringList { QStringLiteral("81") });
        // The peer asked our server for its methods and devices before init answered.
        const QStringList log = m_peer.call(QStringLiteral("peer.log")).value.toStringList();
        QVERIFY2(log.contains(QStringLiteral("listDevices:0"))
                && log.contains(QStringLiteral("newDevices:ok")),
            qPrintable(log.join(u'\n')));
        // The first listMethods entry in the peer's log must name system.multicall among the
        // server's methods.
        QVERIFY(log.filter(QStringLiteral("listMethods:"))
                    .value(0)
                    .contains(QStringLiteral("system.multicall")));

        // The greeting: one key press, then a batch of two.
        const QString greeting = QStringLiteral("(81,\"ABC0000002:1\",\"PRESS_SHORT\",1);"
                                                "(81,\"ABC0000002:0\",\"CONFIG_PENDING\",1);"
                                                "(81,\"ABC0000002:2\",\"INSTALL_TEST\",1);");
        // The three entries arrive in order, each closed by ';', within 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(events.text(), greeting, 5000);
        QVERIFY(appended.count() >= 1);

        // Consumers split it like this.
        const QString first = events.text().split(u';').first();
        // Dropping the parentheses from (81,"ABC0000002:1","PRESS_SHORT",1) and splitting at
        // commas gives four fields, with the quotes kept.
        const QStringList fields = first.mid(1, first.size() - 2).split(u',');
        QCOMPARE(fields,
            (QStringList { QStringLiteral("81"), QStringLiteral("\"ABC0000002:1\""),
                QStringLiteral("\"PRESS_SHORT\""), QStringLiteral("1") }));

        // take returns the text and empties it, so the next comparison sees only new events.
        QCOMPARE(events.take(), greeting);
        // The peer's trigger returns 1 when it delivered the event to a registration.
        QCOMPARE(m_peer
                     .call(QStringLiteral("peer.trigger"),
                         { QStringLiteral("ABC0000003:2"), QStringLiteral("MODE"),
                             QStringLiteral("a;b,\"c") })
                     .value,
            QVariant(1));
        QCOMPARE(m_peer
                     .call(QStringLiteral("peer.trigger"),
                         { QStringLiteral("ABC0000003:1"), QStringLiteral("TEMPERATURE"), 19.75 })
                     .value,
            QVariant(1));
        // In text values ';', ',' and '"' each become '_', so a;b,"c arrives as a_b__c and cannot
        // split an entry. Numbers stay unquoted.
        QTRY_COMPARE(events.text(),
            QStringLiteral("(81,\"ABC0000003:2\",\"MODE\",\"a_b__c\");"
                           "(81,\"ABC0000003:1\",\"TEMPERATURE\",19.75);"));

        // Unregistered, nothing arrives any more.
        QCOMPARE(lib.InitInterface(callbackUrl(own), QString(), kHost, m_peer.port()), 0);
        // An empty interface ID unregisters, which empties the lists on both sides.
        QVERIFY(lib.registeredInterfaces().isEmpty());
        QCOMPARE(m_peer.call(QStringLiteral("peer.registrations")).value.toList().size(), 0);
        // With nobody registered, the trigger reports 0 deliveries.
        QCOMPARE(m_peer
                     .call(QStringLiteral("peer.trigger"),
                         { QStringLiteral("ABC0000002:1"), QStringLiteral("PRESS_LONG"), true })
                     .value,
            QVariant(0));
        events.clear();
        // Gives any stray event 300 ms to arrive before checking that none did.
        QTest::qWait(300);
        QVERIFY(events.isEmpty());
        // Stopping the server resets serverPort to 0.
        lib.StopXMLServer();
        QCOMPARE(lib.serverPort(), 0);
    }

    // 40 idle connections from another process of this machine must not cost the service
    // (here on the same machine too) its events; the attack outlasts the head time-out, so
    // the server sees its connections come back.
    void eventsKeepArrivingUnderIdleConnections()
    {
        ComLibrary lib;
        lib.setOwnAddress(kHost);
        const int own = lib.StartXMLServer(0);
        QVERIFY2(own > 0, qPrintable(lib.lastError()));
        ComEventText events(lib);
        QCOMPARE(
            lib.InitInterface(callbackUrl(own), QStringLiteral("81"), kHost, m_peer.port()), 0);
        // Waits for the greeting and clears it, so only the events triggered below are compared.
        QTRY_VERIFY_WITH_TIMEOUT(events.text().contains(QStringLiteral("INSTALL_TEST")), 5000);
        events.clear();

        IdleConnectionAttack attack(
            QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(kHost), quint16(own), 40);
        QTest::qWait(300);
        QVERIFY(attack.dropped() > 0); // the attack is under way and meets the server
        // Twelve events alternate between true and false at 250 ms intervals, so about three
        // seconds pass while the idle connections keep cycling.
        const int kEvents = 12;
        int delivered = 0;
        QString expected;
        for (int i = 0; i < kEvents; ++i) {
            const bool pressed = i % 2 == 0;
            delivered += m_peer
                             .call(QStringLiteral("peer.trigger"),
                                 { QStringLiteral("ABC0000002:1"), QStringLiteral("PRESS_LONG"),
                                     pressed })
                             .value.toInt();
            expected
                += QStringLiteral("(81,\"ABC0000002:1\",\"PRESS_LONG\",%1);").arg(int(pressed));
            QTest::qWait(250);
        }
        // The peer must have delivered every event, and all of them must arrive in order.
        QCOMPARE(delivered, kEvents);
        QTRY_COMPARE(events.text(), expected);
        QCOMPARE(lib.InitInterface(callbackUrl(own), QString(), kHost, m_peer.port()), 0);
    }

    void failedRegistrationLeavesNoInterface()
    {
        ComLibrary lib;
        // Nobody listens on port 1, so the call gives kNoAnswer and no interface is kept.
        QCOMPARE(lib.InitInterface(
                     QStringLiteral("xmlrpc://127.0.0.1:3101"), QStringLiteral("81"), kHost, 1),
            ComLibrary::kNoAnswer);
        QVERIFY(lib.registeredInterfaces().isEmpty());
        // The ftp scheme and a URL without a port are refused as kBadArgument.
        QCOMPARE(lib.InitInterface(QStringLiteral("ftp://127.0.0.1:3101"), QStringLiteral("81"),
                     kHost, m_peer.port()),
            ComLibrary::kBadArgument);
        QCOMPARE(lib.InitInterface(QStringLiteral("xmlrpc://127.0.0.1"), QStringLiteral("81"),
                     kHost, m_peer.port()),
            ComLibrary::kBadArgument);
    }

    // At 0 or 2048 characters the text is kept; at 2049 it is emptied before the batch is added.
    void sharedEventTextIsEmptiedAbove2048Characters_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("2048") << 2048 << false;
        QTest::newRow("2049") << 2049 << true;
    }
    void sharedEventTextIsEmptiedAbove2048Characters()
    {
        QFETCH(int, before);
        QFETCH(bool, emptied);
        QString text(before, u'x');
        // AppendEventBatch adds the batch with a closing ';'. With 2049 'x' characters in front,
        // only the new entry remains.
        AppendEventBatch(text, QStringLiteral("(81,\"A:1\",\"PRESS\",1)"));
        QCOMPARE(text,
            (emptied ? QString() : QString(before, u'x'))
                + QStringLiteral("(81,\"A:1\",\"PRESS\",1);"));
    }

    void pendingEventsFillTheBufferWholeEntriesAtATime()
    {
        ComLibrary lib;
        lib.setOwnAddress(kHost);
        const int own = lib.StartXMLServer(0);
        QVERIFY(own > 0);
        // Counts the "greet:" log entries, so greetings sent before this test do not count as this
        // registration's greeting.
        const auto greetings = [this] {
            return m_peer.call(QStringLiteral("peer.log"))
                .value.toStringList()
                .filter(QStringLiteral("greet:"))
                .size();
        };
        const int greetedBefore = greetings();
        QCOMPARE(
            lib.InitInterface(callbackUrl(own), QStringLiteral("81"), kHost, m_peer.port()), 0);
        QTRY_VERIFY_WITH_TIMEOUT(greetings() > greetedBefore, 5000);
        QByteArray drain(ComLibrary::kEventBufferSize, '\0');
        // Drains the greeting so the buffer below sees only the two triggered events.
        QVERIFY(lib.GetEventBuffer(drain) > 0);

        const auto trigger = [this](const char *address, const char *key) {
            return m_peer
                .call(QStringLiteral("peer.trigger"),
                    { QLatin1String(address), QLatin1String(key), true })
                .value;
        };
        QCOMPARE(trigger("ABC0000002:1", "PRESS_SHORT"), QVariant(1));
        QCOMPARE(trigger("ABC0000002:2", "PRESS_LONG"), QVariant(1));
        // Room for one entry only: the second waits for the next call.
        const QString first = QStringLiteral("(81,\"ABC0000002:1\",\"PRESS_SHORT\",1)");
        const QString second = QStringLiteral("(81,\"ABC0000002:2\",\"PRESS_LONG\",1)");
        // The entries have 35 and 34 characters, so 40 bytes hold one but not both. Each call
        // returns one whole entry without its ';', and 0 once nothing is left.
        QByteArray small(40, '\0');
        QCOMPARE(lib.GetEventBuffer(small), int(first.size()));
        QCOMPARE(ComLibrary::bufferText(small), first);
        QCOMPARE(lib.GetEventBuffer(small), int(second.size()));
        QCOMPARE(ComLibrary::bufferText(small), second);
        QCOMPARE(lib.GetEventBuffer(small), 0);
        QCOMPARE(lib.InitInterface(callbackUrl(own), QString(), kHost, m_peer.port()), 0);
    }

    // XML-level problems get HTTP 200 with a fault code, while protocol problems get an HTTP
    // status: GET gives 405, an oversized Content-Length gives 413 and a missing length gives 411.
    // An event for unregistered interface 99 gives fault -1.
    void callbackServerRefusesHostileRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("faultCode");
        const auto xml = [](const QString &method, const QVariantList &params) {
            return post(xmlrpc::writeRequest(method, params));
        };
        QTest::newRow("malformed xml") << post("<methodCall><methodName>event</methodName><params>")
                                       << 200 << int(xmlrpc::ParseError);
        QTest::newRow("entity bomb")
            << post("<!DOCTYPE m [<!ENTITY a \"aaaa\">]><methodCall><methodName>&a;"
                    "</methodName></methodCall>")
            << 200 << int(xmlrpc::ParseError);
        QTest::newRow("unknown method")
            << xml(QStringLiteral("system.shutdown"), {}) << 200 << int(xmlrpc::MethodNotFound);
        QTest::newRow("event of an unknown interface") << xml(QStringLiteral("event"),
            { QStringLiteral("99"), QStringLiteral("A:1"), QStringLiteral("PRESS"), true })
                                                       << 200 << -1;
        QTest::newRow("event with a list value") << xml(QStringLiteral("event"),
            { QStringLiteral("81"), QStringLiteral("A:1"), QStringLiteral("PRESS"),
                QVariantList { 1 } }) << 200 << int(xmlrpc::InvalidParams);
        QTest::newRow("event with a separator in the key") << xml(QStringLiteral("event"),
            { QStringLiteral("81"), QStringLiteral("A:1"), QStringLiteral("PRESS;X"), true })
                                                           << 200 << int(xmlrpc::InvalidParams);
        QTest::newRow("get") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << 405 << 0;
        QTest::newRow("huge body")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 900000000\r\n\r\n") << 413 << 0;
        QTest::newRow("no length")
            << QByteArray("POST / HTTP/1.1\r\n\r\n<methodCall/>") << 411 << 0;
    }
    void callbackServerRefusesHostileRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(int, faultCode);
        ComLibrary lib;
        lib.setOwnAddress(kHost);
        const int own = lib.StartXMLServer(0);
        QVERIFY(own > 0);
        ComEventText events(lib);
        // A separate server per row, so one refused request cannot affect the next row.
        const RawAnswer a = exchange(kHost, own, request);
        QCOMPARE(a.status, status);
        if (status == 200) {
            xmlrpc::Response r;
            QString error;
            QVERIFY2(xmlrpc::parseResponse(a.body, r, error), qPrintable(error));
            QVERIFY(r.isFault);
            QCOMPARE(r.faultCode, faultCode);
        }
        // Gives any event 50 ms to surface; none may reach the event text.
        QTest::qWait(50);
        QVERIFY(events.isEmpty());
        // Still serving after it.
        const RawAnswer again = exchange(
            kHost, own, post(xmlrpc::writeRequest(QStringLiteral("system.listMethods"), {})));
        QCOMPARE(again.status, 200);
    }

    void multicallAnswersEachCall()
    {
        ComLibrary lib;
        const QVariantList calls {
            QVariantMap { { QStringLiteral("methodName"), QStringLiteral("listDevices") },
                { QStringLiteral("params"), QVariantList { QStringLiteral("81") } } },
            QVariantMap { { QStringLiteral("methodName"), QStringLiteral("system.multicall") },
                { QStringLiteral("params"), QVariantList { QVariantList {} } } },
            QStringLiteral("not a call"),
        };
        xmlrpc::Response r;
        QString error;
        // handleCallback takes the request bytes and a sender address directly, with no socket
        // involved.
        QVERIFY(xmlrpc::parseResponse(
            lib.handleCallback(xmlrpc::writeRequest(QStringLiteral("system.multicall"),
                                   QVariantList { QVariant(calls) }),
                QHostAddress(QHostAddress::LocalHost)),
            r, error));
        QVERIFY2(!r.isFault, qPrintable(r.faultString));
        const QVariantList results = r.value.toList();
        // Each call is answered in its place. A valid call's result is wrapped in a one-element
        // list; a nested multicall and a non-struct entry each get an InvalidParams fault struct.
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0], QVariant(QVariantList { QVariant(QVariantList {}) })); // [result]
        QCOMPARE(results[1].toMap().value(QStringLiteral("faultCode")),
            QVariant(int(xmlrpc::InvalidParams)));
        QCOMPARE(results[2].toMap().value(QStringLiteral("faultCode")),
            QVariant(int(xmlrpc::InvalidParams)));
    }

    // Loopback addresses in any form, and this PC's first non-loopback IPv4 address if it has one,
    // are accepted. Other hosts, IPv6 hosts and an empty address are refused.
    void eventsAreTakenOnlyFromTheHostTheyWereRegisteredWith_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the service") << "127.0.0.1" << true;
        QTest::newRow("the service in IPv6 form") << "::ffff:127.0.0.1" << true;
        QTest::newRow("another loopback address") << "127.0.0.2" << true;
        for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
                QTest::newRow("this PC's network address") << a.toString() << true;
                break;
            }
        }
        QTest::newRow("another host") << "192.0.2.7" << false;
        QTest::newRow("another host in IPv6 form") << "::ffff:192.0.2.7" << false;
        QTest::newRow("an IPv6 host") << "2001:db8::1" << false;
        QTest::newRow("no address") << "" << false;
    }
    void eventsAreTakenOnlyFromTheHostTheyWereRegisteredWith()
    {
        QFETCH(QString, sender);
        QFETCH(bool, taken);
        ComLibrary lib;
        lib.setOwnAddress(kHost);
        const int own = lib.StartXMLServer(0);
        QVERIFY(own > 0);
        QCOMPARE(
            lib.InitInterface(callbackUrl(own), QStringLiteral("81"), kHost, m_peer.port()), 0);
        xmlrpc::Response r;
        QString error;
        QVERIFY(xmlrpc::parseResponse(
            lib.handleCallback(xmlrpc::writeRequest(QStringLiteral("event"),
                                   { QStringLiteral("81"), QStringLiteral("XYZ0000042:1"),
                                       QStringLiteral("PRESS_LONG"), true }),
                QHostAddress(sender)),
            r, error));
        // A refused sender gets a fault, and acceptsCaller must give the same verdict for that
        // address.
        QCOMPARE(r.isFault, !taken);
        QCOMPARE(lib.acceptsCaller(QHostAddress(sender)), taken);
        QByteArray buffer(ComLibrary::kEventBufferSize, '\0');
        // Drains the events; the test device appears only when the sender was accepted.
        lib.GetEventBuffer(buffer);
        QCOMPARE(ComLibrary::bufferText(buffer).contains(QStringLiteral("XYZ0000042:1")), taken);
        QCOMPARE(lib.InitInterface(callbackUrl(own), QString(), kHost, m_peer.port()), 0);
    }

    void wildcardOwnAddressesAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("any IPv4") << "0.0.0.0";
        QTest::newRow("any IPv6") << "::";
        QTest::newRow("any IPv4 in IPv6 form") << "::ffff:0.0.0.0";
    }
    void wildcardOwnAddressesAreRefused()
    {
        QFETCH(QString, address);
        ComLibrary lib;
        lib.setOwnAddress(address);
        // A wildcard own address makes the start fail with a result below 1 and leaves serverPort
        // at 0.
        QVERIFY(lib.StartXMLServer(0) < 1);
        QCOMPARE(lib.serverPort(), 0);
    }

    void callbackServerListensOnlyOnTheOwnAddress()
    {
        ComLibrary lib;
        lib.setOwnAddress(QStringLiteral("127.0.0.2"));
        const int own = lib.StartXMLServer(0);
        QVERIFY2(own > 0, qPrintable(lib.lastError()));
        const QByteArray ask = post(xmlrpc::writeRequest(QStringLiteral("system.listMethods"), {}));
        QCOMPARE(exchange(QStringLiteral("127.0.0.2"), own, ask).status, 200);
        QCOMPARE(exchange(kHost, own, ask).status, 0); // refused
        QCOMPARE(lib.StartXMLServer(own), own); // unchanged on a second start

        // The address is set before the stop, so the next start uses it and fails because the text
        // is no address.
        lib.setOwnAddress(QStringLiteral("not an address"));
        lib.StopXMLServer();
        QVERIFY(lib.StartXMLServer(0) < 1);
    }

    void peerThatMisbehaves_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("result");
        // Each mode is handed to the separate peer process, paired with the result GetValue must
        // report.
        QTest::newRow("garbage") << "garbage" << ComLibrary::kBadAnswer;
        QTest::newRow("no http") << "raw" << ComLibrary::kNoAnswer;
        QTest::newRow("never answers") << "silent" << ComLibrary::kNoAnswer;
        QTest::newRow("endless answer") << "flood" << ComLibrary::kBadAnswer;
    }
    void peerThatMisbehaves()
    {
        QFETCH(QString, mode);
        QFETCH(int, result);
        BidcosPeer bad;
        QVERIFY2(bad.start(mode), qPrintable(bad.errors()));
        ComLibrary lib;
        // An 800 ms time-out bounds the mode that never answers.
        lib.setCallTimeout(800);
        // The window keeps running while a call waits.
        int ticks = 0;
        QTimer ticker;
        // The ticker fires only if the event loop keeps running during the call.
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(50);

        QElapsedTimer clock;
        clock.start();
        QByteArray value(ComLibrary::kValueBufferSize, '\0');
        ComLibrary::setBufferText(value, QStringLiteral("ABC0000001:1"));
        QCOMPARE(lib.GetValue(value, QStringLiteral("STATE"), kHost, bad.port()), result);
        // On failure the buffer still holds the address.
        QCOMPARE(ComLibrary::bufferText(value), QStringLiteral("ABC0000001:1"));
        // Allows the time-out plus a 1.5 s margin.
        QVERIFY2(clock.elapsed() < 800 + 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!lib.lastError().isEmpty());
        if (mode == u"silent") {
            // With no answer, the full time-out is waited, the error names it, and at 50 ms per
            // tick at least 8 ticks show that the event loop ran.
            QVERIFY(clock.elapsed() >= 750);
            QVERIFY2(lib.lastError().contains(QStringLiteral("within 800 ms")),
                qPrintable(lib.lastError()));
            QVERIFY2(ticks >= 8, qPrintable(QString::number(ticks)));
        }

        QByteArray list(1000, '\0');
        QVERIFY(lib.DeviceList(list, 1000, 0, kHost, bad.port()) != 0);
        // Device list, command and registration fail against the same peer too, and no interface
        // remains.
        QVERIFY(ComLibrary::bufferText(list).startsWith(QStringLiteral("ERROR: ")));
        QVERIFY(lib.Command(QStringLiteral("IFCOUNT"), kHost, bad.port()) < 1);
        QVERIFY(lib.InitInterface(callbackUrl(3101), QStringLiteral("81"), kHost, bad.port()) < 0);
        QVERIFY(lib.registeredInterfaces().isEmpty());
    }

    void engineAndBridgeCommands()
    {
        // A separate peer is used because ENDPGM ends its process.
        BidcosPeer bridge;
        QVERIFY(bridge.start());
        ComLibrary lib;
        QByteArray buffer(128, '\0');
        // kRunloopState returns 22, the length of "Runloop 4.0 (Testpeer)". With 8 bytes, 7
        // characters plus the terminator remain, so "Runloop" is returned with result 7. Mode 8
        // gives kFault, and kRunloopEnd gives 2.
        QCOMPARE(lib.ComRunloop(buffer, ComLibrary::kRunloopState, 128, kHost, bridge.port()), 22);
        QCOMPARE(ComLibrary::bufferText(buffer), QStringLiteral("Runloop 4.0 (Testpeer)"));
        QCOMPARE(lib.ComRunloop(buffer, 8, 8, kHost, bridge.port()), ComLibrary::kFault);
        QCOMPARE(lib.ComRunloop(buffer, ComLibrary::kRunloopState, 8, kHost, bridge.port()), 7);
        QCOMPARE(ComLibrary::bufferText(buffer), QStringLiteral("Runloop"));
        QCOMPARE(lib.ComRunloop(buffer, ComLibrary::kRunloopEnd, 128, kHost, bridge.port()), 2);

        // IFCOUNT returns 2 and an unknown command returns kFault. A command containing a space
        // gives kBadArgument.
        QCOMPARE(lib.Command(QStringLiteral("IFCOUNT"), kHost, bridge.port()), 2);
        QCOMPARE(lib.Command(QStringLiteral("NOSUCH"), kHost, bridge.port()), ComLibrary::kFault);
        QCOMPARE(
            lib.Command(QStringLiteral("END PGM"), kHost, bridge.port()), ComLibrary::kBadArgument);
        // ENDPGM returns 1 and ends the process, after which commands fail with a result below 1.
        QCOMPARE(lib.Command(QStringLiteral("ENDPGM"), kHost, bridge.port()), 1);
        QVERIFY(bridge.process().waitForFinished(5000)); // the bridge ended itself
        QVERIFY(lib.Command(QStringLiteral("IFCOUNT"), kHost, bridge.port()) < 1);
    }
};

QTEST_MAIN(TestComLibrary)
#include "test_com_library.moc"
