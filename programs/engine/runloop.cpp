/*
 * Ties the engine to the real clock, the sound and speech outlets, the hardware services and the
 * XML-RPC server that the workstation calls. The constructor wires every callback: engine messages
 * go to the log, actions go to the outlets or to mail, each state change arms a single-shot save
 * timer, and kept values from an earlier run are restored before anything starts. start() opens
 * the port first and only then starts the engine and the hardware. answer() dispatches each
 * admitted call to code transfer, the display list, or the domovia.runloop commands 10 (version)
 * and 300 (end). The destructor drops the hardware before the engine it uses.
 */
#include "runloop.h"

#include "core/engine/kept_values.h"
#include "core/engine/mail_sender.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>

namespace {

// Command numbers taken as the first parameter of domovia.runloop.
constexpr int kStateCommand = 10;
constexpr int kEndCommand = 300;
// Time for the answer to 300 to leave before the event loop stops.
constexpr int kEndDelayMs = 200;
// Values that change every second are written every few seconds, not each time.
constexpr int kSaveDelayMs = 3000;

void log(const QString &text)
{
    QTextStream(stderr) << QDateTime::currentDateTime().toString(Qt::ISODate) << ' ' << text
                        << Qt::endl;
}

} // namespace

// The engine runs on m_clock, which is declared before m_engine, so the clock exists first. Its
// random seed comes from the system generator, so it differs on each start.
Runloop::Runloop(engine::ExecutionProgram program, Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_engine(std::make_unique<engine::Engine>(
          std::move(program), m_clock, QRandomGenerator::system()->generate()))
    , m_server([this](const xmlrpc::Request &request, const QHostAddress &sender) {
        return answer(request, sender);
    })
{
    m_engine->onMessage = [](const QString &text) { log(text); };
    // A positive jump is reported as the clock set forward, a negative one as set back, in whole
    // seconds.
    m_clock.onJump = [](qint64 ms) {
        log(QStringLiteral("Systemuhr um %1 s %2")
                .arg(qAbs(ms) / 1000)
                .arg(ms > 0 ? QStringLiteral("vorgestellt") : QStringLiteral("zurückgestellt")));
    };
    m_outlets = std::make_unique<engine::EngineOutlets>(m_clock, m_options.outlets);
    m_outlets->onLog = [](const QString &text) { log(text); };
    // Mail goes out over TLS to the account the code carries; the rest has its outlets.
    m_engine->onAction = [this](const engine::EngineAction &a) {
        // Actions are offered to the outlets first. Only those they do not take and that are MAIL
        // are sent here; every other one is just logged as not carried out.
        if (m_outlets->handle(a))
            return;
        if (a.what == QLatin1String("MAIL")) {
            // The reason is captured by value, so the completion callback does not depend on a.
            const QString reason = a.reason;
            engine::MailOptions mail;
            mail.trustedCaFile = m_options.mailCaFile;
            engine::SendEngineMail(
                m_engine->program(), a, mail, this, [reason](const QString &error) {
                    log(error.isEmpty() ? QStringLiteral("E-Mail gesendet (%1)").arg(reason)
                                        : QStringLiteral("%1 (%2)").arg(error, reason));
                });
            return;
        }
        log(QStringLiteral("%1 nicht ausgeführt (%2)").arg(a.what, a.reason));
    };
    // The values file is derived from the code file, so each project keeps its own values.
    m_valuesFile = engine::KeptValuesFile(m_options.codeFile);
    QString error;
    const QHash<QString, QString> kept = engine::ReadKeptValues(m_valuesFile, error);
    // A read error is only logged, and restoring still runs with whatever was read.
    if (!error.isEmpty())
        log(error);
    engine::RestoreKeptValues(*m_engine, kept);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &Runloop::saveValues);
    // Only the first change of a burst starts the timer, and later changes do not restart it. A
    // run of changes is therefore written once, 3 s after the first of them.
    m_engine->onChange = [this](const engine::StateChange &) {
        if (!m_saveTimer.isActive())
            m_saveTimer.start();
    };
    m_server.setHostFilter([this](const QHostAddress &peer) { return mayCall(peer); });
}

Runloop::~Runloop()
{
    // Without this, members would be destroyed in reverse order and the engine would go before the
    // hardware that hooks into it.
    m_hardware.reset(); // before the engine it hooks into
}

void Runloop::saveValues()
{
    // Stopped first, so an explicit call also cancels a write that is still pending.
    m_saveTimer.stop();
    // A box often runs from an SD card: a file that would not change is not written again.
    QHash<QString, QString> values = engine::KeptValuesOf(*m_engine);
    // Skipped only after a successful write with equal values, so the first call after start
    // always writes.
    if (m_valuesWritten && values == m_savedValues)
        return;
    QString error;
    if (!engine::WriteKeptValues(m_valuesFile, values, error)) {
        log(error);
        // On failure m_savedValues stays as it was, so the next call tries again.
        return;
    }
    m_savedValues = std::move(values);
    m_valuesWritten = true;
}

