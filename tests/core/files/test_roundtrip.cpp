// A project written and read back must come back field for field.

#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

TVisuForm visu(const QString &name, QChar type)
{
    TVisuForm v;
    v.VisuName = name;
    v.VisuType = type;
    return v;
}

void fillFonts(TVisuForm &v)
{
    v.FontHead = { QStringLiteral("Arial"), 12, 0x0000FF, 1 };
    v.FontVal = { QStringLiteral("Courier New"), 9, 0x00FF00, 3 };
}

void fillPanel(TVisuForm &v)
{
    v.NoHeadline = true;
    v.Panel = { 7, 1, 2, 3, 4, true };
    v.BarColor = 0x123456;
}

// A small house holding every kind of record with awkward values.
void buildHouse(Project &p)
{
    p.TypDefList.append(QStringLiteral("Licht"),
        std::make_unique<TStrObj>(TStrObj { QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1"), 1 }));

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
    lamp->ObjUserID = -5;
    lamp->EditPgm = 4;
    lamp->ExecEvent = 12;
    lamp->ExecTime = 33;
    lamp->BitInfos = -1;
    lamp->AllVal = 10.5;
    lamp->StatusCheck = lamp->SendAssign = lamp->VoiceControl = true;
    lamp->Unvisible = lamp->NotActive = lamp->DoBeep = lamp->History = lamp->EditChanged = true;
    lamp->ExtInfo = QStringLiteral("Zusatz=ä");
    lamp->AnwList << QStringLiteral("-Awenn \"Tür\" geöffnet dann")
                  << QStringLiteral("-M  Sprachausgabe(\"Hallo; Welt\")")
                  << QStringLiteral("-Z") + QString(1500, QLatin1Char('x'))
                  << QStringLiteral("-Ewenn-Block-Ende");
    lamp->VarList << QStringLiteral("Zaehler;Zahl;5;") << QStringLiteral("Hell;Licht;an;")
                  << QStringLiteral("Wert;Zahl;2,5;") << QStringLiteral("Text;Zeichen;a b;")
                  << QStringLiteral("Frei;Eigen;x;");
    lamp->timeTable() << QStringLiteral("an;Täglich;Sonnenuntergang;00:30:00")
                      << QStringLiteral("aus;Montag-Freitag;22:15:00;");
    lamp->Note << QStringLiteral("Notiz mit ; und \"Anführung\"") << QString();
    lamp->Groups << QStringLiteral("Erdgeschoss") << QStringLiteral("Licht innen");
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

    TPSObj *temp = p.CreateObject(QStringLiteral("Temperatur"), true, false);
    temp->ObjArt = QLatin1Char('N');
    temp->ObjTyp = QStringLiteral("TempSensor");
    temp->StartVal = QStringLiteral("12,50");
    temp->minVal = -20;
    temp->maxVal = 70;
    temp->ValCode = 151;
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
    macro->Note << QString();

    p.EnsurePresenceSwitch();

    auto *mod = p.ModulList.append(QStringLiteral("Aktor Küche"), std::make_unique<TPSModul>());
    mod->Name = QStringLiteral("Aktor Küche");
    mod->ModTyp = QStringLiteral("FS20 ST");
    mod->ResName = QStringLiteral("FS20ST");
    mod->CntDev = 1;
    mod->ModID = 4000000000u;
    mod->ModIDStr = QStringLiteral("2910");
    mod->AktModus = 2;
    mod->SysID = 2000;
    mod->HdwInterf = QStringLiteral("FHZ1");
    mod->AdrS = QStringLiteral("1111 2222");
    mod->IPPort = 8080;
    mod->ZInfo = -3;
    mod->SerNo = QStringLiteral("ABC123");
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
    dev->Adr.AAdr = 513;
    dev->Adr.LeitgNr = 9;
    dev->Adr.Adr[0] = 11;
    dev->Adr.Adr[2] = 33;
    dev->HdwInterf = QStringLiteral("FHZ1");
    dev->AdrS = QStringLiteral("11 33");
    dev->IPPort = 81;
    dev->HdwPoss = QStringLiteral("EIN;AUS");
    dev->HdwDetail = QLatin1Char('S');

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
    p.EinstData.AppUserPassword = QStringLiteral("app");
    p.EinstData.HeatProfiles = QStringLiteral("P1;06:00:00;21,5;");
    for (int i = 0; i < 4; ++i) {
        p.Security.Passw[i] = QStringLiteral("pw%1").arg(i);
        p.Security.Code[i] = 100 + i;
    }
}

} // namespace

class TestRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    void everyRecordComesBack()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project a;
        a.setPrompter(&prompter);
        buildHouse(a);
        const QString file = dir.filePath(QStringLiteral("Haus.SPG"));
        QVERIFY(WriteProject(a, file, WriteMode::Save));
        Project b;
        b.setPrompter(&prompter);
        QVERIFY(ReadProject(b, file));
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join('\n')));

        QCOMPARE(b.ObjList.count(), a.ObjList.count());
        for (qsizetype i = 0; i < a.ObjList.count(); ++i) {
            const TPSObj &x = *a.ObjList.at(i);
            const TPSObj &y = *b.ObjList.at(i);
            QCOMPARE(y.ObjNam, x.ObjNam);
            QCOMPARE(y.ObjDescr, x.ObjDescr);
            QCOMPARE(y.ObjTyp, x.ObjTyp);
            QCOMPARE(y.StartVal, x.StartVal);
            QCOMPARE(y.VoiceComand, x.VoiceComand);
            QCOMPARE(y.MainP ? y.MainP->ObjNam : QString(), x.MainP ? x.MainP->ObjNam : QString());
            QCOMPARE(y.ObjArt, x.ObjArt);
            QCOMPARE(y.Format, x.Format);
            QCOMPARE(y.HdwTyp, x.HdwTyp);
            QCOMPARE(y.HdwKind, x.HdwKind);
            QCOMPARE(y.ValCode, x.ValCode);
            QCOMPARE(y.DevCode, x.DevCode);
            QCOMPARE(y.HdwConfirm, x.HdwConfirm);
            QCOMPARE(y.OrdNo, x.OrdNo);
            QCOMPARE(y.ObjUserID, x.ObjUserID);
            QCOMPARE(y.Used, x.Used);
            QCOMPARE(y.NotActive, x.NotActive);
            QCOMPARE(y.Unvisible, x.Unvisible);
            QCOMPARE(y.DoBeep, x.DoBeep);
            QCOMPARE(y.SendAssign, x.SendAssign);
            QCOMPARE(y.StatusCheck, x.StatusCheck);
            QCOMPARE(y.History, x.History);
            QCOMPARE(y.VoiceControl, x.VoiceControl);
            QCOMPARE(y.EditChanged, x.EditChanged);
            QCOMPARE(y.ExecEvent, x.ExecEvent);
            QCOMPARE(y.ExecTime, x.ExecTime);
            QCOMPARE(y.minVal, x.minVal);
            QCOMPARE(y.maxVal, x.maxVal);
            QCOMPARE(y.AllVal, x.AllVal);
            QCOMPARE(y.BitInfos, x.BitInfos);
            QCOMPARE(y.TypInfo, x.TypInfo);
            QCOMPARE(y.TypInfoB, x.TypInfoB);
            QCOMPARE(y.SysVars, x.SysVars);
            QCOMPARE(y.AnwList, x.AnwList);
            QCOMPARE(y.VarList, x.VarList);
            QCOMPARE(y.hasTimeTable(), x.hasTimeTable());
            if (x.hasTimeTable())
                QCOMPARE(*y.TimeTabList, *x.TimeTabList);
            QCOMPARE(y.Note, x.Note);
            QCOMPARE(y.Groups, x.Groups);
            QCOMPARE(y.InternObj, x.InternObj);
            QCOMPARE(y.EditPgm, x.EditPgm);
            QCOMPARE(y.ExtInfo, x.ExtInfo);
            QCOMPARE(y.Plan.size(), x.Plan.size());
            for (qsizetype k = 0; k < x.Plan.size(); ++k) {
                QCOMPARE(y.Plan[k].Name, x.Plan[k].Name);
                QCOMPARE(y.Plan[k].VisuName, x.Plan[k].VisuName);
                QCOMPARE(y.Plan[k].Left, x.Plan[k].Left);
                QCOMPARE(y.Plan[k].Top, x.Plan[k].Top);
                QCOMPARE(y.Plan[k].Width, x.Plan[k].Width);
                QCOMPARE(y.Plan[k].Height, x.Plan[k].Height);
            }
            QCOMPARE(y.VisuForm.size(), x.VisuForm.size());
            for (qsizetype k = 0; k < x.VisuForm.size(); ++k) {
                const TVisuForm &v = x.VisuForm[k];
                const TVisuForm &w = y.VisuForm[k];
                const QByteArray where = x.ObjNam.toUtf8() + " visu " + QByteArray::number(k);
                QVERIFY2(w.VisuName == v.VisuName && w.VisuType == v.VisuType
                        && w.NoInput == v.NoInput && w.OutForm == v.OutForm
                        && w.ScreenInputKind == v.ScreenInputKind
                        && w.OutKindNumIdx == v.OutKindNumIdx && w.OutValIdx == v.OutValIdx
                        && w.GgeDir == v.GgeDir && w.PanelChars == v.PanelChars
                        && w.PanelRows == v.PanelRows && w.TypInfoB == v.TypInfoB
                        && w.Stretch == v.Stretch && w.NoHeadline == v.NoHeadline
                        && w.NoValue == v.NoValue && w.BarColor == v.BarColor
                        && w.BarColorHigh == v.BarColorHigh
                        && w.BarColorSwitchVal == v.BarColorSwitchVal,
                    where.constData());
                QVERIFY2(w.Panel.Color == v.Panel.Color && w.Panel.Border == v.Panel.Border
                        && w.Panel.BevelInnerIdx == v.Panel.BevelInnerIdx
                        && w.Panel.BevelOuterIdx == v.Panel.BevelOuterIdx
                        && w.Panel.BevelWidth == v.Panel.BevelWidth
                        && w.Panel.BorderWidth == v.Panel.BorderWidth,
                    where.constData());
                for (auto [f, g] :
                    { std::pair { &v.FontHead, &w.FontHead }, { &v.FontVal, &w.FontVal } })
                    QVERIFY2(g->Name == f->Name && g->Size == f->Size && g->Color == f->Color
                            && g->StyleByte == f->StyleByte,
                        where.constData());
            }
            QCOMPARE(y.DeviceP ? y.DeviceP->DevNam : QString(),
                x.DeviceP ? x.DeviceP->DevNam : QString());
        }

        QCOMPARE(b.ModulList.count(), 1);
        const TPSModul &m = *a.ModulList.at(0);
        const TPSModul &n = *b.ModulList.at(0);
        QCOMPARE(n.Name, m.Name);
        QCOMPARE(n.ModTyp, m.ModTyp);
        QCOMPARE(n.ResName, m.ResName);
        QCOMPARE(n.CntDev, m.CntDev);
        QCOMPARE(n.ModID, m.ModID);
        QCOMPARE(n.ModIDStr, m.ModIDStr);
        QCOMPARE(n.AktModus, m.AktModus);
        QCOMPARE(n.SysID, m.SysID);
        QCOMPARE(n.HdwInterf, m.HdwInterf);
        QCOMPARE(n.AdrS, m.AdrS);
        QCOMPARE(n.IPPort, m.IPPort);
        QCOMPARE(n.ZInfo, m.ZInfo);
        QCOMPARE(n.SerNo, m.SerNo);
        QCOMPARE(n.DeviceList.size(), 1);
        const TDevice &d = *m.DeviceList[0];
        const TDevice &e = *n.DeviceList[0];
        QCOMPARE(e.ModulP, &n);
        QCOMPARE(e.DevNam, d.DevNam);
        QCOMPARE(e.HdwTyp, d.HdwTyp);
        QCOMPARE(e.OrdNo, d.OrdNo);
        QCOMPARE(e.FormatMsg, d.FormatMsg);
        QCOMPARE(e.FormatData, d.FormatData);
        QCOMPARE(e.TypeCode, d.TypeCode);
        QCOMPARE(e.ValueType, d.ValueType);
        QCOMPARE(e.ValueName, d.ValueName);
        QCOMPARE(e.DevID, d.DevID);
        QCOMPARE(e.DevCode, d.DevCode);
        QCOMPARE(e.DevBez, d.DevBez);
        QCOMPARE(e.Location, d.Location);
        QCOMPARE(e.ZInfo, d.ZInfo);
        QCOMPARE(e.IData, d.IData);
        QCOMPARE(e.SysID, d.SysID);
        QCOMPARE(e.ExtHdwInfo, d.ExtHdwInfo);
        QCOMPARE(e.BusTyp, d.BusTyp);
        QCOMPARE(e.AdrTyp, d.AdrTyp);
        QCOMPARE(e.Adr.AAdr, d.Adr.AAdr);
        QCOMPARE(e.Adr.LeitgNr, d.Adr.LeitgNr);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(e.Adr.Adr[k], d.Adr.Adr[k]);
        QCOMPARE(e.HdwInterf, d.HdwInterf);
        QCOMPARE(e.AdrS, d.AdrS);
        QCOMPARE(e.IPPort, d.IPPort);
        QCOMPARE(e.HdwPoss, d.HdwPoss);
        QCOMPARE(e.HdwDetail, d.HdwDetail);
        QCOMPARE(e.ObjP ? e.ObjP->ObjNam : QString(), d.ObjP->ObjNam);

        QCOMPARE(b.ViewList.count(), 2);
        for (qsizetype i = 0; i < 2; ++i) {
            const TViewInfo &v = *a.ViewList.at(i);
            const TViewInfo &w = *b.ViewList.at(i);
            QCOMPARE(w.Name, v.Name);
            QCOMPARE(w.Top, v.Top);
            QCOMPARE(w.Left, v.Left);
            QCOMPARE(w.Width, v.Width);
            QCOMPARE(w.Height, v.Height);
            QCOMPARE(w.BitmapNam, v.BitmapNam);
            if (!v.BitmapNam.isEmpty()) // derived from the name when there is one
                QCOMPARE(w.StdDir, v.StdDir);
            QCOMPARE(w.BKColor, v.BKColor);
            QCOMPARE(bool(w.ListInfoViewP), bool(v.ListInfoViewP));
        }
        const TListViewInfo &l = *a.ViewList.at(0)->ListInfoViewP;
        const TListViewInfo &k = *b.ViewList.at(0)->ListInfoViewP;
        QCOMPARE(k.Top, l.Top);
        QCOMPARE(k.Left, l.Left);
        QCOMPARE(k.Width, l.Width);
        QCOMPARE(k.ColCount, l.ColCount);
        QCOMPARE(k.RowCount, l.RowCount);
        QCOMPARE(k.RowHeight, l.RowHeight);
        QCOMPARE(k.FontSize, l.FontSize);
        QCOMPARE(k.FontColor, l.FontColor);
        QCOMPARE(k.FontStyle, l.FontStyle);
        QCOMPARE(k.BgColor, l.BgColor);
        QCOMPARE(k.FontName, l.FontName);
        QCOMPARE(k.ColsWidth, l.ColsWidth);
        QCOMPARE(k.Headlines, l.Headlines);
        QCOMPARE(k.ObjectList, l.ObjectList);

        QCOMPARE(b.UserList.count(), 1);
        QCOMPARE(b.UserList.keyAt(0), QStringLiteral("Anna"));
        QCOMPARE(b.UserList.at(0)->Passw, QStringLiteral("pw"));
        QCOMPARE(b.UserList.at(0)->Views, QStringLiteral("EG,OG"));
        QCOMPARE(b.PicDefList.count(), 1);
        QCOMPARE(b.PicDefList.keyAt(0), QStringLiteral("Bild1"));
        QCOMPARE(b.PicDefList.at(0)->s, a.PicDefList.at(0)->s);
        QCOMPARE(b.AnwSimList, a.AnwSimList);
        QCOMPARE(b.MakroTimeList, a.MakroTimeList);
        QCOMPARE(b.GroupList, a.GroupList);
        QCOMPARE(b.DebugList, a.DebugList);
        QCOMPARE(b.AnwSimSwitch, b.ObjList.find(QStringLiteral("Anwesenheitssimulation")));
        const TProjectData &pa = a.ProjectData;
        const TProjectData &pb = b.ProjectData;
        QCOMPARE(
            QStringList({ pb.SabotageMacro, pb.LowBatMacro, pb.ComErrMacro, pb.GeneralErrMacro,
                pb.HistoryLevelObj, pb.SysLogSwitch, pb.MainSwitchHeating, pb.MainSwitchCooling }),
            QStringList({ pa.SabotageMacro, pa.LowBatMacro, pa.ComErrMacro, pa.GeneralErrMacro,
                pa.HistoryLevelObj, pa.SysLogSwitch, pa.MainSwitchHeating, pa.MainSwitchCooling }));
        QCOMPARE(pb.HistoryLevel, pa.HistoryLevel);
        QCOMPARE(b.EinstData.ProjectPassword, a.EinstData.ProjectPassword);
        QCOMPARE(b.EinstData.ProjectPasswordFlag, a.EinstData.ProjectPasswordFlag);
        QCOMPARE(b.EinstData.AppUserPassword, a.EinstData.AppUserPassword);
        QCOMPARE(b.EinstData.HeatProfiles, a.EinstData.HeatProfiles);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(b.Security.Passw[i], a.Security.Passw[i]);
            QCOMPARE(b.Security.Code[i], a.Security.Code[i]);
        }
        QVERIFY(!b.isChanged());
    }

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

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "test_roundtrip.moc"
