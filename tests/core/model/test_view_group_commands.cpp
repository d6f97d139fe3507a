#include "core/files/project_dump.h"
#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/view_group_commands.h"
#include "core/model/view_list_model.h"
#include "test_support.h"

#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

// Two views, an object placed on both, two groups.
void fill(Project &p)
{
    for (const char *name : { "Erdgeschoss", "Keller" }) {
        const QString key = QString::fromLatin1(name);
        auto v = std::make_unique<TViewInfo>();
        v->Name = key;
        p.ViewList.append(key, std::move(v));
    }
    TPSObj *lamp = p.CreateObject(QStringLiteral("Lampe"), true, false);
    lamp->Plan = { TPlan { QStringLiteral("Erdgeschoss"), {}, 1, 2, 3, 4 },
        TPlan { QStringLiteral("Keller"), {}, 5, 6, 7, 8 } };
    p.GroupList = QStringList { QStringLiteral("Beleuchtung"), QStringLiteral("Heizung") };
}

QStringList viewNames(const Project &p)
{
    QStringList names;
    for (qsizetype i = 0; i < p.ViewList.count(); ++i)
        names << p.ViewList.keyAt(i) + QLatin1Char('=') + p.ViewList.at(i)->Name;
    return names;
}

using Change = std::function<bool(ProjectDocument &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestViewGroupCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // Each command: the change, its caption, and undo/redo give the dump back exactly.
    void commands_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("views");
        QTest::addColumn<QStringList>("plans");
        QTest::addColumn<QStringList>("groups");
        const QStringList groups { "Beleuchtung", "Heizung" };
        QTest::newRow("create") << Change([](ProjectDocument &d) {
            return projectcmd::createView(d, "Garten", 800, 600);
        }) << "Ansicht anlegen"
                                << QStringList { "Erdgeschoss=Erdgeschoss", "Keller=Keller",
                                       "Garten=Garten" }
                                << QStringList { "Erdgeschoss", "Keller" } << groups;
        QTest::newRow("rename") << Change([](ProjectDocument &d) {
            return projectcmd::renameView(d, "keller", "Souterrain");
        }) << "Ansicht umbenennen"
                                << QStringList { "Erdgeschoss=Erdgeschoss",
                                       "Souterrain=Souterrain" }
                                << QStringList { "Erdgeschoss", "Souterrain" } << groups;
        QTest::newRow("delete keeps the placement")
            << Change([](ProjectDocument &d) { return projectcmd::deleteView(d, "Erdgeschoss"); })
            << "Ansicht löschen" << QStringList { "Keller=Keller" } << QStringList { "", "Keller" }
            << groups;
        QTest::newRow("move") << Change([](ProjectDocument &d) {
            return projectcmd::moveView(d, 1, 0);
        }) << "Ansicht verschieben"
                              << QStringList { "Keller=Keller", "Erdgeschoss=Erdgeschoss" }
                              << QStringList { "Erdgeschoss", "Keller" } << groups;
        QTest::newRow("picture") << Change([](ProjectDocument &d) {
            return projectcmd::setViewPicture(d, "Keller", "plan.png", 1);
        }) << "Hintergrundbild" << QStringList { "Erdgeschoss=Erdgeschoss", "Keller=Keller" }
                                 << QStringList { "Erdgeschoss", "Keller" } << groups;
        QTest::newRow("add group")
            << Change([](ProjectDocument &d) { return projectcmd::addGroup(d, "Alarm"); })
            << "Gruppe anlegen" << QStringList { "Erdgeschoss=Erdgeschoss", "Keller=Keller" }
            << QStringList { "Erdgeschoss", "Keller" }
            << QStringList { "Alarm", "Beleuchtung", "Heizung" };
        QTest::newRow("delete group")
            << Change([](ProjectDocument &d) { return projectcmd::deleteGroup(d, "Heizung"); })
            << "Gruppe löschen" << QStringList { "Erdgeschoss=Erdgeschoss", "Keller=Keller" }
            << QStringList { "Erdgeschoss", "Keller" } << QStringList { "Beleuchtung" };
    }
    void commands()
    {
        QFETCH(Change, change);
        QFETCH(QString, caption);
        QFETCH(QStringList, views);
        QFETCH(QStringList, plans);
        QFETCH(QStringList, groups);
        ProjectDocument doc;
        fill(DocumentAccess::writable(doc));
        ViewListModel model(doc);
        const QString before = DumpProject(doc.project());

        QVERIFY(change(doc));
        QCOMPARE(doc.undoStack().count(), 1);
        QCOMPARE(doc.undoStack().undoText(), caption);
        QVERIFY(doc.isChanged());
        const auto check = [&] {
            QCOMPARE(viewNames(doc.project()), views);
            QCOMPARE(model.rowCount(), views.size());
            const TPSObj *lamp = doc.project().ObjList.find(QStringLiteral("Lampe"));
            QCOMPARE((QStringList { lamp->Plan[0].Name, lamp->Plan[1].Name }), plans);
            QCOMPARE(lamp->Plan[1].Left, 5);
            QCOMPARE(doc.project().GroupList, groups);
        };
        check();
        const QString after = DumpProject(doc.project());
        doc.undoStack().undo();
        QCOMPARE(DumpProject(doc.project()), before);
        QVERIFY(!doc.isChanged());
        doc.undoStack().redo();
        QCOMPARE(DumpProject(doc.project()), after);
        check();
    }

    void refusals()
    {
        ProjectDocument doc;
        fill(DocumentAccess::writable(doc));
        QVERIFY(!projectcmd::createView(doc, "KELLER", 1, 1));
        QVERIFY(!projectcmd::createView(doc, "  ", 1, 1));
        QVERIFY(!projectcmd::renameView(doc, "Keller", "erdgeschoss"));
        QVERIFY(!projectcmd::renameView(doc, "Dachboden", "Speicher"));
        QVERIFY(!projectcmd::deleteView(doc, "Dachboden"));
        QVERIFY(!projectcmd::moveView(doc, 0, 2));
        QVERIFY(!projectcmd::addGroup(doc, "heizung"));
        QVERIFY(!projectcmd::deleteGroup(doc, "Alarm"));
        QCOMPARE(doc.undoStack().count(), 0);
        QVERIFY(!doc.isChanged());
        // Only the case changes: accepted.
        QVERIFY(projectcmd::renameView(doc, "Keller", "KELLER"));
        QCOMPARE(doc.project().ObjList.find("Lampe")->Plan[1].Name, QStringLiteral("KELLER"));
    }
};

QTEST_GUILESS_MAIN(TestViewGroupCommands)
#include "test_view_group_commands.moc"
