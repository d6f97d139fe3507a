// The running engine and its devices, measured on a real Runloop process:
//  latency  a key press event sent to the engine until the engine's setValue for the switch
//           arrives at the service (this program plays the BidCoS service), over many presses;
//  idle     the CPU a Runloop takes over a while on a generated project (domovia-cli generate,
//           compiled by DYCompile); the services it registers with are played here too when
//           their ports are free.
// Run by hand:
//   build/plain/bench/engine_hardware_bench [--events 1000] [--seconds 60] [--objects 1000]

#include "house_project.h"

#include "core/files/ansi_codec.h"
#include "core/hardware/xmlrpc_call.h"
#include "core/hardware/xmlrpc_server.h"
#include "core/language/execution_code.h"
#include "core/language/program_compiler.h"
#include "core/model/prompter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Everything runs on loopback: the engine, and every service that this program plays.
const QString kHost = QStringLiteral("127.0.0.1");
const QString kRunloop = QStringLiteral(DOMOVIA_PROGRAM_DIR "/Runloop");
// Address of the key device that each press is sent for.
const QString kKey = QStringLiteral("KEQ0000002:1");
// Address of the switch device that the key's program toggles; the engine sends its setValue to
// the service.
const QString kSwitch = QStringLiteral("KEQ0000001:1");

// Listening on port 0 makes the system pick an unused port. The port is read back and released
// when probe goes out of scope. Returns 0 if listening fails.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

void fail(const QString &text)
{
    // Prints the message with a prefix and ends the process with status 1. std::exit does not
    // unwind the stack, so local objects such as a running QProcess are not destroyed.
    QTextStream(stderr) << "engine_hardware_bench: " << text << Qt::endl;
    std::exit(1);
}

// Runs the event loop until done() or ms have passed.
bool waitFor(const std::function<bool()> &done, int ms)
{
    // The deadline is checked only between rounds of event processing, and done() is checked
    // before the first round, so a condition that is already true returns true at once. waitFor
    // with a condition that never becomes true is used as a sleep that still serves the XML-RPC
    // servers.
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// A BidCoS service as the engine sees it: takes registrations, value usage and values.
struct Service
{
    // Set only by an init call with exactly two parameters and a non-empty interface id; any other
    // init clears it. latency waits for it to become non-empty.
    QString callback; // "http://host:port" of the last registration
    QString interfaceId;
    // Number of setValue calls received. latency compares it with its value from before each
    // press.
    int values = 0;
    // Time of the most recent setValue on the shared clock; 0 when no clock is set. When several
    // values arrive, only the latest is kept.
    qint64 lastValueNs = 0;
    // Not owned; it must outlive the service.
    QElapsedTimer *clock = nullptr;
    std::unique_ptr<XmlRpcServer> server;

    // Every method gets an empty-string answer except reportValueUsage, which gets true; unknown
    // methods are answered too. Returns whether binding kHost:port worked.
    bool listen(int port)
    {
        server = std::make_unique<XmlRpcServer>(
            [this](const xmlrpc::Request &r, const QHostAddress &) {
                xmlrpc::Response a;
                a.value = QString();
                if (r.method == QLatin1String("init")) {
                    if (r.params.size() == 2 && !r.params.at(1).toString().isEmpty()) {
                        callback = r.params.at(0).toString();
                        interfaceId = r.params.at(1).toString();
                    } else {
                        callback.clear();
                    }
                } else if (r.method == QLatin1String("reportValueUsage")) {
                    a.value = true;
                } else if (r.method == QLatin1String("setValue")) {
                    lastValueNs = clock ? clock->nsecsElapsed() : 0;
                    ++values;
                }
                return a;
            });
        return server->listen(QHostAddress(kHost), quint16(port));
    }
};

// A private configuration for one engine: temporary config and runtime directories and a free
// port. The constructor writes a settings file that points the engine at loopback and at that
// port.
struct Settings
{
    QTemporaryDir config, runtime;
    // Members are initialised in declaration order, so the port is chosen before the constructor
    // body writes it into the file.
    int port = freePort();

    Settings()
    {
        // QSettings writes the file at the latest when s is destroyed at the end of the
        // constructor, which is before start() can launch the engine.
        QSettings s(config.filePath(u"Velmarin/Velmarin.conf"_qs), QSettings::IniFormat);
        s.setValue(u"central/CONNECTION/EXECIP"_qs, kHost);
        s.setValue(u"central/CONNECTION/CENTIP"_qs, kHost);
        s.setValue(u"central/CONNECTION/EXECP"_qs, port);
    }

    // XDG_CONFIG_HOME and XDG_RUNTIME_DIR point at the temporary directories, so the engine reads
    // the file written above rather than the user's own. The engine's stderr is passed through.
    // Exits the benchmark if the process does not start.
    void start(QProcess &engine, const QStringList &args) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CONFIG_HOME"_qs, config.path());
        env.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        engine.setProcessEnvironment(env);
        engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        engine.start(kRunloop, args);
        if (!engine.waitForStarted())
            fail(u"Runloop does not start"_qs);
    }

    bool answers() const
    {
        // A single call with a 1000 ms timeout; true only if the engine answered.
        return xmlrpc::call(kHost, port, u"domovia.runloop"_qs, { 10 }, 1000, 4096).ok();
    }

    void end(QProcess &engine) const
    {
        // The result is ignored. The wait below is what decides whether the engine is forcibly
        // ended.
        xmlrpc::call(kHost, port, u"domovia.runloop"_qs, { 300 }, 2000, 4096);
        // Served meanwhile: the engine signs off with the services played here.
        if (!waitFor([&] { return engine.state() == QProcess::NotRunning; }, 15000)) {
            engine.kill();
            engine.waitForFinished();
        }
    }
};

