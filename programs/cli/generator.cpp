/*
 * Builds a complete demo house into a Project from an object count and a seed: objects of fourteen
 * kinds spread over rooms and floors, hardware modules and devices bound to them, macro programs,
 * views with placed objects, and the global tables. GenerateProject clears the project and hands
 * it to a HouseGenerator, whose run method calls its steps in a fixed order. Every random choice
 * comes from one seeded Dice, so equal seed, count and day texts repeat the same sequence of
 * choices. The generator keeps per-kind object lists, each object's kind and room, and counters
 * for views and radio addresses, which later steps read. Static tables at the top supply kind,
 * room, floor, view, group and module data.
 */
#include "generator.h"

#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/model/project.h"
#include "core/model/records.h"
#include "core/model/state_strings.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace {

// Raw engine output only: the std distributions differ between standard libraries, and
// a generated house must be the same everywhere.
class Dice
{
public:
    // Seeds the engine directly; the stream is the same on every standard library, since the C++
    // standard fixes the output of std::mt19937.
    explicit Dice(quint32 seed)
        : m_engine(seed)
    {
    }
    // Reduces one raw draw modulo n to 0..n-1. For n of 1 or less it returns 0 without drawing, so
    // picking from a one-element list, or between(5, 5), leaves the stream unchanged, while every
    // other call shifts all later choices.
    int below(int n) { return n <= 1 ? 0 : int(m_engine() % quint32(n)); }
    // True with the given per-cent probability: below(100) yields 0..99, so chance(0) is never
    // true and chance(100) always is, yet both still consume one draw.
    bool chance(int percent) { return below(100) < percent; }
    // Inclusive on both ends: between(15, 28) is 15 + below(14), giving 15..28. It needs hi >= lo;
    // for hi == lo nothing is drawn.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
    // The only source of randomness for the whole house; the generator's methods draw from it in
    // program order, so reordering any two draws changes every house made from a seed.
    std::mt19937 m_engine;
};

// Object kinds the generator creates; the values index kKinds, m_texts, m_byKind and m_bound, and
// KindCount sizes those arrays.
enum Kind {
    Licht,
    Schalter,
    Taster,
    Rolllade,
    TuerFenster,
    ASensor,
    SSensor,
    Rauchmelder,
    TempSensor,
    Feuchtesensor,
    Zahl,
    Dimmer,
    Zeichen,
    Makro,
    KindCount
};

// One row of kKinds per Kind: type name, the type-info strings for states and pictures, hardware
// and value codes, value range, format, start value, draw weight and description endings.
struct KindRow
{
    const char *name;
    const char *word; // middle part of object names
    // Copied to ObjArt; visuForm and createPresenceRows give 'U' objects their own handling.
    char art;
    // Semicolon list of states for 'U' kinds, empty for the others; visuForm looks for "3Z" in it.
    const char *typInfo;
    const char *typInfoB;
    quint16 hdwKind;
    quint16 valCode;
    double minVal;
    double maxVal;
    quint8 format;
    const char *startVal;
    int weight; // share in percent
    const char *places; // '|'-separated description endings
};

// State lists and first picture sets as the built-in kind tables give them.
const std::array<KindRow, KindCount> kKinds = { {
    { "Licht", "Licht", 'U', "Licht;1Z:aus;1V:B0;2Z:an;2V:B1",
        "Licht;1B:RUP_BulbSa;2B:RUP_BulbSe;OZ:1", 2, 2, 0, 2, 0, "aus", 18,
        "Decke|Stehlampe|Wandleuchte|Spiegelschrank|Leselampe" },
    { "Schalter", "Steckdose", 'U', "Schalter;1Z:aus;1V:B0;2Z:an;2V:B1",
        "Schalter;1B:RUP_SwitchSa;2B:RUP_SwitchSe;OZ:1", 2, 2, 0, 2, 0, "aus", 7,
        "Steckdose|Kaffeemaschine|Fernseher|Ventilator" },
    { "Taster", "Taster", 'U', "Taster;1Z:aus;1V:B0;2Z:an;2V:B1",
        "Taster;1B:RUP_ButtonSa;2B:RUP_ButtonSe;OZ:1", 2, 2, 0, 2, 0, "aus", 8,
        "Taster Tür|Wandtaster|Funktaster" },
    { "Rolllade", "Rollo", 'U',
        "Rolllade;1Z:oben;1V:B30;2Z:viertel;2V:B5;3Z:halb;3V:B10;4Z:dreiviertel;4V:B15;5Z:unten;5V:"
        "B22",
        "Rolllade;1B:RUP_ShutterS_1;2B:RUP_ShutterS_2;3B:RUP_ShutterS_3;4B:RUP_ShutterS_4;"
        "5B:RUP_ShutterS_5;OZ:20",
        1300, 6, 0, 5, 0, "oben", 9, "Rollladen links|Rollladen rechts|Rollladen Terrassentür" },
    { "TuerFenster", "Fenster", 'U', "TuerFenster;1Z:geschlossen;1V:B0;2Z:offen;2V:B1",
        "TuerFenster;1B:RUP_DoorContacta;2B:RUP_DoorContacte;OZ:1", 1, 0, 0, 2, 0, "geschlossen", 9,
        "Fenster|Haustür|Dachfenster|Balkontür" },
    { "ASensor", "Alarm", 'U', "ASensor;1Z:OK;1V:B0;2Z:Alarm;2V:B1",
        "ASensor;1B:RUB_Z_SKontakt_a;2B:RUB_Z_SKontakt_e;OZ:4", 2, 30, 0, 2, 0, "OK", 3,
        "Glasbruchmelder|Wassermelder|Erschütterungsmelder" },
    { "SSensor", "Bewegung", 'U', "SSensor;1Z:aus;1V:B0;2Z:an;2V:B1",
        "SSensor;1B:RUP_MotionDetectorSa;2B:RUP_MotionDetectorSe;OZ:4", 2, 2, 0, 2, 0, "aus", 6,
        "Bewegungsmelder|Präsenzmelder" },
    { "Rauchmelder", "Rauchmelder", 'U', "Rauchmelder;1Z:OK;1V:B0;2Z:Alarm;2V:B1",
        "Rauchmelder;1B:RUP_SmokeDetectorLa;2B:RUP_SmokeDetectorLe;OZ:20", 20, 0, 0, 2, 0, "OK", 3,
        "Rauchmelder Decke|Rauchmelder Flurseite" },
    { "TempSensor", "Temperatur", 'N', "", "", 51, 151, -20, 70, 1, "0.0", 7,
        "Raumtemperatur|Außentemperatur|Wassertemperatur" },
    { "Feuchtesensor", "Feuchte", 'N', "", "", 53, 153, 0, 100, 0, "0", 3,
        "Luftfeuchte|Feuchte Außenwand" },
    { "Zahl", "Zaehler", 'N', "", "", 0, 0, 0, 999999999, 0, "0", 5,
        "Zähler|Sollwert|Betriebsstunden" },
    { "Dimmer", "Dimmer", 'N', "", "", 1200, 40100, 0, 100, 0, "0", 6,
        "Dimmer Esstisch|Deckenfluter|Lichtleiste" },
    { "Zeichen", "Anzeige", 'S', "", "", 0, 9000, 0, 999999999, 0, "", 4,
        "Anzeige|Meldetext|Statustext" },
    { "Makro", "Szene", 'M', "", "", 0, 0, 0, 999999999, 0, "", 12,
        "Szene Abend|Alles aus|Guten Morgen|Urlaub|Kinoabend|Gäste kommen" },
} };

// A room: identifier for object and module names, a description with umlauts for descriptions and
// device locations, and its floor.
struct Room
{
    const char *ident;
    const char *descr;
    int floor; // index into kFloors
};

// Objects draw one of these eighteen rooms uniformly, so floors are weighted only by their room
// counts: six on floor 0, four on 1, three each on 2 and 3, two on 4.
const std::array<Room, 18> kRooms = { {
    { "Wohnzimmer", "Wohnzimmer", 0 },
    { "Kueche", "Küche", 0 },
    { "Esszimmer", "Esszimmer", 0 },
    { "Flur", "Flur", 0 },
    { "Buero", "Büro", 0 },
    { "Gaestezimmer", "Gästezimmer", 0 },
    { "Schlafzimmer", "Schlafzimmer", 1 },
    { "Kinderzimmer", "Kinderzimmer", 1 },
    { "Bad", "Bad", 1 },
    { "Ankleide", "Ankleide", 1 },
    { "Keller", "Keller", 2 },
    { "Heizungsraum", "Heizungsraum", 2 },
    { "Waschkueche", "Waschküche", 2 },
    { "Garten", "Garten", 3 },
    { "Terrasse", "Terrasse", 3 },
    { "Garage", "Garage", 3 },
    { "Dachboden", "Dachboden", 4 },
    { "Studio", "Studio", 4 },
} };

