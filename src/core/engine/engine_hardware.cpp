/*
 * Connects engine objects to device channels. BindingOf turns an object's hardware fields into a
 * DeviceBinding with host, port, interface id, channel address and value key. ToDevice and
 * FromDevice convert values in each direction, and ParseEventEntry reads one entry of the event
 * text. EngineHardware::start binds all objects, groups the bindings by host and port into Service
 * records, starts the callback server and registers with each service. Events then flow through
 * takeEvents, m_byChannel and FromDevice into engine inputs. Engine sends flow through
 * onEngineSend, ToDevice and a per-service queue to drain, which makes one setValue call at a
 * time; stop empties the queues, unregisters and shuts down the server.
 */
#include "core/engine/engine_hardware.h"

#include "core/hardware/xmlrpc_call.h"

#include <QDeadlineTimer>
#include <QEventLoop>

#include <cmath>

namespace engine {

namespace {

// Codes compared with an object's device fields: the first two with the "SY" system field in
// BindingOf, the next three with hdwKind or devCode, and kSensor with hdwTyp.
constexpr int kHomeMatic = 6000;
constexpr int kFhz = 2000;
constexpr int kShutter = 1300;
constexpr int kDimmer = 1200;
constexpr int kThermostat = 10000;
constexpr int kSensor = 2;
// Upper bound on the size of a setValue answer, passed to each asynchronous call in drain.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

// FS20 command numbers a bridge reports: 0 off, 1 to 16 dim levels, 17 on, 18 toggle, 19 to
// 21 dimming up and down (what a held key sends).
constexpr int kFs20Off = 0;
constexpr int kFs20On = 17;
constexpr int kFs20Toggle = 18;
constexpr int kFs20DimFirst = 19;
constexpr int kFs20DimLast = 21;
constexpr int kFs20Steps = 16;

// Either field marks a shutter, so an object carrying the code only in devCode still counts;
// derivedKey gives such objects LEVEL, and the bridge branch of FromDevice maps "on" to their
// first state.
bool isShutter(const CodeObject &o)
{
    return o.hdwKind == kShutter || o.devCode == kShutter;
}

// The key of a measured value by its code; empty for a code that names none.
QString measuredKey(int code)
{
    // Built once on first call; value() returns an empty string for any code not listed, such as
    // 52.
    static const QHash<int, QString> measured
        = { { 51, QStringLiteral("TEMPERATURE") }, { 53, QStringLiteral("HUMIDITY") },
              { 54, QStringLiteral("WIND_SPEED") }, { 55, QStringLiteral("RAIN_COUNTER") },
              { 56, QStringLiteral("WIND_DIRECTION") }, { 59, QStringLiteral("AIR_PRESSURE") },
              { 61, QStringLiteral("BRIGHTNESS") }, { 71, QStringLiteral("ENERGY_COUNTER") },
              { 75, QStringLiteral("GAS_ENERGY_COUNTER") }, { 80, QStringLiteral("VALVE_STATE") } };
    return measured.value(code);
}

// System variables their channel feeds: the last field of a variable names what it carries,
// as a measured-value code (a thermostat's "Temperatur": 51) or as the key itself
// ("WINDOW"). Pairs of variable name and key.
QList<std::pair<QString, QString>> channelVariables(const CodeObject &o)
{
    QList<std::pair<QString, QString>> out;
    for (const CodeSystemVariable &v : o.systemVariables) {
        // Field 2 is the third entry; a variable with fewer fields yields an empty source, which
        // fails the key check below and is skipped.
        const QString source = v.fields.value(2).trimmed();
        bool number = false;
        const int code = source.toInt(&number);
        const QString key = number ? measuredKey(code) : source;
        // Only keys that start with a letter and contain nothing but A–Z, digits and underscores
        // pass. "51" becomes TEMPERATURE and passes, "52" maps to empty and is dropped, and
        // "Window" fails because of its lower-case letters.
        const bool keyLike = !key.isEmpty() && key.at(0).isLetter()
            && std::all_of(key.cbegin(), key.cend(), [](QChar c) {
                   return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
               });
        if (keyLike)
            out.append({ v.name, key });
    }
    return out;
}

// The key a channel without one in its definition uses, from the kind of its object.
QString derivedKey(const CodeObject &o)
{
    // The shutter test comes before the switch, so a shutter of any art gets LEVEL.
    if (isShutter(o))
        return QStringLiteral("LEVEL");
    switch (o.art.unicode()) {
    case 'N': {
        if (o.hdwKind == kDimmer || o.devCode == kDimmer)
            return QStringLiteral("LEVEL");
        if (o.hdwKind == kThermostat)
            return QStringLiteral("SETPOINT");
        // Other numeric objects take the measured key of their devCode, so devCode 53 gives
        // HUMIDITY and an unlisted code falls back to VALUE.
        const QString key = measuredKey(o.devCode);
        return key.isEmpty() ? QStringLiteral("VALUE") : key;
    }
    case 'S':
        return QStringLiteral("TEXT");
    default:
        // Keys of the FHZ family: single keys (1) and key pairs (2) with value code 5.
        if (o.hdwTyp == kSensor && o.valCode == 5 && (o.devCode == 1 || o.devCode == 2))
            return QStringLiteral("PRESS");
        return QStringLiteral("STATE");
    }
}

// A state value holds the index as its number and points at the object's state list, so it is
// usable only while that CodeObject lives.
Value stateValue(const CodeObject &o, int index)
{
    Value v;
    v.kind = Value::Kind::State;
    v.number = index;
    v.states = &o.states;
    return v;
}

Value numberValue(double d)
{
    Value v;
    v.number = d;
    return v;
}

// Text values are refused even when they look numeric, so a quoted "12" stays text; bools convert
// to 1 or 0, and NaN or infinity count as unreadable.
std::optional<double> numberOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Text of a reported or sent value for log lines and input reasons, with bools spelled out.
QString shownValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

} // namespace

// --- binding ---

std::optional<DeviceBinding> BindingOf(
    const ExecutionProgram &program, int object, const HardwareHosts &hosts, QString &error)
{
    // error is cleared first, so after the call an empty error means either a binding or an object
    // with no hardware fields at all.
    error.clear();
    const CodeObject &o = program.objects.at(object);
    // An object without hardware fields gets no binding and no error: the quiet case for plain
    // objects.
    if (o.hardware.isEmpty())
        return std::nullopt;
    const QString address = o.hardware.value(QStringLiteral("AD")).trimmed();
    const int system = o.hardware.value(QStringLiteral("SY")).toInt();
    DeviceBinding b;
    b.object = object;
    // An explicit "VK" key wins and is upper-cased, so "level" and "LEVEL" bind the same;
    // otherwise derivedKey picks one from the object's kind.
    b.key = o.hardware.value(QStringLiteral("VK")).trimmed().toUpper();
    if (b.key.isEmpty())
        b.key = derivedKey(o);
    // output needs the key settled first, because a PRESS key marks an input even on an actuator
    // type; sensors and objects of art 'B' or 'M' are never sent to.
    b.output = o.hdwTyp != kSensor && b.key != QLatin1String("PRESS") && o.art != QLatin1Char('B')
        && o.art != QLatin1Char('M');
    // The check comes after key and output are filled, but a missing address still ends with no
    // binding and a logged reason.
    if (address.isEmpty()) {
        error = QStringLiteral("%1: Gerät ohne Adresse, wird nicht angesprochen").arg(o.name);
        return std::nullopt;
    }
    if (system == kHomeMatic) {
        b.family = DeviceBinding::Family::HomeMatic;
        b.host = hosts.central;
        b.port = o.hardware.value(QStringLiteral("IPP")).toInt();
        // An "IPP" port outside 1..65535, including a missing one read as 0, falls back to the
        // "BT" field when that is 2000 or 2001, and to 2001 otherwise; IPP empty with BT 2000
        // gives port 2000.
        if (b.port <= 0 || b.port > 65535) {
            const int bus = o.hardware.value(QStringLiteral("BT")).toInt();
            b.port = bus == 2000 || bus == 2001 ? bus : 2001;
        }
        // The interface id comes from the port alone; events carry it in their first field, and
        // start and takeEvents use it to match channels.
        b.interfaceId = ComLibrary::InterfaceIdForPort(b.port);
        b.address = address;
        return b;
    }
    // Bridge devices need the central they belong to in "HA"; its name prefixes the address.
    if (system == kFhz) {
        const QString central = o.hardware.value(QStringLiteral("HA")).trimmed();
        if (central.isEmpty()) {
            error = QStringLiteral("%1: keiner FHZ-Zentrale zugeordnet, wird nicht angesprochen")
                        .arg(o.name);
            return std::nullopt;
        }
        b.family = DeviceBinding::Family::Bridge;
        b.host = hosts.bridges;
        // Interface type less 2000: 0 the FHZ 2000, 1 and 2 the FHZ 1000/1300.
        b.port = o.hardware.value(QStringLiteral("II")).toInt() == 0 ? hosts.fhz2000Port
                                                                     : hosts.fhz1xxxPort;
        b.interfaceId = ComLibrary::InterfaceIdForPort(b.port);
        // The bridge names a channel as central:address, so "HA" FHZ1234 and "AD" 1B1B1B give
        // "FHZ1234:1B1B1B".
        b.address = central + QLatin1Char(':') + address;
        return b;
    }
    // Any other system code, including 0 from a missing "SY", is reported by object name and
    // number and left unbound.
    error = QStringLiteral("%1: Gerätesystem %2 wird von der Ausführung nicht angesprochen")
                .arg(o.name)
                .arg(system);
    return std::nullopt;
}

// --- values ---

std::optional<DeviceValue> ToDevice(const CodeObject &o, const DeviceBinding &b, const Value &v)
{
    // Only art 'U', 'N' and 'S' produce a value; for any other art nothing comes back, so
    // onEngineSend sends nothing.
    const bool level = b.key == QLatin1String("LEVEL");
    switch (o.art.unicode()) {
    case 'U': {
        const int count = int(o.states.size());
        const int index = int(v.number);
        if (level) // HomeMatic's LEVEL 1 is open, our first state is "oben"
            return DeviceValue { b.key, count > 1 ? 1.0 - double(index) / (count - 1) : 0.0 };
        // A STATE key sends state indexes 0 and 1 as false and true; a higher index goes out as
        // OPEN only when its state is named "offen".
        if (b.key == QLatin1String("STATE")) {
            if (index == 0 || index == 1)
                return DeviceValue { b.key, index == 1 };
            if (o.states.value(index).compare(QLatin1String("offen"), Qt::CaseInsensitive) == 0)
                return DeviceValue { QStringLiteral("OPEN"), true }; // a door lock opens the door
        }
        // Other keys, and STATE indexes above 1 not named "offen", send the plain index as an int.
        return DeviceValue { b.key, index };
    }
    case 'N':
        if (level) {
            const double span = o.maxVal - o.minVal;
            // The number is scaled onto 0..1 over min..max and clamped: with min 0 and max 100, 25
            // gives 0.25 and 120 gives 1.0; an empty or inverted span sends 0.
            const double l = span > 0 ? (v.number - o.minVal) / span : 0.0;
            return DeviceValue { b.key, std::clamp(l, 0.0, 1.0) };
        }
        return DeviceValue { b.key, v.number };
    case 'S':
        // Text objects send their text under the key unchanged.
        return DeviceValue { b.key, v.text };
    default:
        return std::nullopt;
    }
}

std::optional<Value> FromDevice(const CodeObject &o, const DeviceBinding &b, const QString &key,
    const QVariant &value, const Value &current, QString &error)
{
    // error is cleared so that no value with an empty error means the event simply was not for
    // this object.
    error.clear();
    const int count = int(o.states.size());
    // Bridge events under the key "FS20" carry a command number and are taken whatever the
    // binding's key; all other events must match that key.
    const bool fs20 = b.family == DeviceBinding::Family::Bridge && key == QLatin1String("FS20");
    const std::optional<double> number = numberOf(value);
    // Fills error with the object's name, the value, the address and the key, and yields no value;
    // every branch that gets something it cannot convert ends here.
    const auto unreadable = [&] {
        error = QStringLiteral("%1: Wert %2 von %3 %4 nicht verwertbar")
                    .arg(o.name, shownValue(value), b.address, key);
        return std::nullopt;
    };

    // Objects of art 'B' and 'M' react to any bridge command, to their own key, or, for a PRESS
    // binding, to any PRESS_ key; the value is ignored and 0 marks the press.
    if (o.art == QLatin1Char('B') || o.art == QLatin1Char('M')) {
        if (!fs20 && key != b.key
            && !(b.key == QLatin1String("PRESS") && key.startsWith(u"PRESS_")))
            return std::nullopt;
        return numberValue(0); // pressed
    }

    // PRESS bindings map a short press to 1 and a long press to 2.
    if (b.key == QLatin1String("PRESS")) {
        int index = -1;
        if (fs20) {
            if (!number)
                return unreadable();
            const int command = int(*number);
            // Dim commands 19 to 21 come from a held key and count as a long press (2); every
            // other command counts as a short one (1).
            index = command >= kFs20DimFirst && command <= kFs20DimLast ? 2 : 1;
        } else if (key == QLatin1String("PRESS_SHORT") || key == QLatin1String("PRESS_LONG")) {
            if (!number)
                return unreadable();
            if (*number == 0)
                return std::nullopt; // a key is pressed, never released by an event
            index = key == QLatin1String("PRESS_LONG") ? 2 : 1;
        } else {
            return std::nullopt; // PRESS_CONT, INSTALL_TEST ...
        }
        // Numeric objects take 1 or 2 directly; state objects take that index clipped to their
        // last state, so two states and a long press give index 1, and no states give 0.
        if (o.art != QLatin1Char('U'))
            return numberValue(index);
        return stateValue(o, std::min(index, std::max(0, count - 1)));
    }

    // Past this point a non-bridge event must carry exactly the bound key; case matters, since the
    // binding key was upper-cased and the event key is used as sent.
    if (!fs20 && key != b.key)
        return std::nullopt;

    if (fs20) {
        if (!number)
            return unreadable();
        const int command = int(*number);
        // Commands above 18, among them dimming and timer commands, and negative numbers are
        // ignored without an error.
        if (command < 0 || command > kFs20Toggle)
            return std::nullopt; // dimming steps and timer commands leave the value
        if (o.art == QLatin1Char('N')) {
            // For numeric objects, off gives min and on gives max. Toggle goes to min if the
            // current value is above min, and to max otherwise. A dim level n gives min +
            // span·n/16, so on 0..100 command 4 gives 25.
            double d = o.minVal;
            if (command == kFs20On)
                d = o.maxVal;
            else if (command == kFs20Toggle)
                d = current.number > o.minVal ? o.minVal : o.maxVal;
            else if (command > kFs20Off)
                d = o.minVal + (o.maxVal - o.minVal) * command / kFs20Steps;
            return numberValue(d);
        }
        // Objects of any other art, or with fewer than two states, are reported as unreadable.
        if (o.art != QLatin1Char('U') || count < 2)
            return unreadable();
        const int last = count - 1;
        bool on = command != kFs20Off;
        // Toggle flips relative to the current state: a shutter not at its first state moves there
        // (on), and any other object switches on only from state 0.
        if (command == kFs20Toggle)
            on = isShutter(o) ? int(current.number) != 0 : int(current.number) == 0;
        if (isShutter(o)) // "on" drives a shutter up
            return stateValue(o, on ? 0 : last);
        // Other state objects map on to state 1 and off to state 0.
        return stateValue(o, on ? 1 : 0);
    }

    switch (o.art.unicode()) {
    case 'U': {
        if (!number)
            return unreadable();
        // LEVEL reverses ToDevice, with level 1 as the first state: with three states, 0.5 gives
        // index 1, 0.8 gives lround(0.4) = 0, and 0.0 gives 2.
        if (b.key == QLatin1String("LEVEL") && count > 1) {
            const double l = std::clamp(*number, 0.0, 1.0);
            return stateValue(o, int(std::lround((1.0 - l) * (count - 1))));
        }
        const int index = int(*number);
        // Other keys must give a whole, in-range state index, so 1.5, -1 or count itself are
        // unreadable; a bool true reads as index 1.
        if (index < 0 || index >= count || index != *number)
            return unreadable();
        return stateValue(o, index);
    }
    case 'N':
        if (!number)
            return unreadable();
        if (b.key == QLatin1String("LEVEL"))
            return numberValue(o.minVal + std::clamp(*number, 0.0, 1.0) * (o.maxVal - o.minVal));
        return numberValue(*number);
    case 'S': {
        Value v;
        v.kind = Value::Kind::Text;
        // Text objects take numbers through QString::number, so 20.5 becomes "20.5", and take text
        // values unchanged.
        v.text = number ? QString::number(*number) : value.toString();
        return v;
    }
    default:
        return std::nullopt;
    }
}

std::optional<DeviceEvent> ParseEventEntry(QStringView entry)
{
    // Surrounding whitespace is dropped; the entry must still be wrapped in parentheses, which are
    // stripped before splitting.
    entry = entry.trimmed();
    if (entry.size() < 2 || !entry.startsWith(u'(') || !entry.endsWith(u')'))
        return std::nullopt;
    // Texts in the event text have every "," and ";" turned into "_", so commas separate.
    const QList<QStringView> f = entry.mid(1, entry.size() - 2).split(u',');
    // Any other field count means a malformed entry and yields none.
    if (f.size() != 4)
        return std::nullopt;
    // Returns the field with its double quotes removed; the quotes are required and nothing inside
    // is unescaped.
    const auto quoted = [](QStringView s) -> std::optional<QString> {
        if (s.size() < 2 || !s.startsWith(u'"') || !s.endsWith(u'"'))
            return std::nullopt;
        return s.mid(1, s.size() - 2).toString();
    };
    DeviceEvent e;
    e.interfaceId = f[0].toString();
    const std::optional<QString> address = quoted(f[1]);
    const std::optional<QString> key = quoted(f[2]);
    // Address and key must be quoted and non-empty; the interface id is taken unquoted and
    // untrimmed as it stands.
    if (e.interfaceId.isEmpty() || !address || !key || address->isEmpty() || key->isEmpty())
        return std::nullopt;
    e.address = *address;
    e.key = *key;
    // A quoted fourth field becomes a QString value, and an unquoted one must parse as a double,
    // so (1,"A:1","STATE",1) gives 1.0 and a bare word fails the entry.
    if (const std::optional<QString> text = quoted(f[3])) {
        e.value = *text;
    } else {
        bool ok = false;
        const double d = f[3].toDouble(&ok);
        if (!ok)
            return std::nullopt;
        e.value = d;
    }
    return e;
}

// --- the running side ---

EngineHardware::EngineHardware(Engine &engine, Options options, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_options(std::move(options))
{
    // The retry timer fires once per arming, and registerAll re-arms it while any service is still
    // unregistered; the refresh timer repeats and renews every registration.
    m_retry.setSingleShot(true);
    m_retry.setInterval(m_options.retryMs);
    connect(&m_retry, &QTimer::timeout, this, &EngineHardware::registerAll);
    m_refresh.setInterval(m_options.refreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &EngineHardware::renewAll);
}

// The engine's send hook captures this object, so it is cleared before the object goes away.
EngineHardware::~EngineHardware()
{
    m_engine.onSend = nullptr;
}

void EngineHardware::log(const QString &text) const
{
    if (onLog)
        onLog(text);
}

// IPv6 addresses are bracketed so the port separator stays unambiguous; the port is the one the
// callback server actually bound, which can differ from callbackPort.
QString EngineHardware::callbackUrl() const
{
    QString host = m_options.ownAddress.toString();
    if (m_options.ownAddress.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    return QStringLiteral("xmlrpc://%1:%2").arg(host).arg(m_library.serverPort());
}

// Counts each queued entry, including the one whose call is in flight, since an entry leaves the
// queue only when its answer arrives.
qsizetype EngineHardware::pendingSends() const
{
    qsizetype n = 0;
    for (const auto &s : m_services)
        n += s->queue.size();
    return n;
}

void EngineHardware::start()
{
    // A second start while running does nothing; stop resets the flag.
    if (m_started)
        return;
    m_started = true;
    const ExecutionProgram &p = m_engine.program();
    // Each object gets at most one binding, stored in m_bindings in object order; an object
    // without one is skipped after any error is logged.
    for (qsizetype i = 0; i < p.objects.size(); ++i) {
        QString error;
        const std::optional<DeviceBinding> b = BindingOf(p, int(i), m_options.hosts, error);
        if (!error.isEmpty())
            log(error);
        if (!b)
            continue;
        const int index = int(m_bindings.size());
        m_bindings << *b;
        m_byObject.insert(int(i), index);
        // The channel key is the interface id, a newline and the upper-case address. takeEvents
        // builds the same key, so address case in events does not matter, and all objects on one
        // channel receive its events.
        m_byChannel[b->interfaceId + u'\n' + b->address.toUpper()] << index;
        std::shared_ptr<Service> service;
        // Bindings with the same host and port share one Service, and so one registration and one
        // send queue; the binding that creates it sets its interface id.
        for (const auto &s : std::as_const(m_services))
            if (s->host == b->host && s->port == b->port)
                service = s;
        if (!service) {
            service = std::make_shared<Service>();
            service->host = b->host;
            service->port = b->port;
            service->interfaceId = b->interfaceId;
            m_services << service;
        }
        service->bindings << index;
        m_serviceOf.insert(index, service);
    }
    // The send hook is set even without hardware, so with noHardware changes are still converted
    // and logged.
    m_engine.onSend = [this](int object, const Value &v) { onEngineSend(object, v); };
    // Without hardware or without services there is no server, no registration and no refresh
    // timer.
    if (m_options.noHardware || m_services.isEmpty())
        return;

    m_library.setOwnAddress(m_options.ownAddress.toString());
    m_library.setCallTimeout(m_options.timeoutMs);
    // If the configured port is taken, the server is started again on port 0 so a free one is
    // used; a result below 1 means the server could not start.
    int port = m_library.StartXMLServer(m_options.callbackPort);
    if (port < 1 && m_options.callbackPort != 0) {
        log(QStringLiteral("Port %1 für Geräteereignisse belegt, nehme einen freien")
                .arg(m_options.callbackPort));
        port = m_library.StartXMLServer(0);
    }
    if (port < 1) {
        log(QStringLiteral("Empfang von Geräteereignissen nicht möglich: %1")
                .arg(m_library.lastError()));
        return;
    }
    // Events arrive as library messages, and only the new-events message triggers takeEvents.
    m_library.SetParentHandle(this, ComLibrary::kEventMessage);
    connect(&m_library, &ComLibrary::message, this, [this](int message, int lParam) {
        if (message == ComLibrary::kEventMessage && lParam == ComLibrary::kNewEvents)
            takeEvents();
    });
    // Registration comes after the server is up, because the callback URL names its bound port.
    registerAll();
    m_refresh.start();
}

// Renews only registered services; a failed renewal marks the service unregistered, so the
// following registerAll tries it at once and then on the retry timer.
void EngineHardware::renewAll()
{
    for (const auto &s : std::as_const(m_services)) {
        if (!s->registered)
            continue;
        if (m_library.InitInterface(callbackUrl(), s->interfaceId, s->host, s->port) < 0) {
            log(QStringLiteral("Erneuern der Anmeldung bei %1:%2 fehlgeschlagen (%3)")
                    .arg(s->host)
                    .arg(s->port)
                    .arg(m_library.lastError()));
            s->registered = false;
        }
    }
    registerAll();
}

void EngineHardware::registerAll()
{
    for (const auto &s : std::as_const(m_services))
        if (!s->registered)
            registerWith(*s);
    // After one attempt on each unregistered service, the single-shot retry timer is armed if any
    // is still missing; its timeout calls registerAll again, repeating every retryMs until all
    // succeed.
    for (const auto &s : std::as_const(m_services))
        if (!s->registered) {
            m_retry.start();
            return;
        }
}

void EngineHardware::registerWith(Service &s)
{
    // On failure registered stays false, which registerAll checks to arm the retry.
    if (m_library.InitInterface(callbackUrl(), s.interfaceId, s.host, s.port) < 0) {
        log(QStringLiteral("Anmeldung bei %1:%2 fehlgeschlagen (%3); neuer Versuch in %4 s")
                .arg(s.host)
                .arg(s.port)
                .arg(m_library.lastError())
                .arg(m_options.retryMs / 1000));
        return;
    }
    s.registered = true;
    log(QStringLiteral("Angemeldet bei %1:%2 als %3").arg(s.host).arg(s.port).arg(s.interfaceId));
    if (s.port == m_options.hosts.fhz2000Port || s.port == m_options.hosts.fhz1xxxPort)
        return; // the bridges report everything they hear
    // Keys subscribed per channel: the bound key for sensors and for confirming actuators (PRESS
    // split into its two events), plus the channel variables' keys without duplicates. An actuator
    // that neither confirms nor feeds variables subscribes nothing.
    for (int index : std::as_const(s.bindings)) {
        const DeviceBinding &b = m_bindings.at(index);
        const CodeObject &o = m_engine.program().objects.at(b.object);
        QStringList keys;
        // An actuator that reports nothing back is heard only through its variables.
        if (!b.output || o.hdwConfirm)
            keys = b.key == QLatin1String("PRESS")
                ? QStringList { QStringLiteral("PRESS_SHORT"), QStringLiteral("PRESS_LONG") }
                : QStringList { b.key };
        for (const auto &[name, key] : channelVariables(o))
            if (!keys.contains(key))
                keys << key;
        // A failed subscription is only logged; the service still counts as registered.
        for (const QString &key : keys)
            if (m_library.ReportValueUsage(b.address, key, 1, s.host, s.port) < 0)
                log(QStringLiteral("%1: Anmeldung von %2 %3 fehlgeschlagen (%4)")
                        .arg(m_engine.program().objects.at(b.object).name, b.address, key,
                            m_library.lastError()));
    }
}

void EngineHardware::takeEvents()
{
    QByteArray buffer(ComLibrary::kEventBufferSize, '\0');
    // GetEventBuffer is called until it returns 0 or less, so everything that has accumulated is
    // taken; the same buffer is reused for each read.
    while (m_library.GetEventBuffer(buffer) > 0) {
        const QString text = ComLibrary::bufferText(buffer);
        // Entries are separated by semicolons; empty ones are skipped, and an unreadable one is
        // logged with at most 200 characters and then passed over.
        for (QStringView entry : QStringView(text).split(u';', Qt::SkipEmptyParts)) {
            const std::optional<DeviceEvent> e = ParseEventEntry(entry);
            if (!e) {
                log(QStringLiteral("Unlesbares Geräteereignis: %1").arg(entry.left(200)));
                continue;
            }
            // Events for a channel without bindings find an empty list and are dropped silently.
            const QList<int> targets
                = m_byChannel.value(e->interfaceId + u'\n' + e->address.toUpper());
            for (int index : targets) {
                const DeviceBinding &b = m_bindings.at(index);
                const CodeObject &o = m_engine.program().objects.at(b.object);
                QString error;
                // The current value is passed so bridge toggles can flip it; any error is logged
                // even when no value results, and a value goes to the engine with address, key and
                // value as the reason.
                const std::optional<Value> v
                    = FromDevice(o, b, e->key, e->value, m_engine.value(b.object), error);
                if (!error.isEmpty())
                    log(error);
                const QString reason = QStringLiteral("Gerät %1 %2 = %3")
                                           .arg(e->address, e->key, shownValue(e->value));
                if (v)
                    m_engine.input(b.object, *v, reason);
                // Channel variables are fed apart from the object's own value: each variable whose
                // key equals the event key gets the number, and a non-numeric value for it is
                // logged instead.
                for (const auto &[name, key] : channelVariables(o)) {
                    const std::optional<double> n
                        = key == e->key ? numberOf(e->value) : std::nullopt;
                    if (key == e->key && !n)
                        log(QStringLiteral("%1.%2: Wert %3 von %4 %5 nicht verwertbar")
                                .arg(o.name, name, shownValue(e->value), e->address, e->key));
                    if (!n)
                        continue;
                    Value reading;
                    reading.number = *n;
                    m_engine.inputVariable(b.object, name, reading, reason);
                }
            }
        }
    }
}

// Log form: the object's name, then address, key and value in parentheses.
QString EngineHardware::describe(const Outgoing &out) const
{
    return QStringLiteral("%1 (%2 %3 = %4)")
        .arg(m_engine.program().objects.at(out.object).name, out.address, out.value.key,
            shownValue(out.value.value));
}

void EngineHardware::onEngineSend(int object, const Value &value)
{
    // Objects without a binding, sensors, and values that ToDevice cannot convert produce no send.
    const int index = m_byObject.value(object, -1);
    if (index < 0)
        return;
    const DeviceBinding &b = m_bindings.at(index);
    if (!b.output)
        return;
    const std::optional<DeviceValue> dv = ToDevice(m_engine.program().objects.at(object), b, value);
    if (!dv)
        return;
    Outgoing out { object, b.address, *dv, false };
    // With noHardware the converted value is only logged.
    if (m_options.noHardware) {
        log(QStringLiteral("NOHDW, nicht gesendet: %1").arg(describe(out)));
        return;
    }
    const std::shared_ptr<Service> service = m_serviceOf.value(index);
    // When the queue is full, the oldest entry not awaiting an answer is dropped: index 1 while a
    // call is in flight, since index 0 belongs to that call, otherwise index 0.
    if (service->queue.size() >= m_options.maxQueued) {
        // The service has not answered for a long while: the oldest wish goes, loudly.
        log(QStringLiteral("Sendepuffer für %1:%2 voll, verworfen: %3")
                .arg(service->host)
                .arg(service->port)
                .arg(describe(service->queue.takeAt(service->inFlight ? 1 : 0))));
    }
    // The new entry joins the tail; drain starts a call only if none is in flight.
    service->queue << out;
    drain(service);
}

// One call in flight per service, so a device gets its values in the order they were set.
void EngineHardware::drain(const std::shared_ptr<Service> &service)
{
    // Nothing happens while a call is out or the queue is empty; the answer handler calls drain
    // again.
    if (service->inFlight || service->queue.isEmpty())
        return;
    service->inFlight = true;
    const Outgoing &out = service->queue.first();
    // The entry stays at the front while its call runs; the callback holds the shared Service,
    // which keeps it alive until the answer arrives.
    xmlrpc::callAsync(service->host, service->port, QStringLiteral("setValue"),
        { out.address, out.value.key, out.value.value }, m_options.timeoutMs, kMaxAnswerBytes, this,
        [this, service](const xmlrpc::CallResult &r) {
            service->inFlight = false;
            // The queue may have been cleared by stop meanwhile; the answer is then dropped.
            if (service->queue.isEmpty())
                return;
            Outgoing &first = service->queue.first();
            // Success removes the entry. A first failure other than a fault answer marks it
            // retried and leaves it at the front, so the next drain sends it again. A fault or a
            // second failure is logged and the entry dropped.
            if (r.ok()) {
                service->queue.removeFirst();
            } else if (!first.retried && r.status != xmlrpc::CallResult::Status::Fault) {
                first.retried = true;
            } else {
                log(QStringLiteral("Senden fehlgeschlagen: %1: %2")
                        .arg(describe(service->queue.takeFirst()), r.error));
            }
            // Continues with the repeated entry or the next one.
            drain(service);
        });
}

void EngineHardware::stop(int waitMs)
{
    // Only a started instance stops; the timers stop first so no registration runs during
    // shutdown.
    if (!m_started)
        return;
    m_retry.stop();
    m_refresh.stop();
    // Programs may still run while the queue empties; what they switch is queued too.
    if (pendingSends() > 0) {
        // A local event loop keeps answers and engine sends moving, checking every 20 ms until the
        // queues are empty or waitMs has passed; user input is held back meanwhile.
        QEventLoop loop;
        QTimer tick;
        const QDeadlineTimer deadline(waitMs);
        connect(&tick, &QTimer::timeout, &loop, [&] {
            if (pendingSends() == 0 || deadline.hasExpired())
                loop.quit();
        });
        tick.start(20);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // After the wait the engine's sends are no longer taken; anything still queued is logged and
    // dropped.
    m_engine.onSend = nullptr;
    for (const auto &s : std::as_const(m_services)) {
        for (const Outgoing &out : std::as_const(s->queue))
            log(QStringLiteral("Beim Beenden nicht mehr gesendet: %1").arg(describe(out)));
        s->queue.clear();
    }
    for (const auto &s : std::as_const(m_services)) {
        if (!s->registered)
            continue;
        // Unregisters by passing an empty interface id; each previously registered service is
        // marked unregistered even if this fails.
        if (m_library.InitInterface(callbackUrl(), QString(), s->host, s->port) < 0)
            log(QStringLiteral("Abmeldung bei %1:%2 fehlgeschlagen (%3)")
                    .arg(s->host)
                    .arg(s->port)
                    .arg(m_library.lastError()));
        s->registered = false;
    }
    m_library.StopXMLServer();
    // Clearing m_started lets start run again.
    m_started = false;
}

} // namespace engine