// Creates a device for object o and links both ways (device to object, object to device). The
// device is stored in DevList under the object's name, and the pointer returned is owned by that
// list. The hardware type goes into both records, and port is where the engine sends the device's
// values.
TDevice *attach(
    Project &p, TPSObj *o, const QString &address, const QString &key, int hdwTyp, int port)
{
    auto dev = std::make_unique<TDevice>();
    dev->DevNam = o->ObjNam;
    dev->OrdNo = o->OrdNo;
    dev->HdwTyp = quint8(hdwTyp);
    dev->SysID = 6000;
    dev->AdrS = address;
    dev->IPPort = quint16(port);
    dev->ValueType = key;
    dev->ObjP = o;
    TDevice *d = p.DevList.append(o->ObjNam, std::move(dev));
    o->DeviceP = d;
    o->HdwTyp = quint16(hdwTyp);
    return d;
}

// Order matters: the clock starts before anything else, so both the send time and lastValueNs are
// measured on the same time base.
void latency(int events)
{
    QElapsedTimer clock;
    clock.start();
    Service service;
    service.clock = &clock;
    const int servicePort = freePort();
    if (!service.listen(servicePort))
        fail(u"service port"_qs);

    // A key that toggles a switch: every press is one setValue.
    ScriptedPrompter prompter;
    Project p;
    p.setPrompter(&prompter);
    house::build(p);
    // One press of this key toggles Lampe through its program, so each event should cause exactly
    // one setValue.
    TPSObj *taste = house::add(p, u"Taste"_qs, u"Taster2"_qs);
    taste->ValCode = 5;
    taste->ExecEvent = 1;
    taste->AnwList = QStringList { house::menu(BuildToggle(u"Lampe"_qs)) };
    attach(p, taste, kKey, u"PRESS"_qs, 2, servicePort);
    // Needs house::build to have created an object named Lampe.
    attach(p, p.ObjList.find(u"Lampe"_qs), kSwitch, u"STATE"_qs, 1, servicePort);
    const CompileOutput out = CompileProject(p, CompilerSections {});
    if (!out.errors.isEmpty())
        fail(u"compile error"_qs);
    QTemporaryDir dir;
    QFile code(dir.filePath(u"Haus.CEP"_qs));
    if (!code.open(QIODevice::WriteOnly))
        fail(u"code file"_qs);
    // Each compiled line is encoded as ANSI and ended with CR LF, and the line from CodeEndLine is
    // appended after them.
    for (const QString &line : out.code + QStringList { CodeEndLine(out.code) })
        code.write(ansi::encode(line) + "\r\n");
    code.close();

    Settings settings;
    QProcess engine;
    settings.start(engine, { code.fileName() });
    // The engine registers by calling init; the callback URL it gives is where events are sent
    // from now on.
    if (!waitFor([&] { return !service.callback.isEmpty(); }, 15000))
        fail(u"the engine did not register"_qs);
    const QUrl url(service.callback);

    QList<double> ms;
    for (int i = 0; i < events; ++i) {
        // Latency is measured from just before the event call to the moment the service records
        // the next setValue. Example: sent at 1 000 000 000 ns and setValue at 1 003 500 000 ns
        // gives 3.5 ms.
        const int before = service.values;
        const qint64 sent = clock.nsecsElapsed();
        // The call is asynchronous, with the engine as its context object; a failed call ends the
        // benchmark.
        xmlrpc::callAsync(url.host(), url.port(), u"event"_qs,
            { service.interfaceId, kKey, u"PRESS_SHORT"_qs, true }, 2000, 4096, &engine,
            [](const xmlrpc::CallResult &r) {
                if (!r.ok())
                    fail(r.error);
            });
        if (!waitFor([&] { return service.values > before; }, 5000))
            fail(u"no setValue for event %1"_qs.arg(i + 1));
        ms << (service.lastValueNs - sent) / 1e6;
    }
    settings.end(engine);

    // After sorting, a quantile is an index: at(q) takes element floor(q·n), capped at n−1. With
    // 1000 presses the median is element 500, p90 is element 900 and p99 is element 990.
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms.at(std::min<qsizetype>(ms.size() - 1, qsizetype(q * ms.size())));
    };
    std::printf("latency event -> setValue over %d presses: median %.2f ms, p90 %.2f ms, p99 %.2f "
                "ms, max %.2f ms\n",
        events, at(0.5), at(0.9), at(0.99), ms.last());
}

