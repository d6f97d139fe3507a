// domovia-cli hm-devices and hm-listen, run as the user runs them, against the simulated
// BidCoS service.

#include "bidcos_peer.h"

#include <QProcess>
#include <QtTest>

class TestHmCommands : public QObject
{
    Q_OBJECT

    BidcosPeer m_peer;

    static QString cli() { return QStringLiteral(DOMOVIA_PROGRAM_DIR "/domovia-cli"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(cli()), "build domovia-cli first");
        QVERIFY2(m_peer.start(), qPrintable(m_peer.errors()));
    }

    void devicesPrintsTheDeviceList()
    {
        QProcess p;
        p.start(cli(),
            { QStringLiteral("hm-devices"), QStringLiteral("127.0.0.1"),
                QString::number(m_peer.port()) });
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList lines
            = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines.first(),
            QStringLiteral(
                "[ADDRESS:\"ABC0000001\",TYPE:\"HM-LC-Sw1-Pl\",CHILDREN:{\"ABC0000001:0\","
                "\"ABC0000001:1\"},FIRMWARE:\"1.4\",VERSION:12,FLAGS:1]"));
    }

    void devicesReportsTheErrorText()
    {
        QProcess p;
        p.start(cli(),
            { QStringLiteral("hm-devices"), QStringLiteral("127.0.0.1"), QStringLiteral("1") });
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(p.readAllStandardError().startsWith(
            "ERROR: listDevices: no connection to 127.0.0.1:1"));
    }

    void listenPrintsEventsAndUnregisters()
    {
        QProcess p;
        p.start(cli(),
            { QStringLiteral("hm-listen"), QStringLiteral("127.0.0.1"),
                QString::number(m_peer.port()), QStringLiteral("127.0.0.1"), QStringLiteral("0"),
                QStringLiteral("4") });
        QVERIFY(p.waitForStarted(5000));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).count('\n') >= 3, 10000);
        QCOMPARE(m_peer.call(QStringLiteral("peer.registrations")).value.toList().size(), 1);
        QCOMPARE(m_peer
                     .call(QStringLiteral("peer.trigger"),
                         { QStringLiteral("ABC0000001:1"), QStringLiteral("STATE"), false })
                     .value,
            QVariant(1));
        QVERIFY(p.waitForFinished(15000));
        QCOMPARE(p.exitCode(), 0);
        out += p.readAllStandardOutput();
        // The interface id of a port that is not one of the system's is the port itself.
        const QString id = QString::number(m_peer.port());
        QCOMPARE(QString::fromUtf8(out),
            QStringLiteral("(%1,\"ABC0000002:1\",\"PRESS_SHORT\",1)\n"
                           "(%1,\"ABC0000002:0\",\"CONFIG_PENDING\",1)\n"
                           "(%1,\"ABC0000002:2\",\"INSTALL_TEST\",1)\n"
                           "(%1,\"ABC0000001:1\",\"STATE\",0)\n")
                .arg(id));
        QCOMPARE(m_peer.call(QStringLiteral("peer.registrations")).value.toList().size(), 0);
    }

    void listenWithoutServiceFails()
    {
        QProcess p;
        p.start(cli(),
            { QStringLiteral("hm-listen"), QStringLiteral("127.0.0.1"), QStringLiteral("1"),
                QStringLiteral("127.0.0.1"), QStringLiteral("0"), QStringLiteral("1") });
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(
            p.readAllStandardError().startsWith("Fehler beim Verbindungsaufbau mit Schnittstelle"));
    }
};

QTEST_GUILESS_MAIN(TestHmCommands)
#include "test_hm_commands.moc"
