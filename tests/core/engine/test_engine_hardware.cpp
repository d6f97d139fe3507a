// The engine and its devices: what goes out when (sends, "NOSEND", flag 16, no echo), how
// values turn into device values and back, and the bridge path against the simulated
// service acting as an FHZ bridge.

#include "bidcos_peer.h"
#include "core/engine/engine_hardware.h"
#include "core/files/ansi_codec.h"
#include "core/language/execution_code.h"
#include "core/language/program_compiler.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "test_support.h"

#include <QtTest>

using namespace engine;

namespace {

const QString kHost = QStringLiteral("127.0.0.1");
// Used twice in the NOHDW test: once to attach Lampe's channel and once in the exact log line the
// test expects.
const QString kSwitchChannel = QStringLiteral("ABC0000001:1");

// Compiles the project, then writes the code lines and the end line that CodeEndLine derives from
// them as ANSI-encoded, CRLF-terminated bytes, and reads that text back. Each test therefore runs
// the program in the form ReadExecutionCode accepts, not the compiler's in-memory lists. If either
// step fails it returns nothing, after a warning with the first compile error or the read error.
std::optional<ExecutionProgram> build(Project &p)
{
    const CompileOutput out = CompileProject(p, CompilerSections {});
    if (!out.errors.isEmpty()) {
        qWarning().noquote() << ListingLine(out.errors.first());
        return std::nullopt;
    }
    QByteArray bytes;
    for (const QString &line : out.code + QStringList { CodeEndLine(out.code) })
        bytes += ansi::encode(line) + "\r\n";
    QString error;
    std::optional<ExecutionProgram> program = ReadExecutionCode(bytes, error);
    if (!program)
        qWarning().noquote() << error;
    return program;
}

// Creates a device record for object o and moves it into the project's DevList under the object's
// name. It then links both ways: the object gets the stored pointer and the same hardware type,
// held in 16 bits on the object and 8 on the device. Port 0 and an empty interface are the
// defaults for devices that need neither.
TDevice *attach(Project &p, TPSObj *o, int system, const QString &address, const QString &key,
    int hdwTyp, int port = 0, const QString &interface = {})
{
    auto dev = std::make_unique<TDevice>();
    dev->DevNam = o->ObjNam;
    dev->HdwTyp = quint8(hdwTyp);
    dev->SysID = system;
    dev->AdrS = address;
    dev->IPPort = quint16(port);
    dev->ValueType = key;
    dev->HdwInterf = interface;
    dev->ObjP = o;
    // Only the pointer DevList returns is usable here, because dev has been moved from.
    TDevice *d = p.DevList.append(o->ObjNam, std::move(dev));
    o->DeviceP = d;
    o->HdwTyp = quint16(hdwTyp);
    return d;
}

// A state object (art 'U') with the given state names. VK is written only for a non-empty key, so
// the default leaves the hardware map empty.
CodeObject stateObject(const QStringList &states, const QString &key = {})
{
    CodeObject o;
    o.name = QStringLiteral("Objekt");
    o.art = QLatin1Char('U');
    o.states = states;
    if (!key.isEmpty())
        o.hardware.insert(QStringLiteral("VK"), key);
    return o;
}

// A number object (art 'N') with the range min..max. Unlike stateObject it always writes VK, even
// when the key is empty.
CodeObject numberObject(double min, double max, const QString &key)
{
    CodeObject o;
    o.name = QStringLiteral("Objekt");
    o.art = QLatin1Char('N');
    o.minVal = min;
    o.maxVal = max;
    o.hardware.insert(QStringLiteral("VK"), key);
    return o;
}

const QStringList kSwitch = { QStringLiteral("aus"), QStringLiteral("an") };
const QStringList kKey = { QStringLiteral("aus"), QStringLiteral("kurz"), QStringLiteral("lang") };
const QStringList kShutter = { QStringLiteral("oben"), QStringLiteral("viertel"),
    QStringLiteral("halb"), QStringLiteral("dreiviertel"), QStringLiteral("unten") };
const QStringList kLock
    = { QStringLiteral("verriegelt"), QStringLiteral("entriegelt"), QStringLiteral("offen") };

// A binding for the FromDevice rows. The flag chooses the bridge or the HomeMatic family, the
// address is fixed, and the key is the object's VK entry, which is empty when it has none.
DeviceBinding binding(const CodeObject &o, bool bridge = false)
{
    DeviceBinding b;
    b.family = bridge ? DeviceBinding::Family::Bridge : DeviceBinding::Family::HomeMatic;
    b.address = QStringLiteral("KEQ0000001:1");
    b.key = o.hardware.value(QStringLiteral("VK"));
    return b;
}

// A bare Value. valuesToDevices passes State for 'U' objects and Number for the rest.
Value valueOf(double number, Value::Kind kind = Value::Kind::Number)
{
    Value v;
    v.kind = kind;
    v.number = number;
    return v;
}

} // namespace

