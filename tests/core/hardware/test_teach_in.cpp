/*
 * Drives the teach-in procedures with scripted event strings and checks the decisions they return.
 * Each procedure is wrapped in a Machine whose closures call its feed and answer methods. run
 * parses the event text with ParseEvents, feeds the events in order, replays queued yes/no answers
 * whenever a decision asks a question, and stops at the first decision marked end. describe turns
 * each non-skip decision into one compact line, so a whole exchange compares as a QStringList.
 * Further tests cover the event parser, the wait texts, and the choice of bridge interfaces with
 * their command-line arguments.
 */
#include "core/hardware/teach_in.h"

#include "core/model/einst_data.h"
#include "core/model/keyed_list.h"
#include "core/model/records.h"

#include <QtTest>

#include <functional>

using namespace teachin;

namespace {

// A procedure as the wait loop drives it: feed, and answer questions from a queue.
struct Machine
{
    // Called once per parsed event. answer may be left empty for procedures that never ask,
    // because run calls it only when a decision has a question and an answer is still queued.
    std::function<Decision(const Event &)> feed;
    std::function<Decision(bool)> answer;
};

// Shortens the long fixed texts to tags so expected traces stay readable: the time-out text
// becomes TIMEOUT, the pending-configuration text CONFIG, and any text starting with the
// test-message sentence TEST. Every other text comes back unchanged.
QString token(const QString &text)
{
    if (text == kTimeoutMessage)
        return QStringLiteral("TIMEOUT");
    if (text == HmRegisterKey::configPendingText())
        return QStringLiteral("CONFIG");
    if (text.startsWith(QLatin1String("Es wurde nur eine Test-Meldung")))
        return QStringLiteral("TEST");
    return text;
}

// One line per decision that is no skip: "assign=2 store=X idata=12 beep msg=M next ask=A end".
QString describe(const Decision &d)
{
    // Fields are appended in a fixed order (wait, assign, store, idata, beep, msg, next, ask,
    // end), so an expected line must list them in that order, e.g. "store=XYZ0000001:3 beep end".
    QStringList parts;
    if (!d.waitText.isEmpty())
        parts << QStringLiteral("wait=") + token(d.waitText);
    // The enum is printed as its integer. The expected lines use assign=1 where the test names a
    // pair and assign=2 for single keys.
    if (d.assignment)
        parts << QStringLiteral("assign=%1").arg(int(*d.assignment));
    if (d.store)
        parts << QStringLiteral("store=") + *d.store;
    if (d.iData)
        parts << QStringLiteral("idata=%1").arg(*d.iData);
    if (d.beep)
        parts << QStringLiteral("beep");
    if (!d.message.isEmpty())
        parts << QStringLiteral("msg=") + token(d.message);
    if (d.nextRow)
        parts << QStringLiteral("next");
    if (!d.question.isEmpty()) {
        // The address starts 8 characters past the start of "Adresse ", which is that word plus
        // its blank, and runs up to " empfangen".
        const qsizetype from = d.question.indexOf(QLatin1String("Adresse ")) + 8;
        const QString address
            = d.question.mid(from, d.question.indexOf(QLatin1String(" empfangen")) - from);
        // Anything but the question about the address shows in full and fails the comparison.
        parts << (receivedAddressQuestion(address) == d.question ? QStringLiteral("ask=") + address
                                                                 : d.question);
    }
    if (d.end)
        parts << QStringLiteral("end");
    return parts.join(u' ');
}

// Answers are taken by value and consumed front to back. A decision is described before it is
// answered, so an "ask=X" line is followed by the line of the decision the answer produced. A
// question with no answer left ends the inner loop. An end decision, whether it comes from feed or
// from an answer, stops the outer loop, so later events are never fed.
QStringList run(Machine m, const QString &eventText, QList<bool> answers)
{
    QStringList trace;
    for (const Event &e : ParseEvents(eventText)) {
        Decision d = m.feed(e);
        while (true) {
            if (!d.isSkip())
                trace << describe(d);
            if (d.question.isEmpty() || answers.isEmpty())
                break;
            d = m.answer(answers.takeFirst());
        }
        if (d.end)
            break;
    }
    return trace;
}

// Builds one event in the text form ParseEvents reads: interface 81, the quoted address and key,
// then the value, closed by a semicolon. Several calls concatenate into a multi-event string.
QString ev(const QString &address, const QString &key, const QString &value = QStringLiteral("1"))
{
    return QStringLiteral("(81,\"%1\",\"%2\",%3);").arg(address, key, value);
}

} // namespace

class TestTeachIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two well-formed entries split into interface, address, key and value. The malformed "(bad)"
    // and the empty entry between the last two semicolons are dropped, which leaves 2 events.
    void parseEvents()
    {
        const QList<Event> events = ParseEvents(QStringLiteral(
            "(81,\"ABC0000002:1\",\"PRESS_SHORT\",1);(10070,\"1B1B1B\",\"FS20\",18);(bad);;"));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).interfaceId, QStringLiteral("81"));
        QCOMPARE(events.at(0).address, QStringLiteral("ABC0000002:1"));
        QCOMPARE(events.at(0).key, QStringLiteral("PRESS_SHORT"));
        QCOMPARE(events.at(1).value, QStringLiteral("18"));
    }

    // Each row gives the address already in the row, the events, the queued answers and the
    // expected trace. In the install-test row the test message appears once, the other events
    // before the press add no line, and the later press of the row's own address still ends the
    // procedure.
    void hmReceiveAddress_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("trace");
        const QString row = QStringLiteral("ABC0000002:1");
        // A long press from the expected address ends the procedure with a beep and stores
        // nothing, because the row already holds that address.
        QTest::newRow("own address") << row << ev(row, QStringLiteral("PRESS_LONG"))
                                     << QList<bool>() << QStringList { "beep end" };
        QTest::newRow("empty row takes it")
            << "" << ev(QStringLiteral("XYZ0000001:3"), QStringLiteral("SEQUENCE_OK"))
            << QList<bool>() << QStringList { "store=XYZ0000001:3 beep end" };
        // A different address prompts a question. Answering yes stores it and ends; answering no
        // ends without storing.
        QTest::newRow("other address, yes")
            << row << ev(QStringLiteral("XYZ0000001:3"), QStringLiteral("PRESS_SHORT"))
            << QList<bool> { true } << QStringList { "ask=XYZ0000001:3", "store=XYZ0000001:3 end" };
        QTest::newRow("other address, no")
            << row << ev(QStringLiteral("XYZ0000001:3"), QStringLiteral("PRESS_SHORT"))
            << QList<bool> { false } << QStringList { "ask=XYZ0000001:3", "end" };
        QTest::newRow("install test of the row, then the press")
            << row
            << ev(row, QStringLiteral("INSTALL_TEST"))
                + ev(QStringLiteral("XYZ0000001:3"), QStringLiteral("INSTALL_TEST"))
                + ev(QStringLiteral("ABC0000002:0"), QStringLiteral("CONFIG_PENDING"))
                + ev(row, QStringLiteral("PRESS_SHORT"))
            << QList<bool>() << QStringList { "msg=TEST", "beep end" };
        // With an empty row, an install test yields only skips, so nothing is traced.
        QTest::newRow("install test with an empty row is skipped")
            << "" << ev(row, QStringLiteral("INSTALL_TEST")) << QList<bool>() << QStringList();
    }

    void hmReceiveAddress()
    {
        QFETCH(QString, expected);
        QFETCH(QString, events);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, trace);
        // The closures capture m by reference. This is sound because run returns before m goes out
        // of scope.
        HmReceiveAddress m(expected);
        QCOMPARE(run({ [&](const Event &e) { return m.feed(e); },
                         [&](bool yes) { return m.answer(yes); } },
                     events, answers),
            trace);
    }

    // Of the six events only two give a non-skip decision: first a wait showing the
    // pending-configuration text, then the registration message with end, after which run feeds
    // nothing more.
    void hmRegisterKey()
    {
        HmRegisterKey m(QStringLiteral("ABC0000002:2"));
        const Machine machine { [&](const Event &e) { return m.feed(e); }, {} };
        const QString events = ev(QStringLiteral("XYZ0000001:0"), QStringLiteral("CONFIG_PENDING"))
            + ev(QStringLiteral("ABC0000002:0"), QStringLiteral("CONFIG_PENDING"))
            + ev(QStringLiteral("ABC0000002:1"), QStringLiteral("PRESS_SHORT"))
            + ev(QStringLiteral("ABC0000002:2"), QStringLiteral("INSTALL_TEST"))
            + ev(QStringLiteral("ABC0000002:2"), QStringLiteral("PRESS"))
            + ev(QStringLiteral("ABC0000002:2"), QStringLiteral("PRESS_LONG"));
        QCOMPARE(run(machine, events, {}),
            (QStringList { "wait=CONFIG", "beep msg=Taste erfolgreich registriert end" }));
    }

    // current is the row the procedure starts on, and lastRow is what currentRow() must report
    // after the run. In the "fill one after the other" row, storing into empty row 1 moves on to
    // row 2, and storing there ends the run because no row follows.
    void fs20ReceiveAddress_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("assignment");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("trace");
        QTest::addColumn<int>("lastRow");

        const QString a = QStringLiteral("1234 1234 - 1234"); // 1B1B1B
        const QString b = QStringLiteral("1111 1111 - 1112"); // 000001
        const QString zero = QStringLiteral("1111 1111 - 1111"); // 000000
        // Builds an event on interface 10070 with key FS20, the hex address, and a command value
        // that defaults to 17.
        const auto fs20 = [](const QString &hex, int command = 17) {
            return QStringLiteral("(10070,\"%1\",\"FS20\",%2);").arg(hex).arg(command);
        };
        // Test columns hold plain ints, so the enum values are cast here and cast back when the
        // machine is built.
        const int autoA = int(KeyAssignment::Auto), pair = int(KeyAssignment::Pairs);

        QTest::newRow("expected address") << QStringList { a } << 0 << pair << fs20("1B1B1B")
                                          << QList<bool>() << QStringList { "beep end" } << 0;
        QTest::newRow("empty rows fill one after the other")
            << QStringList { "", "", "" } << 1 << pair << fs20("1B1B1B") + fs20("000001")
            << QList<bool>()
            << QStringList { "store=" + a + " beep next", "store=" + b + " beep end" } << 2;
        QTest::newRow("000000 counts as empty")
            << QStringList { zero, "" } << -1 << pair << fs20("000001") << QList<bool>()
            << QStringList { "store=" + b + " beep next" } << 1;
        // A no answer leaves the procedure waiting, so the same address arriving again asks once
        // more. The yes answer then stores it and ends without moving on, so the row stays at 0.
        QTest::newRow("row with another address, no, then yes")
            << QStringList { a, "" } << 0 << pair << fs20("000001") + fs20("000001")
            << QList<bool> { false, true }
            << QStringList { "ask=" + b, "ask=" + b, "store=" + b + " end" } << 0;
        // Command 18 sets single keys and the run ends at once, so the second event with command
        // 17 is never fed.
        QTest::newRow("automatic assignment: 18 is single keys")
            << QStringList { a } << 0 << autoA << fs20("1B1B1B", 18) + fs20("1B1B1B", 17)
            << QList<bool>() << QStringList { "assign=2 beep end" } << 0;
        // Only the first stored row reports the assignment. The store into the second row carries
        // no assign.
        QTest::newRow("automatic assignment: 21 is single keys, once only")
            << QStringList { "", "" } << 0 << autoA << fs20("1B1B1B", 21) + fs20("000001", 17)
            << QList<bool>()
            << QStringList { "assign=2 store=" + a + " beep next", "store=" + b + " beep end" }
            << 1;
        QTest::newRow("automatic assignment: another command is a pair")
            << QStringList { a } << 0 << autoA << fs20("1B1B1B", 17) << QList<bool>()
            << QStringList { "assign=1 beep end" } << 0;
        // The address still matches row a when it comes with an interface prefix before a colon
        // and in lowercase hex.
        QTest::newRow("interface in front of the address")
            << QStringList { a } << 0 << pair << fs20("FHZ12345:1b1b1b") << QList<bool>()
            << QStringList { "beep end" } << 0;
        // The time-out event ends the procedure before the valid address behind it is seen.
        QTest::newRow("time-out") << QStringList { a } << 0 << pair
                                  << "(10070,\"\",\"INST-TIMEOUT\",0);" + fs20("1B1B1B")
                                  << QList<bool>() << QStringList { "msg=TIMEOUT end" } << 0;
        // An event from interface 81, an address with a non-hex letter and an address with seven
        // digits all give skips. The trace is empty and the row stays 0.
        QTest::newRow("other keys and broken addresses are skipped")
            << QStringList { "" } << 0 << autoA
            << "(81,\"ABC0000002:1\",\"PRESS_SHORT\",1);" + fs20("1B1B1G") + fs20("1B1B1B1")
            << QList<bool>() << QStringList() << 0;
    }

    void fs20ReceiveAddress()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, current);
        QFETCH(int, assignment);
        QFETCH(QString, events);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, trace);
        QFETCH(int, lastRow);
        Fs20ReceiveAddress m(rows, current, KeyAssignment(assignment));
        QCOMPARE(run({ [&](const Event &e) { return m.feed(e); },
                         [&](bool yes) { return m.answer(yes); } },
                     events, answers),
            trace);
        QCOMPARE(m.currentRow(), lastRow);
    }

    // modId selects the sensor kind and field is the address already stored. In the first row the
    // hex address 1A2B is stored in decimal: 1*4096 + 10*256 + 2*16 + 11 = 6699.
    void fhzSensorReceiveAddress_data()
    {
        QTest::addColumn<int>("modId");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QStringList>("trace");
        const auto e = [](const QString &address, const QString &key, int n) {
            return QStringLiteral("(10070,\"%1\",\"%2\",%3);").arg(address, key).arg(n);
        };
        const QString hms = QStringLiteral("INSTHMS"), es = QStringLiteral("INST-ES-DEV"),
                      em = QStringLiteral("INST-EM-DEV");
        QTest::newRow("hms new address as decimal")
            << 2702 << "" << e("1A2B", hms, 1) + e("1A2B", hms, 2)
            << QStringList { "store=6699 beep end" };
        QTest::newRow("hms same address")
            << 2702 << "6699" << e("1A2B", hms, 2) << QStringList { "beep end" };
        QTest::newRow("es sensor") << 2760 << "" << e("3F", es, 2) + e("3F", em, 1) + e("3F", es, 1)
                                   << QStringList { "store=3F idata=1 beep end" };
        QTest::newRow("em sensor second kind") << 2755 << "3F" << e("3F", es, 2) + e("3F", em, 2)
                                               << QStringList { "idata=12 beep end" };
        QTest::newRow("em sensor third kind")
            << 2766 << "" << e("07", em, 3) << QStringList { "store=07 idata=13 beep end" };
        QTest::newRow("time-out") << 2930 << ""
                                  << "(10070,\"\",\"INST-TIMEOUT\",0);" + e("07", em, 3)
                                  << QStringList { "msg=TIMEOUT end" };
        // Module 2910 answers neither the EM event nor the HMS event, so both are skipped.
        QTest::newRow("weather sensor skips everything else")
            << 2910 << "" << e("07", em, 3) + e("1A2B", hms, 210) << QStringList();
    }

    void fhzSensorReceiveAddress()
    {
        QFETCH(int, modId);
        QFETCH(QString, field);
        QFETCH(QString, events);
        QFETCH(QStringList, trace);
        FhzSensorReceiveAddress m(modId, field);
        // No answer closure is given; run never calls it here because it gets no queued answers.
        QCOMPARE(run({ [&](const Event &ev) { return m.feed(ev); }, {} }, events, {}), trace);
    }

    // modIds 2749 and 2750 get different second lines, so the text choice switches between these
    // neighbouring values.
    void waitTexts()
    {
        QCOMPARE(FhzSensorReceiveAddress::waitText(2749),
            QStringLiteral("Warte auf Adresse\nBitte legen Sie nun die Batterien ein"));
        QCOMPARE(FhzSensorReceiveAddress::waitText(2750),
            QStringLiteral("Warte auf Adresse\nBitte überprüfen Sie ob das Gerät in Betrieb ist."));
    }

    void bridges()
    {
        // Each interface is owned by the KeyedList under its name. The lambda fills only the three
        // fields that bridgesFor reads in this test.
        KeyedList<THdwInterface> list;
        auto add = [&](const QString &name, int type, const QString &address) {
            auto f = std::make_unique<THdwInterface>();
            f->Name = name;
            f->IType = type;
            f->HdwAddr = address;
            list.append(name, std::move(f));
        };
        // An empty list needs neither bridge. After types 2002 and 2001 are added, only fhz1xxx is
        // needed, and serialPort is the HdwAddr of the 2001 entry. Adding type 2000 then turns on
        // fhz2000.
        QVERIFY(!bridgesFor(list).fhz2000 && !bridgesFor(list).fhz1xxx);
        add(QStringLiteral("Netz"), 2002, QStringLiteral("192.168.0.7"));
        add(QStringLiteral("Seriell"), 2001, QStringLiteral("COM3"));
        BridgeNeeds needs = bridgesFor(list);
        QVERIFY(!needs.fhz2000 && needs.fhz1xxx);
        QCOMPARE(needs.serialPort, QStringLiteral("COM3"));
        add(QStringLiteral("Zentrale"), 2000, QStringLiteral("FHZ12345"));
        QVERIFY(bridgesFor(list).fhz2000);

        // Both argument builders join an IP with PortExecE as host:port and append CFG. The
        // fhz2000 variant uses IPCentr. The fhz1xxx variant puts the serial port first and uses
        // IPExecE.
        TEinstData s;
        s.IPCentr = QStringLiteral("192.168.0.10");
        s.PortExecE = 2110;
        QCOMPARE(fhz2000ConfigArguments(s), (QStringList { "192.168.0.10:2110", "CFG" }));
        s.IPExecE = QStringLiteral("192.168.0.11");
        QCOMPARE(fhz1xxxConfigArguments(s, QStringLiteral("COM3")),
            (QStringList { "COM3", "192.168.0.11:2110", "CFG" }));
    }
};

// Runs without a GUI application. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestTeachIn)
#include "test_teach_in.moc"
