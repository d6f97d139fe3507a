/*
 * Checks KindTables and the project-level kind helpers against the built-in kind tables and
 * against hand-made table text. KindTables::build reads a state-info table and a type-string
 * table, appends the rows of each family named in a semicolon list, and reports bad rows or absent
 * resources through an optional Prompter. Static helpers turn a type string or picture pattern
 * into TypInfo text and picture names. The project tests call BuildKindLists after build, because
 * KindTypInfo, TypInfoOf and the other lookups read the lists it fills. The last cases cover the
 * free helpers for day names, times, value ranges and kind defaults.
 */
#include "core/model/kind_table_data.h"
#include "core/model/kind_tables.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "core/model/state_strings.h"
#include "test_support.h"

#include <QHash>
#include <QSet>
#include <QtTest>

namespace {

// The built-in tables with some of them replaced or left out.
KindTableSource sourceWith(const QHash<QString, QString> &replaced, const QStringList &missing = {})
{
    // A name in missing wins over one in replaced. An empty string stands for an absent resource,
    // which build reports as not found when it has a prompter.
    return [replaced, missing](const QString &name) -> QString {
        if (missing.contains(name))
            return {};
        if (replaced.contains(name))
            return replaced.value(name);
        // Any other name falls back to the built-in resource text, so a test spells out only the
        // tables it changes.
        return kindTableResource(name);
    };
}

// Reads how many states a type string's class field announces. The class is the second ';'
// section, and a class of the form 20/N gives N, so 'Markise;20/3;...' yields '3'. Any other
// class, such as Licht's '1', counts as two states. The count is returned as text so it can be
// compared with QString::number.
QString stateCountOfClass(const QString &typeString)
{
    const QString cls = typeString.section(QLatin1Char(';'), 1, 1);
    return cls.startsWith(QLatin1String("20/")) ? cls.mid(3) : QStringLiteral("2");
}

} // namespace

// Qt Test case in which each private slot is a test, and a slot named X_data supplies the rows
// that QFETCH reads in X.
class TestKindTables : public QObject
{
    Q_OBJECT

private slots:
    // Pins the German locale before any test runs, so results such as the German day names do not
    // change with the machine's settings.
    void initTestCase() { testsupport::pinGermanLocale(); }

    void familiesChooseTheAppendedRows_data();
    void familiesChooseTheAppendedRows();
    void missingFamilyTableIsReportedAndBaseKept();
    void rowsAreParsedAndBadRowsSkipped();
    void tableRowsKeepTheirData();
    void typInfoOfTypeString_data();
    void typInfoOfTypeString();
    void picturesOfPattern_data();
    void picturesOfPattern();
    void typInfoBLookups();
    void kindListsAndLookups();
    void everyKindHasConsistentStatesAndPictures();
    void pictureListHasAllRowsInOrder();
    void stateIndexAndCount_data();
    void stateIndexAndCount();
    void dayMask_data();
    void dayMask();
    void timeSeconds_data();
    void timeSeconds();
    void valueRange_data();
    void valueRange();
    void applyKindDefaults_data();
    void applyKindDefaults();
};

// Each row gives the expected table sizes and last rows for a family list. From the counts, FHZ
// adds one row to each table and HM adds four type rows and five state rows. With both, 20+1+4=25
// and 47+1+5=53, and the HM rows come last. ELDAT appends nothing.
void TestKindTables::familiesChooseTheAppendedRows_data()
{
    QTest::addColumn<QString>("families");
    QTest::addColumn<int>("typRows");
    QTest::addColumn<int>("zustRows");
    QTest::addColumn<QString>("lastTypeCode");
    QTest::addColumn<QString>("lastAccessKey");

    QTest::newRow("none") << "" << 20 << 47 << "EYE"
                          << "BINSTATE";
    QTest::newRow("ELDAT adds nothing") << "ELDAT;" << 20 << 47 << "EYE"
                                        << "BINSTATE";
    QTest::newRow("FHZ") << "FHZ;" << 21 << 48 << "WATERSENSOR2"
                         << "WATERSENSOR2";
    QTest::newRow("HM") << "HM;" << 24 << 52 << "LEDSTATUS"
                        << "LEDSTATUS";
    QTest::newRow("FHZ and HM") << "FHZ;HM;ELDAT;" << 25 << 53 << "LEDSTATUS"
                                << "LEDSTATUS";
}

void TestKindTables::familiesChooseTheAppendedRows()
{
    QFETCH(QString, families);
    QFETCH(int, typRows);
    QFETCH(int, zustRows);
    QFETCH(QString, lastTypeCode);
    QFETCH(QString, lastAccessKey);

    ScriptedPrompter prompter;
    KindTables tables;
    tables.build(families, &prompter);
    // No family table is missing or malformed here, so nothing is reported.
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(tables.typStrTable().size(), typRows);
    QCOMPARE(tables.zustInfoTable().size(), zustRows);
    // The built-in rows stay in front of any family rows.
    QCOMPARE(tables.typStrTable().first().TypeCode, QStringLiteral("LIGHT"));
    QCOMPARE(tables.typStrTable().last().TypeCode, lastTypeCode);
    QCOMPARE(tables.zustInfoTable().first().AccessKey, QStringLiteral("LAMPSMALL"));
    QCOMPARE(tables.zustInfoTable().last().AccessKey, lastAccessKey);

    // A second build replaces the tables instead of appending to them.
    tables.build(families, &prompter);
    QCOMPARE(tables.typStrTable().size(), typRows);
    QCOMPARE(tables.zustInfoTable().size(), zustRows);
}

