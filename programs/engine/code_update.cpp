/*
 * Lets a running engine take new execution code over its XML-RPC port and start again on it, and
 * sets up the key file that transfers are checked against. Runloop::receiver builds the
 * CodeReceiver on the first transfer call and binds it to the code file and that file's key file.
 * When the receiver reports the code replaced, the runloop marks itself as ending and restarting
 * and stops the event loop after a short delay. From then on answerTransfer refuses further
 * transfers, and main calls RestartEngine once the loop has ended, which replaces the process by
 * the same program.
 */
#include "code_update.h"

#include "runloop.h"

#include "core/engine/code_transfer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Time for the answer to leave before the event loop stops.
constexpr int kRestartDelayMs = 200;

// Each line is prefixed with the local time in ISO form, so the log shows when a transfer or
// restart happened.
void log(const QString &text)
{
    QTextStream(stderr) << QDateTime::currentDateTime().toString(Qt::ISODate) << ' ' << text
                        << Qt::endl;
}

} // namespace

engine::CodeReceiver &Runloop::receiver()
{
    // Created once; every later call returns the same receiver with the same options.
    if (!m_receiver) {
        m_receiver = std::make_unique<engine::CodeReceiver>(engine::CodeReceiver::Options {
            m_options.codeFile, engine::TransferKeyFileOf(m_options.codeFile) });
        // Runs once the receiver has put new code in place. m_ending makes later transfers and
        // ends be refused, and m_restart tells main to exec the program again instead of just
        // exiting.
        m_receiver->onReplaced = [this] {
            log(QStringLiteral("Neuer Ausführungscode übernommen; die Ausführung startet neu."));
            m_ending = true;
            m_restart = true;
            QTimer::singleShot(kRestartDelayMs, qApp, &QCoreApplication::quit);
        };
    }
    return *m_receiver;
}

xmlrpc::Response Runloop::answerTransfer(const xmlrpc::Request &request)
{
    // Once ending is set, by a 300 command or by replaced code, no transfer is accepted, so new
    // code cannot arrive while the process is about to stop.
    if (m_ending)
        return xmlrpc::faultResponse(engine::EngineEnding,
            QStringLiteral("Die Ausführung wird gerade beendet oder neu gestartet; "
                           "bitte erneut übertragen."));
    const xmlrpc::Response r = receiver().answer(request);
    if (r.isFault)
        log(r.faultString);
    return r;
}

int SetUpTransferKey(const QString &codeFile)
{
    QTextStream err(stderr);
    const QString path = engine::TransferKeyFileOf(codeFile);
    err << "Übertragungsschlüssel der Workstation (64 Hexadezimalziffern) eingeben:" << Qt::endl;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        err << "Runloop: Standardeingabe nicht lesbar." << Qt::endl;
        return 2;
    }
    // At most 1024 bytes of one line are read, and ParseTransferKey decides what is valid. Exit
    // code 2 means unreadable or invalid input, and 3 means the key file could not be written.
    const auto key = engine::ParseTransferKey(QString::fromLatin1(in.readLine(1024)));
    if (!key) {
        err << "Runloop: Ungültiger Schlüssel (erwartet: 64 Hexadezimalziffern)." << Qt::endl;
        return 2;
    }
    QString error;
    if (!engine::WriteTransferKeyFile(path, *key, error)) {
        err << "Runloop: " << error << Qt::endl;
        return 3;
    }
    err << "Schlüsseldatei geschrieben: " << path << Qt::endl;
    return 0;
}

int RestartEngine(char *argv[])
{
    // The same argv is passed on, so the new process sees the original arguments. Only on execv
    // failure does control reach the next line, which reports errno and returns 6.
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    ::execv(program.constData(), argv);
    QTextStream(stderr) << "Runloop: Neustart auf dem neuen Code fehlgeschlagen: "
                        << QString::fromLocal8Bit(std::strerror(errno)) << Qt::endl;
    return 6;
}
