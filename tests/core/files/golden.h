#pragma once
// Golden files: text a test produces, compared line for line with a reviewed file beside the
// test. DOMOVIA_UPDATE_GOLDEN=1 writes the golden file anew; review its diff before
// committing it.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

namespace golden {

/// Compares actual (lines joined by '\n', ending with one) with the golden file at path.
/// Fails the calling test at the first differing line, naming it.
inline bool matches(const QString &actual, const QString &path)
{
    if (qEnvironmentVariableIsSet("DOMOVIA_UPDATE_GOLDEN")) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(actual.toUtf8()) < 0) {
            QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
            return false;
        }
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable(QStringLiteral("no golden file ") + path), __FILE__, __LINE__);
        return false;
    }
    const QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i) {
        if (got[i] != expected[i]) {
            QTest::qFail(qPrintable(QStringLiteral("%1 line %2:\n   got: %3\n  want: %4")
                                        .arg(path)
                                        .arg(i + 1)
                                        .arg(got[i], expected[i])),
                __FILE__, __LINE__);
            return false;
        }
    }
    if (got.size() != expected.size()) {
        QTest::qFail(qPrintable(QStringLiteral("%1: %2 lines, golden file has %3")
                                    .arg(path)
                                    .arg(got.size())
                                    .arg(expected.size())),
            __FILE__, __LINE__);
        return false;
    }
    return true;
}

} // namespace golden