class TestEngineHardware : public QObject
{
    Q_OBJECT

    ScriptedPrompter m_prompter;

    // Sets the scripted prompter on the project before house::build fills in the shared test
    // house. Every test below then finds the same objects by name, such as Lampe, Flurlicht,
    // Dimmer, Knopf and Nacht.
    void house(Project &p)
    {
        p.setPrompter(&m_prompter);
        house::build(p);
    }

private Q_SLOTS:
    // Pins the German locale once for the whole class, since the expected value texts and log
    // lines are German.
    void initTestCase() { testsupport::pinGermanLocale(); }

    // Each row gives an object, the engine value to send, and the device key and QVariant
    // expected. The QVariant's type is compared as well, so bool, int and double are distinct
    // expectations. The rows fit level = 1 − index/(states − 1) for the shutter: index 1 of 5
    // gives 0.75 and index 4 gives 0.0. They fit (value − min)/(max − min) for number objects: 40
    // of 0..100 gives 0.4, 4 of 0..16 gives 0.25, and 120 is held to 1.0.
    void valuesToDevices_data()
    {
        QTest::addColumn<CodeObject>("object");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("sent");
        QTest::newRow("switch on")
            << stateObject(kSwitch, u"STATE"_qs) << 1.0 << u"STATE"_qs << QVariant(true);
        QTest::newRow("switch off")
            << stateObject(kSwitch, u"STATE"_qs) << 0.0 << u"STATE"_qs << QVariant(false);
        // State 2 of kLock is "offen". It is expected to go out under the key OPEN as true, not
        // under STATE.
        QTest::newRow("lock opens the door")
            << stateObject(kLock, u"STATE"_qs) << 2.0 << u"OPEN"_qs << QVariant(true);
        QTest::newRow("LED colour")
            << stateObject(QStringList { u"aus"_qs, u"rot"_qs, u"grün"_qs }, u"LED_STATUS"_qs)
            << 2.0 << u"LED_STATUS"_qs << QVariant(2);
        QTest::newRow("shutter down")
            << stateObject(kShutter, u"LEVEL"_qs) << 4.0 << u"LEVEL"_qs << QVariant(0.0);
        QTest::newRow("shutter a quarter down")
            << stateObject(kShutter, u"LEVEL"_qs) << 1.0 << u"LEVEL"_qs << QVariant(0.75);
        QTest::newRow("dimmer per cent")
            << numberObject(0, 100, u"LEVEL"_qs) << 40.0 << u"LEVEL"_qs << QVariant(0.4);
        QTest::newRow("FS20 dimmer steps")
            << numberObject(0, 16, u"LEVEL"_qs) << 4.0 << u"LEVEL"_qs << QVariant(0.25);
        QTest::newRow("dimmer above its range")
            << numberObject(0, 100, u"LEVEL"_qs) << 120.0 << u"LEVEL"_qs << QVariant(1.0);
        // The setpoint goes out unscaled, unlike the levels above.
        QTest::newRow("thermostat")
            << numberObject(6, 30, u"SETPOINT"_qs) << 21.5 << u"SETPOINT"_qs << QVariant(21.5);
        // A channel whose definition names no key: by the kind of its object.
        CodeObject dimmer = numberObject(0, 100, QString());
        // numberObject always writes VK, so the map is cleared to leave this channel without a
        // key. The row then expects LEVEL to be found anyway.
        dimmer.hardware.clear();
        dimmer.devCode = 1200;
        QTest::newRow("dimmer without key") << dimmer << 100.0 << u"LEVEL"_qs << QVariant(1.0);
    }
    // Adds the system and address entries and binds the object as number 0 of a one-object
    // program. The binding must be marked as output before ToDevice is tried. Then the key, the
    // QVariant's type and its value must all match the row.
    void valuesToDevices()
    {
        QFETCH(CodeObject, object);
        QFETCH(double, value);
        QFETCH(QString, key);
        QFETCH(QVariant, sent);
        ExecutionProgram p;
        object.hardware.insert(u"SY"_qs, u"6000"_qs);
        object.hardware.insert(u"AD"_qs, u"KEQ0000001:1"_qs);
        p.objects << object;
        QString error;
        const std::optional<DeviceBinding> b = BindingOf(p, 0, { kHost, kHost }, error);
        QVERIFY2(b, qPrintable(error));
        QVERIFY(b->output);
        const std::optional<DeviceValue> dv = ToDevice(object, *b,
            valueOf(
                value, object.art == QLatin1Char('U') ? Value::Kind::State : Value::Kind::Number));
        QVERIFY(dv);
        QCOMPARE(dv->key, key);
        QCOMPARE(dv->value.typeId(), sent.typeId());
        QCOMPARE(dv->value, sent);
    }