void TestKindTables::missingFamilyTableIsReportedAndBaseKept()
{
    ScriptedPrompter prompter;
    KindTables tables;
    // Only the HM tables are withheld. Each missing one is reported once, as an error, and the FHZ
    // rows are still appended, giving 20+1 and 47+1.
    tables.build(QStringLiteral("FHZ;HM;"), &prompter,
        sourceWith(
            {}, { QStringLiteral("StateInfoList_ADDHM"), QStringLiteral("TypStrRec_ADDHM") }));
    QCOMPARE(prompter.texts(),
        QStringList({ QStringLiteral("Resource StateInfoList_ADDHM not found"),
            QStringLiteral("Resource TypStrRec_ADDHM not found") }));
    QCOMPARE(prompter.messages().first().kind, Prompter::Kind::Error);
    QCOMPARE(tables.typStrTable().size(), 21);
    QCOMPARE(tables.zustInfoTable().size(), 48);
    QCOMPARE(tables.zustInfoTable().last().AccessKey, QStringLiteral("WATERSENSOR2"));

    // Without a prompter the missing table is still left out quietly.
    KindTables quiet;
    quiet.build(QStringLiteral("FHZ;"), nullptr,
        sourceWith({}, { QStringLiteral("STATEINFOLIST_ADDFHZ") }));
    // Only the FHZ state table is withheld, so the state table keeps its 47 base rows while the
    // FHZ type row still arrives.
    QCOMPARE(quiet.zustInfoTable().size(), 47);
    QCOMPARE(quiet.typStrTable().size(), 21);
}

void TestKindTables::rowsAreParsedAndBadRowsSkipped()
{
    // Leading and whitespace-only lines are skipped without a report, and a line ending in a bare
    // \n parses like one ending in \r\n. A state row needs seven '|' fields with numbers in the
    // third to fifth. BADNUM fails the number check, SHORT has six fields, and TOOBIG's 70000 lies
    // beyond qint16's 32767.
    const QString zust = QStringLiteral("\r\nLicht|LAMP|1|0|1|UP_BulbS#|Lampe klein\r\n   \r\n"
                                        "Licht|BADNUM|x|0|1|UP_BulbS#|Lampe\r\n"
                                        "Licht|SHORT|1|0|1|UP_BulbS#\r\n"
                                        "Auge|EYES|99|11000|285212672|UB_Z_Eye_#2+|Auge\r\n"
                                        "Auge|TOOBIG|70000|0|0|UB_Z_Eye_#2+|Auge\n");
    // A type row is 'code|type string'. A line without '|' is invalid, while 'EMPTY|' is kept with
    // an empty string.
    const QString typ = QStringLiteral("LIGHT|Licht;1;1:aus>B0;2:an>B1\r\n\r\nNOBAR Licht;1\r\n"
                                       "EMPTY|\r\n");
    ScriptedPrompter prompter;
    KindTables tables;
    tables.build(QString(), &prompter,
        sourceWith(
            { { QStringLiteral("STATEINFOLIST"), zust }, { QStringLiteral("TYPSTRREC"), typ } }));

    // Reports follow row order, state table first, and quote the row without its line ending.
    QCOMPARE(prompter.texts(),
        QStringList({ QStringLiteral("Invalid row in resource STATEINFOLIST: "
                                     "Licht|BADNUM|x|0|1|UP_BulbS#|Lampe"),
            QStringLiteral("Invalid row in resource STATEINFOLIST: Licht|SHORT|1|0|1|UP_BulbS#"),
            QStringLiteral(
                "Invalid row in resource STATEINFOLIST: Auge|TOOBIG|70000|0|0|UB_Z_Eye_#2+|Auge"),
            QStringLiteral("Invalid row in resource TYPSTRREC: NOBAR Licht;1") }));

    // Only LAMP and EYES survive out of the five state rows.
    QCOMPARE(tables.zustInfoTable().size(), 2);
    const TZustInfoRec &eye = tables.zustInfoTable().at(1);
    QCOMPARE(eye.Typ, QStringLiteral("Auge"));
    QCOMPARE(eye.AccessKey, QStringLiteral("EYES"));
    QCOMPARE(eye.ZArt, qint16(99));
    QCOMPARE(eye.TypID, qint16(11000));
    QCOMPARE(eye.Typmaske, qint32(285212672));
    QCOMPARE(eye.ResName, QStringLiteral("UB_Z_Eye_#2+"));
    QCOMPARE(eye.BMPBez, QStringLiteral("Auge"));

    QCOMPARE(tables.typStrTable().size(), 2);
    QCOMPARE(tables.typStrTable().at(0).s, QStringLiteral("Licht;1;1:aus>B0;2:an>B1"));
    QCOMPARE(tables.typStrTable().at(1).TypeCode, QStringLiteral("EMPTY"));
    QCOMPARE(tables.typStrTable().at(1).s, QString());
}

