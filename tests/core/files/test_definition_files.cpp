/*
 * Tests the readers of coded definition files: module catalogue files, device files and the row
 * coding itself. Each slot writes files into a QTemporaryDir and runs a reader with a
 * ScriptedPrompter, which records every message the reader shows. The slot then compares those
 * texts with the catalogue or row the reader returned. initTestCase pins the German locale once,
 * before the other slots run.
 */
#include "core/files/definition_files.h"
#include "core/model/module_catalogue.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QVERIFY returns from this helper only, so a failed open records the failure and skips the write,
// but the calling slot keeps running.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Rows are coded here in the form the readers expect; writeFile alone is used where a test needs
// bytes that are deliberately not coded.
void writeDefinitions(const QString &path, const QStringList &rows)
{
    writeFile(path, EncodeDefinitionFile(rows));
}

} // namespace

class TestDefinitionFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // Comment rows are not counted and numbering starts at 0 with the first data row. So the blank
    // row is 2, the X row is 3, [a,b] is 4 and the short row is 5.
    void moduleRowsAndTheirErrors()
    {
        QTemporaryDir dir;
        writeDefinitions(dir.filePath(QStringLiteral("MOD2000.VLM")),
            {
                QStringLiteral("// FS20 Aktoren"),
                QStringLiteral(
                    "2000;2010;FS20 ST;1;Steckdose;Funk-Schaltsteckdose;Aktoren;1;FS20ST;"),
                QStringLiteral("2000;2020;FS20 S4;4;Taster;Funk-Wandsender 4 "
                               "Kanal;Sender;2;FS20S4;[4,_A#oben,_B#unten,_C,_D];Rest"),
                QStringLiteral("// ein Kommentar zählt nicht mit"),
                QStringLiteral("   "), // row 2, blank
                QStringLiteral(
                    "2000;zwei;FS20 X;eins;X;Fehlerhaft;Aktoren;1;X;[1];"), // row 3: two bad
                                                                            // integers
                QStringLiteral(
                    "2000;2030;FS20 Y;1;Y;Liste kaputt;Aktoren;1;Y;[a,b];"), // row 4: not added
                QStringLiteral("2000;2040;FS20 Z;1;Z"), // row 5: too few fields
                QStringLiteral("2000;2050;FS20 EINS;1;E;Ein Kanal;Aktoren;3;E;[1];"),
            });
        ScriptedPrompter prompter;
        ModuleCatalogue catalogue;
        ReadModuleFile(catalogue, dir.path(), QStringLiteral("MOD2000.VLM"), prompter);
        // Each bad integer in row 3 gives its own message, quoting the row from the field after
        // the bad one onward. The bad list quotes the list with what follows it. The short row
        // quotes its last field. The blank row gives no message.
        QCOMPARE(prompter.texts(),
            (QStringList {
                QStringLiteral("Error in FS20 X;eins;X;Fehlerhaft;Aktoren;1;X;[1]; Row 3"),
                QStringLiteral("Error in X;Fehlerhaft;Aktoren;1;X;[1]; Row 3"),
                QStringLiteral("Error in line 4:[a,b];"),
                QStringLiteral("Error in line 5:Z"),
            }));
        // Four records: ST, S4, the X row kept with its bad fields left at zero, and EINS; the
        // [a,b] row and the five-field row are dropped.
        QCOMPARE(catalogue.count(), 4);

        const TModuleRec &st = catalogue.at(0);
        QCOMPARE(st.Idx1, qint16(0));
        QCOMPARE(st.SysID, qint16(2000));
        QCOMPARE(st.ModID, 2010u);
        QCOMPARE(st.ModulTyp, QStringLiteral("FS20 ST"));
        QCOMPARE(st.CntDev, qint16(1));
        QCOMPARE(st.ModulName, QStringLiteral("Steckdose"));
        QCOMPARE(st.ModulBez, QStringLiteral("Funk-Schaltsteckdose"));
        QCOMPARE(st.SelGroup, QStringLiteral("Aktoren"));
        QCOMPARE(st.EditPgm, qint16(1));
        QCOMPARE(st.ResName, QStringLiteral("FS20ST"));
        QCOMPARE(st.SpezDevCnt, qint16(0)); // no bracketed list
        QCOMPARE(st.ExtDevInfo, QString());

        const TModuleRec &s4 = catalogue.at(1);
        QCOMPARE(s4.SpezDevCnt, qint16(4));
        // The first list element becomes the count (4); the remaining elements are joined with
        // ';'. The trailing "Rest" field does not reach ExtDevInfo.
        QCOMPARE(s4.ExtDevInfo, QStringLiteral("_A#oben;_B#unten;_C;_D"));

        const TModuleRec &bad = catalogue.at(2); // kept, with the bad fields unset
        QCOMPARE(bad.ModID, 0u);
        QCOMPARE(bad.CntDev, qint16(0));
        QCOMPARE(bad.ModulBez, QStringLiteral("Fehlerhaft"));
        QCOMPARE(bad.SpezDevCnt, qint16(1));

        QCOMPARE(catalogue.at(3).SpezDevCnt, qint16(1)); // a single element: count only
        QCOMPARE(catalogue.at(3).ExtDevInfo, QString());
        // Idx1 follows the position in the catalogue (3), not the row number in the file (6),
        // since rejected rows leave no gap.
        QCOMPARE(catalogue.at(3).Idx1, qint16(3));
        QCOMPARE(catalogue.find(QStringLiteral("FS20 S4")), &catalogue.at(1));
        // Lookup by type code is case-sensitive.
        QCOMPARE(catalogue.find(QStringLiteral("fs20 s4")), nullptr); // type codes are exact
    }

    // The families string lists hardware families separated by semicolons. Each family selects one
    // MODxxxx.VLM file, and the list order in the string does not decide the order of the results.
    void familiesChooseFilesAndTheirOrder_data()
    {
        QTest::addColumn<QString>("families");
        QTest::addColumn<bool>("withExtension");
        QTest::addColumn<QList<uint>>("modIds");

        // FHZ is listed first, yet the MOD6000 record (6010) comes before the MOD2000 one (2010).
        QTest::newRow("both") << QStringLiteral("FHZ;HM;") << false << QList<uint> { 6010, 2010 };
        QTest::newRow("HomeMatic with extension")
            << QStringLiteral("FHZ;HM;") << true << QList<uint> { 6010, 2010, 6900 };
        // MODEXT.VLM is read only with HM among the families, and then after the other files (6900
        // last).
        QTest::newRow("FHZ only, extension ignored")
            << QStringLiteral("FHZ;") << true << QList<uint> { 2010 };
        // With all three families the order is MOD6000, MOD2000, then MOD11000, whatever order the
        // string uses.
        QTest::newRow("all three")
            << QStringLiteral("HM;FHZ;ELDAT;") << false << QList<uint> { 6010, 2010, 11001 };
    }

    void familiesChooseFilesAndTheirOrder()
    {
        QFETCH(QString, families);
        QFETCH(bool, withExtension);
        QFETCH(QList<uint>, modIds);

        QTemporaryDir dir;
        writeDefinitions(dir.filePath(QStringLiteral("MOD2000.VLM")),
            { QStringLiteral("2000;2010;FS20 ST;1;S;Steckdose;A;1;R;") });
        writeDefinitions(dir.filePath(QStringLiteral("MOD6000.VLM")),
            { QStringLiteral("6000;6010;HM-LC-Sw1-FM;1;S;Schaltaktor;A;20;R;") });
        writeDefinitions(dir.filePath(QStringLiteral("MOD11000.VLM")),
            { QStringLiteral("11000;11001;ELDAT RT;1;E;Empfänger;A;0;R;") });
        if (withExtension)
            writeDefinitions(dir.filePath(QStringLiteral("MODEXT.VLM")),
                { QStringLiteral("6000;6900;HM-EXT;1;X;Erweiterung;A;20;R;") });
        ScriptedPrompter prompter;
        ModuleCatalogue catalogue;
        ReadCatalogueFiles(catalogue, dir.path(), families, prompter);
        // QVERIFY2 prints the collected messages, so an unexpected one shows in the failure.
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
        QList<uint> got;
        for (const TModuleRec &r : catalogue)
            got.append(r.ModID);
        QCOMPARE(got, modIds);
        // Idx1 runs 0..n-1 across all files read, not per file.
        for (qsizetype i = 0; i < catalogue.count(); ++i)
            QCOMPARE(catalogue.at(i).Idx1, qint16(i));
    }

    // A module file whose first line is not the expected header is rejected as a whole. So is a
    // device file whose header is too short.
    void brokenOrMissingFiles()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("MOD2000.VLM")), "VLM317 kaputt\r\nxyz\r\n");
        writeFile(dir.filePath(QStringLiteral("DEV2000.VLM")), "@VLM31\r\n");
        ScriptedPrompter prompter;
        ModuleCatalogue catalogue;
        ReadModuleFile(catalogue, dir.path(), QStringLiteral("MOD2000.VLM"), prompter);
        ReadModuleFile(catalogue, dir.path(), QStringLiteral("MOD6000.VLM"), prompter);
        QCOMPARE(FindDeviceRow(
                     dir.path(), QStringLiteral("DEV2000.VLM"), QStringLiteral("2010"), prompter),
            QString());
        QCOMPARE(FindDeviceRow(
                     dir.path(), QStringLiteral("DEV6000.VLM"), QStringLiteral("6010"), prompter),
            QString());
        // A missing module file is reported by its bare name, while a missing device file is
        // reported by its full path in native separators.
        QCOMPARE(prompter.texts(),
            (QStringList {
                QStringLiteral("Invalid VLM-Module-File, Row 1:VLM317 kaputt"),
                QStringLiteral("Datei MOD6000.VLM nicht gefunden"),
                QStringLiteral("Invalid VLM-Device-File, Row 1:@VLM31"),
                QStringLiteral("Datei %1 nicht gefunden")
                    .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("DEV6000.VLM")))),
            }));
        QCOMPARE(catalogue.count(), 0);
    }

    // FindDeviceRow compares the first field of each row exactly with the given key and returns
    // the whole row text.
    void deviceRowsAreFoundByTheirFirstField()
    {
        QTemporaryDir dir;
        writeDefinitions(dir.filePath(QStringLiteral("DEV2000.VLM")),
            {
                QStringLiteral("// Kennung;Varianten;..."),
                QStringLiteral("20100;ALL;U;1;0;;1;0;0;0;1;;0;0;;0"),
                QStringLiteral("2010;ALL;U;1;0;;1;0;0;0;1;STATE;0;0;;0"),
                QStringLiteral("2010;ALL;zweite Zeile"),
                QStringLiteral("2020"),
            });
        ScriptedPrompter prompter;
        // "20100" does not match 2010 although it starts with it. Of the two rows keyed 2010, the
        // first one is returned.
        QCOMPARE(FindDeviceRow(
                     dir.path(), QStringLiteral("DEV2000.VLM"), QStringLiteral("2010"), prompter),
            QStringLiteral("2010;ALL;U;1;0;;1;0;0;0;1;STATE;0;0;;0"));
        // A row holding only its key still matches and is returned as it stands.
        QCOMPARE(FindDeviceRow(
                     dir.path(), QStringLiteral("DEV2000.VLM"), QStringLiteral("2020"), prompter),
            QStringLiteral("2020"));
        // A key that is only a prefix of a row's key ("201") finds nothing. The result is an empty
        // string with no message, unlike a missing file.
        QCOMPARE(FindDeviceRow(
                     dir.path(), QStringLiteral("DEV2000.VLM"), QStringLiteral("201"), prompter),
            QString());
        QVERIFY(prompter.texts().isEmpty());
    }

    void codedRowsComeBackUnchanged()
    {
        QTemporaryDir dir;
        // Characters whose coded form would be a control character stay as they are.
        const QStringList rows {
            QStringLiteral("6000;6010;Schaltaktor äöüß;1;!\"#$%&'()*+,-./0123456789:<=>?@;"),
            QStringLiteral("// Kommentar"), QString(), QStringLiteral("x")
        };
        const QString path = dir.filePath(QStringLiteral("X.VLM"));
        writeDefinitions(path, rows);
        QStringList back;
        QString header, error;
        QVERIFY(ReadDefinitionRows(path, back, header, error));
        QVERIFY(header.startsWith(QStringLiteral("@VLM317")));
        // ReadDefinitionRows hands back every row, including comment rows and empty rows, in the
        // original order and unchanged.
        QCOMPARE(back, rows);
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The plain text must not appear in the raw bytes, which shows the rows were actually
        // coded and not stored as written.
        QVERIFY(!raw.readAll().contains("Schaltaktor"));
    }
};

QTEST_GUILESS_MAIN(TestDefinitionFiles)
#include "test_definition_files.moc"
