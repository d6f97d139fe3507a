#pragma once
// Shared set-up of the tests: German locale, temporary folders, decoded file contents.

#include "persistence/line_coding.h"

#include <QLocale>
#include <QStringList>
#include <QTest>

namespace testsupport {

inline void pinGermanLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

/// Decoded lines of a file this system wrote (header line as it stands).
inline QStringList decodedLines(const QString &path)
{
    QStringList lines;
    QString error;
    if (!linecoding::readDecodedLines(path, lines, error))
        qWarning("cannot read %s: %s", qPrintable(path), qPrintable(error));
    return lines;
}

} // namespace testsupport
