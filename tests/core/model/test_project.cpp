/*
 * Tests the Project model with Qt Test, covering object creation defaults and name clashes,
 * order-number allocation, whole-word renaming inside program lines and selected list fields,
 * module deletion with its cascade, project clearing, the special clock and presence-switch
 * objects, re-keying and binding devices by order number. Each test builds its own Project on the
 * stack, so no state carries over between tests. The addModule helper wires a module, its channel
 * devices and their objects with pointers in both directions, the way the project links them.
 * initTestCase runs testsupport::pinGermanLocale once before any test.
 */
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QtTest>

class TestProject : public QObject
{
    Q_OBJECT

    // A module with two channels, each bound to an object of its own.
    static TPSModul *addModule(Project &p, const QString &name, const QStringList &objects)
    {
        // The list takes ownership of the unique_ptr under the given key and hands back the raw
        // record pointer used for wiring.
        auto *mod = p.ModulList.append(name, std::make_unique<TPSModul>());
        mod->Name = name;
        for (const QString &o : objects) {
            // A true second argument gives the object the next order number, which the channel
            // copies below. A false third argument keeps a name clash from reaching the prompter.
            TPSObj *obj = p.CreateObject(o, true, false);
            // Channel keys are the object name plus "_K", so "Lampe1" gets the channel "Lampe1_K".
            auto *dev = p.DevList.append(o + QStringLiteral("_K"), std::make_unique<TDevice>());
            dev->DevNam = o + QStringLiteral("_K");
            dev->ModulP = mod;
            // Binding is kept on both sides: equal order numbers, device to object, object to
            // device, and the module's DeviceList holds the channel.
            dev->OrdNo = obj->OrdNo;
            dev->ObjP = obj;
            obj->DeviceP = dev;
            mod->DeviceList.append(dev);
        }
        return mod;
    }

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // The second argument is false here, so no order number is given and OrdNo stays 0.
    void createObjectDefaults()
    {
        Project p;
        TPSObj *o = p.CreateObject(QStringLiteral("Wohnzimmer Licht"), false, true);
        QVERIFY(o);
        // ObjNam replaces the space with an underscore, while the description and the list key
        // keep the text as given.
        QCOMPARE(o->ObjNam, QStringLiteral("Wohnzimmer_Licht"));
        QCOMPARE(o->ObjDescr, QStringLiteral("Wohnzimmer Licht"));
        QCOMPARE(p.ObjList.keyAt(0), QStringLiteral("Wohnzimmer Licht"));
        QCOMPARE(o->ObjArt, QLatin1Char('U'));
        QCOMPARE(o->maxVal, 999999999.0);
        QCOMPARE(o->ExecEvent, quint16(32768));
        QVERIFY(o->Used);
        QCOMPARE(o->Width, 64);
        QCOMPARE(o->Height, 64);
        QVERIFY(o->Plan.isEmpty());
        QVERIFY(o->VisuForm.isEmpty());
        QVERIFY(!o->TimeTabList);
        QCOMPARE(o->OrdNo, 0);
    }

    // The clash check ignores case. With a true third argument the clash is reported through the
    // prompter; with false the object is refused silently, so only one message is collected.
    void createObjectRefusesDuplicateIgnoringCase()
    {
        Project p;
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        QVERIFY(p.CreateObject(QStringLiteral("Licht1"), true, true));
        QVERIFY(!p.CreateObject(QStringLiteral("LICHT1"), true, true));
        QCOMPARE(prompter.texts(),
            QStringList { QStringLiteral("Es gibt schon ein Objekt mit diesem Namen: LICHT1") });
        QVERIFY(!p.CreateObject(QStringLiteral("licht1"), true, false));
        QCOMPARE(prompter.texts().size(), 1);
        QCOMPARE(p.ObjList.count(), 1);
    }

