// The rules of the time tables without windows: offered macros and values, when an object
// has a table, the rows kept, and the switch entry.

#include "core/model/project.h"
#include "core/model/state_strings.h"
#include "core/time/time_tables.h"

#include <QTimeZone>
#include <QtTest>

class TestTimeTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The offered macros are the used objects that are neither internal nor tied to hardware,
    // sorted. Here the InternObj 2, HdwTyp 1 and unused objects drop out. The expected order puts
    // alles_aus before Ölpumpe before Wecken, which plain code-point order would not give, because
    // there W sorts before a lower-case a and Ö sorts after both.
    void macroChoices()
    {
        Project p;
        const auto add = [&p](const char *name) {
            return p.CreateObject(QString::fromUtf8(name), true, false);
        };
        add("Wecken");
        add("alles_aus");
        add("Intern")->InternObj = 2;
        add("Funk")->HdwTyp = 1;
        add("Alt")->Used = false;
        add("Ölpumpe");
        QCOMPARE(timetable::MacroChoices(p), QStringList({ "alles_aus", "Ölpumpe", "Wecken" }));
    }

    // Each row gives an object's art, kind, hardware type and value code, and the three answers
    // expected: whether it gets a time table page, a value column and a duration column.
    void pageAndColumns_data()
    {
        QTest::addColumn<QChar>("art");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("hdwTyp");
        QTest::addColumn<int>("valCode");
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("duration");
        // A lamp with value code 2 is the only row with all three answers true: page, value and
        // duration.
        QTest::newRow("lamp") << QChar(u'U') << u"Licht"_qs << 0 << 2 << true << true << true;
        QTest::newRow("macro") << QChar(u'M') << u"Makro"_qs << 0 << 0 << true << false << false;
        QTest::newRow("dimmer") << QChar(u'N') << u"Dimmer"_qs << 0 << 40 << true << true << false;
        QTest::newRow("thermostat")
            << QChar(u'N') << u"Raumthermostat"_qs << 0 << 10010 << true << true << false;
        // A plain number of art N with value code 0 gets a value column but no page, unlike the
        // dimmer and thermostat rows of the same art, which differ only in their value codes 40
        // and 10010.
        QTest::newRow("number") << QChar(u'N') << u"Zahl"_qs << 0 << 0 << false << true << false;
        QTest::newRow("text") << QChar(u'S') << u"Zeichen"_qs << 0 << 0 << false << true << false;
        // This row is the lamp row with HdwTyp 2. That alone takes the page away, while the value
        // and duration columns stay.
        QTest::newRow("hardware 2")
            << QChar(u'U') << u"Licht"_qs << 2 << 2 << false << true << true;
    }
    void pageAndColumns()
    {
        QFETCH(QChar, art);
        QFETCH(QString, kind);
        QFETCH(int, hdwTyp);
        QFETCH(int, valCode);
        // Only the four fields set below vary between rows; every other field keeps its default.
        TPSObj o;
        o.ObjArt = art;
        o.ObjTyp = kind;
        o.HdwTyp = quint16(hdwTyp);
        o.ValCode = quint16(valCode);
        // QTEST compares each result with the column of that name in the current data row.
        QTEST(timetable::HasTimeTable(o), "page");
        QTEST(timetable::HasValue(o), "value");
        QTEST(timetable::HasDuration(o), "duration");
    }

    void valueChoices()
    {
        TPSObj lock;
        // The lock's choices come from TypInfo. Its entries 1Z, 2Z and 4Z are kept in their given
        // order, and 3Z:Fehler is left out of the expected list.
        lock.ObjArt = QLatin1Char('U');
        lock.ValCode = 5;
        lock.TypInfo = u"Schloss;1Z:offen;2Z:verriegelt;3Z:Fehler;4Z:geschlossen"_qs;
        QCOMPARE(
            timetable::ValueChoices(lock), QStringList({ "offen", "verriegelt", "geschlossen" }));

        TPSObj dimmer;
        dimmer.ObjArt = QLatin1Char('N');
        dimmer.ValCode = 40;
        dimmer.maxVal = 3.4;
        // With value code 40 the choices are the whole numbers up to maxVal. For 3.4 that gives 0
        // to 3, and the fraction is dropped.
        QCOMPARE(timetable::ValueChoices(dimmer), QStringList({ "0", "1", "2", "3" }));
        // With value code 40016 there are 17 choices ending at "16", so maxVal 3.4 no longer sets
        // the top.
        dimmer.ValCode = 40016;
        QCOMPARE(timetable::ValueChoices(dimmer).size(), 17);
        QCOMPARE(timetable::ValueChoices(dimmer).constLast(), u"16"_qs);

        TPSObj heating;
        heating.ObjArt = QLatin1Char('N');
        heating.ValCode = 10010;
        const QStringList temps = timetable::ValueChoices(heating);
        // The thermostat runs from 6,0 to 30,0 in steps of 0,5, which gives (30 - 6) / 0,5 + 1 =
        // 49 entries. Index 31 is 6 + 31 × 0,5 = 21,5. The decimal comma follows the German
        // locale.
        QCOMPARE(temps.size(), 49);
        QCOMPARE(temps.constFirst(), u"6,0"_qs);
        QCOMPARE(temps.at(31), u"21,5"_qs);
        QCOMPARE(temps.constLast(), u"30,0"_qs);

        TPSObj number;
        number.ObjArt = QLatin1Char('N');
        // An object with no value code offers no choices.
        QVERIFY(timetable::ValueChoices(number).isEmpty());
    }

    void rowsKept()
    {
        // An object row needs day and time; an empty value becomes a blank.
        QCOMPARE(timetable::ObjectRows({ { u"aus"_qs, u"Täglich"_qs, u"22:00:00"_qs, QString() },
                     { QString(), u"Montag"_qs, u"Sonnenaufgang"_qs, QString() },
                     { u"an"_qs, QString(), u"06:00:00"_qs, u"00:10:00"_qs },
                     { u"an"_qs, u"Sonntag"_qs, QString(), QString() } }),
            QStringList({ u"aus;Täglich;22:00:00;"_qs, u" ;Montag;Sonnenaufgang;"_qs }));
        // Only switching off combined with a duration gets a refusal text. Switching on with a
        // duration, or switching off without one, gives an empty text.
        QCOMPARE(timetable::DurationRefusal(u"aus"_qs, u"00:10:00"_qs),
            u"Ausschalten für eine bestimmte Dauer wird nicht unterstützt"_qs);
        QVERIFY(timetable::DurationRefusal(u"an"_qs, u"00:10:00"_qs).isEmpty());
        QVERIFY(timetable::DurationRefusal(u"aus"_qs, QString()).isEmpty());
    }

    // Firings in Berlin time: weekdays, sun words looked up per day (none on a day without
    // the event), the skipped hour in spring and the doubled hour in autumn fire once.
    void nextFirings()
    {
        // The test depends on the system's time zone data; without a valid Berlin zone every
        // expected moment below would be meaningless.
        const QTimeZone berlin("Europe/Berlin");
        QVERIFY(berlin.isValid());
        // Builds a Berlin wall-clock moment, so DST gaps and repeats are resolved by QDateTime.
        const auto at = [&berlin](int y, int m, int d, int h, int min) {
            return QDateTime(QDate(y, m, d), QTime(h, min), berlin);
        };
        // Friday 2026-03-27, 12:00.
        const QDateTime friday = at(2026, 3, 27, 12, 0);
        // 07:30 on Friday has already passed at 12:00, so the three next weekday firings are
        // Monday 30 March, Tuesday 31 March and Wednesday 1 April.
        QCOMPARE(timetable::NextFirings(u"Montag-Freitag"_qs, u"07:30:00"_qs, friday, 3, {}),
            QList<QDateTime>(
                { at(2026, 3, 30, 7, 30), at(2026, 3, 31, 7, 30), at(2026, 4, 1, 7, 30) }));
        // Saturday 28 and Sunday 29 March are the two firings of the weekend day text.
        QCOMPARE(timetable::NextFirings(u"Samstag/Sonntag"_qs, u"12:00:00"_qs, friday, 2, {}),
            QList<QDateTime>({ at(2026, 3, 28, 12, 0), at(2026, 3, 29, 12, 0) }));
        // Later the same day still counts; the moment itself does not.
        QCOMPARE(timetable::NextFirings(u"Täglich"_qs, u"12:00:00"_qs, friday, 1, {}).constFirst(),
            at(2026, 3, 28, 12, 0));
        // 12:00:05 lies five seconds after the start moment, so the first firing is the same
        // Friday.
        QCOMPARE(timetable::NextFirings(u"Täglich"_qs, u"12:00:05"_qs, friday, 1, {}).constFirst(),
            QDateTime(QDate(2026, 3, 27), QTime(12, 0, 5), berlin));

        // Sunday 2026-03-29: 02:00 becomes 03:00; 2026-10-25: 03:00 becomes 02:00.
        const QList<QDateTime> spring
            = timetable::NextFirings(u"Sonntag"_qs, u"02:30:00"_qs, friday, 1, {});
        // 02:30 does not exist on 29 March 2026. The firing lands at 01:00 UTC, which is 03:00
        // CEST (UTC+2), the moment the clock jumps to.
        QCOMPARE(spring.constFirst().toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC));
        const QList<QDateTime> autumn
            = timetable::NextFirings(u"Täglich"_qs, u"02:30:00"_qs, at(2026, 10, 24, 12, 0), 3, {});
        QCOMPARE(autumn.size(), 3);
        // 02:30 on 25 October occurs twice. The first occurrence, still in CEST, is 00:30 UTC.
        QCOMPARE(autumn.at(0).toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC));
        // The second daily firing falls on 26 October, which shows that the repeated 02:30 of the
        // 25th was not returned a second time.
        QCOMPARE(autumn.at(1).date(), QDate(2026, 10, 26));

        // Sun words: the lookup decides, a day without the event is passed over.
        const timetable::SunLookup sun = [](QDate d, bool rise) -> std::optional<QTime> {
            // The lookup claims no event on Monday 30 March; every other day gets sunrise 06:50
            // and sunset 19:40.
            if (d == QDate(2026, 3, 30))
                return std::nullopt;
            return rise ? QTime(6, 50) : QTime(19, 40);
        };
        // Sunset at 19:40 on Friday is still after 12:00, so that day counts, followed by the 28th
        // and 29th.
        QCOMPARE(timetable::NextFirings(u"Täglich"_qs, u"Sonnenuntergang"_qs, friday, 3, sun),
            QList<QDateTime>(
                { at(2026, 3, 27, 19, 40), at(2026, 3, 28, 19, 40), at(2026, 3, 29, 19, 40) }));
        // Monday 30 March has no sunrise in the lookup, so the next Monday firing is 6 April at
        // 06:50.
        QCOMPARE(timetable::NextFirings(u"Montag"_qs, u"Sonnenaufgang"_qs, friday, 1, sun),
            QList<QDateTime> { at(2026, 4, 6, 6, 50) });

        // Nothing for a day text that covers no weekday or a time that is no time.
        QVERIFY(timetable::NextFirings(u"Feiertag"_qs, u"07:00:00"_qs, friday, 5, {}).isEmpty());
        // 25:00:00 is no valid time of day, so nothing fires.
        QVERIFY(timetable::NextFirings(u"Täglich"_qs, u"25:00:00"_qs, friday, 5, {}).isEmpty());
        // A sun word with an empty lookup function has no moment to fire at.
        QVERIFY(
            timetable::NextFirings(u"Täglich"_qs, u"Sonnenaufgang"_qs, friday, 5, {}).isEmpty());
    }

    void switchEntryOnce()
    {
        // The switch entry is appended after a ';' separator to an existing entry list.
        const QString once = WithTimeTableSwitch(u"Status&1&0&0&1&"_qs);
        QCOMPARE(once, u"Status&1&0&0&1&;Zeittabelle&4&1&0&1&"_qs);
        // Applying it again leaves the text unchanged, so the entry is never doubled.
        QCOMPARE(WithTimeTableSwitch(once), once);
        // An empty list gets the entry alone, without a leading separator.
        QCOMPARE(WithTimeTableSwitch(QString()), u"Zeittabelle&4&1&0&1&"_qs);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTimeTables)
#include "test_time_tables.moc"
