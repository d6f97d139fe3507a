// RunloopWin: hands a project's execution code to the engine on the house's central unit.
// Usage: RunloopWin ["&;<Ordner>;<Projekt>.CEX"] [--leise]
//        RunloopWin --neuer-schluessel
// Without a file argument the file named by the settings ("RunloopWin\FILES") is sent.
// --leise shows no window; the messages go to the standard streams.
// Exit codes: 0 transferred (or key made), 1 refused by the engine, 2 wrong call, 3 code file
// missing, unreadable, too large or no code, 4 no transfer key, 5 no engine address,
// 6 no answer from the engine, 7 already running, 8 an answer without the key's receipt.

#include "core/engine/code_reader.h"
#include "core/engine/code_transfer.h"
#include "core/files/secret_store.h"
#include "core/files/settings_store.h"
#include "core/hardware/program_registry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// The values are the process exit codes; main and makeKey return them directly, and transfer
// carries one inside Outcome.
enum ExitCode {
    Transferred = 0,
    RefusedByEngine = 1,
    WrongCall = 2,
    BadCodeFile = 3,
    NoKey = 4,
    NoAddress = 5,
    NoAnswer = 6,
    AlreadyRunning = 7,
    NotGenuine = 8,
};

constexpr int kCallTimeoutMs = 30000;

// Result of one transfer attempt: the exit code for main and the German text shown in the window
// or written to a stream.
struct Outcome
{
    int exitCode = Transferred;
    QString message;
};

// "&;<folder>;<name>": the folder may hold ';', the name not.
QString fileOfArgument(const QString &arg)
{
    // Anything not starting with "&;" yields an empty path, which main treats as a wrong call.
    // Example: "&;/daten;alt;Haus.CEX" splits at the last ';' into folder "/daten;alt" and name
    // "Haus.CEX".
    if (!arg.startsWith(QLatin1String("&;")))
        return {};
    const QString rest = arg.mid(2);
    const qsizetype cut = rest.lastIndexOf(QLatin1Char(';'));
    // No ';' after the prefix, or a ';' as the last character, leaves no name, so the argument is
    // refused.
    if (cut < 0 || cut == rest.size() - 1)
        return {};
    return QDir(rest.left(cut)).filePath(rest.mid(cut + 1));
}

// Checks run cheapest first, so a broken file is reported as code 3 even when no key or address is
// set. progress gets one step message just before the engine call.
Outcome transfer(const QString &file, const std::function<void(const QString &)> &progress)
{
    QFile f(file);
    if (!f.exists())
        return { BadCodeFile, QStringLiteral("Die Datei %1 gibt es nicht.").arg(file) };
    if (!f.open(QIODevice::ReadOnly))
        return {
            BadCodeFile,
            QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(file, f.errorString())
        };
    // The size is checked before readAll, so an oversized file is never loaded; the MiB figure in
    // the message is rounded down by integer division.
    if (f.size() > engine::kMaxTransferCodeBytes)
        return { BadCodeFile,
            QStringLiteral("Die Datei %1 ist größer als %2 MiB und kann nicht übertragen werden.")
                .arg(file)
                .arg(engine::kMaxTransferCodeBytes / (1024 * 1024)) };
    const QByteArray code = f.readAll();
    QString error;
    // The parsed program only serves as a check; TransferCode sends the raw bytes.
    if (!engine::ReadExecutionCode(code, error))
        return { BadCodeFile,
            QStringLiteral("Die Datei %1 ist kein gültiger Ausführungscode: %2").arg(file, error) };

    const std::unique_ptr<SecretStore> secrets = DefaultSecretStore();
    const auto keyText = secrets->load(engine::TransferKeySecretName());
    // A missing stored key and a text that ParseTransferKey rejects both end as NoKey.
    const auto key = keyText ? engine::ParseTransferKey(*keyText) : std::nullopt;
    if (!key)
        return { NoKey,
            QStringLiteral("Kein Übertragungsschlüssel eingerichtet. Mit \"RunloopWin "
                           "--neuer-schluessel\" einen erzeugen und auf der Zentrale mit "
                           "\"Runloop --schluessel\" eintragen.") };

    const EngineEndpoint at = ReadEngineEndpoint();
    if (at.ip.size() <= 6)
        return { NoAddress, QStringLiteral("IP-Adresse der Zentrale fehlt") };
    if (at.port <= 0 || at.port > 65535)
        return { NoAddress, QStringLiteral("Ungültiger Port der Zentrale: %1").arg(at.port) };

    progress(QStringLiteral("Übertrage %1 an die Zentrale %2:%3 …")
                 .arg(QFileInfo(file).fileName(), at.ip)
                 .arg(at.port));
    const engine::TransferOutcome out
        = engine::TransferCode(at.ip, at.port, *key, code, kCallTimeoutMs);
    switch (out.status) {
    case engine::TransferOutcome::Status::Done:
        return { Transferred,
            QStringLiteral("Ausführungscode %1 an die Zentrale %2:%3 übertragen; die Ausführung "
                           "startet mit dem neuen Code.")
                .arg(QFileInfo(file).fileName(), at.ip)
                .arg(at.port) };
    case engine::TransferOutcome::Status::Refused:
        return { RefusedByEngine, out.message };
    case engine::TransferOutcome::Status::NotGenuine:
        return { NotGenuine, out.message };
    // The break leads to the shared return below, which also covers any status value not listed
    // here.
    case engine::TransferOutcome::Status::NoAnswer:
        break;
    }
    return { NoAnswer, out.message };
}

