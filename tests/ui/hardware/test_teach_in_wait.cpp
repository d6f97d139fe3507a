/*
 * These tests run the teach-in procedures (receiving HomeMatic addresses, registering keys and
 * modules, FS20 and FHZ receiving, and setting an FS20 actuator address) through the real
 * ComLibrary and CentralConnection, against a BidcosPeer. Bench assembles a project, the library,
 * the event text, the connection, a scripted prompter and a shown dialog with two buttons, and
 * wraps them in a TeachInContext that records every status text. Each procedure blocks in its own
 * wait window. whileWaiting polls for that window on a timer and runs a scripted step that makes
 * the peer send events or clicks buttons. The peer is started once and shared by all tests, so
 * every Bench ends its teach-in connections when destroyed.
 */
#include "bidcos_peer.h"
#include "core/hardware/central_connection.h"
#include "core/hardware/com_library.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"
#include "ui/hardware/teach_in_wait.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using teachin::KeyAssignment;

namespace {

// Listens on a free loopback port and returns its number. The server closes when s goes out of
// scope, which leaves a port with most likely no listener, used to force connection failures.
int closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A device dialog as the procedures see it, on the real library against the peer.
struct Bench
{
    // Bench only refers to the peer and does not own it. The test class keeps the peer alive for
    // all tests.
    BidcosPeer &peer;
    Project project;
    ComLibrary library;
    // Members are built in declaration order: events needs library, and connection needs library,
    // events and project.EinstData. These members must therefore stay declared after the ones they
    // use.
    ComEventText events { library };
    CentralConnection connection { library, events, project.EinstData };
    // Questions the tests do not answer explicitly get No.
    ScriptedPrompter prompter { Prompter::Answer::No };
    // The dialog is held in a unique_ptr so a test can release and delete it during the wait. Both
    // buttons are its children and are deleted with it.
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
    QPushButton *ok = new QPushButton(QStringLiteral("OK"), dialog.get());
    QPushButton *teach = new QPushButton(QStringLiteral("Adresse &empfangen"), dialog.get());
    QString status;
    QStringList statusHistory;
    QStringList rows;
    // -1 means no row is current until a test sets one.
    int current = -1;
    // The two buttons are the ones a procedure disables while it waits, as the tests check. The
    // status callback keeps the latest text and appends every text to statusHistory.
    TeachInContext context { project, library, events, connection, prompter, dialog.get(),
        { ok, teach }, [this](const QString &s) {
            status = s;
            statusHistory << s;
        } };

    // The central and the FHZ2000 bridge both point at the peer's port, so every connection
    // reaches the same peer. The dialog is shown because waitWindow only reports visible windows
    // and the position check uses its frame geometry.
    explicit Bench(BidcosPeer &p)
        : peer(p)
    {
        project.EinstData.IPCentr = QStringLiteral("127.0.0.1");
        project.EinstData.IPAdrOwn = QStringLiteral("127.0.0.1");
        project.EinstData.PortOwn = 0;
        library.setCallTimeout(2000);
        connection.setCentralPort(peer.port());
        connection.setBridgePort(CentralConnection::kFhz2000Port, peer.port());
        dialog->setGeometry(100, 200, 400, 300);
        dialog->show();
    }
    ~Bench()
    {
        // Leaves the peer without registrations for the next test.
        EndTeachInConnections(context);
    }

    // FS20 and FHZ procedures need an interface of this kind in FHZInterfList. Without one they
    // fail at connection setup, as connectionFailures shows.
    void addFhz2000(const QString &name, const QString &address)
    {
        auto fhz = std::make_unique<THdwInterface>();
        fhz->Name = name;
        fhz->IType = 2000;
        fhz->HdwAddr = address;
        project.FHZInterfList.append(name, std::move(fhz));
    }

    // Gives the procedures five callbacks over rows and current: count, read current, set current,
    // read row and write row. Reading and writing assume an index inside rows.
    TeachInRows rowAccess()
    {
        return { [this] { return int(rows.size()); }, [this] { return current; },
            [this](int r) { current = r; }, [this](int r) { return rows.at(r); },
            [this](int r, const QString &a) { rows[r] = a; } };
    }

