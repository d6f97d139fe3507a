// New objects and copies of objects and macros: the records they make, and that each is one
// undo step that puts the project back exactly.

#include "core/files/project_dump.h"
#include "core/model/kind_tables.h"
#include "core/model/object_copy.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QtTest>

namespace {

struct Fixture
{
    ProjectDocument doc;
    ScriptedPrompter prompter;
    Project &p = DocumentAccess::writable(doc);

    Fixture()
    {
        p.setPrompter(&prompter);
        p.Kinds.build(kDefaultHardwareFamilies, nullptr);
        BuildKindLists(p);
    }
    TPSObj *add(const QString &name, const QString &kind, const QStringList &program = {})
    {
        TPSObj *o = p.CreateObject(name, true, false);
        o->ObjTyp = kind;
        o->TypInfo = TypInfoOf(p, kind);
        ApplyKindDefaults(*o);
        o->AnwList = program;
        return o;
    }
    std::unique_ptr<TPSObj> make(const NewObjectInput &in, QString &key)
    {
        return MakeNewObject(p, in, prompter, key);
    }
};

} // namespace

class TestObjectCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newObjectRecords()
    {
        Fixture f;
        f.add(u"Flur"_qs, u"Licht"_qs)->OrdNo = 7;
        QString key;

        auto o
            = f.make({ u"Wohnzimmer Licht"_qs, QString(), u"Licht"_qs, QString(), nullptr }, key);
        QVERIFY(o);
        QCOMPARE(key, u"Wohnzimmer_Licht"_qs);
        QCOMPARE(o->ObjNam, u"Wohnzimmer_Licht"_qs);
        QCOMPARE(o->ObjDescr, u"Wohnzimmer Licht"_qs);
        QCOMPARE(o->ObjArt, QChar(u'U'));
        QCOMPARE(o->OrdNo, 8);
        QCOMPARE(o->ExecEvent, quint16(4));
        QCOMPARE(o->HdwKind, quint16(2));
        QCOMPARE(o->TypInfo, u"Licht;1Z:aus;1V:B0;2Z:an;2V:B1"_qs);
        QCOMPARE(o->TypInfoB, TypInfoBOf(f.p, u"Licht"_qs));
        QVERIFY(!o->TypInfoB.isEmpty());
        QVERIFY(o->Plan.isEmpty());

        // Any kind: "init" is the start macro, "End" the end macro.
        o = f.make({ u" init "_qs, u"Start"_qs, u"Licht"_qs, QString(), nullptr }, key);
        QCOMPARE(key, u"*INIT"_qs);
        QCOMPARE(o->ObjTyp, u"Makro"_qs);
        QCOMPARE(o->ObjDescr, u"Start"_qs);
        o = f.make({ u"End"_qs, QString(), QString(), QString(), nullptr }, key);
        QCOMPARE(key, u"*END"_qs);
        QCOMPARE(o->ObjTyp, u"Makro"_qs);

        const struct
        {
            const char16_t *kind;
            char16_t art;
        } arts[] = { { u"Zahl", u'N' }, { u"Zeichen", u'S' }, { u"Knopf", u'B' },
            { u"Makro", u'M' }, { u"Dimmer", u'N' } };
        for (const auto &a : arts) {
            o = f.make({ u"X"_qs, QString(), QString::fromUtf16(a.kind), QString(), nullptr }, key);
            QCOMPARE(o->ObjArt, QChar(a.art));
        }

        // On a view: the placement names it; without a picture the name's width sets its width.
        o = f.make({ u"Neu"_qs, QString(), u"Schalter"_qs, u"Keller"_qs,
                       [](const QString &t) { return int(t.size()) * 10; } },
            key);
        QCOMPARE(o->Plan.size(), 1);
        QCOMPARE(o->Plan[0].Name, u"Keller"_qs);
        QCOMPARE(o->Plan[0].Width, 30 + 65);
        QVERIFY(f.prompter.texts().isEmpty());
    }

    void newObjectRefusals()
    {
        Fixture f;
        f.add(u"Flur_Licht"_qs, u"Licht"_qs);
        QString key;
        QVERIFY(!f.make({ u"   "_qs, QString(), u"Licht"_qs, QString(), nullptr }, key));
        QVERIFY(!f.make({ u"Neu"_qs, QString(), QString(), QString(), nullptr }, key));
        QVERIFY(!f.make({ u"flur licht"_qs, QString(), u"Licht"_qs, QString(), nullptr }, key));
        QCOMPARE(f.prompter.texts(),
            QStringList({ u"Kein Name eingegeben"_qs, u"Es muss ein Typ ausgewählt werden"_qs,
                u"Es gibt schon ein Objekt mit diesem Namen: flur_licht"_qs,
                u"Es gibt schon ein Objekt mit diesem Namen"_qs }));
        QCOMPARE(f.p.ObjList.count(), 1);
    }

    void newObjectIsOneUndoStep()
    {
        Fixture f;
        f.add(u"Flur"_qs, u"Licht"_qs);
        const QString before = DumpProject(f.p);
        QString key;
        auto rec = f.make({ u"Neu Licht"_qs, QString(), u"Licht"_qs, u"EG"_qs, nullptr }, key);
        TPSObj *obj = projectcmd::addNewObject(f.doc, key, std::move(rec));
        QVERIFY(obj);
        QCOMPARE(f.p.ObjList.find(u"Neu_Licht"_qs), obj);
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().undoText(), u"Neues Objekt anlegen"_qs);
        QVERIFY(f.doc.isChanged());
        const QString after = DumpProject(f.p);
        f.doc.undoStack().undo();
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());
        f.doc.undoStack().redo();
        QCOMPARE(DumpProject(f.p), after);
        QCOMPARE(f.p.ObjList.find(u"Neu_Licht"_qs), obj); // the same record comes back

        // A taken key pushes nothing.
        auto again = std::make_unique<TPSObj>();
        QVERIFY(!projectcmd::addNewObject(f.doc, u"neu_licht"_qs, std::move(again)));
        QCOMPARE(f.doc.undoStack().count(), 1);
    }

    void copiesUnderVariedNames()
    {
        Fixture f;
        f.add(u"Licht_EG"_qs, u"Licht"_qs);
        f.add(u"Licht_OG"_qs, u"Licht"_qs);
        f.add(u"Sensor_EG"_qs, u"SSensor"_qs);
        f.add(u"Sensor_OG"_qs, u"SSensor"_qs);
        f.add(u"Flur"_qs, u"Licht"_qs);
        f.add(u"Bad-EG"_qs, u"Licht"_qs); // a name that is more than one word
        f.add(u"Bad-OG"_qs, u"Licht"_qs);
        TPSObj *on = f.add(u"An_EG"_qs, u"Makro"_qs,
            { u"-\x1CLicht_EG einschalten"_qs, u"-Aus_EG:=1"_qs, u"-Flur:=an"_qs,
                u"-Bad-EG:=Bad-EGx"_qs });
        on->ObjDescr = u"Einschalten EG"_qs;
        on->timeTable() << u"Montag;07:00:00;"_qs;
        on->DoBeep = true;
        f.add(u"Aus_EG"_qs, u"Makro"_qs, { u"-wenn Sensor_EG ein dann An_EG"_qs });

        CopyRequest req;
        req.sources = QStringList { u"An_EG"_qs, u"Aus_EG"_qs };
        req.variablePart = u"eg"_qs;
        req.replacement = u"OG"_qs;
        req.alsoInPrograms = true;
        CopyPlan plan = PlanCopy(f.p, req);
        QVERIFY2(plan.error.isEmpty(), qPrintable(plan.error));
        QCOMPARE(plan.copies.size(), size_t(2));
        const TPSObj &a = *plan.copies[0].record;
        QCOMPARE(plan.copies[0].key, u"An_OG"_qs);
        QCOMPARE(a.ObjNam, u"An_OG"_qs);
        QCOMPARE(a.ObjDescr, u"Einschalten OG"_qs);
        // Copied macros and existing twins are named in the copies; other names stay.
        QCOMPARE(a.AnwList,
            QStringList({ u"-\x1CLicht_OG einschalten"_qs, u"-Aus_OG:=1"_qs, u"-Flur:=an"_qs,
                u"-Bad-OG:=Bad-EGx"_qs }));
        QCOMPARE(*a.TimeTabList, QStringList({ u"Montag;07:00:00;"_qs }));
        QVERIFY(a.DoBeep);
        QCOMPARE(a.OrdNo, f.p.NextOrdNo());
        QCOMPARE(plan.copies[1].record->OrdNo, f.p.NextOrdNo() + 1);
        QCOMPARE(
            plan.copies[1].record->AnwList, QStringList({ u"-wenn Sensor_OG ein dann An_OG"_qs }));

        // Without the choice the programs are copied word for word.
        req.alsoInPrograms = false;
        plan = PlanCopy(f.p, req);
        QCOMPARE(plan.copies[0].record->AnwList, on->AnwList);

        // One source under a name of its own.
        CopyRequest one;
        one.sources = QStringList { u"Flur"_qs };
        one.newName = u"Flur 2"_qs;
        plan = PlanCopy(f.p, one);
        QCOMPARE(plan.copies[0].key, u"Flur 2"_qs);
        QCOMPARE(plan.copies[0].record->ObjNam, u"Flur_2"_qs);
        QCOMPARE(plan.copies[0].record->ObjDescr, u"Flur 2"_qs);
    }

    void copyRefusals_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("intoExisting");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing chosen")
            << QStringList() << u"EG"_qs << false << u"Kein Objekt zum Kopieren ausgewählt"_qs;
        QTest::newRow("variable part missing")
            << QStringList { u"Flur"_qs } << u"EG"_qs << false
            << u"Die variablen Zeichen \"EG\" kommen im Namen Flur nicht vor"_qs;
        QTest::newRow("copy name taken")
            << QStringList { u"Licht_EG"_qs } << u"EG"_qs << false
            << u"Es gibt schon ein Objekt mit diesem Namen: Licht_OG"_qs;
        QTest::newRow("target missing") << QStringList { u"An_EG"_qs } << u"EG"_qs << true
                                        << u"Das Objekt An_OG existiert nicht"_qs;
    }
    void copyRefusals()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, variable);
        QFETCH(bool, intoExisting);
        QFETCH(QString, error);
        Fixture f;
        f.add(u"Licht_EG"_qs, u"Licht"_qs);
        f.add(u"Licht_OG"_qs, u"Licht"_qs);
        f.add(u"Flur"_qs, u"Licht"_qs);
        f.add(u"An_EG"_qs, u"Makro"_qs);
        CopyRequest req;
        req.sources = sources;
        req.variablePart = variable;
        req.replacement = u"OG"_qs;
        req.intoExisting = intoExisting;
        const CopyPlan plan = PlanCopy(f.p, req);
        QCOMPARE(plan.error, error);
        QVERIFY(plan.copies.empty() && plan.targets.isEmpty());
    }

    void copyIsOneUndoStep()
    {
        Fixture f;
        f.add(u"Licht_EG"_qs, u"Licht"_qs);
        f.add(u"Licht_OG"_qs, u"Licht"_qs);
        f.add(u"An_EG"_qs, u"Makro"_qs, { u"-Licht_EG:=an"_qs });
        TPSObj *target = f.add(u"An_OG"_qs, u"Makro"_qs, { u"-alt"_qs });
        f.add(u"Aus_EG"_qs, u"Makro"_qs, { u"-Licht_EG:=aus"_qs });
        f.p.MakroTimeList = QStringList { u"Täglich;22:00:00;Aus_EG"_qs,
            u"Montag;Sonnenaufgang;An_EG"_qs, u"Sonntag;23:00:00;Aus_EG"_qs };
        f.doc.markSaved();
        const QString before = DumpProject(f.p);

        // The program of An_EG goes into the existing An_OG.
        CopyRequest into;
        into.sources = QStringList { u"An_EG"_qs };
        into.variablePart = u"EG"_qs;
        into.replacement = u"OG"_qs;
        into.alsoInPrograms = true;
        into.intoExisting = true;
        CopyPlan plan = PlanCopy(f.p, into);
        QVERIFY2(plan.error.isEmpty(), qPrintable(plan.error));
        QVERIFY(
            projectcmd::copyObjects(f.doc, std::move(plan.copies), plan.targets, plan.macroTimes));
        QCOMPARE(target->AnwList, QStringList({ u"-Licht_OG:=an"_qs }));
        // An existing object keeps its own times.
        QCOMPARE(f.p.MakroTimeList.size(), 3);

        CopyRequest req = into;
        req.sources = QStringList { u"Aus_EG"_qs };
        req.intoExisting = false;
        plan = PlanCopy(f.p, req);
        QVERIFY(
            projectcmd::copyObjects(f.doc, std::move(plan.copies), plan.targets, plan.macroTimes));
        QCOMPARE(f.p.ObjList.find(u"Aus_OG"_qs)->AnwList, QStringList({ u"-Licht_OG:=aus"_qs }));
        // A new copy starts when its original starts.
        QCOMPARE(f.p.MakroTimeList.mid(3),
            QStringList({ u"Täglich;22:00:00;Aus_OG"_qs, u"Sonntag;23:00:00;Aus_OG"_qs }));
        QCOMPARE(f.doc.undoStack().count(), 2);
        QCOMPARE(f.doc.undoStack().undoText(), u"Objekte kopieren"_qs);

        const QString after = DumpProject(f.p);
        f.doc.undoStack().undo();
        f.doc.undoStack().undo();
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());
        f.doc.undoStack().redo();
        f.doc.undoStack().redo();
        QCOMPARE(DumpProject(f.p), after);

        // Nothing to do, or a key that exists: nothing pushed.
        QVERIFY(!projectcmd::copyObjects(f.doc, {}, {}));
        std::vector<projectcmd::ObjectCopy> taken;
        taken.push_back({ u"aus_og"_qs, std::make_unique<TPSObj>() });
        QVERIFY(!projectcmd::copyObjects(f.doc, std::move(taken)));
        QCOMPARE(f.doc.undoStack().count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestObjectCopy)
#include "test_object_copy.moc"
