#pragma once
// Windows-1252, the code page of every file the system reads or writes. Qt 6 has no codec
// for it, so this one is ours. Characters outside the code page become '?'.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ansi {

QByteArray encode(QStringView text);
QString decode(QByteArrayView bytes);
/// Decodes into out, reusing its buffer: for readers that convert line after line.
void decodeInto(QByteArrayView bytes, QString &out);

} // namespace ansi
