// The dry-run list cut into columns.

#include "core/workflow/simulation_list.h"

#include <QtTest>

class TestSimulationList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a raw dry-run line with its four expected columns in the order time, object,
    // value, reason; a line that fits no shape lands whole in the value column with the other
    // three empty.
    void splitsLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("time table")
            << u"2026-03-06 06:30:00 Lampe = an (Zeittabelle Lampe Zeile 1)"_qs
            << QStringList { u"2026-03-06 06:30:00"_qs, u"Lampe"_qs, u"an"_qs,
                   u"Zeittabelle Lampe Zeile 1"_qs };
        // Brackets inside the reason and spaces in the value stay where they belong.
        QTest::newRow("nested reason")
            << u"2026-03-06 06:40:00 Anzeige = Temp: 20 (warm) (Programm Knopf Zeile 2, Aufrufen(Nacht))"_qs
            << QStringList { u"2026-03-06 06:40:00"_qs, u"Anzeige"_qs, u"Temp: 20 (warm)"_qs,
                   u"Programm Knopf Zeile 2, Aufrufen(Nacht)"_qs };
        // The two blanks between "=" and "(" give an empty value, not a single space.
        QTest::newRow("empty value")
            << u"2026-03-06 07:00:00 Anzeige =  (Eingabe)"_qs
            << QStringList { u"2026-03-06 07:00:00"_qs, u"Anzeige"_qs, QString(), u"Eingabe"_qs };
        // Without a trailing bracketed part the reason is empty and the value is everything after
        // " = ", decimal comma included.
        QTest::newRow("no reason")
            << u"2026-03-06 07:00:00 Temp = 21,5"_qs
            << QStringList { u"2026-03-06 07:00:00"_qs, u"Temp"_qs, u"21,5"_qs, QString() };
        QTest::newRow("other shape")
            << u"kaputt"_qs << QStringList { QString(), QString(), u"kaputt"_qs, QString() };
    }
    // Checks the free splitter and the model against the same expectation, so the model's column c
    // must show parts[c]; a ColumnCount above four would run past the list.
    void splitsLines()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, parts);
        const SimulationLineParts p = SplitSimulationLine(line);
        QCOMPARE((QStringList { p.time, p.object, p.value, p.reason }), parts);

        SimulationListModel model;
        // One input line must yield exactly one row.
        model.setLines({ line });
        QCOMPARE(model.rowCount(), 1);
        for (int c = 0; c < SimulationListModel::ColumnCount; ++c)
            QCOMPARE(model.index(0, c).data().toString(), parts.at(c));
    }

    // The saved list is the printed one: UTF-8, a line each; a folder that is not there
    // reports an error and writes nothing.
    void savesText()
    {
        // The temporary folder and everything in it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"liste.txt"_qs);
        const QStringList lines { u"2026-03-06 06:30:00 Türlicht = an (Eingabe)"_qs,
            u"2026-03-06 06:31:00 Türlicht = aus (Eingabe)"_qs };
        QString error;
        QVERIFY2(SaveSimulationList(path, lines, error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Expected bytes are the lines joined by '\n' plus a final '\n', encoded as UTF-8; the "ü"
        // in the lines makes a wrong encoding visible.
        QCOMPARE(f.readAll(), (lines.join(u'\n') + u'\n').toUtf8());
        // Hidden files are listed too, so any leftover helper file beside the target would fail
        // this.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { u"liste.txt"_qs });

        // The subfolder "fehlt" is never created, so this path has no existing folder.
        QVERIFY(!SaveSimulationList(dir.filePath(u"fehlt/liste.txt"_qs), lines, error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimulationList)
#include "test_simulation_list.moc"
