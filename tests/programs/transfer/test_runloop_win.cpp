// The transfer program against a real engine: two folders and two sets of settings, one the
// workstation's, one the box's, both programs started as processes, the key set up the way
// the user sets it up.

#include "core/engine/code_transfer.h"
#include "core/files/ansi_codec.h"
#include "core/hardware/com_library.h"
#include "core/hardware/program_registry.h"
#include "core/hardware/xmlrpc_call.h"
#include "core/hardware/xmlrpc_server.h"
#include "core/language/execution_code.h"
#include "core/language/program_compiler.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kRunloop = QStringLiteral(DOMOVIA_PROGRAM_DIR "/Runloop");
const QString kRunloopWin = QStringLiteral(DOMOVIA_PROGRAM_DIR "/RunloopWin");
const QString kHost = QStringLiteral("127.0.0.1");

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The fixture house whose counter counts up by step twice a second, compiled.
QByteArray counterCode(int step)
{
    Project p;
    ScriptedPrompter prompter;
    p.setPrompter(&prompter);
    house::build(p);
    TPSObj *zaehler = p.ObjList.find(u"Zaehler"_qs);
    zaehler->ExecTime = 8;
    zaehler->AnwList = QStringList { house::manual(u"Zaehler:=Zaehler + %1"_qs.arg(step)) };
    const CompileOutput out = CompileProject(p, CompilerSections {});
    if (!out.errors.isEmpty())
        return {};
    QByteArray bytes;
    for (const QString &line : out.code + QStringList { CodeEndLine(out.code) })
        bytes += ansi::encode(line) + "\r\n";
    return bytes;
}

} // namespace

class TestRunloopWin : public QObject
{
    Q_OBJECT