    // Connected already, with the peer's greeting events consumed.
    bool connectFirst()
    {
        // The connection is made ahead of time, then the test waits up to 5000 ms for the peer's
        // INSTALL_TEST greeting. Clearing the events afterwards means the procedure only sees
        // events the test triggers.
        if (connection.BuildConnectionToCent(prompter) != CentralConnection::kConnected)
            return false;
        const bool greeted = QTest::qWaitFor(
            [this] { return events.text().contains(QLatin1String("INSTALL_TEST")); }, 5000);
        events.clear();
        return greeted;
    }

    QWidget *waitWindow() const
    {
        // Returns null when the dialog has been released or when no WaitF window is visible.
        // whileWaiting relies on this to skip ticks outside a wait.
        QWidget *w = dialog ? dialog->findChild<QWidget *>(QStringLiteral("WaitF")) : nullptr;
        return w && w->isVisible() ? w : nullptr;
    }
    QString waitText() const
    {
        QWidget *w = waitWindow();
        // Assumes every visible wait window has a WaitLbl label.
        return w ? w->findChild<QLabel *>(QStringLiteral("WaitLbl"))->text() : QString();
    }

    void trigger(const QString &address, const QString &key, const QVariant &value)
    {
        const xmlrpc::CallResult r
            = peer.call(QStringLiteral("peer.trigger"), { address, key, value });
        // The peer answers 1 once it has delivered the event. QVERIFY2 returns from this helper
        // only, and the failure still counts for the test.
        QVERIFY2(r.ok() && r.value.toInt() == 1, "the peer did not deliver the event");
    }

    // Runs step(n) each time the wait window shows a new pass, until step returns false.
    void whileWaiting(std::function<bool(int)> step)
    {
        // The timer is a child of the dialog, so it dies with the dialog. count is shared so every
        // copy of the lambda sees the same counter. Ticks without a wait window do not advance it.
        auto *timer = new QTimer(dialog.get());
        auto count = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, count, step] {
            if (!waitWindow())
                return;
            if (!step((*count)++))
                timer->deleteLater();
        });
        // At 60 ms per tick, a step index of 150 means about 9 seconds of waiting. The tests use
        // that as their limit for a report that never arrives.
        timer->start(60);
    }
};

} // namespace

class TestTeachInWait : public QObject
{
    Q_OBJECT

