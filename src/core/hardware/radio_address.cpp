/*
 * Converts radio addresses between the notation the user sees and the form stored for them. Each
 * public conversion maps blank input to an empty result and validates through a shared checker
 * before it computes. The checkers cover FS20 digits 1 to 4, fixed-length hex and bounded decimal,
 * and each builds the German message from the field name constants. FS20 codes are base-4 numbers
 * written with digits 1 to 4, so two FS20 digits make one hex digit. FHT codes are two decimal
 * bytes, and HMS and sensor numbers are plain decimal against hex.
 */
#include "core/hardware/radio_address.h"

namespace {

AddressResult failed(const QString &error)
{
    // Returns empty text with the message, so callers can rely on ok() alone.
    return { QString(), error };
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// The digits of an FS20 text with its separators dropped; an error names what is wrong.
AddressResult fs20Digits(const QString &shown, int count, const QString &what)
{
    QString digits;
    for (QChar c : shown) {
        if (c == u' ' || c == u'-')
            continue;
        if (c < u'1' || c > u'4')
            return failed(QStringLiteral("Ungültiges Zeichen \"%1\" in der %2: erlaubt sind "
                                         "nur die Ziffern 1 bis 4.")
                              .arg(c)
                              .arg(what));
        digits += c;
    }
    // The count is checked after separators are dropped, so "1234 1234 - 123" has 11 digits and
    // fails.
    if (digits.size() != count)
        return failed(QStringLiteral("Die %1 muss aus %2 Ziffern bestehen (eingegeben: %3).")
                          .arg(what)
                          .arg(count)
                          .arg(digits.size()));
    return { digits, QString() };
}

AddressResult fs20ToHex(const QString &shown, int digitCount, const QString &what)
{
    // A field with nothing typed still shows its separators.
    if (QString(shown).remove(u' ').remove(u'-').isEmpty())
        return {};
    // A blank field has already returned a default result with empty text and no error.
    const AddressResult d = fs20Digits(shown, digitCount, what);
    if (!d.ok())
        return d;
    quint32 value = 0;
    // Digits '1' to '4' count as 0 to 3 in base 4. "1234" gives 0·64+1·16+2·4+3 = 27 = 0x1B.
    // Twelve digits make 24 bits, which rightJustified pads to 6 hex digits; eight digits pad to
    // 4.
    for (QChar c : d.text)
        value = value * 4 + quint32(c.unicode() - u'1');
    return { QString::number(value, 16).toUpper().rightJustified(digitCount / 2, u'0'), QString() };
}

AddressResult hexValue(const QString &stored, int digitCount, const QString &what)
{
    const QString t = stored.trimmed();
    for (QChar c : t)
        if (!isHexDigit(c))
            return failed(
                QStringLiteral("Ungültiges Zeichen \"%1\" in der %2: erlaubt sind nur die "
                               "hexadezimalen Ziffern 0 bis 9 und A bis F.")
                    .arg(c)
                    .arg(what));
    // Characters are checked before length, so a wrong character is reported first. Callers
    // passing t.size() as digitCount use only the character check.
    if (t.size() != digitCount)
        return failed(QStringLiteral("Die %1 muss aus %2 hexadezimalen Ziffern bestehen.")
                          .arg(what)
                          .arg(digitCount));
    return { t.toUpper(), QString() };
}

QString base4Digits(quint32 value, int count)
{
    // Digits are filled from the right, and positions beyond the value stay '1' (zero). Example:
    // 27 with count 4 gives 4, 3, 2, 1 read right to left, so "1234".
    QString out(count, u'1');
    for (int i = count - 1; i >= 0; --i) {
        out[i] = QChar(u'1' + int(value % 4));
        value /= 4;
    }
    return out;
}

AddressResult decimalNumber(const QString &number, int maxDigits, quint32 max, const QString &what)
{
    const QString t = number.trimmed();
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return failed(
                QStringLiteral("Ungültiges Zeichen \"%1\" in der %2: erlaubt sind nur Ziffern.")
                    .arg(c)
                    .arg(what));
    // Length is checked before value because toUInt returns 0 for a number that overflows, and 0
    // alone would pass the max test.
    if (t.size() > maxDigits || t.toUInt() > max)
        return failed(QStringLiteral("Die %1 darf höchstens %2 sein.").arg(what).arg(max));
    return { t, QString() };
}

const QString kFs20 = QStringLiteral("FS20-Adresse");
const QString kHouseCode = QStringLiteral("FS20-Hauscode");
const QString kFht = QStringLiteral("FHT-Adresse");
const QString kHms = QStringLiteral("HMS-Adresse");
const QString kSensor = QStringLiteral("Sensoradresse");

} // namespace

AddressResult Fs20ToHex(const QString &shown)
{
    return fs20ToHex(shown, 12, kFs20);
}

AddressResult HexToFs20(const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    const AddressResult h = hexValue(stored, 6, kFs20);
    if (!h.ok())
        return h;
    const QString d = base4Digits(h.text.toUInt(nullptr, 16), 12);
    // Example: "1b1b1b" gives 0x1B1B1B, then "123412341234", then "1234 1234 - 1234".
    return { d.left(4) + u' ' + d.mid(4, 4) + QStringLiteral(" - ") + d.mid(8), QString() };
}

AddressResult Fs20HouseCodeToHex(const QString &shown)
{
    return fs20ToHex(shown, 8, kHouseCode);
}

AddressResult HexToFs20HouseCode(const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    const AddressResult h = hexValue(stored, 4, kHouseCode);
    if (!h.ok())
        return h;
    const QString d = base4Digits(h.text.toUInt(nullptr, 16), 8);
    // Example: "1B1B" gives "12341234", which becomes "1234 1234".
    return { d.left(4) + u' ' + d.mid(4), QString() };
}

AddressResult FhtToHex(const QString &shown)
{
    const QString t = shown.trimmed();
    if (t.isEmpty())
        return {};
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return failed(
                QStringLiteral("Ungültiges Zeichen \"%1\" in der %2: erlaubt sind nur Ziffern.")
                    .arg(c)
                    .arg(kFht));
    if (t.size() != 4)
        return failed(QStringLiteral("Die %1 muss aus 4 Ziffern bestehen (zwei Codes zu je zwei "
                                     "Ziffern).")
                          .arg(kFht));
    // Each two-digit decimal code becomes one hex byte: "1234" gives 12 = 0x0C and 34 = 0x22, so
    // "0C22".
    return { QStringLiteral("%1%2")
                 .arg(t.left(2).toUInt(), 2, 16, QChar(u'0'))
                 .arg(t.mid(2).toUInt(), 2, 16, QChar(u'0'))
                 .toUpper(),
        QString() };
}

AddressResult HexToFht(const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return {};
    const AddressResult h = hexValue(stored, 4, kFht);
    if (!h.ok())
        return h;
    // The reverse of FhtToHex: "0C22" gives 12 and 34, so "1234". "FF00" fails below because 255
    // exceeds 99.
    const uint first = h.text.left(2).toUInt(nullptr, 16);
    const uint second = h.text.mid(2).toUInt(nullptr, 16);
    // A code above 99 has no two-digit decimal form.
    if (first > 99 || second > 99)
        return failed(QStringLiteral("Die %1 %2 enthält einen Code über 99.").arg(kFht, h.text));
    return { QStringLiteral("%1%2").arg(first, 2, 10, QChar(u'0')).arg(second, 2, 10, QChar(u'0')),
        QString() };
}

AddressResult HmsHexToDecimal(const QString &reported)
{
    const QString t = reported.trimmed();
    if (t.isEmpty())
        return {};
    // The length cap comes first. hexValue then gets the input's own length, so it only checks
    // characters: "1A" gives "26".
    if (t.size() > 4)
        return failed(
            QStringLiteral("Die %1 darf höchstens 4 hexadezimale Ziffern haben.").arg(kHms));
    const AddressResult h = hexValue(t, t.size(), kHms);
    if (!h.ok())
        return h;
    return { QString::number(h.text.toUInt(nullptr, 16)), QString() };
}

AddressResult HmsDecimalToHex(const QString &number)
{
    if (number.trimmed().isEmpty())
        return {};
    // Example: "65535" gives "FFFF" and "42" gives "002A". "70000" fails because it exceeds
    // 0xFFFF.
    const AddressResult d = decimalNumber(number, 5, 0xFFFF, kHms);
    if (!d.ok())
        return d;
    return { QString::number(d.text.toUInt(), 16).toUpper().rightJustified(4, u'0'), QString() };
}

AddressResult SensorNumberToHex(const QString &number)
{
    if (number.trimmed().isEmpty())
        return {};
    const AddressResult d = decimalNumber(number, 3, 0xFF, kSensor);
    if (!d.ok())
        return d;
    // Example: "255" gives "FF" and "7" gives "07".
    return { QString::number(d.text.toUInt(), 16).toUpper().rightJustified(2, u'0'), QString() };
}

AddressResult HexToSensorNumber(const QString &stored)
{
    const QString t = stored.trimmed();
    if (t.isEmpty())
        return {};
    // Example: "FF" gives "255" and "0A" gives "10". Three or more digits fail.
    if (t.size() > 2)
        return failed(
            QStringLiteral("Die %1 darf höchstens 2 hexadezimale Ziffern haben.").arg(kSensor));
    const AddressResult h = hexValue(t, t.size(), kSensor);
    if (!h.ok())
        return h;
    return { QString::number(h.text.toUInt(nullptr, 16)), QString() };
}

int WeatherSensorType(int modId)
{
    // Maps each module id to the digit written after "WS". Any other id gives -1, which
    // WeatherSensorAddress rejects.
    switch (modId) {
    case 2910:
        return 7;
    case 2920:
        return 1;
    case 2930:
        return 0;
    default:
        return -1;
    }
}

AddressResult WeatherSensorAddress(int modId, int address)
{
    const int type = WeatherSensorType(modId);
    if (type < 0)
        return failed(QStringLiteral("Das Modul %1 ist kein Wettersensor.").arg(modId));
    if (address < 1 || address > 8)
        return failed(QStringLiteral("Die Adresse eines Wettersensors muss zwischen 1 und 8 "
                                     "liegen."));
    // Example: module 2910 with address 1 gives "WS71".
    return { QStringLiteral("WS%1%2").arg(type).arg(address), QString() };
}

int WeatherSensorNumber(const QString &stored)
{
    const QString t = stored.trimmed();
    // The prefix is case-insensitive and the text must be exactly four characters. "ws71" gives 1,
    // while "WS79" and "WSX1" give 0.
    if (t.size() != 4 || !t.startsWith(QLatin1String("WS"), Qt::CaseInsensitive))
        return 0;
    const int n = t.at(3).digitValue();
    return t.at(2).isDigit() && n >= 1 && n <= 8 ? n : 0;
}