void TestKindTables::tableRowsKeepTheirData()
{
    KindTables tables;
    tables.build(QStringLiteral("FHZ;"), nullptr);
    // Type strings come back verbatim, trailing semicolon included, and the code lookup is
    // case-sensitive.
    QCOMPARE(tables.typeStringOfCode(QStringLiteral("MARQ")),
        QStringLiteral("Markise;20/3;1:oben>B30;2:halb>B15;3:unten>B30"));
    QCOMPARE(tables.typeStringOfCode(QStringLiteral("SHUTTER1")),
        QStringLiteral("Rolllade1;20/3;1:oben>B30;2:halb>B15;3:unten>B30"));
    QCOMPARE(tables.typeStringOfCode(QStringLiteral("SSWITCH")),
        QStringLiteral("Sensorschalter;2;1:an>B0;2:aus>B1"));
    QCOMPARE(tables.typeStringOfCode(QStringLiteral("SMOKEDETECT")),
        QStringLiteral("Rauchmelder;2;1:OK>B0;2:Alarm>B1;"));
    QCOMPARE(tables.typeStringOfCode(QStringLiteral("light")), QString());
    QCOMPARE(tables.typeStringOfCode(QStringLiteral("NOSUCH")), QString());

    // Positions are fixed by the built-in table order. Index 2 checks non-ASCII text survives, and
    // index 37 a mask wider than 16 bits.
    const TZustInfoRec &lamp = tables.zustInfoTable().at(2);
    QCOMPARE(lamp.AccessKey, QStringLiteral("LAMPLARGEDOWN"));
    QCOMPARE(lamp.BMPBez, QStringLiteral("Lampe gross hängend"));
    const TZustInfoRec &eye = tables.zustInfoTable().at(37);
    QCOMPARE(eye.AccessKey, QStringLiteral("EYES"));
    QCOMPARE(eye.TypID, qint16(11000));
    QCOMPARE(eye.Typmaske, qint32(285212672));

    // Access keys name one picture set each, type codes one kind each.
    QSet<QString> keys;
    for (const TZustInfoRec &r : tables.zustInfoTable())
        keys.insert(r.AccessKey);
    // A duplicate access key would make the set smaller than the table.
    QCOMPARE(keys.size(), tables.zustInfoTable().size());
}

void TestKindTables::typInfoOfTypeString_data()
{
    // Conversion drops the class field and writes each state as nZ:name and nV:value, in
    // state-number order whatever order the string lists them in. A state without '>value' gets an
    // empty nV. A string with no states reduces to its kind, so 'Zahl;1' gives 'Zahl'.
    QTest::addColumn<QString>("typeString");
    QTest::addColumn<QString>("typInfo");

    QTest::newRow("Licht") << "Licht;1;1:aus>B0;2:an>B1"
                           << "Licht;1Z:aus;1V:B0;2Z:an;2V:B1";
    QTest::newRow("trailing semicolon") << "Rauchmelder;2;1:OK>B0;2:Alarm>B1;"
                                        << "Rauchmelder;1Z:OK;1V:B0;2Z:Alarm;2V:B1";
    QTest::newRow("five states")
        << "Rolllade;20/5;1:oben>B30;2:viertel>B5;3:halb>B10;4:dreiviertel>B15;5:unten>B22"
        << "Rolllade;1Z:oben;1V:B30;2Z:viertel;2V:B5;3Z:halb;3V:B10;4Z:dreiviertel;4V:B15;"
           "5Z:unten;5V:B22";
    QTest::newRow("found by number") << "X;2;2:b>B1;1:a>B0"
                                     << "X;1Z:a;1V:B0;2Z:b;2V:B1";
    QTest::newRow("no value") << "X;2;1:a;2:b>B1"
                              << "X;1Z:a;1V:;2Z:b;2V:B1";
    // State numbers match whole, so the entry for 10 is not taken for state 1 although its text
    // starts with '1'.
    QTest::newRow("ten states, 1 is not 10")
        << "X;20/10;10:j>B9;1:a>B0;2:b>B1;3:c>B2;4:d>B3;5:e>B4;6:f>B5;7:g>B6;8:h>B7;9:i>B8"
        << "X;1Z:a;1V:B0;2Z:b;2V:B1;3Z:c;3V:B2;4Z:d;4V:B3;5Z:e;5V:B4;6Z:f;6V:B5;7Z:g;7V:B6;"
           "8Z:h;8V:B7;9Z:i;9V:B8;10Z:j;10V:B9";
    QTest::newRow("kind only") << "Zahl"
                               << "Zahl";
    QTest::newRow("kind and class") << "Zahl;1"
                                    << "Zahl";
    QTest::newRow("empty") << ""
                           << "";
}

void TestKindTables::typInfoOfTypeString()
{
    QFETCH(QString, typeString);
    QFETCH(QString, typInfo);
    QCOMPARE(KindTables::typInfoOfTypeString(typeString), typInfo);
}