    // Each row feeds FromDevice a reported key and value together with the object's current value.
    // taken is the expected number, with -1 meaning no value comes back, and complaint says
    // whether an error text is expected. Ignored keys such as PRESS_CONT, INSTALL_TEST and WORKING
    // give nothing and no complaint. A state of 5 for a two-state switch, or a text for it, gives
    // nothing with a complaint.
    void valuesFromDevices_data()
    {
        QTest::addColumn<CodeObject>("object");
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("reported");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("taken"); // -1: ignored
        QTest::addColumn<bool>("complaint");
        const CodeObject key = stateObject(kKey, u"PRESS"_qs);
        const CodeObject sw = stateObject(kSwitch, u"STATE"_qs);
        CodeObject shutter = stateObject(kShutter, u"LEVEL"_qs);
        shutter.devCode = 1300;
        const CodeObject dimmer = numberObject(0, 100, u"LEVEL"_qs);
        const CodeObject fs20Dimmer = numberObject(0, 16, u"LEVEL"_qs);
        const CodeObject temp = numberObject(-20, 70, u"TEMPERATURE"_qs);
        QTest::newRow("short press")
            << key << false << u"PRESS_SHORT"_qs << QVariant(1.0) << 0.0 << 1.0 << false;
        QTest::newRow("long press")
            << key << false << u"PRESS_LONG"_qs << QVariant(1.0) << 0.0 << 2.0 << false;
        QTest::newRow("held key repeats")
            << key << false << u"PRESS_CONT"_qs << QVariant(1.0) << 0.0 << -1.0 << false;
        QTest::newRow("install test")
            << key << false << u"INSTALL_TEST"_qs << QVariant(1.0) << 0.0 << -1.0 << false;
        QTest::newRow("switch reports on")
            << sw << false << u"STATE"_qs << QVariant(1.0) << 0.0 << 1.0 << false;
        QTest::newRow("other key of the channel")
            << sw << false << u"WORKING"_qs << QVariant(1.0) << 0.0 << -1.0 << false;
        QTest::newRow("state out of range")
            << sw << false << u"STATE"_qs << QVariant(5.0) << 0.0 << -1.0 << true;
        QTest::newRow("text for a switch")
            << sw << false << u"STATE"_qs << QVariant(u"an"_qs) << 0.0 << -1.0 << true;
        // The reverse of the sending scale: 1.0 reads as index 0 (oben), and 0.5 as (1 − 0.5) × 4
        // = 2 (halb). Neither depends on the current value 4.
        QTest::newRow("shutter open")
            << shutter << false << u"LEVEL"_qs << QVariant(1.0) << 4.0 << 0.0 << false;
        QTest::newRow("shutter half")
            << shutter << false << u"LEVEL"_qs << QVariant(0.5) << 4.0 << 2.0 << false;
        QTest::newRow("dimmer level")
            << dimmer << false << u"LEVEL"_qs << QVariant(0.35) << 0.0 << 35.0 << false;
        QTest::newRow("temperature")
            << temp << false << u"TEMPERATURE"_qs << QVariant(21.3) << 0.0 << 21.3 << false;
        // Bridge rows report a numeric code under the key FS20, and the result may depend on the
        // current value. Code 18 with the switch at 1 gives 0, and code 19 gives 2 for the key but
        // nothing for the dimmer at 8.
        QTest::newRow("FS20 key press")
            << key << true << u"FS20"_qs << QVariant(17.0) << 0.0 << 1.0 << false;
        QTest::newRow("FS20 key held")
            << key << true << u"FS20"_qs << QVariant(19.0) << 0.0 << 2.0 << false;
        QTest::newRow("FS20 on") << sw << true << u"FS20"_qs << QVariant(17.0) << 0.0 << 1.0
                                 << false;
        QTest::newRow("FS20 toggle")
            << sw << true << u"FS20"_qs << QVariant(18.0) << 1.0 << 0.0 << false;
        QTest::newRow("FS20 shutter up")
            << shutter << true << u"FS20"_qs << QVariant(17.0) << 4.0 << 0.0 << false;
        QTest::newRow("FS20 shutter down")
            << shutter << true << u"FS20"_qs << QVariant(0.0) << 0.0 << 4.0 << false;
        QTest::newRow("FS20 dim step")
            << fs20Dimmer << true << u"FS20"_qs << QVariant(4.0) << 0.0 << 4.0 << false;
        QTest::newRow("FS20 dimmer on")
            << fs20Dimmer << true << u"FS20"_qs << QVariant(17.0) << 0.0 << 16.0 << false;
        QTest::newRow("FS20 dimming leaves the value")
            << fs20Dimmer << true << u"FS20"_qs << QVariant(19.0) << 8.0 << -1.0 << false;
    }
    // The complaint is checked in every row, including those where no value is taken. When taken
    // is -1 the value must be absent and nothing more is compared. Otherwise both the number and
    // the kind (State for 'U', Number otherwise) must match.
    void valuesFromDevices()
    {
        QFETCH(CodeObject, object);
        QFETCH(bool, bridge);
        QFETCH(QString, key);
        QFETCH(QVariant, reported);
        QFETCH(double, current);
        QFETCH(double, taken);
        QFETCH(bool, complaint);
        QString error;
        const std::optional<Value> v
            = FromDevice(object, binding(object, bridge), key, reported, valueOf(current), error);
        QCOMPARE(!error.isEmpty(), complaint);
        if (taken < 0) {
            QVERIFY(!v);
            return;
        }
        QVERIFY(v);
        QCOMPARE(v->number, taken);
        QCOMPARE(
            v->kind, object.art == QLatin1Char('U') ? Value::Kind::State : Value::Kind::Number);
    }

