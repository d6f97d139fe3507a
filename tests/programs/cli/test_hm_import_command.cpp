// domovia-cli hm-import, run as the user runs it, against the simulated BidCoS service.

#include "bidcos_peer.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/model/kind_tables.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString cli()
{
    return QStringLiteral(DOMOVIA_PROGRAM_DIR "/domovia-cli");
}

struct Run
{
    int exitCode = -1;
    QStringList out;
    QString err;
};

Run run(const QStringList &args)
{
    QProcess p;
    p.start(cli(), args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void prepare(Project &p, Prompter &prompter)
{
    p.setPrompter(&prompter);
    p.EinstData.ProgramDir = QStringLiteral(DOMOVIA_PROGRAM_DIR);
    p.Kinds.build(p.EinstData.HardwareFamilies, &prompter);
    BuildKindLists(p);
}

} // namespace

class TestHmImportCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_in;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY2(QFile::exists(cli()), "build domovia-cli first");
        QVERIFY(m_dir.isValid());
        // A project that already holds the switch the service reports.
        ScriptedPrompter prompter;
        Project p;
        prepare(p, prompter);
        TPSObj *obj = p.CreateObject(QStringLiteral("Flurlicht"), true, false);
        auto module = std::make_unique<TPSModul>();
        module->Name = QStringLiteral("Flur");
        module->AdrS = QStringLiteral("ABC0000001");
        module->ModTyp = QStringLiteral("HM-LC-Sw1-Pl");
        module->ModID = 6002;
        module->SysID = 6000;
        auto dev = std::make_unique<TDevice>();
        dev->DevNam = QStringLiteral("Flurlicht");
        dev->AdrS = QStringLiteral("ABC0000001:1");
        dev->ObjP = obj;
        dev->OrdNo = obj->OrdNo;
        TPSModul *m = p.ModulList.append(QStringLiteral("Flur"), std::move(module));
        TDevice *d = p.DevList.append(QStringLiteral("Flurlicht"), std::move(dev));
        d->ModulP = m;
        m->DeviceList.append(d);
        obj->DeviceP = d;
        m_in = m_dir.filePath(QStringLiteral("Haus.SPG"));
        QVERIFY(WriteProject(p, m_in, WriteMode::Direct));
    }

    void importsAndWritesTheProject()
    {
        BidcosPeer peer;
        QVERIFY(peer.start(QStringLiteral("import")));
        QFile in(m_in);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray before = in.readAll();
        const QString out = m_dir.filePath(QStringLiteral("Neu.SPG"));
        const Run r
            = run({ u"hm-import"_qs, m_in, u"127.0.0.1"_qs, QString::number(peer.port()), out });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.size(), 13);
        // The module that was there stays as it was.
        QCOMPARE(r.out[0], u"ABC0000001 HM-LC-Sw1-Pl -> Flur (1 Kanäle)"_qs);
        QVERIFY(r.out.contains(u"MEQ0000001 HM-TC-IT-WM-W-EU -> _MEQ0000001 (1 Kanäle)"_qs));
        QVERIFY(r.out.contains(u"LEQ0000005 HM-OU-LED16 -> _LEQ0000005 (32 Kanäle)"_qs));
        QVERIFY(r.out.contains(u"*JEQ0000003 HM-Sec-SD-Team -> _JEQ0000003Gruppe (1 Kanäle)"_qs));
        QVERIFY(r.out.contains(u"Type not found: HM-XYZ-UNBEKANNT"_qs));
        QVERIFY(r.err.contains(u"Sollen die Anzeigeobjekte für Regenmengen"_qs));

        in.seek(0);
        QCOMPARE(in.readAll(), before);
        ScriptedPrompter prompter;
        Project back;
        prepare(back, prompter);
        QVERIFY(ReadProject(back, out));
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
        QCOMPARE(back.ModulList.count(), 12);
        QVERIFY(back.ModulList.find(u"Flur"_qs));
        QVERIFY(!back.ModulList.find(u"_ABC0000001"_qs));
        const TDevice *led = back.DevList.find(u"LEQ0000005_16_L"_qs);
        QVERIFY(led);
        QCOMPARE(led->AdrS, u"@LEQ0000005:16"_qs);
        QCOMPARE(led->ObjP->ObjTyp, u"LEDAnzeige"_qs);
    }

    // The same list imported again into the project the first import wrote changes nothing:
    // the modules are there, and channels sharing an address (a weather sensor's values, a
    // contact's battery and sabotage) keep each its own kind.
    void reimportChangesNothing()
    {
        BidcosPeer peer;
        QVERIFY(peer.start(QStringLiteral("import")));
        const QString port = QString::number(peer.port());
        const QString first = m_dir.filePath(QStringLiteral("Erst.SPG"));
        const QString second = m_dir.filePath(QStringLiteral("Zweit.SPG"));
        QCOMPARE(run({ u"hm-import"_qs, m_in, u"127.0.0.1"_qs, port, first }).exitCode, 0);
        const Run again = run({ u"hm-import"_qs, first, u"127.0.0.1"_qs, port, second });
        QCOMPARE(again.exitCode, 0);
        QVERIFY(again.out.contains(u"IEQ0000002 HM-WDC7000 -> _IEQ0000002 (3 Kanäle)"_qs));
        const Run diff = run({ u"diff"_qs, first, second });
        QVERIFY2(diff.out.isEmpty(), qPrintable(diff.out.join(u'\n')));
        QCOMPARE(diff.exitCode, 0);
    }

    void virtualModulesOnRequest()
    {
        BidcosPeer peer;
        QVERIFY(peer.start(QStringLiteral("normal")));
        const QString out = m_dir.filePath(QStringLiteral("Virtuell.SPG"));
        const Run r = run({ u"hm-import"_qs, m_in, u"127.0.0.1"_qs, QString::number(peer.port()),
            out, u"--virtual"_qs });
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.last(), u"BidCoS-RF HM-RCV-50 -> _BidCoS-RF (1 Kanäle)"_qs);
    }

    void failures()
    {
        BidcosPeer peer;
        QVERIFY(peer.start(QStringLiteral("error")));
        const QString out = m_dir.filePath(QStringLiteral("Fehler.SPG"));
        Run r = run({ u"hm-import"_qs, m_in, u"127.0.0.1"_qs, QString::number(peer.port()), out });
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith(QStringLiteral("Geräteliste von 127.0.0.1:%1 nicht lesbar: ERROR")
                                      .arg(peer.port())),
            qPrintable(r.err));
        QVERIFY(!QFile::exists(out));

        r = run({ u"hm-import"_qs, m_dir.filePath(u"Fehlt.SPG"_qs), u"127.0.0.1"_qs,
            QString::number(peer.port()), out });
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!QFile::exists(out));

        r = run({ u"hm-import"_qs, m_in, u"127.0.0.1"_qs, u"kein-port"_qs, out });
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(u"Ungültige Zahl: kein-port"_qs));
    }
};

QTEST_GUILESS_MAIN(TestHmImportCommand)
#include "test_hm_import_command.moc"
