/*
 * Checks the project reader by building project files in memory, writing each into a temporary
 * directory and opening it, mostly through a ProjectDocument wrapped in Loaded and sometimes
 * through ReadProject alone. codedFile encodes every line with the line coding and a running sum,
 * then ends the file with one of the "@CS=" forms chosen by Cs, while uncodedFile writes the plain
 * form. Each test then compares the prompter's texts, the loaded model, the document's changed
 * flag and how often a new project was started. verifyFailed bundles the state every failing line
 * must leave behind, so the failing-line tests share one definition of failure.
 */
#include "core/files/ansi_codec.h"
#include "core/files/line_coding.h"
#include "core/files/project_dump.h"
#include "core/files/project_file_storage.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/text_asker.h"
#include "golden.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Chooses how codedFile ends the file: the true sum, the sum plus one, the same 32-bit value
// written as a negative signed number, a non-numeric text, or no sum line at all.
enum class Cs { Correct, Wrong, Signed, Missing, Garbage };

// A coded project file: header, marker word, "#CS#" (when announced), body, "@CS=" line.
QByteArray codedFile(const QStringList &body, Cs cs = Cs::Correct, bool announce = true,
    const QByteArray &eol = "\r\n")
{
    // The header line is not passed through encodeLine, so it does not enter the sum; eol is a
    // parameter so the line-end tests can use LF instead of CRLF.
    QByteArray out = linecoding::makeHeader() + eol;
    // encodeLine adds to this sum for every coded line in order, so the marker word and "#CS#"
    // count as well as the body.
    quint32 sum = 0;
    QStringList lines { QString::fromLatin1(linecoding::kMarkerWord) };
    if (announce)
        lines.append(QStringLiteral("#CS#"));
    lines.append(body);
    for (const QString &l : lines) {
        // Each line is turned into bytes first and then coded in place with kKey, which also
        // updates sum.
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
        // Writes the same 32 bits as a negative number, e.g. a sum of 4294967295 becomes -1; the
        // checksum rows expect the reader to accept this form without a warning.
        csLine = QStringLiteral("@CS=%1").arg(qint64(sum) - (qint64(1) << 32));
        break;
    case Cs::Garbage:
        csLine = QStringLiteral("@CS=zwölf");
        break;
    case Cs::Missing:
        return out;
    }
    // The sum line is coded like the others, but its own contribution must not alter the value
    // already written into it, so it feeds a throwaway accumulator.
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
    // The description repeats the name, and the extra lines follow OK and OF, so an extra "OD=" or
    // "OK=" line overrides these defaults; with no extra lines a record is six lines long.
    QStringList l { QStringLiteral("@Object=") + name, QStringLiteral("OD=") + name,
        QStringLiteral("OK=U"), QStringLiteral("OF=0") };
    l += extra;
    l += QStringLiteral("#CREATE");
    l += QStringLiteral("@C");
    return l;
}

// Counts the name questions of the new project a failed load starts; answers Cancel.
class CountingAsker : public TextAsker
{
public:
    // Holds a reference, so the counter it is given must outlive the asker.
    explicit CountingAsker(int &calls)
        : m_calls(calls)
    {
    }
    std::optional<QString> askText(const QString &, const QString &, int, const QString &) override
    {
        // Every question counts, so newProjectCalls tells how many new projects an open tried to
        // start.
        ++m_calls;
        return std::nullopt;
    }

private:
    int &m_calls;
};

// A project opened through its document, which was marked changed before.
struct Loaded
{
    // Members are built in declaration order, so storage and doc exist before project takes its
    // pointer into doc; reordering them would take the address of an unconstructed document.
    FileProjectStorage storage;
    ProjectDocument doc;
    // Points into doc, so a Loaded must stay at one address; load therefore hands it out on the
    // heap.
    Project *project = &DocumentAccess::writable(doc);
    ScriptedPrompter prompter;
    bool ok = false;
    int newProjectCalls = 0;

    // Marks the document changed so each test can see whether open cleared the flag (success or a
    // failing line) or kept it (a file refused as no project).
    Loaded()
    {
        doc.setStorage(&storage);
        project->setPrompter(&prompter);
        doc.markChanged();
    }
    void open(const QString &path)
    {
        // The asker lives only for this call, so it can only count questions asked while opening.
        CountingAsker asker(newProjectCalls);
        ok = doc.open(path, &asker);
    }
};

} // namespace

// Needed before Cs can be used as a column type in checksum_data.
Q_DECLARE_METATYPE(Cs)

