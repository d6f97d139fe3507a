#pragma once
// Field rules shared by every `;`-separated value of the system: a `;` inside a pair of
// double quotes does not separate (each quote character toggles quoting).

#include <QString>
#include <QStringList>

namespace fields {

/// The n-th field (1-based) of value; empty when value has fewer fields.
QString field(QStringView value, int n);

/// Where the n-th field (1-based) of value stands; false when value has fewer fields.
bool locate(QStringView value, int n, qsizetype &start, qsizetype &length);

/// All fields of value; a closing `;` does not open a further empty field.
QStringList split(QStringView value);

/// Number of fields of value, counted as split() counts them.
int count(QStringView value);

/// Keyed field: the text after ";" + key up to the next `;`, searched in ";" + value.
/// key includes its separator, for example "UF=" or "1Z:". Null string when absent.
QString keyed(QStringView value, QStringView key);

} // namespace fields
