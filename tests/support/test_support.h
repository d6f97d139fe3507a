#pragma once
// Shared set-up of the tests: German locale, temporary folders, decoded file contents.

#include "core/files/line_coding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace testsupport {

/// The fixtures folder beside the calling test's source file. A function rather than a
/// definition per test, so that every test compiles with the same flags and shares one
/// precompiled header.
inline QDir fixtureDir(const char *callerFile = __builtin_FILE())
{
    return QDir(
        QFileInfo(QString::fromUtf8(callerFile)).absolutePath() + QStringLiteral("/fixtures"));
}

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

/// Saves the window as a PNG beside the build's other screenshots for review; false when it
/// cannot be saved or shows a single colour (a blank window).
inline bool screenshot(QWidget &w, const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    if (!QDir().mkpath(dir))
        return false;
    const QImage image = w.grab().toImage();
    if (image.isNull() || !image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")))
        return false;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 2; ++y)
        for (int x = 0; x < image.width() && colours.size() < 2; ++x)
            colours.insert(image.pixel(x, y));
    return colours.size() > 1;
}

} // namespace testsupport