    // An entry is a bracketed tuple: an interface id, a quoted address, a quoted key, and a value
    // that is either a number or a quoted text. parsed is the four fields joined by '|'. It is
    // empty where the entry must be refused: a missing field, an unquoted address, an unquoted
    // non-number value, or missing brackets.
    void readsEventEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("parsed"); // empty: refused
        QTest::newRow("key press")
            << u"(81,\"ABC0000002:1\",\"PRESS_SHORT\",1)"_qs << u"81|ABC0000002:1|PRESS_SHORT|1"_qs;
        QTest::newRow("number") << u"(2001,\"KEQ1:1\",\"TEMPERATURE\",-3.5)"_qs
                                << u"2001|KEQ1:1|TEMPERATURE|-3.5"_qs;
        QTest::newRow("text") << u"(81,\"KEQ1:1\",\"MODE\",\"AUTO_x\")"_qs
                              << u"81|KEQ1:1|MODE|AUTO_x"_qs;
        QTest::newRow("missing field") << u"(81,\"KEQ1:1\",\"STATE\")"_qs << QString();
        QTest::newRow("unquoted address") << u"(81,KEQ1:1,\"STATE\",1)"_qs << QString();
        QTest::newRow("no number") << u"(81,\"KEQ1:1\",\"STATE\",x1)"_qs << QString();
        QTest::newRow("no brackets") << u"81,\"KEQ1:1\",\"STATE\",1"_qs << QString();
    }
    // The value is compared through toString, so both -3.5 and AUTO_x are checked as text.
    void readsEventEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, parsed);
        const std::optional<DeviceEvent> e = ParseEventEntry(entry);
        QCOMPARE(bool(e), !parsed.isEmpty());
        if (e)
            QCOMPARE(
                QStringList({ e->interfaceId, e->address, e->key, e->value.toString() }).join(u'|'),
                parsed);
    }

    // What the engine hands out for its devices: its own changes, flag 16 assignments without
    // a change, nothing "NOSEND" held back and nothing that came from the device.
    void sendsWhatTheEngineChanges()
    {
        Project p;
        house(p);
        // SendAssign is what makes Flurlicht go out on every assignment, even one that changes
        // nothing.
        p.ObjList.find(u"Flurlicht"_qs)->SendAssign = true;
        TPSObj *nacht = p.ObjList.find(u"Nacht"_qs);
        nacht->ExecEvent = 4;
        // Of these six assignments only two reach onSend: Lampe once as aus, and Flurlicht as aus.
        // The Dimmer switch-off sends nothing.
        nacht->AnwList = QStringList { house::menu(BuildNoSend(u"Lampe"_qs)),
            house::menu(BuildSwitchOn(u"Lampe"_qs)), house::menu(BuildSwitchOff(u"Lampe"_qs)),
            house::menu(BuildSwitchOff(u"Flurlicht"_qs)), house::menu(BuildSwitchOff(u"Dimmer"_qs)),
            house::menu(BuildSwitchOff(u"Lampe"_qs)) };
        TPSObj *knopf = p.ObjList.find(u"Knopf"_qs);
        knopf->ExecEvent = 4;
        knopf->AnwList = QStringList { house::menu(BuildSwitchOn(u"Lampe"_qs)),
            house::menu(BuildSwitchOn(u"Flurlicht"_qs)) };
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        // A virtual clock at a fixed moment keeps the test free of real waiting. runUntil is never
        // called, so no timers run.
        VirtualClock clock(QDateTime(QDate(2026, 3, 7), QTime(8, 0)));
        Engine e(*code, clock);
        QStringList sent;
        // onSend receives the object's number and its value. The lambda turns them into name=text
        // so the expectations read as plain strings.
        e.onSend = [&](int object, const Value &v) {
            sent << e.program().objects.at(object).name + u'=' + e.textOf(v);
        };
        e.start();
        // An empty Value from source Test runs Nacht's assignment list.
        e.input(e.objectNumber(u"Nacht"_qs), Value {}, u"Test"_qs);
        QCOMPARE(sent, QStringList({ u"Lampe=aus"_qs, u"Flurlicht=aus"_qs }));

        // The device reports: the value is taken, not sent back, and "NOSEND" is not used up.
        sent.clear();
        QString error;
        const int lampe = e.objectNumber(u"Lampe"_qs);
        // Input from the source Gerät stands for the device's own report. The value becomes an,
        // but onSend stays silent.
        e.input(lampe, *e.parseValue(lampe, u"an"_qs, error), u"Gerät"_qs);
        QCOMPARE(e.valueText(lampe), u"an"_qs);
        QVERIFY(sent.isEmpty());
        // A program switching the lamp the device just switched sends nothing new; a flag 16
        // object is told again.
        e.input(e.objectNumber(u"Knopf"_qs), Value {}, u"Test"_qs);
        // Second run: Flurlicht is already an, so only SendAssign makes it go out again. Lampe,
        // already switched on by the device, goes out in neither run.
        e.input(e.objectNumber(u"Knopf"_qs), Value {}, u"Test"_qs);
        QCOMPARE(sent, QStringList({ u"Flurlicht=an"_qs, u"Flurlicht=an"_qs }));
    }

    // The bridge path end to end: the simulated service plays the FHZ 2000 bridge; an FS20
    // key press reported by it runs the key's program, whose switching goes back to it.
    // Failures name the object; at the end the engine signs off.
    void bridgeAndFailuresAgainstThePeer()
    {
        // The peer plays the service on a local port. A failed start reports the peer's own
        // errors.
        BidcosPeer peer;
        QVERIFY2(peer.start(), qPrintable(peer.errors()));
        Project p;
        house(p);
        // A bridge interface named Keller with hardware address FHZ1234. Devices that name Keller
        // as their interface are addressed as FHZ1234:<device address>, as the trigger and
        // setValue strings below show.
        auto itf = std::make_unique<THdwInterface>();
        itf->Name = u"Keller"_qs;
        itf->IType = 2000;
        itf->SysID = 2000;
        itf->HdwAddr = u"FHZ1234"_qs;
        itf->IPPort = 12000;
        const QString itfName = itf->Name;
        p.FHZInterfList.append(itfName, std::move(itf));
        // Taste's program switches Lampe and Flurlicht on and sets Dimmer to 40. One press
        // therefore reaches the bridge device, the channel the service does not know, and the
        // dimmer that has no binding.
        TPSObj *taste = house::add(p, u"Taste"_qs, u"Taster2"_qs);
        taste->ValCode = 5;
        taste->ExecEvent = 1;
        taste->AnwList = QStringList { house::menu(BuildSwitchOn(u"Lampe"_qs)),
            house::menu(BuildSwitchOn(u"Flurlicht"_qs)),
            house::menu(BuildSetNumber(u"Dimmer"_qs, u"40"_qs)) };
        attach(p, taste, 2000, u"1B1B1B"_qs, u"PRESS"_qs, 2, 0, u"Keller"_qs);
        attach(p, p.ObjList.find(u"Lampe"_qs), 2000, u"1B1B1C"_qs, u"STATE"_qs, 1, 0, u"Keller"_qs);
        // A HomeMatic channel the service does not know, and an FS20 device of no central.
        attach(p, p.ObjList.find(u"Flurlicht"_qs), 6000, u"XEQ0000009:1"_qs, u"STATE"_qs, 1,
            peer.port());
        // Fehlt names no interface in FHZInterfList, so Dimmer gets a log line instead of a
        // binding. That leaves three bindings: Taste, Lampe and Flurlicht.
        attach(p, p.ObjList.find(u"Dimmer"_qs), 2000, u"1B1B1D"_qs, u"LEVEL"_qs, 1, 0, u"Fehlt"_qs);
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);

        RealClock clock;
        Engine e(*code, clock);
        EngineHardware::Options o;
        o.hosts = { kHost, kHost, peer.port(), peer.port() + 1 };
        o.ownAddress = QHostAddress(kHost);
        // A renewal period of 300 ms lets the re-registration after the simulated restart show up
        // well within the 5 s wait.
        o.refreshMs = 300;
        EngineHardware hw(e, o);
        QStringList log;
        hw.onLog = [&](const QString &text) { log << text; };
        e.start();
        hw.start();
        QCOMPARE(hw.bindings().size(), 3);
        QVERIFY2(
            log.contains(u"Dimmer: keiner FHZ-Zentrale zugeordnet, wird nicht angesprochen"_qs),
            qPrintable(log.join(u'\n')));
        // Each registration is a list: element 0 is the callback URL, and element 1 is a port
        // text, here expected to equal the peer's own port.
        const auto registrations
            = [&] { return peer.call(u"peer.registrations"_qs).value.toList(); };
        QCOMPARE(registrations().size(), 1);
        QCOMPARE(
            registrations().first().toList().value(1).toString(), QString::number(peer.port()));
        // A service that restarted has forgotten the engine; the renewal registers again.
        const QString url = registrations().first().toList().value(0).toString();
        // Calling init with only the URL drops that registration at the service, as the empty list
        // right after shows.
        QVERIFY(peer.call(u"init"_qs, { url }).ok());
        QVERIFY(registrations().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(registrations().size(), 1, 5000);

        // Reports FS20 code 17 for FHZ1234:1B1B1B. The call is expected to return 1 now that the
        // registration is back.
        QCOMPARE(
            peer.call(u"peer.trigger"_qs, { u"FHZ1234:1B1B1B"_qs, u"FS20"_qs, 17 }).value.toInt(),
            1);
        const auto peerLog = [&] { return peer.call(u"peer.log"_qs).value.toStringList(); };
        // Lampe's switch-on comes back through the bridge address as STATE=True. The send
        // completes later, hence the timed wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            peerLog().contains(u"setValue FHZ1234:1B1B1C STATE=True"_qs), 5000);
        // Code 17 was taken as kurz for Taste, as in the FS20 key press row above.
        QCOMPARE(e.valueText(e.objectNumber(u"Taste"_qs)), u"kurz"_qs);
        // All sends must be finished, failed ones included, before the log is checked. The
        // Flurlicht failure must appear exactly once, naming the object, channel, key, value and
        // the text the service returned.
        QTRY_VERIFY_WITH_TIMEOUT(hw.pendingSends() == 0, 5000);
        QVERIFY2(
            log.filter(u"Senden fehlgeschlagen: Flurlicht (XEQ0000009:1 STATE = true): fault -2"_qs)
                    .size()
                == 1,
            qPrintable(log.join(u'\n')));

        // Stopping signs off at the service, so its registration list is empty again.
        hw.stop();
        QVERIFY(registrations().isEmpty());
    }

    // A thermostat's channel reports the room temperature into its "Temperatur"; the heating
    // assignment then switches its actuator at the service.
    void thermostatReadingDrivesTheHeating()
    {
        BidcosPeer peer;
        QVERIFY2(peer.start(), qPrintable(peer.errors()));
        Project p;
        house(p);
        // Heizstab is the actuator named in the thermostat's assignment. It sits on a peer channel
        // under the key STATE.
        TPSObj *heizstab = house::add(p, u"Heizstab"_qs, u"Licht"_qs);
        attach(p, heizstab, 6000, u"ABC0000001:1"_qs, u"STATE"_qs, 1, peer.port());
        // addThermostat creates the device record. Its fields are then rewritten: system 6000 like
        // Heizstab, channel ABC0000003:1, key SETPOINT, and type 2 on both the channel and the
        // object.
        TPSObj *bad = house::addThermostat(p, u"Bad"_qs, u"Heizstab;2;;"_qs);
        TDevice *channel = bad->DeviceP;
        channel->SysID = 6000;
        channel->AdrS = u"ABC0000003:1"_qs;
        channel->IPPort = quint16(peer.port());
        channel->ValueType = u"SETPOINT"_qs;
        channel->HdwTyp = 2;
        bad->HdwTyp = 2;
        p.HeatProfiles = u"/;-0,3/-0,6;/;/;/;/;/;"_qs;
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);

        RealClock clock;
        Engine e(*code, clock);
        EngineHardware::Options o;
        o.hosts = { kHost, kHost, peer.port() + 1, peer.port() + 2 };
        o.ownAddress = QHostAddress(kHost);
        EngineHardware hw(e, o);
        QStringList log;
        hw.onLog = [&](const QString &text) { log << text; };
        e.start();
        hw.start();
        // The trigger below is expected to return 1, so the registration must be in place first.
        QTRY_COMPARE_WITH_TIMEOUT(
            peer.call(u"peer.registrations"_qs).value.toList().size(), 1, 5000);
        QString error;
        const int b = e.objectNumber(u"Bad"_qs);
        // Sets the setpoint to 21 as test input before any reading arrives.
        e.input(b, *e.parseValue(b, u"21"_qs, error), u"Test"_qs);
        // A TEMPERATURE report from the thermostat's channel. With the setpoint at 21, the test
        // expects a reading of 19.5 to switch Heizstab on and to leave Bad's value unchanged.
        QCOMPARE(peer.call(u"peer.trigger"_qs, { u"ABC0000003:1"_qs, u"TEMPERATURE"_qs, 19.5 })
                     .value.toInt(),
            1);
        const auto peerLog = [&] { return peer.call(u"peer.log"_qs).value.toStringList(); };
        QTRY_VERIFY_WITH_TIMEOUT(peerLog().contains(u"setValue ABC0000001:1 STATE=True"_qs), 5000);
        QCOMPARE(e.valueText(e.objectNumber(u"Heizstab"_qs)), u"an"_qs);
        QCOMPARE(e.valueText(b), u"21"_qs); // the reading is no setpoint
        // No "nicht verwertbar" line may appear, so the TEMPERATURE report was used rather than
        // refused.
        QVERIFY2(log.filter(u"nicht verwertbar"_qs).isEmpty(), qPrintable(log.join(u'\n')));
        hw.stop();
    }

    // A service that takes calls and never answers: the registration fails and is asked
    // again later; a send is tried twice within its short time-out, then logged with the
    // object's name, and the engine's timers run on meanwhile.
    void silentServiceLosesNothingSilently()
    {
        BidcosPeer peer;
        // In silent mode the peer accepts calls but never answers, so every call runs into
        // timeoutMs.
        QVERIFY2(peer.start(u"silent"_qs), qPrintable(peer.errors()));
        Project p;
        house(p);
        attach(
            p, p.ObjList.find(u"Lampe"_qs), 6000, u"KEQ0000001:1"_qs, u"STATE"_qs, 1, peer.port());
        TPSObj *knopf = p.ObjList.find(u"Knopf"_qs);
        knopf->ExecEvent = 4;
        knopf->AnwList = QStringList { house::menu(BuildSwitchOn(u"Lampe"_qs)) };
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        RealClock clock;
        Engine e(*code, clock);
        EngineHardware::Options o;
        o.hosts = { kHost, kHost };
        o.ownAddress = QHostAddress(kHost);
        // 300 ms per call keeps the two send attempts near 600 ms in total.
        o.timeoutMs = 300;
        EngineHardware hw(e, o);
        QStringList log;
        hw.onLog = [&](const QString &text) { log << text; };
        e.start();
        hw.start();
        // start has already returned after the failed registration, so its one log line is there
        // at once: the address and port come first, the 30 s retry last.
        QCOMPARE(log.size(), 1);
        QVERIFY2(
            log.first().startsWith(u"Anmeldung bei 127.0.0.1:%1 fehlgeschlagen"_qs.arg(peer.port()))
                && log.first().endsWith(u"neuer Versuch in 30 s"_qs),
            qPrintable(log.first()));

        QElapsedTimer sent;
        sent.start();
        qint64 tickedAt = -1;
        // A 100 ms timer on the same real clock. tickedAt below 300 shows it fired while the send
        // was still waiting for an answer, so sending does not hold up the engine's timers.
        clock.callAt(
            QDateTime::currentDateTime().addMSecs(100), [&] { tickedAt = sent.elapsed(); });
        e.input(e.objectNumber(u"Knopf"_qs), Value {}, u"Test"_qs);
        // The send counts as pending right after the input, before any answer or time-out.
        QCOMPARE(hw.pendingSends(), 1);
        const QString failed
            = u"Senden fehlgeschlagen: Lampe (KEQ0000001:1 STATE = true): no answer"_qs;
        QTRY_VERIFY_WITH_TIMEOUT(log.filter(failed).size() == 1, 5000);
        // 550 instead of 600 leaves some slack below two full time-outs.
        QVERIFY2(
            sent.elapsed() >= 550, qPrintable(QString::number(sent.elapsed()))); // twice 300 ms
        QVERIFY(tickedAt >= 0 && tickedAt < 300);
        QCOMPARE(hw.pendingSends(), 0);
    }

    // NOHDW: no registration and no call, every value that would have gone out in the log.
    void withoutHardwareOnlyLogs()
    {
        BidcosPeer peer;
        QVERIFY2(peer.start(), qPrintable(peer.errors()));
        Project p;
        house(p);
        attach(p, p.ObjList.find(u"Lampe"_qs), 6000, kSwitchChannel, u"STATE"_qs, 1, peer.port());
        TPSObj *knopf = p.ObjList.find(u"Knopf"_qs);
        knopf->ExecEvent = 4;
        knopf->AnwList = QStringList { house::menu(BuildSwitchOn(u"Lampe"_qs)) };
        const std::optional<ExecutionProgram> code = build(p);
        QVERIFY(code);
        // A virtual clock is enough here, because with noHardware nothing waits on the network.
        VirtualClock clock(QDateTime(QDate(2026, 3, 7), QTime(8, 0)));
        Engine e(*code, clock);
        EngineHardware::Options o;
        o.hosts = { kHost, kHost };
        o.ownAddress = QHostAddress(kHost);
        // noHardware turns each would-be send into one log line. Nothing stays pending, no
        // callback port is opened (it reads 0), and the peer sees neither a registration nor a
        // call.
        o.noHardware = true;
        EngineHardware hw(e, o);
        QStringList log;
        hw.onLog = [&](const QString &text) { log << text; };
        e.start();
        hw.start();
        e.input(e.objectNumber(u"Knopf"_qs), Value {}, u"Test"_qs);
        QCOMPARE(log,
            QStringList {
                u"NOHDW, nicht gesendet: Lampe (%1 STATE = true)"_qs.arg(kSwitchChannel) });
        QCOMPARE(hw.pendingSends(), 0);
        QCOMPARE(hw.callbackPort(), 0);
        hw.stop();
        QVERIFY(peer.call(u"peer.registrations"_qs).value.toList().isEmpty());
        QVERIFY(peer.call(u"peer.log"_qs).value.toStringList().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEngineHardware)
#include "test_engine_hardware.moc"
