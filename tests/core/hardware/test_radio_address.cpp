/*
 * Checks the conversions between the shown and the stored forms of radio addresses with one table:
 * each row names a conversion function, its input, the expected text and a piece of the expected
 * error message. Further tests walk FS20 codes through both directions and check the weather
 * sensor names. Errors are matched by substring only, so the wording around the quoted character
 * or the count can change without breaking a row.
 */
#include "core/hardware/radio_address.h"

#include <QtTest>

#include <functional>

using Conversion = std::function<AddressResult(const QString &)>;
// Lets the std::function type live in a QTest data column.
Q_DECLARE_METATYPE(Conversion)

class TestRadioAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conversions_data()
    {
        QTest::addColumn<Conversion>("convert");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errorPart"); // empty: the conversion succeeds

        // Each free function is wrapped in a Conversion first, because a row value must have
        // exactly the column's type.
        const Conversion fs20 = Fs20ToHex, toFs20 = HexToFs20, fht = FhtToHex, toFht = HexToFht;
        const Conversion house = Fs20HouseCodeToHex, toHouse = HexToFs20HouseCode;
        const Conversion hms = HmsHexToDecimal, toHms = HmsDecimalToHex;
        const Conversion sensor = SensorNumberToHex, toSensor = HexToSensorNumber;

        // FS20 digits 1 to 4 each stand for two bits, 0 to 3: "1234" gives 00 01 10 11, which is
        // 0x1B, so three such groups give "1B1B1B".
        QTest::newRow("fs20 lowest") << fs20 << "1111 1111 - 1111"
                                     << "000000"
                                     << "";
        QTest::newRow("fs20 highest") << fs20 << "4444 4444 - 4444"
                                      << "FFFFFF"
                                      << "";
        QTest::newRow("fs20 mixed") << fs20 << "1234 1234 - 1234"
                                    << "1B1B1B"
                                    << "";
        QTest::newRow("fs20 without separators") << fs20 << "123412341234"
                                                 << "1B1B1B"
                                                 << "";
        // Empty input, and input of only spaces and a dash, convert without error to empty text.
        QTest::newRow("fs20 empty") << fs20 << ""
                                    << ""
                                    << "";
        QTest::newRow("fs20 blank field") << fs20 << "          -     "
                                          << ""
                                          << "";
        // The offending character is quoted in the error.
        QTest::newRow("fs20 digit 5") << fs20 << "1234 1235 - 1234"
                                      << ""
                                      << "\"5\"";
        QTest::newRow("fs20 digit 0") << fs20 << "0234 1234 - 1234"
                                      << ""
                                      << "\"0\"";
        QTest::newRow("fs20 letter") << fs20 << "1234 12A4 - 1234"
                                     << ""
                                     << "\"A\"";
        // The count is taken after separators are dropped, so a missing digit and one too many
        // report the same "12 Ziffern" message.
        QTest::newRow("fs20 eleven digits") << fs20 << "1234 1234 - 123 "
                                            << ""
                                            << "12 Ziffern";
        QTest::newRow("fs20 thirteen digits") << fs20 << "1234123412341"
                                              << ""
                                              << "12 Ziffern";

        QTest::newRow("to fs20 one") << toFs20 << "000001"
                                     << "1111 1111 - 1112"
                                     << "";
        QTest::newRow("to fs20 mixed") << toFs20 << "1B1B1B"
                                       << "1234 1234 - 1234"
                                       << "";
        QTest::newRow("to fs20 lower case") << toFs20 << "ffffff"
                                            << "4444 4444 - 4444"
                                            << "";
        QTest::newRow("to fs20 empty") << toFs20 << ""
                                       << ""
                                       << "";
        QTest::newRow("to fs20 not hex") << toFs20 << "1G1B1B"
                                         << ""
                                         << "\"G\"";
        QTest::newRow("to fs20 five digits") << toFs20 << "1B1B1"
                                             << ""
                                             << "6 hexadezimalen";
        QTest::newRow("to fs20 seven digits") << toFs20 << "1B1B1B0"
                                              << ""
                                              << "6 hexadezimalen";

        // House codes are the first eight digits alone, giving four hex digits.
        QTest::newRow("house code") << house << "1234 1234"
                                    << "1B1B"
                                    << "";
        QTest::newRow("house code short") << house << "1234 123"
                                          << ""
                                          << "8 Ziffern";
        // Back the other way each hex digit becomes two digits: A is 1010, so 10 and 10 become 3
        // and 3; 1 is 0001, giving 1 and 2; so "A1" gives "3312".
        QTest::newRow("to house code") << toHouse << "A1B2"
                                       << "3312 3413"
                                       << "";
        QTest::newRow("to house code long") << toHouse << "A1B2C3"
                                            << ""
                                            << "4 hexadezimalen";

        // FHT codes take the four decimal digits in pairs, each pair as one byte: 12 is 0x0C and
        // 34 is 0x22, and 99 becomes 0x63.
        QTest::newRow("fht") << fht << "1234"
                             << "0C22"
                             << "";
        QTest::newRow("fht highest") << fht << "9999"
                                     << "6363"
                                     << "";
        QTest::newRow("fht short") << fht << "123"
                                   << ""
                                   << "4 Ziffern";
        QTest::newRow("fht letter") << fht << "12a4"
                                    << ""
                                    << "\"a\"";
        QTest::newRow("to fht") << toFht << "0C22"
                                << "1234"
                                << "";
        // 0x64 is 100, above the highest pair 99, so it is rejected.
        QTest::newRow("to fht code above 99") << toFht << "640C"
                                              << ""
                                              << "über 99";
        QTest::newRow("to fht not hex") << toFht << "0X22"
                                        << ""
                                        << "\"X\"";

        // HMS codes are plain hex numbers of up to four digits shown in decimal: 0x1A2B is 6699,
        // and a short input such as "ff" is accepted.
        QTest::newRow("hms") << hms << "1A2B"
                             << "6699"
                             << "";
        QTest::newRow("hms short") << hms << "ff"
                                   << "255"
                                   << "";
        QTest::newRow("hms too long") << hms << "1A2B3"
                                      << ""
                                      << "höchstens 4";
        QTest::newRow("hms not hex") << hms << "1Z"
                                     << ""
                                     << "\"Z\"";
        QTest::newRow("to hms") << toHms << "6699"
                                << "1A2B"
                                << "";
        // 65535 is the largest value that fits in four hex digits; 65536 is refused with the limit
        // named, and a minus sign counts as a stray character.
        QTest::newRow("to hms highest") << toHms << "65535"
                                        << "FFFF"
                                        << "";
        QTest::newRow("to hms too big") << toHms << "65536"
                                        << ""
                                        << "65535";
        QTest::newRow("to hms sign") << toHms << "-1"
                                     << ""
                                     << "\"-\"";

        // Sensor numbers take one byte, so 255 is the upper limit, shown as two hex digits.
        QTest::newRow("sensor") << sensor << "10"
                                << "0A"
                                << "";
        QTest::newRow("sensor too big") << sensor << "256"
                                        << ""
                                        << "255";
        QTest::newRow("to sensor") << toSensor << "0A"
                                   << "10"
                                   << "";
        QTest::newRow("to sensor too long") << toSensor << "100"
                                            << ""
                                            << "höchstens 2";
    }

    void conversions()
    {
        QFETCH(Conversion, convert);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, errorPart);
        const AddressResult r = convert(input);
        // The text is compared on failure too, so a failed conversion must leave it empty.
        QCOMPARE(r.text, output);
        if (errorPart.isEmpty())
            QVERIFY2(r.ok(), qPrintable(r.error));
        else
            QVERIFY2(r.error.contains(errorPart), qPrintable(r.error));
    }

    // Every 6-digit stored form survives the way to the shown form and back.
    void fs20RoundTrip()
    {
        // Stepping by 0x10101 gives 256 values whose three bytes are equal, from 000000 through
        // 010101 to FFFFFF, each padded to six upper case digits.
        for (quint32 v = 0; v <= 0xFFFFFF; v += 0x10101) {
            const QString hex = QString::number(v, 16).toUpper().rightJustified(6, u'0');
            const AddressResult shown = HexToFs20(hex);
            QVERIFY(shown.ok());
            // The shown form must convert back to the same upper case digits.
            QCOMPARE(Fs20ToHex(shown.text).text, hex);
        }
    }

    void weatherSensors()
    {
        // Each call gives "WS" and two digits for the pairs shown; sensor numbers outside 1 to 8
        // are refused with a message naming that range, and 2940 is not accepted as a first
        // argument.
        QCOMPARE(WeatherSensorAddress(2910, 1).text, QStringLiteral("WS71"));
        QCOMPARE(WeatherSensorAddress(2920, 8).text, QStringLiteral("WS18"));
        QCOMPARE(WeatherSensorAddress(2930, 3).text, QStringLiteral("WS03"));
        QVERIFY(WeatherSensorAddress(2930, 9).error.contains(QStringLiteral("1 und 8")));
        QVERIFY(WeatherSensorAddress(2930, 0).error.contains(QStringLiteral("1 und 8")));
        QVERIFY(!WeatherSensorAddress(2940, 1).ok());
        // Reading back gives the sensor number 1 to 8, and 0 for any text it does not accept, such
        // as WS09 or a bare hex code.
        QCOMPARE(WeatherSensorNumber(QStringLiteral("WS71")), 1);
        QCOMPARE(WeatherSensorNumber(QStringLiteral("WS08")), 8);
        QCOMPARE(WeatherSensorNumber(QStringLiteral("WS09")), 0);
        QCOMPARE(WeatherSensorNumber(QStringLiteral("0A")), 0);
    }
};

QTEST_GUILESS_MAIN(TestRadioAddress)
#include "test_radio_address.moc"
