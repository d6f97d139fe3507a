// The device dialogs' rules without widgets: time-table values and rows, moving a module to a
// new address, heating settings, shutter running times, key tables and hub ranges.

#include "core/hardware/device_channel_rules.h"
#include "core/model/records.h"
#include "test_support.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

/// A module with channels of the given addresses; the test owns the channels.
struct ModuleWithChannels
{
    TPSModul module;
    // The channels are owned here as unique_ptr so that each TDevice keeps a stable address while
    // module.DeviceList holds raw pointers to them; the struct must outlive every use of module.
    std::vector<std::unique_ptr<TDevice>> channels;

    // Channels are created in the order of the given addresses, so DeviceList order matches the
    // list; the module address defaults to an empty string.
    explicit ModuleWithChannels(const QStringList &addresses, const QString &moduleAddress = {})
    {
        module.AdrS = moduleAddress;
        for (const QString &a : addresses) {
            channels.push_back(std::make_unique<TDevice>());
            channels.back()->AdrS = a;
            module.DeviceList.append(channels.back().get());
        }
    }
    // Reads the addresses back from the owned channels in creation order, so the assertions see
    // whatever devrules rewrote through the module's DeviceList.
    QStringList addresses() const
    {
        QStringList out;
        for (const auto &c : channels)
            out << c->AdrS;
        return out;
    }
};

} // namespace

class TestDeviceChannelRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pinned because the expected strings use German labels and a decimal comma, such as "6,0".
    void initTestCase() { testsupport::pinGermanLocale(); }

    void timeValueChoices_data()
    {
        QTest::addColumn<int>("valCode");
        QTest::addColumn<QString>("typInfo");
        QTest::addColumn<QStringList>("expected");
        // A lock type info with four Z states, used by the row for value code 5.
        const QString lock = QStringLiteral("Schloss;1Z:zu;2Z:auf;3Z:offen;4Z:Fehler");
        // With value code 2 the result is the Z labels in state order; the V entries do not
        // appear.
        QTest::newRow("states") << 2 << QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1")
                                << QStringList { QStringLiteral("aus"), QStringLiteral("an") };
        QTest::newRow("lock drops its third state")
            << 5 << lock
            << QStringList { QStringLiteral("zu"), QStringLiteral("auf"),
                   QStringLiteral("Fehler") };
        // Value code 6 puts two entries, each with a leading space, in front of the state labels.
        QTest::newRow("code 6 offers close and open first")
            << 6 << QStringLiteral("Tuer;1Z:zu;2Z:auf")
            << QStringList { QStringLiteral(" schliessen"), QStringLiteral(" öffnen"),
                   QStringLiteral("zu"), QStringLiteral("auf") };
        // With value code 40003 and no type info, the expected list is four step entries, Stufe 0
        // through Stufe 3.
        QTest::newRow("steps") << 40003 << QString()
                               << QStringList { QStringLiteral("Stufe 0"),
                                      QStringLiteral("Stufe 1"), QStringLiteral("Stufe 2"),
                                      QStringLiteral("Stufe 3") };
    }
    void timeValueChoices()
    {
        QFETCH(int, valCode);
        QFETCH(QString, typInfo);
        QFETCH(QStringList, expected);
        TPSObj obj;
        obj.ValCode = quint16(valCode);
        obj.TypInfo = typInfo;
        // Only ValCode and TypInfo are set; every other field of obj keeps its default.
        QCOMPARE(devrules::TimeValueChoices(obj), expected);
    }

    void temperaturesInHalfDegrees()
    {
        // Both codes are expected to give the same temperature list, although the type info has on
        // and off states.
        for (int code : { 10000, 10010 }) {
            TPSObj obj;
            obj.ValCode = quint16(code);
            obj.TypInfo = QStringLiteral("Licht;1Z:aus;2Z:an");
            const QStringList t = devrules::TimeValueChoices(obj);
            // The list runs from 6,0 to 30,0 in steps of 0,5, which gives (30 - 6) / 0.5 + 1 = 49
            // entries.
            QCOMPARE(t.size(), 49);
            QCOMPARE(t.first(), QStringLiteral("6,0"));
            QCOMPARE(t.at(1), QStringLiteral("6,5"));
            QCOMPARE(t.last(), QStringLiteral("30,0"));
        }
    }

    void timeTableKeepsCompleteRowsOnly()
    {
        // Row 0 has no time, row 2 has no value and row 4 is empty, so all three are dropped. Row
        // 3 is kept even though its fourth column is empty.
        const QList<QStringList> grid = {
            { QStringLiteral("an"), QStringLiteral("Montag"), QString(), QString() },
            { QStringLiteral("an"), QStringLiteral("täglich"), QStringLiteral("07:00:00"),
                QStringLiteral("00:10:00") },
            { QString(), QStringLiteral("täglich"), QStringLiteral("08:00:00"), QString() },
            { QStringLiteral("aus"), QStringLiteral("Sonntag"), QStringLiteral("Sonnenuntergang"),
                QString() },
            {},
        };
        const QStringList rows = devrules::TimeTableFromGrid(grid);
        // Kept rows are joined with ";", so an empty last column leaves a trailing ";".
        QCOMPARE(rows,
            QStringList({ QStringLiteral("an;täglich;07:00:00;00:10:00"),
                QStringLiteral("aus;Sonntag;Sonnenuntergang;") }));
        // A grid built from the rows must give back the same rows.
        QCOMPARE(devrules::TimeTableFromGrid(devrules::GridFromTimeTable(rows)), rows);
        // A stored row with only two fields is padded to four columns with empty strings.
        QCOMPARE(devrules::GridFromTimeTable({ QStringLiteral("an;Montag") }).first(),
            QStringList({ QStringLiteral("an"), QStringLiteral("Montag"), QString(), QString() }));
    }

    void moduleAddressMovesEveryChannel()
    {
        // Every channel address has the form module address, ":", channel part.
        ModuleWithChannels m({ QStringLiteral("ABC0000001:1"), QStringLiteral("ABC0000001:2"),
                                 QStringLiteral("ABC0000001:3") },
            QStringLiteral("ABC0000001"));
        devrules::ChangeModuleAddress(m.module, QStringLiteral("ABC0000002"));
        QCOMPARE(m.addresses(),
            QStringList({ QStringLiteral("ABC0000002:1"), QStringLiteral("ABC0000002:2"),
                QStringLiteral("ABC0000002:3") }));
        QCOMPARE(m.module.AdrS, QStringLiteral("ABC0000002"));
        // The new address is written to SerNo as well as to AdrS.
        QCOMPARE(m.module.SerNo, QStringLiteral("ABC0000002"));

        // No ":" gives the position; a channel part keeps at most 4 characters.
        ModuleWithChannels odd({ QString(), QStringLiteral("XYZ:12345") });
        // The empty address becomes NEW:1, and XYZ:12345 comes out as NEW:123.
        devrules::ChangeModuleAddress(odd.module, QStringLiteral("NEW"));
        QCOMPARE(
            odd.addresses(), QStringList({ QStringLiteral("NEW:1"), QStringLiteral("NEW:123") }));
    }

    void typedSerialPartMovesTheModule()
    {
        ModuleWithChannels m({ QStringLiteral("OLD0000001:1"), QStringLiteral("OLD0000001:2") },
            QStringLiteral("OLD0000001"));
        // Neither input is applied: both return false, and the module address stays as it was.
        QVERIFY(!devrules::ApplySerialPart(m.module, QStringLiteral("OLD0000001:7")));
        QVERIFY(!devrules::ApplySerialPart(m.module, QStringLiteral("NEW0000001")));
        QCOMPARE(m.module.AdrS, QStringLiteral("OLD0000001"));
        // Only the part before ":" is taken from the input; each channel keeps its own channel
        // number, so channel 1 stays :1 even though the input ends in :2.
        QVERIFY(devrules::ApplySerialPart(m.module, QStringLiteral("NEW0000009:2")));
        QCOMPARE(m.addresses(),
            QStringList({ QStringLiteral("NEW0000009:1"), QStringLiteral("NEW0000009:2") }));
        QCOMPARE(m.module.AdrS, QStringLiteral("NEW0000009"));
    }

    void houseCodeGoesToEveryChannel()
    {
        ModuleWithChannels m(
            { QStringLiteral("1B1B00"), QStringLiteral("1B1B01"), QStringLiteral("1B1B02") });
        // The first four characters of the house code replace those of each channel address, and
        // each channel keeps its last two characters: 1B1B00 becomes FFFF00.
        devrules::ApplyHouseCode(m.module, QStringLiteral("FFFF01"));
        QCOMPARE(m.addresses(),
            QStringList(
                { QStringLiteral("FFFF00"), QStringLiteral("FFFF01"), QStringLiteral("FFFF02") }));
        // A channel without an address of its own gets no half address.
        ModuleWithChannels partly({ QStringLiteral("1B1B00"), QString() });
        // The empty address stays empty instead of receiving A1B2 alone.
        devrules::ApplyHouseCode(partly.module, QStringLiteral("A1B2C3"));
        QCOMPARE(partly.addresses(), QStringList({ QStringLiteral("A1B200"), QString() }));
    }

    void heatingInfo()
    {
        // The fields are, in order and separated by ";": heating actor, heating profile, cooling
        // actor and cooling profile. The non-numeric "x" reads as profile 0.
        const devrules::HeatingInfo info
            = devrules::ParseHeatingInfo(QStringLiteral("Heizung_Bad;3;Klima;x"));
        QCOMPARE(info.heatingActor, QStringLiteral("Heizung_Bad"));
        QCOMPARE(info.heatingProfile, 3);
        QCOMPARE(info.coolingActor, QStringLiteral("Klima"));
        QCOMPARE(info.coolingProfile, 0);
        QCOMPARE(devrules::FormatHeatingInfo(info), QStringLiteral("Heizung_Bad;3;Klima;0"));
        const devrules::HeatingInfo none = devrules::ParseHeatingInfo(QString());
        // Empty input gives empty actors and zero profiles, which format as ";0;;0".
        QCOMPARE(devrules::FormatHeatingInfo(none), QStringLiteral(";0;;0"));
        // A heating profile of 12 is not kept and reads as 0.
        QCOMPARE(devrules::ParseHeatingInfo(QStringLiteral(";12;;-1")).heatingProfile, 0);
    }

    void shutterTimes()
    {
        // The B values of the V entries carry the times. 1V:B30 is the total, state 3 has no V
        // entry, and 4V:Bx is not a number.
        const QString typInfo = QStringLiteral(
            "Rolllade;1Z:oben;1V:B30;2Z:viertel;2V:B5;3Z:halb;4Z:dreiviertel;4V:Bx;5Z:unten");
        const devrules::ShutterTimes t = devrules::ParseShutterTimes(typInfo);
        // From these entries the test expects a total of 30 and fromTop values of 5, 5, 10 and 15
        // for states 2 to 5.
        QCOMPARE(t.total, 30);
        QCOMPARE(t.fromTop, QList<int>({ 5, 5, 10, 15 }));
        // Without a 1V entry, the total is expected to be 20.
        QCOMPARE(devrules::ParseShutterTimes(QStringLiteral("R;1Z:oben;2Z:unten")).total, 20);

        devrules::ShutterTimes changed = t;
        changed.total = 40;
        changed.fromTop = { 6, 12, 18, 24 };
        // The total goes into 1V and fromTop[i] into the V entry of state i + 2. A V entry is
        // inserted after its Z entry where none existed (states 3 and 5), and the existing ones
        // are overwritten, including 4V:Bx.
        const QString stored = devrules::ApplyShutterTimes(typInfo, changed);
        QCOMPARE(stored,
            QStringLiteral("Rolllade;1Z:oben;1V:B40;2Z:viertel;2V:B6;3Z:halb;3V:B12;"
                           "4Z:dreiviertel;4V:B18;5Z:unten;5V:B24"));
        // Parsing the stored string gives back the written times.
        QCOMPARE(devrules::ParseShutterTimes(stored).fromTop, changed.fromTop);

        TPSObj shutter;
        // With DevCode 1300, the five-state type info shows the times and the three-state one does
        // not.
        shutter.DevCode = 1300;
        shutter.TypInfo = typInfo;
        QVERIFY(devrules::ShowsShutterTimes(shutter));
        shutter.TypInfo = QStringLiteral("R;1Z:oben;2Z:halb;3Z:unten");
        QVERIFY(!devrules::ShowsShutterTimes(shutter));
    }

    void keyTable()
    {
        // Depending on the device code, the key count either follows the channel count (6401 with
        // 50 channels gives 50) or differs from it (6061 with 19 channels gives 12).
        QCOMPARE(devrules::KeyCount(6061, 19), 12);
        QCOMPARE(devrules::KeyCount(6401, 50), 50);
        QCOMPARE(devrules::KeyCount(6418, 18), 17);
        QCOMPARE(devrules::KeyCount(6595, 5), 3);
        QCOMPARE(devrules::KeyCount(6406, 4), 4);
        // The heading depends on both the device code and the type string.
        QCOMPARE(devrules::KeyHeading(6406, QStringLiteral("PRESS")), QStringLiteral("Taste"));
        QCOMPARE(devrules::KeyHeading(6415, QStringLiteral("SENSOR")), QStringLiteral("Schalter"));
        QCOMPARE(devrules::KeyHeading(6065, QStringLiteral("SENSOR")), QStringLiteral("Kanal "));
        // For 6418, row 18 is labeled Display and other rows read "Taste" plus the row number.
        // This matches KeyCount(6418, 18) returning 17.
        QCOMPARE(
            devrules::KeyRowText(6418, QStringLiteral("Taste"), 18), QStringLiteral("Display"));
        QCOMPARE(
            devrules::KeyRowText(6418, QStringLiteral("Taste"), 17), QStringLiteral("Taste 17"));
    }

    void hubButtons()
    {
        using devrules::HubTarget;
        // Each hub button carries a caption, a target and an inclusive channel range; the first
        // range here covers only channel 0.
        const auto combined = devrules::HubButtons(6999, 6355);
        QCOMPARE(combined.size(), 2);
        QCOMPARE(combined.at(0).caption, QStringLiteral("&Aktoren"));
        QCOMPARE(combined.at(0).range, (devrules::ChannelRange { 0, 0 }));
        QCOMPARE(combined.at(1).target, HubTarget::Measuring);
        const auto io = devrules::HubButtons(6999, 6061);
        QCOMPARE(io.size(), 2);
        // Code 6061 splits at 12, in line with the key count of 12 for 6061 above: channels 0 to
        // 11, then 12 to 18.
        QCOMPARE(io.at(0).range, (devrules::ChannelRange { 0, 11 }));
        QCOMPARE(io.at(1).range, (devrules::ChannelRange { 12, 18 }));
        const auto led = devrules::HubButtons(6301, 6320);
        QCOMPARE(led.at(1).range, (devrules::ChannelRange { 16, 31 }));
        // When both codes are 6001, no buttons are returned.
        QVERIFY(devrules::HubButtons(6001, 6001).isEmpty());
    }

    void units()
    {
        QCOMPARE(devrules::UnitOfValueType(QStringLiteral("TEMPERATURE")), QStringLiteral("°C"));
        QCOMPARE(devrules::UnitOfValueType(QStringLiteral("RAIN_COUNTER")), QStringLiteral("l/m2"));
        QCOMPARE(devrules::UnitOfValueType(QStringLiteral("SUNSHINEDURATION")),
            QStringLiteral("Stunden"));
        // A value type without a known unit gives an empty string.
        QVERIFY(devrules::UnitOfValueType(QStringLiteral("BRIGHTNESS")).isEmpty());
    }
};

// The tests run without a GUI application object. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDeviceChannelRules)
#include "test_device_channel_rules.moc"
