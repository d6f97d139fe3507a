/*
 * Tests WriteProject and the ProjectDocument save paths on the real file system. Many tests build
 * a Project in memory and write it in WriteMode Direct into a temporary folder. They decode the
 * file with testsupport::decodedLines and compare the body lines, header dropped, with expected
 * text, while verifyChecksum recomputes the trailing @CS= sum. Other tests cover Save rotation
 * into .SPB and .SPC, Compile writing only the work file Act_File.$$$, failures from file-size
 * limits, blocked paths and blocked renames, and the permissions of files holding passwords.
 * Messages go to a ScriptedPrompter so their exact texts can be compared.
 */
#include "core/files/ansi_codec.h"
#include "core/files/project_file_storage.h"
#include "core/files/project_writer.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

// The entry that an object with a time table gets in its written OSV= line; its sub-fields are
// separated by '&'.
const QString kTimeMarker = QStringLiteral("Zeittabelle&4&1&0&1&");

// Gives an empty array when the file cannot be opened, so a missing file never matches non-empty
// expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure QVERIFY returns only from this helper, not from the calling test; the file is closed
// when f goes out of scope.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

/// Decoded lines without the header; the header is checked on its own.
QStringList bodyOf(const QString &path)
{
    // Index 0 is the header; an empty list is returned as it is.
    QStringList lines = testsupport::decodedLines(path);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

// Keeps the lines in file order, so the comparisons also check the order in which records were
// written.
QStringList linesStartingWith(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &l : lines)
        if (l.startsWith(prefix))
            out.append(l);
    return out;
}

/// Compares line by line so that a failure names the first differing line. The "VER="
/// line carries today's date and is matched by pattern; "@CS=" is checked elsewhere.
void compareBody(const QStringList &actual, const QStringList &expected)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression ver(
        QStringLiteral("^VER=4;;\\d\\d\\.\\d\\d\\.\\d\\d / \\d\\d:\\d\\d:\\d\\d;120419$"));
    // Only the common prefix is compared line by line; a missing or extra tail is then caught by
    // the size comparison at the end.
    const qsizetype n = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < n; ++i) {
        // "<VER>" and "<CS>" are placeholders in the expected lists for lines whose exact text
        // varies from run to run or file to file.
        if (expected[i] == QLatin1String("<VER>")) {
            QVERIFY2(ver.match(actual[i]).hasMatch(), qPrintable(actual[i]));
            continue;
        }
        if (expected[i] == QLatin1String("<CS>")) {
            QVERIFY2(actual[i].startsWith(QLatin1String("@CS=")), qPrintable(actual[i]));
            continue;
        }
        if (actual[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("line %1: got \"%2\", expected \"%3\"")
                                 .arg(i + 2)
                                 .arg(actual[i], expected[i])));
    }
    QCOMPARE(actual.size(), expected.size());
}

/// The "@CS=" value must equal the sum of the plain bytes of every line between header
/// and checksum line.
void verifyChecksum(const QString &path)
{
    const QStringList lines = testsupport::decodedLines(path);
    // Needs the header, the checksum line and at least two lines between them.
    QVERIFY(lines.size() >= 4);
    quint32 sum = 0;
    // Skips index 0, the header, and the last line, the checksum itself. Bytes are summed after
    // ansi::encode, so a character such as 'ä' counts by its encoded bytes and not by its UTF-16
    // unit. The cast keeps bytes above 127 positive, and the quint32 sum wraps on overflow.
    for (qsizetype i = 1; i < lines.size() - 1; ++i)
        for (char c : ansi::encode(lines[i]))
            sum += static_cast<unsigned char>(c);
    QCOMPARE(lines.last(), QStringLiteral("@CS=") + QString::number(sum));
}

/// Hands rec to list under the name it carries.
template <typename T> T *adopt(KeyedList<T> &list, std::unique_ptr<T> &rec, QString T::*name)
{
    // The key is read before the pointer is moved: argument evaluation order is unspecified, so
    // reading it inside the append call could touch an already moved-from pointer.
    const QString key = (*rec).*name;
    return list.append(key, std::move(rec));
}

TPSObj *addObject(Project &p, const QString &name, QChar art, qint32 ordNo)
{
    // Sets the art and order number that later show up as the OK= and ON= lines.
    TPSObj *o = p.CreateObject(name, false, false);
    o->ObjArt = art;
    o->OrdNo = ordNo;
    return o;
}

