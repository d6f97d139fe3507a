// Differences between two projects as the user reads them: record by record, field by field,
// renames as one line.

#include "core/files/project_diff.h"
#include "core/files/project_reader.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QDir>
#include <QtTest>

#include <functional>

namespace {

// Both the object's name and the list key change, so find by the new name works; the old name must
// be present.
void rename(Project &p, const QString &from, const QString &to)
{
    const qsizetype i = p.ObjList.indexOf(from);
    p.ObjList.at(i)->ObjNam = to;
    p.ObjList.setKey(i, to);
}

// A small house: a lamp with a program, a shutter, a note object without ordinal number,
// one view.
void build(Project &p)
{
    // Lampe and Rollo are created with true as second argument and get ordinal numbers; Notiz,
    // with false, has none.
    TPSObj *lamp = p.CreateObject(QStringLiteral("Lampe"), true, false);
    lamp->ObjArt = QLatin1Char('U');
    lamp->AnwList << QStringLiteral("-wenn Rollo  geöffnet  dann")
                  << QStringLiteral("-  Lampe einschalten") << QStringLiteral("-endewenn");
    lamp->Plan.append(TPlan { QStringLiteral("EG"), QStringLiteral("Standard"), 1, 2, 64, 64 });
    p.CreateObject(QStringLiteral("Rollo"), true, false)->ObjDescr = QStringLiteral("Rollo Süd");
    p.CreateObject(QStringLiteral("Notiz"), false, false);
    p.ViewList.append(QStringLiteral("EG"), std::make_unique<TViewInfo>())->Name
        = QStringLiteral("EG");
}

} // namespace