QString Runloop::versionText()
{
    return QStringLiteral("DomoviaNX Runloop " DOMOVIA_VERSION);
}

bool Runloop::start()
{
    // If listening fails, neither the engine nor the hardware is started.
    if (!m_server.listen(m_options.address, m_options.port)) {
        m_error = m_server.errorString();
        return false;
    }
    m_engine->start();
    // The callback server sits beside the engine's port; the bridges run on this host.
    engine::EngineHardware::Options hw;
    hw.hosts.central = m_options.central;
    hw.hosts.bridges = m_options.address.toString();
    hw.ownAddress = m_options.address;
    // The callback server uses the next port, for example 2110 gives 2111. Port 65535 has no next
    // port and gives 0.
    hw.callbackPort = m_options.port < 65535 ? m_options.port + 1 : 0;
    hw.noHardware = m_options.noHardware;
    m_hardware = std::make_unique<engine::EngineHardware>(*m_engine, hw);
    m_hardware->onLog = [](const QString &text) { log(text); };
    m_hardware->start();
    return true;
}

void Runloop::stopHardware()
{
    if (m_hardware)
        m_hardware->stop();
}

// Only loopback, the configured callers and this machine's own interface addresses may call.
// TolerantConversion lets an IPv4-mapped IPv6 peer match its IPv4 address.
bool Runloop::mayCall(const QHostAddress &peer) const
{
    if (peer.isLoopback())
        return true;
    for (const QHostAddress &a : m_options.callers)
        if (a.isEqual(peer, QHostAddress::TolerantConversion))
            return true;
    // The interface addresses are read again on every call, so a changed address is picked up.
    const auto own = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : own)
        if (a.isEqual(peer, QHostAddress::TolerantConversion))
            return true;
    return false;
}

xmlrpc::Response Runloop::answer(const xmlrpc::Request &request, const QHostAddress &sender)
{
    // Transfer methods are handled before anything else, and answerTransfer applies the ending
    // check to them.
    if (engine::CodeReceiver::serves(request.method))
        return answerTransfer(request);
    if (request.method == QLatin1String("domovia.displays")) {
        if (!request.params.isEmpty())
            return xmlrpc::faultResponse(
                xmlrpc::InvalidParams, QStringLiteral("Erwartet: keine Parameter"));
        xmlrpc::Response r;
        r.value = m_outlets->displaysForWire();
        return r;
    }
    if (request.method != QLatin1String("domovia.runloop"))
        return xmlrpc::faultResponse(
            xmlrpc::MethodNotFound, QStringLiteral("Unbekannte Methode: %1").arg(request.method));
    const QVariant command = request.params.value(0);
    // Three parameters are allowed only for 300, which carries the key proof. Every other command
    // needs exactly one parameter, and its first value must be a real int. For example, 10 with
    // three parameters is refused, and so is "10" sent as a string.
    const bool endWithProof = request.params.size() == 3 && command.toInt() == kEndCommand;
    if ((request.params.size() != 1 && !endWithProof) || command.typeId() != QMetaType::Int)
        return xmlrpc::faultResponse(
            xmlrpc::InvalidParams, QStringLiteral("Erwartet: eine Befehlsnummer (int)"));
    xmlrpc::Response r;
    switch (command.toInt()) {
    case kStateCommand:
        r.value = versionText();
        return r;
    case kEndCommand: {
        // A service restarts a failed engine but not one that was asked to end: so ending is
        // logged with its caller and, where the box has a transfer key, needs that key.
        xmlrpc::Response refusal;
        // mayEnd fills refusal, and the refusal goes back to the caller unchanged.
        if (!receiver().mayEnd(request.params, refusal)) {
            log(QStringLiteral("Beenden von %1 abgelehnt: %2")
                    .arg(sender.toString(), refusal.faultString));
            return refusal;
        }
        // A repeated 300 during ending still answers OK but does not schedule another quit.
        if (!m_ending) {
            m_ending = true;
            log(QStringLiteral("Ausführung wird beendet (angefordert von %1).")
                    .arg(sender.toString()));
            // Delayed, so the OK answer leaves before the event loop stops.
            QTimer::singleShot(kEndDelayMs, qApp, &QCoreApplication::quit);
        }
        r.value = QStringLiteral("OK");
        return r;
    }
    default:
        return xmlrpc::faultResponse(
            xmlrpc::InvalidParams, QStringLiteral("Unbekannter Befehl: %1").arg(command.toInt()));
    }
}
