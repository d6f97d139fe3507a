// The teach-in buttons of the device dialogs on the real library against the simulated
// BidCoS service: a received address lands in the key table and the channel, the dialog is
// locked while waiting and signs off when it closes; without a library the buttons are off.

#include "bidcos_peer.h"
#include "core/hardware/central_connection.h"
#include "core/hardware/com_library.h"
#include "device_fixture.h"
#include "ui/hardware/actuator_dialog.h"
#include "ui/hardware/key_sensor_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

// Drives the key sensor and actuator dialogs end to end; one simulated peer serves every test
// function, and each test builds its own fixture, library and connection.
class TestDeviceTeachIn : public QObject
{
    Q_OBJECT

    BidcosPeer m_peer;

private Q_SLOTS:
    // Started once for all tests; if it fails, its error text becomes the failure message and no
    // test function runs.
    void initTestCase() { QVERIFY2(m_peer.start(), qPrintable(m_peer.errors())); }

    void receivedKeyAddressFillsTheRow()
    {
        DeviceFixture f;
        f.type(QStringLiteral("HM-RC-4"), 6406, 6401, 6000);
        TPSModul *mod = f.module(QStringLiteral("Handsender"), QStringLiteral("HM-RC-4"), 6406,
            { QStringLiteral("Taste_1"), QStringLiteral("Taste_2") }, QStringLiteral("Taster2"),
            QStringLiteral("ABC0000002"));
        // Channel 1 already holds an address and channel 2 is empty, so the test can show that
        // only the selected channel takes the received address.
        mod->DeviceList.at(0)->AdrS = QStringLiteral("ABC0000002:2");
        mod->DeviceList.at(1)->AdrS.clear();
        // Both own and central address point at the local machine so the connection reaches the
        // simulated peer, whose port is set below.
        f.p.EinstData.IPCentr = QStringLiteral("127.0.0.1");
        f.p.EinstData.IPAdrOwn = QStringLiteral("127.0.0.1");
        f.p.EinstData.PortOwn = 0;
        ComLibrary library;
        library.setCallTimeout(2000);
        ComEventText events(library);
        // Declared before the dialog, so library, events and connection outlive it; the dialog is
        // destroyed first and can still sign off on them.
        CentralConnection connection(library, events, f.p.EinstData);
        connection.setCentralPort(m_peer.port());
        f.ctx.com = &library;
        f.ctx.events = &events;
        f.ctx.connection = &connection;

        KeySensorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        dlg.show();
        // Channel 2 is row 1 of the key table and DeviceList.at(1), which the checks below read.
        QVERIFY(dlg.selectChannel(2));
        auto *receive = dlg.findChild<QPushButton *>(QStringLiteral("receiveAddress"));
        QPushButton *ok = dlg.findChild<QPushButton *>(QStringLiteral("ok"));
        QVERIFY(receive->isEnabled());

        bool lockedWhileWaiting = false;
        // The probe is parented to the dialog and fires every 20 units while the click waits; it
        // records a true result once any tick sees the wait widget WaitF with both ok and receive
        // disabled, and the OR keeps that result on later ticks.
        auto *probe = new QTimer(&dlg);
        connect(probe, &QTimer::timeout, probe, [&] {
            if (dlg.findChild<QWidget *>(QStringLiteral("WaitF")))
                lockedWhileWaiting
                    = lockedWhileWaiting || (!ok->isEnabled() && !receive->isEnabled());
        });
        probe->start(20);
        // The checks right after this call expect the click to return only once waiting has ended
        // and the address has arrived.
        receive->click();
        probe->stop();

        // The service greets with a short press of ABC0000002:1.
        QCOMPARE(mod->DeviceList.at(1)->AdrS, QStringLiteral("ABC0000002:1"));
        QCOMPARE(dlg.keys()->item(1, 2)->text(), QStringLiteral("ABC0000002:1"));
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("address"))->text(),
            QStringLiteral("ABC0000002:1"));
        // The address of channel 1 stays as it was, so the received address went only to the
        // selected channel.
        QCOMPARE(mod->DeviceList.at(0)->AdrS, QStringLiteral("ABC0000002:2"));
        QVERIFY(lockedWhileWaiting);
        QVERIFY(ok->isEnabled() && receive->isEnabled());
        // The connection to the central stays open while the dialog is open; accepting below ends
        // it while the received address stays.
        QVERIFY(connection.isCentConnected());

        dlg.accept();
        QCOMPARE(mod->DeviceList.at(1)->AdrS, QStringLiteral("ABC0000002:1"));
        QVERIFY(!connection.isCentConnected());
    }

    void buttonsNeedALibraryAndThePermission()
    {
        DeviceFixture f;
        f.type(QStringLiteral("HM-RC-4"), 6406, 6401, 6000);
        // The second type is registered now so the display module further down can be built from
        // it.
        f.type(QStringLiteral("HM-PB-4Dis-WM"), 6430, 6401, 6000);
        TPSModul *mod = f.module(QStringLiteral("Handsender"), QStringLiteral("HM-RC-4"), 6406,
            { QStringLiteral("Taste_1"), QStringLiteral("Taste_2") }, QStringLiteral("Taster2"));
        // Only channel 1 is put on bus 2001; channel 2 keeps its default, which is why registerKey
        // hides once channel 2 is selected.
        mod->DeviceList.at(0)->BusTyp = 2001;
        {
            KeySensorDialog dlg(f.ctx, *mod, {});
            dlg.Init();
            // With no library in the context, the dialog still creates all three teach-in buttons,
            // but each one is disabled.
            QCOMPARE(dlg.teachInButtons().size(), 3);
            for (QPushButton *b : dlg.teachInButtons())
                QVERIFY(!b->isEnabled());
            // Registering single keys is offered for keys of the wireless bus only.
            auto *registerKey = dlg.findChild<QPushButton *>(QStringLiteral("registerKey"));
            QVERIFY(!registerKey->isHidden());
            QVERIFY(dlg.findChild<QPushButton *>(QStringLiteral("registerModule"))->isHidden());
            QVERIFY(dlg.selectChannel(2));
            QVERIFY(registerKey->isHidden());
        }
        // This library is never pointed at a peer; its presence in the context alone is enough to
        // enable receiveAddress below.
        ComLibrary library;
        ComEventText events(library);
        CentralConnection connection(library, events, f.p.EinstData);
        f.ctx.com = &library;
        f.ctx.events = &events;
        f.ctx.connection = &connection;
        {
            // The display type shows registerModule and hides registerKey, the reverse of the hand
            // transmitter above, even though its channel is also on bus 2001.
            TPSModul *display = f.module(QStringLiteral("Display"), QStringLiteral("HM-PB-4Dis-WM"),
                6430, { QStringLiteral("Pos_1") }, QStringLiteral("Taster2"), QStringLiteral("X"));
            display->DeviceList.at(0)->BusTyp = 2001;
            KeySensorDialog dlg(f.ctx, *display, {});
            dlg.Init();
            QVERIFY(dlg.findChild<QPushButton *>(QStringLiteral("receiveAddress"))->isEnabled());
            QVERIFY(!dlg.findChild<QPushButton *>(QStringLiteral("registerModule"))->isHidden());
            QVERIFY(dlg.findChild<QPushButton *>(QStringLiteral("registerKey"))->isHidden());
        }
        // With the library still present, setting permissions to 1 leaves every teach-in button
        // off, so permission is checked on its own, apart from the library.
        f.ctx.permissions = 1u;
        KeySensorDialog locked(f.ctx, *mod, {});
        locked.Init();
        for (QPushButton *b : locked.teachInButtons())
            QVERIFY(!b->isEnabled());
    }

    void fhzActuatorWithoutInterface()
    {
        DeviceFixture f;
        // The fixture's context has no library, so Init must raise exactly one prompt, the
        // no-interface text, while setAddress stays visible for entering an address by hand.
        f.type(QStringLiteral("FS20ST"), 2001, 2001, 2000);
        TPSModul *mod = f.module(QStringLiteral("Steckdose"), QStringLiteral("FS20ST"), 2001,
            { QStringLiteral("Lampe") });
        mod->DeviceList.at(0)->AdrS = QStringLiteral("1B1B1B");
        ActuatorDialog dlg(f.ctx, *mod, {}, ActuatorDialog::Family::Fhz);
        dlg.Init();
        QCOMPARE(f.prompter.texts(), QStringList { noFhzInterfaceText() });
        QVERIFY(!dlg.findChild<QPushButton *>(QStringLiteral("setAddress"))->isHidden());
    }
};

QTEST_MAIN(TestDeviceTeachIn)
#include "test_device_teach_in.moc"