// Licht has two states and Rollo three; the *V= tests expect Licht variables to get 0 and Rollo
// variables 1 as their first code.
void addTypeDefs(Project &p)
{
    p.TypDefList.append(QStringLiteral("Licht"),
        std::make_unique<TStrObj>(TStrObj { QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1"), 1 }));
    p.TypDefList.append(QStringLiteral("Rollo"),
        std::make_unique<TStrObj>(
            TStrObj { QStringLiteral("Rollo;1Z:auf;1V:0;2Z:zu;2V:1;3Z:halb;3V:2;"), 1 }));
}

/// A small project that touches every section of the file.
void buildSmallProject(Project &p)
{
    // Every field set here maps to a line of kSmallProjectBody; fields left at their defaults show
    // which lines are omitted or written with default values.
    TEinstData &e = p.EinstData;
    e.LocalHost = false;
    // With LocalHost false both addresses and the port are written in HDWIP=; the minimal project
    // writes localhost with an empty second address instead.
    e.IPCentr = QStringLiteral("192.168.0.10");
    e.IPExecE = QStringLiteral("192.168.0.20");
    e.PortExecE = 2110;
    e.SaveExeFile = true;
    p.AppUserPassword = QStringLiteral("app1");
    p.HeatProfiles = QStringLiteral("HP1;20;");
    e.ProjectPassword = QStringLiteral("geheim");
    e.ProjectPasswordFlag = true;

    // Written twice: as GROUPS=Erdgeschoss|Licht| under @Config and as one Group= line each under
    // @ObjGroups.
    p.GroupList = { QStringLiteral("Erdgeschoss"), QStringLiteral("Licht") };

    // The two interfaces become HIF= lines numbered 0 and 1 in list order, counted beforehand by
    // HIC=2.
    auto fhz1 = std::make_unique<THdwInterface>();
    fhz1->Name = QStringLiteral("FHZ1");
    fhz1->IType = 2000;
    fhz1->SysID = 2000;
    fhz1->HdwAddr = QStringLiteral("COM3");
    adopt(p.FHZInterfList, fhz1, &THdwInterface::Name);
    auto fhz2 = std::make_unique<THdwInterface>();
    fhz2->Name = QStringLiteral("FHZ2");
    fhz2->IType = 2001;
    fhz2->SysID = 2001;
    fhz2->HdwAddr = QStringLiteral("COM4");
    adopt(p.FHZInterfList, fhz2, &THdwInterface::Name);

    p.UserList.append(QStringLiteral("Anna"),
        std::make_unique<TUserData>(
            TUserData { QStringLiteral("pw"), QStringLiteral("EG1&OG0&") }));

    // EG has every view field and a list view set. OG has none and is written as 30;30;610;450
    // with an empty bitmap name.
    auto eg = std::make_unique<TViewInfo>();
    eg->Name = QStringLiteral("EG");
    eg->Top = 10;
    eg->Left = 20;
    eg->Width = 800;
    eg->Height = 600;
    eg->BitmapNam = QStringLiteral("eg.bmp");
    eg->ListInfoViewP = std::make_unique<TListViewInfo>();
    eg->ListInfoViewP->ColsWidth = QStringLiteral("120;80;");
    eg->ListInfoViewP->Headlines = QStringLiteral("Name;Wert;");
    eg->ListInfoViewP->ObjectList = { QStringLiteral("O;Lampe;1"), QStringLiteral("G;Licht;2") };
    adopt(p.ViewList, eg, &TViewInfo::Name);
    auto og = std::make_unique<TViewInfo>();
    og->Name = QStringLiteral("OG");
    adopt(p.ViewList, og, &TViewInfo::Name);

    p.ProjectData.SabotageMacro = QStringLiteral("Alarm");
    p.ProjectData.HistoryLevel = 2;
    p.ProjectData.SysLog = true;

    addTypeDefs(p);

    // Index 2 stays empty and is written as @XTPC= with @XTCC=0. The 12-character Passw[3] is
    // written as its first 10 characters, and Code[3] keeps -1.
    p.Security.Passw[0] = QStringLiteral("master");
    p.Security.Passw[1] = QStringLiteral("b");
    p.Security.Passw[3] = QStringLiteral("0123456789AB");
    p.Security.Code[0] = 255;
    p.Security.Code[1] = 1;
    p.Security.Code[3] = -1;

    // Objects.
    TPSObj *lampe = addObject(p, QStringLiteral("Lampe"), QLatin1Char('U'), 1);
    // Lampe is bound to channel 1 of module M1 further down, so its record is written inside the
    // @SMDO block right after MDONAM=M1, before the other objects.
    lampe->ObjDescr = QStringLiteral("Lampe Flur");
    lampe->ObjTyp = QStringLiteral("Licht");
    lampe->TypInfo = QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
    lampe->TypInfoB = QStringLiteral("1B:RUP_BulbSa;2B:RUP_BulbSe;");
    lampe->StartVal = QStringLiteral("an");
    lampe->ValCode = 2;
    lampe->HdwTyp = 1;
    lampe->HdwKind = 1;
    lampe->DoBeep = true;
    // The leading '-' of each statement is dropped: "-Lampe:=an" becomes *P=Lampe:=an and a lone
    // "-" becomes an empty *P=.
    lampe->AnwList = { QStringLiteral("-Lampe:=an"), QStringLiteral("-") };
    lampe->Groups = { QStringLiteral("Licht") };
    // Compiles to *T=1;32;23400;600: an is the second state of the type (1), Montag is day code
    // 32, 06:30 is 23400 seconds and 00:10 is 600.
    lampe->timeTable().append(QStringLiteral("an;Montag;06:30;00:10"));
    lampe->Plan.append(TPlan { QStringLiteral("EG"), QStringLiteral("Haupt"), 10, 20, 64, 64 });
    // A plan with no view name is not written; only the EG plan appears under @Plan.
    lampe->Plan.append(TPlan { QString(), QStringLiteral("Haupt"), 1, 2, 3, 4 });
    TVisuForm picture;
    picture.VisuName = QStringLiteral("Haupt");
    picture.VisuType = QLatin1Char('I');
    picture.OutForm = 1;
    picture.ScreenInputKind = 2;
    picture.Stretch = true;
    // In the @Visu line the ';' of TypInfoB becomes '~' (SI=1B:a~2B:b), and true flags such as
    // Stretch are written as -1.
    picture.TypInfoB = QStringLiteral("1B:a;2B:b");
    lampe->VisuForm.append(picture);
    TVisuForm bar;
    bar.VisuName = QStringLiteral("Zweit");
    bar.VisuType = QLatin1Char('G');
    bar.NoInput = true;
    bar.GgeDir = 1;
    bar.BarColorHigh = 255;
    bar.BarColorSwitchVal = 50;
    bar.NoValue = true;
    bar.Panel.Border = true;
    bar.Panel.Color = 3;
    bar.Panel.BevelInnerIdx = 1;
    bar.Panel.BevelOuterIdx = 2;
    bar.Panel.BevelWidth = 1;
    bar.Panel.BorderWidth = 2;
    bar.BarColor = 65280;
    bar.FontVal.Name = QStringLiteral("Tahoma");
    bar.FontVal.Size = 12;
    lampe->VisuForm.append(bar);
    // A visual form without a name is left out of @Visu.
    TVisuForm unnamed;
    unnamed.VisuType = QLatin1Char('I');
    lampe->VisuForm.append(unnamed);

    TPSObj *temp = addObject(p, QStringLiteral("Temp"), QLatin1Char('N'), 2);
    // The CR LF is written as two blanks (OD=Innen  @Object=Evil), so the description cannot start
    // a record line of its own.
    temp->ObjDescr = QStringLiteral("Innen\r\n@Object=Evil");
    temp->ObjTyp = QStringLiteral("Zahl");
    // "12,50" has two characters after the comma, so OF=2 is written although Format is never set.
    temp->StartVal = QStringLiteral("12,50");
    temp->minVal = -20;
    temp->AllVal = 0.5;
    temp->ValCode = 151;
    // MainP is written by the target's name as OMO=Lampe. Text below has only MainObjStr and gets
    // OMO=Fehlt.
    temp->MainP = lampe;
    temp->History = true;
    temp->StatusCheck = true;
    temp->VarList = { QStringLiteral("Zaehler;Zahl;5;") };
    temp->Groups = { QStringLiteral("Licht"), QStringLiteral("Erdgeschoss") };
    temp->Note = { QStringLiteral("Notiz 1") };
    TVisuForm digits;
    digits.VisuName = QStringLiteral("Haupt");
    digits.VisuType = QLatin1Char('D');
    digits.OutKindNumIdx = 1;
    digits.OutValIdx = 2;
    digits.FontHead = TFontInfo { QStringLiteral("Arial"), 10, 255, 1 };
    temp->VisuForm.append(digits);

    TPSObj *text = addObject(p, QStringLiteral("Text"), QLatin1Char('S'), 3);
    // A tab is kept as it is, unlike CR and LF.
    text->ObjDescr = QStringLiteral("Text\tmit Tab");
    text->ObjTyp = QStringLiteral("Zeichen");
    text->StartVal = QStringLiteral("Hallo");
    // Used false adds ;UNU=1; to the @Object line itself rather than a line of its own.
    text->Used = false;
    text->MainObjStr = QStringLiteral("Fehlt");
    text->ExecTime = 32;
    text->InternObj = 130;
    text->EditChanged = true;
    text->Unvisible = true;
    text->AnwList = { QStringLiteral("-Text:=\"a;b\"") };
    TVisuForm panel;
    panel.VisuName = QStringLiteral("Haupt");
    panel.VisuType = QLatin1Char('P');
    panel.NoInput = true;
    panel.PanelChars = 20;
    panel.PanelRows = 2;
    text->VisuForm.append(panel);

    TPSObj *szene = addObject(p, QStringLiteral("Szene"), QLatin1Char('M'), 4);
    szene->ObjTyp = QStringLiteral("Makro");
    szene->AnwList = { QStringLiteral("-wenn Lampe=an dann"), QStringLiteral("-  Text:=1") };
    // X is of the user type Licht with state an, written *V=X;Licht;an;0;1. Farbe is no known type
    // and gets no codes.
    szene->VarList = { QStringLiteral("X;Licht;an;"), QStringLiteral("F;Farbe;rot;") };

    TPSObj *leer = addObject(p, QStringLiteral("Leer"), QChar(0), 5);
    // Blank or empty statements produce no *P= lines at all.
    leer->AnwList = { QStringLiteral(" "), QString() };

    TPSObj *ventil = addObject(p, QStringLiteral("Ventil"), QLatin1Char('N'), 6);
    ventil->ObjTyp = QStringLiteral("Zahl");
    ventil->StartVal = QStringLiteral("21,5");
    // With DevCode 10010 the OSV= line loses C&3, yet every entry still gets its own *S= line.
    // StartVal 21,5 is written as SV=0.0 while OF=1 still follows from it.
    ventil->DevCode = 10010;
    ventil->SysVars = QStringLiteral("VentilPosition&1;B&2;C&3;D&4;E&5");

    // Written as PSIMSW=Lampe by the object's name.
    p.AnwSimSwitch = lampe;

    // One module: channel 1 carries the lamp, channel 2 is bound to nothing.
    auto mod = std::make_unique<TPSModul>();
    // CntDev and the device list both hold two channels, but only the first has an object, so
    // writing reports that M1_K2 has no object.
    mod->Name = QStringLiteral("M1");
    mod->ModTyp = QStringLiteral("FS20 ST");
    mod->ResName = QStringLiteral("R1");
    mod->CntDev = 2;
    mod->ModID = 2001;
    mod->ModIDStr = QStringLiteral("2001");
    mod->SysID = 2000;
    mod->HdwInterf = QStringLiteral("FHZ1");
    mod->AdrS = QStringLiteral("1234");
    mod->SerNo = QStringLiteral("S1");
    TPSModul *m1 = adopt(p.ModulList, mod, &TPSModul::Name);

    auto k1 = std::make_unique<TDevice>();
    k1->HdwTyp = 1;
    k1->AdrTyp = 2;
    k1->FormatMsg = 3;
    k1->FormatData = 4;
    k1->DevNam = QStringLiteral("M1_K1");
    k1->DevBez = QStringLiteral("Kanal 1");
    k1->Location = QStringLiteral("Flur");
    // ab appears as EI=AB in the @HDW block and unchanged as DZInfo=ab under @Device.
    k1->ZInfo = QStringLiteral("ab");
    k1->ValueType = QStringLiteral("Schalter");
    k1->OrdNo = 1;
    k1->SysID = 2000;
    k1->DevID = 77;
    k1->DevCode = 5;
    // IData {1, 2} gives IC=2, ID1=1, ID2=2 under @HDW and IDC=2, IDD=1;2; under @Device.
    k1->IData = { 1, 2 };
    k1->HdwInterf = QStringLiteral("FHZ1");
    k1->AdrS = QStringLiteral("123401");
    // Only non-zero address bytes are written, in decimal with a 1-based index: Adr[0]=0x12 as
    // DAdr1=18 and Adr[3]=0x34 as DAdr4=52.
    k1->Adr.Adr[0] = 0x12;
    k1->Adr.Adr[3] = 0x34;
    k1->HdwPoss = QStringLiteral("SW");
    k1->HdwDetail = QLatin1Char('A');
    k1->ModulP = m1;
    k1->ObjP = lampe;
    TDevice *dev1 = adopt(p.DevList, k1, &TDevice::DevNam);
    lampe->DeviceP = dev1;
    auto k2 = std::make_unique<TDevice>();
    k2->DevNam = QStringLiteral("M1_K2");
    k2->ModulP = m1;
    TDevice *dev2 = adopt(p.DevList, k2, &TDevice::DevNam);
    m1->DeviceList = { dev1, dev2 };

    p.PicDefList.append(QStringLiteral("BildA"),
        std::make_unique<TStrObj>(TStrObj { QStringLiteral("R;BildA;x"), 0 }));
    // Each row goes out as an AS= line and, compiled, under @PS; the row for the missing object
    // Fehlt gets no compiled row. Täglich 18:00 to 22:00 with 00:30 compiles to
    // 127;64800;79200;Lampe;1;1800;-1. An empty end time or empty last field becomes -1, while
    // 09:00 becomes 32400.
    p.AnwSimList = { QStringLiteral("Täglich;18:00;22:00;Lampe;an;00:30;"),
        QStringLiteral("Montag;08:00;;Fehlt;1;00:05;"),
        QStringLiteral("Montag;08:00;;Temp;21;00:05;09:00") };
    // Compiled under @MAT: Montag-Freitag is 62 and Sonntag 64. Sonnenaufgang becomes 90001, and
    // 07:15 becomes 26100 seconds.
    p.MakroTimeList = { QStringLiteral("Montag-Freitag;Sonnenaufgang;Szene"),
        QStringLiteral("Sonntag;07:15;Szene") };
    p.DebugList = { QStringLiteral("Lampe") };

    // SunriseEarliest 06:00:00 is written as RF=21600 and SunsetLatest 21:30:00 as SS=77400; the
    // empty SunsetEarliest gets no line.
    p.SunData.SunriseCorr = 5;
    p.SunData.SunriseEarliest = QStringLiteral("06:00:00");
    p.SunData.SunsetEarliest = QString();
    p.SunData.SunsetLatest = QStringLiteral("21:30:00");

    p.MailData.SmtpServer = QStringLiteral("smtp.x.de");
    p.MailData.User = QStringLiteral("u");
    p.MailData.SmtpPort = 587;
    p.MailData.SmtpAuth = false;
    p.MailData.SmtpAccount = QStringLiteral("acc");
    // No line for this blank SmtpPassword appears between USS= and MA= in the expected body.
    p.MailData.SmtpPassword = QStringLiteral(" ");
    p.MailData.OwnAddress = QStringLiteral("me@x.de");
}

// Expected body of buildSmallProject written in Direct mode, header dropped. The order of sections
// and of lines within them is part of what is checked, and Lampe's record sits inside the module
// block ahead of the other objects.
const QStringList kSmallProjectBody = {
    QStringLiteral("DomoviaNX"),
    QStringLiteral("#CS#"),
    QStringLiteral("@Config"),
    QStringLiteral("<VER>"),
    QStringLiteral("HDWIP=192.168.0.10;192.168.0.20;2110"),
    QStringLiteral("SAVEVAL=1"),
    QStringLiteral("APPUP1=app1"),
    QStringLiteral("GROUPS=Erdgeschoss|Licht|"),
    QStringLiteral("HEATPR=HP1;20;"),
    QStringLiteral("HIC=2"),
    QStringLiteral("NOHOMEMATIC"),
    QStringLiteral("HIF=0;FHZ1;2000;;0;2000;COM3"),
    QStringLiteral("HIF=1;FHZ2;2001;;0;2001;COM4"),
    QStringLiteral("FHZ1XCOM=COM4"),
    QStringLiteral("FHZ2000CNT=1"),
    QStringLiteral("User=Anna;pw;EG1&OG0&"),
    QStringLiteral("@Init"),
    QStringLiteral("View=EG;10;20;800;600;eg.bmp;16777215"),
    QStringLiteral("-Vals=0;0;530;2;1;22;10;0;0;16777215;Arial"),
    QStringLiteral("-ColsW=120;80;"),
    QStringLiteral("-Head=Name;Wert;"),
    QStringLiteral("-ObjCnt=3"),
    QStringLiteral("-Obj=O;Lampe;1"),
    QStringLiteral("-Obj=G;Licht;2"),
    QStringLiteral("View=OG;30;30;610;450;;16777215"),
    QStringLiteral("SM=Alarm"),
    QStringLiteral("PRPA=geheim"),
    QStringLiteral("PRPASN=1"),
    QStringLiteral("Hist=2"),
    QStringLiteral("SysLog=1"),
    QStringLiteral("PSIMSW=Lampe"),
    QStringLiteral("@TYPEDEF"),
    QStringLiteral("Licht;1Z:aus;2Z:an;MAX=2"),
    QStringLiteral("Rollo;1Z:auf;2Z:zu;3Z:halb;MAX=3"),
    QStringLiteral("@XTPA=master"),
    QStringLiteral("@XTCA=255"),
    QStringLiteral("@XTPB=b"),
    QStringLiteral("@XTCB=1"),
    QStringLiteral("@XTPC="),
    QStringLiteral("@XTCC=0"),
    QStringLiteral("@XTPD=0123456789"),
    QStringLiteral("@XTCD=-1"),
    QStringLiteral("@SMDO=2"),
    QStringLiteral("MDONAM=M1"),
    // Lampe, bound to channel 1.
    QStringLiteral("@Object=Lampe"),
    QStringLiteral("OD=Lampe Flur"),
    QStringLiteral("OK=U"),
    QStringLiteral("OF=0"),
    QStringLiteral("OTI=Licht;1Z:aus;1V:B0;2Z:an;2V:B1"),
    QStringLiteral("OSI=1B:RUP_BulbSa;2B:RUP_BulbSe;"),
    QStringLiteral("OT=Licht"),
    QStringLiteral("SV=1"),
    QStringLiteral("SVS=an"),
    QStringLiteral("EXE=32768"),
    QStringLiteral("OEdtPg=0"),
    QStringLiteral("ON=1"),
    QStringLiteral("OUI=0"),
    QStringLiteral("HWC=0"),
    QStringLiteral("OSV=Zeittabelle&4&1&0&1&"),
    QStringLiteral("OVC=2"),
    QStringLiteral("BEE=1"),
    QStringLiteral("ALLV=0"),
    QStringLiteral("BI=0"),
    QStringLiteral("MAV=2"),
    QStringLiteral("HWT=1"),
    QStringLiteral("HWK=1"),
    QStringLiteral("ETI=0"),
    QStringLiteral("#CREATE"),
    QStringLiteral("*P=Lampe:=an"),
    QStringLiteral("*P="),
    QStringLiteral("*S=Zeittabelle;4;1;0;1;"),
    QStringLiteral("&GR=1"),
    QStringLiteral("*G=Licht"),
    QStringLiteral("*TT=an;Montag;06:30;00:10"),
    QStringLiteral("*T=1;32;23400;600"),
    QStringLiteral("@Plan"),
    QStringLiteral("EG;Haupt;10;20;64;64"),
    QStringLiteral("@Visu"),
    QStringLiteral("Haupt;I;0;UF=1;IN=2;ST=-1;SI=1B:a~2B:b"),
    QStringLiteral("Zweit;G;-1;UF=0;IN=0;GD=1;CH=255;SV=50;NV=-1;NH=0;OS=-1;PC=3;BI=1;BO=2;BW=1;"
                   "OW=2;CL=65280;VN=Tahoma;VS=12;VC=0;VY=0"),
    QStringLiteral("@HDW"),
    QStringLiteral("II=0"),
    QStringLiteral("AD=123401"),
    QStringLiteral("IPP=0"),
    QStringLiteral("AT=2"),
    QStringLiteral("HD=4"),
    QStringLiteral("ND=2"),
    QStringLiteral("VK=Schalter"),
    QStringLiteral("SY=2000"),
    QStringLiteral("BT=0"),
    QStringLiteral("DI=77"),
    QStringLiteral("EI=AB"),
    QStringLiteral("IC=2"),
    QStringLiteral("ID1=1"),
    QStringLiteral("ID2=2"),
    QStringLiteral("@C"),
    QStringLiteral("@EMDO"),
    // Temp: a number object; its description tried to smuggle in a record.
    QStringLiteral("@Object=Temp"),
    QStringLiteral("OD=Innen  @Object=Evil"),
    QStringLiteral("OK=N"),
    QStringLiteral("OF=2"),
    QStringLiteral("OT=Zahl"),
    QStringLiteral("SV=12,50"),
    QStringLiteral("SVS=12,50"),
    QStringLiteral("EXE=32768"),
    QStringLiteral("OEdtPg=0"),
    QStringLiteral("ON=2"),
    QStringLiteral("OUI=0"),
    QStringLiteral("HWC=0"),
    QStringLiteral("OVC=151"),
    QStringLiteral("OMO=Lampe"),
    QStringLiteral("STQ=1"),
    QStringLiteral("HIS=1"),
    QStringLiteral("ALLV=0,5"),
    QStringLiteral("BI=0"),
    QStringLiteral("MIV=-20"),
    QStringLiteral("HWK=0"),
    QStringLiteral("ETI=0"),
    QStringLiteral("#CREATE"),
    QStringLiteral("*V=Zaehler;Zahl;5;-1"),
    QStringLiteral("&GR=2"),
    QStringLiteral("*G=Licht"),
    QStringLiteral("*G=Erdgeschoss"),
    QStringLiteral("*Note=Notiz 1"),
    QStringLiteral("@Visu"),
    QStringLiteral("Haupt;D;0;;NF=1;VF=2;NV=0;NH=0;OS=0;PC=0;BI=0;BO=0;BW=0;OW=0;CL=0;ST=0;"
                   "HN=Arial;HS=10;HC=255;HY=1"),
    QStringLiteral("@C"),
    // Text: not used, unresolved main object, a tab in its description.
    QStringLiteral("@Object=Text;UNU=1;"),
    QStringLiteral("OD=Text\tmit Tab"),
    QStringLiteral("OK=S"),
    QStringLiteral("OF=0"),
    QStringLiteral("OT=Zeichen"),
    QStringLiteral("SV=Hallo"),
    QStringLiteral("SVS=Hallo"),
    QStringLiteral("EXE=32768"),
    QStringLiteral("OEdtPg=0"),
    QStringLiteral("INO=130"),
    QStringLiteral("ON=3"),
    QStringLiteral("OUI=0"),
    QStringLiteral("HWC=0"),
    QStringLiteral("OMO=Fehlt"),
    QStringLiteral("VIS=0"),
    QStringLiteral("EDC=1"),
    QStringLiteral("ALLV=0"),
    QStringLiteral("BI=0"),
    QStringLiteral("HWK=0"),
    QStringLiteral("ETI=32"),
    QStringLiteral("#CREATE"),
    QStringLiteral("*P=Text:=\"a;b\""),
    QStringLiteral("@Visu"),
    QStringLiteral("Haupt;P;-1;;CC=20;RC=2;NH=0;OS=0;PC=0;BI=0;BO=0;BW=0;OW=0;CL=0"),
    QStringLiteral("@C"),
    // Szene: a macro with variables of a user type and of no known type.
    QStringLiteral("@Object=Szene"),
    QStringLiteral("OD=Szene"),
    QStringLiteral("OK=M"),
    QStringLiteral("OF=0"),
    QStringLiteral("OT=Makro"),
    QStringLiteral("EXE=32768"),
    QStringLiteral("OEdtPg=0"),
    QStringLiteral("ON=4"),
    QStringLiteral("OUI=0"),
    QStringLiteral("HWC=0"),
    QStringLiteral("ALLV=0"),
    QStringLiteral("BI=0"),
    QStringLiteral("HWK=0"),
    QStringLiteral("ETI=0"),
    QStringLiteral("#CREATE"),
    QStringLiteral("*P=wenn Lampe=an dann"),
    QStringLiteral("*P=  Text:=1"),
    QStringLiteral("*V=X;Licht;an;0;1"),
    QStringLiteral("*V=F;Farbe;rot;"),
    QStringLiteral("@C"),
    // Leer: art not set, only blank statement lines.
    QStringLiteral("@Object=Leer"),
    QStringLiteral("OD=Leer"),
    QStringLiteral("OK= "),
    QStringLiteral("OF=0"),
    QStringLiteral("OT="),
    QStringLiteral("EXE=32768"),
    QStringLiteral("OEdtPg=0"),
    QStringLiteral("ON=5"),
    QStringLiteral("OUI=0"),
    QStringLiteral("HWC=0"),
    QStringLiteral("ALLV=0"),
    QStringLiteral("BI=0"),
    QStringLiteral("HWK=0"),
    QStringLiteral("ETI=0"),
    QStringLiteral("#CREATE"),
    QStringLiteral("@C"),
    // Ventil: heating valve.
    QStringLiteral("@Object=Ventil"),
    QStringLiteral("OD=Ventil"),
    QStringLiteral("OK=N"),
    QStringLiteral("OF=1"),
    QStringLiteral("OT=Zahl"),
    QStringLiteral("SV=0.0"),
    QStringLiteral("SVS=0.0"),
    QStringLiteral("EXE=32768"),
    QStringLiteral("OEdtPg=0"),
    QStringLiteral("ON=6"),
    QStringLiteral("OUI=0"),
    QStringLiteral("HWC=0"),
    QStringLiteral("OSV=VentilPosition&1;B&2;D&4;E&5"),
    QStringLiteral("ODC=10010"),
    QStringLiteral("ALLV=0"),
    QStringLiteral("BI=0"),
    QStringLiteral("HWK=0"),
    QStringLiteral("ETI=0"),
    QStringLiteral("#CREATE"),
    QStringLiteral("*S=VentilPosition;1"),
    QStringLiteral("*S=B;2"),
    QStringLiteral("*S=C;3"),
    QStringLiteral("*S=D;4"),
    QStringLiteral("*S=E;5"),
    QStringLiteral("@C"),
    QStringLiteral("@Module"),
    QStringLiteral("MName=M1"),
    QStringLiteral("MTyp=FS20 ST"),
    QStringLiteral("MResNam=R1"),
    QStringLiteral("MCntDev=2"),
    QStringLiteral("MID=2001"),
    QStringLiteral("MIDSTR=2001"),
    QStringLiteral("MMod=0"),
    QStringLiteral("MSysT=2000"),
    QStringLiteral("MHdwI=FHZ1"),
    QStringLiteral("MAdrS=1234"),
    QStringLiteral("MIPPort=0"),
    QStringLiteral("ZInfo=0"),
    QStringLiteral("SerNo=S1"),
    QStringLiteral("@Device"),
    QStringLiteral("DNam=M1_K1"),
    QStringLiteral("DAR=1"),
    QStringLiteral("DON=1"),
    QStringLiteral("DForm=3"),
    QStringLiteral("DFormD=4"),
    QStringLiteral("DValType=Schalter"),
    QStringLiteral("DID=77"),
    QStringLiteral("DCode=5"),
    QStringLiteral("DBez=Kanal 1"),
    QStringLiteral("DLoc=Flur"),
    QStringLiteral("DZInfo=ab"),
    QStringLiteral("IDC=2"),
    QStringLiteral("IDD=1;2;"),
    QStringLiteral("DONam=M1_K1"),
    QStringLiteral("DVTyp=Schalter"),
    QStringLiteral("DSY=2000"),
    QStringLiteral("BTY=0"),
    QStringLiteral("DAT=2"),
    QStringLiteral("DAA=0"),
    QStringLiteral("DLT=0"),
    QStringLiteral("DAdr1=18"),
    QStringLiteral("DAdr4=52"),
    QStringLiteral("DHI=FHZ1"),
    QStringLiteral("DAS=123401"),
    QStringLiteral("DIPP=0"),
    QStringLiteral("POSS=SW"),
    QStringLiteral("DET=A"),
    QStringLiteral("@ModNext"),
    QStringLiteral("@C"),
    QStringLiteral("@UsrBMPDefs"),
    QStringLiteral(" PicDef=R;BildA;x"),
    QStringLiteral("@AnwSimStr"),
    QStringLiteral("AS=Täglich;18:00;22:00;Lampe;an;00:30;"),
    QStringLiteral("AS=Montag;08:00;;Fehlt;1;00:05;"),
    QStringLiteral("AS=Montag;08:00;;Temp;21;00:05;09:00"),
    QStringLiteral("@PS"),
    QStringLiteral("127;64800;79200;Lampe;1;1800;-1"),
    QStringLiteral("32;28800;-1;Temp;21;300;32400"),
    QStringLiteral("@/PS"),
    QStringLiteral("@MakroTimeTable"),
    QStringLiteral("MT=Montag-Freitag;Sonnenaufgang;Szene"),
    QStringLiteral("MT=Sonntag;07:15;Szene"),
    QStringLiteral("@MAT"),
    QStringLiteral("62;90001;Szene"),
    QStringLiteral("64;26100;Szene"),
    QStringLiteral("@/MAT"),
    QStringLiteral("@Debug"),
    QStringLiteral(" Debug=Lampe"),
    QStringLiteral("@ObjGroups"),
    QStringLiteral("Group=Erdgeschoss"),
    QStringLiteral("Group=Licht"),
    QStringLiteral("@SUN"),
    QStringLiteral("LE=10,5"),
    QStringLiteral("WI=51,5"),
    QStringLiteral("RK=5"),
    QStringLiteral("RF=21600"),
    QStringLiteral("SS=77400"),
    QStringLiteral("@E"),
    QStringLiteral("@CDATB"),
    QStringLiteral("&MD"),
    QStringLiteral("SMS=smtp.x.de"),
    QStringLiteral("US=u"),
    QStringLiteral("SMP=587"),
    QStringLiteral("SMA=0"),
    QStringLiteral("USS=acc"),
    QStringLiteral("MA=me@x.de"),
    QStringLiteral("&END"),
    QStringLiteral("@CDATE"),
    QStringLiteral("<CS>"),
};

/// Writes a project that has just the one object given in mode Direct and returns its body.
QStringList writeSingle(Project &p, const QString &dir)
{
    // Returns an empty list when writing fails, so the line checks that follow fail instead of
    // reading a stale file.
    const QString path = dir + QStringLiteral("/single.SPG");
    if (!WriteProject(p, path, WriteMode::Direct))
        return {};
    return bodyOf(path);
}

/// Lists the folder's entries, hidden ones (temporary files) included.
QStringList entriesOf(const QString &dir)
{
    // Sorted so that comparisons do not depend on the order in which the file system lists
    // entries.
    QStringList e
        = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    e.sort();
    return e;
}

} // namespace

class TestProjectWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void smallProjectLinesInOrder();
    void minimalProjectWritesNoOptionalSections();
    void rawFileIsCodedWithCrLf();
    void everyObjectWrittenOnce();
    void statementLinesAreNotCut();
    void numberFormatFromStartValue_data();
    void numberFormatFromStartValue();
    void timeTableMarkerInSysVars_data();
    void timeTableMarkerInSysVars();
    void heatingValveSysVars_data();
    void heatingValveSysVars();
    void variableTypeCodes_data();
    void variableTypeCodes();
    void compiledTimeTableRows_data();
    void compiledTimeTableRows();
    void changedFlagAfterSave();

    void rotationKeepsTwoPreviousVersions();
    void compileModeWritesOnlyWorkFile();
    void nameWithoutFolderGoesToProjectDir();
    void emptyNameFails_data();
    void emptyNameFails();
    void unopenableTargetFails_data();
    void unopenableTargetFails();
    void failedWriteLeavesFilesUntouched();
    void failedFinalRenameKeepsWorkFile();
    void filesWithPasswordsReadableByOwnerOnly_data();
    void filesWithPasswordsReadableByOwnerOnly();
};

// Pins the locale, so that decimal commas and messages compare equal to the fixed expected strings
// on any machine.
void TestProjectWriter::initTestCase()
{
    testsupport::pinGermanLocale();
}

void TestProjectWriter::smallProjectLinesInOrder()
{
    QTemporaryDir dir;
    Project p;
    ScriptedPrompter prompter;
    p.setPrompter(&prompter);
    buildSmallProject(p);
    const QString path = dir.filePath(QStringLiteral("Haus.SPG"));
    // Copies taken before writing, to show afterwards that the derived values in the file (MAV=2,
    // the time table marker, OF=2) were not stored back into the objects.
    const TPSObj lampe = *p.ObjList.find(QStringLiteral("Lampe"));
    const TPSObj temp = *p.ObjList.find(QStringLiteral("Temp"));

    QVERIFY(WriteProject(p, path, WriteMode::Direct));

    compareBody(bodyOf(path), kSmallProjectBody);
    verifyChecksum(path);
    // Exactly one message, for the channel without an object; the unresolved main object Fehlt and
    // the AnwSim row for a missing object raise none.
    QCOMPARE(prompter.texts(),
        QStringList { QStringLiteral("Datenfehler - Kein Objektbezug für Gerät M1_K2") });
    // The derived fields live in the file only; writing leaves the model as it was.
    QVERIFY(lampe.maxVal != 2.0);
    QVERIFY(lampe.SysVars != kTimeMarker);
    QVERIFY(temp.Format != 2);
    QCOMPARE(p.ObjList.find(QStringLiteral("Lampe"))->maxVal, lampe.maxVal);
    QCOMPARE(p.ObjList.find(QStringLiteral("Lampe"))->SysVars, lampe.SysVars);
    QCOMPARE(p.ObjList.find(QStringLiteral("Temp"))->Format, temp.Format);
}

void TestProjectWriter::minimalProjectWritesNoOptionalSections()
{
    QTemporaryDir dir;
    Project p;
    ScriptedPrompter prompter;
    p.setPrompter(&prompter);
    // The clock object Uhr is the only object, and nothing else is set. Only the sections below
    // remain, with @SUN still carrying LE and WI.
    p.EnsureClockObject();
    const QString path = dir.filePath(QStringLiteral("Min.SPG"));

    QVERIFY(WriteProject(p, path, WriteMode::Direct));

    compareBody(bodyOf(path),
        {
            QStringLiteral("DomoviaNX"),
            QStringLiteral("#CS#"),
            QStringLiteral("@Config"),
            QStringLiteral("<VER>"),
            QStringLiteral("HDWIP=localhost;;2110"),
            QStringLiteral("NOHOMEMATIC"),
            QStringLiteral("@Init"),
            QStringLiteral("@TYPEDEF"),
            QStringLiteral("@Object=Uhr"),
            QStringLiteral("OD=Uhr"),
            QStringLiteral("OK=S"),
            QStringLiteral("OF=0"),
            QStringLiteral("OT=Zeichen"),
            QStringLiteral("EXE=32768"),
            QStringLiteral("OEdtPg=0"),
            QStringLiteral("INO=130"),
            QStringLiteral("ON=1"),
            QStringLiteral("OUI=0"),
            QStringLiteral("HWC=0"),
            QStringLiteral("ALLV=0"),
            QStringLiteral("BI=0"),
            QStringLiteral("HWK=0"),
            QStringLiteral("ETI=32"),
            QStringLiteral("#CREATE"),
            QStringLiteral("*P=Uhr:=UHRZEIT"),
            QStringLiteral("@C"),
            QStringLiteral("@SUN"),
            QStringLiteral("LE=10,5"),
            QStringLiteral("WI=51,5"),
            QStringLiteral("@E"),
            QStringLiteral("@CDATB"),
            QStringLiteral("&MD"),
            QStringLiteral("SMS="),
            QStringLiteral("&END"),
            QStringLiteral("@CDATE"),
            QStringLiteral("<CS>"),
        });
    verifyChecksum(path);
    // A project without any device bindings reports nothing.
    QVERIFY(prompter.texts().isEmpty());
}

void TestProjectWriter::rawFileIsCodedWithCrLf()
{
    QTemporaryDir dir;
    Project p;
    buildSmallProject(p);
    const QString path = dir.filePath(QStringLiteral("Haus.SPG"));
    QVERIFY(WriteProject(p, path, WriteMode::Direct));

    // Read without decoding, to check the line endings and the header bytes themselves.
    const QByteArray raw = readAll(path);
    QVERIFY(raw.endsWith("\r\n"));
    // Equal counts of CR LF, LF and CR mean no lone LF or CR occurs anywhere in the file.
    QCOMPARE(raw.count("\r\n"), raw.count('\n'));
    QCOMPARE(raw.count("\r\n"), raw.count('\r'));
    // The header is the first line without its CR LF; it is 13 bytes and readable, unlike the
    // coded body.
    const QByteArray header = raw.left(raw.indexOf("\r\n"));
    QCOMPARE(header.size(), 13);
    QVERIFY(header.startsWith("@VLM317 - "));
    // The body is coded: no plain key may show.
    QVERIFY(!raw.contains("@Object="));
    QVERIFY(!raw.contains("NOHOMEMATIC"));
}

void TestProjectWriter::everyObjectWrittenOnce()
{
    // One object on two channels, and one whose channel points elsewhere: a broken link
    // must neither duplicate a record (unreadable file) nor drop one (lost object).
    QTemporaryDir dir;
    Project p;
    // Both channels of M point to A, and B's channel K2 also points back to A.
    TPSObj *a = addObject(p, QStringLiteral("A"), QLatin1Char('U'), 1);
    TPSObj *b = addObject(p, QStringLiteral("B"), QLatin1Char('U'), 2);
    addObject(p, QStringLiteral("C"), QLatin1Char('U'), 3);
    auto mod = std::make_unique<TPSModul>();
    mod->Name = QStringLiteral("M");
    TPSModul *m = adopt(p.ModulList, mod, &TPSModul::Name);
    for (const char *name : { "K1", "K2" }) {
        auto d = std::make_unique<TDevice>();
        d->DevNam = QLatin1String(name);
        d->ModulP = m;
        d->ObjP = a;
        m->DeviceList.append(adopt(p.DevList, d, &TDevice::DevNam));
    }
    a->DeviceP = m->DeviceList[0];
    b->DeviceP = m->DeviceList[1];

    const QStringList body = writeSingle(p, dir.path());

    QCOMPARE(linesStartingWith(body, QStringLiteral("@Object=")),
        (QStringList { QStringLiteral("@Object=A"), QStringLiteral("@Object=B"),
            QStringLiteral("@Object=C") }));
    // A is written inside the module block right after MDONAM=M. B, whose channel leads to A, is
    // still written exactly once.
    QCOMPARE(
        body.indexOf(QStringLiteral("@Object=A")), body.indexOf(QStringLiteral("MDONAM=M")) + 1);
    QCOMPARE(linesStartingWith(body, QStringLiteral("DNam=")),
        (QStringList { QStringLiteral("DNam=K1"), QStringLiteral("DNam=K2") }));
}

void TestProjectWriter::statementLinesAreNotCut()
{
    QTemporaryDir dir;
    Project p;
    TPSObj *o = addObject(p, QStringLiteral("Lang"), QLatin1Char('M'), 1);
    // A statement of more than 5000 characters must be written in full.
    const QString longText
        = QStringLiteral("x:=\"") + QString(5000, QLatin1Char('y')) + QLatin1Char('"');
    // The embedded CR and LF become blanks: "a:=1\rb:=2\n" is written as *P=a:=1 b:=2 followed by
    // a blank.
    o->AnwList = { QLatin1Char('-') + longText, QStringLiteral("-a:=1\rb:=2\n") };

    const QStringList body = writeSingle(p, dir.path());

    QCOMPARE(linesStartingWith(body, QStringLiteral("*P=")),
        (QStringList { QStringLiteral("*P=") + longText, QStringLiteral("*P=a:=1 b:=2 ") }));
}

void TestProjectWriter::numberFormatFromStartValue_data()
{
    QTest::addColumn<QString>("startVal");
    QTest::addColumn<int>("format");
    // The format is the number of characters after the first comma, or after a dot when there is
    // no comma. "1,5.25" gives 4, "12,50" gives 2 and "1.5" gives 1, while no separator or an
    // empty value gives 0.
    QTest::newRow("comma") << QStringLiteral("12,50") << 2;
    QTest::newRow("dot") << QStringLiteral("1.5") << 1;
    QTest::newRow("comma before dot") << QStringLiteral("1,5.25") << 4;
    QTest::newRow("integer") << QStringLiteral("7") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestProjectWriter::numberFormatFromStartValue()
{
    QFETCH(QString, startVal);
    QFETCH(int, format);
    QTemporaryDir dir;
    Project p;
    TPSObj *o = addObject(p, QStringLiteral("Wert"), QLatin1Char('N'), 1);
    o->StartVal = startVal;
    // A value the derivation never yields, so the OF= line shows it is ignored and the check below
    // shows the field is left alone.
    o->Format = 9;

    const QStringList body = writeSingle(p, dir.path());

    QCOMPARE(linesStartingWith(body, QStringLiteral("OF=")),
        QStringList { QStringLiteral("OF=") + QString::number(format) });
    QCOMPARE(int(o->Format), 9); // derived for the file, not written back
}

void TestProjectWriter::timeTableMarkerInSysVars_data()
{
    QTest::addColumn<QString>("sysVars");
    QTest::addColumn<bool>("hasTimeTable");
    QTest::addColumn<QString>("expected");
    // A time table adds the marker to the OSV= value, joined by ';' unless the text already ends
    // in one. A marker already there is not repeated, and without a time table nothing is added.
    QTest::newRow("empty") << QString() << true << kTimeMarker;
    QTest::newRow("entry without ;")
        << QStringLiteral("A&1&2&") << true << QStringLiteral("A&1&2&;") + kTimeMarker;
    QTest::newRow("entry with ;") << QStringLiteral("A&1;") << true
                                  << QStringLiteral("A&1;") + kTimeMarker;
    QTest::newRow("already there") << QStringLiteral("Zeittabelle&4&1&0&1&;B&2") << true
                                   << QStringLiteral("Zeittabelle&4&1&0&1&;B&2");
    QTest::newRow("no time table") << QStringLiteral("A&1") << false << QStringLiteral("A&1");
}

void TestProjectWriter::timeTableMarkerInSysVars()
{
    QFETCH(QString, sysVars);
    QFETCH(bool, hasTimeTable);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    Project p;
    TPSObj *o = addObject(p, QStringLiteral("Rollo"), QLatin1Char('U'), 1);
    o->SysVars = sysVars;
    // Called even without an entry, so an existing but empty table is covered too; it adds no
    // marker.
    o->timeTable();
    if (hasTimeTable)
        o->timeTable().append(QStringLiteral("an;Täglich;07:00;00:00"));

    const QStringList body = writeSingle(p, dir.path());

    QCOMPARE(o->SysVars, sysVars); // the marker goes into the file only
    QCOMPARE(linesStartingWith(body, QStringLiteral("OSV=")),
        QStringList { QStringLiteral("OSV=") + expected });
    // Every entry becomes one "*S=" line with its sub-fields as fields.
    QStringList sLines;
    // Each ';'-separated entry of the expected value becomes one *S= line with '&' turned into
    // ';', so A&1&2& becomes *S=A;1;2;.
    for (const QString &entry : expected.split(QLatin1Char(';')))
        sLines.append(
            QStringLiteral("*S=") + QString(entry).replace(QLatin1Char('&'), QLatin1Char(';')));
    QCOMPARE(linesStartingWith(body, QStringLiteral("*S=")), sLines);
}

void TestProjectWriter::heatingValveSysVars_data()
{
    QTest::addColumn<int>("devCode");
    QTest::addColumn<QString>("sysVars");
    QTest::addColumn<QString>("written");
    // With DevCode 10010, the five-entry list loses C&3, and entries past the fifth are dropped as
    // well. A list already in the four-entry form, one without VentilPosition, or another DevCode
    // is written unchanged.
    const QString five = QStringLiteral("VentilPosition&1;B&2;C&3;D&4;E&5");
    QTest::newRow("old layout") << 10010 << five << QStringLiteral("VentilPosition&1;B&2;D&4;E&5");
    QTest::newRow("more entries") << 10010 << five + QStringLiteral(";F&6;")
                                  << QStringLiteral("VentilPosition&1;B&2;D&4;E&5");
    // As read back after the first save: nothing more may go.
    QTest::newRow("already converted") << 10010 << QStringLiteral("VentilPosition&1;B&2;D&4;E&5")
                                       << QStringLiteral("VentilPosition&1;B&2;D&4;E&5");
    QTest::newRow("no valve position")
        << 10010 << QStringLiteral("Temperatur&-2&0.0&144&51;Heizung&-1&1&0&2;")
        << QStringLiteral("Temperatur&-2&0.0&144&51;Heizung&-1&1&0&2;");
    QTest::newRow("other device") << 10020 << five << five;
}

void TestProjectWriter::heatingValveSysVars()
{
    QFETCH(int, devCode);
    QFETCH(QString, sysVars);
    QFETCH(QString, written);
    QTemporaryDir dir;
    Project p;
    TPSObj *o = addObject(p, QStringLiteral("Ventil"), QLatin1Char('N'), 1);
    o->DevCode = quint16(devCode);
    o->SysVars = sysVars;

    const QStringList body = writeSingle(p, dir.path());

    QCOMPARE(linesStartingWith(body, QStringLiteral("OSV=")),
        QStringList { QStringLiteral("OSV=") + written });
    // The model keeps its SysVars; the change exists in the file only.
    QCOMPARE(o->SysVars, sysVars);
}

void TestProjectWriter::variableTypeCodes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("written");
    // A user type gets a type code and the state's index. licht is still taken as Licht, and its
    // unknown state gets -1. Built-in types get fixed codes from -1 to -6, and a decimal Zahl gets
    // -2 plus the value with a dot. An unknown type gets no codes, and a missing closing ';' is
    // added.
    QTest::newRow("user type") << QStringLiteral("L;Rollo;halb;")
                               << QStringLiteral("*V=L;Rollo;halb;1;2");
    QTest::newRow("user type, unknown state")
        << QStringLiteral("L;licht;hell;") << QStringLiteral("*V=L;licht;hell;0;-1");
    QTest::newRow("Zahl integer") << QStringLiteral("Zaehler;Zahl;5;")
                                  << QStringLiteral("*V=Zaehler;Zahl;5;-1");
    QTest::newRow("Zahl comma") << QStringLiteral("P;Zahl;2,5;")
                                << QStringLiteral("*V=P;Zahl;2,5;-2;2.5");
    QTest::newRow("Zahl dot") << QStringLiteral("P;Zahl;0.25;")
                              << QStringLiteral("*V=P;Zahl;0.25;-2;0.25");
    QTest::newRow("Zeichen") << QStringLiteral("T;Zeichen;abc;")
                             << QStringLiteral("*V=T;Zeichen;abc;-3");
    QTest::newRow("Uhr") << QStringLiteral("U;Uhr;12:00;") << QStringLiteral("*V=U;Uhr;12:00;-4");
    QTest::newRow("Datum") << QStringLiteral("D;Datum;1.1.;")
                           << QStringLiteral("*V=D;Datum;1.1.;-5");
    QTest::newRow("Zeit") << QStringLiteral("Z;Zeit;5;") << QStringLiteral("*V=Z;Zeit;5;-6");
    QTest::newRow("no known type")
        << QStringLiteral("F;Farbe;rot;") << QStringLiteral("*V=F;Farbe;rot;");
    QTest::newRow("no closing ;") << QStringLiteral("Z;Zahl;5") << QStringLiteral("*V=Z;Zahl;5;-1");
}

void TestProjectWriter::variableTypeCodes()
{
    QFETCH(QString, line);
    QFETCH(QString, written);
    QTemporaryDir dir;
    Project p;
    addTypeDefs(p);
    // addTypeDefs supplies Licht and Rollo, the user types these rows refer to.
    addObject(p, QStringLiteral("M"), QLatin1Char('M'), 1)->VarList = { line };

    const QStringList body = writeSingle(p, dir.path());

    QCOMPARE(linesStartingWith(body, QStringLiteral("*V=")), QStringList { written });
}

void TestProjectWriter::compiledTimeTableRows_data()
{
    QTest::addColumn<int>("valCode");
    QTest::addColumn<QChar>("art");
    QTest::addColumn<double>("minVal");
    QTest::addColumn<double>("maxVal");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("compiled");
    const QChar u = QLatin1Char('U');
    const QChar n = QLatin1Char('N');
    // Compiled fields are value, day code, start in seconds and duration in seconds. For ValCode 2
    // the state aus, even with blanks around it, gives 0 and any other state 1. Sonnenuntergang
    // becomes 90002, and an empty duration 0.
    QTest::newRow("2 aus") << 2 << u << 0.0 << 0.0 << QStringLiteral(" aus ;Montag;06:30;00:10")
                           << QStringLiteral("*T=0;32;23400;600");
    QTest::newRow("2 other") << 2 << u << 0.0 << 0.0
                             << QStringLiteral("an;Täglich;Sonnenuntergang;")
                             << QStringLiteral("*T=1;127;90002;0");
    // ValCode 5: schliessen and verriegelt give 1 and any other state 0. Times may have one-digit
    // hours and seconds, so 1:02:03 is 3723 seconds.
    QTest::newRow("5 schliessen") << 5 << u << 0.0 << 0.0
                                  << QStringLiteral("schliessen;Sonntag;1:02:03;0:00:30")
                                  << QStringLiteral("*T=1;64;3723;30");
    QTest::newRow("5 verriegelt") << 5 << u << 0.0 << 0.0
                                  << QStringLiteral("verriegelt;Samstag;00:00;00:00")
                                  << QStringLiteral("*T=1;1;0;0");
    QTest::newRow("5 other") << 5 << u << 0.0 << 0.0 << QStringLiteral("offen;Samstag;00:00;00:00")
                             << QStringLiteral("*T=0;1;0;0");
    // Art U: maxVal is the number of states (3) when written.
    QTest::newRow("6 schliessen") << 6 << u << 0.0 << 0.0
                                  << QStringLiteral("schliessen;Montag;08:00;00:00")
                                  << QStringLiteral("*T=2;32;28800;0");
    // ValCode 6: öffnen gives 0 and schliessen 2, while any other state takes its index in
    // TypInfo, zu being 1.
    QTest::newRow("6 öffnen") << 6 << u << 0.0 << 0.0 << QStringLiteral("öffnen;Montag;08:00;00:00")
                              << QStringLiteral("*T=0;32;28800;0");
    QTest::newRow("6 state") << 6 << u << 0.0 << 0.0 << QStringLiteral("zu;Montag;08:00;00:00")
                             << QStringLiteral("*T=1;32;28800;0");
    // Codes 151, 200 and 10010 keep the number but write a dot in place of the comma.
    QTest::newRow("151 decimal") << 151 << n << 0.0 << 0.0
                                 << QStringLiteral("21,5;Montag;08:00;00:00")
                                 << QStringLiteral("*T=21.5;32;28800;0");
    QTest::newRow("200 decimal") << 200 << n << 0.0 << 0.0
                                 << QStringLiteral("1,25;Montag;08:00;00:00")
                                 << QStringLiteral("*T=1.25;32;28800;0");
    QTest::newRow("10010 decimal")
        << 10010 << n << 0.0 << 0.0 << QStringLiteral("18,5;Montag;08:00;00:00")
        << QStringLiteral("*T=18.5;32;28800;0");
    // ValCode 40100 with minVal 2.5 and maxVal 99.5: an compiles to 100 and aus to 2. A Stufe
    // state keeps what follows the word, leading blank included (" 3").
    QTest::newRow("40100 an") << 40100 << n << 2.5 << 99.5
                              << QStringLiteral("an;Montag;08:00;00:00")
                              << QStringLiteral("*T=100;32;28800;0");
    QTest::newRow("40100 aus") << 40100 << n << 2.5 << 99.5
                               << QStringLiteral("aus;Montag;08:00;00:00")
                               << QStringLiteral("*T=2;32;28800;0");
    QTest::newRow("40100 Stufe") << 40100 << n << 0.0 << 100.0
                                 << QStringLiteral("Stufe 3;Montag;08:00;00:00")
                                 << QStringLiteral("*T= 3;32;28800;0");
    // Any other code writes the value unchanged. The out-of-range start 25:00 becomes 0, and
    // Dienstag is day code 16.
    QTest::newRow("other code") << 0 << n << 0.0 << 0.0
                                << QStringLiteral("x,5;Dienstag;25:00;00:00")
                                << QStringLiteral("*T=x,5;16;0;0");
}

void TestProjectWriter::compiledTimeTableRows()
{
    QFETCH(int, valCode);
    QFETCH(QChar, art);
    QFETCH(double, minVal);
    QFETCH(double, maxVal);
    QFETCH(QString, row);
    QFETCH(QString, compiled);
    QTemporaryDir dir;
    Project p;
    TPSObj *o = addObject(p, QStringLiteral("Obj"), art, 1);
    o->ValCode = quint16(valCode);
    // Rollo's three states supply the state indexes the ValCode 6 rows expect.
    o->TypInfo = QStringLiteral("Rollo;1Z:auf;1V:0;2Z:zu;2V:1;3Z:halb;3V:2;");
    o->minVal = minVal;
    o->maxVal = maxVal;
    o->timeTable().append(row);

    const QStringList body = writeSingle(p, dir.path());

    // The source row is written unchanged as *TT= next to its compiled *T= row.
    QCOMPARE(linesStartingWith(body, QStringLiteral("*TT=")),
        QStringList { QStringLiteral("*TT=") + row });
    QCOMPARE(linesStartingWith(body, QStringLiteral("*T=")), QStringList { compiled });
}

void TestProjectWriter::changedFlagAfterSave()
{
    QTemporaryDir dir;
    FileProjectStorage storage;
    ProjectDocument doc;
    doc.setStorage(&storage);
    Project &p = DocumentAccess::writable(doc);
    p.EnsureClockObject();
    p.FileName = dir.filePath(QStringLiteral("A.SPG"));
    doc.markChanged();
    // Marks the compiled code as current, to see whether saving resets it.
    doc.setCodeUpToDate(true);
    QVERIFY(doc.save());
    QVERIFY(!doc.isChanged());
    // Saving a changed project clears the changed flag and marks the code out of date.
    QVERIFY(!doc.codeUpToDate());

    // Saving an unchanged project leaves the code as current as it was.
    doc.setCodeUpToDate(true);
    QVERIFY(doc.save());
    QVERIFY(!doc.isChanged());
    QVERIFY(doc.codeUpToDate());
}

void TestProjectWriter::rotationKeepsTwoPreviousVersions()
{
    QTemporaryDir dir;
    Project p;
    p.EnsureClockObject();
    const QString name = dir.filePath(QStringLiteral("Haus.SPG"));
    const QString base = dir.filePath(QStringLiteral("Haus"));
    // Tells versions apart by the DebugList value written in each file's " Debug=" line.
    auto versionOf = [](const QString &path) {
        return linesStartingWith(bodyOf(path), QStringLiteral(" Debug=")).join(QLatin1Char('|'));
    };

    // Three Save writes: the newest ends up as .SPG, the one before as .SPB and the first as .SPC,
    // with no work file left over.
    for (int v = 1; v <= 3; ++v) {
        p.DebugList = { QStringLiteral("v%1").arg(v) };
        QVERIFY(WriteProject(p, name, WriteMode::Save));
    }

    QCOMPARE(versionOf(base + QStringLiteral(".SPG")), QStringLiteral(" Debug=v3"));
    QCOMPARE(versionOf(base + QStringLiteral(".SPB")), QStringLiteral(" Debug=v2"));
    QCOMPARE(versionOf(base + QStringLiteral(".SPC")), QStringLiteral(" Debug=v1"));
    QCOMPARE(entriesOf(dir.path()),
        (QStringList {
            QStringLiteral("Haus.SPB"), QStringLiteral("Haus.SPC"), QStringLiteral("Haus.SPG") }));
    // In Save mode the VER line carries the name Haus taken from the file name, unlike the empty
    // name of Direct writes. Index 4 of the decoded lines is body index 3.
    QVERIFY(testsupport::decodedLines(base + QStringLiteral(".SPG"))
                .at(4)
                .startsWith(QStringLiteral("VER=4;Haus;")));
    verifyChecksum(base + QStringLiteral(".SPG"));
}

void TestProjectWriter::compileModeWritesOnlyWorkFile()
{
    QTemporaryDir dir;
    Project p;
    p.EnsureClockObject();
    // Existing target content that Compile must leave untouched.
    writeRaw(dir.filePath(QStringLiteral("Haus.SPG")), "old");
    const QString name = dir.filePath(QStringLiteral("Haus.SPG"));

    QVERIFY(WriteProject(p, name, WriteMode::Compile));

    const QString work = WorkFileOf(p, name);
    // The work file sits next to the target under a fixed name.
    QCOMPARE(work, dir.filePath(QStringLiteral("Act_File.$$$")));
    QCOMPARE(entriesOf(dir.path()),
        (QStringList { QStringLiteral("Act_File.$$$"), QStringLiteral("Haus.SPG") }));
    QCOMPARE(readAll(name), QByteArray("old"));
    QVERIFY(bodyOf(work).at(3).startsWith(QStringLiteral("VER=4;Haus;")));
    QVERIFY(bodyOf(work).contains(QStringLiteral("@Object=Uhr")));
}

void TestProjectWriter::nameWithoutFolderGoesToProjectDir()
{
    QTemporaryDir dir;
    Project p;
    // A name without a folder is placed in SysLibDAT, for the work file as well as for the project
    // file.
    p.EinstData.SysLibDAT = dir.path();
    p.EnsureClockObject();

    QCOMPARE(
        WorkFileOf(p, QStringLiteral("Haus.SPG")), dir.filePath(QStringLiteral("Act_File.$$$")));
    QVERIFY(WriteProject(p, QStringLiteral("Haus.SPG"), WriteMode::Save));

    // Only the project file remains: the work file is gone, and no backups exist because there was
    // no earlier version.
    QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("Haus.SPG") });
}

