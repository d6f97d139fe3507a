#pragma once
// What the code's statements towards the outside world do on the engine's machine: programs
// started, sounds played, texts spoken, messages kept for the visualisation. Programs run
// from argument lists, never through a shell; the code's texts may come from devices.

#include "core/engine/engine.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <deque>
#include <functional>

class QProcess;

namespace engine {

struct OutletOptions
{
    /// Command line of the audio player; the sound file is added as its last argument.
    /// Empty: no sounds.
    QString player = QStringLiteral("aplay -q");
    /// Command line of the speech program; the text goes to its standard input. Empty: no
    /// speech.
    QString speech;
    /// Longest a sound or a text may play. A hung player would otherwise silence every later
    /// sound and text; it is killed then, with a line in the log.
    int maxPlayMs = 5 * 60 * 1000;
};

/// "espeak-ng -v de" when espeak-ng is installed, else empty.
QString DefaultSpeechCommand();

struct DisplayMessage
{
    QString text;
    QDateTime since;
    QDateTime until; // invalid: shown until cleared
};

class EngineOutlets : public QObject
{
public:
    /// Messages kept at most; a program showing ever new texts must not fill the memory.
    static constexpr int kMaxDisplays = 100;
    /// Sounds and speech waiting at most behind the one playing.
    static constexpr int kMaxWaiting = 10;

    EngineOutlets(EngineClock &clock, OutletOptions options, QObject *parent = nullptr);
    ~EngineOutlets() override;

    std::function<void(const QString &)> onLog;

    /// Carries out one statement; false for those this class does not handle (mail).
    bool handle(const EngineAction &action);

    /// The messages shown now, oldest first; expired ones are gone.
    QList<DisplayMessage> displays();
    /// The same as XML-RPC values: structs of "text", "since" and, for timed ones, "until".
    QVariantList displaysForWire();

    /// True while a sound or a text is being played.
    bool playing() const { return m_current != nullptr; }

private:
    struct Sound
    {
        QString program;
        QStringList arguments;
        QByteArray input;
        QString what; // for the log
    };

    void runProgram(const EngineAction &a);
    void playFile(const EngineAction &a);
    void speak(const EngineAction &a);
    void show(const EngineAction &a);
    void clear(const EngineAction &a);
    void dropExpired();
    void enqueue(Sound sound);
    void playNext();
    void log(const QString &text) const;

    EngineClock &m_clock;
    OutletOptions m_options;
    QList<DisplayMessage> m_displays;
    std::deque<Sound> m_waiting;
    QProcess *m_current = nullptr;
    bool m_fetchMailLogged = false;
};

} // namespace engine
