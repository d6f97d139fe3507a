/*
 * Splits semicolon-separated text into fields, where a ';' between double quotes belongs to the
 * field and the quote characters stay in the returned text. field picks one field by its 1-based
 * number, split returns every field, count counts them, and keyed returns the text that follows a
 * key up to the next ';'.
 */
#include "model/fields.h"

namespace fields {

QString field(QStringView value, int n)
{
    // Field numbers start at 1, so zero or a negative number gives a null string.
    if (n < 1)
        return {};
    int current = 1;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(';') && !quoted) {
            // Example: field("a;\"b;c\";d", 2) skips the quoted ';' and returns "\"b;c\"" with its
            // quotes.
            if (current == n)
                return value.mid(start, i - start).toString();
            ++current;
            start = i + 1;
        }
    }
    // The last field has no closing ';', so it is cut from the last start to the end; field("a;b",
    // 2) gives "b".
    if (current == n)
        return value.mid(start).toString();
    return {};
}

QStringList split(QStringView value)
{
    QStringList out;
    out.reserve(8);
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(';') && !quoted) {
            out.append(value.mid(start, i - start).toString());
            start = i + 1;
        }
    }
    // A trailing ';' adds no empty last field: "a;b;" splits into two fields, so count gives 2,
    // and empty input gives an empty list.
    if (start < value.size())
        out.append(value.mid(start).toString());
    return out;
}

int count(QStringView value)
{
    return int(split(value).size());
}

QString keyed(QStringView value, QStringView key)
{
    // Putting ';' in front of both lets the key match at the very start and otherwise only right
    // after a ';'. Example: keyed("A1;B2", "B") finds ";B" and returns "2". The key only has to
    // begin a field, and quotes are not honoured here.
    const QString hay = QLatin1Char(';') + value.toString();
    const QString needle = QLatin1Char(';') + key.toString();
    const qsizetype pos = hay.indexOf(needle);
    if (pos < 0)
        return {};
    const qsizetype from = pos + needle.size();
    const qsizetype end = hay.indexOf(QLatin1Char(';'), from);
    const QString result = hay.mid(from, end < 0 ? -1 : end - from);
    // A found key always gives a non-null string, even with nothing after it, so callers can tell
    // it from the null string returned for a missing key.
    return result.isNull() ? QString(QLatin1String("")) : result;
}

} // namespace fields
