/*
 * Splits ';'-separated values into fields, where each double quote toggles whether ';' separates.
 * One scanner drives every positional function through a callback: locate stops at the n-th field,
 * field copies it, split collects them all and count only counts them. keyed searches by a key
 * text and ignores the quote rule.
 */
#include "core/model/fields.h"

namespace fields {

namespace {

// The one scanner of the field rule: calls onField(start, length) for each field until it
// returns false. A closing `;` opens no further field.
template <typename F> void scan(QStringView value, F onField)
{
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(';') && !quoted) {
            // Returning false ends the scan at once, so locate reads no further than the field it
            // wants.
            if (!onField(start, i - start))
                return;
            start = i + 1;
        }
    }
    // A closing ';' leaves nothing after it, so no extra field appears. "a;b;" gives 2 fields,
    // "a;;b" gives 3 with an empty middle one, and "" gives 0.
    if (start < value.size())
        onField(start, value.size() - start);
}

} // namespace

bool locate(QStringView value, int n, qsizetype &start, qsizetype &length)
{
    int current = 0;
    bool found = false;
    scan(value, [&](qsizetype s, qsizetype len) {
        // Any n below 1 never equals the count, so found stays false.
        if (++current != n)
            return true;
        start = s;
        length = len;
        found = true;
        return false;
    });
    return found;
}

QString field(QStringView value, int n)
{
    qsizetype start = 0;
    qsizetype length = 0;
    if (!locate(value, n, start, length))
        return {};
    return value.mid(start, length).toString();
}

QStringList split(QStringView value)
{
    QStringList out;
    out.reserve(8);
    scan(value, [&](qsizetype s, qsizetype len) {
        out.append(value.mid(s, len).toString());
        return true;
    });
    return out;
}

int count(QStringView value)
{
    int n = 0;
    scan(value, [&](qsizetype, qsizetype) { return ++n, true; });
    return n;
}

QString keyed(QStringView value, QStringView key)
{
    // The leading ';' on both texts lets the key match at the start of value as well as after any
    // separator. With value "UF=5;1Z:7" and key "1Z:", hay is ";UF=5;1Z:7", the needle is found,
    // end is -1, and the result is "7".
    const QString hay = QLatin1Char(';') + value.toString();
    const QString needle = QLatin1Char(';') + key.toString();
    const qsizetype pos = hay.indexOf(needle);
    if (pos < 0)
        return {};
    const qsizetype from = pos + needle.size();
    const qsizetype end = hay.indexOf(QLatin1Char(';'), from);
    const QString result = hay.mid(from, end < 0 ? -1 : end - from);
    // A key standing at the end with nothing after it gives an empty but non-null string, so a
    // present empty field differs from an absent key, which returns null.
    return result.isNull() ? QString(QLatin1String("")) : result;
}

} // namespace fields
