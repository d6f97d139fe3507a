/*
 * Tests the house generator: GenerateProject(project, objectCount, seed) fills a Project, and each
 * test checks a different side of the result. Determinism is checked by comparing DumpProject text
 * across seeds and against a golden fixture for a small house; structure by counts and by the
 * two-way links between objects, modules, devices, views, panels and users; tables by splitting
 * each semicolon row into fields and resolving the names in it. The last test walks every object's
 * statement lines and checks markers, nesting depth, indentation and the objects and macros they
 * name. initTestCase pins the German locale before any test runs.
 */
#include "../../core/files/golden.h"
#include "core/files/project_dump.h"
#include "core/model/project.h"
#include "core/model/state_strings.h"
#include "generator.h"
#include "test_support.h"

#include <QDir>

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Marker characters found at index 1 of statement lines: kMenu marks a menu statement, kGenerated
// a generated WENN/ENDEWENN line, and kSection, right after kMenu, a range-section header or end
// marker.
const QChar kMenu(0x1C);
const QChar kGenerated(0x17);
const QChar kSection(0x19);

// Accepts only two-digit 24-hour HH:MM:SS: "23:59:59" passes, "24:00:00" and "7:00:00" fail.
bool isClockTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$"));
    return re.match(text).hasMatch();
}

// Uses toInt's ok flag, so "21,5" or an empty string fail.
bool isWholeNumber(const QString &text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

// The object a menu statement acts on, for the statements that name one first.
QString objectOfStatement(const QString &text)
{
    static const QStringList noObject = { QStringLiteral("wenn"), QStringLiteral("sonst"),
        QStringLiteral("warte"), QStringLiteral("Wave-Datei abspielen"),
        QStringLiteral("Makro aufrufen"), QStringLiteral("Makro starten"),
        QStringLiteral("e-mail senden"), QStringLiteral("Starte Windows-Programm") };
    // Prefix match, so "wenn" also covers "wenn-Block-Ende" and any other statement starting with
    // these words.
    for (const QString &prefix : noObject)
        if (text.startsWith(prefix))
            return {};
    // The object is the first word, e.g. "Lampe an" gives "Lampe"; with no blank it is the text
    // before ":=", e.g. "x:=5" gives "x", and with neither, left(-1) returns the whole text.
    const qsizetype blank = text.indexOf(u' ');
    return blank >= 0 ? text.left(blank) : text.left(text.indexOf(QStringLiteral(":=")));
}

} // namespace

class TestGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // Same seed must give an identical dump, another seed a different one; the
    // more-than-2000-lines check keeps the equality from passing on a near-empty house.
    void sameSeedGivesSameHouse()
    {
        Project a, b, c;
        GenerateProject(a, 600, 42);
        GenerateProject(b, 600, 42);
        GenerateProject(c, 600, 43);
        const QString fa = DumpProject(a);
        QVERIFY(fa.count(QLatin1Char('\n')) > 2000);
        QCOMPARE(DumpProject(b), fa);
        QVERIFY(DumpProject(c) != fa);

        // Generating again into a used project gives the same house, not a mixture.
        GenerateProject(c, 600, 42);
        QCOMPARE(DumpProject(c), fa);
    }

    // A small house in full: the same on every machine and with every standard library.
    void smallHouseAsGolden()
    {
        Project p;
        GenerateProject(p, 40, 7);
        QVERIFY(golden::matches(DumpProject(p),
            testsupport::fixtureDir().filePath(QStringLiteral("house-40-7-dump.txt"))));
    }

    // 9 and 10 straddle the size at which the system objects appear; 4001 is not a multiple of
    // four.
    void countsAndBindings_data()
    {
        QTest::addColumn<int>("objects");
        QTest::newRow("none") << 0;
        QTest::newRow("tiny, no system objects") << 9;
        QTest::newRow("smallest with system objects") << 10;
        QTest::newRow("house") << 400;
        QTest::newRow("estate") << 4001;
    }

    void countsAndBindings()
    {
        QFETCH(int, objects);
        Project p;
        GenerateProject(p, objects, 7);

        QCOMPARE(p.ObjList.count(), objects);
        // From 40 objects the module count is exactly objects / 4 by integer division (400 gives
        // 100, 4001 gives 1000); smaller houses may have fewer, e.g. 9 allows at most 2.
        if (objects >= 40)
            QCOMPARE(p.ModulList.count(), objects / 4);
        else
            QVERIFY(p.ModulList.count() <= objects / 4);
        // View and user counts are fixed whatever the house size, even with zero objects.
        QCOMPARE(p.ViewList.count(), 20);
        QCOMPARE(p.UserList.count(), 3);
        QVERIFY(p.FHZInterfList.count() >= 1);
        QVERIFY(p.GroupList.size() >= 8);
        if (objects >= 10) {
            QVERIFY(p.AnwSimSwitch);
            QCOMPARE(p.AnwSimSwitch->ObjNam, QStringLiteral("Anwesenheitssimulation"));
            QVERIFY(p.ObjList.contains(QStringLiteral("Uhr")));
        }

        // Per object: key equals name, OrdNo positive and unique, a bound device links back with
        // the same OrdNo and HdwTyp, and every group and plan view it names exists.
        QSet<qint32> ordNos;
        for (const auto &e : p.ObjList) {
            const TPSObj *o = e.rec.get();
            QCOMPARE(e.key, o->ObjNam);
            QVERIFY2(o->OrdNo > 0 && !ordNos.contains(o->OrdNo), qPrintable(o->ObjNam));
            ordNos.insert(o->OrdNo);
            if (o->DeviceP) {
                QCOMPARE(o->DeviceP->ObjP, o);
                QCOMPARE(o->DeviceP->OrdNo, o->OrdNo);
                QCOMPARE(o->HdwTyp, quint16(o->DeviceP->HdwTyp));
            }
            for (const QString &group : o->Groups)
                QVERIFY2(p.GroupList.contains(group), qPrintable(group));
            for (const TPlan &plan : o->Plan) {
                QVERIFY2(p.ViewList.contains(plan.Name), qPrintable(plan.Name));
                QCOMPARE(plan.VisuName, QStringLiteral("Standard"));
            }
            // value(0) yields a default entry on an empty VisuForm, so a missing form fails the
            // compare instead of crashing.
            if (!o->Plan.isEmpty())
                QCOMPARE(o->VisuForm.value(0).VisuName, QStringLiteral("Standard"));
        }

        // Per module: SysID 2000 or 6000, one to four channels matching DeviceList, and a known
        // interface for 2000. Each device is in DevList, links both ways, shares the module's
        // ModID, binds an object no other device binds, and has a non-empty address used nowhere
        // else.
        qsizetype channels = 0;
        QSet<const TPSObj *> boundObjects;
        QSet<QString> addresses;
        for (const auto &e : p.ModulList) {
            const TPSModul *m = e.rec.get();
            QCOMPARE(e.key, m->Name);
            QVERIFY(m->SysID == 2000 || m->SysID == 6000);
            QVERIFY(m->CntDev >= 1 && m->CntDev <= 4);
            QCOMPARE(m->DeviceList.size(), qsizetype(m->CntDev));
            if (m->SysID == 2000)
                QVERIFY(p.FHZInterfList.contains(m->HdwInterf));
            for (const TDevice *d : m->DeviceList) {
                QCOMPARE(p.DevList.find(d->DevNam), d);
                QCOMPARE(d->ModulP, m);
                QVERIFY(d->ObjP);
                QCOMPARE(p.ObjList.find(d->ObjP->ObjNam), d->ObjP);
                QCOMPARE(d->ObjP->DeviceP, d);
                QCOMPARE(d->OrdNo, d->ObjP->OrdNo);
                QCOMPARE(d->DevID, m->ModID);
                QVERIFY(!boundObjects.contains(d->ObjP));
                boundObjects.insert(d->ObjP);
                QVERIFY2(!d->AdrS.isEmpty() && !addresses.contains(d->AdrS), qPrintable(d->AdrS));
                addresses.insert(d->AdrS);
                ++channels;
            }
        }
        // DevList must hold exactly the module channels, no device outside a module.
        QCOMPARE(p.DevList.count(), channels);

        // A view's ObjCnt must equal the plan entries naming it; an object placed twice in one
        // view counts twice.
        int panels = 0;
        for (const auto &e : p.ViewList) {
            qsizetype placed = 0;
            for (const auto &o : p.ObjList)
                for (const TPlan &plan : o.rec->Plan)
                    placed += plan.Name == e.key;
            QCOMPARE(qsizetype(e.rec->ObjCnt), placed);
            if (!e.rec->ListInfoViewP)
                continue;
            ++panels;
            const TListViewInfo &panel = *e.rec->ListInfoViewP;
            QCOMPARE(panel.ColsWidth, QStringLiteral("120;80;"));
            QCOMPARE(qsizetype(panel.RowCount), panel.ObjectList.size());
            for (const QString &entry : panel.ObjectList) {
                const QStringList f = entry.split(u';');
                // Entries end with ";", so the last split field is empty; field 2 counts the
                // fields between it and that empty end, e.g. "O;Lampe;1;x;" splits into five
                // fields and 5 - 4 = 1.
                QVERIFY2(f.size() >= 4 && f.last().isEmpty(), qPrintable(entry));
                if (f[0] == QLatin1String("O"))
                    QVERIFY2(p.ObjList.contains(f[1]), qPrintable(entry));
                else
                    QVERIFY2(f[0] == QLatin1String("G") && p.GroupList.contains(f[1]),
                        qPrintable(entry));
                QCOMPARE(f[2].toInt(), int(f.size()) - 4);
            }
        }
        // Exactly one view carries a list panel.
        QCOMPARE(panels, 1);
        // User view entries are separated by '&'; each entry's last character is dropped and the
        // rest must name a view.
        for (const auto &e : p.UserList)
            for (const QString &view : e.rec->Views.split(u'&', Qt::SkipEmptyParts))
                QVERIFY2(p.ViewList.contains(view.chopped(1)), qPrintable(view));
    }

    void tableRowsReferToTheHouse()
    {
        Project p;
        GenerateProject(p, 3000, 11);
        const QStringList days = DayNameList();

        QVERIFY(!p.AnwSimList.isEmpty());
        // Presence rows have seven fields: day, start time, optional end time, a device-bound
        // object with HdwTyp 1, a value, and two optional times; the value is a state name known
        // to TypInfo for 'U' objects, otherwise a whole number within minVal..maxVal.
        for (const QString &row : p.AnwSimList) {
            const QStringList f = row.split(u';');
            QCOMPARE(f.size(), 7);
            QVERIFY2(days.contains(f[0]), qPrintable(row));
            QVERIFY2(isClockTime(f[1]), qPrintable(row));
            QVERIFY2(f[2].isEmpty() || isClockTime(f[2]), qPrintable(row));
            const TPSObj *dev = p.ObjList.find(f[3]);
            QVERIFY2(dev && dev->HdwTyp == 1 && dev->DeviceP, qPrintable(row));
            if (dev->ObjArt == QLatin1Char('U'))
                QVERIFY2(StateIndex(dev->TypInfo, f[4]) >= 0, qPrintable(row));
            else
                QVERIFY2(isWholeNumber(f[4]) && f[4].toInt() >= dev->minVal
                        && f[4].toInt() <= dev->maxVal,
                    qPrintable(row));
            QVERIFY2(f[5].isEmpty() || isClockTime(f[5]), qPrintable(row));
            QVERIFY2(f[6].isEmpty() || isClockTime(f[6]), qPrintable(row));
        }

        QVERIFY(!p.MakroTimeList.isEmpty());
        // Macro time rows: day, a clock time or the sunrise/sunset word, and an object of kind
        // 'M'.
        for (const QString &row : p.MakroTimeList) {
            const QStringList f = row.split(u';');
            QCOMPARE(f.size(), 3);
            QVERIFY2(days.contains(f[0]), qPrintable(row));
            QVERIFY2(isClockTime(f[1]) || f[1] == QLatin1String("Sonnenaufgang")
                    || f[1] == QLatin1String("Sonnenuntergang"),
                qPrintable(row));
            const TPSObj *macro = p.ObjList.find(f[2]);
            QVERIFY2(macro && macro->ObjArt == QLatin1Char('M'), qPrintable(row));
        }

        int timeTables = 0;
        for (const auto &e : p.ObjList) {
            const TPSObj &o = *e.rec;
            // Every object with a time table carries the "Zeittabelle" system variable exactly
            // once; its rows hold value, day, time and a fourth field, with the value checked per
            // object kind: state name, a single space for macros, or a number in range.
            if (!o.hasTimeTable())
                continue;
            ++timeTables;
            QCOMPARE(o.SysVars.count(QStringLiteral("Zeittabelle")), 1);
            for (const QString &row : *o.TimeTabList) {
                const QStringList f = row.split(u';');
                QCOMPARE(f.size(), 4);
                QVERIFY2(days.contains(f[1]), qPrintable(row));
                QVERIFY2(
                    isClockTime(f[2]) || f[2].startsWith(QLatin1String("Sonnen")), qPrintable(row));
                if (o.ObjArt == QLatin1Char('U'))
                    QVERIFY2(StateIndex(o.TypInfo, f[0]) >= 0, qPrintable(row));
                else if (o.ObjArt == QLatin1Char('M'))
                    QCOMPARE(f[0], QStringLiteral(" "));
                else
                    QVERIFY2(f[0].toInt() >= o.minVal && f[0].toInt() <= o.maxVal, qPrintable(row));
            }
        }
        QVERIFY(timeTables > 0);

        // Each of the four project-wide macro names must resolve to an object of kind 'M'.
        for (const QString &name : { p.ProjectData.SabotageMacro, p.ProjectData.LowBatMacro,
                 p.ProjectData.ComErrMacro, p.ProjectData.GeneralErrMacro }) {
            const TPSObj *macro = p.ObjList.find(name);
            QVERIFY2(macro && macro->ObjArt == QLatin1Char('M'), qPrintable(name));
        }
        // Each picture definition is keyed by the second ';' field of its text.
        for (const auto &e : p.PicDefList)
            QCOMPARE(e.key, e.rec->s.section(u';', 1, 1));
    }

    void statementLinesHaveTheirForms()
    {
        Project p;
        GenerateProject(p, 3000, 5);
        // Header: "-", kMenu, kSection, then "SA;VW:" and ";BW:" each followed by a one-decimal
        // comma number that may be negative; both are captured to rebuild the generated WENN line.
        const QRegularExpression header(
            QStringLiteral("^-\\x{1C}\\x{19}SA;VW:(-?\\d+,\\d);BW:(-?\\d+,\\d)$"));
        int menu = 0, manual = 0, sections = 0, conditions = 0, withElse = 0;
        bool quotedSemicolon = false;

        for (const auto &e : p.ObjList) {
            const TPSObj &o = *e.rec;
            const QStringList &lines = o.AnwList;
            // depth follows nesting of menu "wenn ... dann" blocks; manualOpen balances free-text
            // "wenn" against "endewenn".
            int depth = 0;
            int manualOpen = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString &line = lines[i];
                QVERIFY2(line.size() >= 2 && line[0] == u'-', qPrintable(o.ObjNam));

                const auto m = header.match(line);
                if (m.hasMatch()) {
                    // A range section: header, generated WENN, statements, ENDEWENN, end marker.
                    ++sections;
                    QCOMPARE(lines.value(i + 1),
                        QStringLiteral("-") + kGenerated + QStringLiteral("WENN ") + o.ObjNam
                            + QStringLiteral(" ZWISCHEN ") + m.captured(1) + QStringLiteral(" UND ")
                            + m.captured(2) + QStringLiteral(" DANN"));
                    // Skips statement lines until a non-menu line or a section marker; e.g. header
                    // at 4, WENN at 5, statements at 6 and 7 stop j at 8 (ENDEWENN), 9 is the end
                    // marker and the loop resumes at 10.
                    qsizetype j = i + 2;
                    while (j < lines.size() && lines[j][1] == kMenu
                        && (lines[j].size() < 3 || lines[j][2] != kSection))
                        ++j;
                    QVERIFY2(j > i + 2, "range section without statements");
                    QCOMPARE(lines.value(j),
                        QStringLiteral("-") + kGenerated + QStringLiteral("ENDEWENN"));
                    QCOMPARE(lines.value(j + 1), QStringLiteral("-") + kMenu + kSection + u'E');
                    i = j + 1;
                    continue;
                }
                // Generated lines may appear only inside a range section, which was consumed
                // above.
                QVERIFY2(line[1] != kGenerated, qPrintable(line));

                if (line[1] == kMenu) {
                    ++menu;
                    const QString text = line.mid(2);
                    const QString bare = text.trimmed();
                    // Only leading blanks are allowed: the trimmed text must be the untrimmed
                    // text's tail.
                    QVERIFY2(bare == text.mid(text.size() - bare.size()), qPrintable(text));
                    // "sonst" lines skip the indent and depth checks.
                    if (bare.startsWith(QLatin1String("sonst"))) {
                        ++withElse;
                        continue;
                    }
                    // A block end is counted down before the indent check, so it sits at the outer
                    // level: inside one block statements have two blanks, the block end none.
                    if (bare.startsWith(QLatin1String("wenn-Block-Ende")))
                        --depth;
                    QVERIFY2(depth >= 0, qPrintable(o.ObjNam));
                    QCOMPARE(text.size() - bare.size(), qsizetype(2 * depth));
                    if (bare.startsWith(QLatin1String("wenn "))) {
                        ++conditions;
                        QVERIFY2(bare.endsWith(QLatin1String(" dann")), qPrintable(bare));
                        ++depth;
                        // At most three nested conditions.
                        QVERIFY2(depth <= 3, qPrintable(o.ObjNam));
                    }
                    const QString target = objectOfStatement(bare);
                    if (!target.isEmpty())
                        QVERIFY2(p.ObjList.contains(target), qPrintable(bare));
                    // "Makro aufrufen " is 15 characters, so mid(15) is the macro name.
                    if (bare.startsWith(QLatin1String("Makro aufrufen "))) {
                        const TPSObj *macro = p.ObjList.find(bare.mid(15));
                        QVERIFY2(macro && macro->ObjArt == QLatin1Char('M'), qPrintable(bare));
                    }
                } else {
                    // Free-text lines get no indent check, only balanced wenn/endewenn.
                    ++manual;
                    const QString bare = line.mid(1).trimmed();
                    if (bare.startsWith(QLatin1String("wenn ")))
                        ++manualOpen;
                    if (bare == QLatin1String("endewenn"))
                        --manualOpen;
                    // Across all objects at least one free-text line must contain a quoted string
                    // with a ';' inside, asserted after the loop.
                    quotedSemicolon = quotedSemicolon
                        || QRegularExpression(QStringLiteral("\"[^\"]*;[^\"]*\""))
                               .match(bare)
                               .hasMatch();
                }
            }
            QVERIFY2(depth == 0, qPrintable(o.ObjNam));
            QVERIFY2(manualOpen == 0, qPrintable(o.ObjNam));
        }
        // These minimums ensure each line form occurs for seed 5 with 3000 objects, so the checks
        // above are actually exercised.
        QVERIFY(menu > 1000);
        QVERIFY(conditions > 100);
        QVERIFY(withElse > 10);
        QVERIFY(sections > 10);
        QVERIFY(manual > 50);
        QVERIFY(quotedSemicolon);
    }
};

QTEST_GUILESS_MAIN(TestGenerator)
#include "test_generator.moc"
