/*
 * Carries out the engine's outlet actions. handle dispatches an EngineAction by its what field: it
 * starts a detached program, queues an audio file or a spoken text, or adds or removes display
 * messages. Sounds share one queue, m_waiting, and play one process at a time through m_current;
 * each finished, failed or hung process hands over to the next through playNext. Display messages
 * live in m_displays with an optional expiry, which is checked against the engine clock whenever
 * messages are shown or read. Refusals and failures go to onLog in German.
 */
#include "core/engine/engine_outlets.h"

#include "core/engine/engine_clock.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QVariantMap>

#include <memory>

namespace engine {

namespace {

// Bytes of a player's standard error kept to explain its failure.
constexpr int kMaxComplaint = 1024;

// A name without a folder is looked up on the search path; one with a folder must be an
// executable file.
QString executableFor(const QString &program)
{
    // Either separator counts as a folder, and native separators become slashes first. A path must
    // name an existing executable file and is returned absolute, a bare name is searched on the
    // path, and an empty result means not found.
    if (program.contains(u'/') || program.contains(u'\\')) {
        const QFileInfo file(QDir::fromNativeSeparators(program));
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// Wraps text in German quotation marks for log lines.
QString quoted(const QString &text)
{
    return QStringLiteral("„%1“").arg(text);
}

} // namespace

// The speech command with its language option when its program is on the path, otherwise empty,
// which speak reports as no speech program set or installed.
QString DefaultSpeechCommand()
{
    return QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()
        ? QString()
        : QStringLiteral("espeak-ng -v de");
}

EngineOutlets::EngineOutlets(EngineClock &clock, OutletOptions options, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_options(std::move(options))
{
}

// Waiting sounds are dropped and the running process is disconnected first, so its finished signal
// cannot start another sound during destruction; it is then killed and given up to 2 s to end.
EngineOutlets::~EngineOutlets()
{
    m_waiting.clear();
    if (m_current) {
        m_current->disconnect(this);
        m_current->kill();
        m_current->waitForFinished(2000);
    }
}

void EngineOutlets::log(const QString &text) const
{
    if (onLog)
        onLog(text);
}

// Returns false for an action it does not know, leaving it to the caller; each known action counts
// as handled, even when it fails and is only logged.
bool EngineOutlets::handle(const EngineAction &a)
{
    if (a.what == QLatin1String("PROGRAMM"))
        runProgram(a);
    else if (a.what == QLatin1String("WAVE"))
        playFile(a);
    else if (a.what == QLatin1String("SPRACHE"))
        speak(a);
    else if (a.what == QLatin1String("ANZEIGEN"))
        show(a);
    else if (a.what == QLatin1String("ANZEIGELOESCHEN"))
        clear(a);
    else if (a.what == QLatin1String("MAILHOLEN")) {
        // The language gives fetched mail no meaning; saying so once a run is enough.
        if (!m_fetchMailLogged)
            log(QStringLiteral("E-Mails abholen wird von dieser Ausführung nicht unterstützt"));
        m_fetchMailLogged = true;
    } else
        return false;
    return true;
}

void EngineOutlets::runProgram(const EngineAction &a)
{
    // splitCommand honours quotes, so "a b" stays one word; the first word is the program and the
    // rest are its arguments.
    const QStringList words = QProcess::splitCommand(a.text);
    if (words.isEmpty()) {
        log(QStringLiteral("Starte Windows-Programm: kein Programm angegeben (%1)").arg(a.reason));
        return;
    }
    const QString program = executableFor(words.first());
    if (program.isEmpty()) {
        log(QStringLiteral("Programm %1 nicht gestartet: %2 nicht gefunden oder nicht ausführbar "
                           "(%3)")
                .arg(quoted(a.text), quoted(words.first()), a.reason));
        return;
    }
    // startDetached runs the program apart from this object, so it is neither waited for nor ended
    // on shutdown; the local QProcess only carries the settings, and all three standard streams
    // point at the null device.
    QProcess process;
    process.setProgram(program);
    process.setArguments(words.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        log(QStringLiteral("Programm %1 nicht gestartet: %2 (%3)")
                .arg(quoted(a.text), process.errorString(), a.reason));
        return;
    }
    log(QStringLiteral("Programm gestartet: %1 (%2)").arg(quoted(a.text), a.reason));
}

void EngineOutlets::playFile(const EngineAction &a)
{
    // Blanks around the name are dropped; a relative name resolves against the working directory.
    const QString name = a.text.trimmed();
    if (name.isEmpty()) {
        log(QStringLiteral("Wave-Datei abspielen: keine Datei angegeben (%1)").arg(a.reason));
        return;
    }
    const QString refused = QStringLiteral("Audio-Datei %1 nicht abgespielt: %2 (%3)");
    const QFileInfo file(name);
    if (!file.isFile()) {
        log(refused.arg(quoted(name), QStringLiteral("Datei nicht gefunden"), a.reason));
        return;
    }
    // The player setting is split like a command line: the first word is the player and the rest
    // are options placed before the file.
    const QStringList player = QProcess::splitCommand(m_options.player);
    if (player.isEmpty()) {
        log(refused.arg(
            quoted(name), QStringLiteral("kein Abspielprogramm eingestellt"), a.reason));
        return;
    }
    const QString program = executableFor(player.first());
    if (program.isEmpty()) {
        log(refused.arg(quoted(name),
            QStringLiteral("Abspielprogramm %1 nicht gefunden").arg(quoted(player.first())),
            a.reason));
        return;
    }
    // The absolute path: a file named like an option must not become one.
    enqueue({ program, player.mid(1) << file.absoluteFilePath(), {},
        QStringLiteral("Audio-Datei %1").arg(quoted(name)) });
}

void EngineOutlets::speak(const EngineAction &a)
{
    // A blank text is skipped without a log line.
    if (a.text.trimmed().isEmpty())
        return;
    const QString refused = QStringLiteral("Sprachausgabe %1 nicht angesagt: %2 (%3)");
    const QStringList speech = QProcess::splitCommand(m_options.speech);
    if (speech.isEmpty()) {
        log(refused.arg(quoted(a.text),
            QStringLiteral("kein Sprachprogramm eingestellt oder installiert"), a.reason));
        return;
    }
    const QString program = executableFor(speech.first());
    if (program.isEmpty()) {
        log(refused.arg(quoted(a.text),
            QStringLiteral("Sprachprogramm %1 nicht gefunden").arg(quoted(speech.first())),
            a.reason));
        return;
    }
    // The text goes through standard input, where it cannot be taken for an option.
    enqueue({ program, speech.mid(1), a.text.toUtf8() + '\n',
        QStringLiteral("Sprachausgabe %1").arg(quoted(a.text)) });
}

void EngineOutlets::enqueue(Sound sound)
{
    // The waiting limit applies only while a sound plays; with nothing playing, playNext starts
    // the sound at once.
    if (m_current && int(m_waiting.size()) >= kMaxWaiting) {
        log(QStringLiteral("%1 entfällt: schon %2 Ausgaben warten")
                .arg(sound.what)
                .arg(kMaxWaiting));
        return;
    }
    m_waiting.push_back(std::move(sound));
    if (!m_current)
        playNext();
}

// One sound at a time: two players on one sound device garble each other or find it busy.
void EngineOutlets::playNext()
{
    if (m_current || m_waiting.empty())
        return;
    Sound sound = std::move(m_waiting.front());
    m_waiting.pop_front();
    // The process is a child of this object; done deletes it later, once its signals are through.
    auto *process = new QProcess(this);
    m_current = process;
    process->setProgram(sound.program);
    process->setArguments(sound.arguments);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Without text to write, standard input is the null device so the player cannot wait on it;
    // standard error stays open for the complaint below.
    if (sound.input.isEmpty())
        process->setStandardInputFile(QProcess::nullDevice());
    const QString what = sound.what;
    const QString program = sound.program;
    // Acts once per process: the m_current check makes any later finished or error signal do
    // nothing after the hand-over, and then the next sound starts.
    auto done = [this, process] {
        if (m_current != process)
            return;
        m_current = nullptr;
        process->deleteLater();
        playNext();
    };
    // Set by the time limit so that finished does not log the kill a second time.
    auto hung = std::make_shared<bool>(false);
    // The limit timer is a child of the process and goes with it; with maxPlayMs 60000 the log
    // says 60 s.
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, this, [this, what, program, process, hung] {
        *hung = true;
        log(QStringLiteral("%1: %2 nach %L3 s abgebrochen, es hing")
                .arg(what, quoted(program))
                .arg(m_options.maxPlayMs / 1000.0, 0, 'g', 3));
        process->kill();
    });
    limit->start(m_options.maxPlayMs);
    // The player's last complaint explains a failure in the log; only the tail is kept.
    auto complaint = std::make_shared<QByteArray>();
    connect(process, &QProcess::readyReadStandardError, this, [process, complaint] {
        complaint->append(process->readAllStandardError());
        // Each read is appended, and the front is cut so only the last kMaxComplaint bytes remain.
        if (complaint->size() > kMaxComplaint)
            complaint->remove(0, complaint->size() - kMaxComplaint);
    });
    connect(process, &QProcess::finished, this,
        [this, what, program, done, complaint, hung](int code, QProcess::ExitStatus status) {
            if (*hung) {
                done();
                return;
            }
            // Only the last line of the kept tail is reported, so a tail "x\nno such file\n" gives
            // "no such file".
            const QString last
                = QString::fromLocal8Bit(complaint->trimmed()).split(u'\n').constLast().trimmed();
            const QString why = last.isEmpty() ? QString() : QStringLiteral(": ") + last;
            // A crash or kill is logged as aborted and a non-zero exit with its code; a clean exit
            // logs nothing.
            if (status != QProcess::NormalExit)
                log(QStringLiteral("%1: %2 abgebrochen%3").arg(what, quoted(program), why));
            else if (code != 0)
                log(QStringLiteral("%1: %2 endete mit Code %3%4")
                        .arg(what, quoted(program))
                        .arg(code)
                        .arg(why));
            done();
        });
    connect(process, &QProcess::errorOccurred, this,
        [this, what, program, process, done](QProcess::ProcessError error) {
            // Only a start failure ends the sound here; other errors are left to the finished
            // handler.
            if (error != QProcess::FailedToStart)
                return;
            log(QStringLiteral("%1: %2 kann nicht gestartet werden: %3")
                    .arg(what, quoted(program), process->errorString()));
            done();
        });
    process->start();
    // A failed start can run done before start returns and clear m_current, so input is written
    // only while this process is still current; closing the write channel lets the program see the
    // end of input.
    if (!sound.input.isEmpty() && m_current == process) {
        process->write(sound.input);
        process->closeWriteChannel();
    }
}

void EngineOutlets::show(const EngineAction &a)
{
    if (a.text.isEmpty())
        return;
    // Empty text is ignored; expired messages go first so they do not count toward the limit.
    dropExpired();
    // The same text again is one message with a new time, not a second line.
    m_displays.removeIf([&](const DisplayMessage &m) { return m.text == a.text; });
    // The time comes from the action or the engine clock; a positive seconds value sets the expiry
    // (30 gives since plus 30 s), otherwise the message stays until cleared.
    const QDateTime at = a.at.isValid() ? a.at : m_clock.now();
    m_displays.append({ a.text, at, a.seconds > 0 ? at.addSecs(a.seconds) : QDateTime() });
    // Beyond kMaxDisplays the oldest messages are dropped.
    while (m_displays.size() > kMaxDisplays)
        m_displays.removeFirst();
}

// An empty text clears all messages, any other text only the messages equal to it.
void EngineOutlets::clear(const EngineAction &a)
{
    if (a.text.isEmpty())
        m_displays.clear();
    else
        m_displays.removeIf([&](const DisplayMessage &m) { return m.text == a.text; });
}

// A message expires at exactly its until time; one without until never expires.
void EngineOutlets::dropExpired()
{
    const QDateTime now = m_clock.now();
    m_displays.removeIf(
        [&](const DisplayMessage &m) { return m.until.isValid() && m.until <= now; });
}

// Not const: reading prunes expired messages from m_displays.
QList<DisplayMessage> EngineOutlets::displays()
{
    dropExpired();
    return m_displays;
}

// Each message becomes a map with text and since, plus until only when it is set.
QVariantList EngineOutlets::displaysForWire()
{
    QVariantList list;
    for (const DisplayMessage &m : displays()) {
        QVariantMap entry { { QStringLiteral("text"), m.text },
            { QStringLiteral("since"), m.since } };
        if (m.until.isValid())
            entry.insert(QStringLiteral("until"), m.until);
        list << entry;
    }
    return list;
}

} // namespace engine