int makeKey()
{
    const QByteArray key = engine::NewTransferKey();
    const std::unique_ptr<SecretStore> secrets = DefaultSecretStore();
    // Looked up before storing, because afterwards a key would always be found and the warning
    // about the old key could not be decided.
    const bool replacing = secrets->load(engine::TransferKeySecretName()).has_value();
    if (!secrets->store(engine::TransferKeySecretName(), engine::TransferKeyText(key))) {
        QTextStream(stderr) << "RunloopWin: Der Übertragungsschlüssel kann nicht gespeichert "
                               "werden."
                            << Qt::endl;
        return NoKey;
    }
    QTextStream(stderr) << "Neuer Übertragungsschlüssel gespeichert. Er wird nur dieses eine "
                           "Mal angezeigt; auf der Zentrale mit \"Runloop --schluessel "
                           "<Projekt>.CEP\" eintragen:"
                        << Qt::endl;
    if (replacing)
        QTextStream(stderr) << "Der bisherige Schlüssel gilt nicht mehr: bis der neue auf der "
                               "Zentrale eingetragen ist, lehnt sie Übertragungen ab."
                            << Qt::endl;
    // Only the key text goes to stdout and every remark to stderr, so redirecting stdout captures
    // just the key.
    QTextStream(stdout) << engine::TransferKeyText(key) << Qt::endl;
    return Transferred;
}

// The small window: what is being sent, then the result, until the user closes it.
int runWindow(QApplication &app, const QString &file)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("RunloopWin"));
    window.setObjectName(QStringLiteral("RunloopWin"));
    auto *layout = new QVBoxLayout(&window);
    auto *text = new QLabel(QStringLiteral("Übertragung wird vorbereitet …"), &window);
    text->setObjectName(QStringLiteral("message"));
    text->setWordWrap(true);
    // Rich text carries the bold headline; the message itself is HTML-escaped before it is
    // inserted.
    text->setTextFormat(Qt::RichText);
    text->setMinimumWidth(420);
    auto *bar = new QProgressBar(&window);
    // A 0..0 range makes the bar show a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    auto *close = new QPushButton(QStringLiteral("Schließen"), &window);
    // Stays disabled until the outcome is in, so the button cannot close the window mid-transfer.
    close->setEnabled(false);
    layout->addWidget(text);
    layout->addWidget(bar);
    layout->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);

    // Remains NoAnswer only if the event loop ends before the queued transfer has run.
    int exitCode = NoAnswer;
    // A zero-delay single shot runs once app.exec() is under way, so the window appears with its
    // preparing text before transfer starts.
    QTimer::singleShot(0, &window, [&] {
        const Outcome out = transfer(file, [&](const QString &step) { text->setText(step); });
        exitCode = out.exitCode;
        // Bold headline, so success and failure tell apart at a glance.
        text->setText(
            QStringLiteral("<b>%1</b><br>%2")
                .arg(out.exitCode == Transferred ? QStringLiteral("Übertragung abgeschlossen")
                                                 : QStringLiteral("Übertragung fehlgeschlagen"),
                    out.message.toHtmlEscaped()));
        bar->hide();
        close->setEnabled(true);
        close->setFocus();
        QTextStream(out.exitCode == Transferred ? stdout : stderr) << out.message << Qt::endl;
    });
    window.show();
    app.exec();
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // Only the transfer with its window needs a display.
    bool quiet = false;
    // Raw argv is scanned because the choice between QApplication and QCoreApplication must be
    // made before either is constructed.
    for (int i = 1; i < argc; ++i)
        quiet = quiet || QByteArrayView(argv[i]) == "--leise"
            || QByteArrayView(argv[i]) == "--neuer-schluessel";
    std::unique_ptr<QCoreApplication> app = quiet ? std::make_unique<QCoreApplication>(argc, argv)
                                                  : std::make_unique<QApplication>(argc, argv);

    QStringList args;
    // "--leise" is dropped wherever it stands; every other argument goes through UnquotedArgument.
    for (const QString &a : QCoreApplication::arguments().mid(1))
        if (a != QLatin1String("--leise"))
            args << UnquotedArgument(a);
    QTextStream err(stderr);
    // Only the key flag on its own counts; next to a file it makes two arguments and ends as a
    // wrong call. Key creation skips the instance lock.
    if (args == QStringList { QStringLiteral("--neuer-schluessel") })
        return makeKey();

    QString file;
    if (args.size() == 1)
        file = fileOfArgument(args.at(0));
    else if (args.isEmpty())
        file = ReadTransferFile(QCoreApplication::applicationDirPath());
    // Two or more arguments, or one that is not of the "&;" form, is a wrong call; with no
    // argument and no file in the settings the next check applies.
    if (args.size() > 1 || (args.size() == 1 && file.isEmpty())) {
        err << "Aufruf: RunloopWin [\"&;<Ordner>;<Projekt>.CEX\"] [--leise] | RunloopWin "
               "--neuer-schluessel"
            << Qt::endl;
        return WrongCall;
    }
    if (file.isEmpty()) {
        err << "RunloopWin: Keine Codedatei angegeben und keine in den Einstellungen." << Qt::endl;
        return WrongCall;
    }

    // Taken only once the arguments are valid, so a wrong call reports code 2 even while another
    // instance runs.
    ProgramInstanceLock lock;
    if (!lock.acquire()) {
        err << "RunloopWin: RunloopWin läuft bereits." << Qt::endl;
        return AlreadyRunning;
    }
    ProgramInstanceLock::quitOnCloseRequest();

    // The cast below holds because a false quiet made main construct a QApplication.
    if (!quiet)
        return runWindow(static_cast<QApplication &>(*app), file);
    // Quiet mode writes each progress step to stderr, then the result to stdout on success and to
    // stderr otherwise.
    const Outcome out = transfer(file, [&](const QString &step) { err << step << Qt::endl; });
    QTextStream(out.exitCode == Transferred ? stdout : stderr) << out.message << Qt::endl;
    return out.exitCode;
}
