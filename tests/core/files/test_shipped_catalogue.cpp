// The definition files the build lays beside the programs: they decode to their sources,
// read without a message, and give every channel of every module a well-formed record.

#include "core/files/definition_files.h"
#include "core/model/kind_tables.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The plain-text sources of the coded catalogue files sit in the source tree. The preprocessor
// pastes DOMOVIA_SOURCE_DIR in front of the path as a string literal.
const QString kSources = QStringLiteral(DOMOVIA_SOURCE_DIR "/data/catalogue");

// Reads a source text the way the comparison expects its rows: trailing white space is cut from
// each line, and empty lines and lines starting with '#' are dropped. A file that cannot be opened
// gives an empty list.
QStringList sourceRows(const QString &name)
{
    QFile f(QDir(kSources).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList rows;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        QString row = line;
        // Also removes the '\r' of CRLF line ends, so "A;B \r" becomes "A;B" and compares equal to
        // the decoded row.
        while (!row.isEmpty() && row.back().isSpace())
            row.chop(1);
        if (!row.isEmpty() && !row.startsWith(u'#'))
            rows << row;
    }
    return rows;
}

// Selects the modules whose channels are checked: IDs 2000–2999, 6000–6999 and 50100–50500, ends
// included. For example, 2999 and 50500 are checked, while 3000 and 50501 are skipped.
bool getsChannels(quint32 modId)
{
    return (modId >= 2000 && modId <= 2999) || (modId >= 6000 && modId <= 6999)
        || (modId >= 50100 && modId <= 50500);
}

} // namespace

class TestShippedCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // Each coded .VLM file in the program directory must decode to exactly the rows of its .txt
    // source, in the same order and with nothing extra. The header is read but never compared.
    void codedFilesDecodeToTheirSources()
    {
        for (const QString &name :
            { QStringLiteral("MOD2000"), QStringLiteral("MOD6000"), QStringLiteral("MOD11000"),
                QStringLiteral("DEV2000"), QStringLiteral("DEV6000") }) {
            QStringList rows;
            QString header, error;
            QVERIFY2(ReadDefinitionRows(
                         QDir(DOMOVIA_PROGRAM_DIR).filePath(name + QStringLiteral(".VLM")), rows,
                         header, error),
                qPrintable(error));
            const QStringList expected = sourceRows(name + QStringLiteral(".txt"));
            // An empty expectation would let a missing source file pass against an empty decode,
            // so it fails here first.
            QVERIFY(!expected.isEmpty());
            QCOMPARE(rows, expected);
        }
    }

    // Reads the whole catalogue with the same kind list the kind tables were built from, then
    // checks every module and every channel record of the selected modules. It also collects edit
    // programs and device codes for the presence checks at the end.
    void everyChannelHasAWellFormedRecord()
    {
        ScriptedPrompter prompter;
        Project project;
        project.setPrompter(&prompter);
        // The kind tables are needed below to check type codes and kinds, and they use the same
        // "FHZ;HM;ELDAT;" list as the catalogue read.
        project.Kinds.build(QStringLiteral("FHZ;HM;ELDAT;"), &prompter);
        ModuleCatalogue catalogue;
        ReadCatalogueFiles(catalogue, QStringLiteral(DOMOVIA_PROGRAM_DIR),
            QStringLiteral("FHZ;HM;ELDAT;"), prompter);
        // Any text handed to the prompter while reading means a file raised a message; the texts
        // become the failure output.
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
        // A lower bound of 60 modules catches a read that stops early without a message.
        QVERIFY(catalogue.count() >= 60);

        QSet<QString> types;
        QSet<int> editPgms, devCodes;
        // Accepts a bracketed range such as "(-10/40)" or "(0.5/99.5)". Each bound allows an
        // optional minus and at most one decimal point, with no spaces and no plus sign.
        const QRegularExpression range(
            QStringLiteral("^\\((-?\\d+(\\.\\d+)?)/(-?\\d+(\\.\\d+)?)\\)$"));
        for (const TModuleRec &m : catalogue) {
            // Module type names must be unique across the whole catalogue; the offending name is
            // printed.
            QVERIFY2(!types.contains(m.ModulTyp), qPrintable(m.ModulTyp));
            types.insert(m.ModulTyp);
            editPgms.insert(m.EditPgm);
            // When per-device info is present, its ';'-separated parts number exactly CntDev:
            // "a;b;c" needs CntDev 3.
            if (!m.ExtDevInfo.isEmpty())
                QCOMPARE(m.ExtDevInfo.split(u';').size(), int(m.CntDev));
            if (!getsChannels(m.ModID))
                continue;
            // Device rows are found in the file named after the system ID (SysID 6000 gives
            // "DEV6000.VLM") and looked up by the module ID as text.
            const QString file = QStringLiteral("DEV%1.VLM").arg(m.SysID);
            const QString row = FindDeviceRow(
                QStringLiteral(DOMOVIA_PROGRAM_DIR), file, QString::number(m.ModID), prompter);
            QVERIFY2(!row.isEmpty(), qPrintable(m.ModulTyp));
            // Channels run from 1 to CntDev, and ChannelRecord resolves each one to a flat record
            // of its own.
            for (int ch = 1; ch <= m.CntDev; ++ch) {
                const QString rec = ChannelRecord(row, ch);
                const QString where
                    = QStringLiteral("%1 Kanal %2: %3").arg(m.ModulTyp).arg(ch).arg(rec);
                const QStringList f = rec.split(u';');
                // Exactly 16 fields, which keeps the indexes up to 15 used below in range.
                QVERIFY2(f.size() == 16, qPrintable(where));
                QVERIFY2(
                    QStringList({ QStringLiteral("U"), QStringLiteral("N"), QStringLiteral("S") })
                        .contains(f[2]),
                    qPrintable(where));
                QVERIFY2(
                    f[3] == QLatin1String("1") || f[3] == QLatin1String("2"), qPrintable(where));
                bool ok = false;
                // The code in f[7] must parse as an integer; its value is also collected for the
                // device-code check after the loop.
                devCodes.insert(f[7].toInt(&ok));
                QVERIFY2(ok, qPrintable(where));
                // Only N records carry a numeric range in f[5]; every other record must hold "-"
                // there.
                if (f[2] == QLatin1String("N")) {
                    QVERIFY2(range.match(f[5]).hasMatch(), qPrintable(where));
                } else {
                    QVERIFY2(f[5] == QLatin1String("-"), qPrintable(where));
                }
                // A non-empty type code in f[10] must be one the kind tables know.
                if (!f[10].isEmpty())
                    QVERIFY2(!project.Kinds.typeStringOfCode(f[10]).isEmpty(), qPrintable(where));
                if (f[2] == QLatin1String("U")) {
                    // States come from the picture list's kind or from the type code.
                    const QString kind = f[14].section(u'~', 0, 0);
                    QVERIFY2(!kind.isEmpty() || !f[10].isEmpty(), qPrintable(where));
                    if (!kind.isEmpty())
                        QVERIFY2(!project.Kinds.kindTypInfoB(kind).isEmpty(), qPrintable(where));
                }
            }
        }
        // Looking up the device rows must not have raised any message either.
        QVERIFY(prompter.texts().isEmpty());

        // The dialogs and special cases of module creation all have a module to work on.
        for (int pgm : { 2001, 2101, 2150, 2201, 2401, 2701, 2702, 2750, 6001, 6004, 6101, 6150,
                 6170, 6180, 6201, 6301, 6401, 6510, 6511, 6595, 6601, 6650, 6651, 6660, 6801, 6805,
                 6995, 6999 })
            QVERIFY2(editPgms.contains(pgm), qPrintable(QString::number(pgm)));
        // Each of these device codes must occur in f[7] of at least one checked channel.
        for (int code : { 55, 1010, 1200, 1300, 10010, 10020 })
            QVERIFY2(devCodes.contains(code), qPrintable(QString::number(code)));
        // Each of these module IDs must be in the catalogue; the pointer from findByModID is used
        // as a truth value.
        for (quint32 id : { 2750u, 2755u, 2760u, 2761u, 2765u, 2766u, 2910u, 6320u, 6401u, 6418u,
                 6430u, 6510u, 6521u, 6595u, 6651u, 6660u, 6701u, 6801u })
            QVERIFY2(catalogue.findByModID(id), qPrintable(QString::number(id)));
    }

    // Each row gives a device row, a channel number and the record ChannelRecord must return; an
    // empty QString means no record.
    void channelVariants_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("record");

        // A row whose second field is ALL comes back unchanged for any channel, here channel 3.
        QTest::newRow("all") << QStringLiteral("10;ALL;U;1") << 3 << QStringLiteral("10;ALL;U;1");
        // Variants are marked <n>. The chosen variant's comma-separated fields follow the first
        // field, and the second field becomes "x": channel 2 of "10;S;<1>U,1;<2>N,2" gives
        // "10;x;N;2".
        QTest::newRow("by channel")
            << QStringLiteral("10;S;<1>U,1;<2>N,2") << 2 << QStringLiteral("10;x;N;2");
        // Channel 12 must pick <12> and not be caught by the <1> marker.
        QTest::newRow("two digits")
            << QStringLiteral("10;S;<1>U,1;<12>N,2") << 12 << QStringLiteral("10;x;N;2");
        // A channel with no variant of its own gives an empty record.
        QTest::newRow("missing") << QStringLiteral("10;S;<1>U,1") << 2 << QString();
        // With VO and <I>/<O> variants, channel 5 resolves to the <O> variant "U,1".
        QTest::newRow("by direction")
            << QStringLiteral("10;VO;<I>U,2;<O>U,1") << 5 << QStringLiteral("10;x;U;1");
        // With Y and the choice list {IO}, channel 1 resolves to the <I> choice "U,2".
        QTest::newRow("selectable kinds")
            << QStringLiteral("10;Y;<1>X{IO}{<O>&U,1}{<I>&U,2}") << 1 << QStringLiteral("10;x;U;2");
        // When the choice list {I} has no matching <I> choice, the result is empty.
        QTest::newRow("broken kinds") << QStringLiteral("10;Y;<1>X{I}{<O>&U,1}") << 1 << QString();
    }

    void channelVariants()
    {
        QFETCH(QString, row);
        QFETCH(int, channel);
        QFETCH(QString, record);
        QCOMPARE(ChannelRecord(row, channel), record);
    }
};

QTEST_GUILESS_MAIN(TestShippedCatalogue)
#include "test_shipped_catalogue.moc"
