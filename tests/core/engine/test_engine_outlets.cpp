// Programs, sounds, speech and messages of the engine, with small scripts standing in for the
// programs of the machine: they record what reached them.

#include "core/engine/engine_clock.h"
#include "core/engine/engine_outlets.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using engine::EngineAction;
using engine::EngineOutlets;

namespace {

// Builds an action whose reason is always "Programm Test", which is why the expected failure
// messages below end in "(Programm Test)"; seconds stays 0, meaning no time limit, unless a
// display test passes one.
EngineAction action(const QString &what, const QString &text, int seconds = 0)
{
    EngineAction a;
    a.what = what;
    a.text = text;
    a.seconds = seconds;
    a.reason = QStringLiteral("Programm Test");
    return a;
}

// Reads a record file as UTF-8 lines. A missing or unreadable file gives an empty list, so QTRY
// loops can poll before the script has written anything.
QStringList lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out = QString::fromUtf8(f.readAll()).split(u'\n');
    // The final newline would leave an empty last entry, so it is dropped: "start\nend\n" gives
    // {"start", "end"}.
    if (!out.isEmpty() && out.constLast().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

// Each test builds a fresh EngineOutlets through outlets(), which wires the outlets' log into
// m_log. Scripts, data files and records all live in one temporary folder that every test shares.
class TestEngineOutlets : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A virtual clock fixed at a start time. Displays expire only when a test moves it on with
    // runUntil, so expiry does not depend on wall time.
    engine::VirtualClock m_clock { QDateTime(QDate(2026, 3, 1), QTime(12, 0)) };
    // Log lines from the outlets made most recently. They are cleared each time outlets() runs, so
    // counts refer to one instance only.
    QStringList m_log;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A script that writes each of its arguments on a line of `record`, then what it was
    // given on standard input, and takes `pause` seconds over it.
    QString script(const QString &name, const QString &record, const QString &pause = u"0"_qs)
    {
        // The record path is written into the script inside single quotes, so it must not itself
        // contain a single quote.
        const QString file = path(name);
        QFile f(file);
        // An empty return means the script could not be written; callers check for this with
        // QVERIFY(!isEmpty()).
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // "start" and "end" bracket each run, so a test can tell a finished run from one still
        // sleeping and can see that runs did not overlap. printf '%s\n' writes every argument
        // exactly, even one that begins with a dash.
        f.write(QStringLiteral("#!/bin/sh\n"
                               "echo \"start\" >> '%1'\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                               "cat >> '%1'\n"
                               "sleep %2\n"
                               "echo \"end\" >> '%1'\n")
                    .arg(record, pause)
                    .toUtf8());
        f.close();
        // The owner execute bit lets the engine start the script directly, with no interpreter
        // named on the program line.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return file;
    }

    std::unique_ptr<EngineOutlets> outlets(engine::OutletOptions options = {})
    {
        // Clearing here keeps lines from an earlier instance out of this test's counts.
        m_log.clear();
        auto o = std::make_unique<EngineOutlets>(m_clock, std::move(options));
        // The callback captures this. The returned unique_ptr ends within the test, before the
        // test object does.
        o->onLog = [this](const QString &text) { m_log << text; };
        return o;
    }

    QString logText() const { return m_log.join(u'\n'); }

private Q_SLOTS:
    void initTestCase()
    {
        // Expected messages use the German decimal comma, for example "0,3 s" for 300 ms.
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid());
        // Programs named without a folder are looked up on the search path.
        qputenv("PATH", (m_dir.path() + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
    }

    // The program line is split into words, quotes keep blanks, and nothing in it is seen
    // by a shell.
    void startsProgramsWithLiteralArguments_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");
        // The script name contains a blank, so the path must be quoted. %1 is replaced by the
        // temporary folder before the line is handled.
        QTest::newRow("by folder") << u"\"%1/auf zeichnen.sh\" eins \"zwei Wörter\""_qs
                                   << QStringList { u"eins"_qs, u"zwei Wörter"_qs };
        // Every shell sign arrives as a plain argument. Only double quotes group words, so
        // "$(touch" and "%1/boese)" become two separate arguments, split at the blank between
        // them.
        QTest::newRow("by name, shell signs")
            << u"\"auf zeichnen.sh\" ; rm -rf \"%1/x\" $(touch %1/boese) `id` > aus | cat"_qs
            << QStringList { u";"_qs, u"rm"_qs, u"-rf"_qs, u"%1/x"_qs, u"$(touch"_qs,
                   u"%1/boese)"_qs, u"`id`"_qs, u">"_qs, u"aus"_qs, u"|"_qs, u"cat"_qs };
        // With only the program named, the record holds just "start" and "end".
        QTest::newRow("no arguments") << u"\"auf zeichnen.sh\""_qs << QStringList {};
    }
    void startsProgramsWithLiteralArguments()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, arguments);
        const QString record = path(u"programm.txt"_qs);
        // The script appends, so a record left over from the previous row would corrupt the
        // comparison.
        QFile::remove(record);
        QVERIFY(!script(u"auf zeichnen.sh"_qs, record).isEmpty());
        // This folder lets the test see that "rm -rf" was never run.
        QVERIFY(QDir(m_dir.path()).mkpath(u"x"_qs));
        auto o = outlets();
        QVERIFY(o->handle(action(u"PROGRAMM"_qs, line.replace(u"%1"_qs, m_dir.path()))));
        // This waits for the entry after the arguments to read "end". With two arguments, index 3
        // of {start, eins, zwei Wörter, end} is checked. value() gives an empty string past the
        // end, so polling a short file just keeps waiting.
        QTRY_COMPARE(lines(record).value(arguments.size() + 1), u"end"_qs);
        QStringList expected { u"start"_qs };
        for (const QString &a : arguments)
            expected << QString(a).replace(u"%1"_qs, m_dir.path());
        expected << u"end"_qs;
        QCOMPARE(lines(record), expected);
        // None of the shell effects happened: no file from touch, the folder survives, and no file
        // was made by the redirect.
        QVERIFY(!QFile::exists(path(u"boese"_qs)));
        QVERIFY(QFileInfo(path(u"x"_qs)).isDir());
        QVERIFY(!QFile::exists(path(u"aus"_qs)));
        // A successful start logs exactly one line, the start notice.
        QCOMPARE(m_log.size(), 1);
        QVERIFY2(m_log.first().startsWith(u"Programm gestartet: „"_qs), qPrintable(logText()));
    }

    void programsThatCannotStartAreLogged_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message"); // up to the system's reason, if any
        // The message quotes the whole line first, then only the program word that could not be
        // found.
        QTest::newRow("unknown name")
            << u"gibtesnicht-xyz --hilfe"_qs
            << u"Programm „gibtesnicht-xyz --hilfe“ nicht gestartet: „gibtesnicht-xyz“ nicht "
               "gefunden oder nicht ausführbar (Programm Test)"_qs;
        // The quotes stay in the first quoted part and are stripped from the second, which names
        // the resolved program.
        QTest::newRow("missing file")
            << u"\"%1/fehlt.sh\""_qs
            << u"Programm „\"%1/fehlt.sh\"“ nicht gestartet: „%1/fehlt.sh“ nicht gefunden oder "
               "nicht ausführbar (Programm Test)"_qs;
        QTest::newRow("not executable")
            << u"%1/daten.txt"_qs
            << u"Programm „%1/daten.txt“ nicht gestartet: „%1/daten.txt“ nicht gefunden oder "
               "nicht ausführbar (Programm Test)"_qs;
        // The expected text stops after "execv: "; the system's reason follows it.
        QTest::newRow("not a program")
            << u"%1/kaputt.bin"_qs << u"Programm „%1/kaputt.bin“ nicht gestartet: execv: "_qs;
        // A line of blanks counts as no program at all, so nothing is looked up.
        QTest::newRow("empty") << u"  "_qs
                               << u"Starte Windows-Programm: kein Programm angegeben (Programm "
                                  "Test)"_qs;
    }
    void programsThatCannotStartAreLogged()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        // An empty data file without the execute bit serves the "not executable" row.
        QFile data(path(u"daten.txt"_qs));
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.close();
        auto o = outlets();
        QFile binary(path(u"kaputt.bin"_qs));
        QVERIFY(binary.open(QIODevice::WriteOnly));
        // These few bytes are made executable below, and the system refuses to run them. They
        // produce the execv message of the "not a program" row.
        binary.write("\x7f"
                     "ELF\x02\x01\x01");
        binary.close();
        QVERIFY(binary.setPermissions(binary.permissions() | QFileDevice::ExeOwner));
        // The return value is not checked here; only the log line counts.
        o->handle(action(u"PROGRAMM"_qs, line.replace(u"%1"_qs, m_dir.path())));
        // The system's reason is in the user's language; the rest is exact.
        QCOMPARE(m_log.size(), 1);
        // The exact prefix and the reason at the end are checked separately, because the system's
        // text may sit between them.
        QVERIFY2(m_log.first().startsWith(message.replace(u"%1"_qs, m_dir.path()))
                && m_log.first().endsWith(u"(Programm Test)"_qs),
            qPrintable(logText()));
    }

    // Sounds and texts play one after the other, each to its end, through the configured
    // programs: the file as the player's last argument, the text on the speech program's
    // standard input.
    void soundsAndSpeechPlayOneAtATime()
    {
        const QString record = path(u"ton.txt"_qs);
        QFile::remove(record);
        // The player takes 0.3 s and the speaker 0.2 s. Runs that overlapped would interleave
        // their lines in the shared record.
        const QString player = script(u"spieler.sh"_qs, record, u"0.3"_qs);
        const QString speaker = script(u"sprecher.sh"_qs, record, u"0.2"_qs);
        // The name begins with a dash. It must reach the player as a path, not as an option.
        // "RIFF" is enough content, because the player here is a script.
        QFile wav(path(u"-klingel.wav"_qs));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.write("RIFF");
        wav.close();
        engine::OutletOptions options;
        // The player is given by full quoted path; the speech program only by name, found on PATH.
        options.player = u"\"%1\" -q -D null"_qs.arg(player);
        options.speech = u"sprecher.sh -v de"_qs;
        auto o = outlets(options);
        const QString cwd = QDir::currentPath();
        // The relative name is resolved while the action is handled. The folder is switched back
        // at once, yet the record shows the absolute path, so the path was fixed at that moment.
        QDir::setCurrent(m_dir.path());
        o->handle(action(u"WAVE"_qs, u"-klingel.wav"_qs));
        QDir::setCurrent(cwd);
        // A text beginning with "-rf" goes on standard input. It appears as one line after "-v"
        // and "de", not as arguments.
        o->handle(action(u"SPRACHE"_qs, u"-rf Die Haustür ist offen"_qs));
        o->handle(action(u"WAVE"_qs, wav.fileName()));
        // handle returns before playing ends, so the queue is still busy here.
        QVERIFY(o->playing());
        QTRY_VERIFY_WITH_TIMEOUT(!o->playing(), 10000);
        const QString file = QFileInfo(wav).absoluteFilePath();
        // Both WAVE actions record the same absolute path, because the relative name was resolved
        // inside m_dir.
        QCOMPARE(lines(record),
            (QStringList { u"start"_qs, u"-q"_qs, u"-D"_qs, u"null"_qs, file, u"end"_qs,
                u"start"_qs, u"-v"_qs, u"de"_qs, u"-rf Die Haustür ist offen"_qs, u"end"_qs,
                u"start"_qs, u"-q"_qs, u"-D"_qs, u"null"_qs, file, u"end"_qs }));
        QVERIFY2(m_log.isEmpty(), qPrintable(logText()));
    }

    // The default player against ALSA's null device: a sound file plays quietly, a broken
    // one is logged with the player's own complaint.
    void aplayPlaysToTheNullDevice()
    {
        const QString aplay = QStandardPaths::findExecutable(u"aplay"_qs);
        QVERIFY2(!aplay.isEmpty(), "aplay missing: scripts/install-deps installs alsa-utils");
        QFile good(path(u"gong.wav"_qs));
        QVERIFY(good.open(QIODevice::WriteOnly));
        // 800 samples of 2 bytes each give 1600 data bytes.
        const quint32 samples = 800, bytes = samples * 2;
        QByteArray header("RIFF");
        QDataStream out(&header, QIODevice::Append);
        out.setByteOrder(QDataStream::LittleEndian);
        // The RIFF size field: 36 header bytes plus 1600 data bytes = 1636, written little-endian.
        out << quint32(36 + bytes);
        header.append("WAVEfmt ");
        out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000)
            << quint16(2) << quint16(16);
        header.append("data");
        out << bytes;
        good.write(header);
        // All-zero sample bytes, so the file plays silence.
        good.write(QByteArray(int(bytes), '\0'));
        good.close();
        QFile bad(path(u"kaputt.wav"_qs));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The length is given explicitly because the literal holds zero bytes, which would
        // otherwise end it early.
        bad.write(QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x09\0", 22));
        bad.close();

        engine::OutletOptions options;
        options.player = u"aplay -q -D null"_qs;
        auto o = outlets(options);
        o->handle(action(u"WAVE"_qs, good.fileName()));
        o->handle(action(u"WAVE"_qs, bad.fileName()));
        QTRY_VERIFY_WITH_TIMEOUT(!o->playing(), 10000);
        // Only the broken file is logged; the good one plays without a line.
        QCOMPARE(m_log.size(), 1);
        // The player is named by the full path that findExecutable finds, then its exit code, then
        // aplay's own complaint.
        const QString expected
            = u"Audio-Datei „%1“: „%2“ endete mit Code 1: aplay: "_qs.arg(bad.fileName(), aplay);
        QVERIFY2(m_log.first().startsWith(expected), qPrintable(logText()));
    }

    void soundsThatCannotPlayAreLogged_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("player");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("message");
        const QString wav = path(u"da.wav"_qs);
        // The player "true" exists; only the file is missing.
        QTest::newRow("missing file")
            << u"WAVE"_qs << path(u"fehlt.wav"_qs) << u"true"_qs << QString()
            << u"Audio-Datei „%1“ nicht abgespielt: Datei nicht gefunden (Programm Test)"_qs.arg(
                   path(u"fehlt.wav"_qs));
        QTest::newRow("missing player")
            << u"WAVE"_qs << wav << u"gibtesnicht-xyz -q"_qs << QString()
            << u"Audio-Datei „%1“ nicht abgespielt: Abspielprogramm „gibtesnicht-xyz“ nicht "
               "gefunden (Programm Test)"_qs.arg(wav);
        // An empty player string means none is configured.
        QTest::newRow("no player") << u"WAVE"_qs << wav << QString() << QString()
                                   << u"Audio-Datei „%1“ nicht abgespielt: kein Abspielprogramm "
                                      "eingestellt (Programm Test)"_qs.arg(wav);
        // "false" exits with code 1. This message carries the resolved program path and no reason
        // suffix.
        QTest::newRow("player fails") << u"WAVE"_qs << wav << u"false"_qs << QString()
                                      << u"Audio-Datei „%1“: „%2“ endete mit Code 1"_qs.arg(
                                             wav, QStandardPaths::findExecutable(u"false"_qs));
        // An empty speech string means none is configured.
        QTest::newRow("no speech") << u"SPRACHE"_qs << u"Hallo"_qs << u"true"_qs << QString()
                                   << u"Sprachausgabe „Hallo“ nicht angesagt: kein Sprachprogramm "
                                      "eingestellt oder installiert (Programm Test)"_qs;
        QTest::newRow("missing speech")
            << u"SPRACHE"_qs << u"Hallo"_qs << u"true"_qs << u"gibtesnicht-xyz -v de"_qs
            << u"Sprachausgabe „Hallo“ nicht angesagt: Sprachprogramm „gibtesnicht-xyz“ nicht "
               "gefunden (Programm Test)"_qs;
    }
    void soundsThatCannotPlayAreLogged()
    {
        QFETCH(QString, what);
        QFETCH(QString, text);
        QFETCH(QString, player);
        QFETCH(QString, speech);
        QFETCH(QString, message);
        // Rows that expect the file to exist need it present, even though it is empty.
        QFile wav(path(u"da.wav"_qs));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.close();
        // Brace initialisation fills the player, then the speech field, in their declared order.
        auto o = outlets({ player, speech });
        // Each call says it again: a sound that stays silent is looked for in the log.
        o->handle(action(what, text));
        // Each attempt ends before the next starts, so the two log lines come in order.
        QTRY_VERIFY(!o->playing());
        o->handle(action(what, text));
        QTRY_VERIFY(!o->playing());
        QCOMPARE(m_log, (QStringList { message, message }));
    }

    // A player that hangs is killed after the longest play time, logged, and the next sound
    // plays.
    void hungPlayerIsKilled()
    {
        QFile wav(path(u"da.wav"_qs));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.close();
        engine::OutletOptions options;
        // This player would sleep for 60 s; maxPlayMs stops it after 300 ms.
        options.player = u"sh -c \"sleep 60\""_qs;
        // The speech program "true" ends at once, showing that the queue went on after the kill.
        options.speech = u"true"_qs;
        options.maxPlayMs = 300;
        auto o = outlets(options);
        QElapsedTimer clock;
        clock.start();
        o->handle(action(u"WAVE"_qs, path(u"da.wav"_qs)));
        o->handle(action(u"SPRACHE"_qs, u"Hallo"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(!o->playing(), 5000);
        // Far under the 60 s sleep, so the player was killed rather than awaited.
        QVERIFY(clock.elapsed() < 5000);
        // This is the only log line: the speech ran without complaint. "0,3 s" is 300 ms in German
        // notation.
        QCOMPARE(m_log,
            QStringList { u"Audio-Datei „%1“: „%2“ nach 0,3 s abgebrochen, es hing"_qs.arg(
                path(u"da.wav"_qs), QStandardPaths::findExecutable(u"sh"_qs)) });
    }

    void waitingSoundsAreBounded()
    {
        const QString record = path(u"viele.txt"_qs);
        QFile::remove(record);
        engine::OutletOptions options;
        // Each text takes 0.2 s, so "0" is still playing while all the others are handled.
        options.speech = u"\"%1\""_qs.arg(script(u"lang.sh"_qs, record, u"0.2"_qs));
        auto o = outlets(options);
        // Thirteen actions, taking kMaxWaiting as 10, matching "schon 10 Ausgaben warten". "0"
        // plays, "1" to "10" wait, and "11" and "12" are dropped, one log line each.
        for (int i = 0; i < EngineOutlets::kMaxWaiting + 3; ++i)
            o->handle(action(u"SPRACHE"_qs, QString::number(i)));
        QCOMPARE(m_log.size(), 2);
        QCOMPARE(m_log.first(), u"Sprachausgabe „11“ entfällt: schon 10 Ausgaben warten"_qs);
        o.reset(); // ends the one playing, drops the waiting ones
        QTest::qWait(500);
        // "1" was the first waiting text. Its absence shows that the waiting ones never ran.
        QVERIFY2(!lines(record).contains(u"1"_qs), qPrintable(lines(record).join(u' ')));
    }

    // Messages stay until cleared or until their time is up; the same text again is one
    // message with a new time.
    void displaysExpireAndClear()
    {
        auto o = outlets();
        const QDateTime t0 = m_clock.now();
        auto shown = [&] {
            QStringList texts;
            for (const engine::DisplayMessage &m : o->displays())
                texts << m.text;
            return texts;
        };
        // The first message lasts 30 s, "Frost" has no time, and the third lasts 60 s.
        o->handle(action(u"ANZEIGEN"_qs, u"Fenster schließen!"_qs, 30));
        o->handle(action(u"ANZEIGEN"_qs, u"Frost"_qs));
        o->handle(action(u"ANZEIGEN"_qs, u"Post ist da"_qs, 60));
        // An empty text adds nothing, so three messages remain.
        o->handle(action(u"ANZEIGEN"_qs, QString()));
        QCOMPARE(
            shown(), (QStringList { u"Fenster schließen!"_qs, u"Frost"_qs, u"Post ist da"_qs }));
        const QVariantList wire = o->displaysForWire();
        QCOMPARE(wire.size(), 3);
        const QVariantMap first = wire.first().toMap();
        QCOMPARE(first.value(u"text"_qs).toString(), u"Fenster schließen!"_qs);
        // "since" is the clock time when the message was handled, and "until" is since plus the
        // seconds.
        QCOMPARE(first.value(u"since"_qs).toDateTime(), t0);
        QCOMPARE(first.value(u"until"_qs).toDateTime(), t0.addSecs(30));
        // A message without a time has no "until" key at all.
        QVERIFY(!wire.at(1).toMap().contains(u"until"_qs));

        m_clock.runUntil(t0.addSecs(20));
        // At 20 s "Frost" comes again with 30 s. It stays one entry, moves to the end, and now
        // lasts until 50 s.
        o->handle(action(u"ANZEIGEN"_qs, u"Frost"_qs, 30));
        m_clock.runUntil(t0.addSecs(30));
        // At exactly 30 s the first message is gone, so an "until" equal to now already counts as
        // expired.
        QCOMPARE(shown(), (QStringList { u"Post ist da"_qs, u"Frost"_qs }));
        m_clock.runUntil(t0.addSecs(55));
        // At 55 s "Frost" (until 50 s) has gone; "Post ist da" (until 60 s) stays.
        QCOMPARE(shown(), QStringList { u"Post ist da"_qs });
        o->handle(action(u"ANZEIGEN"_qs, u"Frost"_qs));
        o->handle(action(u"ANZEIGELOESCHEN"_qs, u"Post ist da"_qs));
        // Clearing an unknown text changes nothing and logs nothing.
        o->handle(action(u"ANZEIGELOESCHEN"_qs, u"gibt es nicht"_qs));
        QCOMPARE(shown(), QStringList { u"Frost"_qs });
        o->handle(action(u"ANZEIGEN"_qs, u"Tür"_qs));
        // An empty text clears every message.
        o->handle(action(u"ANZEIGELOESCHEN"_qs, QString()));
        QVERIFY(o->displays().isEmpty());

        // Numbering the messages keeps them distinct. The five oldest are dropped, so "5" comes
        // first.
        for (int i = 0; i < EngineOutlets::kMaxDisplays + 5; ++i)
            o->handle(action(u"ANZEIGEN"_qs, QString::number(i)));
        QCOMPARE(o->displays().size(), EngineOutlets::kMaxDisplays);
        QCOMPARE(o->displays().first().text, u"5"_qs);
        QVERIFY(m_log.isEmpty());
    }

    void fetchingMailIsReportedOncePerRun()
    {
        auto o = outlets();
        // Fetching mail is accepted but only logged, once for each outlets instance.
        QVERIFY(o->handle(action(u"MAILHOLEN"_qs, QString())));
        QVERIFY(o->handle(action(u"MAILHOLEN"_qs, QString())));
        QCOMPARE(m_log,
            QStringList { u"E-Mails abholen wird von dieser Ausführung nicht unterstützt"_qs });
        // handle gives false for MAIL.
        QVERIFY(!o->handle(action(u"MAIL"_qs, u"a@example.de,Hallo"_qs)));
    }
};

QTEST_GUILESS_MAIN(TestEngineOutlets)
#include "test_engine_outlets.moc"
