#pragma once
// The engine's devices: HomeMatic channels behind a BidCoS service and FS20/FHT/HMS devices
// behind the FHZ bridges. Binds every object of the code's device lines to its channel and
// value key, registers the engine's callback with each service it needs, turns their events
// into engine inputs and the engine's changes into setValue calls. The value keys and how
// values are converted are the table in docs/wire.md ("Das Ausführungsprogramm und die
// Geräte").

#include "core/engine/engine.h"
#include "core/hardware/com_library.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace engine {

/// Where the services are: the BidCoS services on the central, the bridges beside the engine.
struct HardwareHosts
{
    QString central;
    QString bridges;
    int fhz2000Port = 12000; // the FHZ 2000 bridge
    int fhz1xxxPort = 12001; // the FHZ 1000/1300 bridge
};

/// How one object reaches its device channel.
struct DeviceBinding
{
    enum class Family { HomeMatic, Bridge };
    int object = -1;
    Family family = Family::HomeMatic;
    QString host;
    int port = 0;
    QString interfaceId;
    QString address; // as the service names the channel: "KEQ0000001:1", "FHZ1234:1B1B1B"
    QString key; // value key; "PRESS" stands for the keys' PRESS_SHORT and PRESS_LONG
    bool output = false; // the engine switches it (actuators); sensors only report
};

/// The binding of an object. None when the object has no device line, or one the engine
/// cannot reach: error then says why in German (empty for objects without device).
std::optional<DeviceBinding> BindingOf(
    const ExecutionProgram &program, int object, const HardwareHosts &hosts, QString &error);

/// A value as a device takes it: key and XML-RPC value (bool, int, double or text).
struct DeviceValue
{
    QString key;
    QVariant value;
};

/// The engine value of an object as its device takes it; none when there is nothing to send
/// (buttons, macros).
std::optional<DeviceValue> ToDevice(const CodeObject &o, const DeviceBinding &b, const Value &v);

/// A value a device reported (key; value a number or a text, as in the event text) as the
/// value its object takes. current is the object's value now (FS20 "toggle"). None when the
/// event is not for this object's key (error empty) or cannot be read (error says why).
std::optional<Value> FromDevice(const CodeObject &o, const DeviceBinding &b, const QString &key,
    const QVariant &value, const Value &current, QString &error);

/// One entry of the shared event text: (id,"address","KEY",value).
struct DeviceEvent
{
    QString interfaceId;
    QString address;
    QString key;
    QVariant value; // double, or QString for texts
};
std::optional<DeviceEvent> ParseEventEntry(QStringView entry);

class EngineHardware : public QObject
{
public:
    struct Options
    {
        HardwareHosts hosts;
        QHostAddress ownAddress; // where the engine's callback server listens
        int callbackPort = 0; // 0: a free one
        bool noHardware = false; // nothing registered, nothing sent: changes only logged
        int timeoutMs = 2000; // per call; a failed send is tried once more
        int retryMs = 30000; // a service that refused the registration is asked again
        // Registrations are renewed this often: a service that was restarted meanwhile has
        // forgotten them and would send nothing.
        int refreshMs = 600000;
        int maxQueued = 1000; // sends waiting per service
    };

    EngineHardware(Engine &engine, Options options, QObject *parent = nullptr);
    ~EngineHardware() override;

    /// Log lines (German); set before start().
    std::function<void(const QString &)> onLog;

    /// Binds the objects, takes the engine's sends and registers with every service used.
    void start();
    /// Sends what is still queued (waiting at most waitMs; what is left is logged) and
    /// unregisters from every service.
    void stop(int waitMs = 3000);

    const QList<DeviceBinding> &bindings() const { return m_bindings; }
    int callbackPort() const { return m_library.serverPort(); }
    /// Sends not yet answered, over all services.
    qsizetype pendingSends() const;

private:
    struct Outgoing
    {
        int object = -1;
        QString address;
        DeviceValue value;
        bool retried = false;
    };
    struct Service
    {
        QString host;
        int port = 0;
        QString interfaceId;
        bool registered = false;
        bool inFlight = false;
        QList<Outgoing> queue;
        QList<int> bindings; // indexes into m_bindings
    };

    void log(const QString &text) const;
    QString callbackUrl() const;
    void registerAll();
    void registerWith(Service &service);
    void renewAll();
    void takeEvents();
    void onEngineSend(int object, const Value &value);
    void drain(const std::shared_ptr<Service> &service);
    QString describe(const Outgoing &out) const;

    Engine &m_engine;
    Options m_options;
    ComLibrary m_library;
    QList<DeviceBinding> m_bindings;
    QHash<int, int> m_byObject; // object -> binding
    QHash<QString, QList<int>> m_byChannel; // id + "\n" + upper-case address -> bindings
    QList<std::shared_ptr<Service>> m_services;
    QHash<int, std::shared_ptr<Service>> m_serviceOf; // binding -> service
    QTimer m_retry;
    QTimer m_refresh;
    bool m_started = false;
};

} // namespace engine
