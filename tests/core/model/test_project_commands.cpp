// Every project command done, undone and redone: the project must come back exactly, with
// the same records at the same places and the same pointers between them, and the changed
// flag must follow.

#include "core/files/project_dump.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/recorded_edit.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// Each nameOf overload returns "-" for a null pointer, so unset links show up in state() lines
// instead of crashing.
QString nameOf(const TPSObj *o)
{
    return o ? o->ObjNam : QStringLiteral("-");
}
QString nameOf(const TDevice *d)
{
    return d ? d->DevNam : QStringLiteral("-");
}
QString nameOf(const TPSModul *m)
{
    return m ? m->Name : QStringLiteral("-");
}

// Everything the commands may touch, as text: keys, names and the pointers by name.
QStringList state(const Project &p)
{
    QStringList out;
    // Objects, devices and modules come out in list order, so a record restored at a different
    // position changes the result. An empty StartVal leaves a trailing space, as in "... [] ".
    for (const auto &e : p.ObjList) {
        const TPSObj &o = *e.rec;
        // The multi-argument arg fills %1 to %3 in one pass. Each later single arg fills the
        // lowest placeholder still left.
        out << QStringLiteral("O %1 %2 %3 on=%4 dev=%5 main=%6 [%7] %8")
                   .arg(e.key, o.ObjNam, o.ObjDescr)
                   .arg(o.OrdNo)
                   .arg(nameOf(o.DeviceP), nameOf(o.MainP), o.AnwList.join(u'|'), o.StartVal);
    }
    for (const auto &e : p.DevList) {
        const TDevice &d = *e.rec;
        // HdwTyp prints as a decimal number, so a low byte of 0x34 shows as "hw=52".
        out << QStringLiteral("D %1 %2 on=%3 hw=%4 obj=%5 mod=%6")
                   .arg(e.key, d.DevNam)
                   .arg(d.OrdNo)
                   .arg(d.HdwTyp)
                   .arg(nameOf(d.ObjP), nameOf(d.ModulP));
    }
    for (const auto &e : p.ModulList) {
        QStringList channels;
        // Channels are listed in the module's DeviceList order, so undo must also restore that
        // order.
        for (const TDevice *d : e.rec->DeviceList)
            channels << nameOf(d);
        out << QStringLiteral("M %1 %2 [%3]").arg(e.key, e.rec->Name, channels.join(u','));
    }
    out << QStringLiteral("AS ") + p.AnwSimList.join(u'|');
    out << QStringLiteral("MT ") + p.MakroTimeList.join(u'|');
    out << QStringLiteral("switch ") + nameOf(p.AnwSimSwitch);
    return out;
}

// The records themselves: undo must bring back the same heap objects, not copies.
QList<const void *> records(const Project &p)
{
    // The addresses are compared, not the contents. Equal lists prove that undo and redo brought
    // back the very same heap records.
    QList<const void *> out;
    for (const auto &e : p.ObjList)
        out << e.rec.get();
    for (const auto &e : p.DevList)
        out << e.rec.get();
    for (const auto &e : p.ModulList)
        out << e.rec.get();
    return out;
}

// The device is appended under its name and added to the module. A given object is bound both ways
// and shares its OrdNo; with nullptr the channel stays free with OrdNo 0.
TDevice *channel(Project &p, TPSModul *mod, const QString &name, TPSObj *obj)
{
    auto *dev = p.DevList.append(name, std::make_unique<TDevice>());
    dev->DevNam = name;
    dev->ModulP = mod;
    mod->DeviceList.append(dev);
    if (obj) {
        dev->OrdNo = obj->OrdNo;
        dev->ObjP = obj;
        obj->DeviceP = dev;
    }
    return dev;
}