void TestKindTables::picturesOfPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("pictures");

    // A pattern ending in '#' becomes two names, with 'a' and 'e' in place of the '#'. One ending
    // in '#N+' becomes N names numbered 1 to N. Anything else, including a missing, zero, signed
    // or non-numeric count, gives an empty list.
    QTest::newRow("two states") << "UP_BulbS#" << QStringList { "UP_BulbSa", "UP_BulbSe" };
    QTest::newRow("numbered") << "UP_ShutterS_#5+"
                              << QStringList { "UP_ShutterS_1", "UP_ShutterS_2", "UP_ShutterS_3",
                                     "UP_ShutterS_4", "UP_ShutterS_5" };
    QTest::newRow("numbered, two") << "UB_Z_Eye_#2+" << QStringList { "UB_Z_Eye_1", "UB_Z_Eye_2" };
    QTest::newRow("plain name") << "UP_BulbSa" << QStringList();
    QTest::newRow("no count") << "UP_X#+" << QStringList();
    QTest::newRow("zero") << "UP_X#0+" << QStringList();
    QTest::newRow("not a number") << "UP_X#x+" << QStringList();
    QTest::newRow("signed") << "UP_X#-2+" << QStringList();
    QTest::newRow("plus without hash") << "UP_X3+" << QStringList();
    QTest::newRow("empty") << "" << QStringList();
}

void TestKindTables::picturesOfPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, pictures);
    QCOMPARE(KindTables::picturesOfPattern(pattern), pictures);
}

void TestKindTables::typInfoBLookups()
{
    KindTables tables;
    tables.build(QStringLiteral("FHZ;HM;"), nullptr);
    // TypInfoB text is the kind, then one nB entry per picture of the row's pattern with 'R'
    // before the picture name, then OZ with the row's ZArt. LAMPSMALL's two pictures and ZArt 1
    // therefore give 1B, 2B and OZ:1.
    QCOMPARE(tables.pictureSetTypInfoB(QStringLiteral("LAMPSMALL")),
        QStringLiteral("Licht;1B:RUP_BulbSa;2B:RUP_BulbSe;OZ:1"));
    QCOMPARE(tables.pictureSetTypInfoB(QStringLiteral("SHUTTER1")),
        QStringLiteral("Rolllade1;1B:RUP_Shutter1S_1;2B:RUP_Shutter1S_2;"
                       "3B:RUP_Shutter1S_3;OZ:20"));
    QCOMPARE(tables.pictureSetTypInfoB(QStringLiteral("WINHANDLE")),
        QStringLiteral("Fenstergriff;1B:RUP_WinHandle1;2B:RUP_WinHandle2;"
                       "3B:RUP_WinHandle3;OZ:20"));
    // The first row of a kind wins.
    QCOMPARE(tables.kindTypInfoB(QStringLiteral("Rolllade")),
        QStringLiteral("Rolllade;1B:RUP_ShutterS_1;2B:RUP_ShutterS_2;3B:RUP_ShutterS_3;"
                       "4B:RUP_ShutterS_4;5B:RUP_ShutterS_5;OZ:20"));
    QCOMPARE(tables.kindTypInfoB(QStringLiteral("Licht")),
        tables.pictureSetTypInfoB(QStringLiteral("LAMPSMALL")));
    // Kind lookups are case-sensitive, and a kind with no state row, such as Zahl, gives an empty
    // string.
    QCOMPARE(tables.kindTypInfoB(QStringLiteral("licht")), QString());
    QCOMPARE(tables.kindTypInfoB(QStringLiteral("Zahl")), QString());
    QCOMPARE(tables.pictureSetTypInfoB(QStringLiteral("NOSUCH")), QString());

    TZustInfoRec bare;
    bare.Typ = QStringLiteral("Zeiger");
    bare.ZArt = 4;
    bare.ResName = QStringLiteral("UP_Zeiger");
    // A row whose pattern yields no pictures still writes the separator, leaving ';;' before OZ.
    QCOMPARE(KindTables::typInfoBOfRow(bare), QStringLiteral("Zeiger;;OZ:4"));
}

