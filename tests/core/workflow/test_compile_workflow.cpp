// The compile workflow with the real compiler program: work file, compiler run, renamed
// outputs, the listing in the error log and the object opened at a syntax error.

#include "core/files/ansi_codec.h"
#include "core/model/prompter.h"
#include "core/workflow/compile_workflow.h"
#include "house_project.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands in for the compile dialogs. Each callback is recorded in a public list, and the tests
// assert on those lists after Compile returns.
class FakeUi : public CompileUi
{
public:
    // One shown message: its text, whether it had an OK button, and the tick count it was shown
    // for.
    struct Shown
    {
        QString text;
        bool ok;
        int ticks;
    };
    QList<Shown> messages;
    int messageLists = 0;
    // The name of each object the workflow asked to open, paired with the start position it was
    // opened at.
    QList<QPair<QString, TDefStart>> opened;
    // The millisecond counts of each pause the workflow asked for.
    QList<int> waits;

    void showMessage(const QString &text, bool okButton, int ticks) override
    {
        messages.append({ text, okButton, ticks });
    }
    void showMessageList() override { ++messageLists; }
    // Only the name is kept, so the entry stays valid after the project object is gone.
    void openObject(TPSObj &obj, const TDefStart &start) override
    {
        opened.append({ obj.ObjNam, start });
    }
    void wait(int ms) override { waits.append(ms); }
};

} // namespace

