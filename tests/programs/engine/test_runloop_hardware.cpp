// The engine program switching HomeMatic devices: a real Runloop process on code from the real
// compiler, against the simulated BidCoS service.

#include "bidcos_peer.h"
#include "core/files/project_writer.h"
#include "house_project.h"
#include "test_support.h"

#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kRunloop = QStringLiteral(DOMOVIA_PROGRAM_DIR "/Runloop");
const QString kHost = QStringLiteral("127.0.0.1");
// The same strings serve as device addresses in the project, as keys in the peer's usage map and
// as arguments to the peer's calls.
const QString kKeyChannel = QStringLiteral("ABC0000002:2");
const QString kSwitchChannel = QStringLiteral("ABC0000001:1");

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

// The real Runloop binary runs on code compiled once in initTestCase, against a BidcosPeer started
// in the test process; the tests read what the engine did through the peer's own calls.
class TestRunloopHardware : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
    BidcosPeer m_peer;
    int m_port = 0;

    QString codeFile() const { return m_dir.filePath(u"Haus.CEP"_qs); }

    void start(QProcess &proc, const QStringList &args) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_qs, m_runtime.path());
        env.insert(u"XDG_CONFIG_HOME"_qs, m_config.path());
        proc.setProcessEnvironment(env);
        // Standard error is kept as a channel of its own, so the sign-on message can be read after
        // the engine ends.
        proc.setProcessChannelMode(QProcess::SeparateChannels);
        proc.start(kRunloop, args);
    }

    QVariantList registrations() const
    {
        // Each entry is a list, and the test checks its first element as the engine's callback
        // URL.
        return m_peer.call(u"peer.registrations"_qs).value.toList();
    }
    QStringList peerLog() const { return m_peer.call(u"peer.log"_qs).value.toStringList(); }
    QStringList sentValues() const
    {
        // Only the setValue lines of the peer's log are kept, that is, the values the engine sent
        // to devices.
        return peerLog().filter(QRegularExpression(u"^setValue "_qs));
    }

    bool engineAnswers() const
    {
        // Command 10 over XML-RPC; true only once the engine's port answers.
        return xmlrpc::call(kHost, m_port, u"domovia.runloop"_qs, { 10 }, 2000, 4096).ok();
    }

    void end(QProcess &engine) const
    {
        // Command 300 ends the engine, which must then exit with 0 within 15 s.
        QVERIFY(xmlrpc::call(kHost, m_port, u"domovia.runloop"_qs, { 300 }, 2000, 4096).ok());
        QVERIFY(engine.waitForFinished(15000));
        QCOMPARE(engine.exitCode(), 0);
    }

    // Builds a device bound to object o and to the module and hands its ownership to the project's
    // DevList. It is also linked from the module's list and from the object, and the returned raw
    // pointer stays owned by DevList.
    static TDevice *attach(Project &p, TPSModul &module, TPSObj *o, const QString &address,
        const QString &key, int hdwTyp, int port)
    {
        auto dev = std::make_unique<TDevice>();
        dev->DevNam = o->ObjNam;
        dev->OrdNo = o->OrdNo; // the project file pairs object and channel by it
        dev->HdwTyp = quint8(hdwTyp);
        // The same system id as the module below, and the peer's port, so the device is reached
        // through that module.
        dev->SysID = 6000;
        dev->AdrS = address;
        dev->IPPort = quint16(port);
        dev->ValueType = key;
        dev->ObjP = o;
        dev->ModulP = &module;
        TDevice *d = p.DevList.append(o->ObjNam, std::move(dev));
        module.DeviceList << d;
        o->DeviceP = d;
        o->HdwTyp = quint16(hdwTyp);
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid() && m_runtime.isValid() && m_config.isValid());
        QVERIFY2(QFile::exists(kRunloop), "Runloop not built");
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errors()));

        // A push button and a switch actuator on the service; pressing the key switches the
        // lamp on.
        Project p;
        house::build(p);
        auto module = std::make_unique<TPSModul>();
        module->Name = u"Flur"_qs;
        module->SysID = 6000;
        module->IPPort = quint16(m_peer.port());
        TPSModul *flur = p.ModulList.append(u"Flur"_qs, std::move(module));
        TPSObj *taste = house::add(p, u"Taste"_qs, u"Taster2"_qs);
        taste->ValCode = 5;
        taste->ExecEvent = 1;
        taste->AnwList = QStringList { house::menu(BuildSwitchOn(u"Lampe"_qs)) };
        attach(p, *flur, taste, kKeyChannel, u"PRESS"_qs, 2, m_peer.port());
        attach(
            p, *flur, p.ObjList.find(u"Lampe"_qs), kSwitchChannel, u"STATE"_qs, 1, m_peer.port());
        // Set only after both devices are attached, so the module counts 2.
        flur->CntDev = quint16(flur->DeviceList.size());
        QVERIFY(WriteProject(p, m_dir.filePath(u"Haus.SPG"_qs), WriteMode::Compile));
        QProcess compiler;
        compiler.start(QStringLiteral(DOMOVIA_PROGRAM_DIR "/DYCompile"),
            { m_dir.filePath(u"Act_File.$$$"_qs), QStringLiteral(DOMOVIA_PROGRAM_DIR "/") });
        QVERIFY(compiler.waitForFinished(120000));
        QCOMPARE(compiler.exitCode(), 0);
        QVERIFY(QFile::rename(m_dir.filePath(u"Act_File.CEX"_qs), codeFile()));
        QFile code(codeFile());
        QVERIFY(code.open(QIODevice::ReadOnly));
        const QByteArray bytes = code.readAll();
        // Shows that the compiler carried the key's address and the peer's port into the code as
        // AD=...;IPP=...; the whole file is printed on failure.
        QVERIFY2(bytes.contains(
                     "AD=" + kKeyChannel.toLatin1() + ";IPP=" + QByteArray::number(m_peer.port())),
            bytes.constData());

        m_port = freePort();
        QVERIFY(m_port > 0);
        QSettings settings(m_config.filePath(u"Velmarin/Velmarin.conf"_qs), QSettings::IniFormat);
        settings.setValue(u"central/CONNECTION/EXECIP"_qs, kHost);
        settings.setValue(u"central/CONNECTION/CENTIP"_qs, kHost);
        settings.setValue(u"central/CONNECTION/EXECP"_qs, m_port);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    // Registered with the service, listening to the key, a key press switches the lamp
    // through setValue; at the end the engine signs off.
    void keyPressSwitchesTheActuator()
    {
        QProcess engine;
        start(engine, { codeFile() });
        QVERIFY(engine.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(engineAnswers(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(registrations().size(), 1, 10000);
        QCOMPARE(registrations().first().toList().value(0).toString(),
            u"http://127.0.0.1:%1"_qs.arg(m_port + 1));
        // The usage reports follow the registration, one call after the other.
        const auto usage = [this](const QString &key) {
            return m_peer.call(u"peer.usage"_qs).value.toMap().value(kKeyChannel + key).toInt();
        };
        QTRY_COMPARE_WITH_TIMEOUT(usage(u"/PRESS_SHORT"_qs), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(usage(u"/PRESS_LONG"_qs), 1, 5000);
        // The service's greeting (a press of the other key) switches nothing.
        QTest::qWait(800);
        QVERIFY2(sentValues().isEmpty(), qPrintable(sentValues().join(u'\n')));

        // peer.trigger returns 1 for the event it delivered; a short press must bring exactly one
        // setValue of STATE=True to the switch.
        QCOMPARE(
            m_peer.call(u"peer.trigger"_qs, { kKeyChannel, u"PRESS_SHORT"_qs, true }).value.toInt(),
            1);
        QTRY_COMPARE_WITH_TIMEOUT(
            sentValues(), QStringList { u"setValue %1 STATE=True"_qs.arg(kSwitchChannel) }, 5000);
        // The peer keeps the switched state, so getValue now reads true.
        QCOMPARE(
            m_peer.call(u"getValue"_qs, { kSwitchChannel, u"STATE"_qs }).value, QVariant(true));

        // Switched off at the device: the engine takes it without sending it back, so the next
        // press switches on again.
        QCOMPARE(
            m_peer.call(u"peer.trigger"_qs, { kSwitchChannel, u"STATE"_qs, false }).value.toInt(),
            1);
        QTest::qWait(300);
        // Still one setValue: the engine took the value reported by the device without sending it
        // back.
        QCOMPARE(sentValues().size(), 1);
        QCOMPARE(
            m_peer.call(u"peer.trigger"_qs, { kKeyChannel, u"PRESS_SHORT"_qs, true }).value.toInt(),
            1);
        // The second press sends STATE=True again, because the engine's own value had become
        // false.
        QTRY_COMPARE_WITH_TIMEOUT(sentValues(),
            QStringList({ u"setValue %1 STATE=True"_qs.arg(kSwitchChannel),
                u"setValue %1 STATE=True"_qs.arg(kSwitchChannel) }),
            5000);

        end(engine);
        // After the end the registration list is empty again, and the log names the peer's port
        // the engine had signed on to.
        QVERIFY(registrations().isEmpty());
        const QString err = QString::fromUtf8(engine.readAllStandardError());
        QVERIFY2(
            err.contains(u"Angemeldet bei 127.0.0.1:%1"_qs.arg(m_peer.port())), qPrintable(err));
    }

    // Without hardware the engine runs and registers with no service.
    void withoutHardwareOnlyLogs()
    {
        QProcess engine;
        start(engine, { codeFile(), u"NOHDW"_qs });
        QVERIFY(engine.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(engineAnswers(), 10000);
        // Half a second gives the engine time to register if it were going to; with NOHDW no
        // registration may appear.
        QTest::qWait(500);
        QVERIFY(registrations().isEmpty());
        end(engine);
    }
};

QTEST_GUILESS_MAIN(TestRunloopHardware)
#include "test_runloop_hardware.moc"