// A small house: a module with two bound channels and a free one, objects that name each
// other in programs, presence-simulation and macro-time rows.
void buildHouse(Project &p)
{
    // The objects get order numbers 1 to 4 in creation order, so any object created later gets 5.
    TPSObj *licht = p.CreateObject(QStringLiteral("Licht"), true, false);
    TPSObj *flur = p.CreateObject(QStringLiteral("Flurlicht"), true, false);
    TPSObj *nacht = p.CreateObject(QStringLiteral("Nacht"), true, false);
    TPSObj *sim = p.CreateObject(QStringLiteral("Anwesenheitssimulation"), true, false);
    nacht->ObjArt = QLatin1Char('M');
    nacht->AnwList = { QStringLiteral("-Licht:=an"), QStringLiteral("-Licht2:=an"),
        QStringLiteral("-Flurlicht:=aus") };
    licht->AnwList = { QStringLiteral("-wenn Flurlicht=an dann Licht:=an") };
    flur->MainP = licht;
    // HdwTyp is set only on the object; channel() does not copy it, so ST_2 shows hw=0 until a
    // binding command copies the low byte.
    flur->HdwTyp = 0x1234;
    p.AnwSimSwitch = sim;
    sim->ObjDescr = QStringLiteral("Urlaubsbetrieb");
    auto *mod = p.ModulList.append(QStringLiteral("FS20 ST"), std::make_unique<TPSModul>());
    mod->Name = QStringLiteral("FS20 ST");
    channel(p, mod, QStringLiteral("ST_1"), licht);
    channel(p, mod, QStringLiteral("ST_2"), flur);
    channel(p, mod, QStringLiteral("ST_3"), nullptr);
    p.AnwSimList = { QStringLiteral("Mo;18:00;22:00;Licht;an;0;;") };
    p.MakroTimeList = { QStringLiteral("Mo;06:00;Licht"), QStringLiteral("Di;07:00;Nacht"),
        QStringLiteral("Mi;08:00;Flurlicht") };
}

using Step = std::function<bool(ProjectDocument &)>;

} // namespace

class TestProjectCommands : public QObject
{
    Q_OBJECT