class TestCompileWorkflow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Records every prompt the project raises, in place of message boxes; tests read them through
    // messages() and texts().
    ScriptedPrompter m_prompter;
    FakeUi m_ui;
    // Shared with each workflow under test. Its contents show whether a compile restarted the log.
    ErrorLog m_log;
    // The paths handed to writeCompileResult, in the order they were reported.
    QStringList m_compileResults;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Builds the sample house and routes its prompts to the scripted prompter. It also places the
    // project file in the temporary folder, so the code file and listing land there beside it.
    void prepare(Project &p)
    {
        house::build(p);
        p.setPrompter(&m_prompter);
        p.FileName = path(u"Haus.SPG"_qs);
    }

    CompileSettings settings()
    {
        CompileSettings s;
        // DOMOVIA_PROGRAM_DIR is a build-time macro naming the folder that holds the compiler
        // program. noCompilerMeansNoListing replaces it with a folder that has none.
        s.programDir = QStringLiteral(DOMOVIA_PROGRAM_DIR);
        // Captures this, so the settings must not outlive the test object.
        s.writeCompileResult = [this](const QString &f) { m_compileResults << f; };
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts use German formats, such as 24.12.24 dates and decimal commas, so the
        // locale is pinned before any test runs.
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // Each test starts with an empty folder, so a leftover Haus.CEP or Haus.LST from an
        // earlier test cannot satisfy an exists check.
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(path(f));
        m_prompter.clear();
        m_ui = FakeUi();
        m_log.clear();
        // A seeded line lets tests tell whether a compile started the log afresh or appended to
        // it.
        m_log.AddLogLine(u"vom letzten Mal"_qs);
        m_compileResults.clear();
    }

    void successOnThisPc()
    {
        Project p;
        prepare(p);
        house::addEveryFormMacro(p);
        // An earlier code file readable by everyone is replaced by one for its owner only:
        // the code carries the mail password.
        QFile earlier(path(u"Haus.CEP"_qs));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        // The earlier file is left readable by group and others, so the check below shows that the
        // new code file did not inherit those rights.
        QVERIFY(earlier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        CompileWorkflow flow(p, m_log, m_ui, settings());
        QVERIFY(flow.Compile(CompileMode::Run));

        QVERIFY(QFile::exists(path(u"Haus.CEP"_qs)));
        QVERIFY(QFileInfo(path(u"Haus.CEP"_qs)).size() > 0);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        // Masking with every group and other bit must leave nothing: the new file is for its owner
        // only.
        QCOMPARE(QFile::permissions(path(u"Haus.CEP"_qs)) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path(u"Haus.CEP"_qs)) & QFileDevice::ReadOwner);
        QVERIFY(QFile::exists(path(u"Haus.LST"_qs)));
        QVERIFY(!QFile::exists(path(u"Act_File.CEX"_qs)));
        // After a Run compile, neither Act_File.CEX nor the transfer name Haus.CEX is left in the
        // folder.
        QVERIFY(!QFile::exists(path(u"Haus.CEX"_qs)));
        QCOMPARE(flow.lastCodeFile(), path(u"Haus.CEP"_qs));
        QCOMPARE(m_compileResults, QStringList { path(u"Haus.CEP"_qs) });
        // Compiling does not count as saving: no project file is written.
        QVERIFY(!QFile::exists(p.FileName));

        // The log starts afresh with the listing, then the time-stamped success.
        QCOMPARE(m_log.lines().value(0), u"SUCCESS"_qs);
        QVERIFY(m_log.newest().endsWith(u" >Ausführungscode erfolgreich erstellt"_qs));
        QVERIFY(!m_log.lines().contains(u"vom letzten Mal"_qs));
        QCOMPARE(m_ui.messages.size(), 1);
        QCOMPARE(m_ui.messages[0].text, u"Ausführungscode erfolgreich erstellt"_qs);
        QVERIFY(m_ui.messages[0].ok);
        // A Run success shows an OK button for 26 ticks. The transfer cases below show no OK
        // button, for 21 ticks.
        QCOMPARE(m_ui.messages[0].ticks, 26);
        // Run mode asks for no pause; the transfer cases expect one pause of 2000 ms.
        QVERIFY(m_ui.waits.isEmpty());
        QVERIFY(m_prompter.messages().isEmpty());
    }

    void codeFileForTheCentralUnit_data()
    {
        QTest::addColumn<bool>("central");
        QTest::addColumn<QString>("ownIp");
        QTest::addColumn<QString>("file");
        // The central unit is at 192.168.1.9. Haus.CEX is written only when the central flag is on
        // and this PC's own address differs from that one. An equal address, or the flag off,
        // gives Haus.CEP.
        QTest::newRow("central unit elsewhere") << true << u"192.168.1.5"_qs << u"Haus.CEX"_qs;
        QTest::newRow("central unit is this PC") << true << u"192.168.1.9"_qs << u"Haus.CEP"_qs;
        QTest::newRow("engine on this PC") << false << u"192.168.1.5"_qs << u"Haus.CEP"_qs;
    }
    void codeFileForTheCentralUnit()
    {
        QFETCH(bool, central);
        QFETCH(QString, ownIp);
        QFETCH(QString, file);
        Project p;
        prepare(p);
        p.EinstData.ProgramDir = QStringLiteral(DOMOVIA_PROGRAM_DIR);
        p.EinstData.ExecEInCent = central;
        p.EinstData.IPAdrOwn = ownIp;
        p.EinstData.IPExecE = u"192.168.1.9"_qs;
        // CompileSettingsOf takes the compiler folder from EinstData, which is why ProgramDir is
        // set above. These settings also carry no writeCompileResult recorder from this fixture.
        CompileWorkflow flow(p, m_log, m_ui, CompileSettingsOf(p.EinstData));
        QVERIFY(flow.Compile(CompileMode::Transfer));
        QCOMPARE(flow.lastCodeFile(), path(file));
        QVERIFY(QFile::exists(path(file)));
        QCOMPARE(m_ui.messages.size(), 1);
        QVERIFY(!m_ui.messages[0].ok);
        QCOMPARE(m_ui.messages[0].ticks, 21);
        // A Transfer compile pauses exactly once, for 2000 ms.
        QCOMPARE(m_ui.waits, QList<int> { 2000 });
    }

    void syntaxErrorOpensTheObject_data()
    {
        // Each row gives the faulty statement, the row the dialog is expected to open at, the
        // listing line expected in the log, and the message the object dialog gets.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("msg");
        QTest::newRow("unknown object")
            << u"Lampe9 einschalten"_qs << 2
            << u"SYNTAX ERROR;ERROR 201;Objekt:NACHT;Zeile :2;Text:Lampe9 einschalten;Text:Lampe9; - Objektname nicht gefunden"_qs
            << u"Syntaxfehler in Zeile: Lampe9 einschalten - Objektname nicht gefunden- Ausdruck: Lampe9"_qs;
        // 262 loses its expression before it reaches the dialog.
        QTest::newRow("sonst alone")
            << u"sonst"_qs << 2
            << u"SYNTAX ERROR;Fehler 262;Objekt:NACHT;Zeile :2;Text:sonst;Text:sonst; - sonst ohne zugehöriges wenn"_qs
            << u"Syntaxfehler in Zeile: sonst - sonst ohne zugehöriges wenn"_qs;
        // Code 100 comes in a different layout, "SYNTAX ERROR 100;" with no separate error field,
        // yet it still reaches the dialog with its expression.
        QTest::newRow("missing quote")
            << u"Anzeige:=\"Hallo"_qs << 2
            << u"SYNTAX ERROR 100;Objekt:NACHT;Zeile :2;Text:Anzeige:=\"Hallo;Text:\"Hallo; - Fehlendes Hochkomma"_qs
            << u"Syntaxfehler in Zeile: Anzeige:=\"Hallo - Fehlendes Hochkomma- Ausdruck: \"Hallo"_qs;
    }
    void syntaxErrorOpensTheObject()
    {
        QFETCH(QString, line);
        QFETCH(int, row);
        QFETCH(QString, logged);
        QFETCH(QString, msg);
        Project p;
        prepare(p);
        // The faulty statement is the third entry, after a menu line and a manual line. The dialog
        // row expected matches the listing's "Zeile :2", not the entry's position in AnwList.
        p.ObjList.find(u"Nacht"_qs)->AnwList = { house::menu(u"Lampe einschalten"_qs),
            house::manual(u"Lampe ausschalten"_qs), house::manual(line) };
        // An older code file stays: it is replaced only by a new one.
        QFile old(path(u"Haus.CEP"_qs));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();

        CompileWorkflow flow(p, m_log, m_ui, settings());
        // A syntax error makes Compile return false.
        QVERIFY(!flow.Compile(CompileMode::Run));
        QCOMPARE(m_ui.opened.size(), 1);
        QCOMPARE(m_ui.opened[0].first, u"Nacht"_qs);
        const TDefStart &start = m_ui.opened[0].second;
        // A located syntax error opens the object with Code 2 on Page 1, at the listing's row.
        QCOMPARE(start.Code, qint16(2));
        QCOMPARE(start.Page, quint8(1));
        QCOMPARE(int(start.GPos), row);
        // The message is built as "Syntaxfehler in Zeile: " plus the statement, " - " plus the
        // description, and "- Ausdruck: " plus the expression when one is kept. There is no blank
        // before the dash of "- Ausdruck".
        QCOMPARE(start.Msg, msg);
        QVERIFY(flow.located());
        QCOMPARE(flow.located()->row, row);
        QCOMPARE(
            m_log.lines(), QStringList({ u"Ausführungscode nicht erstellt: 1 Fehler"_qs, logged }));
        QCOMPARE(m_ui.messageLists, 0);
        // With an object opened, neither a message box nor the message list appears.
        QVERIFY(m_ui.messages.isEmpty());
        // The empty older code file is still there after the failed compile.
        QVERIFY(QFile::exists(path(u"Haus.CEP"_qs)));
        // A failed compile reports no result file.
        QVERIFY(m_compileResults.isEmpty());
    }

    // Every code the compiler reports for a statement line reaches the object dialog with
    // the workstation's description.
    void everyCodeIsLocated_data()
    {
        // Each row is named after the compiler code its statement lines provoke. It gives those
        // lines, the row expected in the dialog, and the description expected after " - ".
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("description");
        // t, g and m wrap a text as a manual, generated or menu line through the house helpers.
        const auto t = [](const char16_t *x) { return house::manual(QString::fromUtf16(x)); };
        const auto g = [](const char16_t *x) { return house::generated(QString::fromUtf16(x)); };
        const auto m = [](const char16_t *x) { return house::menu(QString::fromUtf16(x)); };
        QTest::newRow("100") << QStringList { t(u"Anzeige:=\"x") } << 1
                             << u"Fehlendes Hochkomma"_qs;
        QTest::newRow("201") << QStringList { t(u"X9 einschalten") } << 1
                             << u"Objektname nicht gefunden"_qs;
        QTest::newRow("209") << QStringList { t(u"Temp umschalten") } << 1
                             << u"Falscher Objekttyp"_qs;
        QTest::newRow("216") << QStringList { t(u"Anzeigen(\"a\" 1)") } << 1
                             << u"Komma erwartet"_qs;
        QTest::newRow("220") << QStringList { t(u"Zaehler:=*2") } << 1 << u"Fehler in Ausdruck"_qs;
        QTest::newRow("221") << QStringList { t(u"Zaehler:=1 Temp") } << 1
                             << u"Fehlender Operator in Ausdruck"_qs;
        QTest::newRow("222") << QStringList { t(u"Zaehler:=(1") } << 1 << u"Klammer zu fehlt"_qs;
        QTest::newRow("225") << QStringList { t(u"sichtbar Lampe") } << 1
                             << u"offene Klammer erwartet"_qs;
        QTest::newRow("227") << QStringList { t(u"sichtbar(Lampe Rollo)") } << 1
                             << u"Schliessende Klammer erwartet"_qs;
        QTest::newRow("230") << QStringList { t(u"Rollo fahren auf \"zu\"") } << 1
                             << u"Konstante ist hier unzulässig"_qs;
        QTest::newRow("240") << QStringList { t(u"Lampe an") } << 1 << u"Unerwarteter Ausdruck"_qs;
        QTest::newRow("250") << QStringList { t(u"Lampe einschalten"),
            t(u"wenn Lampe eingeschaltet dann") }
                             << 2 << u"endewenn fehlt"_qs;
        QTest::newRow("251") << QStringList { t(u"endewenn") } << 1
                             << u"endewenn ohne zugehöriges wenn"_qs;
        QTest::newRow("252") << QStringList { t(u"wenn Lampe eingeschaltet"), t(u"endewenn") } << 1
                             << u"dann fehlt in Wenn-Bedingung"_qs;
        QTest::newRow("256") << QStringList { t(u"wenn Temp =< 1 dann"), t(u"endewenn") } << 1
                             << u"fehlerhafter Vergleichsoperator"_qs;
        // A menu line alone is expected to open the dialog at row 0, as are the generated lines of
        // rows 263 and 266.
        QTest::newRow("261") << QStringList { m(u"wenn-Block-Ende") } << 0
                             << u"endewenn ohne zugehöriges wenn"_qs;
        QTest::newRow("262") << QStringList { t(u"sonst") } << 1
                             << u"sonst ohne zugehöriges wenn"_qs;
        QTest::newRow("263") << QStringList { g(u"WENN Temp ZWISCHEN 1,0 UND 2,0"), g(u"ENDEWENN") }
                             << 0 << u"dann fehlt in Wenn-Bedingung"_qs;
        QTest::newRow("264") << QStringList { t(u"wenn Lampe eingeschaltet sonst"), t(u"endewenn") }
                             << 1 << u"dann fehlt in Wenn-Bedingung"_qs;
        QTest::newRow("265") << QStringList { t(u"wenn Lampe eingeschaltet dann"), t(u"sonst"),
            t(u"sonst"), t(u"endewenn") }
                             << 3 << u"sonst ohne zugehöriges wenn"_qs;
        QTest::newRow("266") << QStringList { g(u"ENDEWENN") } << 0
                             << u"endewenn ohne zugehöriges wenn"_qs;
        // Sixty-five open brackets in one expression make the compiler report code 999, "Zuwenig
        // Speicher".
        QTest::newRow("999") << QStringList { t(u"Zaehler:=") + QString(65, QLatin1Char('('))
            + u"1"_qs } << 1 << u"Zuwenig Speicher"_qs;
    }
    void everyCodeIsLocated()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, row);
        QFETCH(QString, description);
        Project p;
        prepare(p);
        p.ObjList.find(u"Nacht"_qs)->AnwList = lines;
        CompileWorkflow flow(p, m_log, m_ui, settings());
        QVERIFY(!flow.Compile(CompileMode::Run));
        QCOMPARE(m_ui.opened.size(), 1);
        QCOMPARE(m_ui.opened[0].first, u"Nacht"_qs);
        QCOMPARE(int(m_ui.opened[0].second.GPos), row);
        // On failure QVERIFY2 prints the actual message, so a wrong description shows up in the
        // test output.
        QVERIFY2(m_ui.opened[0].second.Msg.contains(u" - "_qs + description),
            qPrintable(m_ui.opened[0].second.Msg));
    }

    // The listing names objects by their stored name; an object whose list key differs
    // (typed with a blank) is not found, and reading goes on to the next syntax error.
    void unknownListingObjectDoesNotStopReading()
    {
        Project p;
        // Created before prepare, so the object is in the project when the house is built.
        TPSObj *flur = p.CreateObject(u"Flur Taster"_qs, true, false);
        flur->AnwList = { house::manual(u"Lampe9 einschalten"_qs) };
        prepare(p);
        // Temp einschalten provokes code 209 in Nacht, which becomes the first error that can be
        // located.
        p.ObjList.find(u"Nacht"_qs)->AnwList = { house::manual(u"Temp einschalten"_qs) };
        CompileWorkflow flow(p, m_log, m_ui, settings());
        QVERIFY(!flow.Compile(CompileMode::Run));
        // The error count line plus one listing line for each of the two syntax errors.
        QCOMPARE(m_log.lines().size(), 3);
        // The listing writes the blank of "Flur Taster" as an underscore, in capitals. That name
        // does not match the list key, so this error cannot be located.
        QVERIFY(m_log.lines()[1].contains(u"Objekt:FLUR_TASTER"_qs));
        QCOMPARE(m_ui.opened.size(), 1);
        QCOMPARE(m_ui.opened[0].first, u"Nacht"_qs);
        QCOMPARE(m_ui.opened[0].second.Msg,
            u"Syntaxfehler in Zeile: Temp einschalten - Falscher Objekttyp- Ausdruck: Temp"_qs);
    }

    // A located syntax error opens its object, but the error log still gets every line of
    // the listing: the faults after it and those without an object too.
    void everyListingLineIsLogged()
    {
        Project p;
        prepare(p);
        p.ObjList.find(u"Nacht"_qs)->AnwList
            = { house::manual(u"Lampe9 einschalten"_qs), house::manual(u"Temp einschalten"_qs) };
        // A simulation row naming the unknown Stehlampe and a sabotage macro that does not exist
        // add two faults without an object. Their listing lines show the row's semicolons turned
        // into commas, and the macro written as SM=Sabotage.
        p.AnwSimList << u"Täglich;19:00:00;;Stehlampe;an;00:30:00;"_qs;
        p.ProjectData.SabotageMacro = u"Sabotage"_qs;
        CompileWorkflow flow(p, m_log, m_ui, settings());
        QVERIFY(!flow.Compile(CompileMode::Run));
        // Four faults: two located in Nacht, and two without an object, after them in listing
        // order.
        QCOMPARE(m_log.lines(),
            QStringList({ u"Ausführungscode nicht erstellt: 4 Fehler"_qs,
                u"SYNTAX ERROR;ERROR 201;Objekt:NACHT;Zeile :1;Text:Lampe9 einschalten;Text:Lampe9; - Objektname nicht gefunden"_qs,
                u"SYNTAX ERROR;ERROR:209;Objekt:NACHT;Zeile :2;Text:Temp einschalten;Text:Temp; - Falscher Objekttyp"_qs,
                u"ERROR 201;Text:Täglich,19:00:00,,Stehlampe,an,00:30:00,;Text:Stehlampe; - Objektname nicht gefunden"_qs,
                u"ERROR 201;Text:SM=Sabotage;Text:Sabotage; - Objektname nicht gefunden"_qs }));
        // The first located error opens its object, as before.
        QCOMPARE(m_ui.opened.size(), 1);
        QCOMPARE(m_ui.opened[0].first, u"Nacht"_qs);
        QCOMPARE(int(m_ui.opened[0].second.GPos), 1);
        QCOMPARE(flow.located()->row, 1);
        // The message list stays shut even though unlocated faults exist, because one fault could
        // be located.
        QCOMPARE(m_ui.messageLists, 0);
    }

    void faultsWithoutRowShowTheMessageList()
    {
        Project p;
        prepare(p);
        // The time-table row names a macro Wecken that the house lacks, so its fault has no object
        // to open.
        p.MakroTimeList << u"Samstag;07:30:00;Wecken"_qs;
        CompileWorkflow flow(p, m_log, m_ui, settings());
        QVERIFY(!flow.Compile(CompileMode::Run));
        // With nothing located, the message list is shown exactly once.
        QCOMPARE(m_ui.messageLists, 1);
        QVERIFY(m_ui.opened.isEmpty());
        QCOMPARE(m_log.lines().value(1),
            u"ERROR 201;Text:Samstag,07:30:00,Wecken;Text:Wecken; - Objektname nicht gefunden"_qs);
        // A failed compile leaves no code file in an empty folder.
        QVERIFY(!QFile::exists(path(u"Haus.CEP"_qs)));
    }

    void noCompilerMeansNoListing()
    {
        Project p;
        prepare(p);
        CompileSettings s = settings();
        // A folder without the compiler program produces no listing, and the user is told that
        // Haus.LST was not found, with native separators.
        s.programDir = path(u"nirgends"_qs);
        CompileWorkflow flow(p, m_log, m_ui, s);
        QVERIFY(!flow.Compile(CompileMode::Run));
        QCOMPARE(m_prompter.texts(),
            QStringList { u"Datei "_qs + QDir::toNativeSeparators(path(u"Haus.LST"_qs))
                + u" nicht gefunden"_qs });
    }

    void failedWorkFileStopsEverything()
    {
        Project p;
        prepare(p);
        // The folder fehlt does not exist, so the work file cannot be written.
        p.FileName = path(u"fehlt/Haus.SPG"_qs);
        CompileWorkflow flow(p, m_log, m_ui, settings());
        QVERIFY(!flow.Compile(CompileMode::Run));
        QCOMPARE(m_prompter.texts().last(),
            u"Fehler beim Speichern der Datei. Bearbeitung abgebrochen."_qs);
        // The seeded log line is gone and nothing was added, so the log was cleared before writing
        // failed.
        QVERIFY(m_log.lines().isEmpty());
    }

    void bareFileNameCompilesInTheProjectDirectory()
    {
        Project p;
        prepare(p);
        // A bare project file name is placed in SysLibDAT, and the outputs appear there.
        p.EinstData.SysLibDAT = m_dir.path();
        p.FileName = u"Haus.SPG"_qs;
        CompileWorkflow flow(p, m_log, m_ui, settings());
        QVERIFY(flow.Compile(CompileMode::Run));
        QVERIFY(QFile::exists(path(u"Haus.CEP"_qs)));
        // Compiling is no reason to rename the project.
        QCOMPARE(p.FileName, u"Haus.SPG"_qs);
    }

    void unexpectedErrorWritesTheNewestLines()
    {
        ErrorLog log;
        log.AddLogLine(u"eins"_qs);
        log.AddLogLine(u"zwei"_qs);
        ScriptedPrompter prompter;
        const QDateTime now(QDate(2024, 12, 24), QTime(18, 5, 9));
        const QString text = UnexpectedErrorText(u"TObjDefF"_qs, u"Zugriffsverletzung"_qs);
        // The text keeps \r\n breaks and names the module as Definitions with the given class.
        QCOMPARE(text,
            u"Laufzeitfehler in Modul Definitions \r\n Klasse:TObjDefF->\r\nZugriffsverletzung"_qs);
        const QString file = WriteErrorLogFile(m_dir.path(), log, text, now);
        // Colons in the time become underscores in the file name: 18:05:09 gives 18_05_09.
        QCOMPARE(QFileInfo(file).fileName(), u"MsgError_24.12.24 18_05_09.log"_qs);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file is ANSI encoded, with \r\n endings: the log lines, then the time-stamped text.
        QCOMPARE(ansi::decode(f.readAll()),
            u"eins\r\nzwei\r\n24.12.24 18:05:09 >"_qs + text + u"\r\n"_qs);

        // The log now holds eins, zwei and 0 to 6. Only the newest five, 2 to 6, precede the new
        // entry.
        for (int i = 0; i < 7; ++i)
            log.AddLogLine(QString::number(i));
        // One second later gives another file name, so the first file is not overwritten.
        QFile g(WriteErrorLogFile(m_dir.path(), log, u"x"_qs, now.addSecs(1)));
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(
            ansi::decode(g.readAll()), u"2\r\n3\r\n4\r\n5\r\n6\r\n24.12.24 18:05:10 >x\r\n"_qs);

        // A locale that writes dates with slashes still gives one file in the folder.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString slashed = WriteErrorLogFile(m_dir.path(), log, u"y"_qs, now);
        // The German locale is pinned back before the asserts, so a failing check cannot leave the
        // US locale for later tests.
        testsupport::pinGermanLocale();
        QVERIFY(!slashed.isEmpty());
        QCOMPARE(QFileInfo(slashed).absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
        QVERIFY(QFileInfo(slashed).fileName().startsWith(u"MsgError_12_24_24"_qs));

        // Writing to a folder that does not exist still shows the user the error text, exactly
        // once.
        HandleUnexpectedError(prompter, log, path(u"fehlt"_qs), u"TMainF"_qs, u"Fehler"_qs);
        QCOMPARE(prompter.texts(), QStringList { UnexpectedErrorText(u"TMainF"_qs, u"Fehler"_qs) });
    }
};

QTEST_GUILESS_MAIN(TestCompileWorkflow)
#include "test_compile_workflow.moc"
