/*
 * Tests the global definitions file DomoviaNX.GLD, which holds user type definitions, the visual
 * defaults for each kind of panel and the FHZ hardware interfaces. The slots cover where the file
 * lives, what a project keeps when the file is missing, a coded write-then-read round trip,
 * literal percent signs, lenient reading of uncoded hand-written files and an unwritable path.
 * Every project first runs buildKinds, so its built-in type lists exist before anything is read.
 * Written files are checked through testsupport::decodedLines, and read results through the
 * project's lists and VisuDefaults.
 */
#include "core/files/ansi_codec.h"
#include "core/files/global_definitions.h"
#include "core/model/kind_tables.h"
#include "core/model/project.h"
#include "core/model/prompter.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The prompter is attached before the kinds are built, so messages from building and from later
// reads land in the scripted prompter. The tests take the TypDefList count after this call as the
// number of built-in entries.
void buildKinds(Project &p, ScriptedPrompter &prompter)
{
    p.setPrompter(&prompter);
    p.Kinds.build(p.EinstData.HardwareFamilies, &prompter);
    BuildKindLists(p);
}

// Writes the lines joined by CRLF with a final CRLF, passed through ansi::encode only and without
// the definition-file coding, like a file edited by hand.
void writeUncoded(const QString &path, const QStringList &lines)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ansi::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

bool samePanel(const TPanelInfo &a, const TPanelInfo &b)
{
    return a.Color == b.Color && a.BevelInnerIdx == b.BevelInnerIdx
        && a.BevelOuterIdx == b.BevelOuterIdx && a.BevelWidth == b.BevelWidth
        && a.BorderWidth == b.BorderWidth && a.Border == b.Border;
}

bool sameFont(const TFontInfo &a, const TFontInfo &b)
{
    return a.Name == b.Name && a.Size == b.Size && a.Color == b.Color && a.StyleByte == b.StyleByte;
}

// Covers every field one visual-default line keeps: the panel, the size, the three flags, the bar
// colour and both fonts.
bool sameDefault(const TVisuDefault &a, const TVisuDefault &b)
{
    return samePanel(a.Panel, b.Panel) && a.Width == b.Width && a.Height == b.Height
        && a.NoHeadline == b.NoHeadline && a.BarColor == b.BarColor && a.NoValue == b.NoValue
        && a.Stretch == b.Stretch && sameFont(a.FontHead, b.FontHead)
        && sameFont(a.FontVal, b.FontVal);
}

} // namespace

