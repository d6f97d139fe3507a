// Project files as installations have them on disk, loaded and saved again: the decoded
// result must match the reviewed golden file line for line; the readable dump of what was
// loaded must match its golden file too. DOMOVIA_UPDATE_GOLDEN=1 writes the golden files
// anew (review the diff before committing it).

#include "core/files/project_dump.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "golden.h"
#include "house_project.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestGoldenFiles : public QObject
{
    Q_OBJECT

    // Lines that change with every save: header characters, time stamp, checksum.
    static QStringList stable(const QStringList &lines)
    {
        QStringList out;
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].startsWith(QLatin1String("VER="))
                && !lines[i].startsWith(QLatin1String("@CS=")))
                out.append(lines[i]);
        return out;
    }

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void loadAndSave_data()
    {
        QTest::addColumn<QString>("input");
        const QStringList files = testsupport::fixtureDir().entryList({ QStringLiteral("*.SPG") });
        for (const QString &f : files)
            QTest::newRow(qPrintable(f)) << f;
    }
    void dump_data() { loadAndSave_data(); }
    void dump()
    {
        QFETCH(QString, input);
        const QDir fixtures = testsupport::fixtureDir();
        ScriptedPrompter prompter;
        Project p;
        p.setPrompter(&prompter);
        QVERIFY(ReadProject(p, fixtures.filePath(input)));
        QVERIFY(golden::matches(
            DumpProject(p), fixtures.filePath(input.chopped(4) + QStringLiteral("-dump.txt"))));
    }

    // The compiler tests' house with every statement form, saved and loaded as a user would.
    void houseDump()
    {
        ScriptedPrompter prompter;
        Project house;
        house.setPrompter(&prompter);
        house::build(house);
        house::addEveryFormMacro(house);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Haus.SPG"));
        QVERIFY(WriteProject(house, file, WriteMode::Direct));
        Project loaded;
        loaded.setPrompter(&prompter);
        QVERIFY(ReadProject(loaded, file));
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));
        QVERIFY(golden::matches(DumpProject(loaded),
            testsupport::fixtureDir().filePath(QStringLiteral("house-dump.txt"))));
    }

    void loadAndSave()
    {
        QFETCH(QString, input);
        const QDir fixtures = testsupport::fixtureDir();
        ScriptedPrompter prompter;
        Project p;
        p.setPrompter(&prompter);
        QVERIFY(ReadProject(p, fixtures.filePath(input)));
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));
        QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("neu.SPG"));
        QVERIFY(WriteProject(p, saved, WriteMode::Direct));
        const QStringList actual = stable(testsupport::decodedLines(saved));

        const QString goldenPath
            = fixtures.filePath(input.chopped(4) + QStringLiteral("-result.txt"));
        if (qEnvironmentVariableIsSet("DOMOVIA_UPDATE_GOLDEN")) {
            QFile out(goldenPath);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(actual.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
        QFile golden(goldenPath);
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(goldenPath));
        QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
        if (!expected.isEmpty() && expected.last().isEmpty())
            expected.removeLast();
        for (qsizetype i = 0; i < qMin(actual.size(), expected.size()); ++i)
            QCOMPARE(actual[i], expected[i]);
        QCOMPARE(actual.size(), expected.size());
    }
};

QTEST_GUILESS_MAIN(TestGoldenFiles)
#include "test_golden_files.moc"