// View name and group name of each floor.
const std::array<std::pair<const char *, const char *>, 5> kFloors = { {
    { "Erdgeschoss", "Erdgeschoss" },
    { "Obergeschoss", "Obergeschoss" },
    { "Keller", "Keller" },
    { "Garten", "Außenbereich" },
    { "Dachgeschoss", "Dachgeschoss" },
} };

// The first five names equal the floor view names of kFloors in the same order, so a room's floor
// index doubles as its view position in placeObjects; the last three are reached through
// kOverviewView, kSecurityView and kHeatingView.
const char *const kNamedViews[] = { "Erdgeschoss", "Obergeschoss", "Keller", "Garten",
    "Dachgeschoss", "Übersicht", "Sicherheit", "Heizung" };
// Views after the eight named ones are called "Ansicht9" to "Ansicht20" by createViews.
constexpr int kViewCount = 20;
// Positions in kNamedViews and in the order createViews appends the views.
constexpr int kOverviewView = 5;
constexpr int kSecurityView = 6;
constexpr int kHeatingView = 7;

// Appended after the floor groups; applyFlags and createListPanel pick them by position, so
// reordering this list moves objects into other groups.
const char *const kKindGroups[]
    = { "Alle Lichter", "Rollläden", "Sicherheit", "Klima", "Szenen", "Fenster und Türen" };

// One hardware module type a kind can be bound to; a Kind may appear in several rows, and
// createModules picks among them uniformly.
struct ModuleType
{
    const char *modTyp;
    const char *bez;
    quint32 modId;
    quint16 sysId;
    // Upper bound for the channels drawn for one module; each channel binds one object.
    int maxChannels;
    const char *resName;
    Kind kind;
    // Actuators give their devices HdwTyp 1 and a time-table system variable; sensors get HdwTyp
    // 2.
    bool actuator;
    quint16 devCode;
    const char *typeCode;
    const char *valueType;
};

// System identifiers written to SysID; buildModule tells the two address schemes apart by
// comparing with kHomeMatic.
constexpr quint16 kFhz = 2000;
constexpr quint16 kHomeMatic = 6000;
constexpr int kFs20PerHouse = 224; // address bytes 0x10..0xEF under one house code

// Zahl, Zeichen and Makro have no row here, so their objects never get modules; hasModuleType
// checks this table.
const ModuleType kModuleTypes[] = {
    { "FS20 ST", "Funk-Schaltsteckdose", 2010, kFhz, 1, "M_FS20ST", Schalter, true, 1, "SWITCH",
        "" },
    { "FS20 ST", "Funk-Schaltsteckdose", 2010, kFhz, 1, "M_FS20ST", Licht, true, 1, "LIGHT", "" },
    { "FS20 SU", "Unterputz-Dimmer", 2020, kFhz, 1, "M_FS20SU", Dimmer, true, 1200, "", "" },
    { "FS20 RSU", "Rollladenschalter", 2030, kFhz, 1, "M_FS20RSU", Rolllade, true, 1300, "SHUTTER",
        "" },
    { "FS20 S4", "Fernbedienung 4 Tasten", 2100, kFhz, 4, "M_FS20S4", Taster, false, 1, "BUTTON",
        "PRESS" },
    { "FS20 TFK", "Tür-/Fensterkontakt", 2110, kFhz, 1, "M_FS20TFK", TuerFenster, false, 5,
        "DOORWIN", "" },
    { "FS20 PIRI", "Bewegungsmelder innen", 2120, kFhz, 1, "M_FS20PIRI", SSensor, false, 4,
        "SONOFF", "" },
    { "S300TH", "Temperatursensor", 2905, kFhz, 1, "M_S300TH", TempSensor, false, 51, "", "" },
    { "HM-LC-Sw1-FM", "Schaltaktor 1fach Unterputz", 6101, kHomeMatic, 1, "M_HMSW1", Licht, true, 1,
        "LIGHT", "STATE" },
    { "HM-LC-Sw4-DR", "Schaltaktor 4fach Hutschiene", 6104, kHomeMatic, 4, "M_HMSW4", Licht, true,
        1, "LIGHT", "STATE" },
    { "HM-LC-Sw4-DR", "Schaltaktor 4fach Hutschiene", 6104, kHomeMatic, 4, "M_HMSW4", Schalter,
        true, 1, "SWITCH", "STATE" },
    { "HM-LC-Dim1T-FM", "Dimmaktor 1fach", 6111, kHomeMatic, 1, "M_HMDIM", Dimmer, true, 1200, "",
        "LEVEL" },
    { "HM-LC-Bl1-FM", "Rollladenaktor 1fach", 6121, kHomeMatic, 1, "M_HMBL", Rolllade, true, 1300,
        "SHUTTER", "LEVEL" },
    { "HM-PB-4-WM", "Wandtaster 4fach", 6405, kHomeMatic, 4, "M_HMPB4", Taster, false, 1, "BUTTON",
        "PRESS" },
    { "HM-Sec-SC", "Tür-/Fensterkontakt", 6301, kHomeMatic, 1, "M_HMSC", TuerFenster, false, 5,
        "DOORWIN", "STATE" },
    { "HM-Sec-MDIR", "Bewegungsmelder", 6302, kHomeMatic, 1, "M_HMMD", SSensor, false, 4, "SONOFF",
        "MOTION" },
    { "HM-Sec-SD", "Rauchmelder", 6303, kHomeMatic, 1, "M_HMSD", Rauchmelder, false, 31,
        "SMOKEDETECT", "STATE" },
    { "HM-Sec-SCo", "Optischer Kontakt", 6304, kHomeMatic, 1, "M_HMSCO", ASensor, false, 30,
        "SALARM", "STATE" },
    { "HM-WDS10-TH-O", "Temperatur-/Feuchtesensor außen", 6311, kHomeMatic, 1, "M_HMTH", TempSensor,
        false, 51, "", "TEMPERATURE" },
    { "HM-WDS40-TH-I", "Temperatur-/Feuchtesensor innen", 6312, kHomeMatic, 1, "M_HMTHI",
        Feuchtesensor, false, 53, "", "HUMIDITY" },
};

// Time-table system variable that addSysVar adds to actuators and to objects given time-table
// rows; addSysVar matches it by its text before the first '&'.
const QString kTimeTableVar = QStringLiteral("Zeittabelle&4&1&0&1&");

// The table literals carry umlauts in UTF-8, so every one goes through fromUtf8.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