void TestKindTables::kindListsAndLookups()
{
    Project project;
    project.Kinds.build(QStringLiteral("FHZ;"), nullptr);
    // BuildKindLists reads project.Kinds, so build must come first. FHZ gives one entry per type
    // row, 21 in each list.
    BuildKindLists(project);

    QCOMPARE(project.KindList.count(), 21);
    QCOMPARE(project.KindList.keyAt(0), QStringLiteral("Licht"));
    QCOMPARE(project.KindList.at(0)->s, QStringLiteral("Licht;1;1:aus>B0;2:an>B1"));
    // Art matches Licht's class field '1'.
    QCOMPARE(project.KindList.at(0)->Art, quint8(1));
    QCOMPARE(project.TypDefList.count(), 21);
    QCOMPARE(project.TypDefBList.count(), 21);

    QCOMPARE(TypInfoOf(project, QStringLiteral("Licht")),
        QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1"));
    QCOMPARE(project.TypDefList.find(QStringLiteral("Licht"))->Art, quint8(1));
    QCOMPARE(TypInfoBOf(project, QStringLiteral("Licht")),
        QStringLiteral("Licht;1B:RUP_BulbSa;2B:RUP_BulbSe;OZ:1"));
    QCOMPARE(TypInfoOf(project, QStringLiteral("Rauchmelder")),
        QStringLiteral("Rauchmelder;1Z:OK;1V:B0;2Z:Alarm;2V:B1"));
    // A kind with several picture sets takes its first one.
    QCOMPARE(TypInfoBOf(project, QStringLiteral("EAGeraet")),
        QStringLiteral("EAGeraet;1B:RUP_VentLa;2B:RUP_VentLe;OZ:1"));
    QCOMPARE(TypInfoBOf(project, QStringLiteral("Wassersensor2")),
        QStringLiteral("Wassersensor2;1B:RUP_WaterDeta;2B:RUP_WaterDete;OZ:1"));

    QCOMPARE(KindTypInfo(project, QStringLiteral("Licht")),
        QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1"));
    // Rolllade's kind text equals the SHUTTER picture set's text, so SHUTTER is the first state
    // row of that kind.
    QCOMPARE(KindTypInfoB(project, QStringLiteral("Rolllade")),
        PictureSetTypInfoB(project, QStringLiteral("SHUTTER")));
    QCOMPARE(TypeStringOfCode(project, QStringLiteral("WATERSENSOR2")),
        QStringLiteral("Wassersensor2;20/2;1:OK>B0;2:Alarm>B1"));

    // A user type is found through TypDefList; an unknown kind gives nothing.
    auto user = std::make_unique<TStrObj>();
    user->s = QStringLiteral("Heizstab;1Z:kalt;2Z:warm");
    // The user entry is moved into TypDefList under its kind name.
    project.TypDefList.append(QStringLiteral("Heizstab"), std::move(user));
    QCOMPARE(KindTypInfo(project, QStringLiteral("Heizstab")),
        QStringLiteral("Heizstab;1Z:kalt;2Z:warm"));
    QCOMPARE(KindTypInfo(project, QStringLiteral("Unbekannt")), QString());
    QCOMPARE(TypInfoOf(project, QStringLiteral("Unbekannt")), QString());
    // The user type has only a TypDefList entry, so no picture text is found for it.
    QCOMPARE(TypInfoBOf(project, QStringLiteral("Heizstab")), QString());

    // Rebuilding starts the lists afresh; user types are added again by their reader.
    BuildKindLists(project);
    QCOMPARE(project.KindList.count(), 21);
    QCOMPARE(project.TypDefList.count(), 21);
    QCOMPARE(KindTypInfo(project, QStringLiteral("Heizstab")), QString());
}

void TestKindTables::everyKindHasConsistentStatesAndPictures()
{
    KindTables tables;
    tables.build(QStringLiteral("FHZ;HM;"), nullptr);

    QSet<QString> kinds;
    QSet<QString> codes;
    // Each kind name and each type code may appear only once across base and family rows.
    for (const TTypStrRec &r : tables.typStrTable()) {
        const QString kind = r.s.section(QLatin1Char(';'), 0, 0);
        QVERIFY2(!kinds.contains(kind), qPrintable(kind));
        QVERIFY2(!codes.contains(r.TypeCode), qPrintable(r.TypeCode));
        kinds.insert(kind);
        codes.insert(r.TypeCode);
        // The state class announces as many states as the row lists.
        QCOMPARE(QString::number(StateCount(KindTables::typInfoOfTypeString(r.s))),
            stateCountOfClass(r.s));
    }

    QSet<QString> library;
    for (const TPictureInfo &p : KindTables::pictureList())
        library.insert(p.Name.toUpper());

    // Picture names are resource names, which do not depend on case.
    QStringList missing;
    QSet<QString> kindsWithoutType;
    for (const TZustInfoRec &r : tables.zustInfoTable()) {
        const QStringList pictures = KindTables::picturesOfPattern(r.ResName);
        // Every state row's pattern must expand to at least one picture.
        QVERIFY2(!pictures.isEmpty(), qPrintable(r.AccessKey));
        for (const QString &p : pictures)
            if (!library.contains(p.toUpper()))
                missing.append(p);
        // Finds the type string whose kind equals the row's Typ, taking the first match. An empty
        // result marks a kind without a type.
        const QString type = [&] {
            for (const TTypStrRec &t : tables.typStrTable())
                if (t.s.section(QLatin1Char(';'), 0, 0) == r.Typ)
                    return t.s;
            return QString();
        }();
        // Such rows cannot be checked for a picture count, so they are collected and compared
        // below instead.
        if (type.isEmpty()) {
            kindsWithoutType.insert(r.Typ);
            continue;
        }
        // Every state of the kind has its own picture.
        QVERIFY2(
            QString::number(pictures.size()) == stateCountOfClass(type), qPrintable(r.AccessKey));
    }

    // The rows whose pictures the library lacks are known; every other row is complete.
    const QStringList knownMissing { "UP_SmokeDetectorLe", "UB_Z_ThermoS_a", "UB_Z_ThermoS_e",
        "UB_FBTaste1", "UB_FBTaste2", "UB_FBTaste3", "UB_FBTaste4", "UB_FBTaste5", "UB_FBTaste6",
        "UP_DoorContacta", "UP_DoorContacte", "UB_Z_ThermoS_a", "UB_Z_ThermoS_e", "UP_ButtonS1",
        "UP_ButtonS2", "UP_WinContacta", "UP_WinContacte", "UB_Z_SSwitch_ga", "UB_Z_SSwitch_ge",
        "UP_X3SENSOR1", "UP_X3SENSOR2", "UP_X3SENSOR3", "UP_WaterDeta", "UP_WaterDete" };
    // The list is in table order with one entry per unmatched picture, so a pattern shared by two
    // rows appears twice, as UB_Z_ThermoS_a and _e do.
    QCOMPARE(missing, knownMissing);
    QCOMPARE(kindsWithoutType, QSet<QString> { QStringLiteral("LuftSensor") });
}

void TestKindTables::pictureListHasAllRowsInOrder()
{
    const QList<TPictureInfo> &list = KindTables::pictureList();
    // 171 entries and 171 distinct names together mean no picture name repeats.
    QCOMPARE(list.size(), 171);
    QSet<QString> names;
    for (const TPictureInfo &p : list) {
        QVERIFY2(!p.Description.isEmpty(), qPrintable(p.Name));
        QVERIFY2(p.Name.startsWith(QLatin1String("UP_")) || p.Name.startsWith(QLatin1String("UB_")),
            qPrintable(p.Name));
        names.insert(p.Name);
    }
    QCOMPARE(names.size(), 171);

    QHash<QString, QString> byName;
    QStringList order;
    for (const TPictureInfo &p : list) {
        byName.insert(p.Name, p.Description);
        order.append(p.Name);
    }
    QCOMPARE(byName.value("UP_BulbSa"), QStringLiteral("Licht aus"));
    QCOMPARE(byName.value("UP_BulbSe"), QStringLiteral("Licht an"));
    QCOMPARE(byName.value("UP_ShutterS_1"), QStringLiteral("Rolllade offen"));
    QCOMPARE(byName.value("UP_ShutterS_5"), QStringLiteral("Rolllade geschlossen"));
    QCOMPARE(byName.value("UP_Marq_1"), QStringLiteral("Markise geschlossen"));
    QCOMPARE(byName.value("UP_Marq_3"), QStringLiteral("Markise offen"));
    QCOMPARE(byName.value("UB_Z_Taste5"), QStringLiteral("Taste 5"));

    QCOMPARE(order.first(), QStringLiteral("UP_BulbSa"));
    QCOMPARE(order.last(), QStringLiteral("UB_Z_Eye_2"));
    // Spot checks of the order across the expanded ranges.
    QCOMPARE(order.indexOf("UP_ShutterS_1"), 30);
    QCOMPARE(order.indexOf("UP_Marq_3"), 48);
    QCOMPARE(order.indexOf("UB_Z_Taste0"), 103);
    QCOMPARE(order.indexOf("UB_Z_Taste9"), 112);
    QCOMPARE(order.indexOf("UB_Z_Window_g1"), 157);
    QCOMPARE(order.indexOf("UB_Z_Window_k5"), 166);
}

void TestKindTables::stateIndexAndCount_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");

    // Index is the zero-based position of a state name in the kind's TypInfo, or -1 when no state
    // has that exact name. Case counts, and values such as B10 are not names. '*max' gives the
    // count, so Rolllade yields 5. An unknown kind has empty TypInfo, so '*max' and the count are
    // both 0.
    QTest::newRow("Rolllade halb") << "Rolllade"
                                   << "halb" << 2 << 5;
    QTest::newRow("Rolllade first") << "Rolllade"
                                    << "oben" << 0 << 5;
    QTest::newRow("Rolllade zu") << "Rolllade"
                                 << "zu" << -1 << 5;
    QTest::newRow("Rolllade *max") << "Rolllade"
                                   << "*max" << 5 << 5;
    QTest::newRow("case matters") << "Rolllade"
                                  << "Halb" << -1 << 5;
    QTest::newRow("value is no name") << "Rolllade"
                                      << "B10" << -1 << 5;
    QTest::newRow("AufAbTaste last") << "AufAbTaste"
                                     << "abStop" << 5 << 6;
    QTest::newRow("Sensorschalter an first") << "Sensorschalter"
                                             << "an" << 0 << 2;
    // Markise's oben and unten share the value B30, yet unten resolves to its own position 2.
    QTest::newRow("same code, first name") << "Markise"
                                           << "unten" << 2 << 3;
    QTest::newRow("unknown kind") << "Unbekannt"
                                  << "*max" << 0 << 0;
}

void TestKindTables::stateIndexAndCount()
{
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(int, index);
    QFETCH(int, count);

    Project project;
    project.Kinds.build(QStringLiteral("FHZ;"), nullptr);
    BuildKindLists(project);
    // The TypInfo comes from the lists BuildKindLists fills, so StateIndex and StateCount parse
    // the converted nZ/nV text, not the raw type string.
    const QString typInfo = KindTypInfo(project, kind);
    QCOMPARE(StateIndex(typInfo, state), index);
    QCOMPARE(StateCount(typInfo), count);
}

void TestKindTables::dayMask_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("mask");

    // Each single day owns one bit, from Samstag 1 up to Sonntag 64. Groups OR their days, so
    // Montag-Freitag is 32+16+8+4+2=62, Samstag/Sonntag is 1+64=65, and Täglich sets all seven
    // bits, 127. Any unknown name, including a wrong case, gives 128, and the empty string gives
    // 0.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("Täglich") << "Täglich" << 127;
    QTest::newRow("Samstag/Sonntag") << "Samstag/Sonntag" << 65;
    QTest::newRow("Montag-Freitag") << "Montag-Freitag" << 62;
    QTest::newRow("Samstag") << "Samstag" << 1;
    QTest::newRow("Freitag") << "Freitag" << 2;
    QTest::newRow("Donnerstag") << "Donnerstag" << 4;
    QTest::newRow("Mittwoch") << "Mittwoch" << 8;
    QTest::newRow("Dienstag") << "Dienstag" << 16;
    QTest::newRow("Montag") << "Montag" << 32;
    QTest::newRow("Sonntag") << "Sonntag" << 64;
    QTest::newRow("other") << "Feiertag" << 128;
    QTest::newRow("case matters") << "montag" << 128;
}