// Reads the process's CPU time from /proc/<pid>/stat. Returns −1 if the file cannot be opened or
// has too few fields.
double cpuSeconds(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_qs.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold blanks: the fields count from after its closing bracket.
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (f.size() < 13)
        return -1;
    return double(f.at(11).toLongLong() + f.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Builds a project with domovia-cli (seed 1), compiles it with DYCompile the way the workstation
// does, runs it in a Runloop, and prints the CPU share over the measured window.
void idle(int objects, int seconds, bool noHardware)
{
    QTemporaryDir dir;
    const QString spg = dir.filePath(u"Gross.SPG"_qs);
    QProcess tool;
    tool.start(QStringLiteral(DOMOVIA_PROGRAM_DIR "/domovia-cli"),
        { u"generate"_qs, u"--objects"_qs, QString::number(objects), u"--seed"_qs, u"1"_qs, spg });
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
        fail(u"domovia-cli generate failed"_qs);
    // The work file as the workstation writes it for the compiler.
    QFile::copy(spg, dir.filePath(u"Act_File.$$$"_qs));
    QProcess compiler;
    compiler.start(QStringLiteral(DOMOVIA_PROGRAM_DIR "/DYCompile"),
        { dir.filePath(u"Act_File.$$$"_qs), QStringLiteral(DOMOVIA_PROGRAM_DIR "/") });
    if (!compiler.waitForFinished(300000) || compiler.exitCode() != 0)
        fail(u"DYCompile failed: %1"_qs.arg(QString::fromLocal8Bit(compiler.readAll())));
    const QString cep = dir.filePath(u"Gross.CEP"_qs);
    // DYCompile leaves its result as Act_File.CEX next to the work file; renaming it to Gross.CEP
    // is what the engine is started with.
    if (!QFile::rename(dir.filePath(u"Act_File.CEX"_qs), cep))
        fail(u"no code file"_qs);

    // The services of the generated house, where their ports are free.
    QStringList served;
    std::vector<std::unique_ptr<Service>> services;
    if (!noHardware)
        for (int port : { 2001, 2000, 12000, 12001 }) {
            auto s = std::make_unique<Service>();
            if (s->listen(port)) {
                served << QString::number(port);
                services.push_back(std::move(s));
            }
        }

    Settings settings;
    QProcess engine;
    // In the NOHDW run, NOHDW is passed as an extra argument after the code file.
    settings.start(engine, noHardware ? QStringList { cep, u"NOHDW"_qs } : QStringList { cep });
    if (!waitFor([&] { return settings.answers(); }, 30000))
        fail(u"the engine does not answer"_qs);
    // These 5 s are left out of the measurement.
    waitFor([] { return false; }, 5000); // start-up and registrations settle
    const double before = cpuSeconds(engine.processId());
    QElapsedTimer wall;
    wall.start();
    waitFor([] { return false; }, seconds * 1000);
    // CPU used within the measured window only. Example: 0.6 s of CPU over 60 s of wall time
    // prints 1 %.
    const double used = cpuSeconds(engine.processId()) - before;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    settings.end(engine);
    std::printf("idle %s, %d objects, %.0f s: %.3f s CPU = %.3f %% (services served here: %s)\n",
        noHardware ? "NOHDW" : "with hardware", objects, elapsed, used, 100.0 * used / elapsed,
        served.isEmpty() ? "none" : qPrintable(served.join(u", "_qs)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Takes the argument after a flag. i > 0 skips the program name. A missing flag, or a flag
    // with nothing after it, gives the fallback; a value that is not a number gives 0.
    const auto option = [&](const char *name, int fallback) {
        const qsizetype i = args.indexOf(QString::fromLatin1(name));
        return i > 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
    };
    // Three runs in turn, each with its own engine and its own Settings: latency, idle with the
    // services played here, and idle with NOHDW.
    latency(option("--events", 1000));
    const int seconds = option("--seconds", 60);
    const int objects = option("--objects", 1000);
    idle(objects, seconds, false);
    idle(objects, seconds, true);
    return 0;
}