    BidcosPeer m_peer;

private Q_SLOTS:
    // The peer is started once for every test, and its errors are printed if it fails to start.
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errors()));
    }

    // The procedure connects by itself; the key the peer reports fills the empty row.
    void receiveConnectsAndFillsAnEmptyRow()
    {
        Bench b(m_peer);
        // Row 1 is empty and current, so the greeting's press is written there without a question.
        // The step runs only once because it returns false.
        b.rows = { QStringLiteral("ABC0000002:2"), QString() };
        b.current = 1;
        // What the wait looked like, seen while it lasted.
        bool seen = false, buttonsDisabled = false, shot = false;
        QPoint position, expectedPosition;
        QString title, text, status;
        b.whileWaiting([&](int) {
            seen = true;
            const QRect d = b.dialog->frameGeometry();
            // The wait window is expected at the centre of the dialog's frame geometry.
            expectedPosition = QPoint((d.left() + d.width()) / 2, (d.top() + d.height()) / 2);
            position = b.waitWindow()->pos();
            title = b.waitWindow()->windowTitle();
            text = b.waitText();
            buttonsDisabled = !b.ok->isEnabled() && !b.teach->isEnabled();
            status = b.status;
            shot = testsupport::screenshot(*b.waitWindow(), QStringLiteral("teach_in_wait"));
            return false;
        });
        QCOMPARE(HmReceiveAddressTeachIn(b.context, b.rowAccess()), TeachInResult::Done);
        QVERIFY(seen);
        QVERIFY(shot);
        QCOMPARE(title, QStringLiteral("Meldung"));
        QCOMPARE(position, expectedPosition);
        QCOMPARE(text,
            QStringLiteral("Warte auf Adresse\nBitte betätigen Sie die Konfigurationstaste des "
                           "Moduls"));
        QVERIFY(buttonsDisabled);
        QCOMPARE(status, QStringLiteral("Warte auf Empfang"));
        QVERIFY(b.connection.isCentConnected());
        // The peer's greeting: a short press of ABC0000002:1.
        QCOMPARE(b.rows,
            (QStringList { QStringLiteral("ABC0000002:2"), QStringLiteral("ABC0000002:1") }));
        QCOMPARE(b.prompter.beeps(), 1);
        QVERIFY(b.prompter.texts().isEmpty());
        QVERIFY(b.ok->isEnabled() && b.teach->isEnabled());
        QVERIFY(!b.waitWindow());
        QVERIFY(b.status.isEmpty());
        // The procedure connected by itself, so the connecting status appears in the history. Once
        // the wait ends the status is blank again.
        QVERIFY(b.statusHistory.contains(QStringLiteral("Verbindung zu Zentrale wird aufgebaut")));
    }

    void receiveWarnsOfAnInstallTestAndAsksBeforeReplacing()
    {
        Bench b(m_peer);
        // Connecting first consumes the greeting, so only the three triggered events reach the
        // procedure.
        QVERIFY(b.connectFirst());
        b.rows = { QStringLiteral("ABC0000002:2"), QStringLiteral("ABC0000002:1") };
        b.prompter.queueAnswer(Prompter::Answer::Yes);
        // INSTALL_TEST yields the "not registered" warning, TEMPERATURE prompts nothing, and
        // PRESS_SHORT asks before replacing the filled row. The queued Yes answers that question.
        b.whileWaiting([&](int) {
            b.trigger(QStringLiteral("ABC0000002:2"), QStringLiteral("INSTALL_TEST"), true);
            b.trigger(QStringLiteral("ABC0000003:1"), QStringLiteral("TEMPERATURE"), 20.5);
            b.trigger(QStringLiteral("VIRT00001:4"), QStringLiteral("PRESS_SHORT"), true);
            return false;
        });
        QCOMPARE(HmReceiveAddressTeachIn(b.context, b.rowAccess()), TeachInResult::Done);
        QCOMPARE(b.prompter.texts(),
            (QStringList {
                QStringLiteral("Es wurde nur eine Test-Meldung der Taste empfangen, wahrscheinlich "
                               "ist die Taste nicht registriert."),
                QStringLiteral("Es wurde die Adresse VIRT00001:4 empfangen, soll diese in die "
                               "aktuelle Zeile eingesetzt werden?") }));
        QCOMPARE(b.rows.at(0), QStringLiteral("VIRT00001:4"));
        QCOMPARE(b.rows.at(1), QStringLiteral("ABC0000002:1"));
    }

    void cancelChangesNothing()
    {
        Bench b(m_peer);
        QVERIFY(b.connectFirst());
        b.rows = { QString() };
        b.whileWaiting([&](int) {
            // A press in flight when "Abbruch" is clicked is not taken any more.
            b.trigger(QStringLiteral("ABC0000002:1"), QStringLiteral("PRESS_SHORT"), true);
            QTest::mouseClick(
                b.waitWindow()->findChild<QPushButton *>(QStringLiteral("AbbruchBtn")),
                Qt::LeftButton);
            return false;
        });
        QCOMPARE(HmReceiveAddressTeachIn(b.context, b.rowAccess()), TeachInResult::Cancelled);
        QCOMPARE(b.rows, QStringList { QString() });
        QCOMPARE(b.prompter.beeps(), 0);
        // After a cancel, no events are left in the event text.
        QVERIFY(b.events.isEmpty());
        QVERIFY(!b.waitWindow());
        QVERIFY(b.ok->isEnabled() && b.teach->isEnabled());
    }

    void dialogClosedWhileWaiting()
    {
        Bench b(m_peer);
        QVERIFY(b.connectFirst());
        b.rows = { QString() };
        b.whileWaiting([&](int) {
            // The dialog is deleted in the middle of the wait, together with its buttons and the
            // timer.
            b.dialog.release()->deleteLater();
            return false;
        });
        QCOMPARE(HmReceiveAddressTeachIn(b.context, b.rowAccess()), TeachInResult::Cancelled);
        // The context still points at the deleted dialog and buttons, so they are cleared before
        // the Bench destructor passes the context to EndTeachInConnections.
        b.context.dialog = nullptr;
        b.context.buttons.clear();
        QCOMPARE(b.rows, QStringList { QString() });
    }

    void connectionFailures()
    {
        Bench b(m_peer);
        // Nothing listens on the central port, so the procedure fails at once with the connection
        // message.
        b.connection.setCentralPort(closedPort());
        b.rows = { QString() };
        QCOMPARE(HmReceiveAddressTeachIn(b.context, b.rowAccess()), TeachInResult::Failed);
        QCOMPARE(b.prompter.texts(),
            QStringList { QStringLiteral("Fehler bei Verbindungsaufbau mit Zentrale - Abbruch") });

        // No FHZ interface in the project: no bridge to ask.
        b.prompter.clear();
        // No FHZ interface has been added, so there is no bridge to connect to.
        QCOMPARE(
            Fs20ReceiveAddressTeachIn(b.context, b.rowAccess(), {}, {}), TeachInResult::Failed);
        QCOMPARE(b.prompter.texts(),
            QStringList { QStringLiteral("Fehler beim Verbindungsaufbau mit Schnittstelle ") });
        QVERIFY(b.ok->isEnabled());
    }

    void registerKey()
    {
        Bench b(m_peer);
        QVERIFY(b.connectFirst());
        QStringList texts;
        // The key press goes out once the wait shows that the pending configuration arrived.
        b.whileWaiting([&](int tick) {
            if (texts.isEmpty()) {
                texts << b.waitText();
                b.trigger(QStringLiteral("ABC0000002:0"), QStringLiteral("CONFIG_PENDING"), true);
                return true;
            }
            if (b.waitText() == texts.first() && tick < 150)
                return true;
            texts << b.waitText();
            b.trigger(QStringLiteral("ABC0000002:2"), QStringLiteral("PRESS_SHORT"), true);
            return false;
        });
        QCOMPARE(
            HmRegisterKeyTeachIn(b.context, QStringLiteral("ABC0000002:2")), TeachInResult::Done);
        const QString pending = QStringLiteral(
            "Bitte betätigen Sie die Konfigurationstaste und nach einigen Sekunden dann die "
            "aktuelle Taste");
        QCOMPARE(texts.value(0),
            QStringLiteral("Bitte betätigen Sie die aktuelle Taste, falls angefordert vorher die "
                           "Konfigurationstaste"));
        QCOMPARE(texts.value(1), pending);
        QVERIFY(b.statusHistory.contains(pending));
        QCOMPARE(
            b.prompter.texts(), QStringList { QStringLiteral("Taste erfolgreich registriert") });
        QCOMPARE(b.prompter.beeps(), 1);
        // The peer counts one use of the PRESS parameter of the registered key.
        QCOMPARE(m_peer.call(QStringLiteral("peer.usage"))
                     .value.toMap()
                     .value(QStringLiteral("ABC0000002:2/PRESS")),
            QVariant(1));

        // A key the central refuses: a warning, no waiting.
        b.prompter.clear();
        // The central refuses this key, which ends in one prompt of kind Warning and no wait.
        QCOMPARE(
            HmRegisterKeyTeachIn(b.context, QStringLiteral("ABC0000001:1")), TeachInResult::Failed);
        QCOMPARE(b.prompter.messages().size(), 1);
        QCOMPARE(b.prompter.messages().at(0).kind, Prompter::Kind::Warning);
        QCOMPARE(b.prompter.texts(),
            QStringList { QStringLiteral("Fehler bei Kommunikation mit Zentrale - Abbruch") });
    }

    void registerModule()
    {
        Bench b(m_peer);
        QVERIFY(b.connectFirst());
        QCOMPARE(HmRegisterModuleTeachIn(
                     b.context, { QStringLiteral("ABC0000002:1"), QStringLiteral("ABC0000002:2") }),
            TeachInResult::Done);
        QCOMPARE(b.prompter.texts(),
            QStringList { QStringLiteral(
                "Registrierung erfolgreich. Wählen Sie nun im Menü \"Zentrale\" des "
                "Displaywandtasters die Aktion \"Übernehmen\" aus damit die einzelnen Positionen "
                "aktiviert werden.") });
        b.prompter.clear();
        // One refused channel in the list makes the whole module registration fail.
        QCOMPARE(HmRegisterModuleTeachIn(
                     b.context, { QStringLiteral("ABC0000002:1"), QStringLiteral("ABC0000001:1") }),
            TeachInResult::Failed);
        QCOMPARE(b.prompter.texts(),
            QStringList { QStringLiteral("Fehler bei Kommunikation mit Zentrale - Abbruch") });
    }

    void fs20ReceiveFillsRowAfterRow()
    {
        Bench b(m_peer);
        b.addFhz2000(QStringLiteral("Zentrale"), QStringLiteral("FHZ12345"));
        b.rows = { QString(), QString(), QString() };
        QList<KeyAssignment> assigned;
        QString text;
        int rowAfterFirst = -1;
        // Each report goes out once the one before has been handled (slow builds take longer
        // than a tick for the round trip); a report that never arrives ends the wait.
        int sent = 0;
        // First report: row 0 is filled and current moves to 1. Second report: row 1 is filled.
        // INST-TIMEOUT from the interface's own address then ends the wait with Done and its
        // message.
        b.whileWaiting([&](int tick) {
            const bool stuck = tick > 150;
            if (sent == 0) {
                text = b.waitText();
                b.trigger(QStringLiteral("1B1B1B"), QStringLiteral("FS20"), 18);
                sent = 1;
            } else if (sent == 1 && (!b.rows.value(0).isEmpty() || stuck)) {
                rowAfterFirst = b.current;
                b.trigger(QStringLiteral("000001"), QStringLiteral("FS20"), 17);
                sent = 2;
            } else if (sent == 2 && (!b.rows.value(1).isEmpty() || stuck)) {
                b.trigger(QStringLiteral("FHZ12345"), QStringLiteral("INST-TIMEOUT"), 0);
                return false;
            }
            return true;
        });
        QCOMPARE(Fs20ReceiveAddressTeachIn(
                     b.context, b.rowAccess(), [] { return KeyAssignment::Auto; },
                     [&](KeyAssignment a) { assigned << a; }),
            TeachInResult::Done);
        QCOMPARE(text,
            QStringLiteral("Warte auf Adresse\nBitte betätigen Sie die entsprechende Taste des "
                           "Moduls"));
        QCOMPARE(rowAfterFirst, 1);
        // Row 2 stays empty but is current, two beeps mark the two filled rows, and the auto
        // assignment settles on Single exactly once.
        QCOMPARE(b.rows,
            (QStringList { QStringLiteral("1234 1234 - 1234"), QStringLiteral("1111 1111 - 1112"),
                QString() }));
        QCOMPARE(b.current, 2);
        QCOMPARE(assigned, QList<KeyAssignment> { KeyAssignment::Single });
        QCOMPARE(b.prompter.beeps(), 2);
        QCOMPARE(b.prompter.texts(),
            QStringList { QStringLiteral(
                "Es wurde bisher keine gültige Meldung zu dem aktuellen Modul empfangen. Daher hat "
                "das FHZ2000-Interface den Konfigurationsvorgang beendet.") });
        // The bridge connection stays open after the procedure returns, until
        // EndTeachInConnections closes it.
        QCOMPARE(
            b.connection.connectedBridgePorts(), QList<int> { CentralConnection::kFhz2000Port });

        // Closing the dialog leaves the bridge.
        EndTeachInConnections(b.context);
        QVERIFY(b.connection.connectedBridgePorts().isEmpty());
        QVERIFY(m_peer.call(QStringLiteral("peer.registrations")).value.toList().isEmpty());
    }

    void fhzSensorTakesTheReportedAddress()
    {
        Bench b(m_peer);
        b.addFhz2000(QStringLiteral("Zentrale"), QStringLiteral("FHZ12345"));
        // The field starts as "12". Only the second INSTHMS event, with value 2, replaces it. The
        // IData callback is never used.
        QString field = QStringLiteral("12");
        QList<int> iData;
        QString text;
        b.whileWaiting([&](int) {
            text = b.waitText();
            b.trigger(QStringLiteral("1A2B"), QStringLiteral("INSTHMS"), 1); // another kind
            b.trigger(QStringLiteral("1A2B"), QStringLiteral("INSTHMS"), 2);
            return false;
        });
        QCOMPARE(FhzSensorReceiveAddressTeachIn(
                     b.context, 2702, [&] { return field; }, [&](const QString &a) { field = a; },
                     [&](int v) { iData << v; }),
            TeachInResult::Done);
        QCOMPARE(text, QStringLiteral("Warte auf Adresse\nBitte legen Sie nun die Batterien ein"));
        QCOMPARE(field, QStringLiteral("6699"));
        QVERIFY(iData.isEmpty());
        QCOMPARE(b.prompter.beeps(), 1);
    }

    void setActuatorAddress()
    {
        Bench b(m_peer);
        b.addFhz2000(QStringLiteral("Zentrale"), QStringLiteral("FHZ12345"));
        QPushButton button(QStringLiteral("Adresse einstellen"));
        bool disabledMeanwhile = false;
        // The single shot fires while the call is still blocking and records whether the button
        // was disabled then. Afterwards the button must be enabled again.
        QTimer::singleShot(300, [&] { disabledMeanwhile = !button.isEnabled(); });
        QCOMPARE(Fs20SetActuatorAddress(b.context, QStringLiteral("Zentrale"),
                     QStringLiteral("1234 1234 - 1234"), &button),
            TeachInResult::Done);
        QVERIFY(disabledMeanwhile);
        QVERIFY(button.isEnabled());
        QCOMPARE(b.prompter.beeps(), 1);
        QVERIFY(b.prompter.texts().isEmpty());
        // The peer's log must hold the state command the interface was sent.
        QVERIFY(m_peer.call(QStringLiteral("peer.log"))
                    .value.toStringList()
                    .contains(QStringLiteral("ISTATE FHZ12345:1B1B1B=00")));

        struct Case
        {
            QString interfaceName, address, message;
        };
        // One failing input per case: no interface name, and an address of only 10 digits. Each
        // must fail before anything is sent, with no beep and the button left enabled.
        const Case cases[] = {
            { QString(), QStringLiteral("1234 1234 - 1234"),
                QStringLiteral("Es wurde kein FHZ-Interface ausgewählt. Der Aktor muss einem "
                               "FHZ-Interface zugewiesen werden.") },
            { QStringLiteral("Zentrale"), QStringLiteral("1234 1234 - 12  "),
                QStringLiteral("Die FS20-Adresse muss aus 12 Ziffern bestehen (eingegeben: 10).") },
        };
        for (const Case &c : cases) {
            b.prompter.clear();
            QCOMPARE(Fs20SetActuatorAddress(b.context, c.interfaceName, c.address, &button),
                TeachInResult::Failed);
            QCOMPARE(b.prompter.texts(), QStringList { c.message });
            QCOMPARE(b.prompter.beeps(), 0);
            QVERIFY(button.isEnabled());
        }

        b.prompter.clear();
        // The bridge port now points at a closed port, so connecting to the interface fails with
        // the connection message.
        b.connection.setBridgePort(CentralConnection::kFhz2000Port, closedPort());
        QCOMPARE(Fs20SetActuatorAddress(b.context, QStringLiteral("Zentrale"),
                     QStringLiteral("1234 1234 - 1234"), &button),
            TeachInResult::Failed);
        QCOMPARE(b.prompter.texts(),
            QStringList { QStringLiteral("Fehler beim Verbindungsaufbau mit Schnittstelle ") });
    }
};

QTEST_MAIN(TestTeachInWait)
#include "test_teach_in_wait.moc"