class TestProjectDiff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // A copy with one object renamed and one time-table row changed shows exactly these two.
    void renamedObjectAndChangedTimeTableRow()
    {
        const QString file = testsupport::fixtureDir().filePath(QStringLiteral("haus_alt.SPG"));
        ScriptedPrompter prompter;
        Project a;
        Project b;
        a.setPrompter(&prompter);
        b.setPrompter(&prompter);
        QVERIFY(ReadProject(a, file));
        QVERIFY(ReadProject(b, file));
        const QStringList rows = { QStringLiteral("an;Montag;06:00:00;"),
            QStringLiteral("aus;Montag;07:00:00;"), QStringLiteral("an;Täglich;18:00:00;") };
        a.ObjList.find(QStringLiteral("Flur_Licht"))->timeTable() << rows;
        b.ObjList.find(QStringLiteral("Flur_Licht"))->timeTable() << rows;
        QCOMPARE(DiffProjects(a, b), QStringList());

        rename(b, QStringLiteral("Zaehler"), QStringLiteral("Zählwerk"));
        (*b.ObjList.find(QStringLiteral("Flur_Licht"))->TimeTabList)[2]
            = QStringLiteral("aus;Montag;07:30:00;");
        QCOMPARE(DiffProjects(a, b),
            QStringList({
                QStringLiteral("Objekt \"Flur_Licht\": Zeit-Tabelle Zeile 3: "
                               "\"aus;Montag;07:00:00;\" -> \"aus;Montag;07:30:00;\""),
                QStringLiteral("Objekt \"Zaehler\" umbenannt in \"Zählwerk\""),
            }));
    }

    // The number in each row indexes the apply array in changes, so rows and lambdas must stay in
    // the same order.
    void changes_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("object added") << 0 << QStringList { "Objekt \"Neu\" hinzugefügt" };
        QTest::newRow("object removed") << 1 << QStringList { "Objekt \"Rollo\" entfernt" };
        // Objects with an ordinal number are matched by it, so a rename and a description change
        // are both reported; for Notiz, matching needs everything else equal, and setting Used to
        // false turns the rename into a removal and an addition.
        QTest::newRow("renamed by ordinal number, changed too")
            << 2
            << QStringList { "Objekt \"Rollo\" umbenannt in \"Jalousie\"",
                   "Objekt \"Jalousie\": Beschreibung: \"Rollo Süd\" -> \"Jalousie Süd\"" };
        QTest::newRow("no ordinal number, same otherwise: renamed")
            << 3 << QStringList { "Objekt \"Notiz\" umbenannt in \"Merkzettel\"" };
        QTest::newRow("no ordinal number, changed too: removed and added")
            << 4
            << QStringList { "Objekt \"Notiz\" entfernt", "Objekt \"Merkzettel\" hinzugefügt" };
        QTest::newRow("program line put in shifts nothing")
            << 5
            << QStringList {
                   "Objekt \"Lampe\": Programm Zeile 3 hinzugefügt: \"-  Rollo schliessen\""
               };
        QTest::newRow("program line taken out")
            << 6
            << QStringList {
                   "Objekt \"Lampe\": Programm Zeile 2 entfernt: \"-  Lampe einschalten\""
               };
        QTest::newRow("placement added and one moved")
            << 7
            << QStringList { "Objekt \"Lampe\": Platzierung 1 Links: 1 -> 5",
                   "Objekt \"Lampe\": Platzierung 2 hinzugefügt" };
        QTest::newRow("list panel added")
            << 8 << QStringList { "Ansicht \"EG\": Listenfeld hinzugefügt" };
        QTest::newRow("project value")
            << 9
            << QStringList { "Projekt: Sabotage-Makro: \"\" -> \"Rollo\"",
                   "Projekt: Gruppen Zeile 1 hinzugefügt: \"Flur\"" };
        // Flags read ja or nein and numbers use the decimal comma, so 2.5 shows as 2,5 against the
        // default 999999999.
        QTest::newRow("flag and number")
            << 10
            << QStringList { "Objekt \"Rollo\": Abgeschaltet: nein -> ja",
                   "Objekt \"Rollo\": Größter Wert: 999999999 -> 2,5" };
    }

    void changes()
    {
        QFETCH(int, change);
        QFETCH(QStringList, expected);
        Project a;
        Project b;
        build(a);
        build(b);
        QCOMPARE(DiffProjects(a, b), QStringList());
        // Each lambda changes only b, through a reference capture, leaving a as built.
        const std::function<void()> apply[] = {
            [&] { b.CreateObject(QStringLiteral("Neu"), true, false); },
            [&] { b.deleteObject(b.ObjList.find(QStringLiteral("Rollo"))); },
            [&] {
                rename(b, QStringLiteral("Rollo"), QStringLiteral("Jalousie"));
                b.ObjList.find(QStringLiteral("Jalousie"))->ObjDescr
                    = QStringLiteral("Jalousie Süd");
            },
            [&] { rename(b, QStringLiteral("Notiz"), QStringLiteral("Merkzettel")); },
            [&] {
                rename(b, QStringLiteral("Notiz"), QStringLiteral("Merkzettel"));
                b.ObjList.find(QStringLiteral("Merkzettel"))->Used = false;
            },
            [&] {
                b.ObjList.find(QStringLiteral("Lampe"))
                    ->AnwList.insert(2, QStringLiteral("-  Rollo schliessen"));
            },
            [&] { b.ObjList.find(QStringLiteral("Lampe"))->AnwList.removeAt(1); },
            [&] {
                TPSObj *lamp = b.ObjList.find(QStringLiteral("Lampe"));
                lamp->Plan[0].Left = 5;
                lamp->Plan.append(lamp->Plan[0]);
            },
            [&] { b.ViewList.at(0)->ListInfoViewP = std::make_unique<TListViewInfo>(); },
            [&] {
                b.ProjectData.SabotageMacro = QStringLiteral("Rollo");
                b.GroupList << QStringLiteral("Flur");
            },
            [&] {
                TPSObj *rollo = b.ObjList.find(QStringLiteral("Rollo"));
                rollo->NotActive = true;
                rollo->maxVal = 2.5;
            },
        };
        apply[change]();
        QCOMPARE(DiffProjects(a, b), expected);
    }
};

QTEST_GUILESS_MAIN(TestProjectDiff)
#include "test_project_diff.moc"