void TestProjectWriter::emptyNameFails_data()
{
    QTest::addColumn<QString>("name");
    // A name of blanks only counts as empty.
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
}

void TestProjectWriter::emptyNameFails()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    FileProjectStorage storage;
    ProjectDocument doc;
    doc.setStorage(&storage);
    Project &p = DocumentAccess::writable(doc);
    ScriptedPrompter prompter;
    p.setPrompter(&prompter);
    p.EinstData.SysLibDAT = dir.path();
    p.FileName = name;
    doc.markChanged();

    // save fails before any file is created: one message, the changed flag still set and the
    // folder empty.
    QVERIFY(!doc.save());

    QCOMPARE(prompter.texts(),
        QStringList { QStringLiteral(
            "Ungültiger Dateiname. Speichern Sie das Projekt unter einem gültigen Namen") });
    QVERIFY(doc.isChanged());
    QVERIFY(entriesOf(dir.path()).isEmpty());
}

void TestProjectWriter::unopenableTargetFails_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("opened");
    // The file each mode is expected to fail to open, named in the message.
    QTest::newRow("save") << int(WriteMode::Save) << QStringLiteral("Act_File.$$$");
    // Direct writes are the numbered backups.
    QTest::newRow("direct") << int(WriteMode::Direct) << QStringLiteral("Haus_#1.SPG");
}