    // One side each: its files, its settings, its lock files.
    struct Side
    {
        QTemporaryDir files, config, runtime;
        QProcessEnvironment environment() const
        {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"XDG_CONFIG_HOME"_qs, config.path());
            env.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
            // The secrets file, not a desktop's credential store.
            env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent"_qs);
            return env;
        }
        void setting(const QString &key, const QVariant &value) const
        {
            QSettings s(config.filePath(u"Velmarin/Velmarin.conf"_qs), QSettings::IniFormat);
            s.setValue(key, value);
        }
    };

    Side m_box, m_ws;
    QByteArray m_old, m_new;
    QString m_key; // the workstation's, as RunloopWin showed it
    int m_port = 0;
    QProcess m_engine;

    QString boxCode() const { return m_box.files.filePath(u"Haus.CEP"_qs); }
    QString sentCode() const { return m_ws.files.filePath(u"Haus.CEX"_qs); }
    QString argument() const { return u"\"&;%1;Haus.CEX\""_qs.arg(m_ws.files.path()); }

    struct Run
    {
        int exitCode = -1;
        QString out, err;
    };
    static Run run(const Side &side, const QString &program, const QStringList &args,
        const QByteArray &input = {})
    {
        QProcess p;
        p.setProcessEnvironment(side.environment());
        p.start(program, args);
        if (!p.waitForStarted())
            return {};
        p.write(input);
        p.closeWriteChannel();
        // The event loop runs meanwhile: the other side may be served by this process.
        QDeadlineTimer deadline(60000);
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(20);
        if (p.state() != QProcess::NotRunning || p.exitStatus() != QProcess::NormalExit)
            return {};
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()) };
    }
    Run transfer(const QStringList &args) const
    {
        return run(m_ws, kRunloopWin, args + QStringList { u"--leise"_qs });
    }
    Run setBoxKey(const QString &hex) const
    {
        return run(m_box, kRunloop, { u"--schluessel"_qs, boxCode() }, hex.toLatin1() + '\n');
    }

    QString state() const
    {
        ComLibrary com;
        QByteArray answer(128, '\0');
        const int n = com.ComRunloop(answer, 10, 128, kHost, m_port);
        return n > 0 ? QString::fromLatin1(answer.left(n)) : QString();
    }
    bool waitForState() const
    {
        for (int i = 0; i < 100; ++i) {
            if (!state().isEmpty())
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // Once restarted on new code the engine hands out challenges again; while it is ending
    // it refuses them.
    bool waitForRestart() const
    {
        for (int i = 0; i < 200; ++i) {
            if (xmlrpc::call(kHost, m_port, u"domovia.challenge"_qs, {}, 2000, 4096).ok())
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    void startEngine()
    {
        if (m_engine.state() != QProcess::NotRunning)
            return;
        writeFile(boxCode(), m_old);
        m_engine.setProcessEnvironment(m_box.environment());
        m_engine.start(kRunloop, { u"\"%1\""_qs.arg(boxCode()), u"\"NOHDW\""_qs });
        QVERIFY(m_engine.waitForStarted());
        QVERIFY(waitForState());
    }
    // The box has a key: it ends only for whoever proves it.
    void endEngine()
    {
        const engine::TransferOutcome ended
            = engine::EndEngine(kHost, m_port, *engine::ParseTransferKey(m_key), 5000);
        QVERIFY2(ended.status == engine::TransferOutcome::Status::Done, qPrintable(ended.message));
        QVERIFY(m_engine.waitForFinished(10000));
        QCOMPARE(m_engine.exitCode(), 0);
    }
    int keptCount() const
    {
        return QJsonDocument::fromJson(readAll(m_box.files.filePath(u"Haus.ZST"_qs)))
            .object()
            .value(u"werte"_qs)
            .toObject()
            .value(u"Zaehler"_qs)
            .toString()
            .toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY(QFile::exists(kRunloop) && QFile::exists(kRunloopWin));
        m_old = counterCode(1);
        m_new = counterCode(1000);
        QVERIFY(!m_old.isEmpty() && !m_new.isEmpty() && m_old != m_new);
        writeFile(sentCode(), m_new);
        m_port = freePort();
        QVERIFY(m_port > 0);
        for (const Side *side : { &m_box, &m_ws }) {
            side->setting(u"central/CONNECTION/EXECIP"_qs, kHost);
            side->setting(u"central/CONNECTION/EXECP"_qs, m_port);
        }

        // The user makes a key on the workstation and enters it on the box.
        const Run made = run(m_ws, kRunloopWin, { u"--neuer-schluessel"_qs });
        QCOMPARE(made.exitCode, 0);
        m_key = made.out.trimmed();
        QVERIFY2(engine::ParseTransferKey(m_key), qPrintable(made.out + made.err));
        QVERIFY(made.err.contains(u"nur dieses eine Mal"_qs));
        const Run entered = setBoxKey(m_key);
        QVERIFY2(entered.exitCode == 0, qPrintable(entered.err));
        QCOMPARE(QFileInfo(engine::TransferKeyFileOf(boxCode())).permissions() & 0x7077,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void cleanupTestCase()
    {
        if (m_engine.state() != QProcess::NotRunning)
            endEngine();
    }

    // The whole way: the box takes the code, keeps it, starts on it in the same process, and
    // the values counted on the old code carry over.
    void replacesTheBoxCodeAndRestartsTheEngine()
    {
        startEngine();
        const qint64 pid = m_engine.processId();
        QTest::qWait(1200); // the old code counts a few times
        const Run r = transfer({ argument() });
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(u"Ausführungscode Haus.CEX an die Zentrale 127.0.0.1:%1 "
                                u"übertragen"_qs.arg(m_port)),
            qPrintable(r.out));
        QCOMPARE(readAll(boxCode()), m_new);
        QCOMPARE(QFileInfo(boxCode()).permissions() & 0x7077,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QVERIFY(waitForRestart());
        QVERIFY(!state().isEmpty());
        QCOMPARE(m_engine.state(), QProcess::Running);
        QCOMPARE(m_engine.processId(), pid);
        QTest::qWait(1200);
        endEngine();
        const QString log = QString::fromUtf8(m_engine.readAllStandardError());
        QVERIFY2(log.contains(u"Neuer Ausführungscode übernommen"_qs), qPrintable(log));
        const int count = keptCount();
        QVERIFY2(count >= 1000 && count % 1000 >= 1, qPrintable(QString::number(count)));
    }

    // Any local user could end the engine with a bare 300, and the service would leave it
    // down: with a key on the box, a bare request, a wrong key and a replayed proof are
    // refused and logged with the caller; the engine runs on.
    void endNeedsTheKey()
    {
        startEngine();
        ComLibrary com;
        QByteArray answer(128, '\0');
        QVERIFY(com.ComRunloop(answer, 300, 128, kHost, m_port) <= 0);
        const engine::TransferOutcome wrong
            = engine::EndEngine(kHost, m_port, engine::NewTransferKey(), 5000);
        QCOMPARE(wrong.status, engine::TransferOutcome::Status::Refused);
        QVERIFY2(wrong.message.contains(u"Beenden abgelehnt"_qs), qPrintable(wrong.message));

        const xmlrpc::CallResult c
            = xmlrpc::call(kHost, m_port, u"domovia.challenge"_qs, {}, 2000, 4096);
        QVERIFY(c.ok());
        const QString challenge = c.value.toString();
        const QVariantList proof = { 300, challenge,
            QString::fromLatin1(engine::EndProof(*engine::ParseTransferKey(m_key), challenge)) };
        QVERIFY(xmlrpc::call(kHost, m_port, u"domovia.runloop"_qs, proof, 2000, 4096).ok());
        QVERIFY(m_engine.waitForFinished(10000));
        QCOMPARE(m_engine.exitCode(), 0);
        const QString log = QString::fromUtf8(m_engine.readAllStandardError());
        QCOMPARE(log.count(u"Beenden von 127.0.0.1 abgelehnt"_qs), 2);
        QVERIFY2(log.contains(u"Ausführung wird beendet (angefordert von 127.0.0.1)"_qs),
            qPrintable(log));

        // The same proof once more: its challenge is used up.
        startEngine();
        const xmlrpc::CallResult replay
            = xmlrpc::call(kHost, m_port, u"domovia.runloop"_qs, proof, 2000, 4096);
        QCOMPARE(replay.status, xmlrpc::CallResult::Status::Fault);
        QVERIFY(!state().isEmpty());
        endEngine();
    }

    // Whatever goes wrong is told in German with its exit code; the box keeps its code and
    // its engine runs on.
    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("other key on the box") << u"box key"_qs << 1 << u"Signatur stimmt nicht"_qs;
        QTest::newRow("no key on the box")
            << u"no box key"_qs << 1 << u"Kein Übertragungsschlüssel eingerichtet"_qs;
        QTest::newRow("no key on the workstation")
            << u"no key"_qs << 4 << u"RunloopWin --neuer-schluessel"_qs;
        QTest::newRow("damaged code") << u"damaged"_qs << 3 << u"kein gültiger Ausführungscode"_qs;
        QTest::newRow("missing file") << u"missing"_qs << 3 << u"gibt es nicht"_qs;
        QTest::newRow("wrong call") << u"call"_qs << 2 << u"Aufruf: RunloopWin"_qs;
        QTest::newRow("no engine address")
            << u"address"_qs << 5 << u"IP-Adresse der Zentrale fehlt"_qs;
        QTest::newRow("engine not running") << u"not running"_qs << 6 << u"nicht erreichbar"_qs;
    }
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        startEngine();
        const QString keyFile = engine::TransferKeyFileOf(boxCode());
        const QString secrets = m_ws.config.filePath(u"Velmarin/DomoviaNX.secrets"_qs);
        const QByteArray secretsBefore = readAll(secrets);
        QStringList args { argument() };
        if (what == u"box key"_qs) {
            QCOMPARE(setBoxKey(engine::TransferKeyText(engine::NewTransferKey())).exitCode, 0);
        } else if (what == u"no box key"_qs) {
            QVERIFY(QFile::remove(keyFile));
        } else if (what == u"no key"_qs) {
            QVERIFY(QFile::remove(secrets));
        } else if (what == u"damaged"_qs) {
            QByteArray damaged = m_new;
            damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'x' ? 'y' : 'x';
            writeFile(sentCode(), damaged);
        } else if (what == u"missing"_qs) {
            args = QStringList { u"&;%1;Fehlt.CEX"_qs.arg(m_ws.files.path()) };
        } else if (what == u"call"_qs) {
            args = QStringList { u"%1/Haus.CEX"_qs.arg(m_ws.files.path()) };
        } else if (what == u"address"_qs) {
            m_ws.setting(u"central/CONNECTION/EXECIP"_qs, u"1.2.3"_qs);
        } else {
            endEngine();
        }

        const Run r = transfer(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(readAll(boxCode()), m_old);
        if (what != u"not running"_qs) {
            QVERIFY(!state().isEmpty());
            QCOMPARE(m_engine.state(), QProcess::Running);
        }

        // Back to the set-up that works.
        QCOMPARE(setBoxKey(m_key).exitCode, 0);
        if (!secretsBefore.isEmpty() && !QFile::exists(secrets)) {
            writeFile(secrets, secretsBefore);
            QVERIFY(
                QFile::setPermissions(secrets, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        writeFile(sentCode(), m_new);
        m_ws.setting(u"central/CONNECTION/EXECIP"_qs, kHost);
    }

    // What a sender that skips the local check meets: the engine itself refuses damaged code,
    // even correctly sealed, and a recorded transfer does not play twice.
    void engineRefusesSealedDamagedCodeAndReplays()
    {
        startEngine();
        const QByteArray key = *engine::ParseTransferKey(m_key);
        auto challenge = [&] {
            return xmlrpc::call(kHost, m_port, u"domovia.challenge"_qs, {}, 5000, 4096)
                .value.toString();
        };
        QByteArray damaged = m_new;
        damaged.chop(20);
        const QString c = challenge();
        QVERIFY(!c.isEmpty());
        const xmlrpc::CallResult bad = xmlrpc::call(kHost, m_port, u"domovia.transfer"_qs,
            engine::TransferParameters(key, c, engine::NewTransferNonce(), damaged), 5000, 4096);
        QCOMPARE(bad.status, xmlrpc::CallResult::Status::Fault);
        QCOMPARE(bad.faultCode, int(engine::CodeRefused));
        QVERIFY2(bad.faultString.contains(u"der bisherige bleibt"_qs), qPrintable(bad.faultString));
        QCOMPARE(readAll(boxCode()), m_old);

        const QString c2 = challenge();
        const QString nonce = engine::NewTransferNonce();
        const QVariantList sound = engine::TransferParameters(key, c2, nonce, m_new);
        const xmlrpc::CallResult accepted
            = xmlrpc::call(kHost, m_port, u"domovia.transfer"_qs, sound, 5000, 4096);
        QVERIFY(accepted.ok());
        QCOMPARE(accepted.value.toString().toLatin1(), engine::TransferReceipt(key, c2, nonce));
        QVERIFY(waitForRestart());
        writeFile(boxCode(), m_old);
        const xmlrpc::CallResult replay
            = xmlrpc::call(kHost, m_port, u"domovia.transfer"_qs, sound, 5000, 4096);
        QCOMPARE(replay.faultCode, int(engine::NotAuthenticated));
        QCOMPARE(readAll(boxCode()), m_old);
        endEngine();
    }

    // Something else listening where the engine should be, answering as if it took the code:
    // without the key's receipt the workstation does not believe it.
    void answerWithoutReceiptIsNotBelieved()
    {
        XmlRpcServer impostor([](const xmlrpc::Request &request, const QHostAddress &) {
            xmlrpc::Response r;
            r.value = request.method == u"domovia.challenge"_qs
                ? u"0123456789abcdef0123456789abcdef"_qs
                : u"OK"_qs;
            return r;
        });
        QVERIFY(impostor.listen(QHostAddress::LocalHost, quint16(m_port)));
        const Run r = transfer({ argument() });
        QCOMPARE(r.exitCode, 8);
        QVERIFY2(r.err.contains(u"nicht die eigene Ausführung"_qs), qPrintable(r.err));
    }

    // A new key on the workstation locks the box out until it has the new one too.
    void newKeyReplacesTheOld()
    {
        startEngine();
        const Run made = run(m_ws, kRunloopWin, { u"--neuer-schluessel"_qs });
        QCOMPARE(made.exitCode, 0);
        QVERIFY2(
            made.err.contains(u"Der bisherige Schlüssel gilt nicht mehr"_qs), qPrintable(made.err));
        const QString fresh = made.out.trimmed();
        QVERIFY(engine::ParseTransferKey(fresh) && fresh != m_key);
        const Run refused = transfer({ argument() });
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(readAll(boxCode()), m_old);
        m_key = fresh;
        QCOMPARE(setBoxKey(m_key).exitCode, 0);
        const Run sent = transfer({ argument() });
        QVERIFY2(sent.exitCode == 0, qPrintable(sent.err));
        QCOMPARE(readAll(boxCode()), m_new);
        QVERIFY(waitForRestart());
        endEngine();
    }

    // As the workstation starts it: a window titled "RunloopWin", the file from the settings,
    // found and closed through its program lock.
    void windowWithFileFromTheSettings()
    {
        startEngine();
        m_ws.setting(u"RunloopWin/FILES/TRANSFILE"_qs, u"Haus.CEX"_qs);
        m_ws.setting(u"RunloopWin/FILES/FILEPATH"_qs, m_ws.files.path());
        QProcess win;
        QProcessEnvironment env = m_ws.environment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        win.setProcessEnvironment(env);
        win.start(kRunloopWin, QStringList {});
        QVERIFY(win.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(readAll(boxCode()), m_new, 20000);
        const ProgramRegistry registry(m_ws.runtime.path());
        QTRY_VERIFY(registry.isRunning(kRunloopWin));
        QByteArray shown;
        QTRY_VERIFY((shown += win.readAllStandardOutput()).contains("übertragen"));
        QCOMPARE(win.state(), QProcess::Running); // the window stays until it is closed
        QVERIFY(registry.requestClose(kRunloopWin));
        QVERIFY(win.waitForFinished(10000));
        QCOMPARE(win.exitCode(), 0);
        QVERIFY(!registry.isRunning(kRunloopWin));
        QVERIFY(waitForRestart());
        endEngine();
    }
};

QTEST_GUILESS_MAIN(TestRunloopWin)
#include "test_runloop_win.moc"
