/*
 * Builds a small test project, a house with objects of many kinds, and produces statement lines in
 * the stored form the editors write. build fills the kind tables and then adds every object
 * through add, which takes each object's type info from those tables. addThermostat and
 * addEveryFormMacro also go through add, so they belong after build. everyForm yields menu lines,
 * one range section and manual lines that name the house's objects plus the macro variables x and
 * modus, which addEveryFormMacro declares alongside it.
 */
#pragma once
// A small house for the compiler tests: one object of every value kind the language treats
// differently, and helpers that store statement lines as the editors do.

#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/model/kind_tables.h"
#include "core/model/project.h"

namespace house {

// Menu and generated lines are stored as stmt::kLive, then their own marker, then the text; manual
// lines are converted by ManualLineToStored instead.
inline QString menu(const QString &text)
{
    return QString(stmt::kLive) + stmt::kMenu + text;
}
inline QString manual(const QString &text)
{
    return ManualLineToStored(text);
}
inline QString generated(const QString &text)
{
    return QString(stmt::kLive) + stmt::kGenerated + text;
}

// Creates the object, sets its kind and the type info found for that kind in p, and only then
// applies the kind's defaults. The object is returned so callers can set further fields in one
// expression, as build does for ValCode and ObjArt.
inline TPSObj *add(Project &p, const QString &name, const QString &kind)
{
    TPSObj *o = p.CreateObject(name, true, false);
    o->ObjTyp = kind;
    o->TypInfo = TypInfoOf(p, kind);
    ApplyKindDefaults(*o);
    return o;
}

// Every menu statement form and every construct of the manual language, written right.
inline QStringList everyForm()
{
    QStringList l;
    // Menu forms in order. An entry prefixed with two spaces sits inside the BuildCondition or
    // BuildOtherwise block around it, and each condition is closed by BuildBlockEnd. Plain strings
    // such as "e-mails holen" get the menu prefix just like the built ones.
    for (const QString &s :
        { BuildSwitchOn(u"Flurlicht"_qs), BuildSwitchOn(u"Flurlicht"_qs, u"00:00:30"_qs),
            BuildSwitchOn(u"Flurlicht"_qs, u"00:10:00"_qs),
            BuildSwitchOn(u"Flurlicht"_qs, u"00:01:30"_qs), BuildSwitchOff(u"Flurlicht"_qs),
            BuildToggle(u"Lampe"_qs), BuildOpen(u"Rollo"_qs), BuildClose(u"Rollo"_qs),
            BuildDriveTo(u"Rollo"_qs, u"halb"_qs), BuildSameAs(u"Lampe"_qs, u"Flurlicht"_qs),
            BuildSetState(u"Lampe"_qs, u"an"_qs),
            BuildSetText(u"Anzeige"_qs, { u"Guten"_qs, u"Morgen"_qs }),
            BuildSetNumber(u"Dimmer"_qs, u"40"_qs), BuildSetNumber(u"Dimmer"_qs, u"40"_qs, u"3"_qs),
            BuildSetNumber(u"Zaehler"_qs, u"steuern"_qs), BuildWait(u"00:00:05"_qs),
            BuildWait(u"01:00:00"_qs), BuildPlayWave(u"C:\\Gong.wav"_qs),
            BuildStartProgram(u"C:\\a.exe"_qs), BuildCallMacro(u"Nacht"_qs),
            BuildStartMacro(u"Nacht"_qs),
            BuildSendMail(u"x@y.de"_qs, { u"l1"_qs, u"l2; mit Semikolon"_qs }),
            BuildCondition(u"Tag ist \"Montag\""_qs), u"  "_qs + BuildSwitchOn(u"Lampe"_qs),
            BuildOtherwise(), u"  "_qs + BuildSwitchOff(u"Lampe"_qs), BuildBlockEnd(),
            BuildCondition(u"Uhrzeit groesser \"22:00:00\""_qs), BuildBlockEnd(),
            BuildCondition(u"Uhrzeit groesser Sonnenuntergang"_qs), BuildBlockEnd(),
            BuildCondition(u"Lampe eingeschaltet und Uhrzeit kleiner Sonnenaufgang"_qs),
            BuildBlockEnd(), BuildCondition(u"Tuer  geöffnet "_qs), BuildBlockEnd(),
            BuildCondition(u"Tag ist nicht \"Sonntag\" oder Temp groesser 20,5"_qs),
            BuildBlockEnd(), BuildCondition(u"Datum ist gleich \"24.12.2024\""_qs), BuildBlockEnd(),
            BuildCondition(u"Schaltdauer(Lampe) groesser \"00:10:00\""_qs), BuildBlockEnd(),
            BuildCondition(u"Alarm ist gleich \"Alarm\" und Rollo ist ungleich \"oben\""_qs),
            BuildBlockEnd(), BuildCondition(u"Lampe ist gleich Flurlicht"_qs), BuildBlockEnd(),
            BuildAssignment(u"AnzeigeSA"_qs, u"SONNENAUFGANG"_qs), u"e-mails holen"_qs,
            BuildNoSend(u"Flurlicht"_qs) })
        l << menu(s);
    // The range section is appended as BuildRangeSection returns it, without the menu prefix.
    l << BuildRangeSection(u"Temp"_qs, u"20"_qs, u"25.5"_qs, { BuildSwitchOff(u"Lampe"_qs) });
    // Manual lines, stored through manual; they reach into Heizung's system variables and into the
    // macro variables x and modus.
    for (const char16_t *s : { u"// Handgeschriebener Teil",
             u"wenn (Temp groesser 20,5 oder Temp < -5) und modus = 0 dann",
             u"  Zaehler:=Zaehler + 1 // zählen", u"  Heizung.Solltemperatur:=21,5",
             u"  x:=(x * 2 - 1) / 4", u"sonst", u"  wenn Zaehler >= 3 dann", u"    verlassen",
             u"  endewenn", u"endewenn", u"aktivieren(Lampe)", u"deaktivieren(Lampe)",
             u"Starte(Nacht)", u"Aufrufen(Nacht)", u"Startuhr(Lampe)", u"Startuhr(x)",
             u"sichtbar(Lampe)", u"unsichtbar(Lampe)", u"Sprachausgabe(\"Hallo\")",
             u"Anzeigen(\"Hallo\", 10)", u"LöscheAnzeige()", u"Rollo runterfahren",
             u"Rollo rauffahren", u"Schloss verriegeln", u"Schloss entriegeln",
             u"wenn Schloss verriegelt und aktiviert(Lampe) dann", u"erledigt", u"endewenn",
             u"wenn geschaltet(Knopf) oder Stoppzeit(Lampe) >= 60 oder Schaltdauer kleiner 5 dann",
             u"  Anzeige:=\"Temp: \" + Temp + \" Grad um \" + UHRZEIT", u"endewenn",
             u"wenn Temp zwischen 18 und 22,5 und Stunde > 6 und Monatstag <> 1 dann", u"endewenn",
             u"Lampe einschalten für \"00:00:10\"", u"warte 2 Minuten",
             u"Heizung.Zeittabelle:=\"an\"" })
        l << manual(QString::fromUtf16(s));
    return l;
}

/// Fills p with the house; the kind tables are built first.
inline void build(Project &p)
{
    p.Kinds.build(kDefaultHardwareFamilies, nullptr);
    BuildKindLists(p);
    add(p, QStringLiteral("Flurlicht"), QStringLiteral("Licht"));
    add(p, QStringLiteral("Lampe"), QStringLiteral("Licht"));
    add(p, QStringLiteral("Rollo"), QStringLiteral("Rolllade"));
    add(p, QStringLiteral("Tuer"), QStringLiteral("TuerFenster"))->ValCode = 5;
    add(p, QStringLiteral("Schloss"), QStringLiteral("Tuerschloss"));
    add(p, QStringLiteral("Alarm"), QStringLiteral("ASensor"));
    add(p, QStringLiteral("Temp"), QStringLiteral("TempSensor"));
    add(p, QStringLiteral("Anzeige"), QStringLiteral("Zeichen"))->ObjArt = QLatin1Char('S');
    add(p, QStringLiteral("AnzeigeSA"), QStringLiteral("Zeichen"))->ObjArt = QLatin1Char('S');
    add(p, QStringLiteral("Dimmer"), QStringLiteral("Dimmer"));
    add(p, QStringLiteral("Zaehler"), QStringLiteral("Zahl"));
    TPSObj *heizung = add(p, QStringLiteral("Heizung"), QStringLiteral("Raumthermostat"));
    heizung->ObjArt = QLatin1Char('N');
    // Two system variables, Solltemperatur and Zeittabelle, which the manual lines of everyForm
    // address as Heizung.Solltemperatur and Heizung.Zeittabelle.
    heizung->SysVars = QStringLiteral("Solltemperatur&-2&0&144&;Zeittabelle&4&1&0&1&");
    add(p, QStringLiteral("Nacht"), QStringLiteral("Makro"))->ObjArt = QLatin1Char('M');
    add(p, QStringLiteral("Knopf"), QStringLiteral("Knopf"));
    p.EnsureClockObject();
}

/// A room thermostat as the HomeMatic import makes it (its value the setpoint, "Temperatur"
/// the measured temperature), bound to a channel whose hardware info names the heating and
/// cooling actuators with their profile numbers: "Heizstab;2;Klima;1".
inline TPSObj *addThermostat(Project &p, const QString &name, const QString &actuators)
{
    TPSObj *o = add(p, name, QStringLiteral("Raumthermostat"));
    o->ObjArt = QLatin1Char('N');
    o->DevCode = 10010;
    o->StartVal = QStringLiteral("0.0");
    o->SysVars = QStringLiteral("Temperatur&-2&0.0&144&51;Luftfeuchtigkeit&-1&0&144&53;"
                                "Heizung&-1&1&0&2;Kuehlung&-1&1&0&2;");
    // In a module of its own, as the project file keeps device channels in modules.
    TPSModul *m = p.ModulList.append(name, std::make_unique<TPSModul>());
    m->Name = name;
    m->CntDev = 1;
    // Object, device and module point at one another: the device knows its module and object, the
    // module lists the device, and the object knows its device. CntDev 1 matches that one entry.
    // DevCode and OrdNo agree between object and device, and the actuators text is kept unchanged
    // in ExtHdwInfo.
    TDevice *d = p.DevList.append(name, std::make_unique<TDevice>());
    d->DevNam = name;
    d->ModulP = m;
    m->DeviceList.append(d);
    d->DevCode = 10010;
    d->OrdNo = o->OrdNo;
    d->ExtHdwInfo = actuators;
    d->ObjP = o;
    o->DeviceP = d;
    return o;
}

/// A macro "Alles" that uses every statement form, with the local variables it needs.
inline TPSObj *addEveryFormMacro(Project &p)
{
    // VarList declares x and modus, the variables everyForm's manual lines use, before the whole
    // everyForm list becomes the macro's statements.
    TPSObj *macro = add(p, QStringLiteral("Alles"), QStringLiteral("Makro"));
    macro->ObjArt = QLatin1Char('M');
    macro->VarList << QStringLiteral("x;Zahl;5;") << QStringLiteral("modus;Zahl;0;");
    macro->AnwList = everyForm();
    return macro;
}

} // namespace house
