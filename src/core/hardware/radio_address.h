#pragma once
// Radio address notations: the FS20 digit form the user reads off a device and its stored
// hexadecimal form, the FHT codes, HMS and other FHZ sensor numbers, and the weather-sensor
// addresses. Widget-free; the address fields and the device dialogs convert through here.
//
// Every conversion returns the converted text or, for input it cannot read, an empty text
// and a German message for the user. The empty address converts to the empty address.

#include <QString>

struct AddressResult
{
    QString text;
    QString error; ///< empty on success

    bool ok() const { return error.isEmpty(); }
};

/// "1234 1234 - 1234" (12 digits 1 to 4; blanks and "-" are separators) to "1B1B1B".
AddressResult Fs20ToHex(const QString &shown);
/// "1B1B1B" (6 hexadecimal digits, any case) to "1234 1234 - 1234".
AddressResult HexToFs20(const QString &stored);
/// FS20 house code "1234 1234" (8 digits 1 to 4) to its 4 hexadecimal digits, and back.
AddressResult Fs20HouseCodeToHex(const QString &shown);
AddressResult HexToFs20HouseCode(const QString &stored);

/// FHT codes "1234" (two decimal codes of two digits) to "0C22", and back.
AddressResult FhtToHex(const QString &shown);
AddressResult HexToFht(const QString &stored);

/// An HMS sensor's reported hexadecimal address (1 to 4 digits) to the decimal number stored
/// for it, and back (the number 0 to 65535 to 4 hexadecimal digits).
AddressResult HmsHexToDecimal(const QString &reported);
AddressResult HmsDecimalToHex(const QString &number);

/// The number of another FHZ sensor (0 to 255) to the 2 hexadecimal digits stored for it,
/// and back.
AddressResult SensorNumberToHex(const QString &number);
AddressResult HexToSensorNumber(const QString &stored);

/// Type digit of a weather sensor module, -1 for a module that is none.
int WeatherSensorType(int modId);
/// "WS" + type digit + address (1 to 8) for the weather sensor module modId ("WS71").
AddressResult WeatherSensorAddress(int modId, int address);
/// The address 1 to 8 of a stored weather-sensor address, 0 when it is none.
int WeatherSensorNumber(const QString &stored);
