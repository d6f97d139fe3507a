// Runloop: runs a project's execution code on this PC or on a small Linux box in the house.
// Usage: Runloop "<Projekt>.CEP" ["NOHDW"]
//        Runloop --schluessel "<Projekt>.CEP"   (key for transfers, read from standard input)
// Exit codes: 0 ended orderly, 2 wrong call, 3 code file refused, 4 already running,
// 5 no address or port to serve on, 6 no restart on transferred code.

#include "code_update.h"
#include "runloop.h"

#include "core/engine/code_reader.h"
#include "core/files/settings_store.h"
#include "core/hardware/program_registry.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QTextStream>

namespace {

int refuse(const QString &text, int code)
{
    QTextStream(stderr) << "Runloop: " << text << Qt::endl;
    return code;
}

QHostAddress addressOf(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    QHostAddress a(host);
    if (!a.isNull())
        return a;
    const QHostInfo info = QHostInfo::fromName(host);
    return info.addresses().isEmpty() ? QHostAddress() : info.addresses().constFirst();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    for (QString &a : args)
        a = UnquotedArgument(a);
    if (args.size() == 2 && args.at(0) == QLatin1String("--schluessel"))
        return SetUpTransferKey(args.at(1));
    const bool noHardware
        = args.size() == 2 && args.at(1).compare(QLatin1String("NOHDW"), Qt::CaseInsensitive) == 0;
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && !noHardware))
        return refuse(QStringLiteral("Aufruf: Runloop \"<Projekt>.CEP\" [\"NOHDW\"]"), 2);

    QString error;
    std::optional<engine::ExecutionProgram> program
        = engine::ReadExecutionCodeFile(args.at(0), error);
    if (!program)
        return refuse(QStringLiteral("Ausführungscode abgelehnt: %1").arg(error), 3);

    ProgramInstanceLock lock;
    if (!lock.acquire())
        return refuse(QStringLiteral("Die Runloop läuft bereits."), 4);
    ProgramInstanceLock::quitOnCloseRequest();

    // The workstation asks at the address and port of its settings; where there are none
    // (a box without a workstation) the code's own line names them.
    const EngineEndpoint settings = ReadEngineEndpoint();
    Runloop::Options options;
    options.codeFile = args.at(0);
    options.noHardware = noHardware;
    QString host = program->engineAddress.trimmed();
    int port = program->port > 0 ? program->port : 2110;
    if (settings.ip.size() > 6) {
        host = settings.ip;
        port = settings.port;
    }
    if (port <= 0 || port > 65535)
        return refuse(QStringLiteral("Ungültiger Port der Ausführung: %1").arg(port), 5);
    options.address = addressOf(host);
    options.port = quint16(port);
    if (options.address.isNull())
        return refuse(
            QStringLiteral("Keine gültige IP-Adresse der Ausführung: \"%1\"").arg(host), 5);
    options.central = program->central.trimmed();
    if (!settings.centralIp.isEmpty())
        options.central = settings.centralIp;
    if (options.central.isEmpty())
        options.central = QStringLiteral("localhost");
    if (!settings.ownIp.isEmpty())
        options.callers << addressOf(settings.ownIp);
    options.mailCaFile = ReadEngineMailCaFile();
    const EngineOutletCommands outlets = ReadEngineOutletCommands();
    options.outlets.player = outlets.player.value_or(options.outlets.player);
    options.outlets.speech = outlets.speech.value_or(engine::DefaultSpeechCommand());

    int rc = 0;
    bool restart = false;
    {
        Runloop runloop(std::move(*program), options);
        if (!runloop.start())
            return refuse(QStringLiteral("Port %1:%2 kann nicht geöffnet werden: %3")
                              .arg(options.address.toString())
                              .arg(options.port)
                              .arg(runloop.errorString()),
                5);
        rc = app.exec();
        runloop.stopHardware();
        runloop.saveValues();
        restart = runloop.restartRequested();
    }
    lock.release();
    // New code arrived: the port is closed and the values are written, start over on it.
    return restart ? RestartEngine(argv) : rc;
}