void TestProjectWriter::unopenableTargetFails()
{
    QFETCH(int, mode);
    QFETCH(QString, opened);
    // A "folder" that is a regular file cannot hold files, even for root.
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("datei"));
    writeRaw(notAFolder, "x");
    FileProjectStorage storage;
    ProjectDocument doc;
    doc.setStorage(&storage);
    Project &p = DocumentAccess::writable(doc);
    ScriptedPrompter prompter;
    p.setPrompter(&prompter);
    p.FileName = notAFolder + QStringLiteral("/Haus.SPG");
    doc.markChanged();

    // Direct is reached through writeNumberedBackup, and Save through save.
    QVERIFY(!(WriteMode(mode) == WriteMode::Save ? doc.save() : doc.writeNumberedBackup()));

    QCOMPARE(prompter.texts(),
        QStringList { QStringLiteral("Fehlerhafter Verzeichnis- oder Dateiname: \n") + notAFolder
            + QLatin1Char('/') + opened });
    QVERIFY(doc.isChanged());
    // The blocking file keeps its content.
    QCOMPARE(readAll(notAFolder), QByteArray("x"));
}

void TestProjectWriter::failedWriteLeavesFilesUntouched()
{
    // A file-size limit makes the write fail part-way, as a full disk would; it holds for
    // root as well. SIGXFSZ is ignored so that the write reports EFBIG instead.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("Haus"));
    // All four files exist before the save. Each must come through with its content, the earlier
    // work file included, and no other file may appear.
    const QMap<QString, QByteArray> before = {
        { QStringLiteral("Haus.SPG"), "version 3" },
        { QStringLiteral("Haus.SPB"), "version 2" },
        { QStringLiteral("Haus.SPC"), "version 1" },
        { QStringLiteral("Act_File.$$$"), "earlier compile" },
    };
    for (auto it = before.begin(); it != before.end(); ++it)
        writeRaw(dir.filePath(it.key()), it.value());
    FileProjectStorage storage;
    ProjectDocument doc;
    doc.setStorage(&storage);
    Project &p = DocumentAccess::writable(doc);
    ScriptedPrompter prompter;
    p.setPrompter(&prompter);
    buildSmallProject(p);
    p.FileName = base + QStringLiteral(".SPG");
    doc.markChanged();
    // Counts only the messages raised by the save itself.
    prompter.clear();

    rlimit old {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored before the limit is lowered; otherwise the first oversized write would
    // end the test process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 512 bytes is well below the size of the small project's file, so writing breaks off
    // part-way.
    small.rlim_cur = 512;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = doc.save();
    // Limit and handler are restored before any check, since a failing check returns early and
    // would leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!ok);
    const QStringList texts = prompter.texts();
    QCOMPARE(texts.size(), 2); // the unbound channel, then the failure
    const QString prefix = QStringLiteral("Fehler beim Schreiben der Datei ")
        + dir.filePath(QStringLiteral("Act_File.$$$")) + QStringLiteral(": ");
    // The failure message must name the work file and carry a non-empty reason after the colon.
    QVERIFY2(texts.last().startsWith(prefix) && texts.last().size() > prefix.size(),
        qPrintable(texts.last()));
    // QMap keys come sorted, matching the sorted list from entriesOf.
    QCOMPARE(entriesOf(dir.path()), QStringList(before.keys()));
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(readAll(dir.filePath(it.key())), it.value());
    QVERIFY(doc.isChanged());
}

void TestProjectWriter::failedFinalRenameKeepsWorkFile()
{
    // Folders that are not empty stand in the way of every rename of the rotation.
    QTemporaryDir dir;
    // A non-empty folder cannot be replaced by a rename, so each step of the rotation fails.
    for (const char *ext : { ".SPG", ".SPB", ".SPC" }) {
        const QString folder = dir.filePath(QStringLiteral("Haus") + QLatin1String(ext));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inhalt")));
    }
    FileProjectStorage storage;
    ProjectDocument doc;
    doc.setStorage(&storage);
    Project &p = DocumentAccess::writable(doc);
    ScriptedPrompter prompter;
    p.setPrompter(&prompter);
    p.EnsureClockObject();
    doc.markChanged();
    const QString name = dir.filePath(QStringLiteral("Haus.SPG"));
    const QString work = dir.filePath(QStringLiteral("Act_File.$$$"));
    p.FileName = name;

    // Save still succeeds because the data is complete in the work file, and the message says
    // where it is.
    QVERIFY(doc.save());

    QCOMPARE(prompter.texts(),
        QStringList { QStringLiteral("Fehler beim Erstellen der Datei ") + name
            + QStringLiteral(" . Daten sind in Datei ") + work });
    QVERIFY(bodyOf(work).contains(QStringLiteral("@Object=Uhr")));
    verifyChecksum(work);
    // The project counts as saved, as its data reached the work file.
    QVERIFY(!doc.isChanged());
}

QTEST_GUILESS_MAIN(TestProjectWriter)
#include "test_project_writer.moc"

void TestProjectWriter::filesWithPasswordsReadableByOwnerOnly_data()
{
    // Row 0 sets no password, and rows 1 to 5 each set one kind through the switch below.
    QTest::addColumn<int>("secret");
    QTest::addColumn<bool>("ownerOnly");
    QTest::newRow("keines") << 0 << false;
    QTest::newRow("Mail-Passwort") << 1 << true;
    QTest::newRow("SMTP-Passwort") << 2 << true;
    QTest::newRow("Projektpasswort") << 3 << true;
    QTest::newRow("Sicherheitsstufe") << 4 << true;
    QTest::newRow("Benutzer") << 5 << true;
}

void TestProjectWriter::filesWithPasswordsReadableByOwnerOnly()
{
    QFETCH(int, secret);
    QFETCH(bool, ownerOnly);
    QTemporaryDir dir;
    Project p;
    p.EnsureClockObject();
    const QString pw = QStringLiteral("geheim");
    switch (secret) {
    case 1:
        p.MailData.Password = pw;
        break;
    case 2:
        p.MailData.SmtpPassword = pw;
        break;
    case 3:
        p.EinstData.ProjectPassword = pw;
        break;
    case 4:
        p.Security.Passw[2] = pw;
        break;
    case 5:
        p.UserList.append(
            QStringLiteral("Anna"), std::make_unique<TUserData>(TUserData { pw, {} }));
        break;
    default:
        break;
    }
    const QString name = dir.filePath(QStringLiteral("Haus.SPG"));
    // Group and other read and write bits, all of which must be cleared when a password is in the
    // file.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;

    // Saved twice, so the older copy went through the rotation too; then compiled.
    QVERIFY(WriteProject(p, name, WriteMode::Save));
    QVERIFY(WriteProject(p, name, WriteMode::Save));
    // Compile writes the work file, which carries the same passwords.
    QVERIFY(WriteProject(p, name, WriteMode::Compile));
    // Without a password a file gets what any new file of this user gets.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    writeRaw(plain, "x");
    // The bits a plain new file gets under the current umask, which is the expected value without
    // a password.
    const QFileDevice::Permissions usual = QFile::permissions(plain) & others;
    // Covers the current file, the rotated copy and the work file.
    for (const QString &file :
        { name, dir.filePath(QStringLiteral("Haus.SPB")), WorkFileOf(p, name) }) {
        const QFileDevice::Permissions perms = QFile::permissions(file);
        // The owner must still be able to read each file.
        QVERIFY2(perms & QFileDevice::ReadOwner, qPrintable(file));
        QCOMPARE(perms & others, ownerOnly ? QFileDevice::Permissions() : usual);
    }
}