void TestKindTables::dayMask()
{
    QFETCH(QString, day);
    QFETCH(int, mask);
    QCOMPARE(DayMask(day), mask);
    // Every day the time tables offer has a mask of its own.
    if (!day.isEmpty() && mask != 128)
        QVERIFY(DayNameList().contains(day));
}

void TestKindTables::timeSeconds_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("seconds");

    // Seconds are hours*3600+minutes*60+seconds, so 12:34:56 gives 43200+2040+56=45296, and
    // omitted seconds count as zero: 07:30 gives 27000. Out-of-range fields, blanks, text, too few
    // or too many parts and signs all give 0, the same as midnight.
    QTest::newRow("full") << "12:34:56" << 45296;
    QTest::newRow("no seconds") << "07:30" << 27000;
    QTest::newRow("midnight") << "00:00:00" << 0;
    QTest::newRow("last second") << "23:59:59" << 86399;
    QTest::newRow("hour 24") << "24:00:00" << 0;
    QTest::newRow("minute 60") << "12:60:00" << 0;
    QTest::newRow("empty form") << "  :  :  " << 0;
    QTest::newRow("text") << "Sonnenaufgang" << 0;
    QTest::newRow("hours only") << "12" << 0;
    QTest::newRow("too many parts") << "1:2:3:4" << 0;
    QTest::newRow("negative") << "-1:00:00" << 0;
}

