// Compiler golden pairs: every fixtures/NAME.SPG (a plain project file, as the workstation
// hands it to DYCompile) is compiled as the work file; the listing must equal NAME.LST and
// the code file NAME.CEX byte for byte, or be missing when NAME.CEX is. The goldens are
// Windows-1252 with CR LF, as the compiler writes them. DOMOVIA_UPDATE_GOLDEN=1 writes them
// anew: review the diff before committing it. The inputs are the test house of
// house_project.h with every statement form (haus_alle_formen) and with faults of every
// place (haus_fehler), written by the project writer and decoded, and a generated house with
// modules and devices (domovia-cli generate --objects 40 --seed 7, decoded).

#include "core/files/ansi_codec.h"
#include "core/language/compiler_run.h"
#include "test_support.h"

#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first line where two texts part, for a readable failure.
QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    const QStringList a = ansi::decode(actual).split(QStringLiteral("\r\n"));
    const QStringList e = ansi::decode(expected).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
        if (a.value(i) != e.value(i))
            return QStringLiteral("line %1:\n  actual:   %2\n  expected: %3")
                .arg(i + 1)
                .arg(a.value(i), e.value(i));
    }
    return QStringLiteral("same lines, different bytes (line ends?)");
}

} // namespace

class TestCompilerGolden : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void golden_data()
    {
        QTest::addColumn<QString>("base");
        const QDir fixtures = testsupport::fixtureDir();
        const QStringList inputs = fixtures.entryList({ QStringLiteral("*.SPG") }, QDir::Files);
        QVERIFY(!inputs.isEmpty());
        for (const QString &input : inputs) {
            const QString base = fixtures.filePath(QFileInfo(input).completeBaseName());
            QTest::newRow(qPrintable(input)) << base;
        }
    }
    void golden()
    {
        QFETCH(QString, base);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString workFile = dir.filePath(QStringLiteral("Act_File.$$$"));
        QVERIFY(QFile::copy(base + QStringLiteral(".SPG"), workFile));

        const CompileRunResult run = RunCompiler(workFile);
        QVERIFY2(run.written, qPrintable(run.error));
        const QByteArray listing = readAll(run.listingFile);
        const bool hasCode = QFile::exists(run.codeFile);
        QCOMPARE(hasCode, run.success);
        const QByteArray code = hasCode ? readAll(run.codeFile) : QByteArray();

        const QString listingGolden = base + QStringLiteral(".LST");
        const QString codeGolden = base + QStringLiteral(".CEX");
        if (qEnvironmentVariableIsSet("DOMOVIA_UPDATE_GOLDEN")) {
            QFile out(listingGolden);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(listing);
            QFile::remove(codeGolden);
            if (hasCode) {
                QFile outCode(codeGolden);
                QVERIFY(outCode.open(QIODevice::WriteOnly));
                outCode.write(code);
            }
        }

        QVERIFY2(QFile::exists(listingGolden), qPrintable(listingGolden));
        const QByteArray expectedListing = readAll(listingGolden);
        QVERIFY2(listing == expectedListing, qPrintable(firstDifference(listing, expectedListing)));
        QCOMPARE(hasCode, QFile::exists(codeGolden));
        if (hasCode) {
            const QByteArray expectedCode = readAll(codeGolden);
            QVERIFY2(code == expectedCode, qPrintable(firstDifference(code, expectedCode)));
        }
    }
};

QTEST_GUILESS_MAIN(TestCompilerGolden)
#include "test_compiler_golden.moc"