// Pads to at least two digits: 7 gives "07", while 123 stays "123".
QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// hh:mm:ss with zero padding: clockTime(6, 30) gives "06:30:00".
QString clockTime(int h, int m, int s = 0)
{
    return twoDigits(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

// A statement as the macro editor stores it: marker, menu kind, two blanks per open block.
QString menuLine(int depth, const QString &statement)
{
    QString line;
    line.reserve(2 + depth * 2 + statement.size());
    line += stmt::kLive;
    line += stmt::kMenu;
    // Depth 2 gives four blanks, depth 0 none.
    line += QString(depth * 2, QLatin1Char(' '));
    line += statement;
    return line;
}

// Two blanks for one level of a hand-typed block, as appendManualLines writes the lines inside its
// condition.
QString indented(const QString &statement)
{
    return QStringLiteral("  ") + statement;
}

// The bookkeeping lists and counters start empty at construction and are never reset, so each
// house is built by a fresh generator, as GenerateProject does.
class HouseGenerator
{
public:
    // Only stores the project reference and seeds the dice; nothing is drawn before run.
    HouseGenerator(Project &project, quint32 seed)
        : m_project(project)
        , m_dice(seed)
    {
    }

    // The order is load-bearing: texts before the system objects that read them, interfaces before
    // the modules that draw one, modules before programs because buildModule changes dimmer ranges
    // the programs read, views before placing and the list panel, and modules before the presence
    // rows that look for devices.
    void run(int objects)
    {
        // Day texts come from the project when it has some, else from DayNameList(); fillTimeTable
        // and the global tables index this list.
        m_days = m_project.DayNameList.isEmpty() ? DayNameList() : m_project.DayNameList;
        prepareTexts();
        createGroups();
        // The count includes the two system objects made for counts of ten or more.
        createObjects(objects);
        createInterfaces();
        // One module is wanted per four objects, e.g. 100 objects ask for 25; createModules caps
        // this at the number of objects that can be bound.
        createModules(objects / 4);
        // Only generated objects get programs; the system objects keep what createSystemObjects
        // gave them.
        for (TPSObj *obj : m_all)
            fillProgram(*obj);
        createViews();
        placeObjects();
        createListPanel();
        createPresenceRows();
        createMacroTimes();
        createPictureDefs();
        createUsers();
        fillProjectValues();
    }

private:
    // QString copies of one kKinds row, converted once so the object loop does not convert the
    // same literals again.
    struct KindTexts
    {
        QString name, word, typInfo, typInfoB, startVal;
        QStringList places;
    };

    // Converts every kind row and both room lists; m_roomIdent and m_roomDescr keep kRooms order,
    // so a room index fits all three.
    void prepareTexts()
    {
        for (int k = 0; k < KindCount; ++k) {
            const KindRow &row = kKinds[size_t(k)];
            KindTexts &t = m_texts[size_t(k)];
            t.name = u8(row.name);
            t.word = u8(row.word);
            t.typInfo = u8(row.typInfo);
            t.typInfoB = u8(row.typInfoB);
            t.startVal = u8(row.startVal);
            // An object later draws one of these endings uniformly for its description.
            t.places = u8(row.places).split(QLatin1Char('|'));
        }
        for (const Room &room : kRooms) {
            m_roomIdent << u8(room.ident);
            m_roomDescr << u8(room.descr);
        }
    }

    // Floor groups come first, in kFloors order, so GroupList[floor] in applyFlags is a floor
    // group only while GroupList holds nothing else before this call.
    void createGroups()
    {
        for (const auto &floor : kFloors)
            m_project.GroupList << u8(floor.second);
        for (const char *group : kKindGroups)
            m_project.GroupList << u8(group);
    }

    // Walks the weights as a cumulative table. They add up to 100, so a roll of 0..99 ends inside
    // it: a roll of 20 passes Licht (20 - 18 = 2) and stops at Schalter (2 - 7 < 0).
    Kind drawKind()
    {
        int roll = m_dice.below(100);
        for (int k = 0; k < KindCount; ++k) {
            roll -= kKinds[size_t(k)].weight;
            if (roll < 0)
                return Kind(k);
        }
        // Reached only if the weights added up to less than 100.
        return Licht;
    }

    // Ordinal numbers run 1, 2, 3 and so on in creation order; indexOf depends on that.
    TPSObj *newObject(const QString &name)
    {
        TPSObj *obj = m_project.CreateObject(name, false, false);
        obj->OrdNo = ++m_lastOrdNo;
        return obj;
    }

    void createSystemObjects()
    {
        // The two objects every real project carries, made as the workstation makes them.
        TPSObj *clock = newObject(QStringLiteral("Uhr"));
        // Relies on prepareTexts having filled m_texts; the clock takes the text kind but no type
        // info.
        clock->ObjTyp = m_texts[Zeichen].name;
        clock->ObjArt = QLatin1Char('S');
        clock->HdwKind = 0;
        clock->ExecTime = 32;
        clock->InternObj = 130;
        // Its only program line is an assignment to its own name, built in the manual language and
        // converted to stored form.
        clock->AnwList << ManualLineToStored(BuildAssignment(clock->ObjNam, u8("UHRZEIT")));

        TPSObj *presence = newObject(QStringLiteral("Anwesenheitssimulation"));
        presence->ObjTyp = m_texts[Schalter].name;
        presence->TypInfo = m_texts[Schalter].typInfo;
        presence->ObjArt = QLatin1Char('U');
        presence->HdwKind = 1;
        presence->InternObj = 1;
        // The project keeps a pointer to this switch; neither system object is in m_all, so
        // neither gets a program, a view place or a module.
        m_project.AnwSimSwitch = presence;
    }

    void createObjects(int count)
    {
        // Zero or negative counts leave the house without objects; later steps then work on empty
        // kind lists.
        if (count <= 0)
            return;
        m_all.reserve(size_t(count));
        // Below ten objects no system objects are made and m_systemObjects stays 0, which indexOf
        // takes into account.
        if (count >= 10) {
            createSystemObjects();
            m_systemObjects = 2;
        }
        // Starting at the system object count makes count the total; names use i + 1, so with
        // system objects the first generated name ends in _3.
        for (int i = m_systemObjects; i < count; ++i) {
            const Kind kind = drawKind();
            const KindRow &row = kKinds[size_t(kind)];
            const KindTexts &texts = m_texts[size_t(kind)];
            const int room = m_dice.below(int(kRooms.size()));
            // Room identifier, kind word and number, e.g. "Kueche_Licht_7"; the number keeps names
            // unique even when room and kind repeat.
            const QString name = m_roomIdent[room] + QLatin1Char('_') + texts.word
                + QLatin1Char('_') + QString::number(i + 1);
            TPSObj *obj = newObject(name);
            obj->ObjTyp = texts.name;
            // Room description plus a drawn ending, e.g. "Küche Decke".
            obj->ObjDescr = m_roomDescr[room] + QLatin1Char(' ')
                + texts.places[m_dice.below(int(texts.places.size()))];
            obj->ObjArt = QLatin1Char(row.art);
            obj->TypInfo = texts.typInfo;
            obj->TypInfoB = texts.typInfoB;
            obj->HdwKind = row.hdwKind;
            obj->ValCode = row.valCode;
            obj->minVal = row.minVal;
            obj->maxVal = row.maxVal;
            obj->Format = row.format;
            obj->StartVal = texts.startVal;
            // Sets flags before the bookkeeping pushes; applyFlags reads only the room and the
            // project's group list.
            applyFlags(*obj, kind, room);
            // These three vectors grow together with m_all, so one index describes one object in
            // each; m_byKind keeps each kind's objects in creation order, which buildModule and
            // createListPanel rely on.
            m_kindOf.push_back(kind);
            m_roomOf.push_back(room);
            m_all.push_back(obj);
            m_byKind[size_t(kind)].push_back(obj);
        }
    }

    // Sets kind-specific flags, rare notes and groups; every chance call consumes a draw, so a new
    // flag changes all later choices for a seed.
    void applyFlags(TPSObj &obj, Kind kind, int room)
    {
        switch (kind) {
        case Licht:
            if (m_dice.chance(10)) {
                obj.VoiceControl = true;
                obj.VoiceComand = QStringLiteral("Licht ") + m_roomDescr[room];
            }
            obj.StatusCheck = m_dice.chance(15);
            break;
        case Schalter:
            obj.SendAssign = m_dice.chance(10);
            break;
        case ASensor:
        case Rauchmelder:
            obj.DoBeep = true;
            break;
        case TempSensor:
        case Feuchtesensor:
            obj.History = true;
            break;
        case Zahl:
            obj.Unvisible = m_dice.chance(20);
            break;
        case Zeichen:
            obj.StartVal = QStringLiteral("Willkommen");
            break;
        default:
            break;
        }
        // Drawn for every object, so about one in a hundred is inactive, whatever its kind.
        obj.NotActive = m_dice.chance(1);

        static const char *const notes[] = { "Eingebaut vom Elektriker",
            "Batterie zuletzt im Frühjahr gewechselt", "Sicherung F12 im Verteiler",
            "Nicht über Nacht eingeschaltet lassen; Brandgefahr", "Außenfühler an der Nordseite" };
        // The two notes are drawn independently and may be the same text.
        if (m_dice.chance(5)) {
            obj.Note << u8(notes[m_dice.below(5)]);
            if (m_dice.chance(40))
                obj.Note << u8(notes[m_dice.below(5)]);
        }

        const char *kindGroup = nullptr;
        switch (kind) {
        case Licht:
        case Dimmer:
            kindGroup = kKindGroups[0];
            break;
        case Rolllade:
            kindGroup = kKindGroups[1];
            break;
        case ASensor:
        case SSensor:
        case Rauchmelder:
            kindGroup = kKindGroups[2];
            break;
        case TempSensor:
        case Feuchtesensor:
            kindGroup = kKindGroups[3];
            break;
        case Makro:
            kindGroup = kKindGroups[4];
            break;
        case TuerFenster:
            kindGroup = kKindGroups[5];
            break;
        default:
            break;
        }
        // Lights and dimmers share the first kind group, and Schalter, Taster, Zahl and Zeichen
        // get none.
        if (kindGroup)
            obj.Groups << u8(kindGroup);
        // Macros never get a floor group; the index works because createGroups put the floor
        // groups first.
        if (kind != Makro && m_dice.chance(70))
            obj.Groups << m_project.GroupList[kRooms[size_t(room)].floor];
    }

    // Adds two interfaces, FHZ1 on COM3 and FHZ2 on COM4; kFhz modules draw one of them, so this
    // must run before createModules.
    void createInterfaces()
    {
        for (int i = 1; i <= 2; ++i) {
            auto fhz = std::make_unique<THdwInterface>();
            fhz->SysID = kFhz;
            fhz->IType = 2000;
            fhz->Name = QStringLiteral("FHZ%1").arg(i);
            fhz->Descr = i == 1 ? u8("FHZ 1300 PC Erdgeschoss") : u8("FHZ 1300 PC Dachgeschoss");
            fhz->HdwAddr = QStringLiteral("COM%1").arg(2 + i);
            fhz->SerNo = QStringLiteral("FHZ-%1").arg(4711 + i);
            fhz->IPPort = 2110;
            m_interfaces << fhz->Name;
            const QString key = fhz->Name; // read before the record is moved away
            m_project.FHZInterfList.append(key, std::move(fhz));
        }
        // Stores 2, the number of interfaces just added.
        m_project.FhzCountLow = int(m_interfaces.size());
    }

    // Picks a hardware kind weighted by the objects still waiting for a channel.
    int drawWaitingKind(int waitingTotal)
    {
        // waitingTotal must equal the waiting objects summed over kinds with module types, as
        // createModules keeps it; then the roll lands on a kind. With nothing waiting below(0)
        // returns 0, no kind is found and -1 comes back.
        int roll = m_dice.below(waitingTotal);
        for (int k = 0; k < KindCount; ++k) {
            // Objects before m_bound[k] in the kind's list already have a device.
            const int waiting = int(m_byKind[size_t(k)].size()) - m_bound[size_t(k)];
            if (!hasModuleType(Kind(k)) || waiting <= 0)
                continue;
            roll -= waiting;
            if (roll < 0)
                return k;
        }
        return -1;
    }

    // Linear search over kModuleTypes, called once per kind and draw; the table is small.
    static bool hasModuleType(Kind kind)
    {
        return std::any_of(std::begin(kModuleTypes), std::end(kModuleTypes),
            [kind](const ModuleType &t) { return t.kind == kind; });
    }

    void createModules(int wanted)
    {
        // All objects of bindable kinds start unbound, since m_bound is still zero here.
        int waiting = 0;
        for (int k = 0; k < KindCount; ++k)
            if (hasModuleType(Kind(k)))
                waiting += int(m_byKind[size_t(k)].size());
        // Capped so each module can get at least one object: 3 bindable objects and 25 wanted give
        // 3 modules of one channel each.
        const int modules = std::min(wanted, waiting);
        for (int m = 0; m < modules; ++m) {
            const int kind = drawWaitingKind(waiting);
            if (kind < 0)
                break;
            // Never empty, since drawWaitingKind returns only kinds with a module type.
            std::vector<const ModuleType *> types;
            for (const ModuleType &t : kModuleTypes)
                if (t.kind == kind)
                    types.push_back(&t);
            const ModuleType &type = *types[size_t(m_dice.below(int(types.size())))];
            // At least 1, since the drawn kind had objects waiting.
            const int left = int(m_byKind[size_t(kind)].size()) - m_bound[size_t(kind)];
            // Every module still to come needs at least one object of its own.
            const int spare = waiting - (modules - m - 1);
            // Example: waiting 10, 4 modules, m 0: spare is 10 - 3 = 7; with a four-channel type,
            // 4 drawn and 2 objects left, the module gets 2 channels. Every argument is at least
            // 1, so no module is empty.
            const int channels = std::min({ m_dice.between(1, type.maxChannels), left, spare });
            buildModule(m, type, Kind(kind), channels);
            // Keeps waiting equal to the objects still unbound, as drawWaitingKind requires.
            waiting -= channels;
        }
    }

    // Creates one module with channels devices, binds the next unbound objects of the kind in
    // creation order, and advances m_bound by channels at the end.
    void buildModule(int index, const ModuleType &type, Kind kind, int channels)
    {
        std::vector<TPSObj *> &queue = m_byKind[size_t(kind)];
        // Index of the first unbound object of the kind; channels objects from here on are taken.
        const size_t firstObj = size_t(m_bound[size_t(kind)]);
        const bool homeMatic = type.sysId == kHomeMatic;

        auto mod = std::make_unique<TPSModul>();
        QString shortTyp = u8(type.modTyp);
        // Blanks and hyphens are dropped for the name: a type "A B-C" becomes "ABC", and with
        // index 4 in the bath the module is "Bad_ABC_5".
        shortTyp.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
        // The module takes the room of its first object, even when its other channels lie in other
        // rooms.
        const int room = roomOf(queue[firstObj]);
        mod->Name = m_roomIdent[room] + QLatin1Char('_') + shortTyp + QLatin1Char('_')
            + QString::number(index + 1);
        mod->Bez = u8(type.bez);
        mod->ModTyp = u8(type.modTyp);
        mod->ResName = u8(type.resName);
        mod->SysID = type.sysId;
        mod->CntDev = quint16(channels);
        mod->ModID = type.modId;
        mod->ModIDStr = QString::number(type.modId);
        mod->AktModus = 1;
        mod->AdrTyp = 1;
        quint16 houseCode = 0;
        quint8 fs20Adr = 0;
        if (homeMatic) {
            static const char *const prefixes[] = { "KEQ", "LEQ", "MEQ" };
            // Serial from a drawn prefix and 1000000 + index, e.g. index 4 gives the prefix
            // followed by 1000004; module indices are unique, so serials are too.
            mod->SerNo = u8(prefixes[m_dice.below(3)]) + QString::number(1000000 + index);
            mod->AdrS = mod->SerNo;
            mod->IPPort = 2001;
        } else {
            // One of the interfaces from createInterfaces is drawn per module; its devices copy it
            // below.
            mod->HdwInterf = m_interfaces[m_dice.below(int(m_interfaces.size()))];
            // Channels of one module share the house code, so a module never straddles two.
            if (m_fs20Slot % kFs20PerHouse + channels > kFs20PerHouse)
                m_fs20Slot += kFs20PerHouse - m_fs20Slot % kFs20PerHouse;
            // Example: slot 222 and 4 channels would cross 224, so the slot moves to 224; house
            // code 0x1000 + 1 = 0x1001, first address 0x10 + 0 = 0x10, and the slot becomes 228.
            houseCode = quint16(0x1000 + m_fs20Slot / kFs20PerHouse);
            fs20Adr = quint8(0x10 + m_fs20Slot % kFs20PerHouse);
            m_fs20Slot += channels;
            // Four upper-case hex digits, "1001" for house code 0x1001.
            mod->AdrS
                = QStringLiteral("%1").arg(uint(houseCode), 4, 16, QLatin1Char('0')).toUpper();
        }
        // The key is read before the move; the devices link to the stored record that append
        // returns.
        const QString modKey = mod->Name;
        TPSModul *modP = m_project.ModulList.append(modKey, std::move(mod));

        for (int c = 0; c < channels; ++c) {
            TPSObj *obj = queue[firstObj + size_t(c)];
            auto dev = std::make_unique<TDevice>();
            // Device names equal object names, and DevList is keyed by them at the end of the
            // loop.
            dev->DevNam = obj->ObjNam;
            dev->DevBez = obj->ObjDescr;
            dev->Location = m_roomDescr[roomOf(obj)];
            dev->HdwTyp = type.actuator ? 1 : 2;
            dev->AdrTyp = 1;
            dev->FormatData = obj->Format;
            dev->OrdNo = obj->OrdNo;
            dev->SysID = type.sysId;
            dev->TypeCode = u8(type.typeCode);
            dev->ValueType = u8(type.valueType);
            dev->DevID = type.modId;
            dev->DevCode = type.devCode;
            // Stays empty for kHomeMatic modules, since only the other branch sets the module's
            // interface.
            dev->HdwInterf = modP->HdwInterf;
            dev->ModulP = modP;
            dev->ObjP = obj;
            if (homeMatic) {
                // The module serial with the 1-based channel, e.g. ":2" for the second channel;
                // Adr[0] holds the same channel number.
                dev->AdrS = modP->SerNo + QLatin1Char(':') + QString::number(c + 1);
                dev->Adr.Adr[0] = quint8(c + 1);
                dev->IPPort = modP->IPPort;
            } else {
                // Channel c takes the base address plus c: base 0x10 and three channels give 0x10,
                // 0x11 and 0x12, and AdrS "100111" for the second under house code 0x1001.
                const quint8 own = quint8(fs20Adr + c);
                dev->AdrS = modP->AdrS
                    + QStringLiteral("%1").arg(uint(own), 2, 16, QLatin1Char('0')).toUpper();
                // House code high byte first: 0x1001 gives 0x10 and 0x01.
                dev->Adr.Adr[0] = quint8(houseCode >> 8);
                dev->Adr.Adr[1] = quint8(houseCode & 0xFF);
                dev->Adr.Adr[2] = own;
                dev->Adr.AAdr = quint16(c + 1);
            }

            obj->HdwTyp = dev->HdwTyp;
            obj->DevCode = type.devCode;
            // 0 for actuators, 4 for kHomeMatic sensors and 5 for the other sensors.
            obj->ExecEvent = type.actuator ? 0 : (homeMatic ? 4 : 5);
            // Drawn per device, so the channel count shifts the dice for everything after.
            obj->EditChanged = m_dice.chance(30);
            // Only button types carry "PRESS".
            if (dev->ValueType == QLatin1String("PRESS"))
                obj->AllVal = 3;
            switch (kind) {
            case Dimmer:
                // FS20 dimmers know 16 steps, HomeMatic ones per cent.
                obj->maxVal = homeMatic ? 100 : 16;
                // ValCode follows the new range, 40016 or 40100; unbound dimmers keep maxVal 100
                // and ValCode 40100 from kKinds.
                obj->ValCode = quint16(40000 + int(obj->maxVal));
                obj->AllVal = 0.01;
                // The device range runs from 0 to the new maxVal.
                dev->IData = { 0, int(obj->maxVal) };
                break;
            case Rauchmelder:
                // Replaces any earlier SysVars of the smoke detector and sets bit 4 of BitInfos
                // alongside the device's ZInfo.
                obj->SysVars = QStringLiteral("Sabotage&-6&0&20&2&");
                obj->BitInfos |= 4;
                dev->ZInfo = QStringLiteral("Sabotage");
                break;
            case TempSensor:
            case Feuchtesensor:
                if (homeMatic) {
                    // Offered to list panels (bit 128 in the fourth field).
                    obj->SysVars = QStringLiteral("Batterie&-1&0&144&LOWBAT;Signal&-1&0&144&RSSI;");
                    dev->ZInfo = QStringLiteral("Batterie;Signal");
                } else {
                    // Non-kHomeMatic temperature and humidity sensors get this device range
                    // instead of system variables.
                    dev->IData = { 1, 300 };
                }
                break;
            default:
                break;
            }
            // Added after the kind's SysVars, so addSysVar appends with a separator where needed.
            if (type.actuator)
                addSysVar(*obj, kTimeTableVar);

            // Devices go to the project's list and to the module's; obj->DeviceP later marks the
            // object as bound for createPresenceRows.
            TDevice *devP = m_project.DevList.append(obj->ObjNam, std::move(dev));
            modP->DeviceList.append(devP);
            obj->DeviceP = devP;
        }
        // Advanced only after all channels are built, since firstObj indexes from the old value.
        m_bound[size_t(kind)] += channels;
    }

    // Appends one '&'-field entry unless its name already occurs anywhere in SysVars: adding the
    // time table to "Sabotage&-6&0&20&2&" gives "Sabotage&-6&0&20&2&;Zeittabelle&4&1&0&1&", and
    // adding it again changes nothing.
    static void addSysVar(TPSObj &obj, const QString &entry)
    {
        if (obj.SysVars.contains(entry.section(QLatin1Char('&'), 0, 0)))
            return;
        // A separator goes in only when the last entry lacks one, so entries ending in ';' get no
        // second one.
        if (!obj.SysVars.isEmpty() && !obj.SysVars.endsWith(QLatin1Char(';')))
            obj.SysVars += QLatin1Char(';');
        obj.SysVars += entry;
    }

    // Called only with generated objects taken from m_byKind, never with system objects.
    int roomOf(const TPSObj *obj) const
    {
        // Generated objects carry their ordinal number in order, after the system objects.
        return m_roomOf[size_t(indexOf(obj))];
    }
    // With two system objects OrdNo 3 maps to index 0; any other object made through newObject
    // after the system objects would shift every later index.
    qsizetype indexOf(const TPSObj *obj) const { return obj->OrdNo - 1 - m_systemObjects; }

    // --- programs ---

    TPSObj *any(Kind kind)
    {
        // An empty kind gives nullptr without drawing; a one-object list returns that object, also
        // without a draw.
        const std::vector<TPSObj *> &list = m_byKind[size_t(kind)];
        return list.empty() ? nullptr : list[size_t(m_dice.below(int(list.size())))];
    }
    // Prefers lights 70 to 30; when the drawn kind is empty it falls back to lights, and returns
    // nullptr when there are none.
    TPSObj *anySwitchable()
    {
        TPSObj *obj = any(m_dice.chance(70) ? Licht : Schalter);
        return obj ? obj : any(Licht);
    }

    // The dice are thrown in statements of their own: the order in which a compiler evaluates
    // the arguments of one call is its own choice, and the houses must not depend on it.
    QString timeOfDay()
    {
        // The quarter is drawn before the hour: quarter 3 and hour 18 give "18:45:00".
        const int quarter = m_dice.below(4);
        const int hour = m_dice.below(24);
        return clockTime(hour, quarter * 15);
    }

    // One comparison in the statement language. Cases 0 to 3 need an object of their kind and fall
    // through to a time comparison when it is missing, as cases 6 and 7 do, so time comparisons
    // come out most often.
    QString comparison()
    {
        switch (m_dice.below(8)) {
        case 0:
            if (TPSObj *o = anySwitchable())
                return o->ObjNam
                    + (m_dice.chance(50) ? u8(" eingeschaltet") : u8(" ausgeschaltet"));
            break;
        case 1:
            // The contact operators carry a blank on both sides of their own.
            if (TPSObj *o = any(Rolllade))
                return o->ObjNam + (m_dice.chance(50) ? u8("  geöffnet ") : u8("  geschlossen "));
            break;
        case 2:
            if (TPSObj *o = any(TuerFenster))
                return o->ObjNam + u8(" ist gleich \"offen\"");
            break;
        case 3:
            if (TPSObj *o = any(TempSensor)) {
                // Three separate draws, for the reason given above; half, 21 and greater give the
                // sensor name, " groesser 21,5" with a decimal comma.
                const bool half = m_dice.chance(30);
                const int degrees = m_dice.between(15, 28);
                const bool greater = m_dice.chance(50);
                return o->ObjNam + (greater ? u8(" groesser ") : u8(" kleiner "))
                    + QString::number(degrees) + (half ? u8(",5") : QString());
            }
            break;
        case 4: {
            static const char *const weekdays[] = { "Sonntag", "Montag", "Dienstag", "Mittwoch",
                "Donnerstag", "Freitag", "Samstag" };
            // Index 0 is Sonntag, matching the array order.
            const int weekday = m_dice.below(7);
            const bool is = m_dice.chance(80);
            return u8(is ? "Tag ist \"" : "Tag ist nicht \"") + u8(weekdays[weekday])
                + QLatin1Char('"');
        }
        case 5:
            return u8(m_dice.chance(50) ? "Uhrzeit kleiner Sonnenaufgang"
                                        : "Uhrzeit groesser Sonnenuntergang");
        default:
            break;
        }
        // The time is drawn before the operator, giving for example Uhrzeit kleiner "07:15:00".
        const QString time = timeOfDay();
        return u8(m_dice.chance(50) ? "Uhrzeit groesser \"" : "Uhrzeit kleiner \"") + time
            + QLatin1Char('"');
    }

    // One condition in five joins two comparisons with und or oder; the second comparison is drawn
    // before the joining word, and the joined text goes to BuildCondition once.
    QString condition()
    {
        QString text = comparison();
        if (m_dice.chance(20)) {
            const QString second = comparison();
            text += u8(m_dice.chance(50) ? " und " : " oder ") + second;
        }
        return BuildCondition(text);
    }

    // A duration as the time input holds it; the builders say it in seconds, minutes or as
    // the time itself.
    QString duration()
    {
        switch (m_dice.below(4)) {
        case 0:
            // Seconds only, from 00:00:05 to 00:00:59.
            return clockTime(0, 0, m_dice.between(5, 59));
        case 1:
            // Minutes only, from 00:01:00 to 00:59:00.
            return clockTime(0, m_dice.between(1, 59), 0);
        default: {
            // Seconds in steps of five from 5 to 55, drawn before minutes and hour: 3, 20 and 1
            // give "01:20:15".
            const int seconds = m_dice.between(1, 11) * 5;
            const int minutes = m_dice.between(1, 59);
            return clockTime(m_dice.below(2), minutes, seconds);
        }
        }
    }

    // One statement for a body; a case whose kind is empty breaks out to a plain wait, so small
    // houses get many waits. self keeps a macro from calling or starting itself directly.
    QString action(const TPSObj *self)
    {
        switch (m_dice.below(13)) {
        case 0:
            if (TPSObj *o = anySwitchable())
                return BuildSwitchOn(o->ObjNam);
            break;
        case 1:
            if (TPSObj *o = anySwitchable())
                return BuildSwitchOff(o->ObjNam);
            break;
        case 2:
            if (TPSObj *o = anySwitchable())
                return BuildToggle(o->ObjNam);
            break;
        case 3:
            if (TPSObj *o = anySwitchable())
                return BuildSwitchOn(o->ObjNam, duration());
            break;
        case 4:
            if (TPSObj *o = any(Rolllade))
                return m_dice.chance(50) ? BuildOpen(o->ObjNam) : BuildClose(o->ObjNam);
            break;
        case 5:
            if (TPSObj *o = any(Rolllade)) {
                static const char *const states[] = { "viertel", "halb", "dreiviertel" };
                return BuildDriveTo(o->ObjNam, u8(states[m_dice.below(3)]));
            }
            break;
        case 6:
            if (TPSObj *o = any(Dimmer))
                return BuildSetNumber(o->ObjNam, QString::number(m_dice.below(int(o->maxVal) + 1)));
            break;
        case 7:
            if (TPSObj *o = any(Zeichen))
                return BuildSetText(o->ObjNam, { u8("Gute Nacht"), u8("Alle Türen zu") });
            // Without text objects this case sets a light's state instead.
            if (TPSObj *o = any(Licht))
                return BuildSetState(o->ObjNam, u8("an"));
            break;
        case 8:
            return BuildWait(duration());
        case 9:
            if (TPSObj *o = any(Makro); o && o != self)
                return m_dice.chance(60) ? BuildCallMacro(o->ObjNam) : BuildStartMacro(o->ObjNam);
            break;
        case 10: {
            TPSObj *a = any(Licht);
            TPSObj *b = any(Licht);
            // Needs two different lights; one light, or the same light drawn twice, falls back to
            // a wait.
            if (a && b && a != b)
                return BuildSameAs(a->ObjNam, b->ObjNam);
            break;
        }
        case 11:
            if (TPSObj *o = any(Zahl))
                return BuildSetNumber(o->ObjNam, QString::number(m_dice.below(100)));
            break;
        // Reached for case 12 only, which picks one of three statements with fixed texts.
        default:
            switch (m_dice.below(3)) {
            case 0:
                return BuildPlayWave(u8("C:\\Sounds\\Gong.wav"));
            case 1:
                return BuildStartProgram(u8("C:\\Programme\\Kamera\\Kamera.exe"));
            default:
                return BuildSendMail(
                    u8("haus@example.de"), { u8("Meldung vom Haus"), u8("Bitte prüfen") });
            }
        }
        return BuildWait(duration());
    }

    // The condition, the optional otherwise and the block end sit at depth, each body one level
    // deeper; one block in about three gets an otherwise branch.
    void appendBlock(QStringList &out, int depth, const TPSObj *self)
    {
        out << menuLine(depth, condition());
        appendBody(out, depth + 1, self);
        if (m_dice.chance(35)) {
            out << menuLine(depth, BuildOtherwise());
            appendBody(out, depth + 1, self);
        }
        out << menuLine(depth, BuildBlockEnd());
    }

    void appendBody(QStringList &out, int depth, const TPSObj *self)
    {
        // One to three items per body.
        const int count = m_dice.between(1, 3);
        for (int i = 0; i < count; ++i) {
            // The macro editor nests three levels deep at most.
            if (depth < 3 && m_dice.chance(12))
                appendBlock(out, depth, self);
            else
                out << menuLine(depth, action(self));
        }
    }

    // Fixed alarm reaction: a condition on the Alarm state, a sound, a mail naming the sensor's
    // description, and a macro call when any macro exists.
    void appendAlarmBlock(QStringList &out, const TPSObj &self)
    {
        out << menuLine(0, BuildCondition(self.ObjNam + u8(" ist gleich \"Alarm\"")));
        out << menuLine(1, BuildPlayWave(u8("C:\\Sounds\\Alarm.wav")));
        out << menuLine(1,
            BuildSendMail(u8("haus@example.de"),
                { u8("Alarm: ") + self.ObjDescr, u8("Bitte sofort prüfen") }));
        if (TPSObj *macro = any(Makro))
            out << menuLine(1, BuildCallMacro(macro->ObjNam));
        out << menuLine(0, BuildBlockEnd());
    }

    // Range bound with a decimal comma: bound(12, true) gives "12,5".
    static QString bound(int whole, bool half)
    {
        return QString::number(whole) + (half ? u8(",5") : u8(",0"));
    }

    // One to three consecutive ranges, each with one or two actions; the next low bound lies one
    // above the last high, so ranges never overlap. Example: low 10 and step 4 give "10,0" to
    // "14,0" or "14,5", and the next range starts at 15. The lines are appended as
    // BuildRangeSection returns them.
    void appendRangeSections(QStringList &out, const TPSObj &self)
    {
        const int sections = m_dice.between(1, 3);
        int low = m_dice.between(-5, 15);
        for (int s = 0; s < sections; ++s) {
            const QString lo = bound(low, false);
            const int high = low + m_dice.between(2, 6);
            const QString hi = bound(high, m_dice.chance(40));
            const int count = m_dice.between(1, 2);
            QStringList statements;
            for (int i = 0; i < count; ++i)
                statements << action(&self);
            out << BuildRangeSection(self.ObjNam, lo, hi, statements);
            low = high + 1;
        }
    }

    void appendManualLines(QStringList &out, const TPSObj &self)
    {
        const TPSObj *light = anySwitchable();
        const TPSObj *text = any(Zeichen);
        // Falls back to the object's own name when there is nothing switchable.
        const QString lightName = light ? light->ObjNam : self.ObjNam;
        // Typed by hand: the manual language closes its block with "endewenn".
        QStringList typed;
        // Evening hour 17 to 22 on the full hour.
        typed << BuildCondition(
            u8("Uhrzeit groesser \"") + clockTime(m_dice.between(17, 22), 0) + QLatin1Char('"'));
        typed << indented(BuildSwitchOn(lightName));
        // The assignment is left out when the house has no text object.
        if (text)
            typed << indented(BuildAssignment(text->ObjNam, u8("\"Abend; Licht an\"")));
        typed << BuildOtherwise();
        typed << indented(BuildSwitchOff(lightName));
        typed << u8("endewenn");
        // Each typed line is converted into stored form only after the whole block is written.
        for (const QString &line : typed)
            out << ManualLineToStored(line);
    }

    void fillProgram(TPSObj &obj)
    {
        // Called only for objects in m_all, whose position indexOf gives.
        const Kind kind = m_kindOf[size_t(indexOf(&obj))];
        QStringList &lines = obj.AnwList;
        switch (kind) {
        case Makro: {
            // One to four items, each a block in 45 per cent, otherwise a single statement at
            // depth 0.
            const int items = m_dice.between(1, 4);
            for (int i = 0; i < items; ++i) {
                if (m_dice.chance(45))
                    appendBlock(lines, 0, &obj);
                else
                    lines << menuLine(0, action(&obj));
            }
            // One macro in five also gets local variables, a third one in half of those.
            if (m_dice.chance(20)) {
                obj.VarList << u8("Zaehler;Zahl;0;") << u8("Meldung;Zeichen;Hallo Haus;");
                if (m_dice.chance(50))
                    obj.VarList << u8("Zustand;Licht;aus;");
            }
            break;
        }
        case Taster:
            // The chance is thrown only when a macro exists, and the light branch is tried only
            // when the first fails; a button reaching neither gets no program.
            if (TPSObj *macro = any(Makro); macro && m_dice.chance(50)) {
                lines << menuLine(0, BuildCallMacro(macro->ObjNam));
            } else if (TPSObj *light = any(Licht); light && m_dice.chance(50)) {
                lines << menuLine(0, BuildCondition(obj.ObjNam + u8(" eingeschaltet")));
                lines << menuLine(1, BuildToggle(light->ObjNam));
                lines << menuLine(0, BuildBlockEnd());
            }
            break;
        case Licht:
        case Schalter:
        case Dimmer:
            if (m_dice.chance(15))
                appendBlock(lines, 0, &obj);
            break;
        case TuerFenster:
            if (m_dice.chance(25)) {
                lines << menuLine(0, BuildCondition(obj.ObjNam + u8(" ist gleich \"offen\"")));
                appendBody(lines, 1, &obj);
                lines << menuLine(0, BuildBlockEnd());
            }
            break;
        case ASensor:
        case Rauchmelder:
            if (m_dice.chance(60))
                appendAlarmBlock(lines, obj);
            break;
        case SSensor:
            // Motion sensors switch a light on for a drawn duration after sunset, in 40 per cent
            // when a light exists.
            if (TPSObj *light = any(Licht); light && m_dice.chance(40)) {
                lines << menuLine(0,
                    BuildCondition(
                        obj.ObjNam + u8(" eingeschaltet und Uhrzeit groesser Sonnenuntergang")));
                lines << menuLine(1, BuildSwitchOn(light->ObjNam, duration()));
                lines << menuLine(0, BuildBlockEnd());
            }
            break;
        case TempSensor:
        case Feuchtesensor:
            if (m_dice.chance(35))
                appendRangeSections(lines, obj);
            break;
        case Zeichen:
            // Text objects may take a temperature sensor's value.
            if (TPSObj *temp = any(TempSensor); temp && m_dice.chance(30))
                lines << menuLine(0, BuildAssignment(obj.ObjNam, temp->ObjNam));
            break;
        case Zahl:
            if (m_dice.chance(10))
                obj.VarList << u8("Schritt;Zahl;1;");
            break;
        default:
            break;
        }
        // Hand-typed lines follow the kind's own lines, in 8 per cent of these five kinds.
        if ((kind == Makro || kind == Zahl || kind == Zeichen || kind == TempSensor
                || kind == Licht)
            && m_dice.chance(8))
            appendManualLines(lines, obj);

        fillTimeTable(obj, kind);
    }

    // Rows are state;day;start;end for lights, switches, shutters, dimmers and macros; only when
    // rows were made does it replace timeTable() and add the time-table variable.
    // QStringList::value gives an empty string for a missing day index, so a short day list yields
    // empty day fields.
    void fillTimeTable(TPSObj &obj, Kind kind)
    {
        // Day texts by their place in the day list: 0 Sonntag .. 6 Samstag, 7 Täglich,
        // 8 Montag-Freitag, 9 Samstag/Sonntag.
        const auto day = [this](int i) { return m_days.value(i); };
        QStringList rows;
        switch (kind) {
        case Licht:
        case Schalter:
            if (m_dice.chance(15)) {
                // Example: "an;" plus day 8 plus ";06:30:00;00:25:00", with the end drawn from 10
                // to 59 minutes.
                rows << u8("an;") + day(8) + QLatin1Char(';') + clockTime(6, 30) + QLatin1Char(';')
                        + clockTime(0, m_dice.between(10, 59));
                // The off row leaves its end field empty after the trailing ';'.
                rows << u8("aus;") + day(7) + QLatin1Char(';') + clockTime(23, m_dice.below(4) * 15)
                        + QLatin1Char(';');
            }
            break;
        case Rolllade:
            if (m_dice.chance(40)) {
                rows << u8("oben;") + day(8) + QLatin1Char(';') + clockTime(7, 0)
                        + QLatin1Char(';');
                // Shutter rows for sunrise and sunset carry the words in place of a time and an
                // empty end.
                rows << u8("oben;") + day(9) + u8(";Sonnenaufgang;");
                rows << u8("unten;") + day(7) + u8(";Sonnenuntergang;");
            }
            break;
        case Dimmer:
            if (m_dice.chance(15))
                rows << QString::number(m_dice.between(1, int(obj.maxVal))) + QLatin1Char(';')
                        + day(7) + QLatin1Char(';') + clockTime(19, 30) + QLatin1Char(';');
            break;
        case Makro:
            if (m_dice.chance(10))
                rows << u8(" ;") + day(m_dice.below(7)) + QLatin1Char(';') + timeOfDay()
                        + QLatin1Char(';');
            break;
        default:
            break;
        }
        if (rows.isEmpty())
            return;
        obj.timeTable() = rows;
        addSysVar(obj, kTimeTableVar);
    }

    // --- views ---

    void createViews()
    {
        // Twenty views: the eight named ones get a bitmap of their own name, .jpg at even and .bmp
        // at odd positions, and StdDir 1; of the others, positions 9, 12, 15 and 18 get a .png
        // path and the rest none.
        for (int i = 0; i < kViewCount; ++i) {
            auto view = std::make_unique<TViewInfo>();
            if (i < int(std::size(kNamedViews))) {
                view->Name = u8(kNamedViews[i]);
                view->BitmapNam = view->Name + (i % 2 ? u8(".bmp") : u8(".jpg"));
                view->StdDir = 1;
            } else {
                view->Name = QStringLiteral("Ansicht%1").arg(i + 1);
                if (i % 3 == 0)
                    view->BitmapNam = u8("C:\\Haus\\Bilder\\") + view->Name + u8(".png");
            }
            // Windows cascade by 8 from 30, so the last sits at 182.
            view->Top = 30 + i * 8;
            view->Left = 30 + i * 8;
            // Width 610 to 1010 in steps of 100, height 450 to 690 in steps of 80.
            view->Width = 610 + m_dice.below(5) * 100;
            view->Height = 450 + m_dice.below(4) * 80;
            static const quint32 colours[] = { 0xFFFFFF, 0xF0F0F0, 0xE0FFFF, 0xC0C0C0 };
            // One of four background colours, drawn per view.
            view->BKColor = colours[m_dice.below(4)];
            // Only the first view opens maximized.
            view->WindowsState = i == 0 ? TWindowState::Maximized : TWindowState::Normal;
            m_viewNames << view->Name;
            const QString viewKey = view->Name;
            m_project.ViewList.append(viewKey, std::move(view));
        }
        // One counter per view position; place increments them and placeObjects writes them back.
        m_viewCounts.assign(size_t(kViewCount), 0);
    }

    static TFontInfo font(const char *name, qint32 size, quint32 color, quint8 style)
    {
        TFontInfo f;
        f.Name = u8(name);
        f.Size = size;
        f.Color = color;
        f.StyleByte = style;
        return f;
    }

    // Chooses the display by kind: 'I' or 'Q' pictures for 'U' objects, 'D' for dimmers, 'G' bars
    // for humidity sensors and 30 per cent of temperature sensors, 'P' panels otherwise. Draws
    // follow the branches taken, so each kind consumes a different number of them.
    TVisuForm visuForm(const TPSObj &obj, Kind kind)
    {
        TVisuForm form;
        form.VisuName = QStringLiteral("Standard");
        form.FontHead = font("MS Sans Serif", 8, 0x000000, 1);
        const int size = m_dice.chance(80) ? 8 : 10;
        form.FontVal = font(m_dice.chance(70) ? "MS Sans Serif" : "Arial", size, 0x000000, 1);
        form.Panel.BevelInnerIdx = 1;
        form.Panel.BevelWidth = 1;
        form.BarColor = 0xFF0000;
        form.BarColorHigh = 0x0000FF;
        form.OutKindNumIdx = 1;
        form.OutValIdx = 1;
        if (obj.ObjArt == QLatin1Char('U')) {
            form.TypInfoB = obj.TypInfoB;
            // In kKinds only the shutter type info has a third state, so only shutters get 1.
            form.ScreenInputKind = obj.TypInfo.contains(QLatin1String("3Z")) ? 1 : 0;
            if (m_dice.chance(80)) {
                form.VisuType = QLatin1Char('I');
                form.Stretch = m_dice.chance(20);
            } else {
                form.VisuType = QLatin1Char('Q');
                form.OutForm = 2;
                form.FontHead = font("Tahoma", 8, 0xFF0000, 1);
                form.FontVal = font("Tahoma", 8, 0xFFFFFF, 1);
                form.Panel.BevelInnerIdx = 2;
            }
            // Input stays enabled only for lights, switches and shutters.
            form.NoInput = kind != Licht && kind != Schalter && kind != Rolllade;
        } else if (kind == Dimmer) {
            form.VisuType = QLatin1Char('D');
            form.OutKindNumIdx = 3;
        } else if (kind == Feuchtesensor || (kind == TempSensor && m_dice.chance(30))) {
            form.VisuType = QLatin1Char('G');
            // Humidity bars switch colour at 70, temperature bars at 25.
            form.BarColorSwitchVal = kind == Feuchtesensor ? 70 : 25;
        } else {
            form.VisuType = QLatin1Char('P');
            form.PanelChars = kind == Zeichen ? 24 : 0;
            form.PanelRows = kind == Zeichen ? 2 : 0;
            // Only Zahl panels take input; text panels get 24 characters in 2 rows.
            form.NoInput = kind != Zahl;
        }
        return form;
    }

    // Lays the views' objects out on a grid of ten columns 75 apart and eight rows 70 apart; from
    // the 81st object the grid starts again at the top left. Example: n 23 goes to left 245, top
    // 160.
    void place(TPSObj &obj, int view, bool picture)
    {
        const int n = m_viewCounts[size_t(view)]++;
        TPlan plan;
        plan.Name = m_viewNames[view];
        plan.VisuName = QStringLiteral("Standard");
        plan.Left = 20 + (n % 10) * 75;
        plan.Top = 20 + (n / 10 % 8) * 70;
        plan.Width = picture ? 48 : 220;
        plan.Height = picture ? 48 : 50;
        obj.Plan << plan;
    }

    // Macros are not shown. Every other object gets one form and a place on its floor view, and
    // may appear again on the security, heating, overview or one unnamed view; all its places use
    // the form's picture size.
    void placeObjects()
    {
        for (size_t i = 0; i < m_all.size(); ++i) {
            TPSObj &obj = *m_all[i];
            const Kind kind = m_kindOf[i];
            if (kind == Makro)
                continue;
            obj.VisuForm << visuForm(obj, kind);
            const bool picture = obj.VisuForm.front().VisuType == QLatin1Char('I');
            // The floor index is the view position, since the floor views come first in
            // kNamedViews.
            place(obj, kRooms[size_t(m_roomOf[i])].floor, picture);
            if ((kind == ASensor || kind == Rauchmelder || kind == TuerFenster)
                && m_dice.chance(50))
                place(obj, kSecurityView, picture);
            if ((kind == TempSensor || kind == Feuchtesensor) && m_dice.chance(50))
                place(obj, kHeatingView, picture);
            if (kind == Licht && m_dice.chance(10))
                place(obj, kOverviewView, picture);
            // Positions 8 + 0..11, so only the unnamed views 8 to 19.
            if (m_dice.chance(5))
                place(obj,
                    int(std::size(kNamedViews))
                        + m_dice.below(kViewCount - int(std::size(kNamedViews))),
                    picture);
        }
        // Writes each view's object count by position, the order in which createViews appended
        // them.
        for (int v = 0; v < kViewCount; ++v)
            m_project.ViewList.at(v)->ObjCnt = m_viewCounts[size_t(v)];
    }

    // One list panel with up to six temperature sensors, up to three lights and two group rows,
    // attached to the overview view; it needs createViews, and createModules for the sensors'
    // SysVars.
    void createListPanel()
    {
        auto panel = std::make_unique<TListViewInfo>();
        panel->Top = 300;
        panel->Left = 20;
        panel->ColCount = 2;
        panel->ColsWidth = QStringLiteral("120;80;");
        panel->Headlines = QStringLiteral("Raum;Wert;");
        panel->FontName = QStringLiteral("Tahoma");
        panel->BgColor = 0xF0F0F0;
        const auto addObject = [&](const TPSObj *obj, int selector) {
            // Object rows read "O;" name ";1;" selector ";".
            panel->ObjectList << u8("O;") + obj->ObjNam + u8(";1;") + QString::number(selector)
                    + QLatin1Char(';');
        };
        for (size_t i = 0; i < m_byKind[TempSensor].size() && i < 6; ++i) {
            const TPSObj *temp = m_byKind[TempSensor][i];
            // Selector 1 is the first system variable, the battery state where there is one.
            addObject(temp, temp->SysVars.startsWith(QLatin1String("Batterie")) ? 1 : 0);
        }
        for (size_t i = 0; i < m_byKind[Licht].size() && i < 3; ++i)
            addObject(m_byKind[Licht][i], 0);
        // Group rows for the light and the climate groups, by their positions in kKindGroups.
        panel->ObjectList << u8("G;") + u8(kKindGroups[0]) + u8(";1;0;");
        panel->ObjectList << u8("G;") + u8(kKindGroups[3]) + u8(";1;0;");
        // Row count follows the rows actually added, between 2 and 11.
        panel->RowCount = int(panel->ObjectList.size());
        m_project.ViewList.at(kOverviewView)->ListInfoViewP = std::move(panel);
    }

    // --- global tables ---

    void createPresenceRows()
    {
        // Candidates are actuators bound to a device, except devices whose DevID is 301.
        std::vector<TPSObj *> devices;
        for (int k : { Licht, Schalter, Rolllade, Dimmer })
            for (TPSObj *obj : m_byKind[size_t(k)])
                if (obj->HdwTyp == 1 && obj->DeviceP && obj->DeviceP->DevID != 301)
                    devices.push_back(obj);
        // About one row per fifty objects, clamped to 3..40 and to the candidates: 400 objects
        // give 8, 100 give 3, and no candidates give no rows.
        const int rows
            = std::min<int>(int(devices.size()), std::clamp(int(m_all.size()) / 50, 3, 40));
        for (int r = 0; r < rows; ++r) {
            // The list is not empty here, since rows never exceed its size; a device may be drawn
            // for several rows.
            const TPSObj *dev = devices[size_t(m_dice.below(int(devices.size())))];
            const int start = m_dice.between(17, 21);
            const QString end
                = m_dice.chance(80) ? clockTime(start + m_dice.between(1, 2), 30) : QString();
            QString value;
            QString shortest;
            QString longest;
            // Shutters get "unten" or "halb", other 'U' objects "an", dimmers a value from 1 to
            // maxVal.
            if (dev->ObjTyp == m_texts[Rolllade].name) {
                value = m_dice.chance(50) ? u8("unten") : u8("halb");
            } else if (dev->ObjArt == QLatin1Char('U')) {
                value = u8("an");
            } else {
                value = QString::number(m_dice.between(1, int(dev->maxVal)));
            }
            // Shutters leave both duration fields empty.
            if (dev->DevCode != 1300) {
                shortest = clockTime(0, m_dice.between(1, 4) * 10);
                longest = m_dice.chance(80) ? clockTime(1, m_dice.below(4) * 15) : QString();
            }
            // Seven fields joined by ';': day, start, end, object, value, shortest and longest.
            m_project.AnwSimList << QStringList { m_days.value(m_dice.below(int(m_days.size()))),
                clockTime(start, m_dice.below(4) * 15), end, dev->ObjNam, value, shortest, longest }
                                        .join(QLatin1Char(';'));
        }
    }

    void createMacroTimes()
    {
        const std::vector<TPSObj *> &macros = m_byKind[Makro];
        // Only the first thirty macros in creation order get a row, one each.
        const int rows = std::min<int>(int(macros.size()), 30);
        for (int r = 0; r < rows; ++r) {
            QString time;
            switch (m_dice.below(4)) {
            case 0:
                time = u8("Sonnenaufgang");
                break;
            case 1:
                time = u8("Sonnenuntergang");
                break;
            default:
                time = timeOfDay();
                break;
            }
            // Rows read day;time;macro name, the time being sunrise, sunset or a quarter-hour
            // clock time.
            m_project.MakroTimeList << m_days.value(m_dice.below(int(m_days.size())))
                    + QLatin1Char(';') + time + QLatin1Char(';') + macros[size_t(r)]->ObjNam;
        }
    }

    void createPictureDefs()
    {
        static const char *const defs[] = {
            "U1;Laterne;Licht;1B:RUP_LanternSa;2B:RUP_LanternSe;OZ:1",
            "U268435457;Lichtschalter rund;Schalter;1B:RUB_Z_LiSch1_ka;2B:RUB_Z_LiSch1_ke;OZ:1",
            "U32;Fenstergriff;TuerFenster;1B:RUP_WinHandle1;2B:RUP_WinHandle2;OZ:1",
            "U2;Glühbirne "
            "eigen;Licht;1B:BC:\\Haus\\Bilder\\Birne_aus.bmp;2B:BC:\\Haus\\Bilder\\Birne_an.bmp;OZ:"
            "1",
        };
        for (const char *def : defs) {
            auto rec = std::make_unique<TStrObj>();
            rec->s = u8(def);
            // Keyed by the second ';' field, the picture's own description.
            const QString key = rec->s.section(QLatin1Char(';'), 1, 1);
            m_project.PicDefList.append(key, std::move(rec));
        }
    }

    void createUsers()
    {
        QString allViews;
        // Every view name followed by "1&", in view order.
        for (const QString &view : m_viewNames)
            allViews += view + u8("1&");
        const auto add = [this](const char *name, const char *password, const QString &views) {
            auto user = std::make_unique<TUserData>();
            user->Passw = u8(password);
            user->Views = views;
            m_project.UserList.append(u8(name), std::move(user));
        };
        add("Administrator", "admin4711", allViews);
        // The first, second and fourth view, the last with flag 0.
        add("Familie", "Sommerhaus",
            m_viewNames[0] + u8("1&") + m_viewNames[1] + u8("1&") + m_viewNames[3] + u8("0&"));
        add("Gast", "gast", m_viewNames[0] + u8("0&"));
    }

    // Project-wide settings: the four error macros cycle through the macros, e.g. with two macros
    // the first, second, first, second; with none all four stay empty.
    void fillProjectValues()
    {
        TProjectData &data = m_project.ProjectData;
        const std::vector<TPSObj *> &macros = m_byKind[Makro];
        const auto macro = [&](size_t i) {
            return macros.empty() ? QString() : macros[i % macros.size()]->ObjNam;
        };
        data.SabotageMacro = macro(0);
        data.LowBatMacro = macro(1);
        data.ComErrMacro = macro(2);
        data.GeneralErrMacro = macro(3);
        data.SysLog = true;
        data.HistoryLevel = 1;
        // Left unchanged when the house has no switch.
        if (TPSObj *heating = any(Schalter))
            data.MainSwitchHeating = heating->ObjNam;

        TSunData &sun = m_project.SunData;
        // Fixed location, corrections and time limits for sunrise and sunset.
        sun.Longitude = 9.99;
        sun.Latitude = 53.55;
        sun.SunriseCorr = 10;
        sun.SunsetCorr = -15;
        sun.SunriseEarliest = clockTime(6, 0);
        sun.SunriseLatest = clockTime(8, 30);
        sun.SunsetEarliest = clockTime(16, 30);
        sun.SunsetLatest = clockTime(21, 30);

        // The first two generated objects, or fewer in smaller houses.
        for (size_t i = 0; i < m_all.size() && i < 2; ++i)
            m_project.DebugList << m_all[i]->ObjNam;
    }

    Project &m_project;
    Dice m_dice;
    QStringList m_days;
    // Converted kind texts from prepareTexts, indexed by Kind.
    std::array<KindTexts, KindCount> m_texts;
    QStringList m_roomIdent;
    QStringList m_roomDescr;
    QStringList m_interfaces;
    // View names in creation order, used for plans and user rights.
    QStringList m_viewNames;
    std::vector<int> m_viewCounts;
    // Last ordinal handed out by newObject.
    qint32 m_lastOrdNo = 0;
    // 2 when createSystemObjects ran, else 0; indexOf subtracts it.
    int m_systemObjects = 0;
    // Next free address slot counted across house codes, 224 per code.
    int m_fs20Slot = 0;
    // Generated objects (system objects excluded) with their kind and room, in creation order.
    std::vector<TPSObj *> m_all;
    std::vector<Kind> m_kindOf;
    std::vector<int> m_roomOf;
    // Generated objects per kind in creation order; the first m_bound entries of each are bound.
    std::array<std::vector<TPSObj *>, KindCount> m_byKind;
    // Per kind, how many objects already have a device.
    std::array<int, KindCount> m_bound {};
};

} // namespace

// Clears the project and its interface list, then builds the house with a fresh generator; objects
// is the total count, including the two system objects made for ten or more.
void GenerateProject(Project &project, int objects, quint32 seed)
{
    project.ClearProject();
    project.FHZInterfList.clear();
    HouseGenerator(project, seed).run(objects);
}
