/*
 * Tests CentralConnection against a BidcosPeer test process that is started once for the class.
 * Each test builds a Station that wires settings, a ComLibrary, the shared event text and the
 * connection together on loopback. The test then connects, checks the registrations the peer
 * reports and disconnects. Ports with nothing listening give the failure paths, whose result codes
 * and prompter texts are compared with the expected German messages.
 */
#include "bidcos_peer.h"
#include "core/hardware/central_connection.h"
#include "core/hardware/com_library.h"
#include "core/model/einst_data.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QTcpServer>
#include <QtTest>

namespace {

// A port where nothing listens.
int closedPort()
{
    // A server bound to port 0 gets a free port from the system. It closes when s is destroyed on
    // return, so nothing listens on the port handed back.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Asks the peer for its current registrations. The second element of each entry is the interface
// ID, so one registration of "81" gives {"81"}.
QStringList registrations(const BidcosPeer &peer)
{
    QStringList out;
    for (const QVariant &r : peer.call(QStringLiteral("peer.registrations")).value.toList())
        out << r.toList().value(1).toString();
    return out;
}

// Members are built in declaration order, so settings and library exist before events and
// connection take references to them. Reordering them would hand unbuilt objects to those
// constructors.
struct Station
{
    TEinstData settings;
    ComLibrary library;
    ComEventText events { library };
    CentralConnection connection { library, events, settings };
    ScriptedPrompter prompter;

    explicit Station(int centralPort)
    {
        settings.IPCentr = QStringLiteral("127.0.0.1");
        settings.IPAdrOwn = QStringLiteral("127.0.0.1");
        // Port 0 lets the callback server take any free port.
        settings.PortOwn = 0;
        // A 1500 ms time-out keeps the cases that get no answer short.
        library.setCallTimeout(1500);
        connection.setCentralPort(centralPort);
    }
};

} // namespace

// One peer process serves every test of the class, and its registration list shows what each
// connect and disconnect left behind.
class TestCentralConnection : public QObject
{
    Q_OBJECT

    BidcosPeer m_peer;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errors()));
    }

    void centralConnectsDeliversEventsAndDisconnects()
    {
        Station s(m_peer.port());
        // Connecting starts the callback server and registers interface "81" with the peer. The
        // callback URL points at the own loopback address.
        QCOMPARE(s.connection.BuildConnectionToCent(s.prompter), CentralConnection::kConnected);
        QVERIFY(s.connection.isCentConnected());
        QVERIFY(s.prompter.texts().isEmpty());
        QCOMPARE(registrations(m_peer), QStringList { QStringLiteral("81") });
        QVERIFY(s.connection.callbackUrl().startsWith(QLatin1String("xmlrpc://127.0.0.1:")));

        // The peer greets a new registration with a key press: it reaches the shared text.
        QTRY_VERIFY_WITH_TIMEOUT(
            s.events.text().contains(QLatin1String("\"ABC0000002:1\",\"PRESS_SHORT\"")), 5000);

        // Disconnecting returns true and removes the registration at the peer.
        QVERIFY(s.connection.DisConnectFromCent());
        QVERIFY(!s.connection.isCentConnected());
        QVERIFY(registrations(m_peer).isEmpty());
    }

    void centralThatDoesNotAnswer()
    {
        // With nobody listening, the connect reports kRegistrationFailed and gives the prompter
        // exactly one text. A later disconnect of the never-made connection returns false.
        Station s(closedPort());
        QCOMPARE(
            s.connection.BuildConnectionToCent(s.prompter), CentralConnection::kRegistrationFailed);
        QVERIFY(!s.connection.isCentConnected());
        QCOMPARE(s.prompter.texts(),
            QStringList { QStringLiteral("Fehler bei Verbindungsaufbau mit Zentrale - Abbruch") });
        QVERIFY(!s.connection.DisConnectFromCent());
    }

    void callbackServerThatCannotStart()
    {
        Station s(m_peer.port());
        s.settings.IPAdrOwn = QStringLiteral("0.0.0.0"); // refused by the library
        // The callback server fails before any registration, so the central and the bridge connect
        // both report kServerNotStarted and the prompter stays empty. buildErrorText maps result
        // codes to messages; the second message ends with a space.
        QCOMPARE(
            s.connection.BuildConnectionToCent(s.prompter), CentralConnection::kServerNotStarted);
        QCOMPARE(s.connection.BuildConnectionToCommonInterface(
                     QStringLiteral("10070"), CentralConnection::kFhz2000Port),
            CentralConnection::kServerNotStarted);
        QVERIFY(s.prompter.texts().isEmpty());
        QCOMPARE(CentralConnection::buildErrorText(CentralConnection::kServerNotStarted),
            QStringLiteral("Fehler beim Starten des Verbindungsservers"));
        QCOMPARE(CentralConnection::buildErrorText(CentralConnection::kRegistrationFailed),
            QStringLiteral("Fehler beim Verbindungsaufbau mit Schnittstelle "));
    }

    // The bridge is asked on this PC while the execution runs here, on the central otherwise.
    void bridgeHostFollowsWhereTheExecutionRuns()
    {
        Station s(closedPort());
        s.settings.IPCentr = QStringLiteral("127.0.0.9"); // nobody there
        s.connection.setBridgePort(CentralConnection::kFhz2000Port, m_peer.port());

        // With execution in the central, the bridge is asked at the unreachable central address,
        // so registration fails and no bridge port is recorded.
        s.settings.ExecEInCent = true;
        QCOMPARE(s.connection.BuildConnectionToCommonInterface(
                     QStringLiteral("10070"), CentralConnection::kFhz2000Port),
            CentralConnection::kRegistrationFailed);
        QVERIFY(s.connection.connectedBridgePorts().isEmpty());

        // With execution here, the bridge is reached on loopback: "10070" is registered and the
        // port is listed as connected.
        s.settings.ExecEInCent = false;
        QCOMPARE(s.connection.BuildConnectionToCommonInterface(
                     QStringLiteral("10070"), CentralConnection::kFhz2000Port),
            CentralConnection::kConnected);
        QCOMPARE(registrations(m_peer), QStringList { QStringLiteral("10070") });
        QCOMPARE(
            s.connection.connectedBridgePorts(), QList<int> { CentralConnection::kFhz2000Port });
        QVERIFY(s.prompter.texts().isEmpty());

        // Disconnecting returns true and clears both the peer's registration and the list of
        // connected bridge ports.
        QVERIFY(s.connection.DisConnectFromCommonInterface(
            CentralConnection::kFhz2000Port, s.prompter));
        QVERIFY(registrations(m_peer).isEmpty());
        QVERIFY(s.connection.connectedBridgePorts().isEmpty());

        // A bridge that is gone: a warning.
        s.connection.setBridgePort(CentralConnection::kFhz1xxxPort, closedPort());
        // A bridge that was never connected and cannot be reached makes the disconnect return
        // false and report exactly one warning.
        QVERIFY(!s.connection.DisConnectFromCommonInterface(
            CentralConnection::kFhz1xxxPort, s.prompter));
        QCOMPARE(s.prompter.messages().size(), 1);
        QCOMPARE(s.prompter.messages().at(0).kind, Prompter::Kind::Warning);
        QCOMPARE(s.prompter.messages().at(0).text,
            QStringLiteral("Fehler bei Kommunikation mit der angegebenen Schnittstelle"));
    }
};

QTEST_GUILESS_MAIN(TestCentralConnection)
#include "test_central_connection.moc"
