#include "core/files/ansi_codec.h"
#include "core/files/line_coding.h"
#include "core/files/project_reader.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

enum class Cs { Correct, Wrong, Signed, Missing, Garbage };

// A coded project file: header, marker word, "#CS#" (when announced), body, "@CS=" line.
QByteArray codedFile(const QStringList &body, Cs cs = Cs::Correct, bool announce = true,
    const QByteArray &eol = "\r\n")
{
    QByteArray out = linecoding::makeHeader() + eol;
    quint32 sum = 0;
    QStringList lines { QString::fromLatin1(linecoding::kMarkerWord) };
    if (announce)
        lines.append(QStringLiteral("#CS#"));
    lines.append(body);
    for (const QString &l : lines) {
        QByteArray b = ansi::encode(l);
        linecoding::encodeLine(b, linecoding::kKey, sum);
        out += b + eol;
    }
    QString csLine;
    switch (cs) {
    case Cs::Correct:
        csLine = QStringLiteral("@CS=%1").arg(sum);
        break;
    case Cs::Wrong:
        csLine = QStringLiteral("@CS=%1").arg(sum + 1);
        break;
    case Cs::Signed:
        csLine = QStringLiteral("@CS=%1").arg(qint64(sum) - (qint64(1) << 32));
        break;
    case Cs::Garbage:
        csLine = QStringLiteral("@CS=zwölf");
        break;
    case Cs::Missing:
        return out;
    }
    quint32 ignored = 0;
    QByteArray b = ansi::encode(csLine);
    linecoding::encodeLine(b, linecoding::kKey, ignored);
    return out + b + eol;
}

// An uncoded file: "." and then the lines as they stand (line 2 is ignored like a marker).
QByteArray uncodedFile(const QStringList &body, const QByteArray &eol = "\r\n")
{
    QByteArray out = QByteArray(".") + eol + "marker" + eol;
    for (const QString &l : body)
        out += ansi::encode(l) + eol;
    return out;
}

// One object record as the writer lays it out, with room for extra lines.
QStringList objectRecord(const QString &name, const QStringList &extra = {})
{
    QStringList l { QStringLiteral("@Object=") + name, QStringLiteral("OD=") + name,
        QStringLiteral("OK=U"), QStringLiteral("OF=0") };
    l += extra;
    l += QStringLiteral("#CREATE");
    l += QStringLiteral("@C");
    return l;
}

struct Loaded
{
    std::unique_ptr<Project> project = std::make_unique<Project>();
    ScriptedPrompter prompter;
    bool ok = false;
    int newProjectCalls = 0;
};

} // namespace

Q_DECLARE_METATYPE(Cs)

class TestProjectReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_fileNo = 0;

    QString writeFile(const QByteArray &content, const QString &name = {})
    {
        const QString path
            = m_dir.filePath(name.isEmpty() ? QStringLiteral("p%1.SPG").arg(++m_fileNo) : name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    std::unique_ptr<Loaded> load(const QByteArray &content)
    {
        auto l = std::make_unique<Loaded>();
        l->project->setPrompter(&l->prompter);
        const QString path = writeFile(content);
        Loaded *raw = l.get();
        l->ok = ReadProject(*l->project, path, [raw] { ++raw->newProjectCalls; });
        return l;
    }

    static QString lineError(int lineNo, const QString &line)
    {
        return QStringLiteral("Fehler beim Dateiladen in Zeile %1: ").arg(lineNo) + line;
    }

    static const QString &checksumWarning()
    {
        static const QString text = QStringLiteral(
            "Fehler beim Lesen der Datei, die gelesenen Daten sind nicht ok. Sie sollten diese "
            "keinesfalls speichern. Die letzte Datei-Version steht in der SPB-Datei.");
        return text;
    }

    // The state a failing line leaves: message, empty project, new project started.
    static void verifyFailed(const Loaded &l, const QString &message)
    {
        QVERIFY(!l.ok);
        QCOMPARE(l.prompter.texts(), QStringList { message });
        QCOMPARE(l.prompter.messages().first().kind, Prompter::Kind::Error);
        QCOMPARE(l.project->ObjList.count(), 0);
        QCOMPARE(l.project->ModulList.count(), 0);
        QCOMPARE(l.project->DevList.count(), 0);
        QCOMPARE(l.project->ViewList.count(), 0);
        QCOMPARE(l.project->UserList.count(), 0);
        QVERIFY(!l.project->isChanged());
        QVERIFY(l.project->FileName.isEmpty());
        QCOMPARE(l.newProjectCalls, 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid());
    }

    void readsEveryWrittenSection()
    {
        const QStringList body = {
            QStringLiteral("@Config"),
            QStringLiteral("VER=4;Haus;01.02.2024 / 10:00:00;1"),
            QStringLiteral("HDWIP=localhost;127.0.0.1;2110"),
            QStringLiteral("APPUP1=appgeheim"),
            QStringLiteral("GROUPS=Flur|"),
            QStringLiteral("HEATPR=Profil1;06:00;21"),
            QStringLiteral("NOHOMEMATIC"),
            QStringLiteral("User=anna;pw1;Haus,Garten"),
            QStringLiteral("@Init"),
            QStringLiteral("View=Haus;10;20;800;600;C:\\Bilder\\haus.bmp;255"),
            QStringLiteral("-Vals=1;2;300;3;4;25;12;16711680;1;65280;Courier"),
            QStringLiteral("-ColsW=120;80;"),
            QStringLiteral("-Head=Name;Wert;"),
            QStringLiteral("-ObjCnt=2"),
            QStringLiteral("-Obj=O;Licht1;x;"),
            QStringLiteral("-Obj=G;Flur;"),
            QStringLiteral("View=Garten;1;1;100;100;garten.png;-16777201"),
            QStringLiteral("SM=MakroSab"),
            QStringLiteral("LM=MakroBat"),
            QStringLiteral("CM=MakroCom"),
            QStringLiteral("GE=MakroErr"),
            QStringLiteral("HS=HistObj"),
            QStringLiteral("SL=SysLogObj"),
            QStringLiteral("SH=Heizen"),
            QStringLiteral("SC=Kuehlen"),
            QStringLiteral("PRPA=projekt"),
            QStringLiteral("PRPASN=1"),
            QStringLiteral("Hist=3"),
            QStringLiteral("SysLog=1"),
            QStringLiteral("PSIMSW=Anwesenheitssimulation"),
            QStringLiteral("@TYPEDEF"),
            QStringLiteral("Licht;1Z:aus;2Z:an;MAX=2"),
            QStringLiteral("@XTPA=meisterpasswort"),
            QStringLiteral("@XTCA=255"),
            QStringLiteral("@XTPB=zwei"),
            QStringLiteral("@XTCB=-7"),
            QStringLiteral("@XTPE=ignored"),
            QStringLiteral("@SMDO=1"),
            QStringLiteral("MDONAM=Aktor1"),
            QStringLiteral("@Object=Licht1"),
            QStringLiteral("OD=Licht im Flur"),
            QStringLiteral("OK=U"),
            QStringLiteral("OF=0"),
            QStringLiteral("OTI=1Z:aus;2Z:an;"),
            QStringLiteral("OSI=1:UP_aus;2:UP_an;"),
            QStringLiteral("OT=Licht"),
            QStringLiteral("SV=0"),
            QStringLiteral("SVS=aus"),
            QStringLiteral("EXE=32769"),
            QStringLiteral("VOC=Licht an"),
            QStringLiteral("OEdtPg=2"),
            QStringLiteral("INO=3"),
            QStringLiteral("ON=5"),
            QStringLiteral("OUI=-4"),
            QStringLiteral("HWC=1"),
            QStringLiteral("OSV=Zeittabelle&4&1&0&1&;"),
            QStringLiteral("ODC=10010"),
            QStringLiteral("OVC=2"),
            QStringLiteral("OMO=Zentrale"),
            QStringLiteral("STQ=1"),
            QStringLiteral("SNA=1"),
            QStringLiteral("VCO=1"),
            QStringLiteral("VIS=0"),
            QStringLiteral("ONA=1"),
            QStringLiteral("BEE=1"),
            QStringLiteral("HIS=1"),
            QStringLiteral("EDC=1"),
            QStringLiteral("ALLV=0,5"),
            QStringLiteral("BI=17"),
            QStringLiteral("MIV=-20"),
            QStringLiteral("MAV=2"),
            QStringLiteral("HWT=513"),
            QStringLiteral("HWK=1"),
            QStringLiteral("ETI=32"),
            QStringLiteral("EXI=extra"),
            QStringLiteral("#CREATE"),
            QStringLiteral("*P=wenn Licht1=an dann"),
            QStringLiteral("*P= Licht2:=\"a;b\";"),
            QStringLiteral("*V=Zaehler;Zahl;5;-1"),
            QStringLiteral("*S=Zeittabelle;4;1;0;1;"),
            QStringLiteral("&GR=1"),
            QStringLiteral("*G=Flur"),
            QStringLiteral("*TT=an;Mo-Fr;06:30;00:00:00"),
            QStringLiteral("*T=1;31;23400;0"),
            QStringLiteral("*Note=Notiz"),
            QStringLiteral("@Plan"),
            QStringLiteral("Haus;Standard;10;20;64;48"),
            QStringLiteral("@Visu"),
            QStringLiteral("Standard;I;-1;UF=1;IN=2;ST=-1;SI=1:UP_aus~2:UP_an~"),
            QStringLiteral(
                "Tablet;R;0;UF=0;IN=0;GD=1;NV=-1;NH=-1;OS=0;PC=5;BI=1;BO=2;BW=3;OW=4;"
                "CL=255;ST=-1;HN=Arial;HS=10;HC=16711680;HY=1;VN=Tahoma;VS=12;VC=65280;VY=2"),
            QStringLiteral("@HDW"),
            QStringLiteral("AD=12345678"),
            QStringLiteral("DI=4294967295"),
            QStringLiteral("@C"),
            QStringLiteral("@EMDO"),
            QStringLiteral("@Object=Zentrale;UNU=1;"),
            QStringLiteral("OD=Zentrale"),
            QStringLiteral("OK=S"),
            QStringLiteral("OF=0"),
            QStringLiteral("ON=7"),
            QStringLiteral("#CREATE"),
            QStringLiteral("@Visu"),
            QStringLiteral("Standard;P;0;;CC=20;RC=3;NH=0"),
            QStringLiteral("Handy;G;True;;CC=7;RC=1;GD=2;CH=255;SV=50;NV=False"),
            QStringLiteral("@C"),
            QStringLiteral("@Object=Anwesenheitssimulation"),
            QStringLiteral("OD=Anwesenheitssimulation"),
            QStringLiteral("OK=U"),
            QStringLiteral("ON=8"),
            QStringLiteral("@C"),
            QStringLiteral("@Object=AnzeigeSA"),
            QStringLiteral("OK=N"),
            QStringLiteral("MAV=1,5"),
            QStringLiteral("@Visu"),
            QStringLiteral("Standard;Z;0;;NF=3;VF=4"),
            QStringLiteral("@C"),
            QStringLiteral("@Module"),
            QStringLiteral("MName=Aktor1"),
            QStringLiteral("MTyp=FS20 ST"),
            QStringLiteral("MResNam=UP_FS20"),
            QStringLiteral("MCntDev=2"),
            QStringLiteral("MID=4294967295"),
            QStringLiteral("MIDSTR=2001"),
            QStringLiteral("MMod=1"),
            QStringLiteral("MSysT=2000"),
            QStringLiteral("MHdwI=FHZ1"),
            QStringLiteral("MAdrS=1234"),
            QStringLiteral("MIPPort=2110"),
            QStringLiteral("ZInfo=-5"),
            QStringLiteral("SerNo=ABC123"),
            QStringLiteral("@Device"),
            QStringLiteral("DNam=Aktor1_K1"),
            QStringLiteral("DAR=1"),
            QStringLiteral("DON=5"),
            QStringLiteral("DForm=2"),
            QStringLiteral("DFormD=3"),
            QStringLiteral("DVTypeCode=TC"),
            QStringLiteral("DValType=Bool"),
            QStringLiteral("DID=4294967294"),
            QStringLiteral("DCode=10010"),
            QStringLiteral("DBez=Kanal 1"),
            QStringLiteral("DLoc=Flur"),
            QStringLiteral("DZInfo=zi"),
            QStringLiteral("IDC=3"),
            QStringLiteral("IDD=7;-8;x;"),
            QStringLiteral("DONam=Aktor1_K1"),
            QStringLiteral("DVTyp=Bool"),
            QStringLiteral("DVNam=Wert"),
            QStringLiteral("DSY=2000"),
            QStringLiteral("EH=eh"),
            QStringLiteral("BTY=4"),
            QStringLiteral("DAT=5"),
            QStringLiteral("DAA=300"),
            QStringLiteral("DLT=-1"),
            QStringLiteral("DAdr1=18"),
            QStringLiteral("DAdr4=255"),
            QStringLiteral("DHI=FHZ1"),
            QStringLiteral("DAS=12345678"),
            QStringLiteral("DIPP=80"),
            QStringLiteral("POSS=AN;AUS"),
            QStringLiteral("DET=Xyz"),
            QStringLiteral("DNam=Aktor1_K2"),
            QStringLiteral("DON=6"),
            QStringLiteral("@ModNext"),
            QStringLiteral("@C"),
            QStringLiteral("@UsrBMPDefs"),
            QStringLiteral(" PicDef=B;Sonne;sonne.bmp"),
            QStringLiteral("@AnwSimStr"),
            QStringLiteral("AS=Mo;08:00;09:00;Licht1;an;;"),
            QStringLiteral("@PS"),
            QStringLiteral("1;28800;32400;Licht1;1;0;-1"),
            QStringLiteral("@/PS"),
            QStringLiteral("@MakroTimeTable"),
            QStringLiteral("MT=Mo;Sonnenaufgang;MakroSab"),
            QStringLiteral("@MAT"),
            QStringLiteral("1;90001;MakroSab"),
            QStringLiteral("@/MAT"),
            QStringLiteral("@Debug"),
            QStringLiteral(" Debug=Licht1"),
            QStringLiteral("@ObjGroups"),
            QStringLiteral("Group=Flur"),
            QStringLiteral("@SUN"),
            QStringLiteral("LE=10,5"),
            QStringLiteral("@E"),
            QStringLiteral("@CDATB"),
            QStringLiteral("&MD"),
            QStringLiteral("SMS=smtp.example.org"),
            QStringLiteral("&END"),
            QStringLiteral("@CDATE"),
        };
        auto l = std::make_unique<Loaded>();
        Project &p = *l->project;
        p.setPrompter(&l->prompter);
        auto fhz = [&p](const char *name, qint32 type) {
            auto i = std::make_unique<THdwInterface>();
            i->IType = type;
            p.FHZInterfList.append(QLatin1String(name), std::move(i));
        };
        fhz("A", 2000);
        fhz("B", 2001);
        fhz("C", 2002);
        const QString path = writeFile(codedFile(body));
        QVERIFY(ReadProject(p, path));
        QCOMPARE(l->prompter.texts(), QStringList());
        QVERIFY(!p.isChanged());
        QCOMPARE(p.FileName, path);
        QCOMPARE(p.FhzCountLow, 1);
        QCOMPARE(p.FhzCountHigh, 2);

        // @Config
        QCOMPARE(p.EinstData.AppUserPassword, QStringLiteral("appgeheim"));
        QCOMPARE(p.EinstData.HeatProfiles, QStringLiteral("Profil1;06:00;21"));
        QCOMPARE(p.UserList.count(), 1);
        QCOMPARE(p.UserList.keyAt(0), QStringLiteral("anna"));
        QCOMPARE(p.UserList.at(0)->Passw, QStringLiteral("pw1"));
        QCOMPARE(p.UserList.at(0)->Views, QStringLiteral("Haus,Garten"));

        // @Init
        QCOMPARE(p.ViewList.count(), 2);
        const TViewInfo *haus = p.ViewList.at(0);
        QCOMPARE(haus->Name, QStringLiteral("Haus"));
        QCOMPARE(haus->Top, 10);
        QCOMPARE(haus->Left, 20);
        QCOMPARE(haus->Width, 800);
        QCOMPARE(haus->Height, 600);
        QCOMPARE(haus->BitmapNam, QStringLiteral("C:\\Bilder\\haus.bmp"));
        QCOMPARE(haus->StdDir, quint8(0));
        QCOMPARE(haus->BKColor, quint32(255));
        QVERIFY(haus->ListInfoViewP);
        const TListViewInfo &panel = *haus->ListInfoViewP;
        QCOMPARE(panel.Top, 1);
        QCOMPARE(panel.Left, 2);
        QCOMPARE(panel.Width, 300);
        QCOMPARE(panel.Height, 160);
        QCOMPARE(panel.ColCount, 3);
        QCOMPARE(panel.RowCount, 4);
        QCOMPARE(panel.RowHeight, 25);
        QCOMPARE(panel.FontSize, 12);
        QCOMPARE(panel.FontColor, quint32(16711680));
        QCOMPARE(panel.FontStyle, 1);
        QCOMPARE(panel.BgColor, quint32(65280));
        QCOMPARE(panel.FontName, QStringLiteral("Courier"));
        QCOMPARE(panel.ColsWidth, QStringLiteral("120;80;"));
        QCOMPARE(panel.Headlines, QStringLiteral("Name;Wert;"));
        QCOMPARE(panel.ObjectList, QStringList({ "O;Licht1;x;", "G;Flur;" }));
        const TViewInfo *garten = p.ViewList.at(1);
        QCOMPARE(garten->StdDir, quint8(1));
        QCOMPARE(garten->BKColor, quint32(0xFF00000F)); // signed form of a system colour
        QVERIFY(!garten->ListInfoViewP);
        const TProjectData &d = p.ProjectData;
        QCOMPARE(d.SabotageMacro, QStringLiteral("MakroSab"));
        QCOMPARE(d.LowBatMacro, QStringLiteral("MakroBat"));
        QCOMPARE(d.ComErrMacro, QStringLiteral("MakroCom"));
        QCOMPARE(d.GeneralErrMacro, QStringLiteral("MakroErr"));
        QCOMPARE(d.HistoryLevelObj, QStringLiteral("HistObj"));
        QCOMPARE(d.SysLogSwitch, QStringLiteral("SysLogObj"));
        QCOMPARE(d.MainSwitchHeating, QStringLiteral("Heizen"));
        QCOMPARE(d.MainSwitchCooling, QStringLiteral("Kuehlen"));
        QCOMPARE(d.HistoryLevel, 3);
        QVERIFY(d.AnzSA);
        QVERIFY(!d.AnzSU);
        QCOMPARE(p.EinstData.ProjectPassword, QStringLiteral("projekt"));
        QVERIFY(p.EinstData.ProjectPasswordFlag);

        // Security: ten characters at most, unknown letters ignored.
        QCOMPARE(p.Security.Passw[0], QStringLiteral("meisterpas"));
        QCOMPARE(p.Security.Code[0], 255);
        QCOMPARE(p.Security.Passw[1], QStringLiteral("zwei"));
        QCOMPARE(p.Security.Code[1], -7);
        QVERIFY(p.Security.Passw[2].isEmpty());

        // Objects
        QCOMPARE(p.ObjList.count(), 4);
        const TPSObj *o = p.ObjList.find(QStringLiteral("Licht1"));
        QVERIFY(o);
        QCOMPARE(o->ObjDescr, QStringLiteral("Licht im Flur"));
        QCOMPARE(o->ObjArt, QLatin1Char('U'));
        QCOMPARE(o->TypInfo, QStringLiteral("1Z:aus;2Z:an;"));
        QCOMPARE(o->TypInfoB, QStringLiteral("1:UP_aus;2:UP_an;"));
        QCOMPARE(o->ObjTyp, QStringLiteral("Licht"));
        QCOMPARE(o->StartVal, QStringLiteral("aus"));
        QCOMPARE(o->ExecEvent, quint16(32769));
        QCOMPARE(o->VoiceComand, QStringLiteral("Licht an"));
        QCOMPARE(o->EditPgm, quint16(2));
        QCOMPARE(o->InternObj, quint8(3));
        QCOMPARE(o->OrdNo, 5);
        QCOMPARE(o->ObjUserID, -4);
        QCOMPARE(o->HdwConfirm, quint16(1));
        QCOMPARE(o->SysVars, QStringLiteral("Zeittabelle&4&1&0&1&;"));
        QCOMPARE(o->DevCode, quint16(10010));
        QCOMPARE(o->ValCode, quint16(2));
        QCOMPARE(o->MainObjStr, QStringLiteral("Zentrale"));
        QCOMPARE(o->MainP, p.ObjList.find(QStringLiteral("Zentrale")));
        QVERIFY(o->StatusCheck && o->SendAssign && o->VoiceControl && o->Unvisible);
        QVERIFY(o->NotActive && o->DoBeep && o->History && o->EditChanged);
        QVERIFY(o->Used);
        QCOMPARE(o->AllVal, 0.5);
        QCOMPARE(o->BitInfos, 17);
        QCOMPARE(o->minVal, -20.0);
        QCOMPARE(o->maxVal, 2.0);
        QCOMPARE(o->HdwTyp, quint16(513));
        QCOMPARE(o->HdwKind, quint16(1));
        QCOMPARE(o->ExecTime, quint16(32));
        QCOMPARE(o->ExtInfo, QStringLiteral("extra"));
        QCOMPARE(o->AnwList, QStringList({ "-wenn Licht1=an dann", "- Licht2:=\"a;b\";" }));
        QCOMPARE(o->VarList, QStringList { "Zaehler;Zahl;5;" });
        QCOMPARE(o->Groups, QStringList { "Flur" });
        QVERIFY(o->TimeTabList);
        QCOMPARE(*o->TimeTabList, QStringList { "an;Mo-Fr;06:30;00:00:00" });
        QCOMPARE(o->Note, QStringList { "Notiz" });
        QCOMPARE(o->Plan.size(), 1);
        QCOMPARE(o->Plan[0].Name, QStringLiteral("Haus"));
        QCOMPARE(o->Plan[0].VisuName, QStringLiteral("Standard"));
        QCOMPARE(o->Plan[0].Left, 10);
        QCOMPARE(o->Plan[0].Top, 20);
        QCOMPARE(o->Plan[0].Width, 64);
        QCOMPARE(o->Plan[0].Height, 48);

        QCOMPARE(o->VisuForm.size(), 2);
        const TVisuForm &pic = o->VisuForm[0];
        QCOMPARE(pic.VisuName, QStringLiteral("Standard"));
        QCOMPARE(pic.VisuType, QLatin1Char('I'));
        QVERIFY(pic.NoInput);
        QCOMPARE(pic.OutForm, qint16(1));
        QCOMPARE(pic.ScreenInputKind, qint16(2));
        QVERIFY(pic.Stretch);
        QCOMPARE(pic.TypInfoB, QStringLiteral("1:UP_aus;2:UP_an;"));
        const TVisuForm &ring = o->VisuForm[1];
        QCOMPARE(ring.VisuType, QLatin1Char('R'));
        QVERIFY(!ring.NoInput);
        QCOMPARE(ring.GgeDir, qint16(1));
        QVERIFY(ring.NoValue && ring.NoHeadline && ring.Stretch && !ring.Panel.Border);
        QCOMPARE(ring.Panel.Color, qint16(5));
        QCOMPARE(ring.Panel.BevelInnerIdx, qint16(1));
        QCOMPARE(ring.Panel.BevelOuterIdx, qint16(2));
        QCOMPARE(ring.Panel.BevelWidth, qint16(3));
        QCOMPARE(ring.Panel.BorderWidth, qint16(4));
        QCOMPARE(ring.BarColor, quint32(255));
        QCOMPARE(ring.FontHead.Name, QStringLiteral("Arial"));
        QCOMPARE(ring.FontHead.Size, 10);
        QCOMPARE(ring.FontHead.Color, quint32(16711680));
        QCOMPARE(ring.FontHead.StyleByte, quint8(1));
        QCOMPARE(ring.FontVal.Name, QStringLiteral("Tahoma"));
        QCOMPARE(ring.FontVal.Size, 12);
        QCOMPARE(ring.FontVal.Color, quint32(65280));
        QCOMPARE(ring.FontVal.StyleByte, quint8(2));
        QVERIFY(ring.TypInfoB.isEmpty());

        const TPSObj *z = p.ObjList.find(QStringLiteral("Zentrale"));
        QVERIFY(z);
        QVERIFY(!z->Used);
        QCOMPARE(z->ObjArt, QLatin1Char('S'));
        QCOMPARE(z->VisuForm.size(), 2);
        QCOMPARE(z->VisuForm[0].PanelChars, qint16(20));
        QCOMPARE(z->VisuForm[0].PanelRows, qint16(3));
        const TVisuForm &bar = z->VisuForm[1];
        QCOMPARE(bar.PanelChars, qint16(7)); // art S carries them for every type
        QCOMPARE(bar.PanelRows, qint16(1));
        QVERIFY(bar.NoInput);
        QCOMPARE(bar.GgeDir, qint16(2));
        QCOMPARE(bar.BarColorHigh, quint32(255));
        QCOMPARE(bar.BarColorSwitchVal, quint32(50));
        QVERIFY(!bar.NoValue);

        const TPSObj *sa = p.ObjList.find(QStringLiteral("AnzeigeSA"));
        QCOMPARE(sa->maxVal, 1.5);
        QCOMPARE(sa->VisuForm[0].OutKindNumIdx, qint16(3));
        QCOMPARE(sa->VisuForm[0].OutValIdx, qint16(4));
        QCOMPARE(p.AnwSimSwitch, p.ObjList.find(QStringLiteral("Anwesenheitssimulation")));

        // Module and channels
        QCOMPARE(p.ModulList.count(), 1);
        const TPSModul *m = p.ModulList.at(0);
        QCOMPARE(m->Name, QStringLiteral("Aktor1"));
        QCOMPARE(m->ModTyp, QStringLiteral("FS20 ST"));
        QCOMPARE(m->ResName, QStringLiteral("UP_FS20"));
        QCOMPARE(m->CntDev, quint16(2));
        QCOMPARE(m->ModID, quint32(4294967295u));
        QCOMPARE(m->ModIDStr, QStringLiteral("2001"));
        QCOMPARE(m->AktModus, quint16(1));
        QCOMPARE(m->SysID, quint16(2000));
        QCOMPARE(m->HdwInterf, QStringLiteral("FHZ1"));
        QCOMPARE(m->AdrS, QStringLiteral("1234"));
        QCOMPARE(m->IPPort, quint16(2110));
        QCOMPARE(m->ZInfo, -5);
        QCOMPARE(m->SerNo, QStringLiteral("ABC123"));
        QCOMPARE(m->DeviceList.size(), 2);
        const TDevice *dv = m->DeviceList[0];
        QCOMPARE(dv, p.DevList.find(QStringLiteral("Aktor1_K1")));
        QCOMPARE(dv->ModulP, m);
        QCOMPARE(dv->HdwTyp, quint8(513 & 0xFF)); // from the bound object
        QCOMPARE(dv->OrdNo, 5);
        QCOMPARE(dv->FormatMsg, quint8(2));
        QCOMPARE(dv->FormatData, quint8(3));
        QCOMPARE(dv->TypeCode, QStringLiteral("TC"));
        QCOMPARE(dv->ValueType, QStringLiteral("Bool"));
        QCOMPARE(dv->DevID, quint32(4294967294u));
        QCOMPARE(dv->DevCode, quint16(10010));
        QCOMPARE(dv->DevBez, QStringLiteral("Kanal 1"));
        QCOMPARE(dv->Location, QStringLiteral("Flur"));
        QCOMPARE(dv->ZInfo, QStringLiteral("zi"));
        QCOMPARE(dv->IData, QList<qint32>({ 7, -8, 0 }));
        QCOMPARE(dv->ValueName, QStringLiteral("Wert"));
        QCOMPARE(dv->SysID, 2000);
        QCOMPARE(dv->ExtHdwInfo, QStringLiteral("eh"));
        QCOMPARE(dv->BusTyp, 4);
        QCOMPARE(dv->AdrTyp, quint8(5));
        QCOMPARE(dv->Adr.AAdr, quint16(300));
        QCOMPARE(dv->Adr.LeitgNr, -1);
        QCOMPARE(dv->Adr.Adr[0], quint8(18));
        QCOMPARE(dv->Adr.Adr[1], quint8(0));
        QCOMPARE(dv->Adr.Adr[3], quint8(255));
        QCOMPARE(dv->HdwInterf, QStringLiteral("FHZ1"));
        QCOMPARE(dv->AdrS, QStringLiteral("12345678"));
        QCOMPARE(dv->IPPort, quint16(80));
        QCOMPARE(dv->HdwPoss, QStringLiteral("AN;AUS"));
        QCOMPARE(dv->HdwDetail, QLatin1Char('X'));

        // OrdNo binding both ways; a channel without object keeps none.
        QCOMPARE(dv->ObjP, o);
        QCOMPARE(o->DeviceP, dv);
        QCOMPARE(m->DeviceList[1]->ObjP, nullptr);
        QCOMPARE(z->DeviceP, nullptr);

        // Lists
        QCOMPARE(p.PicDefList.count(), 1);
        QCOMPARE(p.PicDefList.keyAt(0), QStringLiteral("Sonne"));
        QCOMPARE(p.PicDefList.at(0)->s, QStringLiteral("B;Sonne;sonne.bmp"));
        QCOMPARE(p.AnwSimList, QStringList { "Mo;08:00;09:00;Licht1;an;;" });
        QCOMPARE(p.MakroTimeList, QStringList { "Mo;Sonnenaufgang;MakroSab" });
        QCOMPARE(p.DebugList, QStringList { "Licht1" });
        QCOMPARE(p.GroupList, QStringList { "Flur" });
    }

    void valueRules_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("anwList");
        QTest::addColumn<QStringList>("varList");
        QTest::addColumn<QString>("descr");
        QTest::addColumn<QChar>("art");

        const QStringList none;
        const QString dflt = QStringLiteral("Obj");
        const QChar u = QLatin1Char('U');
        QTest::newRow("statement gets its marker")
            << "*P=x:=1" << QStringList { "-x:=1" } << none << dflt << u;
        QTest::newRow("statement trailing blanks")
            << "*P=x:=1 \t" << QStringList { "-x:=1" } << none << dflt << u;
        QTest::newRow("statement only ';'") << "*P=;" << QStringList { "-" } << none << dflt << u;
        QTest::newRow("variable cut after third ;")
            << "*V=Zaehler;Zahl;5;-1" << none << QStringList { "Zaehler;Zahl;5;" } << dflt << u;
        QTest::newRow("variable with quoted ;")
            << "*V=T;Zeichen;\"a;b\";-3" << none << QStringList { "T;Zeichen;\"a;b\";" } << dflt
            << u;
        QTest::newRow("variable without code")
            << "*V=A;Farbe;rot;" << none << QStringList { "A;Farbe;rot;" } << dflt << u;
        QTest::newRow("empty art is a blank")
            << "OK=" << none << none << dflt << QChar(QLatin1Char(' '));
        QTest::newRow("art is the first character")
            << "OK=Nummer" << none << none << dflt << QChar(QLatin1Char('N'));
        QTest::newRow("leading control chars before key")
            << " \tOD=Neu" << none << none << "Neu" << u;
        QTest::newRow("value ';' becomes empty") << "OD=;" << none << none << "" << u;
        QTest::newRow("closing ; kept") << "OD=a;b;" << none << none << "a;b;" << u;
        QTest::newRow("first = splits") << "OD=a=b" << none << none << "a=b" << u;
        QTest::newRow("keys are case-sensitive") << "od=klein" << none << none << dflt << u;
        QTest::newRow("blank before = is no key") << "OD =x" << none << none << dflt << u;
        QTest::newRow("line without =") << "OD" << none << none << dflt << u;
        QTest::newRow("compiler-only line skipped") << "SV=3" << none << none << dflt << u;
    }

    void valueRules()
    {
        QFETCH(QString, line);
        auto l = load(codedFile(objectRecord(QStringLiteral("Obj"), { line })));
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(), QStringList());
        const TPSObj *o = l->project->ObjList.find(QStringLiteral("Obj"));
        QVERIFY(o);
        QTEST(o->AnwList, "anwList");
        QTEST(o->VarList, "varList");
        QTEST(o->ObjDescr, "descr");
        QTEST(o->ObjArt, "art");
    }

    void numberFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");

        QTest::newRow("ON not a number") << "ON=abc" << false;
        QTest::newRow("ON empty") << "ON=" << false;
        QTest::newRow("ON above qint32") << "ON=2147483648" << false;
        QTest::newRow("ON lowest qint32") << "ON=-2147483648" << true;
        QTest::newRow("OF above quint8") << "OF=256" << false;
        QTest::newRow("HWK negative") << "HWK=-1" << false;
        QTest::newRow("HWK above quint16") << "HWK=65536" << false;
        QTest::newRow("EXE highest") << "EXE=65535" << true;
        QTest::newRow("BI beyond 64 bit") << "BI=99999999999999999999999" << false;
        QTest::newRow("BI with fraction") << "BI=1,5" << false;
        QTest::newRow("MIV integer") << "MIV=-20" << true;
        QTest::newRow("MIV float") << "MIV=2,5" << true;
        QTest::newRow("MAV float with dot") << "MAV=2.5" << true;
        QTest::newRow("MAV text") << "MAV=viel" << false;
        QTest::newRow("ALLV dot fall-back") << "ALLV=10.5" << true;
        QTest::newRow("ALLV text") << "ALLV=x" << false;
        QTest::newRow("ALLV infinite") << "ALLV=inf" << false;
        QTest::newRow("flag other value ignored") << "ONA=ja" << true;
    }

    void numberFields()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        const QStringList body = objectRecord(QStringLiteral("Obj"), { line });
        auto l = load(codedFile(body));
        if (ok) {
            QVERIFY(l->ok);
            QCOMPARE(l->prompter.texts(), QStringList());
            QCOMPARE(l->project->ObjList.count(), 1);
        } else {
            // Header, marker word and "#CS#" come first; the line is the fifth of the record.
            verifyFailed(*l, lineError(3 + body.indexOf(line) + 1, line));
        }
    }

    void floatValuesOfObjects()
    {
        auto l = load(
            codedFile(objectRecord(QStringLiteral("Obj"), { "MIV=2,5", "MAV=1e3", "ALLV=-0.25" })));
        QVERIFY(l->ok);
        const TPSObj *o = l->project->ObjList.at(0);
        QCOMPARE(o->minVal, 2.5);
        QCOMPARE(o->maxVal, 1000.0);
        QCOMPARE(o->AllVal, -0.25);
    }

    void failingLines_data()
    {
        QTest::addColumn<QStringList>("body");
        QTest::addColumn<int>("failLine"); // index in body
        const QString obj = QStringLiteral("@Object=A");
        QTest::newRow("non-numeric ON") << QStringList { obj, "OD=A", "ON=fünf", "@C" } << 2;
        QTest::newRow("unsigned MID negative")
            << QStringList { "@Module", "MName=M", "MID=-1" } << 2;
        QTest::newRow("module line before any module") << QStringList { "@Module", "MTyp=X" } << 1;
        QTest::newRow("device line before any channel")
            << QStringList { "@Module", "MName=M", "@Device", "DON=3" } << 3;
        QTest::newRow("channel of a previous module") << QStringList { "@Module", "MName=M",
            "@Device", "DNam=K", "@ModNext", "MName=N", "@Device", "DON=3" }
                                                      << 7;
        QTest::newRow("IDC far too big")
            << QStringList { "@Module", "MName=M", "@Device", "DNam=K", "IDC=2000000000" } << 4;
        QTest::newRow("IDC negative")
            << QStringList { "@Module", "MName=M", "@Device", "DNam=K", "IDC=-1" } << 4;
        QTest::newRow("address byte too big")
            << QStringList { "@Module", "MName=M", "@Device", "DNam=K", "DAdr2=256" } << 4;
        QTest::newRow("list panel without view") << QStringList { "@Init", "-Vals=1;2" } << 1;
        QTest::newRow("columns without list panel")
            << QStringList { "@Init", "View=V;1;1;1;1;;0", "-ColsW=1;" } << 2;
        QTest::newRow("Hist not a number") << QStringList { "@Init", "Hist=hoch" } << 1;
        QTest::newRow("permission code not a number") << QStringList { "@XTCB=alle" } << 0;
        QTest::newRow("object without name") << QStringList { "@Object=;UNU=1;", "OD=x" } << 0;
    }

    void failingLines()
    {
        QFETCH(QStringList, body);
        QFETCH(int, failLine);
        QStringList full = objectRecord(QStringLiteral("Vorher"));
        full += QStringLiteral("@Init");
        full += QStringLiteral("SM=Makro");
        full += body;
        auto l = load(codedFile(full));
        const int lineNo = 3 + int(full.size() - body.size()) + failLine + 1;
        verifyFailed(*l, lineError(lineNo, body[failLine]));
    }

    void failingLineWithoutNewProjectCallback()
    {
        Project p;
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        const QString path = writeFile(uncodedFile({ "@Object=A", "ON=x" }, "\n"));
        QVERIFY(!ReadProject(p, path));
        QCOMPARE(prompter.texts(), QStringList { lineError(4, "ON=x") });
        QCOMPARE(p.ObjList.count(), 0);
    }

    void duplicateObjectFailsItsNextLine()
    {
        const QStringList body { "@Object=Licht", "OD=eins", "@C", "@Object=LICHT", "OD=zwei",
            "@C" };
        auto l = load(codedFile(body));
        QVERIFY(!l->ok);
        QCOMPARE(l->prompter.texts(),
            QStringList(
                { "Es gibt schon ein Objekt mit diesem Namen: LICHT", lineError(8, "OD=zwei") }));
        QCOMPARE(l->project->ObjList.count(), 0);
        QCOMPARE(l->newProjectCalls, 1);
    }

    void duplicateObjectPlacementsAreSkipped()
    {
        // A refused record that goes straight to its placements loses only them.
        const QStringList body { "@Object=Licht", "OD=eins", "@C", "@Object=Licht", "@Plan",
            "Haus;Std;1;2;3;4", "@Visu", "Std;I;0;UF=1", "@C" };
        auto l = load(codedFile(body));
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(),
            QStringList { "Es gibt schon ein Objekt mit diesem Namen: Licht" });
        const TPSObj *o = l->project->ObjList.at(0);
        QCOMPARE(o->ObjDescr, QStringLiteral("eins"));
        QVERIFY(o->Plan.isEmpty());
        QVERIFY(o->VisuForm.isEmpty());
    }

    void repeatedModuleAndChannelNamesMerge()
    {
        const QStringList body { "@Module", "MName=M1", "MTyp=alt", "@Device", "DNam=K1", "DON=1",
            "DBez=alt", "@ModNext", "MName=M2", "MTyp=zwei", "@Device", "DNam=K2", "DON=2",
            "@ModNext", "MName=m1", "MSysT=7", "@Device", "DNam=K1", "DBez=neu", "@ModNext",
            "MName=M2", "@Device", "DNam=k1", "DLoc=Flur", "@ModNext", "@C" };
        auto l = load(codedFile(body));
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(),
            QStringList({
                "Das Modul m1 steht mehrfach in der Datei (Zeile 18); die Angaben wurden "
                "zusammengeführt.",
                "Das Gerät K1 steht mehrfach in der Datei (Zeile 21); die Angaben wurden "
                "zusammengeführt.",
                "Das Modul M2 steht mehrfach in der Datei (Zeile 24); die Angaben wurden "
                "zusammengeführt.",
                "Das Gerät k1 steht mehrfach in der Datei (Zeile 26); die Angaben wurden "
                "zusammengeführt.",
            }));
        for (const auto &m : l->prompter.messages())
            QCOMPARE(m.kind, Prompter::Kind::Warning);
        const Project &p = *l->project;
        QCOMPARE(p.ModulList.count(), 2);
        QCOMPARE(p.DevList.count(), 2);
        const TPSModul *m1 = p.ModulList.find(QStringLiteral("M1"));
        const TPSModul *m2 = p.ModulList.find(QStringLiteral("M2"));
        QCOMPARE(m1->ModTyp, QStringLiteral("alt"));
        QCOMPARE(m1->SysID, quint16(7));
        QCOMPARE(m2->ModTyp, QStringLiteral("zwei"));
        const TDevice *k1 = p.DevList.find(QStringLiteral("K1"));
        QCOMPARE(k1->DevBez, QStringLiteral("neu"));
        QCOMPARE(k1->Location, QStringLiteral("Flur"));
        QCOMPARE(k1->OrdNo, 1);
        // The channel stays with its first module and appears there once.
        QCOMPARE(k1->ModulP, m1);
        QCOMPARE(m1->DeviceList, QList<TDevice *> { const_cast<TDevice *>(k1) });
        QCOMPARE(m2->DeviceList.size(), 1);
    }

    void channelWithoutModuleStaysUnowned()
    {
        auto l = load(codedFile({ "@Device", "DNam=Lose", "DON=3", "@Object=O", "ON=3", "@C" }));
        QVERIFY(l->ok);
        const TDevice *d = l->project->DevList.find(QStringLiteral("Lose"));
        QVERIFY(d);
        QCOMPARE(d->ModulP, nullptr);
        QCOMPARE(d->ObjP, l->project->ObjList.at(0));
        QCOMPARE(l->project->ObjList.at(0)->DeviceP, d);
    }

    void viewDefaults_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qint32>>("geometry");
        QTest::addColumn<quint32>("color");
        QTest::newRow("name only")
            << "View=V" << QList<qint32> { 30, 30, 610, 450 } << quint32(0xFFFFFF);
        QTest::newRow("six fields")
            << "View=V;1;2;3;4;bild.bmp" << QList<qint32> { 1, 2, 3, 4 } << quint32(0xFFFFFF);
        QTest::newRow("bad numbers")
            << "View=V;x;2;;4,5;b;rot" << QList<qint32> { 30, 2, 610, 450 } << quint32(0xFFFFFF);
        QTest::newRow("colour beyond 32 bit")
            << "View=V;1;1;1;1;b;4294967296" << QList<qint32> { 1, 1, 1, 1 } << quint32(0xFFFFFF);
    }

    void viewDefaults()
    {
        QFETCH(QString, line);
        QFETCH(QList<qint32>, geometry);
        auto l = load(uncodedFile({ "@Init", line }));
        QVERIFY(l->ok);
        QCOMPARE(l->project->ViewList.count(), 1);
        const TViewInfo *v = l->project->ViewList.at(0);
        QCOMPARE((QList<qint32> { v->Top, v->Left, v->Width, v->Height }), geometry);
        QTEST(v->BKColor, "color");
    }

    void listPanelStopsAtFirstNonNumber()
    {
        auto l = load(uncodedFile({ "@Init", "View=V", "-Vals=5;6;700;x;9;9;9;9;9;9;Verdana" }));
        QVERIFY(l->ok);
        const TListViewInfo *panel = l->project->ViewList.at(0)->ListInfoViewP.get();
        QVERIFY(panel);
        QCOMPARE(panel->Top, 5);
        QCOMPARE(panel->Left, 6);
        QCOMPARE(panel->Width, 700);
        QCOMPARE(panel->ColCount, 2);
        QCOMPARE(panel->RowCount, 1);
        QCOMPARE(panel->BgColor, quint32(0xFFFFFF));
        QCOMPARE(panel->FontName, QStringLiteral("Arial"));
    }

    void repeatedViewTakesLaterPanelLines()
    {
        auto l = load(uncodedFile({ "@Init", "View=A;1", "View=B;2", "View=a;9",
            "-Vals=1;1;1;1;1;1;1;1;1;1;F", "-Obj=O;x;" }));
        QVERIFY(l->ok);
        const Project &p = *l->project;
        QCOMPARE(p.ViewList.count(), 2);
        QCOMPARE(p.ViewList.at(0)->Top, 1);
        QVERIFY(p.ViewList.at(0)->ListInfoViewP);
        QCOMPARE(p.ViewList.at(0)->ListInfoViewP->ObjectList, QStringList { "O;x;" });
        QVERIFY(!p.ViewList.at(1)->ListInfoViewP);
    }

    void visuFields_data()
    {
        QTest::addColumn<QChar>("art");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("noInput");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QString>("pictures");
        QTest::addColumn<qint16>("outForm");

        const QChar u = QLatin1Char('U');
        QTest::newRow("older TI key") << u << "S;I;TRUE;UF=2;IN=0;ST=true;TI=1:a~2:b~" << true
                                      << true << "1:a;2:b;" << qint16(2);
        QTest::newRow("writer's SI key")
            << u << "S;I;false;UF=1;ST=0;SI=x~" << false << false << "x;" << qint16(1);
        QTest::newRow("other boolean texts are false")
            << u << "S;I;1;UF=x;ST=ja" << false << false << "" << qint16(0);
        QTest::newRow("stretch only for I among art U")
            << u << "S;G;-1;UF=40000;ST=-1" << true << false << "" << qint16(0);
        QTest::newRow("stretch for D of any art")
            << QChar(QLatin1Char('B')) << "S;D;0;;ST=-1;UF=3" << false << true << "" << qint16(0);
        QTest::newRow("missing fields") << u << "S" << false << false << "" << qint16(0);
    }

    void visuFields()
    {
        QFETCH(QChar, art);
        QFETCH(QString, line);
        auto l = load(
            uncodedFile({ "@Object=O", QStringLiteral("OK=") + art, "@Visu", line, "", "@C" }));
        QVERIFY(l->ok);
        const TPSObj *o = l->project->ObjList.at(0);
        QCOMPARE(o->VisuForm.size(), 1); // the empty line adds nothing
        const TVisuForm &vf = o->VisuForm[0];
        QCOMPARE(vf.VisuName, QStringLiteral("S"));
        QTEST(vf.NoInput, "noInput");
        QTEST(vf.Stretch, "stretch");
        QTEST(vf.TypInfoB, "pictures");
        QTEST(vf.OutForm, "outForm");
    }

    void placementNumbersFallBackToZero()
    {
        auto l = load(uncodedFile({ "@Object=O", "@Plan", "Haus;Std;x;99999999999;-5", "@C" }));
        QVERIFY(l->ok);
        const TPlan &pl = l->project->ObjList.at(0)->Plan.at(0);
        QCOMPARE(pl.Left, 0);
        QCOMPARE(pl.Top, 0);
        QCOMPARE(pl.Width, -5);
        QCOMPARE(pl.Height, 0);
    }

    void longStatementReadBackWhole()
    {
        const QString text
            = QStringLiteral("x:=\"") + QString(1500, QLatin1Char('a')) + QStringLiteral("\"");
        auto l = load(
            codedFile(objectRecord(QStringLiteral("Obj"), { QStringLiteral("*P=") + text })));
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(), QStringList());
        QCOMPARE(l->project->ObjList.at(0)->AnwList, QStringList { QLatin1Char('-') + text });
    }

    void overlongLineFails_data()
    {
        QTest::addColumn<bool>("coded");
        QTest::addColumn<qsizetype>("valueSize");
        QTest::addColumn<bool>("fails");
        const qsizetype limit = kMaxProjectLineBytes - 3; // "*P=" plus the value
        QTest::newRow("coded at the limit") << true << limit << false;
        QTest::newRow("coded one byte over") << true << limit + 1 << true;
        QTest::newRow("coded 2 MiB") << true << qsizetype(2 * 1024 * 1024) << true;
        QTest::newRow("uncoded at the limit") << false << limit << false;
        QTest::newRow("uncoded 2 MiB") << false << qsizetype(2 * 1024 * 1024) << true;
    }

    void overlongLineFails()
    {
        QFETCH(bool, coded);
        QFETCH(qsizetype, valueSize);
        QFETCH(bool, fails);
        QString value(valueSize, QLatin1Char('b'));
        value[0] = QLatin1Char('X');
        const QString line = QStringLiteral("*P=") + value;
        const QStringList body
            = objectRecord(QStringLiteral("Obj"), { line, QStringLiteral("OD=danach") });
        auto l = load(coded ? codedFile(body) : uncodedFile(body));
        if (!fails) {
            QVERIFY(l->ok);
            QCOMPARE(l->project->ObjList.at(0)->AnwList.first().size(), valueSize + 1);
            QCOMPARE(l->project->ObjList.at(0)->ObjDescr, QStringLiteral("danach"));
            return;
        }
        const int lineNo = (coded ? 3 : 2) + 5;
        verifyFailed(*l, lineError(lineNo, line.left(200)));
    }

    void checksum_data()
    {
        QTest::addColumn<Cs>("cs");
        QTest::addColumn<bool>("announce");
        QTest::addColumn<bool>("warned");
        QTest::newRow("correct") << Cs::Correct << true << false;
        QTest::newRow("signed form") << Cs::Signed << true << false;
        QTest::newRow("mismatch") << Cs::Wrong << true << true;
        QTest::newRow("not a number") << Cs::Garbage << true << true;
        QTest::newRow("file cut before the sum") << Cs::Missing << true << true;
        QTest::newRow("not announced, wrong sum") << Cs::Wrong << false << false;
        QTest::newRow("not announced, no sum") << Cs::Missing << false << false;
    }

    void checksum()
    {
        QFETCH(Cs, cs);
        QFETCH(bool, announce);
        QFETCH(bool, warned);
        auto l = load(codedFile(objectRecord(QStringLiteral("Obj")), cs, announce));
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(), warned ? QStringList { checksumWarning() } : QStringList());
        if (warned)
            QCOMPARE(l->prompter.messages().first().kind, Prompter::Kind::Warning);
        // The data stay loaded either way.
        QCOMPARE(l->project->ObjList.count(), 1);
        QVERIFY(!l->project->isChanged());
    }

    void checksumAnnouncedOnlyEarly()
    {
        // "#CS#" on line 5 comes too late to announce a sum.
        QByteArray file = codedFile({ "x", "y", "#CS#", "@Object=A", "@C" }, Cs::Wrong, false);
        auto l = load(file);
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(), QStringList());
    }

    void uncodedFileHasNoChecksum()
    {
        auto l = load(uncodedFile({ "#CS#", "@Object=A", "OD=a", "@C", "@CS=1" }));
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(), QStringList());
        QCOMPARE(l->project->ObjList.at(0)->ObjDescr, QStringLiteral("a"));
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QStringList body = objectRecord(QStringLiteral("A"), { "OD=ende" });
        QTest::newRow("coded LF") << codedFile(body, Cs::Correct, true, "\n");
        QByteArray noFinal = codedFile(body);
        noFinal.chop(2);
        QTest::newRow("coded without final line end") << noFinal;
        QByteArray uncoded = uncodedFile(body, "\n");
        QTest::newRow("uncoded LF") << uncoded;
        uncoded.chop(1);
        QTest::newRow("uncoded without final line end") << uncoded;
    }

    void lineEnds()
    {
        QFETCH(QByteArray, content);
        auto l = load(content);
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(), QStringList());
        QCOMPARE(l->project->ObjList.at(0)->ObjDescr, QStringLiteral("ende"));
    }

    void wrongHeader_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("other version") << QByteArray("@VLM316 - abc\r\nx\r\n");
        QTest::newRow("truncated header") << QByteArray("@VLM31");
        QTest::newRow("only @") << QByteArray("@\r\n@\r\n");
    }

    void wrongHeader()
    {
        QFETCH(QByteArray, content);
        auto l = load(content);
        QVERIFY(!l->ok);
        QCOMPARE(l->prompter.texts(),
            QStringList { "Falsche Programmversion, Datei kann nicht geöffnet werden" });
        QVERIFY(l->project->FileName.isEmpty());
        QCOMPARE(l->newProjectCalls, 0);
    }

    void fileNames()
    {
        Project p;
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        QTemporaryDir projectDir;
        p.EinstData.SysLibDAT = projectDir.path();

        // Missing everywhere: the name tried last is shown; the model stays empty.
        QVERIFY(!ReadProject(p, QStringLiteral("Fehlt.SPG")));
        QCOMPARE(prompter.texts(),
            QStringList {
                QStringLiteral("Datei %1 nicht gefunden").arg(projectDir.filePath("Fehlt.SPG")) });
        QVERIFY(p.FileName.isEmpty());

        // Found in the project directory; the file name stays as given, blanks removed.
        prompter.clear();
        QFile f(projectDir.filePath(QStringLiteral("Haus.SPG")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(uncodedFile({ "@Object=A", "@C" }));
        f.close();
        QVERIFY(ReadProject(p, QStringLiteral("Haus.SPG  ")));
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(p.FileName, QStringLiteral("Haus.SPG"));
        QCOMPARE(p.ObjList.count(), 1);

        // An empty name does nothing.
        QVERIFY(!ReadProject(p, QStringLiteral("   ")));
        QCOMPARE(prompter.texts(), QStringList());

        // A folder is no project file.
        QVERIFY(!ReadProject(p, projectDir.path()));
        QCOMPARE(prompter.texts(),
            QStringList { QStringLiteral("Datei %1 nicht gefunden").arg(projectDir.path()) });
    }

    void openProjectFile()
    {
        Project p;
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        p.CreateObject(QStringLiteral("Alt"), true, false);
        QVERIFY(p.isChanged());
        const QString path = writeFile(codedFile(objectRecord(QStringLiteral("Neu"))));
        QVERIFY(OpenProjectFile(p, path));
        QCOMPARE(p.FileName, path);
        QCOMPARE(p.ObjList.count(), 1);
        QCOMPARE(p.ObjList.keyAt(0), QStringLiteral("Neu"));
        QVERIFY(!p.isChanged());

        // Cancelled dialog: nothing happens.
        QVERIFY(!OpenProjectFile(p, QString()));
        QCOMPARE(p.ObjList.count(), 1);
        QCOMPARE(prompter.texts(), QStringList());

        QCOMPARE(kProjectFileExtension, QStringLiteral("SPG"));
        QCOMPARE(OpenProjectFilters(),
            QStringList({ "Projekt (*.SPG)", "Sicherungskopien (*.SPB *SPC)",
                "automatische Sicherungen (*.SPA)" }));
        p.EinstData.SysLibDAT = QStringLiteral("/daten/spg");
        QCOMPARE(OpenProjectStartDir(p), QStringLiteral("/daten/spg"));
    }

    void hostileInput_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ok");

        QByteArray garbage;
        quint32 seed = 12345;
        for (int i = 0; i < 20000; ++i) {
            seed = seed * 1103515245u + 12345u;
            garbage.append(char(seed >> 24));
        }
        QTest::newRow("binary garbage") << (QByteArray(".\r\n") + garbage) << true;
        QTest::newRow("coded garbage") << (linecoding::makeHeader() + "\r\n" + garbage) << true;
        QTest::newRow("NUL bytes") << QByteArray(5000, '\0') << true;
        QTest::newRow("only @ lines")
            << QByteArray(".\r\n").append(QByteArray("@\r\n").repeated(5000)) << true;
        QTest::newRow("header only") << linecoding::makeHeader() << true;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("huge numbers")
            << uncodedFile({ "@Object=A", "ON=999999999999999999999999999999" }) << false;
        QTest::newRow("huge IData count")
            << uncodedFile({ "@Module", "MName=M", "@Device", "DNam=K", "IDC=65535", "IDD=1;2" })
            << true;
        QTest::newRow("huge list panel fields")
            << uncodedFile({ "@Init", "View=V;99999999999;1", "-Vals=99999999999999999999;2" })
            << true;
        QTest::newRow("markers without objects") << uncodedFile(
            { "@Plan", "a;b;1;2;3;4", "@Visu", "a;I;0", "@HDW", "ID1=5", "@ContObj", "@C" })
                                                 << true;
        QTest::newRow("security lines cut short")
            << uncodedFile({ "@XT", "@XTP", "@XTPA", "@XTCZ=1", "@XTPA=" }) << true;
        QTest::newRow("2 MiB line")
            << uncodedFile({ QString(2 * 1024 * 1024, QLatin1Char('@')) }) << false;
        QTest::newRow("2 MiB line without line end")
            << (QByteArray(".\r\nx\r\n") + QByteArray(2 * 1024 * 1024, 'A')) << false;
    }

    void hostileInput()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, ok);
        auto l = load(content);
        QCOMPARE(l->ok, ok);
        if (!ok) {
            QCOMPARE(l->prompter.texts().size(), 1);
            QVERIFY(l->prompter.texts().first().startsWith(
                QStringLiteral("Fehler beim Dateiladen in Zeile ")));
            QCOMPARE(l->project->ObjList.count(), 0);
        }
        QVERIFY(!l->project->isChanged());
    }
};

QTEST_GUILESS_MAIN(TestProjectReader)
#include "test_project_reader.moc"
