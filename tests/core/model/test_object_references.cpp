// Which lines use an object, which objects may serve as special objects, and the state and
// picture lists of user kinds.

#include "core/model/kind_tables.h"
#include "core/model/object_references.h"
#include "core/model/project.h"
#include "test_support.h"

#include <QtTest>

namespace {

TPSObj *add(Project &p, const QString &name, QChar art, const QStringList &program = {})
{
    TPSObj *o = p.CreateObject(name, true, false);
    o->ObjArt = art;
    o->AnwList = program;
    return o;
}

} // namespace

class TestObjectReferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineRules_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("uses");
        // Stored lines: "-" in front, menu lines with their marker character.
        QTest::newRow("menu statement") << u"-\x1CLicht einschalten"_qs << true;
        QTest::newRow("manual, other case") << u"-  LICHT:=an"_qs << true;
        QTest::newRow("in a condition") << u"-wenn Tuer geöffnet dann Licht:=an"_qs << true;
        QTest::newRow("part of a longer name") << u"-Flurlicht einschalten"_qs << false;
        QTest::newRow("name followed by digit") << u"-Licht2:=an"_qs << false;
        QTest::newRow("underscore joins words") << u"-Licht_Flur:=an"_qs << false;
        QTest::newRow("only in quotes") << u"-Anzeige:=\"Licht ist an\""_qs << false;
        QTest::newRow("quotes then the name") << u"-Anzeige:=\"x\" + Licht"_qs << true;
        QTest::newRow("after a comment") << u"-x:=1 // Licht"_qs << false;
        QTest::newRow("comment line") << u"-// Licht einschalten"_qs << false;
        QTest::newRow("indented comment line") << u"  -//Licht"_qs << false;
        QTest::newRow("before a comment") << u"-Licht:=an // Flur"_qs << true;
        QTest::newRow("later hit counts") << u"-Flurlicht:=Licht"_qs << true;
        QTest::newRow("end of line") << u"-x:=Licht"_qs << true;
    }
    void lineRules()
    {
        QFETCH(QString, line);
        QFETCH(bool, uses);
        QCOMPARE(LineUsesName(line, u"Licht"_qs), uses);
    }

    void findsLinesInOtherObjectsOnly()
    {
        Project p;
        add(p, u"Licht"_qs, u'U', { u"-Licht:=an"_qs });
        add(p, u"Abend"_qs, u'M',
            { u"-// Licht"_qs, u"-\x1C  Licht einschalten"_qs, u"-Flurlicht einschalten"_qs,
                u"-   licht:=aus"_qs });
        add(p, u"Morgen"_qs, u'M', { u"-Anzeige:=\"Licht\""_qs });
        const QList<ObjectReference> refs = FindReferences(p, u"Licht"_qs);
        QCOMPARE(refs.size(), 2);
        QCOMPARE(refs[0].objectName, u"Abend"_qs);
        QCOMPARE(refs[0].line, 1);
        QCOMPARE(refs[0].entry, u"Abend  :  Licht einschalten"_qs);
        QCOMPARE(refs[1].line, 3);
        QCOMPARE(refs[1].entry, u"Abend  :  licht:=aus"_qs);

        QCOMPARE(
            ReferencesHeadLine(u"Licht"_qs, 2), u"Licht wird in folgenden Makros verwendet:"_qs);
        QCOMPARE(ReferencesHeadLine(u"Morgen"_qs, 0), u"Morgen wird in keinem Makro verwendet"_qs);
        QVERIFY(FindReferences(p, u"Morgen"_qs).isEmpty());
    }

    void specialObjectChoices()
    {
        Project p;
        p.Kinds.build(kDefaultHardwareFamilies, nullptr);
        BuildKindLists(p);
        add(p, u"Meldung"_qs, u'S');
        add(p, u"Uhr"_qs, u'S')->InternObj = 130; // bit 2 set: internal
        add(p, u"Intern1"_qs, u'S')->InternObj = 1; // bit 2 clear
        add(p, u"Level"_qs, u'N');
        TPSObj *dec = add(p, u"Dezimal"_qs, u'N');
        dec->Format = 1;
        dec->StartVal = u"12"_qs;
        TPSObj *sw = add(p, u"Heizen"_qs, u'U');
        sw->ValCode = 2;
        sw->TypInfo = TypInfoOf(p, u"Schalter"_qs);
        TPSObj *cool = add(p, u"Kuehlen"_qs, u'U');
        cool->ValCode = 2;
        cool->DevCode = 10010;
        cool->TypInfo = sw->TypInfo;
        TPSObj *shutter = add(p, u"Rollo"_qs, u'U');
        shutter->ValCode = 2;
        shutter->TypInfo = TypInfoOf(p, u"Rolllade"_qs);
        TPSObj *three = add(p, u"Drei"_qs, u'U');
        three->ValCode = 3;
        TPSObj *hw = add(p, u"Funk"_qs, u'U');
        hw->ValCode = 2;
        hw->HdwTyp = 4;

        const QString blank;
        QCOMPARE(SpecialObjectChoices(p, SpecialObject::Sabotage),
            QStringList({ blank, u"Meldung"_qs, u"Intern1"_qs }));
        QCOMPARE(SpecialObjectChoices(p, SpecialObject::GeneralError),
            SpecialObjectChoices(p, SpecialObject::LowBattery));
        QCOMPARE(SpecialObjectChoices(p, SpecialObject::HistoryLevel),
            QStringList({ blank, u"Level"_qs }));
        QCOMPARE(SpecialObjectChoices(p, SpecialObject::SysLogSwitch),
            QStringList(
                { blank, u"Level"_qs, u"Heizen"_qs, u"Kuehlen"_qs, u"Rollo"_qs, u"Drei"_qs }));
        QCOMPARE(SpecialObjectChoices(p, SpecialObject::MainSwitchHeating),
            QStringList({ blank, u"Heizen"_qs, u"Kuehlen"_qs, u"Funk"_qs }));
        QCOMPARE(SpecialObjectChoices(p, SpecialObject::MainSwitchCooling),
            QStringList({ blank, u"Heizen"_qs, u"Funk"_qs }));

        TProjectData data;
        SpecialObjectField(data, SpecialObject::MainSwitchCooling) = u"Heizen"_qs;
        SpecialObjectField(data, SpecialObject::Sabotage) = u"Meldung"_qs;
        QCOMPARE(data.MainSwitchCooling, u"Heizen"_qs);
        QCOMPARE(data.SabotageMacro, u"Meldung"_qs);
        QCOMPARE(SpecialObjectLabel(SpecialObject::HistoryLevel), u"Level für History"_qs);
    }

    void reservedKindNames()
    {
        for (const char16_t *n : { u"zahl", u"MAKRO", u"TempSensor", u" Dimmer ", u"analogin" })
            QVERIFY2(IsReservedKindName(QString::fromUtf16(n)), qPrintable(QString::fromUtf16(n)));
        for (const char16_t *n : { u"Markise2", u"Licht", u"Zahlen" })
            QVERIFY2(!IsReservedKindName(QString::fromUtf16(n)), qPrintable(QString::fromUtf16(n)));
    }

    void userKindStrings()
    {
        UserKind k { u"Ampel"_qs, { u"rot"_qs, u"gelb"_qs, u"gruen"_qs },
            { u"RUP_LED1"_qs, QString(), u"BC:\\bilder\\gruen.png"_qs } };
        QCOMPARE(k.typInfo(), u"Ampel;1Z:rot;2Z:gelb;3Z:gruen"_qs);
        QCOMPARE(k.typInfoB(), u"Ampel;1B:RUP_LED1;3B:BC:\\bilder\\gruen.png"_qs);
        QVERIFY(k.swapStates(2, 1));
        QCOMPARE(k.typInfo(), u"Ampel;1Z:rot;2Z:gruen;3Z:gelb"_qs);
        QCOMPARE(k.typInfoB(), u"Ampel;1B:RUP_LED1;2B:BC:\\bilder\\gruen.png"_qs);
        QVERIFY(!k.swapStates(2, 3));

        const UserKind back = UserKind::fromStrings(k.typInfo(), k.typInfoB());
        QCOMPARE(back.name, k.name);
        QCOMPARE(back.states, k.states);
        QCOMPARE(back.pictures, k.pictures);

        k.removeState(0);
        k.removeState(0);
        QCOMPARE(k.typInfo(), u"Ampel;1Z:gelb"_qs);
        QVERIFY(k.typInfoB().isEmpty()); // no picture left: no picture list

        // Values written by older files are read over.
        const UserKind old = UserKind::fromStrings(u"Tor;1Z:zu;1V:B0;2Z:auf;2V:B1"_qs, QString());
        QCOMPARE(old.states, QStringList({ u"zu"_qs, u"auf"_qs }));
        QCOMPARE(old.pictures, QStringList({ QString(), QString() }));
    }

    void userKindsReplaceOnlyUserEntries()
    {
        Project p;
        p.Kinds.build(kDefaultHardwareFamilies, nullptr);
        BuildKindLists(p);
        const qsizetype builtIn = p.TypDefList.count();
        const qsizetype builtInB = p.TypDefBList.count();
        SetUserKinds(p,
            { { u"Ampel"_qs, { u"rot"_qs }, { u"RUP_LED1"_qs } },
                { u"Tor"_qs, { u"zu"_qs, u"auf"_qs }, { QString(), QString() } } });
        QCOMPARE(p.TypDefList.count(), builtIn + 2);
        QCOMPARE(p.TypDefBList.count(), builtInB + 1);
        QCOMPARE(p.TypDefList.find(u"tor"_qs)->s, u"Tor;1Z:zu;2Z:auf"_qs);
        QCOMPARE(p.TypDefList.find(u"Tor"_qs)->Art, quint8(2));
        QCOMPARE(UserKinds(p).size(), 2);
        QCOMPARE(UserKinds(p).at(0).pictures, QStringList({ u"RUP_LED1"_qs }));

        SetUserKinds(p, { { u"Tor"_qs, { u"zu"_qs }, { QString() } } });
        QCOMPARE(p.TypDefList.count(), builtIn + 1);
        QCOMPARE(p.TypDefBList.count(), builtInB);
        QVERIFY(!p.TypDefList.contains(u"Ampel"_qs));
        QVERIFY(p.TypDefList.find(u"Licht"_qs)); // built-in kinds stay
    }
};

QTEST_GUILESS_MAIN(TestObjectReferences)
#include "test_object_references.moc"