class TestGlobalDefinitions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::pinGermanLocale(); }

    // With no file in SysLibDAT the read returns false and shows no message. The project keeps the
    // built-in look, checked here through a few sample fields.
    void missingFileKeepsTheBuiltInLook()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project p;
        buildKinds(p, prompter);
        p.EinstData.SysLibDAT = dir.path();
        QCOMPARE(GlobalDefinitionsFile(p), dir.filePath(QStringLiteral("DomoviaNX.GLD")));
        QVERIFY(!ReadGlobalDefinitions(p));
        QVERIFY(prompter.texts().isEmpty());
        const TFontInfo &f = p.VisuDefaults.Gauge.FontHead;
        QCOMPARE(f.Name, QStringLiteral("MS Sans Serif"));
        QCOMPARE(f.Size, 8);
        QCOMPARE(f.Color, 0u);
        QCOMPARE(f.StyleByte, quint8(1));
        QCOMPARE(p.VisuDefaults.Object.FontVal.Color, kColorWhite);
        QCOMPARE(p.VisuDefaults.Object.Panel.BevelInnerIdx, qint16(2));
        QCOMPARE(p.VisuDefaults.Button.Width, 120);
        QCOMPARE(p.VisuDefaults.Track.BarColor, kColorAqua);
    }

    void writeAndReadKeepTypesDefaultsAndInterfaces()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project p;
        buildKinds(p, prompter);
        // Taken after buildKinds, so it counts only built-in entries; the read-back later must add
        // exactly one.
        const qsizetype builtIn = p.TypDefList.count();
        p.TypDefList.append(QStringLiteral("Sonnensegel"),
            std::make_unique<TStrObj>(TStrObj { QStringLiteral("Sonnensegel;1Z:ein;2Z:aus"), 2 }));
        p.TypDefBList.append(QStringLiteral("Sonnensegel"),
            std::make_unique<TStrObj>(TStrObj { QStringLiteral("Sonnensegel;1B:RUP_Lamp0"), 2 }));

        // A value off the built-in look in every field of every line.
        int n = 3;
        // n runs from 3 to 8 over the six lines, so no two lines share a value. For Output (n = 3)
        // this gives width 303, height 73, head font size 12, colour 0xFF0003 and style 3.
        for (TVisuDefault *d :
            { &p.VisuDefaults.Output, &p.VisuDefaults.Object, &p.VisuDefaults.Gauge,
                &p.VisuDefaults.Track, &p.VisuDefaults.Dimmer, &p.VisuDefaults.RoomCtrl }) {
            d->Panel = TPanelInfo { qint32(0x123400 + n), qint16(n % 4), qint16((n + 1) % 4),
                qint16(n), qint16(n + 1), true };
            d->Width = 300 + n;
            d->Height = 70 + n;
            d->FontHead = TFontInfo { QStringLiteral("DejaVu Sans"), 9 + n, quint32(0xFF0000 + n),
                quint8(n % 16) };
            d->FontVal
                = TFontInfo { QStringLiteral("Arial"), 10 + n, quint32(n), quint8((n + 1) % 16) };
            ++n;
        }
        // Flags only where the line keeps them.
        p.VisuDefaults.Output.NoHeadline = true;
        p.VisuDefaults.Object.BarColor = 0x00FF00;
        p.VisuDefaults.Gauge.NoHeadline = true;
        p.VisuDefaults.Gauge.BarColor = 0x0000FF;
        p.VisuDefaults.Gauge.NoValue = true;
        p.VisuDefaults.Track.Stretch = true;
        p.VisuDefaults.Dimmer.NoValue = true;
        // The same colour constant the reader uses for Object.BarColor when the field cannot be
        // read, cast to the unsigned field type.
        p.VisuDefaults.Dimmer.BarColor = quint32(kClBtnFace);
        p.VisuDefaults.RoomCtrl.NoHeadline = true;
        p.VisuDefaults.RoomCtrl.Stretch = true;
        p.VisuDefaults.Button.Width = 90;
        p.VisuDefaults.Button.Height = 30;
        p.VisuDefaults.Button.FontVal = TFontInfo { QStringLiteral("Tahoma"), 12, 255, 3 };
        // BUTTF carries one font, so after reading only FontVal is compared.
        p.VisuDefaults.Button.FontHead = p.VisuDefaults.Button.FontVal;

        // Every field is set to a value off its default, so a field dropped in writing or reading
        // shows up in the comparisons.
        auto hif = std::make_unique<THdwInterface>();
        hif->Name = QStringLiteral("FHZ Keller");
        hif->IType = 2001;
        hif->Descr = QStringLiteral("Zentrale im Keller");
        hif->IPAdr = QStringLiteral("192.168.1.20");
        hif->IPPort = 2111;
        hif->SysID = 2000;
        hif->HdwAddr = QStringLiteral("/dev/ttyUSB0");
        hif->SerNo = QStringLiteral("A1B2");
        p.FHZInterfList.append(QStringLiteral("FHZ Keller"), std::move(hif));
        // A description that looks like an address must survive too.
        auto second = std::make_unique<THdwInterface>();
        second->Name = QStringLiteral("Garage");
        second->Descr = QStringLiteral("10.0.0.7");
        second->IPAdr = QStringLiteral("funk.local");
        p.FHZInterfList.append(QStringLiteral("Garage"), std::move(second));

        const QString path = dir.filePath(QStringLiteral("DomoviaNX.GLD"));
        QVERIFY(WriteGlobalDefinitions(p, path));

        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // The file is coded: the header is readable, but the section name "Defaults" does not
        // appear in plain bytes.
        QVERIFY(bytes.startsWith("@VLM317 - "));
        QVERIFY(!bytes.contains("Defaults")); // coded
        // The key is taken from the header as the byte two before its first CR, minus 32, and must
        // fall in the range the writer uses.
        const int key = quint8(bytes.at(bytes.indexOf('\r') - 2)) - 32;
        QVERIFY(key >= globaldefs::kKeyLow && key <= globaldefs::kKeyHigh);

        const QStringList lines = testsupport::decodedLines(path);
        const QStringList keys { QStringLiteral("OUTPP"), QStringLiteral("OUTPHF"),
            QStringLiteral("OUTPVF"), QStringLiteral("OBJPP"), QStringLiteral("OBJPHF"),
            QStringLiteral("OBJPVF"), QStringLiteral("GAUGEP"), QStringLiteral("GAUPHF"),
            QStringLiteral("GAUPVF"), QStringLiteral("TRAP"), QStringLiteral("TRAPHF"),
            QStringLiteral("TRAPVF"), QStringLiteral("DIMP"), QStringLiteral("DIMPHF"),
            QStringLiteral("DIMPVF"), QStringLiteral("ROOMCP"), QStringLiteral("ROOMCHF"),
            QStringLiteral("ROOMCVF"), QStringLiteral("BUTTP"), QStringLiteral("BUTTF") };
        QCOMPARE(lines.value(1), QStringLiteral("@TypDefs"));
        QCOMPARE(lines.value(2), QStringLiteral("TypDef=Sonnensegel;1Z:ein;2Z:aus"));
        QCOMPARE(lines.value(3), QStringLiteral("TypDefB=Sonnensegel;1B:RUP_Lamp0"));
        QCOMPARE(lines.value(4), QStringLiteral("@Defaults"));
        for (int i = 0; i < keys.size(); ++i)
            QVERIFY2(lines.value(5 + i).startsWith(keys[i] + u'='), qPrintable(lines.value(5 + i)));
        // Output has n = 3, so size 9 + 3 = 12, colour 0xFF0000 + 3 = 16711683 in decimal, and
        // style 3 % 16 = 3.
        QCOMPARE(lines.value(6), QStringLiteral("OUTPHF=DejaVu Sans;12;16711683;3"));
        QCOMPARE(lines.value(23), QStringLiteral("BUTTP=90;30"));
        QVERIFY(lines.value(25).startsWith(QStringLiteral("@FHZ2000")));
        QCOMPARE(lines.value(26),
            QStringLiteral(
                "FHZ=FHZ Keller;2001;Zentrale im Keller;192.168.1.20;2111;2000;/dev/ttyUSB0;A1B2"));

        Project q;
        buildKinds(q, prompter);
        QVERIFY(ReadGlobalDefinitions(q, path));
        QVERIFY(prompter.texts().isEmpty());
        QCOMPARE(q.TypDefList.count(), builtIn + 1);
        // The lowercase lookup must succeed, so TypDefList finds names regardless of case. Art (2)
        // survives the round trip as well.
        QCOMPARE(q.TypDefList.find(QStringLiteral("sonnensegel"))->s,
            QStringLiteral("Sonnensegel;1Z:ein;2Z:aus"));
        QCOMPARE(q.TypDefList.find(QStringLiteral("Sonnensegel"))->Art, quint8(2));
        QCOMPARE(q.TypDefBList.find(QStringLiteral("Sonnensegel"))->s,
            QStringLiteral("Sonnensegel;1B:RUP_Lamp0"));

        TVisuDefaults expected = p.VisuDefaults;
        // The read forces the Output width to 220 whatever the file holds (303 here), so the
        // expected value is adjusted before comparing.
        expected.Output.Width = 220; // the output panel is always this wide
        QVERIFY(sameDefault(q.VisuDefaults.Output, expected.Output));
        QVERIFY(sameDefault(q.VisuDefaults.Object, expected.Object));
        QVERIFY(sameDefault(q.VisuDefaults.Gauge, expected.Gauge));
        QVERIFY(sameDefault(q.VisuDefaults.Track, expected.Track));
        QVERIFY(sameDefault(q.VisuDefaults.Dimmer, expected.Dimmer));
        QVERIFY(sameDefault(q.VisuDefaults.RoomCtrl, expected.RoomCtrl));
        QCOMPARE(q.VisuDefaults.Button.Width, 90);
        QCOMPARE(q.VisuDefaults.Button.Height, 30);
        QVERIFY(sameFont(q.VisuDefaults.Button.FontVal, expected.Button.FontVal));

        // Interfaces come back in the order written. The Garage entry keeps its address-like Descr
        // and host-name IPAdr in their own fields.
        QCOMPARE(q.FHZInterfList.count(), 2);
        const THdwInterface *a = q.FHZInterfList.at(0);
        QCOMPARE(a->Name, QStringLiteral("FHZ Keller"));
        QCOMPARE(a->IType, 2001);
        QCOMPARE(a->Descr, QStringLiteral("Zentrale im Keller"));
        QCOMPARE(a->IPAdr, QStringLiteral("192.168.1.20"));
        QCOMPARE(a->IPPort, quint16(2111));
        QCOMPARE(a->SysID, 2000);
        QCOMPARE(a->HdwAddr, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(a->SerNo, QStringLiteral("A1B2"));
        QCOMPARE(q.FHZInterfList.at(1)->Descr, QStringLiteral("10.0.0.7"));
        QCOMPARE(q.FHZInterfList.at(1)->IPAdr, QStringLiteral("funk.local"));

        // A second save and load changes nothing.
        const QString again = dir.filePath(QStringLiteral("again.GLD"));
        QVERIFY(WriteGlobalDefinitions(q, again));
        // The header line is left out of the comparison. Index 4 of the rest is the OUTPP line,
        // where q now holds width 220 instead of the 303 first written.
        QStringList expectedAgain = lines.mid(1);
        expectedAgain[4].replace(QStringLiteral(";303;"), QStringLiteral(";220;"));
        QCOMPARE(testsupport::decodedLines(again).mid(1), expectedAgain);
    }

    // Texts are the user's: a "%5" in a name is text, not a place for a later field.
    void percentSignsInTextsStayText()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project p;
        buildKinds(p, prompter);
        p.VisuDefaults.Button.FontVal = TFontInfo { QStringLiteral("Font %2"), 12, 255, 3 };
        auto i = std::make_unique<THdwInterface>();
        i->Name = QStringLiteral("FHZ %5");
        i->IType = 2000;
        i->Descr = QStringLiteral("Keller %2 %8");
        i->IPAdr = QStringLiteral("%1");
        i->IPPort = 2110;
        i->SysID = 2000;
        i->HdwAddr = QStringLiteral("COM%7");
        i->SerNo = QStringLiteral("%6%%");
        p.FHZInterfList.append(QStringLiteral("FHZ %5"), std::move(i));
        const QString path = dir.filePath(QStringLiteral("DomoviaNX.GLD"));
        QVERIFY(WriteGlobalDefinitions(p, path));
        // Each field holds % sequences that QString::arg would take as placeholders; the written
        // line must carry them literally and in order.
        QCOMPARE(testsupport::decodedLines(path).last(),
            QStringLiteral("FHZ=FHZ %5;2000;Keller %2 %8;%1;2110;2000;COM%7;%6%%"));

        Project q;
        buildKinds(q, prompter);
        QVERIFY(ReadGlobalDefinitions(q, path));
        QCOMPARE(q.FHZInterfList.count(), 1);
        const THdwInterface &r = *q.FHZInterfList.at(0);
        QCOMPARE(QStringList({ r.Name, r.Descr, r.IPAdr, r.HdwAddr, r.SerNo }),
            QStringList({ "FHZ %5", "Keller %2 %8", "%1", "COM%7", "%6%%" }));
        QCOMPARE(q.VisuDefaults.Button.FontVal.Name, QStringLiteral("Font %2"));
        QCOMPARE(q.VisuDefaults.Button.FontVal.Size, 12);
    }

    // An uncoded file is read line by line; lines outside a known section and fields that fail to
    // parse are passed over without a message.
    void readingRulesOfHandWrittenFiles()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project p;
        buildKinds(p, prompter);
        const qsizetype builtIn = p.TypDefList.count();
        const QString path = dir.filePath(QStringLiteral("alt.GLD"));
        // Uncoded: line 1 does not begin with '@' and is read like every other line.
        writeUncoded(path,
            {
                QStringLiteral("TypDef=Vor;1Z:a"), // before any section: ignored
                QStringLiteral("@TypDefs und Rest"),
                QStringLiteral("TypDef=Licht;1Z:hell;2Z:dunkel"), // a built-in kind stays built-in
                QStringLiteral("TypDef=Pumpe;1Z:steht;2Z:läuft"),
                QStringLiteral("@HIFList"),
                QStringLiteral("HIF=alt;1;2"),
                QStringLiteral("@Defaults"),
                QStringLiteral("OUTPP=7;2;1;1;0;-1;300;80;-1"),
                QStringLiteral("OBJPP=rot;x;;;;;breit;hoch;z"),
                QStringLiteral("OBJPHF=Arial;groß;blau;fett"),
                QStringLiteral("BUTTP=5;5"),
                QStringLiteral("@FHZ2000"),
                QStringLiteral("FHZ=Alt;2000;Keller;192.168.1.9;port;sys;COM1;"),
                QStringLiteral("FHZ=Vertauscht;x;192.168.1.10;Dachboden;2112;2000;;"),
            });
        // A section header with trailing text ("@TypDefs und Rest") still opens that section, and
        // the line before any section adds nothing.
        QVERIFY(ReadGlobalDefinitions(p, path));
        QVERIFY(prompter.texts().isEmpty());

        QCOMPARE(p.TypDefList.count(), builtIn + 1);
        // Licht already exists as a built-in kind, so the file's entry neither adds a second one
        // nor changes its Art (1); only Pumpe is added.
        QCOMPARE(p.TypDefList.find(QStringLiteral("Licht"))->Art, quint8(1));
        QVERIFY(!p.TypDefList.contains(QStringLiteral("Vor")));
        QCOMPARE(p.TypDefList.find(QStringLiteral("Pumpe"))->s,
            QStringLiteral("Pumpe;1Z:steht;2Z:läuft"));

        const TVisuDefaults &v = p.VisuDefaults;
        // The file's width 300 gives way to the fixed 220, while the height and both flags come
        // from the file.
        QCOMPARE(v.Output.Width, 220);
        QCOMPARE(v.Output.Height, 80);
        QVERIFY(v.Output.NoHeadline);
        QVERIFY(v.Output.Panel.Border);
        // OBJPP holds text where numbers belong; the resulting panel colour, bevels, size and bar
        // colour are those checked below.
        QCOMPARE(v.Object.Panel.Color, kClBtnFace);
        QCOMPARE(v.Object.Panel.BevelInnerIdx, qint16(1));
        QCOMPARE(v.Object.Panel.BevelOuterIdx, qint16(0));
        QCOMPARE(v.Object.Width, 250);
        QCOMPARE(v.Object.Height, 60);
        QCOMPARE(v.Object.BarColor, quint32(kClBtnFace));
        // In OBJPHF only the font name is taken, and size, colour and style end up as 8, 0 and 0.
        QCOMPARE(v.Object.FontHead.Name, QStringLiteral("Arial"));
        QCOMPARE(v.Object.FontHead.Size, 8);
        QCOMPARE(v.Object.FontHead.Color, 0u);
        QCOMPARE(v.Object.FontHead.StyleByte, quint8(0));
        // BUTTP=5;5 is not taken: the button keeps width 120, as in the built-in look, and height
        // 40.
        QCOMPARE(v.Button.Width, 120);
        QCOMPARE(v.Button.Height, 40);

        // The HIF line under @HIFList adds no FHZ interface; only the two FHZ lines do.
        QCOMPARE(p.FHZInterfList.count(), 2);
        const THdwInterface *a = p.FHZInterfList.at(0);
        QCOMPARE(a->Descr, QStringLiteral("Keller"));
        QCOMPARE(a->IPAdr, QStringLiteral("192.168.1.9"));
        // The unreadable port and system fields end up as 2110 and 6000.
        QCOMPARE(a->IPPort, quint16(2110));
        QCOMPARE(a->SysID, 6000);
        QCOMPARE(a->HdwAddr, QStringLiteral("COM1"));
        const THdwInterface *b = p.FHZInterfList.at(1);
        QCOMPARE(b->IType, 0);
        // In this line the file has the description and address fields swapped. The reader returns
        // "Dachboden" as Descr and the dotted address as IPAdr, and the unreadable type "x"
        // becomes 0.
        QCOMPARE(b->Descr, QStringLiteral("Dachboden"));
        QCOMPARE(b->IPAdr, QStringLiteral("192.168.1.10"));
        QCOMPARE(b->IPPort, quint16(2112));
    }

    // The target's folder is an existing file, so the write must fail.
    void unwritableFileIsReportedAndKeepsNothingHalfDone()
    {
        QTemporaryDir dir;
        ScriptedPrompter prompter;
        Project p;
        p.setPrompter(&prompter);
        QFile blocker(dir.filePath(QStringLiteral("datei")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path
            = dir.filePath(QStringLiteral("datei/DomoviaNX.GLD")); // its folder is a file
        QVERIFY(!WriteGlobalDefinitions(p, path));
        // Exactly one message is shown, naming the path in native separators.
        QCOMPARE(prompter.texts(),
            QStringList { QStringLiteral("Fehler beim Schreiben der Datei %1. Bitte prüfen Sie die "
                                         "Verzeichnisangaben unter \"Konfigurieren->Einstellungen->"
                                         "Verzeichnisse\"")
                              .arg(QDir::toNativeSeparators(path)) });
        // Nothing is left behind in the directory, neither a partial file nor a temporary one,
        // only the blocking file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("datei") });
    }
};

QTEST_GUILESS_MAIN(TestGlobalDefinitions)
#include "test_global_definitions.moc"