class TestProjectReader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Incremented for each unnamed file, so every load writes a fresh p1.SPG, p2.SPG and so on,
    // and no test reads another's file.
    int m_fileNo = 0;

    QString writeFile(const QByteArray &content, const QString &name = {})
    {
        const QString path
            = m_dir.filePath(name.isEmpty() ? QStringLiteral("p%1.SPG").arg(++m_fileNo) : name);
        QFile f(path);
        // A short or failed write aborts the whole run, because every later check on that file
        // would be meaningless.
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // A new Loaded for each file keeps prompter texts and counters from leaking between rows.
    std::unique_ptr<Loaded> load(const QByteArray &content)
    {
        auto l = std::make_unique<Loaded>();
        l->open(writeFile(content));
        return l;
    }

    static QString lineError(int lineNo, const QString &line)
    {
        // The line number counts from the file's first line, the header, starting at 1.
        return QStringLiteral("Fehler beim Dateiladen in Zeile %1: ").arg(lineNo) + line;
    }

    static const QString &checksumWarning()
    {
        // Built once and returned by reference, so every comparison uses the same text.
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
        // Only the first message's kind is checked, and it must be an error rather than a warning.
        QCOMPARE(l.prompter.messages().first().kind, Prompter::Kind::Error);
        QCOMPARE(l.project->ObjList.count(), 0);
        QCOMPARE(l.project->ModulList.count(), 0);
        QCOMPARE(l.project->DevList.count(), 0);
        QCOMPARE(l.project->ViewList.count(), 0);
        QCOMPARE(l.project->UserList.count(), 0);
        // A failing line leaves the document unchanged, unlike a file refused as no project, which
        // keeps the changed flag.
        QVERIFY(!l.doc.isChanged());
        QVERIFY(l.project->FileName.isEmpty());
        // Exactly one new project must be started; the asker's cancel still leaves the count at
        // one.
        QCOMPARE(l.newProjectCalls, 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Pins the locale so the number texts below, such as the decimal comma in "2,5", are read
        // the same on every machine.
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid());
    }

    // Every section the writer produces, in a coded file with its checksum: the loaded
    // project must dump as the reviewed golden file (fixtures/alle_abschnitte-dump.txt shows
    // every value, the bindings by ordinal number and the resolved main object).
    void readsEveryWrittenSection()
    {
        const QDir fixtures = testsupport::fixtureDir();
        QFile source(fixtures.filePath(QStringLiteral("alle_abschnitte.SPG")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        // The fixture is the uncoded form: "." and the marker word, then the body.
        const QStringList body = ansi::decode(source.readAll())
                                     .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                     .mid(2);
        // Guards against the fixture changing silently; a different line count would make the
        // golden comparison test something else.
        QCOMPARE(body.size(), 189);
        auto l = std::make_unique<Loaded>();
        Project &p = *l->project;
        p.setPrompter(&l->prompter);
        // Registers hardware interfaces on the project before opening; the counts the reader
        // derives from them are checked after the load.
        auto fhz = [&p](const char *name, qint32 type) {
            auto i = std::make_unique<THdwInterface>();
            i->IType = type;
            p.FHZInterfList.append(QLatin1String(name), std::move(i));
        };
        fhz("A", 2000);
        fhz("B", 2001);
        fhz("C", 2002);
        // The fixture body is re-coded with a correct sum, so this load also goes through decoding
        // and the checksum check.
        const QString path = writeFile(codedFile(body));
        l->open(path);
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(), QStringList());
        QVERIFY(!l->doc.isChanged());
        // FileName holds the full path that was opened.
        QCOMPARE(p.FileName, path);
        QCOMPARE(p.FhzCountLow, 1);
        QCOMPARE(p.FhzCountHigh, 2);
        QVERIFY(golden::matches(
            DumpProject(p), fixtures.filePath(QStringLiteral("alle_abschnitte-dump.txt"))));
        // The dump shows only whether a password is set.
        QCOMPARE(p.EinstData.ProjectPassword, QStringLiteral("projekt"));
        QCOMPARE(p.AppUserPassword, QStringLiteral("appgeheim"));
        // Passw has four entries; the third and fourth must stay empty when the file gives only
        // two.
        QCOMPARE(QStringList(std::begin(p.Security.Passw), std::end(p.Security.Passw)),
            QStringList(
                { QStringLiteral("meisterpas"), QStringLiteral("zwei"), QString(), QString() }));
        QCOMPARE(p.UserList.find(QStringLiteral("anna"))->Passw, QStringLiteral("pw1"));

        // The references the dump shows by name point into the project's own lists.
        const TPSObj *o = p.ObjList.find(QStringLiteral("Licht1"));
        // The checks below compare pointers, not values, so each link must refer to the very entry
        // held in the project's list.
        const TPSModul *m = p.ModulList.at(0);
        const TDevice *dv = m->DeviceList[0];
        QCOMPARE(dv, p.DevList.find(QStringLiteral("Aktor1_K1")));
        QCOMPARE(m->DeviceList[1], p.DevList.find(QStringLiteral("Aktor1_K2")));
        QCOMPARE(dv->ModulP, m);
        QCOMPARE(dv->ObjP, o);
        QCOMPARE(o->DeviceP, dv);
        QCOMPARE(o->MainP, p.ObjList.find(QStringLiteral("Zentrale")));
        QCOMPARE(p.AnwSimSwitch, p.ObjList.find(QStringLiteral("Anwesenheitssimulation")));
    }

    void valueRules_data()
    {
        // Each row puts one extra line into a record named "Obj" and states the fields it must
        // leave behind.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("anwList");
        QTest::addColumn<QStringList>("varList");
        QTest::addColumn<QString>("descr");
        QTest::addColumn<QChar>("art");

        const QStringList none;
        // The defaults "Obj" and 'U' come from objectRecord's own OD and OK lines, so any row
        // showing them proves the extra line was ignored.
        const QString dflt = QStringLiteral("Obj");
        const QChar u = QLatin1Char('U');
        // Statement lines get a leading "-"; trailing blanks and tabs are dropped before it is
        // stored.
        QTest::newRow("statement gets its marker")
            << "*P=x:=1" << QStringList { "-x:=1" } << none << dflt << u;
        QTest::newRow("statement trailing blanks")
            << "*P=x:=1 \t" << QStringList { "-x:=1" } << none << dflt << u;
        // Here the value ";" counts as empty, so only the marker remains.
        QTest::newRow("statement only ';'") << "*P=;" << QStringList { "-" } << none << dflt << u;
        // The code after the third unquoted ";" is dropped: "Zaehler;Zahl;5;-1" keeps
        // "Zaehler;Zahl;5;".
        QTest::newRow("variable cut after third ;")
            << "*V=Zaehler;Zahl;5;-1" << none << QStringList { "Zaehler;Zahl;5;" } << dflt << u;
        // A ";" inside quotes does not count toward the three, so the cut falls after "\"a;b\";".
        QTest::newRow("variable with quoted ;")
            << "*V=T;Zeichen;\"a;b\";-3" << none << QStringList { "T;Zeichen;\"a;b\";" } << dflt
            << u;
        QTest::newRow("variable without code")
            << "*V=A;Farbe;rot;" << none << QStringList { "A;Farbe;rot;" } << dflt << u;
        QTest::newRow("empty art is a blank")
            << "OK=" << none << none << dflt << QChar(QLatin1Char(' '));
        QTest::newRow("art is the first character")
            << "OK=Nummer" << none << none << dflt << QChar(QLatin1Char('N'));
        // Blanks and tabs before the key are skipped, so the line still sets the description.
        QTest::newRow("leading control chars before key")
            << " \tOD=Neu" << none << none << "Neu" << u;
        QTest::newRow("value ';' becomes empty") << "OD=;" << none << none << "" << u;
        QTest::newRow("closing ; kept") << "OD=a;b;" << none << none << "a;b;" << u;
        QTest::newRow("first = splits") << "OD=a=b" << none << none << "a=b" << u;
        // Keys must match in case and end exactly at "=", so these three rows and the one with no
        // "=" change nothing.
        QTest::newRow("keys are case-sensitive") << "od=klein" << none << none << dflt << u;
        QTest::newRow("blank before = is no key") << "OD =x" << none << none << dflt << u;
        QTest::newRow("line without =") << "OD" << none << none << dflt << u;
        QTest::newRow("compiler-only line skipped") << "SV=3" << none << none << dflt << u;
    }

    void valueRules()
    {
        QFETCH(QString, line);
        // The record loads without messages, so every field checked below comes from the defaults
        // or from the one extra line.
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
        // Each row says whether the value fits the field's range and form; a misfit fails the
        // whole load.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");

        QTest::newRow("ON not a number") << "ON=abc" << false;
        QTest::newRow("ON empty") << "ON=" << false;
        // One above the largest qint32, while the next row, the smallest qint32, still loads.
        QTest::newRow("ON above qint32") << "ON=2147483648" << false;
        QTest::newRow("ON lowest qint32") << "ON=-2147483648" << true;
        QTest::newRow("OF above quint8") << "OF=256" << false;
        QTest::newRow("HWK negative") << "HWK=-1" << false;
        QTest::newRow("HWK above quint16") << "HWK=65536" << false;
        QTest::newRow("EXE highest") << "EXE=65535" << true;
        QTest::newRow("BI beyond 64 bit") << "BI=99999999999999999999999" << false;
        // A decimal comma is refused for this whole-number field but accepted for MIV below.
        QTest::newRow("BI with fraction") << "BI=1,5" << false;
        QTest::newRow("MIV integer") << "MIV=-20" << true;
        QTest::newRow("MIV float") << "MIV=2,5" << true;
        QTest::newRow("MAV float with dot") << "MAV=2.5" << true;
        QTest::newRow("MAV text") << "MAV=viel" << false;
        QTest::newRow("ALLV dot fall-back") << "ALLV=10.5" << true;
        QTest::newRow("ALLV text") << "ALLV=x" << false;
        // Text that parses as infinity is refused even though it is a floating-point form.
        QTest::newRow("ALLV infinite") << "ALLV=inf" << false;
        // Flag keys with a value other than the ones they know are ignored rather than failing.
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
        // Shows the three float forms the reader accepts: decimal comma, exponent and decimal
        // point.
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
        // failLine is the index in body of the line the reader must report.
        QTest::addColumn<int>("failLine"); // index in body
        const QString obj = QStringLiteral("@Object=A");
        QTest::newRow("non-numeric ON") << QStringList { obj, "OD=A", "ON=fünf", "@C" } << 2;
        QTest::newRow("unsigned MID negative")
            << QStringList { "@Module", "MName=M", "MID=-1" } << 2;
        // Without an "MName=" line no module exists yet, so "MTyp=" is the failing line.
        QTest::newRow("module line before any module") << QStringList { "@Module", "MTyp=X" } << 1;
        QTest::newRow("device line before any channel")
            << QStringList { "@Module", "MName=M", "@Device", "DON=3" } << 3;
        // After "@ModNext" starts module N, channel K belongs to M, so "DON=" finds no channel of
        // the current module.
        QTest::newRow("channel of a previous module") << QStringList { "@Module", "MName=M",
            "@Device", "DNam=K", "@ModNext", "MName=N", "@Device", "DON=3" }
                                                      << 7;
        QTest::newRow("IDC far too big")
            << QStringList { "@Module", "MName=M", "@Device", "DNam=K", "IDC=2000000000" } << 4;
        QTest::newRow("IDC negative")
            << QStringList { "@Module", "MName=M", "@Device", "DNam=K", "IDC=-1" } << 4;
        QTest::newRow("address byte too big")
            << QStringList { "@Module", "MName=M", "@Device", "DNam=K", "DAdr2=256" } << 4;
        // "-Vals" needs a view before it, and "-ColsW" needs a list panel, so each fails on its
        // own line.
        QTest::newRow("list panel without view") << QStringList { "@Init", "-Vals=1;2" } << 1;
        QTest::newRow("columns without list panel")
            << QStringList { "@Init", "View=V;1;1;1;1;;0", "-ColsW=1;" } << 2;
        QTest::newRow("Hist not a number") << QStringList { "@Init", "Hist=hoch" } << 1;
        QTest::newRow("permission code not a number") << QStringList { "@XTCB=alle" } << 0;
        // An empty name before the first ";" fails on the "@Object" line itself.
        QTest::newRow("object without name") << QStringList { "@Object=;UNU=1;", "OD=x" } << 0;
    }

    void failingLines()
    {
        QFETCH(QStringList, body);
        QFETCH(int, failLine);
        // The prefix loads an object first, so verifyFailed also proves that a later failure
        // discards what was already read.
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
        // Without a document there is no new-project question; the reader only reports the line
        // and empties the object list.
        QVERIFY(!ReadProject(p, path));
        QCOMPARE(prompter.texts(), QStringList { lineError(4, "ON=x") });
        QCOMPARE(p.ObjList.count(), 0);
    }

    void duplicateObjectFailsItsNextLine()
    {
        // "LICHT" matches "Licht" regardless of case, so the second record is refused.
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
        // Here the refused record has only placement sections, so the load succeeds with the
        // single warning.
        auto l = load(codedFile(body));
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(),
            QStringList { "Es gibt schon ein Objekt mit diesem Namen: Licht" });
        const TPSObj *o = l->project->ObjList.at(0);
        QCOMPARE(o->ObjDescr, QStringLiteral("eins"));
        // The first object keeps its own data; the second record's plan and visu lines are not
        // added to it.
        QVERIFY(o->Plan.isEmpty());
        QVERIFY(o->VisuForm.isEmpty());
    }

    void repeatedModuleAndChannelNamesMerge()
    {
        // Module and channel names are matched regardless of case, so "m1" continues M1 and "k1"
        // continues K1.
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
        // Later blocks only add what they set: the second M1 block sets a system ID but no type,
        // so "alt" stays.
        QCOMPARE(m1->ModTyp, QStringLiteral("alt"));
        QCOMPARE(m1->SysID, quint16(7));
        QCOMPARE(m2->ModTyp, QStringLiteral("zwei"));
        const TDevice *k1 = p.DevList.find(QStringLiteral("K1"));
        // K1's description is replaced by its second block and its location comes from the third
        // block, under M2, while its DON of 1 stays.
        QCOMPARE(k1->DevBez, QStringLiteral("neu"));
        QCOMPARE(k1->Location, QStringLiteral("Flur"));
        QCOMPARE(k1->OrdNo, 1);
        // The channel stays with its first module and appears there once.
        QCOMPARE(k1->ModulP, m1);
        // Naming K1 again under M2 neither moves it nor lists it twice, so M2 keeps only K2.
        QCOMPARE(m1->DeviceList, QList<TDevice *> { const_cast<TDevice *>(k1) });
        QCOMPARE(m2->DeviceList.size(), 1);
    }

    void channelWithoutModuleStaysUnowned()
    {
        // "@Device" before any "@Module" still creates the channel; the object's "ON=3" equals the
        // channel's "DON=3".
        auto l = load(codedFile({ "@Device", "DNam=Lose", "DON=3", "@Object=O", "ON=3", "@C" }));
        QVERIFY(l->ok);
        const TDevice *d = l->project->DevList.find(QStringLiteral("Lose"));
        QVERIFY(d);
        QCOMPARE(d->ModulP, nullptr);
        QCOMPARE(d->ObjP, l->project->ObjList.at(0));
        // The link is made in both directions even though the channel has no module.
        QCOMPARE(l->project->ObjList.at(0)->DeviceP, d);
    }

    void viewDefaults_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qint32>>("geometry");
        QTest::addColumn<quint32>("color");
        // Fields are name, top, left, width, height, picture and colour; the missing ones take 30,
        // 30, 610, 450 and the default colour.
        QTest::newRow("name only")
            << "View=V" << QList<qint32> { 30, 30, 610, 450 } << quint32(0xFFFFFF);
        QTest::newRow("six fields")
            << "View=V;1;2;3;4;bild.bmp" << QList<qint32> { 1, 2, 3, 4 } << quint32(0xFFFFFF);
        // Each bad field falls back on its own: "x" and the empty width take defaults, "2" is kept
        // and "4,5" is not a whole number.
        QTest::newRow("bad numbers")
            << "View=V;x;2;;4,5;b;rot" << QList<qint32> { 30, 2, 610, 450 } << quint32(0xFFFFFF);
        // A colour one past the 32-bit range is refused, so the default colour is kept.
        QTest::newRow("colour beyond 32 bit")
            << "View=V;1;1;1;1;b;4294967296" << QList<qint32> { 1, 1, 1, 1 } << quint32(0xFFFFFF);
    }

    void viewDefaults()
    {
        QFETCH(QString, line);
        QFETCH(QList<qint32>, geometry);
        // The uncoded form suffices here because only the section parsing is under test.
        auto l = load(uncodedFile({ "@Init", line }));
        QVERIFY(l->ok);
        QCOMPARE(l->project->ViewList.count(), 1);
        const TViewInfo *v = l->project->ViewList.at(0);
        QCOMPARE((QList<qint32> { v->Top, v->Left, v->Width, v->Height }), geometry);
        QTEST(v->BKColor, "color");
    }

    void listPanelStopsAtFirstNonNumber()
    {
        // Fields are read in order until "x"; that one and everything after it, font included, are
        // left at their defaults.
        auto l = load(uncodedFile({ "@Init", "View=V", "-Vals=5;6;700;x;9;9;9;9;9;9;Verdana" }));
        QVERIFY(l->ok);
        const TListViewInfo *panel = l->project->ViewList.at(0)->ListInfoViewP.get();
        QVERIFY(panel);
        QCOMPARE(panel->Top, 5);
        QCOMPARE(panel->Left, 6);
        QCOMPARE(panel->Width, 700);
        // Two columns, one row, the default background colour and Arial are the defaults the stop
        // leaves in place.
        QCOMPARE(panel->ColCount, 2);
        QCOMPARE(panel->RowCount, 1);
        QCOMPARE(panel->BgColor, quint32(0xFFFFFF));
        QCOMPARE(panel->FontName, QStringLiteral("Arial"));
    }

    void repeatedViewTakesLaterPanelLines()
    {
        // "View=a" repeats "A" regardless of case, so no third view is made and the following
        // panel lines go to A, not to B.
        auto l = load(uncodedFile({ "@Init", "View=A;1", "View=B;2", "View=a;9",
            "-Vals=1;1;1;1;1;1;1;1;1;1;F", "-Obj=O;x;" }));
        QVERIFY(l->ok);
        const Project &p = *l->project;
        QCOMPARE(p.ViewList.count(), 2);
        // The repeated view does not overwrite A's top of 1 with 9.
        QCOMPARE(p.ViewList.at(0)->Top, 1);
        QVERIFY(p.ViewList.at(0)->ListInfoViewP);
        QCOMPARE(p.ViewList.at(0)->ListInfoViewP->ObjectList, QStringList { "O;x;" });
        QVERIFY(!p.ViewList.at(1)->ListInfoViewP);
    }

    void visuFields_data()
    {
        // Each row gives the object's art and one visu line, and the fields that line must
        // produce.
        QTest::addColumn<QChar>("art");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("noInput");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QString>("pictures");
        QTest::addColumn<qint16>("outForm");

        const QChar u = QLatin1Char('U');
        // The third field "TRUE" sets NoInput, "~" in the picture list becomes ";", and "UF=2"
        // sets the output form.
        QTest::newRow("older TI key") << u << "S;I;TRUE;UF=2;IN=0;ST=true;TI=1:a~2:b~" << true
                                      << true << "1:a;2:b;" << qint16(2);
        QTest::newRow("writer's SI key")
            << u << "S;I;false;UF=1;ST=0;SI=x~" << false << false << "x;" << qint16(1);
        // Only "true" texts and "-1" count as true here; "1" and "ja" are false, and the
        // non-numeric "UF=x" gives 0.
        QTest::newRow("other boolean texts are false")
            << u << "S;I;1;UF=x;ST=ja" << false << false << "" << qint16(0);
        QTest::newRow("stretch only for I among art U")
            << u << "S;G;-1;UF=40000;ST=-1" << true << false << "" << qint16(0);
        QTest::newRow("stretch for D of any art")
            << QChar(QLatin1Char('B')) << "S;D;0;;ST=-1;UF=3" << false << true << "" << qint16(0);
        // A line with only the name leaves every other field at its default.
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
        // The numbers are left, top, width and height: "x" and the value beyond qint32 give 0, -5
        // is kept and the missing height is 0.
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
        // A statement of over 1500 characters must come back whole, with no cut at any shorter
        // length.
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
        // The limit counts the whole line, so the value may be three bytes shorter than
        // kMaxProjectLineBytes.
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
        // The value starts with X and continues with b, so the message prefix shows where the line
        // begins.
        QString value(valueSize, QLatin1Char('b'));
        value[0] = QLatin1Char('X');
        const QString line = QStringLiteral("*P=") + value;
        const QStringList body
            = objectRecord(QStringLiteral("Obj"), { line, QStringLiteral("OD=danach") });
        auto l = load(coded ? codedFile(body) : uncodedFile(body));
        if (!fails) {
            QVERIFY(l->ok);
            // The stored statement is "-" plus the value, one longer than valueSize.
            QCOMPARE(l->project->ObjList.at(0)->AnwList.first().size(), valueSize + 1);
            // "OD=danach" after the long line shows that reading continues correctly after it.
            QCOMPARE(l->project->ObjList.at(0)->ObjDescr, QStringLiteral("danach"));
            return;
        }
        const int lineNo = (coded ? 3 : 2) + 5;
        // The message shows only the first 200 characters of the overlong line.
        verifyFailed(*l, lineError(lineNo, line.left(200)));
    }

    void checksum_data()
    {
        QTest::addColumn<Cs>("cs");
        QTest::addColumn<bool>("announce");
        QTest::addColumn<bool>("warned");
        // A warning is expected only when "#CS#" announced a sum and the sum is wrong, unreadable
        // or missing.
        QTest::newRow("correct") << Cs::Correct << true << false;
        QTest::newRow("signed form") << Cs::Signed << true << false;
        QTest::newRow("mismatch") << Cs::Wrong << true << true;
        QTest::newRow("not a number") << Cs::Garbage << true << true;
        QTest::newRow("file cut before the sum") << Cs::Missing << true << true;
        // Without "#CS#" no sum is checked, so even a wrong or missing one passes silently.
        QTest::newRow("not announced, wrong sum") << Cs::Wrong << false << false;
        QTest::newRow("not announced, no sum") << Cs::Missing << false << false;
    }

    void checksum()
    {
        QFETCH(Cs, cs);
        QFETCH(bool, announce);
        QFETCH(bool, warned);
        auto l = load(codedFile(objectRecord(QStringLiteral("Obj")), cs, announce));
        // A checksum problem is only a warning; the load still succeeds.
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(), warned ? QStringList { checksumWarning() } : QStringList());
        if (warned)
            QCOMPARE(l->prompter.messages().first().kind, Prompter::Kind::Warning);
        // The data stay loaded either way.
        QCOMPARE(l->project->ObjList.count(), 1);
        // The warned load still counts as unchanged, as after any successful open.
        QVERIFY(!l->doc.isChanged());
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
        // In an uncoded file both "#CS#" and "@CS=1" are ignored and no sum is checked.
        auto l = load(uncodedFile({ "#CS#", "@Object=A", "OD=a", "@C", "@CS=1" }));
        QVERIFY(l->ok);
        QCOMPARE(l->prompter.texts(), QStringList());
        // "@CS=1" after "@C" neither fails nor disturbs the object read before it.
        QCOMPARE(l->project->ObjList.at(0)->ObjDescr, QStringLiteral("a"));
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QStringList body = objectRecord(QStringLiteral("A"), { "OD=ende" });
        QTest::newRow("coded LF") << codedFile(body, Cs::Correct, true, "\n");
        // chop(2) removes the last CRLF, chop(1) the last LF, so the final line ends with no line
        // end.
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

    // Bytes that are no project are refused with their own message before anything of the
    // open project is given up; the reader alone (as the command line uses it) refuses them
    // the same way.
    void notAProjectFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("Einkaufsliste\r\nMilch\r\n");
        // Binary bytes with explicit lengths, since they contain NULs.
        QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("random") << QByteArray("\x13\xf7.\x00\x9c\r\n\x01", 8);
        QTest::newRow("NUL bytes") << QByteArray(5000, '\0');
        // A first line that begins with a dot but holds more text is refused too.
        QTest::newRow("dot and more") << QByteArray(".x\r\n@Object=A\r\n");
    }

    void notAProjectFile()
    {
        QFETCH(QByteArray, content);
        const QString path = writeFile(content);
        const QString message = QStringLiteral(
            "Die Datei %1 ist keine DomoviaNX-Projektdatei und wird nicht geöffnet")
                                    .arg(QDir::toNativeSeparators(path));
        Loaded l;
        // An object exists before the open, so the checks below can prove it survives the refusal.
        l.project->CreateObject(QStringLiteral("Lampe"), true, false);
        l.open(path);
        QVERIFY(!l.ok);
        QCOMPARE(l.prompter.texts(), QStringList { message });
        QVERIFY(l.project->ObjList.contains(QStringLiteral("Lampe")));
        // The changed flag stays set and no new project is started, because nothing was given up.
        QVERIFY(l.doc.isChanged());
        QCOMPARE(l.newProjectCalls, 0);

        Project p;
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        // ReadProject alone gives the same message and leaves FileName empty.
        QVERIFY(!ReadProject(p, path));
        QCOMPARE(prompter.texts(), QStringList { message });
        QVERIFY(p.FileName.isEmpty());
    }

    void wrongHeader_data()
    {
        QTest::addColumn<QByteArray>("content");
        // These start with "@" but do not carry the expected header, so the version message is
        // shown.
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
        // A wrong header is refused before any new project is started.
        QCOMPARE(l->newProjectCalls, 0);
    }

    void fileNames()
    {
        Project p;
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        QTemporaryDir projectDir;
        // A name not found as given is looked up in this directory, so the message names the path
        // there.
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
        // Trailing blanks are dropped; FileName keeps the name as given, not the full path in the
        // directory.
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
        FileProjectStorage storage;
        ProjectDocument doc;
        doc.setStorage(&storage);
        Project &p = DocumentAccess::writable(doc);
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        // An old object and the changed flag show that a successful open replaces the whole
        // project.
        p.CreateObject(QStringLiteral("Alt"), true, false);
        doc.markChanged();
        QVERIFY(doc.isChanged());
        const QString path = writeFile(codedFile(objectRecord(QStringLiteral("Neu"))));
        QVERIFY(doc.open(path));
        QCOMPARE(p.FileName, path);
        QCOMPARE(p.ObjList.count(), 1);
        // Only the new object remains, and it is the first key in the list.
        QCOMPARE(p.ObjList.keyAt(0), QStringLiteral("Neu"));
        QVERIFY(!doc.isChanged());

        // Cancelled dialog: nothing happens.
        QVERIFY(!doc.open(QString()));
        QCOMPARE(p.ObjList.count(), 1);
        QCOMPARE(prompter.texts(), QStringList());

        QCOMPARE(kProjectFileExtension, QStringLiteral("SPG"));
        QCOMPARE(OpenProjectFilters(),
            QStringList({ "Projekt (*.SPG)", "Sicherungskopien (*.SPB *SPC)",
                "automatische Sicherungen (*.SPA)" }));
        p.EinstData.SysLibDAT = QStringLiteral("/daten/spg");
        // The start directory of the open dialog follows SysLibDAT.
        QCOMPARE(OpenProjectStartDir(p), QStringLiteral("/daten/spg"));
    }

    // The app password and the heating profiles belong to the file they came from: the next
    // project starts without them, and the workstation's own heating profiles stay.
    void projectValuesStayWithTheirProject()
    {
        FileProjectStorage storage;
        ProjectDocument doc;
        doc.setStorage(&storage);
        Project &p = DocumentAccess::writable(doc);
        ScriptedPrompter prompter;
        p.setPrompter(&prompter);
        // This profile belongs to the workstation settings and must survive every open.
        p.EinstData.HeatProfiles = QStringLiteral("Werkstatt;07:00;20");
        const QString first = writeFile(
            codedFile(QStringList { QStringLiteral("@Config"), QStringLiteral("APPUP1=appgeheim"),
                          QStringLiteral("HEATPR=Profil1;06:00;21") }
                + objectRecord(QStringLiteral("Alt"))));
        const QString second = writeFile(codedFile(objectRecord(QStringLiteral("Neu"))));
        QVERIFY(doc.open(first));
        QCOMPARE(p.EinstData.HeatProfiles, QStringLiteral("Werkstatt;07:00;20"));
        QCOMPARE(p.AppUserPassword, QStringLiteral("appgeheim"));
        // The file's profile goes into the project's own field, not the workstation's.
        QCOMPARE(p.HeatProfiles, QStringLiteral("Profil1;06:00;21"));
        QVERIFY(doc.open(second));
        // Opening a second file without these lines clears both values instead of carrying them
        // over.
        QVERIFY(p.AppUserPassword.isEmpty());
        QVERIFY(p.HeatProfiles.isEmpty());
        const QString saved = m_dir.filePath(QStringLiteral("zweites.SPG"));
        QVERIFY(WriteProject(p, saved, WriteMode::Direct));
        const QStringList lines = testsupport::decodedLines(saved);
        QVERIFY(lines.contains(QStringLiteral("@Object=Neu")));
        // The written file must carry neither key, so the cleared values are truly gone.
        for (const QString &l : lines)
            QVERIFY2(
                !l.startsWith(QLatin1String("APPUP")) && !l.startsWith(QLatin1String("HEATPR")),
                qPrintable(l));
        QCOMPARE(prompter.texts(), QStringList());
    }

    void hostileInput_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ok");

        QByteArray garbage;
        // A fixed seed makes the "random" bytes the same on every run, so a failure can be
        // repeated.
        quint32 seed = 12345;
        for (int i = 0; i < 20000; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, and only the top byte of each step is
            // appended.
            seed = seed * 1103515245u + 12345u;
            garbage.append(char(seed >> 24));
        }
        // Rows marked true must simply load without crashing or failing; rows marked false must
        // fail on one line.
        QTest::newRow("binary garbage") << (QByteArray(".\r\n") + garbage) << true;
        QTest::newRow("coded garbage") << (linecoding::makeHeader() + "\r\n" + garbage) << true;
        QTest::newRow("only @ lines")
            << QByteArray(".\r\n").append(QByteArray("@\r\n").repeated(5000)) << true;
        QTest::newRow("header only") << linecoding::makeHeader() << true;
        QTest::newRow("huge numbers")
            << uncodedFile({ "@Object=A", "ON=999999999999999999999999999999" }) << false;
        // An IDC of 65535 is accepted here, while failingLines refuses 2000000000 and -1.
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
        // A line of 2 MiB is over the line limit, whether it ends with a line end or at the end of
        // file.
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
            // A failure yields exactly one message, a line error, and leaves no objects behind.
            QCOMPARE(l->prompter.texts().size(), 1);
            QVERIFY(l->prompter.texts().first().startsWith(
                QStringLiteral("Fehler beim Dateiladen in Zeile ")));
            QCOMPARE(l->project->ObjList.count(), 0);
        }
        // Whether the load succeeds or fails, the document ends unchanged.
        QVERIFY(!l->doc.isChanged());
    }
};

// Runs the tests without a GUI application, since no widgets are involved.
QTEST_GUILESS_MAIN(TestProjectReader)
#include "test_project_reader.moc"
