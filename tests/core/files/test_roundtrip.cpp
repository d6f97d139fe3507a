// A project written and read back must come back field for field.

#include "core/files/project_dump.h"
#include "core/files/project_file_storage.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/state_strings.h"
#include "golden.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a form with only its name and type letter set, leaving every other member at its default,
// so each caller sets just the members it wants to see come back.
TVisuForm visu(const QString &name, QChar type)
{
    TVisuForm v;
    v.VisuName = name;
    v.VisuType = type;
    return v;
}

// Gives the head font and the value font different values in all four members, so a swap between
// the two fonts, or between members of one font, shows up as a differing dump line.
void fillFonts(TVisuForm &v)
{
    v.FontHead = { QStringLiteral("Arial"), 12, 0x0000FF, 1 };
    v.FontVal = { QStringLiteral("Courier New"), 9, 0x00FF00, 3 };
}

// Sets the headline flag, all six panel members and the bar colour away from their defaults;
// several form types share it so that each is written and read with panel data present.
void fillPanel(TVisuForm &v)
{
    v.NoHeadline = true;
    v.Panel = { 7, 1, 2, 3, 4, true };
    v.BarColor = 0x123456;
}

// A small house holding every kind of record with awkward values.
void buildHouse(Project &p)
{
    // The type is registered under "Licht", the name the lamp uses as ObjTyp below, and carries
    // the same state text as the lamp's TypInfo.
    p.TypDefList.append(QStringLiteral("Licht"),
        std::make_unique<TStrObj>(TStrObj { QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1"), 1 }));

    // The name holds a space and an umlaut; after reading, the object is looked up as
    // "Küche_Decke", and RekeyLists gives the model that wrote it the same keys before the two are
    // compared.
    TPSObj *lamp = p.CreateObject(QStringLiteral("Küche Decke"), true, false);
    lamp->ObjTyp = QStringLiteral("Licht");
    lamp->TypInfo = QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
    lamp->TypInfoB = QStringLiteral("Licht;1B:RUP_BulbSa;2B:RUP_BulbSe;OZ:1");
    lamp->StartVal = QStringLiteral("an");
    lamp->VoiceComand = QStringLiteral("Küchenlicht");
    lamp->HdwTyp = 3;
    lamp->HdwKind = 2;
    lamp->ValCode = 2;
    lamp->HdwConfirm = 1;
    // Negative values here and -1 in BitInfos check that signed fields keep their sign through the
    // file.
    lamp->ObjUserID = -5;
    lamp->EditPgm = 4;
    lamp->ExecEvent = 12;
    lamp->ExecTime = 33;
    lamp->BitInfos = -1;
    lamp->AllVal = 10.5;
    // Every flag is set to true, so any flag the writer or reader drops comes back false and shows
    // as a differing line.
    lamp->StatusCheck = lamp->SendAssign = lamp->VoiceControl = true;
    lamp->Unvisible = lamp->NotActive = lamp->DoBeep = lamp->History = lamp->EditChanged = true;
    lamp->ExtInfo = QStringLiteral("Zusatz=ä");
    // Awkward lines: quotes, a semicolon inside a quoted string, umlauts, and a line of 1502
    // characters ("-Z" plus 1500 'x'), so long records must not be cut.
    lamp->AnwList << QStringLiteral("-Awenn \"Tür\" geöffnet dann")
                  << QStringLiteral("-M  Sprachausgabe(\"Hallo; Welt\")")
                  << QStringLiteral("-Z") + QString(1500, QLatin1Char('x'))
                  << QStringLiteral("-Ewenn-Block-Ende");
    // Entries include a comma decimal ("2,5") and a value with a space, both of which must come
    // back unchanged.
    lamp->VarList << QStringLiteral("Zaehler;Zahl;5;") << QStringLiteral("Hell;Licht;an;")
                  << QStringLiteral("Wert;Zahl;2,5;") << QStringLiteral("Text;Zeichen;a b;")
                  << QStringLiteral("Frei;Eigen;x;");
    lamp->timeTable() << QStringLiteral("an;Täglich;Sonnenuntergang;00:30:00")
                      << QStringLiteral("aus;Montag-Freitag;22:15:00;");
    // The trailing empty string makes the note end with an empty line, which must survive rather
    // than be dropped.
    lamp->Note << QStringLiteral("Notiz mit ; und \"Anführung\"") << QString();
    lamp->Groups << QStringLiteral("Erdgeschoss") << QStringLiteral("Licht innen");
    // SysVars already holds a "Zeittabelle" entry, so asWritten leaves it as it is even though the
    // lamp has a time table.
    lamp->SysVars = QStringLiteral("Dauer&1&2&3&4&;Zeittabelle&4&1&0&1&");
    lamp->Plan.append(TPlan { QStringLiteral("EG"), QStringLiteral("Standard"), 10, 20, 64, 48 });
    TVisuForm img = visu(QStringLiteral("Standard"), QLatin1Char('I'));
    img.OutForm = 2;
    img.ScreenInputKind = 1;
    img.Stretch = true;
    img.NoInput = true;
    img.TypInfoB = lamp->TypInfoB;
    lamp->VisuForm.append(img);
    TVisuForm panel = visu(QStringLiteral("Tablet"), QLatin1Char('P'));
    panel.OutForm = 1;
    fillPanel(panel);
    fillFonts(panel);
    lamp->VisuForm.append(panel);

    // A numeric object whose start value "12,50" has two digits after the comma, so asWritten
    // expects Format 2 in the file.
    TPSObj *temp = p.CreateObject(QStringLiteral("Temperatur"), true, false);
    temp->ObjArt = QLatin1Char('N');
    temp->ObjTyp = QStringLiteral("TempSensor");
    temp->StartVal = QStringLiteral("12,50");
    temp->minVal = -20;
    temp->maxVal = 70;
    temp->ValCode = 151;
    // Both the name and the pointer of the main object are set; after reading, MainP must point at
    // the lamp in the read project, not at this one.
    temp->MainObjStr = lamp->ObjNam;
    temp->MainP = lamp;
    TVisuForm bar = visu(QStringLiteral("Standard"), QLatin1Char('G'));
    bar.OutKindNumIdx = 1;
    bar.OutValIdx = 2;
    bar.GgeDir = 1;
    bar.BarColorHigh = 0xFF0000;
    bar.BarColorSwitchVal = 25;
    bar.NoValue = true;
    fillPanel(bar);
    fillFonts(bar);
    temp->VisuForm.append(bar);

    TPSObj *text = p.CreateObject(QStringLiteral("Anzeige"), false, false);
    text->ObjArt = QLatin1Char('S');
    text->ObjTyp = QStringLiteral("Zeichen");
    // Cleared so a false Used flag has to come back as well.
    text->Used = false;
    TVisuForm disp = visu(QStringLiteral("Standard"), QLatin1Char('D'));
    disp.PanelChars = 20;
    disp.PanelRows = 2;
    disp.Stretch = true;
    fillPanel(disp);
    fillFonts(disp);
    text->VisuForm.append(disp);

    TPSObj *button = p.CreateObject(QStringLiteral("Knopf1"), false, false);
    button->ObjArt = QLatin1Char('B');
    button->ObjTyp = QStringLiteral("Knopf");
    TVisuForm x = visu(QStringLiteral("Standard"), QLatin1Char('X'));
    fillPanel(x);
    x.Stretch = true;
    button->VisuForm.append(x);

    TPSObj *macro = p.CreateObject(QStringLiteral("Morgens"), false, false);
    macro->ObjArt = QLatin1Char('M');
    macro->ObjTyp = QStringLiteral("Makro");
    macro->AnwList << QStringLiteral("-AKüche_Decke:=an");
    // A single empty note line, the shortest note that is not empty.
    macro->Note << QString();

    // Adds the presence object, which the read project must link again through AnwSimSwitch.
    p.EnsurePresenceSwitch();

    auto *mod = p.ModulList.append(QStringLiteral("Aktor Küche"), std::make_unique<TPSModul>());
    mod->Name = QStringLiteral("Aktor Küche");
    mod->ModTyp = QStringLiteral("FS20 ST");
    mod->ResName = QStringLiteral("FS20ST");
    mod->CntDev = 1;
    // 4000000000 is above the largest signed 32-bit value (2147483647), so an ID passed through a
    // signed 32-bit type would come back negative.
    mod->ModID = 4000000000u;
    mod->ModIDStr = QStringLiteral("2910");
    mod->AktModus = 2;
    mod->SysID = 2000;
    mod->HdwInterf = QStringLiteral("FHZ1");
    mod->AdrS = QStringLiteral("1111 2222");
    mod->IPPort = 8080;
    mod->ZInfo = -3;
    mod->SerNo = QStringLiteral("ABC123");
    // The device is linked four ways (module pointer, module's list, object pointer, the lamp's
    // DeviceP); after reading, each link must point into the read project's own lists.
    auto *dev = p.DevList.append(QStringLiteral("Kanal 1"), std::make_unique<TDevice>());
    dev->DevNam = QStringLiteral("Kanal 1");
    dev->ModulP = mod;
    mod->DeviceList.append(dev);
    dev->OrdNo = lamp->OrdNo;
    dev->ObjP = lamp;
    lamp->DeviceP = dev;
    dev->HdwTyp = 3;
    dev->FormatMsg = 4;
    dev->FormatData = 5;
    dev->TypeCode = QStringLiteral("LIGHT");
    dev->ValueType = QStringLiteral("BOOL");
    dev->ValueName = QStringLiteral("STATE");
    dev->DevID = 4000000001u;
    dev->DevCode = 1200;
    dev->DevBez = QStringLiteral("Schaltkanal");
    dev->Location = QStringLiteral("Küche");
    dev->ZInfo = QStringLiteral("zi");
    dev->IData = { 1, -2, 3 };
    dev->SysID = 2000;
    dev->ExtHdwInfo = QStringLiteral("ext");
    dev->BusTyp = 6;
    dev->AdrTyp = 7;
    // 513 does not fit in a byte; cut to 8 bits it would read back as 1. Adr[1] stays at its
    // default between two set entries, so positions in the array are checked too.
    dev->Adr.AAdr = 513;
    dev->Adr.LeitgNr = 9;
    dev->Adr.Adr[0] = 11;
    dev->Adr.Adr[2] = 33;
    dev->HdwInterf = QStringLiteral("FHZ1");
    dev->AdrS = QStringLiteral("11 33");
    dev->IPPort = 81;
    dev->HdwPoss = QStringLiteral("EIN;AUS");
    dev->HdwDetail = QLatin1Char('S');

    // The first view carries a filled list-view record; the second stays almost bare, so the
    // reader has to cope with both.
    auto *view = p.ViewList.append(QStringLiteral("EG"), std::make_unique<TViewInfo>());
    view->Name = QStringLiteral("EG");
    view->Top = 1;
    view->Left = 2;
    view->Width = 800;
    view->Height = 600;
    view->BitmapNam = QStringLiteral("grundriss.png");
    view->StdDir = 1;
    view->BKColor = 0x00C0C0;
    view->ListInfoViewP = std::make_unique<TListViewInfo>();
    TListViewInfo &lv = *view->ListInfoViewP;
    lv.Top = 5;
    lv.ColCount = 3;
    lv.FontName = QStringLiteral("DejaVu Sans");
    lv.ColsWidth = QStringLiteral("120;80;");
    lv.Headlines = QStringLiteral("Name;Wert;");
    lv.ObjectList << QStringLiteral("O;Küche_Decke;1;") << QStringLiteral("G;Erdgeschoss;0;");
    auto *view2 = p.ViewList.append(QStringLiteral("OG"), std::make_unique<TViewInfo>());
    view2->Name = QStringLiteral("OG");
    view2->StdDir = 1; // as loading derives it: a picture name without folder

    auto *user = p.UserList.append(QStringLiteral("Anna"), std::make_unique<TUserData>());
    user->Passw = QStringLiteral("pw");
    user->Views = QStringLiteral("EG,OG");
    p.PicDefList.append(QStringLiteral("Bild1"),
        std::make_unique<TStrObj>(TStrObj { QStringLiteral("R;Bild1;UP_BulbSa;"), 0 }));
    p.AnwSimList << QStringLiteral("Täglich;18:00:00;22:00:00;Küche_Decke;an;00:10:00;");
    p.MakroTimeList << QStringLiteral("Montag;07:00:00;Morgens");
    p.GroupList << QStringLiteral("Erdgeschoss") << QStringLiteral("Licht innen");
    p.DebugList << QStringLiteral("Küche_Decke");
    p.ProjectData.SabotageMacro = QStringLiteral("Morgens");
    p.ProjectData.LowBatMacro = QStringLiteral("L");
    p.ProjectData.ComErrMacro = QStringLiteral("C");
    p.ProjectData.GeneralErrMacro = QStringLiteral("G");
    p.ProjectData.HistoryLevelObj = QStringLiteral("H");
    p.ProjectData.SysLogSwitch = QStringLiteral("S");
    p.ProjectData.MainSwitchHeating = QStringLiteral("Heizen");
    p.ProjectData.MainSwitchCooling = QStringLiteral("Kühlen");
    p.ProjectData.HistoryLevel = 3;
    p.EinstData.ProjectPassword = QStringLiteral("projekt");
    p.EinstData.ProjectPasswordFlag = true;
    p.AppUserPassword = QStringLiteral("app");
    p.HeatProfiles = QStringLiteral("P1;06:00:00;21,5;");
    // Four slots get distinct passwords pw0 to pw3 and codes 100 to 103, so any shift between
    // slots would be seen.
    for (int i = 0; i < 4; ++i) {
        p.Security.Passw[i] = QStringLiteral("pw%1").arg(i);
        p.Security.Code[i] = 100 + i;
    }
}

// The object as the file carries it: the writer derives three fields for the compiler
// without changing the model, and reading brings them back.
TPSObj asWritten(const TPSObj &obj)
{
    // A copy is changed, never the model itself. For 'U' objects maxVal becomes the number of
    // states in TypInfo. For 'N' objects Format is the count of characters after the first comma,
    // or after the first dot if there is no comma, in the trimmed start value: "12,50" gives sep
    // 2, size 5, so 5-2-1 = 2, and "12" gives 0.
    TPSObj w = obj;
    if (w.ObjArt == QLatin1Char('U')) {
        w.maxVal = StateCount(w.TypInfo);
    } else if (w.ObjArt == QLatin1Char('N')) {
        const QString sv = w.StartVal.trimmed();
        qsizetype sep = sv.indexOf(QLatin1Char(','));
        if (sep < 0)
            sep = sv.indexOf(QLatin1Char('.'));
        w.Format = sep < 0 ? 0 : quint8(sv.size() - sep - 1);
    }
    // An object with a time table and no "Zeittabelle" entry gets one appended. A ';' is added
    // first only when SysVars is neither empty nor already ends with ';': "" becomes
    // "Zeittabelle&4&1&0&1&", and "A&1&" becomes "A&1&;Zeittabelle&4&1&0&1&".
    if (w.hasTimeTable() && !w.SysVars.contains(QLatin1String("Zeittabelle"))) {
        if (!w.SysVars.isEmpty() && !w.SysVars.endsWith(QLatin1Char(';')))
            w.SysVars += QLatin1Char(';');
        w.SysVars += QLatin1String("Zeittabelle&4&1&0&1&");
    }
    return w;
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before all test functions.
    void initTestCase() { testsupport::pinGermanLocale(); }

    // Writes through WriteProject in Save mode and reads back through a document with file
    // storage, so the opening path the program uses is the one checked. Both projects share one
    // prompter: any text on it means a question or warning was raised during writing or reading.
    void everyRecordComesBack()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project a;
        a.setPrompter(&prompter);
        buildHouse(a);
        const QString file = dir.filePath(QStringLiteral("Haus.SPG"));
        QVERIFY(WriteProject(a, file, WriteMode::Save));
        FileProjectStorage storage;
        ProjectDocument doc;
        doc.setStorage(&storage);
        // The document's own project gets the prompter before open, because open fills this
        // project in place.
        Project &b = DocumentAccess::writable(doc);
        b.setPrompter(&prompter);
        // Marked changed before opening, so the !isChanged check at the end shows that open clears
        // the flag and does not merely leave it unset.
        doc.markChanged();
        QVERIFY(doc.open(file));
        // QVERIFY2 prints every collected prompter text when the list is not empty.
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));

        // Read back, every list is keyed by the names again; "Küche Decke" was keyed as typed.
        a.RekeyLists();
        // The file carries the fields the writer derives; the model that wrote it keeps its own.
        for (const auto &e : a.ObjList)
            *e.rec = asWritten(*e.rec);
        const QString back = DumpProject(b);
        const QStringList want = DumpProject(a).split(QLatin1Char('\n'));
        const QStringList got = back.split(QLatin1Char('\n'));
        // Lines are compared one by one before the sizes, so a failure names the first differing
        // line rather than only a different count.
        for (qsizetype i = 0; i < qMin(got.size(), want.size()); ++i)
            QCOMPARE(got[i], want[i]);
        QCOMPARE(got.size(), want.size());
        // The dump shows every field; the golden file shows that the house is the one built.
        QVERIFY(golden::matches(
            back, testsupport::fixtureDir().filePath(QStringLiteral("roundtrip-dump.txt"))));

        // The references the dump shows by name point into the read project's own lists.
        const TPSModul &n = *b.ModulList.at(0);
        // Module and device come from the read project b, so every pointer compared below must
        // refer into b's lists.
        const TDevice &e = *n.DeviceList[0];
        QCOMPARE(e.ModulP, &n);
        QCOMPARE(b.DevList.find(e.DevNam), &e);
        QCOMPARE(e.ObjP, b.ObjList.find(QStringLiteral("Küche_Decke")));
        QCOMPARE(e.ObjP->DeviceP, &e);
        QCOMPARE(b.ObjList.find(QStringLiteral("Temperatur"))->MainP, e.ObjP);
        QCOMPARE(b.AnwSimSwitch, b.ObjList.find(QStringLiteral("Anwesenheitssimulation")));
        // The flag set before open must be cleared by a successful open.
        QVERIFY(!doc.isChanged());
        // The dump shows only whether a password is set.
        QCOMPARE(b.EinstData.ProjectPassword, a.EinstData.ProjectPassword);
        QCOMPARE(b.AppUserPassword, a.AppUserPassword);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(b.Security.Passw[i], a.Security.Passw[i]);
        QCOMPARE(b.UserList.at(0)->Passw, a.UserList.at(0)->Passw);
    }

    // An empty project written in Direct mode and read with ReadProject alone, without a document,
    // must give empty lists and raise no prompt.
    void emptyProjectRoundTrips()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project a;
        a.setPrompter(&prompter);
        const QString file = dir.filePath(QStringLiteral("Leer.SPG"));
        QVERIFY(WriteProject(a, file, WriteMode::Direct));
        Project b;
        b.setPrompter(&prompter);
        QVERIFY(ReadProject(b, file));
        QVERIFY(prompter.texts().isEmpty());
        QVERIFY(b.ObjList.isEmpty());
        QVERIFY(b.ViewList.isEmpty());
    }

    // The description holds CR LF pairs followed by lines that begin with '@'. Read back there
    // must still be exactly one object, and the description must hold no '\n'; what takes the
    // place of the line breaks is not fixed here.
    void newLinesInValuesCannotInjectRecords()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project a;
        a.setPrompter(&prompter);
        TPSObj *o = a.CreateObject(QStringLiteral("Lampe"), true, false);
        o->ObjDescr = QStringLiteral("Flur\r\n@C\r\n@Object=Eindringling");
        const QString file = dir.filePath(QStringLiteral("Haus.SPG"));
        QVERIFY(WriteProject(a, file, WriteMode::Direct));
        Project b;
        b.setPrompter(&prompter);
        QVERIFY(ReadProject(b, file));
        QCOMPARE(b.ObjList.count(), 1);
        QVERIFY(!b.ObjList.at(0)->ObjDescr.contains(QLatin1Char('\n')));
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestRoundTrip)
#include "test_roundtrip.moc"
