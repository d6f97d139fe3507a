// The macro time table and the object definition's page "Zeit-Tabelle" on real widgets:
// what each cell offers, the rules on leaving a cell, the preview of the next firings, and
// storing as one undo step.

#include "core/files/ansi_codec.h"
#include "core/files/project_dump.h"
#include "core/files/project_reader.h"
#include "core/files/project_writer.h"
#include "core/model/kind_tables.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/time/sun_times.h"
#include "test_support.h"
#include "ui/editor/firing_preview.h"
#include "ui/editor/macro_times_dialog.h"
#include "ui/editor/obj_def_dialog.h"
#include "ui/editor/time_grid.h"
#include "ui/widgets/clock_inp_e_widget.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUndoStack>
#include <QtTest>

namespace {

// Holds a project document with four objects of three kinds and one stored macro time row; the
// project is taken writable from the document so tests set it up directly while the document still
// records what the dialogs store.
struct Fixture
{
    // Declared before p, because members are initialised in order of declaration and p binds to
    // this document.
    ProjectDocument doc;
    // Notes every text shown and hands back answers queued with queueAnswer, so message checks
    // compare against prompter.texts().
    ScriptedPrompter prompter;
    Project &p = DocumentAccess::writable(doc);

    Fixture()
    {
        // Pinned so that day names, messages and date formats in the widgets match the German
        // strings the tests compare.
        testsupport::pinGermanLocale();
        p.setPrompter(&prompter);
        // Kinds and kind lists are built before any object is added, since add asks the project
        // for the type info of each kind.
        p.Kinds.build(kDefaultHardwareFamilies, nullptr);
        BuildKindLists(p);
        add(QStringLiteral("Lampe"), QStringLiteral("Licht"));
        add(QStringLiteral("Rollo_zu"), QStringLiteral("Makro"))->ObjArt = QLatin1Char('M');
        add(QStringLiteral("Wecken"), QStringLiteral("Makro"))->ObjArt = QLatin1Char('M');
        add(QStringLiteral("Zaehler"), QStringLiteral("Zahl"))->ObjArt = QLatin1Char('N');
        // Fields go days;time;macro, the same order as the grid's columns, so this becomes row 0
        // of the macro grid.
        p.MakroTimeList = { QStringLiteral("Montag-Freitag;Sonnenuntergang;Rollo_zu") };
        // Berlin.
        p.SunData.Longitude = 13.405;
        p.SunData.Latitude = 52.52;
    }
    // Creates the object by name in the project, gives it the kind, that kind's type info and its
    // defaults, and returns the project's object so a caller can still set ObjArt.
    TPSObj *add(const QString &name, const QString &kind)
    {
        TPSObj *o = p.CreateObject(name, true, false);
        o->ObjTyp = kind;
        o->TypInfo = TypInfoOf(p, kind);
        ApplyKindDefaults(*o);
        return o;
    }
    // Binds the object dialogs to this project and prompter; the third member is left null.
    EditorContext context() { return { p, prompter, nullptr }; }
};

// Item texts of a combo box in display order; an empty box gives an empty list.
QStringList entries(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Opens a cell's editor as a click does, puts text in it and leaves it.
void enter(TimeGrid *grid, int row, int column, const QString &text)
{
    // The cell is made current before its editor opens, as a click would, so the grid's rules
    // apply to this cell when the editor is left.
    grid->setCurrentCell(row, column);
    grid->editCell(row, column);
    QWidget *editor = grid->editor();
    QVERIFY2(editor, "no editor");
    // A list editor takes the entry by exact text, and a missing entry fails the test, which also
    // returns before leaveEditor.
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    } else if (auto *time = qobject_cast<TClockInpE *>(editor)) {
        time->setText(text);
    }
    // Leaving runs the cell's rules: a list stores its entry, a rejected time keeps the old value
    // and prompts.
    grid->leaveEditor();
}

// One zone for both the injected clock and the expected times, so computed and expected values
// compare equal.
const QTimeZone kBerlin("Europe/Berlin");

} // namespace

class TestTimeTablesUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void macroTable()
    {
        Fixture f;
        // Snapshot taken before the dialog opens, so the undo at the end can be checked against
        // it.
        const QString before = DumpProject(f.p);
        MacroTimesDialog dlg(f.doc, f.prompter);
        dlg.show();
        TimeGrid *grid = dlg.grid();
        // The stored row is followed by blank rows up to eleven.
        QCOMPARE(grid->rowCount(), 11);
        QCOMPARE(grid->rows().constFirst(),
            QStringList({ "Montag-Freitag", "Sonnenuntergang", "Rollo_zu" }));

        // Macros offered: used objects that are not internal, by name.
        grid->setCurrentCell(1, 2);
        grid->editCell(1, 2);
        QCOMPARE(entries(qobject_cast<QComboBox *>(grid->editor())),
            QStringList({ "Lampe", "Rollo_zu", "Wecken", "Zaehler" }));
        grid->leaveEditor();

        // Row 1 gets all three fields, so it is the one row that survives closing besides the
        // stored one.
        enter(grid, 1, 0, QStringLiteral("Samstag"));
        enter(grid, 1, 1, QStringLiteral("07:30:00"));
        enter(grid, 1, 2, QStringLiteral("Wecken"));
        // A sun word by its two letters; a time the input rejects keeps the cell.
        enter(grid, 2, 0, QStringLiteral("Täglich"));
        enter(grid, 2, 1, QStringLiteral("SA"));
        QCOMPARE(grid->cell(2, 1), QStringLiteral("Sonnenaufgang"));
        enter(grid, 2, 1, QStringLiteral("12:3"));
        QCOMPARE(f.prompter.texts(), QStringList { "Ungültige Uhrzeit" });
        QCOMPARE(grid->cell(2, 1), QStringLiteral("Sonnenaufgang"));

        // The preview of the selected row: Saturdays at 07:30, from a fixed Friday noon.
        dlg.preview()->setClock(
            [] { return QDateTime(QDate(2026, 3, 27), QTime(12, 0), kBerlin); });
        // Selecting a row is what drives the preview; five firings are listed for it.
        grid->setCurrentCell(1, 0);
        QCOMPARE(dlg.preview()->firings().size(), 5);
        // From a Friday clock, the next Saturday 07:30 is one day later and the second firing
        // comes seven days after that.
        QCOMPARE(dlg.preview()->firings().constFirst(),
            QDateTime(QDate(2026, 3, 28), QTime(7, 30), kBerlin));
        QCOMPARE(dlg.preview()->firings().at(1).date(), QDate(2026, 4, 4));
        // A sun row: the time the sun computation gives for that day.
        grid->setCurrentCell(0, 0);
        const SunTimes friday = sunTimes(f.p.SunData, QDate(2026, 3, 27), kBerlin);
        // Guards the dereference below: sunset is optional and may be absent for a day.
        QVERIFY(friday.sunset);
        QCOMPARE(dlg.preview()->firings().constFirst(),
            QDateTime(QDate(2026, 3, 27), *friday.sunset, kBerlin));
        // The listing shows the weekday abbreviation with a German date.
        QVERIFY2(dlg.preview()->text().contains(QStringLiteral("Fr. 27.03.2026")),
            qPrintable(dlg.preview()->text()));

        // Closing keeps the complete rows only, as one step.
        QTest::mouseClick(
            dlg.findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        // Rows 0 and 1 are kept, row 2 lacks a macro and the blank rows hold nothing, so exactly
        // two rows are stored.
        QCOMPARE(f.p.MakroTimeList,
            QStringList({ "Montag-Freitag;Sonnenuntergang;Rollo_zu", "Samstag;07:30:00;Wecken" }));
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().undoText(), QStringLiteral("Ausführungszeiten ändern"));
        // Undo puts the project back to the snapshot and clears the changed flag.
        f.doc.undoStack().undo();
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());
    }

    void macroTableUnchangedPushesNothing()
    {
        Fixture f;
        MacroTimesDialog dlg(f.doc, f.prompter);
        dlg.show();
        // Row 4 lies past the single stored row, so deleting it leaves the rows as they were.
        dlg.grid()->deleteRow(4); // an empty row
        // Rejecting with rows equal to the stored ones pushes no command.
        dlg.reject();
        QCOMPARE(f.doc.undoStack().count(), 0);
        QVERIFY(!f.doc.isChanged());
    }

    // Per object: whether the page exists, and whether the value column 0 and the duration column
    // 3 are shown.
    void objectPageFollowsTheKind_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("duration");
        // On/off lamp: page with value and duration; macro: page without either; number: no page
        // at all.
        QTest::newRow("on/off lamp") << QStringLiteral("Lampe") << true << true << true;
        QTest::newRow("macro") << QStringLiteral("Wecken") << true << false << false;
        QTest::newRow("number") << QStringLiteral("Zaehler") << false << true << false;
    }
    void objectPageFollowsTheKind()
    {
        QFETCH(QString, object);
        Fixture f;
        TObjDefF d(f.context());
        d.prepare(*f.p.ObjList.find(object));
        auto *pages = d.findChild<QTabWidget *>(QStringLiteral("pages"));
        auto *grid = d.findChild<TimeGrid *>(QStringLiteral("timeTable"));
        // The page is the grid's parent widget; indexOf gives -1 when that widget is not a tab.
        const int at = pages->indexOf(grid->parentWidget());
        QTEST(at >= 0, "page");
        // Tab text and columns are checked only where the page exists.
        if (at >= 0) {
            QCOMPARE(pages->tabText(at), QStringLiteral("Zeit-Tabelle"));
            QTEST(!grid->isColumnHidden(0), "value");
            QTEST(!grid->isColumnHidden(3), "duration");
        }
    }

    void objectPageRulesAndStoring()
    {
        Fixture f;
        TPSObj *lamp = f.p.ObjList.find(QStringLiteral("Lampe"));
        // Stored fields go value;day;time;duration.
        lamp->timeTable() = { QStringLiteral("an;Montag;06:00:00;00:30:00") };
        TObjDefF d(f.context());
        d.prepare(*lamp);
        auto *grid = d.findChild<TimeGrid *>(QStringLiteral("timeTable"));
        // The one stored row plus blank rows makes fourteen.
        QCOMPARE(grid->rowCount(), 14);
        QCOMPARE(
            grid->rows().constFirst(), QStringList({ "an", "Montag", "06:00:00", "00:30:00" }));

        // Leaving a list stores its entry: this row has a value but no day, so it is dropped.
        grid->setCurrentCell(5, 0);
        grid->editCell(5, 0);
        // The value list offers "aus" before "an".
        QCOMPARE(entries(qobject_cast<QComboBox *>(grid->editor())), QStringList({ "aus", "an" }));
        grid->leaveEditor();

        // "aus" takes the row's duration away, and refuses a new one.
        enter(grid, 0, 0, QStringLiteral("aus"));
        QCOMPARE(grid->cell(0, 3), QString());
        enter(grid, 0, 3, QStringLiteral("00:10:00"));
        QCOMPARE(f.prompter.texts(),
            QStringList { "Ausschalten für eine bestimmte Dauer wird nicht unterstützt" });
        QCOMPARE(grid->cell(0, 3), QString());

        // Row 1 gets a day and a sun time but no value.
        enter(grid, 1, 1, QStringLiteral("Täglich"));
        enter(grid, 1, 2, QStringLiteral("SU"));
        enter(grid, 2, 0, QStringLiteral("an")); // no day, no time: dropped
        // Accepting writes into the dialog's edited copy of the record, not into the lamp.
        d.accept();
        // Row 1's missing value is written as a single space, " ;Täglich;Sonnenuntergang;"; row 2
        // and row 5 are gone.
        QCOMPARE(*d.edited().TimeTabList,
            QStringList({ "aus;Montag;06:00:00;", " ;Täglich;Sonnenuntergang;" }));
        // The edited record holds exactly one system variable entry named for the time table.
        QCOMPARE(d.edited().SysVars.count(QStringLiteral("Zeittabelle")), 1);
        QCOMPARE(lamp->timeTable().size(), 1); // the project waits for the document

        // "&Alle löschen" asks first; Cancel keeps the rows.
        TObjDefF again(f.context());
        again.prepare(*lamp);
        auto *grid2 = again.findChild<TimeGrid *>(QStringLiteral("timeTable"));
        auto *clear = again.findChild<QPushButton *>(QStringLiteral("clearTimeTable"));
        f.prompter.queueAnswer(Prompter::Answer::Cancel);
        clear->click();
        QCOMPARE(grid2->cell(0, 1), QStringLiteral("Montag"));
        f.prompter.queueAnswer(Prompter::Answer::Ok);
        clear->click();
        // Clearing empties the cells but keeps all fourteen rows.
        QCOMPARE(grid2->cell(0, 1), QString());
        QCOMPARE(grid2->rowCount(), 14);
        QCOMPARE(f.prompter.texts().constLast(),
            QStringLiteral(
                "Wenn Sie jetzt auf OK klicken werden alle Einträge gelöscht.\nist das richtig?"));
    }

    // Rows made in both editors survive saving and loading, and the compiler takes the coded
    // rows the writer adds.
    void savedLoadedAndCompiled()
    {
        // Both dialogs feed the same project, so the file written below holds both tables.
        Fixture f;
        MacroTimesDialog table(f.doc, f.prompter);
        table.show();
        enter(table.grid(), 1, 0, QStringLiteral("Samstag/Sonntag"));
        enter(table.grid(), 1, 1, QStringLiteral("SA"));
        enter(table.grid(), 1, 2, QStringLiteral("Wecken"));
        // Accepting the macro dialog stores its rows straight into the project, unlike the object
        // dialog.
        table.accept();

        TPSObj *lamp = f.p.ObjList.find(QStringLiteral("Lampe"));
        TObjDefF d(f.context());
        d.prepare(*lamp);
        auto *grid = d.findChild<TimeGrid *>(QStringLiteral("timeTable"));
        // Row 0 switches on with a duration; row 1 switches off at sunset with no duration.
        enter(grid, 0, 0, QStringLiteral("an"));
        enter(grid, 0, 1, QStringLiteral("Montag-Freitag"));
        enter(grid, 0, 2, QStringLiteral("06:30:00"));
        enter(grid, 0, 3, QStringLiteral("00:45:00"));
        enter(grid, 1, 0, QStringLiteral("aus"));
        enter(grid, 1, 1, QStringLiteral("Täglich"));
        enter(grid, 1, 2, QStringLiteral("SU"));
        d.accept();
        // The edited record reaches the lamp only through this document command, which reports
        // success.
        QVERIFY(projectcmd::setObjectRecord(f.doc, lamp, d.edited()));
        // No message came up in either dialog, so every entry passed its rules.
        QVERIFY(f.prompter.texts().isEmpty());

        // The directory and its files are removed when the test ends.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Haus.SPG"));
        // Written and read back into a fresh project with its own prompter, so reading messages
        // never mix with the editing ones.
        QVERIFY(WriteProject(f.p, file, WriteMode::Direct));
        Project back;
        ScriptedPrompter quiet;
        back.setPrompter(&quiet);
        QVERIFY(ReadProject(back, file));
        // The typed "SA" comes back as the full sun word.
        QCOMPARE(back.MakroTimeList,
            QStringList({ "Montag-Freitag;Sonnenuntergang;Rollo_zu",
                "Samstag/Sonntag;Sonnenaufgang;Wecken" }));
        QCOMPARE(back.ObjList.find(QStringLiteral("Lampe"))->timeTable(),
            QStringList({ "an;Montag-Freitag;06:30:00;00:45:00", "aus;Täglich;Sonnenuntergang;" }));

        // Compile mode writes the work file next to the project file, under the name used below.
        QVERIFY(WriteProject(f.p, file, WriteMode::Compile));
        const QString work = dir.filePath(QStringLiteral("Act_File.$$$"));
        QProcess proc;
        // The compiler gets the work file and the program directory with a trailing slash;
        // DOMOVIA_PROGRAM_DIR comes from the build.
        proc.start(QStringLiteral(DOMOVIA_PROGRAM_DIR "/DYCompile"),
            { work, QStringLiteral(DOMOVIA_PROGRAM_DIR "/") });
        // Waits up to 120000 ms, two minutes.
        QVERIFY(proc.waitForFinished(120000));
        QFile listing(dir.filePath(QStringLiteral("Act_File.LST")));
        QVERIFY(listing.open(QIODevice::ReadOnly));
        // The listing is read in the ANSI codec; on failure its text is shown.
        const QString text = ansi::decode(listing.readAll());
        QVERIFY2(
            proc.exitCode() == 0 && text.startsWith(QStringLiteral("SUCCESS")), qPrintable(text));
    }
};

// Creates the application object the widgets need, then runs every private slot as a test.
QTEST_MAIN(TestTimeTablesUi)
#include "test_time_tables_ui.moc"