    static TPSObj *obj(ProjectDocument &d, const char *name)
    {
        return d.project().ObjList.find(QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void doUndoRedo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Step>("step");
        QTest::addColumn<QStringList>("expected"); // lines of state() that differ after the step

        // The key keeps the space, ObjNam uses an underscore and StartVal is empty, which gives
        // the trailing space.
        QTest::newRow("create") << QStringLiteral("Objekt anlegen") << Step([](ProjectDocument &d) {
            return projectcmd::createObject(d, QStringLiteral("Neu Licht")) != nullptr;
        })
                                << QStringList { QStringLiteral(
                                       "O Neu Licht Neu_Licht Neu Licht on=5 dev=- main=- [] ") };
        // The bound channel ST_1 is renamed to the object's new name, both as key and DevNam. The
        // description, which equalled the old name here, follows too. Program lines, Flurlicht's
        // main link, the AnwSimList row and the MakroTimeList row all show "Lampe", while "Licht2"
        // stays.
        QTest::newRow("rename with references")
            << QStringLiteral("Objekt umbenennen") << Step([](ProjectDocument &d) {
                   return projectcmd::renameObject(d, obj(d, "Licht"), QStringLiteral("Lampe"));
               })
            << QStringList {
                   QStringLiteral("O Lampe Lampe Lampe on=1 dev=Lampe main=- [-wenn Flurlicht=an "
                                  "dann Lampe:=an] "),
                   QStringLiteral("O Flurlicht Flurlicht Flurlicht on=2 dev=ST_2 main=Lampe [] "),
                   QStringLiteral("O Nacht Nacht Nacht on=3 dev=- main=- "
                                  "[-Lampe:=an|-Licht2:=an|-Flurlicht:=aus] "),
                   QStringLiteral("D Lampe Lampe on=1 hw=0 obj=Lampe mod=FS20 ST"),
                   QStringLiteral("M FS20 ST FS20 ST [Lampe,ST_2,ST_3]"),
                   QStringLiteral("AS Mo;18:00;22:00;Lampe;an;0;;"),
                   QStringLiteral("MT Mo;06:00;Lampe|Di;07:00;Nacht|Mi;08:00;Flurlicht"),
               };
        // A description the user wrote stays; an unbound object has no channel to follow.
        QTest::newRow("rename keeps own description")
            << QStringLiteral("Objekt umbenennen") << Step([](ProjectDocument &d) {
                   // The switch line changes only because it names the same record, whose ObjNam
                   // is now Urlaub_Schalter.
                   return projectcmd::renameObject(
                       d, obj(d, "Anwesenheitssimulation"), QStringLiteral("Urlaub Schalter"));
               })
            << QStringList {
                   QStringLiteral("O Urlaub Schalter Urlaub_Schalter Urlaubsbetrieb on=4 dev=- "
                                  "main=- [] "),
                   QStringLiteral("switch Urlaub_Schalter"),
               };
        // The copy gets the next order number 5, no channel and the same MainP as Flurlicht. The
        // source is unchanged, so it is not listed.
        QTest::newRow("copy") << QStringLiteral("Objekt kopieren") << Step([](ProjectDocument &d) {
            return projectcmd::copyObject(d, obj(d, "Flurlicht"), QStringLiteral("Flur 2"))
                != nullptr;
        }) << QStringList { QStringLiteral("O Flur 2 Flur_2 Flur 2 on=5 dev=- main=Licht [] ") };
        // ST_1 loses its object but keeps on=1. Flurlicht's MainP is cleared and the MakroTimeList
        // row for Licht is dropped. Nacht's program lines and the AnwSimList row still name Licht,
        // so they are not listed.
        QTest::newRow("delete bound object")
            << QStringLiteral("Objekt löschen") << Step([](ProjectDocument &d) {
                   projectcmd::deleteObject(d, obj(d, "Licht"));
                   return true;
               })
            << QStringList {
                   QStringLiteral("O Flurlicht Flurlicht Flurlicht on=2 dev=ST_2 main=- [] "),
                   QStringLiteral("D ST_1 ST_1 on=1 hw=0 obj=- mod=FS20 ST"),
                   QStringLiteral("MT Di;07:00;Nacht|Mi;08:00;Flurlicht"),
               };
        // Only AnwSimSwitch is cleared, because the switch object is unbound.
        QTest::newRow("delete presence switch") << QStringLiteral(
            "Objekt löschen") << Step([](ProjectDocument &d) {
            projectcmd::deleteObject(d, obj(d, "Anwesenheitssimulation"));
            return true;
        }) << QStringList { QStringLiteral("switch -") };
        QTest::newRow("add module")
            << QStringLiteral("Modul hinzufügen") << Step([](ProjectDocument &d) {
                   // addModule takes ownership of the module and its channels. The channels arrive
                   // free with OrdNo 0 and are listed in the order given.
                   auto mod = std::make_unique<TPSModul>();
                   mod->Name = QStringLiteral("HM Aktor");
                   std::vector<std::unique_ptr<TDevice>> channels;
                   for (const char *n : { "HM_1", "HM_2" }) {
                       channels.push_back(std::make_unique<TDevice>());
                       channels.back()->DevNam = QLatin1String(n);
                   }
                   return projectcmd::addModule(d, std::move(mod), std::move(channels)) != nullptr;
               })
            << QStringList {
                   QStringLiteral("D HM_1 HM_1 on=0 hw=0 obj=- mod=HM Aktor"),
                   QStringLiteral("D HM_2 HM_2 on=0 hw=0 obj=- mod=HM Aktor"),
                   QStringLiteral("M HM Aktor HM Aktor [HM_1,HM_2]"),
               };
        // Deleted records leave lines that simply vanish, and vanished lines are never listed. The
        // one changed line is MakroTimeList, which loses the rows for Licht and Flurlicht, the two
        // objects bound to the module's channels.
        QTest::newRow("delete module")
            << QStringLiteral("Modul löschen") << Step([](ProjectDocument &d) {
                   return projectcmd::deleteModule(d, QStringLiteral("fs20 st"));
               })
            << QStringList {
                   QStringLiteral("MT Di;07:00;Nacht"),
               };
        // Flurlicht moves from ST_2 to ST_3. ST_2 becomes free but keeps on=2, and ST_3 takes on=2
        // and the low byte 0x34 of 0x1234, shown as hw=52.
        QTest::newRow("bind free channel")
            << QStringLiteral("Objekt zuordnen") << Step([](ProjectDocument &d) {
                   projectcmd::bindObject(
                       d, obj(d, "Flurlicht"), d.project().DevList.find(QStringLiteral("ST_3")));
                   return true;
               })
            << QStringList {
                   QStringLiteral("O Flurlicht Flurlicht Flurlicht on=2 dev=ST_3 main=Licht [] "),
                   QStringLiteral("D ST_2 ST_2 on=2 hw=0 obj=- mod=FS20 ST"),
                   QStringLiteral("D ST_3 ST_3 on=2 hw=52 obj=Flurlicht mod=FS20 ST"),
               };
        QTest::newRow("unbind channel")
            << QStringLiteral("Objekt zuordnen") << Step([](ProjectDocument &d) {
                   // A null object unbinds the channel on both sides, and the device keeps its
                   // OrdNo.
                   projectcmd::bindObject(
                       d, nullptr, d.project().DevList.find(QStringLiteral("ST_1")));
                   return true;
               })
            << QStringList {
                   QStringLiteral("O Licht Licht Licht on=1 dev=- main=- [-wenn Flurlicht=an dann "
                                  "Licht:=an] "),
                   QStringLiteral("D ST_1 ST_1 on=1 hw=0 obj=- mod=FS20 ST"),
               };
        QTest::newRow("edit record")
            << QStringLiteral("Objekt bearbeiten") << Step([](ProjectDocument &d) {
                   TPSObj copy = *obj(d, "Nacht");
                   copy.StartVal = QStringLiteral("aus");
                   copy.AnwList = { QStringLiteral("-Licht:=aus") };
                   // The time-table row is not part of state().
                   copy.timeTable().append(QStringLiteral("an;Mo;06:00;;"));
                   return projectcmd::setObjectRecord(d, obj(d, "Nacht"), copy);
               })
            << QStringList {
                   QStringLiteral("O Nacht Nacht Nacht on=3 dev=- main=- [-Licht:=aus] aus"),
               };
        // The new name changes the key and ObjNam but not the description. Unlike renameObject,
        // the MakroTimeList row naming Nacht is not in the list, so references stay unchanged.
        QTest::newRow("edit record with a new name")
            << QStringLiteral("Objekt bearbeiten") << Step([](ProjectDocument &d) {
                   TPSObj copy = *obj(d, "Nacht");
                   copy.ObjNam = QStringLiteral("Abend");
                   return projectcmd::setObjectRecord(d, obj(d, "Nacht"), copy);
               })
            << QStringList {
                   QStringLiteral("O Abend Abend Nacht on=3 dev=- main=- "
                                  "[-Licht:=an|-Licht2:=an|-Flurlicht:=aus] "),
               };
        // Work done straight on the project, recorded as one step: a new module with a bound
        // channel, a renamed object and a changed one.
        QTest::newRow("recorded edit")
            << QStringLiteral("Modul hinzufügen") << Step([](ProjectDocument &d) {
                   // Changes made directly on edit.project() become a single undo step, whose text
                   // comes from the commit argument.
                   RecordedEdit edit(d);
                   Project &p = edit.project();
                   TPSObj *neu = p.CreateObject(QStringLiteral("Keller"), true, false);
                   auto *mod = p.ModulList.insert(
                       0, QStringLiteral("Aktor"), std::make_unique<TPSModul>());
                   mod->Name = QStringLiteral("Aktor");
                   channel(p, mod, QStringLiteral("Keller"), neu);
                   TPSObj *licht = obj(d, "Licht");
                   licht->ObjNam = QStringLiteral("Lampe");
                   // The key must be reset by hand because lookups go by key. RenameInReferences
                   // does not touch channels, so ST_1 keeps its name and the description stays
                   // "Licht", unlike the renameObject row.
                   p.ObjList.setKey(p.ObjList.indexOfRecord(licht), licht->ObjNam);
                   p.RenameInReferences(QStringLiteral("Licht"), QStringLiteral("Lampe"));
                   obj(d, "Flurlicht")->StartVal = QStringLiteral("an");
                   return edit.commit(QStringLiteral("Modul hinzufügen"));
               })
            << QStringList {
                   QStringLiteral("O Lampe Lampe Licht on=1 dev=ST_1 main=- "
                                  "[-wenn Flurlicht=an dann Lampe:=an] "),
                   QStringLiteral("O Flurlicht Flurlicht Flurlicht on=2 dev=ST_2 main=Lampe [] an"),
                   QStringLiteral("O Nacht Nacht Nacht on=3 dev=- main=- "
                                  "[-Lampe:=an|-Licht2:=an|-Flurlicht:=aus] "),
                   QStringLiteral("O Keller Keller Keller on=5 dev=Keller main=- [] "),
                   QStringLiteral("D ST_1 ST_1 on=1 hw=0 obj=Lampe mod=FS20 ST"),
                   QStringLiteral("D Keller Keller on=5 hw=0 obj=Keller mod=Aktor"),
                   QStringLiteral("M Aktor Aktor [Keller]"),
                   QStringLiteral("AS Mo;18:00;22:00;Lampe;an;0;;"),
                   QStringLiteral("MT Mo;06:00;Lampe|Di;07:00;Nacht|Mi;08:00;Flurlicht"),
               };
    }

    // A recorded edit that is given up leaves the project as it was and pushes nothing; one
    // that changed nothing pushes nothing either.
    void recordedEditRollback()
    {
        ProjectDocument doc;
        ScriptedPrompter prompter;
        DocumentAccess::writable(doc).setPrompter(&prompter);
        // resetProject builds the house through the callback. Nothing is pushed, as the empty
        // stack checks below rely on.
        doc.resetProject(buildHouse);
        const QString dumpBefore = DumpProject(doc.project());
        const QList<const void *> recordsBefore = records(doc.project());
        {
            // The edit lives in its own block so its destructor runs before the comparisons.
            RecordedEdit edit(doc);
            Project &p = edit.project();
            TPSObj *neu = p.CreateObject(QStringLiteral("Keller"), true, false);
            auto *mod = p.ModulList.append(QStringLiteral("Aktor"), std::make_unique<TPSModul>());
            channel(p, mod, QStringLiteral("Keller"), neu);
            p.ObjList.find(QStringLiteral("Licht"))->ObjDescr = QStringLiteral("geändert");
            p.MakroTimeList.clear();
            // Leaving the scope without commit gives it up.
        }
        QCOMPARE(DumpProject(doc.project()), dumpBefore);
        QCOMPARE(records(doc.project()), recordsBefore);
        QCOMPARE(doc.undoStack().count(), 0);
        QVERIFY(!doc.isChanged());

        QSignalSpy resets(&doc, &ProjectDocument::listReset);
        RecordedEdit unchanged(doc);
        TPSObj *licht = unchanged.project().ObjList.find(QStringLiteral("Licht"));
        const QString descr = licht->ObjDescr;
        // The description is changed and restored, so the content ends up equal. commit then
        // reports false, pushes nothing and emits no listReset.
        licht->ObjDescr = QStringLiteral("x");
        licht->ObjDescr = descr;
        QVERIFY(!unchanged.commit(QStringLiteral("Modul bearbeiten")));
        QCOMPARE(doc.undoStack().count(), 0);
        QCOMPARE(resets.count(), 0);

        // A committed edit tells the windows over the lists at once.
        RecordedEdit added(doc);
        added.project().CreateObject(QStringLiteral("Keller"), true, false);
        QVERIFY(added.commit(QStringLiteral("Modul bearbeiten")));
        QVERIFY(resets.count() >= 3);
    }

    void doUndoRedo()
    {
        QFETCH(QString, text);
        QFETCH(Step, step);
        QFETCH(QStringList, expected);

        ProjectDocument doc;
        ScriptedPrompter prompter;
        DocumentAccess::writable(doc).setPrompter(&prompter);
        doc.resetProject(buildHouse);
        const QStringList before = state(doc.project());
        const QString dumpBefore = DumpProject(doc.project());
        const QList<const void *> recordsBefore = records(doc.project());
        QSignalSpy flag(&doc, &ProjectDocument::changedFlagChanged);

        QVERIFY(step(doc));
        // Any prompter text means the command complained, and the texts are printed if the check
        // fails.
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
        QCOMPARE(doc.undoStack().count(), 1);
        QCOMPARE(doc.undoStack().undoText(), text);
        QVERIFY(doc.isChanged());
        const QStringList done = state(doc.project());
        QStringList changed;
        // Only lines that are new after the step are collected, in the order state() produced
        // them.
        for (const QString &line : done)
            if (!before.contains(line))
                changed << line;
        QCOMPARE(changed, expected);
        const QList<const void *> recordsDone = records(doc.project());
        const QString dumpDone = DumpProject(doc.project());

        // Undo and redo give back every field, not only those the summary shows.
        doc.undoStack().undo();
        QCOMPARE(state(doc.project()), before);
        QCOMPARE(DumpProject(doc.project()), dumpBefore);
        QCOMPARE(records(doc.project()), recordsBefore);
        QVERIFY(!doc.isChanged());
        QCOMPARE(doc.undoStack().redoText(), text);

        doc.undoStack().redo();
        QCOMPARE(state(doc.project()), done);
        QCOMPARE(DumpProject(doc.project()), dumpDone);
        QCOMPARE(records(doc.project()), recordsDone);
        QVERIFY(doc.isChanged());
        // The flag is emitted exactly three times: true after the step, false after undo back to
        // the clean state, true after redo.
        QCOMPARE(flag.count(), 3);
        QCOMPARE(flag.at(0).at(0).toBool(), true);
        QCOMPARE(flag.at(1).at(0).toBool(), false);
        QCOMPARE(flag.at(2).at(0).toBool(), true);
    }

    // A deleted record waits in its command, out of reach of the project; undoing the
    // delete brings back the same record with every pointer to it.
    void deletedRecordsAreUnreachable()
    {
        ProjectDocument doc;
        doc.resetProject(buildHouse);
        // Holding a reference to the project is valid across the undo below, as the later lookups
        // through p rely on.
        Project &p = DocumentAccess::writable(doc);
        TPSObj *licht = p.ObjList.find(QStringLiteral("Licht"));
        TDevice *st1 = p.DevList.find(QStringLiteral("ST_1"));
        TPSModul *mod = st1->ModulP;
        QVERIFY(projectcmd::deleteModule(doc, QStringLiteral("FS20 ST")));
        QCOMPARE(p.ModulList.count(), 0);
        QCOMPARE(p.DevList.count(), 0);
        // indexOfRecord returns -1 for a record no longer in the list.
        QCOMPARE(p.ObjList.indexOfRecord(licht), -1);
        for (const auto &e : p.ObjList) {
            QVERIFY(e.rec->MainP != licht);
            QVERIFY(!e.rec->DeviceP);
        }
        // The presence switch was unbound, so the module delete leaves it in place.
        QCOMPARE(p.AnwSimSwitch, p.ObjList.find(QStringLiteral("Anwesenheitssimulation")));
        doc.undoStack().undo();
        QCOMPARE(p.ObjList.find(QStringLiteral("Licht")), licht);
        QCOMPARE(licht->DeviceP, st1);
        QCOMPARE(st1->ObjP, licht);
        QCOMPARE(st1->ModulP, mod);
        QCOMPARE(p.ObjList.find(QStringLiteral("Flurlicht"))->MainP, licht);
        // Undo restores all three channels with ST_1 first, their original order.
        QCOMPARE(mod->DeviceList.size(), 3);
        QCOMPARE(mod->DeviceList.constFirst(), st1);
    }

    // Refused commands push nothing and leave the flag alone.
    void refusals()
    {
        ProjectDocument doc;
        ScriptedPrompter prompter;
        DocumentAccess::writable(doc).setPrompter(&prompter);
        doc.resetProject(buildHouse);
        // "LICHT" clashes with "Licht" because case is ignored.
        QVERIFY(!projectcmd::createObject(doc, QStringLiteral("LICHT")));
        QVERIFY(!projectcmd::renameObject(doc, obj(doc, "Nacht"), QStringLiteral("flurlicht")));
        QVERIFY(!projectcmd::copyObject(doc, obj(doc, "Nacht"), QStringLiteral("Licht")));
        TPSObj copy = *obj(doc, "Nacht");
        copy.ObjNam = QStringLiteral("Licht");
        QVERIFY(!projectcmd::setObjectRecord(doc, obj(doc, "Nacht"), copy));
        // The bound channel takes the object's name; a second channel of that name would be
        // merged with it when the file is read again.
        QVERIFY(!projectcmd::renameObject(doc, obj(doc, "Licht"), QStringLiteral("st 3")));
        QCOMPARE(prompter.texts(),
            QStringList({ "Es gibt schon ein Objekt mit diesem Namen: LICHT",
                "Es gibt schon ein Objekt mit diesem Namen: flurlicht",
                "Es gibt schon ein Objekt mit diesem Namen: Licht",
                "Es gibt schon ein Objekt mit diesem Namen: Licht",
                "Es gibt schon ein Gerät mit diesem Namen: st_3" }));
        QVERIFY(!projectcmd::createObject(doc, QStringLiteral("  ")));
        QVERIFY(!projectcmd::deleteModule(doc, QStringLiteral("fehlt")));
        auto mod = std::make_unique<TPSModul>();
        mod->Name = QStringLiteral("FS20 st");
        // "FS20 st" clashes with the module "FS20 ST" ignoring case. The next call fails on its
        // channel "st_1" against ST_1.
        QVERIFY(!projectcmd::addModule(doc, std::move(mod), {}));
        mod = std::make_unique<TPSModul>();
        mod->Name = QStringLiteral("Neu");
        std::vector<std::unique_ptr<TDevice>> channels;
        channels.push_back(std::make_unique<TDevice>());
        channels.back()->DevNam = QStringLiteral("st_1");
        QVERIFY(!projectcmd::addModule(doc, std::move(mod), std::move(channels)));
        // None of the refusals above pushed a command or set the changed flag.
        QCOMPARE(doc.undoStack().count(), 0);
        QVERIFY(!doc.isChanged());
        // Renaming to the same name in other case is no clash.
        QVERIFY(projectcmd::renameObject(doc, obj(doc, "Nacht"), QStringLiteral("NACHT")));
        QCOMPARE(obj(doc, "nacht")->ObjNam, QStringLiteral("NACHT"));
    }

    // The signals the item models follow: removal around the change, then the records
    // whose pointers changed; a rename names the old key.
    void signalsAroundChanges()
    {
        ProjectDocument doc;
        doc.resetProject(buildHouse);
        QStringList seen;
        // Each call makes a handler tagged with its own label, so one factory serves all four add
        // and remove signals.
        const auto log = [&](const char *what) {
            return [&seen, what](ProjectList list, qsizetype a, qsizetype b) {
                seen << QStringLiteral("%1 %2 %3 %4")
                            .arg(QLatin1String(what))
                            .arg(int(list))
                            .arg(a)
                            .arg(b);
            };
        };
        connect(&doc, &ProjectDocument::recordsAboutToBeRemoved, this, log("-?"));
        connect(&doc, &ProjectDocument::recordsRemoved, this, log("-"));
        connect(&doc, &ProjectDocument::recordsAboutToBeAdded, this, log("+?"));
        connect(&doc, &ProjectDocument::recordsAdded, this, log("+"));
        connect(&doc, &ProjectDocument::recordChanged, this, [&](ProjectList list, qsizetype i) {
            seen << QStringLiteral("c %1 %2").arg(int(list)).arg(i);
        });
        connect(&doc, &ProjectDocument::recordRenamed, this,
            [&](ProjectList list, qsizetype i, const QString &old) {
                seen << QStringLiteral("r %1 %2 %3").arg(int(list)).arg(i).arg(old);
            });
        const int objects = int(ProjectList::Objects);
        const int devices = int(ProjectList::Devices);

        projectcmd::deleteObject(doc, obj(doc, "Licht"));
        // Licht is object 0. After it is removed, object 0 is Flurlicht, whose MainP was cleared,
        // and device 0 is ST_1, whose ObjP was cleared.
        QCOMPARE(seen,
            QStringList({ QStringLiteral("-? %1 0 0").arg(objects),
                QStringLiteral("- %1 0 0").arg(objects), QStringLiteral("c %1 0").arg(objects),
                QStringLiteral("c %1 0").arg(devices) }));
        seen.clear();
        doc.undoStack().undo();
        // Undo reinserts Licht at 0, so Flurlicht is object 1 again. Both pointers are then
        // reported restored.
        QCOMPARE(seen,
            QStringList({ QStringLiteral("+? %1 0 0").arg(objects),
                QStringLiteral("+ %1 0 0").arg(objects), QStringLiteral("c %1 1").arg(objects),
                QStringLiteral("c %1 0").arg(devices) }));
        seen.clear();
        projectcmd::renameObject(doc, obj(doc, "Flurlicht"), QStringLiteral("Diele"));
        // The bound channel ST_2 (device 1) is renamed before the object. Then come Licht and
        // Nacht, whose program lines name Flurlicht, and MakroTimeList row 2,
        // "Mi;08:00;Flurlicht".
        QCOMPARE(seen,
            QStringList({ QStringLiteral("r %1 1 ST_2").arg(devices),
                QStringLiteral("r %1 1 Flurlicht").arg(objects),
                QStringLiteral("c %1 0").arg(objects), QStringLiteral("c %1 2").arg(objects),
                QStringLiteral("c %1 2").arg(int(ProjectList::MacroTimes)) }));
    }
};

// Unlike the GUI-less main in the model test, this creates a full application object before
// running the tests.
QTEST_MAIN(TestProjectCommands)
#include "test_project_commands.moc"