void TestKindTables::timeSeconds()
{
    QFETCH(QString, time);
    QFETCH(int, seconds);
    QCOMPARE(TimeSeconds(time), seconds);
}

void TestKindTables::valueRange_data()
{
    QTest::addColumn<int>("valCode");
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");

    // Known codes set both bounds and return true. Codes above 40000 give 0 up to the code minus
    // 40000, so 40100 gives 100 and 40001 gives 1. The codes 40000 itself, 159 and 0 are unknown.
    QTest::newRow("151") << 151 << true << -20.0 << 70.0;
    QTest::newRow("152") << 152 << true << 0.0 << 100.0;
    QTest::newRow("153") << 153 << true << 0.0 << 100.0;
    QTest::newRow("154") << 154 << true << 0.0 << 120.0;
    QTest::newRow("155") << 155 << true << 0.0 << 10.0;
    QTest::newRow("156") << 156 << true << 0.0 << 360.0;
    QTest::newRow("161") << 161 << true << 0.0 << 255.0;
    QTest::newRow("180") << 180 << true << 0.0 << 100.0;
    QTest::newRow("195") << 195 << true << 0.0 << 100.0;
    QTest::newRow("steps") << 40100 << true << 0.0 << 100.0;
    QTest::newRow("one step") << 40001 << true << 0.0 << 1.0;
    QTest::newRow("40000 itself") << 40000 << false << 7.0 << 9.0;
    QTest::newRow("159 has none") << 159 << false << 7.0 << 9.0;
    QTest::newRow("0") << 0 << false << 7.0 << 9.0;
}

void TestKindTables::valueRange()
{
    QFETCH(int, valCode);
    QFETCH(bool, known);
    QFETCH(double, lowest);
    QFETCH(double, highest);

    // Start values of 7 and 9 show that an unknown code leaves both bounds untouched.
    double low = 7;
    double high = 9;
    QCOMPARE(ValueRange(valCode, low, high), known);
    QCOMPARE(low, lowest);
    QCOMPARE(high, highest);
}