    // NextOrdNo returns one above the highest OrdNo and does not fill gaps. An empty project gives
    // 1; with 3 and 7 taken it gives 8, and CreateObject with true assigns that 8.
    void nextOrdNo()
    {
        Project p;
        QCOMPARE(p.NextOrdNo(), 1);
        p.CreateObject(QStringLiteral("A"), false, false)->OrdNo = 3;
        p.CreateObject(QStringLiteral("B"), false, false)->OrdNo = 7;
        QCOMPARE(p.NextOrdNo(), 8);
        QCOMPARE(p.CreateObject(QStringLiteral("C"), true, false)->OrdNo, 8);
    }

    // A name is replaced only as a whole word, ignoring case. Digits, underscore and umlauts
    // extend a word, so "Licht2", "Licht_Flur" and "ÄLicht" are left alone. Quotes, spaces and
    // line end delimit a word. The quote row also shows that trailing spaces are dropped from the
    // result.
    void renameInLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("assignment") << "-Licht:=an"
                                    << "-Lampe:=an";
        QTest::newRow("longer name") << "-Licht2:=an"
                                     << "-Licht2:=an";
        QTest::newRow("suffix of word") << "-Flurlicht:=an"
                                        << "-Flurlicht:=an";
        QTest::newRow("case ignored") << "-wenn LICHT eingeschaltet"
                                      << "-wenn Lampe eingeschaltet";
        QTest::newRow("twice") << "-Licht:=Licht"
                               << "-Lampe:=Lampe";
        QTest::newRow("underscore joins") << "-Licht_Flur:=an"
                                          << "-Licht_Flur:=an";
        QTest::newRow("umlaut joins") << "-ÄLicht:=an"
                                      << "-ÄLicht:=an";
        QTest::newRow("quote delimits") << "-\"Licht\" ist an  "
                                        << "-\"Lampe\" ist an";
        QTest::newRow("end of line") << "-einschalten Licht"
                                     << "-einschalten Lampe";
        // A line with a control character after the dash is still searched past the leading
        // blanks.
        QTest::newRow("menu line") << QStringLiteral("-\u001C  Licht einschalten")
                                   << QStringLiteral("-\u001C  Lampe einschalten");
    }
    void renameInLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(Project::renameInLine(line, QStringLiteral("Licht"), QStringLiteral("Lampe")),
            expected);
    }

    // Only chosen fields are rewritten: every program line of every object, the fourth field of
    // each AnwSimList row and the third field of each MakroTimeList row. The second AnwSimList row
    // has "Licht" in its second field and the last MakroTimeList row has it in its first field,
    // and both stay unchanged. Case is ignored in matching, so "licht" and "LICHT" are replaced.
    void renameInReferencesTouchesOnlyTheNamedFields()
    {
        Project p;
        p.CreateObject(QStringLiteral("X"), false, false)->AnwList << QStringLiteral("-Licht:=an")
                                                                   << QStringLiteral("-Licht2:=an");
        p.AnwSimList << QStringLiteral("Täglich;18:00:00;22:00:00;licht;an;00:10:00;")
                     << QStringLiteral("Täglich;Licht;;Flur;an;;");
        p.MakroTimeList << QStringLiteral("Montag;07:00:00;LICHT")
                        << QStringLiteral("Licht;07:00:00;Morgen");
        p.RenameInReferences(QStringLiteral("Licht"), QStringLiteral("Lampe"));
        QCOMPARE(p.ObjList.at(0)->AnwList,
            (QStringList { QStringLiteral("-Lampe:=an"), QStringLiteral("-Licht2:=an") }));
        QCOMPARE(p.AnwSimList,
            (QStringList { QStringLiteral("Täglich;18:00:00;22:00:00;Lampe;an;00:10:00;"),
                QStringLiteral("Täglich;Licht;;Flur;an;;") }));
        QCOMPARE(p.MakroTimeList,
            (QStringList { QStringLiteral("Montag;07:00:00;Lampe"),
                QStringLiteral("Licht;07:00:00;Morgen") }));
    }

    void deleteModuleRemovesChannelsObjectsAndTheirReferences()
    {
        Project p;
        addModule(p, QStringLiteral("M1"), { QStringLiteral("Lampe1"), QStringLiteral("Lampe2") });
        addModule(p, QStringLiteral("M2"), { QStringLiteral("Lampe3") });
        TPSObj *keeper = p.CreateObject(QStringLiteral("Haupt"), true, false);
        TPSObj *child = p.CreateObject(QStringLiteral("Kind"), true, false);
        // child depends on an object of M1, while keeper depends on one of M2, which must survive.
        child->MainP = p.ObjList.find(QStringLiteral("Lampe1"));
        keeper->MainP = p.ObjList.find(QStringLiteral("Lampe3"));
        p.MakroTimeList << QStringLiteral("Montag;07:00:00;Lampe1")
                        << QStringLiteral("Montag;07:00:00;Lampe3");
        p.AnwSimSwitch = p.ObjList.find(QStringLiteral("Lampe2"));

        // The delete removes M1, both its channels and their objects. It drops the MakroTimeList
        // rows naming them and clears the MainP and AnwSimSwitch pointers that pointed at them.
        p.DeleteModule(QStringLiteral("m1")); // look-up ignores case
        QCOMPARE(p.ModulList.count(), 1);
        QCOMPARE(p.DevList.count(), 1);
        QVERIFY(!p.ObjList.contains(QStringLiteral("Lampe1")));
        QVERIFY(!p.ObjList.contains(QStringLiteral("Lampe2")));
        QCOMPARE(p.MakroTimeList, QStringList { QStringLiteral("Montag;07:00:00;Lampe3") });
        QCOMPARE(child->MainP, nullptr);
        QCOMPARE(p.AnwSimSwitch, nullptr);
        QVERIFY(keeper->MainP);

        // An unknown module name changes nothing.
        p.DeleteModule(QStringLiteral("gibt es nicht"));
        QCOMPARE(p.ModulList.count(), 1);
    }

    // ClearProject empties the project data, including the project password kept inside EinstData.
    // The type definitions in TypDefList survive.
    void clearProjectEmptiesTheProjectButNotTheTables()
    {
        Project p;
        addModule(p, QStringLiteral("M1"), { QStringLiteral("Lampe1") });
        p.UserList.append(QStringLiteral("Anna"), std::make_unique<TUserData>());
        p.ViewList.append(QStringLiteral("EG"), std::make_unique<TViewInfo>());
        p.TypDefList.append(QStringLiteral("Licht"), std::make_unique<TStrObj>());
        p.GroupList << QStringLiteral("Alle");
        p.EinstData.ProjectPassword = QStringLiteral("geheim");
        p.AppUserPassword = QStringLiteral("app");
        p.HeatProfiles = QStringLiteral("Profil;06:00;21");
        p.EinstData.HeatProfiles = QStringLiteral("Werkstatt;07:00;20");
        p.Security.Passw[0] = QStringLiteral("master");
        p.ProjectData.SabotageMacro = QStringLiteral("Alarm");
        p.FileName = QStringLiteral("Projekte/Haus.SPG");
        p.ClearProject();
        QVERIFY(p.FileName.isEmpty());
        QVERIFY(p.Security.Passw[0].isEmpty());
        QVERIFY(p.ProjectData.SabotageMacro.isEmpty());
        QVERIFY(p.ObjList.isEmpty());
        QVERIFY(p.DevList.isEmpty());
        QVERIFY(p.ModulList.isEmpty());
        QVERIFY(p.ViewList.isEmpty());
        QVERIFY(p.UserList.isEmpty());
        QVERIFY(p.GroupList.isEmpty());
        QVERIFY(p.EinstData.ProjectPassword.isEmpty());
        QCOMPARE(p.TypDefList.count(), 1);
        QVERIFY(p.AppUserPassword.isEmpty());
        QVERIFY(p.HeatProfiles.isEmpty());
        // The workstation's own heating profiles are a setting, not part of the project.
        QCOMPARE(p.EinstData.HeatProfiles, QStringLiteral("Werkstatt;07:00;20"));
    }

    // The order numbers show allocation in creation order: the clock is first (1), the switch
    // second (2).
    void specialObjects()
    {
        Project p;
        // The switch takes its TypInfo text and HdwKind from the "Schalter" type definition, whose
        // number here is 1.
        p.TypDefList.append(QStringLiteral("Schalter"),
            std::make_unique<TStrObj>(
                TStrObj { QStringLiteral("Schalter;1Z:aus;1V:B0;2Z:an;2V:B1"), 1 }));
        p.EnsureClockObject();
        TPSObj *uhr = p.ObjList.find(QStringLiteral("Uhr"));
        QVERIFY(uhr);
        QCOMPARE(uhr->ObjTyp, QStringLiteral("Zeichen"));
        QCOMPARE(uhr->ObjArt, QLatin1Char('S'));
        QCOMPARE(uhr->ExecTime, quint16(32));
        QCOMPARE(uhr->InternObj, quint8(130));
        QCOMPARE(uhr->OrdNo, 1);
        QCOMPARE(uhr->AnwList, QStringList { QStringLiteral("-Uhr:=UHRZEIT") });

        p.EnsurePresenceSwitch();
        TPSObj *sw = p.ObjList.find(QStringLiteral("Anwesenheitssimulation"));
        QVERIFY(sw);
        QCOMPARE(p.AnwSimSwitch, sw);
        QCOMPARE(sw->TypInfo, QStringLiteral("Schalter;1Z:aus;1V:B0;2Z:an;2V:B1"));
        QCOMPARE(sw->HdwKind, quint16(1));
        QCOMPARE(sw->InternObj, quint8(1));
        QCOMPARE(sw->OrdNo, 2);
        // A second call finds the existing switch, so the object count stays at two.
        p.EnsurePresenceSwitch(); // never twice
        QCOMPARE(p.ObjList.count(), 2);
    }

    // RekeyLists rebuilds the list keys from the renamed ObjNam and module Name. Lookups ignore
    // case, so "stehlampe" and "AKTOR" find the new keys and the old key is gone.
    void rekeyAfterRename()
    {
        Project p;
        addModule(p, QStringLiteral("M1"), { QStringLiteral("Lampe 1") });
        TPSObj *o = p.ObjList.at(0);
        o->ObjNam = QStringLiteral("Stehlampe");
        p.ModulList.at(0)->Name = QStringLiteral("Aktor");
        p.RekeyLists();
        QCOMPARE(p.ObjList.find(QStringLiteral("stehlampe")), o);
        QVERIFY(!p.ObjList.contains(QStringLiteral("Lampe 1")));
        QVERIFY(p.ModulList.contains(QStringLiteral("AKTOR")));
    }

    // bindDevicesByOrdNo pairs objects and devices that share an OrdNo and sets both pointers. The
    // device takes only the low byte of the object's HdwTyp: 0x1234 becomes 0x34. D2 has OrdNo 99,
    // which no object holds, so it stays unbound.
    void bindingByOrdNoPairsBothSides()
    {
        Project p;
        TPSObj *a = p.CreateObject(QStringLiteral("A"), true, false);
        a->HdwTyp = 0x1234;
        p.CreateObject(QStringLiteral("B"), true, false);
        auto *d1 = p.DevList.append(QStringLiteral("D1"), std::make_unique<TDevice>());
        d1->OrdNo = a->OrdNo;
        auto *d2 = p.DevList.append(QStringLiteral("D2"), std::make_unique<TDevice>());
        d2->OrdNo = 99;
        p.bindDevicesByOrdNo();
        QCOMPARE(a->DeviceP, d1);
        QCOMPARE(d1->ObjP, a);
        QCOMPARE(d1->HdwTyp, quint8(0x34));
        QCOMPARE(d2->ObjP, nullptr);
    }
};

// Runs the tests without a GUI application object, and the moc include provides the Q_OBJECT code
// for this source file.
QTEST_GUILESS_MAIN(TestProject)
#include "test_project.moc"
