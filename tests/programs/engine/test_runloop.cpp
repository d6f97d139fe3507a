// The engine program as the workstation starts, asks and ends it: a real process on a code
// file compiled by the real compiler, asked through the communication library.

#include "core/files/project_writer.h"
#include "core/hardware/com_library.h"
#include "core/hardware/program_registry.h"
#include "core/hardware/xmlrpc_call.h"
#include "house_project.h"
#include "smtp_test_server.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QString kRunloop = QStringLiteral(DOMOVIA_PROGRAM_DIR "/Runloop");
const QString kHost = QStringLiteral("127.0.0.1");

// Listening on port 0 lets the system pick a free local port, which is returned. The probe socket
// closes when the function returns, leaving the port for the engine; 0 means no port could be had.
int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

// Each test starts the real Runloop binary on a code file that initTestCase compiled once with the
// real compiler. Its lock files and settings are moved into temporary directories, and the test
// talks to it through the communication library or XML-RPC on m_port.
class TestRunloop : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime; // the lock files of running programs
    QTemporaryDir m_config; // the settings the engine reads
    // The engine's command port, chosen in initTestCase and handed to the engine through its
    // settings file.
    int m_port = 0;

    QString codeFile() const { return m_dir.filePath(u"Haus.CEP"_qs); }

    QProcessEnvironment environment() const
    {
        // Pointing the XDG runtime and config directories at the temporary ones keeps the engine's
        // lock and settings apart from the user's own, and lets the tests write the settings it
        // reads.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_qs, m_runtime.path());
        env.insert(u"XDG_CONFIG_HOME"_qs, m_config.path());
        return env;
    }

    void start(QProcess &proc, const QStringList &args) const
    {
        proc.setProcessEnvironment(environment());
        proc.start(kRunloop, args);
    }

    // Asks the engine with a command, as the workstation does; the answer's length or below
    // 0 for none.
    int ask(int command, QByteArray &answer) const
    {
        ComLibrary com;
        // The answer buffer is 128 zero bytes, matching the length passed along; a fresh
        // ComLibrary is used for each question.
        answer = QByteArray(128, '\0');
        return com.ComRunloop(answer, command, 128, kHost, m_port);
    }

    // The engine answers 10 once its port is open.
    QString waitForState() const
    {
        QByteArray answer;
        // Asks up to 100 times, 50 ms apart, so about five seconds plus the time of the calls.
        // Only the first n bytes of the answer are taken, and an empty string means the engine
        // never answered.
        for (int i = 0; i < 100; ++i) {
            const int n = ask(10, answer);
            if (n > 0)
                return QString::fromLatin1(answer.left(n));
            QTest::qWait(50);
        }
        return {};
    }

    // The tests expect the engine to keep values in a file named after the code file with the
    // suffix ZST. This is why runs on Post.CEP and Aussen.CEP are followed by removing Post.ZST
    // and Aussen.ZST.
    QString valuesFile() const { return m_dir.filePath(u"Haus.ZST"_qs); }
    QJsonObject keptValues() const
    {
        // A missing or unparsable file gives a null document, so the result is then an empty
        // object rather than an error.
        return QJsonDocument::fromJson(readAll(valuesFile()))
            .object()
            .value(u"werte"_qs)
            .toObject();
    }
    // The counter is kept as a string; a missing entry or a value that is not a number gives 0.
    int keptCount() const { return keptValues().value(u"Zaehler"_qs).toString().toInt(); }

    bool locked() const { return ProgramRegistry(m_runtime.path()).isRunning(kRunloop); }

    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        // A failing QVERIFY inside this helper returns only from the helper, so a failed open is
        // recorded but the calling test goes on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    // Writing in compile mode leaves Act_File.$$$, which the compiler turns into Act_File.CEX. The
    // old target is removed first because QFile::rename does not overwrite an existing file.
    void compile(Project &p, const QString &code) const
    {
        QVERIFY(WriteProject(p, m_dir.filePath(u"Haus.SPG"_qs), WriteMode::Compile));
        QProcess compiler;
        compiler.start(QStringLiteral(DOMOVIA_PROGRAM_DIR "/DYCompile"),
            { m_dir.filePath(u"Act_File.$$$"_qs), QStringLiteral(DOMOVIA_PROGRAM_DIR "/") });
        QVERIFY(compiler.waitForFinished(120000));
        QCOMPARE(compiler.exitCode(), 0);
        QFile::remove(code);
        QVERIFY(QFile::rename(m_dir.filePath(u"Act_File.CEX"_qs), code));
    }

    void setEngineSetting(const QString &key, const QVariant &value) const
    {
        QSettings settings(m_config.filePath(u"Velmarin/Velmarin.conf"_qs), QSettings::IniFormat);
        // An invalid QVariant removes the key. This is how tests undo a setting they changed, so
        // that later tests run with the default.
        if (value.isValid())
            settings.setValue(key, value);
        else
            settings.remove(key);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid() && m_runtime.isValid() && m_config.isValid());
        QVERIFY2(QFile::exists(kRunloop), "Runloop not built");

        // A counter counting twice a second, and a text with a start value of its own.
        Project p;
        house::build(p);
        TPSObj *zaehler = p.ObjList.find(u"Zaehler"_qs);
        zaehler->ExecTime = 8;
        zaehler->AnwList = QStringList { house::manual(u"Zaehler:=Zaehler + 1"_qs) };
        p.ObjList.find(u"Anzeige"_qs)->StartVal = u"Willkommen"_qs;
        p.EnsureClockObject();
        compile(p, codeFile());

        // EXECIP and EXECP tell the engine where to listen; ask, waitForState and the XML-RPC
        // calls use the same host and port.
        m_port = freePort();
        QVERIFY(m_port > 0);
        QSettings settings(m_config.filePath(u"Velmarin/Velmarin.conf"_qs), QSettings::IniFormat);
        settings.setValue(u"central/CONNECTION/EXECIP"_qs, kHost);
        settings.setValue(u"central/CONNECTION/EXECP"_qs, m_port);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    void answersStateAndEndsOnRequest()
    {
        QProcess engine;
        // The arguments are wrapped in literal double quotes, as the workstation passes them, and
        // the engine accepts them quoted.
        start(engine, { u"\"%1\""_qs.arg(codeFile()), u"\"NOHDW\""_qs });
        QVERIFY(engine.waitForStarted());
        QVERIFY(waitForState().startsWith(u"DomoviaNX Runloop "_qs));
        QVERIFY(locked());

        // A second engine of the same program is refused while the first runs.
        QProcess second;
        start(second, { codeFile() });
        QVERIFY(second.waitForFinished(10000));
        // Exit code 4 marks the refusal, and its reason goes to standard error.
        QCOMPARE(second.exitCode(), 4);
        QVERIFY(second.readAllStandardError().contains("läuft bereits"));

        QByteArray answer;
        // The test expects command 11 to give kFault, and command 300 to get an answer after which
        // the engine ends by itself.
        QCOMPARE(ask(11, answer), ComLibrary::kFault);
        QVERIFY(ask(300, answer) > 0);
        QVERIFY(engine.waitForFinished(10000));
        QCOMPARE(engine.exitStatus(), QProcess::NormalExit);
        QCOMPARE(engine.exitCode(), 0);
        // At a regular end the engine gives up its lock and removes the lock file as well.
        QVERIFY(!locked());
        QVERIFY(!QFile::exists(ProgramRegistry(m_runtime.path()).lockFilePath(kRunloop)));
    }

    void closeRequestEndsOrderly()
    {
        QProcess engine;
        start(engine, { codeFile() });
        QVERIFY(engine.waitForStarted());
        QVERIFY(!waitForState().isEmpty());
        // This time the end is asked for through the lock registry instead of command 300; the
        // engine must still exit with 0 and release its lock.
        QVERIFY(ProgramRegistry(m_runtime.path()).requestClose(kRunloop));
        QVERIFY(engine.waitForFinished(10000));
        QCOMPARE(engine.exitStatus(), QProcess::NormalExit);
        QCOMPARE(engine.exitCode(), 0);
        QVERIFY(!locked());
    }

    void refusesBadCodeFiles_data()
    {
        QTest::addColumn<QByteArray>("code"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("exitCode");
        // The rows are built from the good code file that initTestCase wrote, so they depend on it
        // having run first.
        const QByteArray good = readAll(codeFile());
        QVERIFY(good.startsWith("DYCODE;1\r\n"));
        QByteArray damaged = good;
        // Same byte flip as in the compiler test: the middle byte becomes 'x', or 'y' if it
        // already was 'x'.
        damaged[good.size() / 2] = char(damaged[good.size() / 2] == 'x' ? 'y' : 'x');
        QByteArray future = good;
        // Replaces exactly the first 8 bytes, "DYCODE;1", so only the version digit changes and
        // the rest of the file is left as compiled.
        future.replace(0, 8, "DYCODE;9");
        QTest::newRow("missing") << QByteArray() << u"kann nicht gelesen werden"_qs << 3;
        QTest::newRow("damaged") << damaged << u"beschädigt"_qs << 3;
        QTest::newRow("unknown version")
            << future << u"Unbekannte Version des Ausführungscodes: 9"_qs << 3;
    }
    void refusesBadCodeFiles()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, message);
        QFETCH(int, exitCode);
        // All rows share Fehler.CEP. Removing it first means the missing row really has no file,
        // even after an earlier row wrote one.
        const QString path = m_dir.filePath(u"Fehler.CEP"_qs);
        QFile::remove(path);
        if (!code.isEmpty())
            write(path, code);
        QProcess engine;
        start(engine, { path });
        QVERIFY(engine.waitForFinished(10000));
        QCOMPARE(engine.exitStatus(), QProcess::NormalExit);
        // Every refusal, whatever its reason, ends normally with exit code 3 and leaves no lock
        // behind.
        QCOMPARE(engine.exitCode(), exitCode);
        const QString err = QString::fromUtf8(engine.readAllStandardError());
        QVERIFY2(err.contains(u"Ausführungscode abgelehnt"_qs) && err.contains(message),
            qPrintable(err));
        QVERIFY(!locked());
    }

    // Values are written while the engine runs and at its end, and the next run goes on
    // from them; objects with a start value of their own begin with it.
    void valuesOutlastARestart()
    {
        QFile::remove(valuesFile());
        QProcess engine;
        start(engine, { codeFile() });
        QVERIFY(engine.waitForStarted());
        QVERIFY(!waitForState().isEmpty());
        // Waits until the engine has written values at least once while running, then 1.5 s more,
        // which at two counts a second is about three further counts.
        QTRY_VERIFY_WITH_TIMEOUT(keptCount() >= 1, 8000);
        QTest::qWait(1500);
        QByteArray answer;
        QVERIFY(ask(300, answer) > 0);
        QVERIFY(engine.waitForFinished(10000));
        QCOMPARE(engine.exitCode(), 0);
        const QJsonObject first = keptValues();
        const int counted = keptCount();
        // One kept count plus about three during the wait is why at least 4 is expected after the
        // write at the end.
        QVERIFY2(counted >= 4, qPrintable(QString::number(counted)));
        QCOMPARE(first.value(u"Flurlicht"_qs).toString(), u"aus"_qs);
        // Anzeige has a start value of its own and so is not kept, and Nacht is not kept either;
        // Flurlicht is kept with its value aus.
        QVERIFY(!first.contains(u"Anzeige"_qs));
        QVERIFY(!first.contains(u"Nacht"_qs));
        // The clock object only shows the time: nothing to keep.
        QVERIFY(!first.contains(u"Uhr"_qs));

        QProcess again;
        start(again, { codeFile() });
        QVERIFY(again.waitForStarted());
        QVERIFY(!waitForState().isEmpty());
        QVERIFY(ask(300, answer) > 0);
        QVERIFY(again.waitForFinished(10000));
        QCOMPARE(again.exitCode(), 0);
        // The second run only starts and ends, so its count could fall below the first run's
        // result only if it began again from zero.
        QVERIFY2(keptCount() >= counted, qPrintable(QString::number(keptCount())));
    }

    void damagedValuesAreReportedAndTheEngineRuns()
    {
        // A values file that is not valid JSON.
        write(valuesFile(), "{\"werte\": [kaputt");
        QProcess engine;
        start(engine, { codeFile() });
        QVERIFY(engine.waitForStarted());
        QVERIFY(!waitForState().isEmpty());
        QByteArray answer;
        QVERIFY(ask(300, answer) > 0);
        QVERIFY(engine.waitForFinished(10000));
        QCOMPARE(engine.exitCode(), 0);
        // The damage is reported on standard error, the engine still runs, and at its end it
        // writes a new file that holds Zaehler again.
        QVERIFY(engine.readAllStandardError().contains("beschädigt"));
        QVERIFY(keptValues().contains(u"Zaehler"_qs));
    }

    // A mail server whose certificate comes from a private authority: refused until the
    // engine's setting names that authority's file, then the program's mail arrives.
    void mailTrustsTheConfiguredAuthority()
    {
        QTemporaryDir certs;
        QString error;
        // makeCertificates writes the certificates into certs, among them ca.pem used below; the
        // server then offers STARTTLS with the given account.
        QVERIFY2(SmtpTestServer::makeCertificates(certs.path(), error), qPrintable(error));
        SmtpTestServer server;
        const QString user = u"haus@example.org"_qs, password = u"Geheim-42"_qs;
        QVERIFY(server.start(u"starttls"_qs, certs.path(), user, password));
        Project p;
        house::build(p);
        p.MailData.SmtpServer = kHost;
        p.MailData.SmtpPort = server.port();
        p.MailData.SmtpAccount = user;
        p.MailData.SmtpPassword = password;
        p.MailData.OwnAddress = user;
        TPSObj *knopf = p.ObjList.find(u"Knopf"_qs);
        knopf->ExecTime = 16; // every second
        knopf->AnwList = { house::menu(
            BuildSendMail(u"ich@example.org"_qs, { u"Fenster offen"_qs, u"Bad"_qs })) };
        const QString code = m_dir.filePath(u"Post.CEP"_qs);
        compile(p, code);

        // The untrusted run comes first, with the setting removed; the trusted run then names
        // ca.pem from the same directory.
        for (const bool trusted : { false, true }) {
            setEngineSetting(u"Runloop/MAIL/CAFILE"_qs,
                trusted ? QVariant(QDir(certs.path()).filePath(u"ca.pem"_qs)) : QVariant());
            QProcess engine;
            start(engine, { code, u"NOHDW"_qs });
            QVERIFY(engine.waitForStarted());
            QVERIFY(!waitForState().isEmpty());
            // Sessions of the run before may still be queued; they hold no message.
            QJsonObject session = server.nextSession();
            // Only in the trusted run are up to five sessions without a message skipped, those
            // left queued by the untrusted run.
            for (int i = 0; trusted && i < 5 && !session.isEmpty()
                 && session.value(u"messages"_qs).toArray().isEmpty();
                 ++i)
                session = server.nextSession();
            // Both runs must reach the server with a session, but only the trusted one may deliver
            // a message.
            QVERIFY(!session.isEmpty());
            QByteArray answer;
            QVERIFY(ask(300, answer) > 0);
            QVERIFY(engine.waitForFinished(10000));
            const QString log = QString::fromUtf8(engine.readAllStandardError());
            const QJsonArray messages = session.value(u"messages"_qs).toArray();
            if (trusted) {
                QCOMPARE(messages.size(), 1);
                QCOMPARE(
                    messages.at(0).toObject().value(u"subject"_qs).toString(), u"Fenster offen"_qs);
                QVERIFY2(log.contains(u"E-Mail gesendet"_qs), qPrintable(log));
            } else {
                QVERIFY(messages.isEmpty());
                QVERIFY2(!log.contains(u"E-Mail gesendet"_qs), qPrintable(log));
            }
        }
        // The setting is removed and the values file of Post.CEP deleted, so later tests start
        // with neither.
        setEngineSetting(u"Runloop/MAIL/CAFILE"_qs, QVariant());
        QFile::remove(m_dir.filePath(u"Post.ZST"_qs));
    }

    // A program's statements towards the outside on the running engine: a program started
    // with its arguments as written, a text spoken by the configured speech program, and the
    // messages served to the visualisation.
    void outletsReachTheMachine()
    {
        // Each writes its arguments and its input to a file of its own.
        auto recorder = [&](const QString &name) {
            const QString path = m_dir.filePath(name + u".sh"_qs);
            // The script appends each argument followed by '|' to its own .txt file, then its
            // standard input, then a newline, so one call forms one line such as "-v|de|text".
            write(path,
                QStringLiteral("#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s|' \"$a\" >> '%1'; done\n"
                               "cat >> '%1'\n"
                               "echo >> '%1'\n")
                    .arg(m_dir.filePath(name + u".txt"_qs))
                    .toUtf8());
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
            // Removing old records makes the file hold only this run's calls.
            QFile::remove(m_dir.filePath(name + u".txt"_qs));
            return path;
        };
        const QString program = recorder(u"auf zeichnen"_qs);
        const QString speech = recorder(u"sprecher"_qs);
        Project p;
        house::build(p);
        TPSObj *knopf = p.ObjList.find(u"Knopf"_qs);
        knopf->ExecTime = 16; // every second
        // The start command quotes the program and "zwei Wörter". The rest, "; rm -rf" and the
        // temporary directory, must arrive as plain arguments and not be run by a shell, which the
        // checks of started and of QFileInfo(program) show.
        knopf->AnwList
            = { house::menu(BuildStartProgram(
                    u"\"%1\" \"zwei Wörter\" ; rm -rf %2"_qs.arg(program, m_dir.path()))),
                  house::manual(u"Sprachausgabe(\"Die Haustür ist offen\")"_qs),
                  house::manual(u"Anzeigen(\"Fenster schließen!\", 30)"_qs),
                  house::manual(u"Anzeigen(\"Frost\")"_qs), house::manual(u"Anzeigen(\"Post\")"_qs),
                  house::manual(u"LöscheAnzeige(\"Frost\")"_qs), house::menu(u"e-mails holen"_qs) };
        const QString code = m_dir.filePath(u"Aussen.CEP"_qs);
        compile(p, code);
        // The speech program setting carries its own arguments -v de, which the recorder shows
        // before the spoken text.
        setEngineSetting(u"Runloop/SPEECH/PROGRAM"_qs, u"\"%1\" -v de"_qs.arg(speech));
        QProcess engine;
        start(engine, { code, u"NOHDW"_qs });
        QVERIFY(engine.waitForStarted());
        QVERIFY(!waitForState().isEmpty());
        auto calls = [&](const QString &name) {
            return QString::fromUtf8(readAll(m_dir.filePath(name + u".txt"_qs))).split(u'\n');
        };
        // Each speech call leaves two elements in the split: the text line and the empty line from
        // the recorder's echo. With the trailing empty element, "A\n\nA\n\n" splits into 5, so
        // more than 4 means at least two calls.
        QTRY_VERIFY_WITH_TIMEOUT(calls(u"sprecher"_qs).size() > 4, 8000);
        // The displayed messages are fetched while the engine still runs, before command 300 ends
        // it.
        const xmlrpc::CallResult shown
            = xmlrpc::call(kHost, m_port, u"domovia.displays"_qs, {}, 5000, 1 << 20);
        QByteArray answer;
        QVERIFY(ask(300, answer) > 0);
        QVERIFY(engine.waitForFinished(10000));
        const QString log = QString::fromUtf8(engine.readAllStandardError());
        setEngineSetting(u"Runloop/SPEECH/PROGRAM"_qs, QVariant());
        // The setting is undone and Aussen.ZST removed before any check, so a failing check cannot
        // leave them to later tests.
        QFile::remove(m_dir.filePath(u"Aussen.ZST"_qs));

        const QStringList started = calls(u"auf zeichnen"_qs);
        QVERIFY2(started.size() > 2, qPrintable(started.join(u'\n')));
        // The first call's line: the two words stay one argument, while ';', 'rm', '-rf' and the
        // directory are separate ones, and the empty standard input adds nothing after the last
        // '|'.
        QCOMPARE(started.first(), u"zwei Wörter|;|rm|-rf|%1|"_qs.arg(m_dir.path()));
        QCOMPARE(calls(u"sprecher"_qs).mid(0, 2),
            (QStringList { u"-v|de|Die Haustür ist offen"_qs, QString() }));
        QVERIFY(QFileInfo(program).isFile());
        QVERIFY2(log.contains(u"Programm gestartet: „"_qs), qPrintable(log));
        // Knopf runs every second, yet the unsupported mail fetch is logged exactly once.
        QCOMPARE(log.count(u"E-Mails abholen wird von dieser Ausführung nicht unterstützt"_qs), 1);

        QCOMPARE(shown.status, xmlrpc::CallResult::Status::Ok);
        const QVariantList messages = shown.value.toList();
        // Frost was shown and then deleted, leaving two messages in the order they were shown.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).toMap().value(u"text"_qs).toString(), u"Fenster schließen!"_qs);
        const QDateTime since = messages.at(0).toMap().value(u"since"_qs).toDateTime();
        // The 30 in Anzeigen counts seconds, so until lies exactly 30 s after since; Post, shown
        // without a duration, carries no until at all.
        QCOMPARE(messages.at(0).toMap().value(u"until"_qs).toDateTime(), since.addSecs(30));
        QCOMPARE(messages.at(1).toMap().value(u"text"_qs).toString(), u"Post"_qs);
        QVERIFY(!messages.at(1).toMap().contains(u"until"_qs));
    }

    void refusesWrongCalls()
    {
        QProcess engine;
        start(engine, { codeFile(), u"HARDWARE"_qs });
        QVERIFY(engine.waitForFinished(10000));
        // HARDWARE is not an accepted second argument, so the engine exits with code 2 and prints
        // its usage.
        QCOMPARE(engine.exitCode(), 2);
        QVERIFY(engine.readAllStandardError().contains("Aufruf: Runloop"));
    }
};

QTEST_GUILESS_MAIN(TestRunloop)
#include "test_runloop.moc"