void TestKindTables::applyKindDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint16>("devCode");
    QTest::addColumn<QString>("typInfoB");
    QTest::addColumn<QChar>("art");
    QTest::addColumn<quint16>("hdwKind");
    QTest::addColumn<quint16>("valCode");

    // The object starts with art 'X', HdwKind 7 and ValCode 8 so that "unchanged" shows.
    const QChar x = QLatin1Char('X');
    // These five kinds all get art 'U' with HdwKind and ValCode 2.
    for (const char *k : { "EAGeraet", "Schalter", "Licht", "Taster", "SSensor" })
        QTest::newRow(k) << k << quint16(0) << "" << QChar('U') << quint16(2) << quint16(2);
    QTest::newRow("Zahl") << "Zahl" << quint16(0) << "" << QChar('N') << quint16(0) << quint16(0);
    // With a non-zero DevCode, Zahl keeps ValCode 8, while DevCode 0 sets it to 0. Art and HdwKind
    // change either way.
    QTest::newRow("Zahl on a channel")
        << "Zahl" << quint16(1200) << "" << QChar('N') << quint16(0) << quint16(8);
    QTest::newRow("Dimmer") << "Dimmer" << quint16(0) << "" << QChar('N') << quint16(1200)
                            << quint16(40100);
    QTest::newRow("ASensor") << "ASensor" << quint16(0) << "" << QChar('U') << quint16(2)
                             << quint16(30);
    for (const char *k : { "Rolllade", "Rolllade2", "Markise" })
        QTest::newRow(k) << k << quint16(0) << "" << QChar('U') << quint16(1300) << quint16(6);
    QTest::newRow("TempSensor") << "TempSensor" << quint16(0) << "" << QChar('N') << quint16(51)
                                << quint16(151);
    QTest::newRow("Lichtsensor") << "Lichtsensor" << quint16(0) << "" << QChar('N') << quint16(52)
                                 << quint16(152);
    QTest::newRow("Feuchtesensor")
        << "Feuchtesensor" << quint16(0) << "" << QChar('N') << quint16(53) << quint16(153);
    QTest::newRow("Windsensor") << "Windsensor" << quint16(0) << "" << QChar('N') << quint16(54)
                                << quint16(154);
    QTest::newRow("Regenmenge") << "Regenmenge" << quint16(0) << "" << QChar('N') << quint16(55)
                                << quint16(155);
    QTest::newRow("Luftdruck") << "Luftdruck" << quint16(0) << "" << QChar('N') << quint16(59)
                               << quint16(159);
    QTest::newRow("Ventil") << "Ventil" << quint16(0) << "" << QChar('N') << quint16(80)
                            << quint16(180);
    // Zeichen and Raumthermostat keep art 'X' and change only the codes.
    QTest::newRow("Zeichen") << "Zeichen" << quint16(0) << "" << x << quint16(0) << quint16(9000);
    QTest::newRow("Raumthermostat")
        << "Raumthermostat" << quint16(0) << "" << x << quint16(10000) << quint16(10000);
    QTest::newRow("ASchalter") << "ASchalter" << quint16(0) << "" << QChar('U') << quint16(11)
                               << quint16(11);
    QTest::newRow("Knopf") << "Knopf" << quint16(0) << "" << QChar('B') << quint16(0) << quint16(0);
    // A kind outside the list takes HdwKind from the OZ entry of its TypInfoB and changes nothing
    // else. A missing OZ, a non-number or a value beyond quint16's 65535 leaves HdwKind at 7.
    QTest::newRow("other kind takes OZ")
        << "Rauchmelder" << quint16(0) << "Rauchmelder;1B:RUP_SmokeDetectorLa;OZ:20" << x
        << quint16(20) << quint16(8);
    QTest::newRow("other kind without OZ")
        << "Auge" << quint16(0) << "Auge;1B:RUB_Z_Eye_1" << x << quint16(7) << quint16(8);
    QTest::newRow("OZ not a number")
        << "Auge" << quint16(0) << "Auge;OZ:viel" << x << quint16(7) << quint16(8);
    QTest::newRow("OZ out of range")
        << "Auge" << quint16(0) << "Auge;OZ:70000" << x << quint16(7) << quint16(8);
    // Kind names match exactly, so lower-case licht counts as unknown, and with an empty TypInfoB
    // nothing changes.
    QTest::newRow("kinds compare exactly")
        << "licht" << quint16(0) << "" << x << quint16(7) << quint16(8);
}

void TestKindTables::applyKindDefaults()
{
    QFETCH(QString, kind);
    QFETCH(quint16, devCode);
    QFETCH(QString, typInfoB);
    QFETCH(QChar, art);
    QFETCH(quint16, hdwKind);
    QFETCH(quint16, valCode);

    // minVal and maxVal start outside 0..100 so that only a range set by ApplyKindDefaults can
    // move them.
    TPSObj obj;
    obj.ObjTyp = kind;
    obj.ObjArt = QLatin1Char('X');
    obj.HdwKind = 7;
    obj.ValCode = 8;
    obj.DevCode = devCode;
    obj.TypInfoB = typInfoB;
    obj.minVal = -5;
    obj.maxVal = 999;
    ApplyKindDefaults(obj);
    QCOMPARE(obj.ObjArt, art);
    QCOMPARE(obj.HdwKind, hdwKind);
    QCOMPARE(obj.ValCode, valCode);
    // Only the dimmer brings its own range.
    const bool dimmer = kind == QLatin1String("Dimmer");
    QCOMPARE(obj.minVal, dimmer ? 0.0 : -5.0);
    QCOMPARE(obj.maxVal, dimmer ? 100.0 : 999.0);
}

// Qt Test main that runs every slot under a QCoreApplication without a GUI. The .moc include
// supplies the meta-object code that Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKindTables)
#include "test_kind_tables.moc"
