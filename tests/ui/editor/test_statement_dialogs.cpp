// The five statement dialogs on real widgets: every statement form typed and clicked in,
// shown again from its own line, and a macro of all of them through the real compiler.

#include "core/files/ansi_codec.h"
#include "core/files/project_writer.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "test_support.h"
#include "ui/editor/email_statement_dialog.h"
#include "ui/editor/file_statement_dialog.h"
#include "ui/editor/macro_select_dialog.h"
#include "ui/editor/object_action_dialog.h"
#include "ui/editor/wait_statement_dialog.h"
#include "ui/widgets/clock_inp_e_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Double quote that wraps quoted values in the expected statements, such as the shutter position
// or a command path.
const QChar kQ = QLatin1Char('"');
// The separator that the expected statements hold wherever Return was pressed in a text field; the
// set-text and e-mail cases both expect it between their two lines.
const QString kBel = QString(stmt::kBel);

// Wraps text in double quotes; q("halb") gives "halb" with the quotes, as the drive-to case
// expects.
QString q(const QString &text)
{
    return kQ + text + kQ;
}

// Finds a descendant by object name. On a miss it logs the name and returns nullptr, so the
// caller's QVERIFY fails, or its first use of the pointer dereferences null.
template <typename T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no %s", name);
    return c;
}

// QDialog has no statement(), so each of the five dialog types is tried in turn by qobject_cast.
// Any other dialog gives a marker text that matches none of the expected statements.
QString statementOf(QDialog &d)
{
    if (auto *o = qobject_cast<ObjectActionDialog *>(&d))
        return o->statement();
    if (auto *w = qobject_cast<WaitStatementDialog *>(&d))
        return w->statement();
    if (auto *f = qobject_cast<FileStatementDialog *>(&d))
        return f->statement();
    if (auto *m = qobject_cast<MacroSelectDialog *>(&d))
        return m->statement();
    if (auto *e = qobject_cast<EMailStatementDialog *>(&d))
        return e->statement();
    return u"<unknown dialog>"_qs;
}

// What the visible controls hold, by object name: the choices a user sees.
QStringList shownChoices(QDialog &d)
{
    QStringList shown;
    // findChildren searches recursively, so controls inside nested layouts and group widgets are
    // included.
    for (QWidget *w : d.findChildren<QWidget *>()) {
        // Only controls a user could see and that carry an object name count. The visibility check
        // is against the dialog, so it holds before the dialog is shown and after it has closed.
        if (!w->isVisibleTo(&d) || w->objectName().isEmpty())
            continue;
        QString value;
        // The clock field is tested ahead of QLineEdit, so if it is also a line edit its formatted
        // time is what gets compared and not its raw text.
        if (auto *c = qobject_cast<QComboBox *>(w))
            value = c->currentText();
        else if (auto *t = qobject_cast<TClockInpE *>(w))
            value = t->timeText();
        else if (auto *l = qobject_cast<QLineEdit *>(w))
            value = l->text();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            value = p->toPlainText();
        else if (auto *list = qobject_cast<QListWidget *>(w))
            value = list->currentItem() && list->currentItem()->isSelected()
                ? list->currentItem()->text()
                : QString();
        else
            continue;
        // Entries read as "name=value", e.g. "actionList=ausschalten".
        shown << w->objectName() + u'=' + value;
    }
    // Sorting makes the comparison between two dialog instances independent of the order in which
    // findChildren returns them.
    shown.sort();
    return shown;
}

// Chooses an entry with the arrow keys, as a user would.
void pick(QComboBox *combo, const QString &text)
{
    // QVERIFY returns from this helper on failure; the test function still continues, but the
    // failure is recorded.
    QVERIFY(combo);
    QVERIFY2(combo->findText(text) >= 0, qPrintable(text));
    combo->setFocus();
    // Only Down is pressed, so the target must sit at or below the current entry. The loop is
    // capped at count()+1 presses, so a combo that never reaches the text cannot spin forever; the
    // QCOMPARE after it then fails.
    for (int i = 0; i <= combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), text);
}

void typeTime(QWidget &d, const char *name, const QString &digits)
{
    auto *field = child<TClockInpE>(d, name);
    QVERIFY(field);
    field->setFocus();
    // The cursor goes to position 0 so the digits overwrite the field from the hours onward.
    // "000500" becomes 00:05:00, which the first case expects as "5 Minuten".
    field->setCursorPosition(0);
    QTest::keyClicks(field, digits);
}

void clickOk(QWidget &d)
{
    QPushButton *ok = child<QPushButton>(d, "okButton");
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// The picture once pending layout requests are done, as the running dialog would show it.
bool shot(QWidget &w, const QString &name)
{
    // Processes pending events first, so that layout changes from the last input are in the
    // picture.
    QCoreApplication::processEvents();
    return testsupport::screenshot(w, name);
}

void buildHouse(Project &p)
{
    // The extra field values and the two added objects shape which faces and choices the dialogs
    // offer. The cases below rely on this, such as Rollo's "fahren auf" and Melder's "Meldung 2".
    house::build(p);
    p.ObjList.find(u"Rollo"_qs)->DevCode = 1300;
    p.ObjList.find(u"Lampe"_qs)->HdwTyp = 1;
    house::add(p, u"Klingel"_qs, u"Taster"_qs);
    TPSObj *melder = house::add(p, u"Melder"_qs, u"Zahl"_qs);
    melder->ValCode = 711;
    melder->HdwKind = 711;
}

} // namespace

class TestStatementDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One project for all test functions. Objects a test adds (Markise, the Anweisungen macro) are
    // deleted again at that test's end.
    Project m_p;
    // Gives the dialogs their scripted answers and records each question text; init() clears it
    // before every test function.
    ScriptedPrompter m_prompter;
    // Every dialog and free function gets this context, and through it the shared project and
    // prompter.
    EditorContext m_ctx { m_p, m_prompter, nullptr };
    // Filled one row at a time by everyFormThroughItsDialog and read by compilerAcceptsEveryLine.
    // The second relies on the first having run over all rows before it, in declaration order.
    QStringList m_lines; // every line the table built, for the compiler

    using Open = std::function<QDialog *(const QString &oldLine)>;
    using Fill = std::function<void(QDialog &)>;
    // One statement form. open builds the dialog, given an old line (empty for a new statement);
    // fill drives its widgets; expected is the exact statement OK must produce.
    struct Case
    {
        QString name;
        Open open;
        Fill fill;
        QString expected;
        // Queued before each of the two OK presses in a row, so a row with 1 must see exactly 2
        // prompter messages.
        int yesPerOk = 0; // questions answered with Yes on each OK
    };

    // Dereferences the lookup without a check, so the name must exist in the project.
    const TPSObj &obj(const QString &name) const { return *m_p.ObjList.find(name); }

    Open action(const QString &name)
    {
        // Every object-action dialog edits a statement inside the macro "Nacht", with the named
        // object as the target. The name is passed again as the last argument.
        return [this, name](const QString &old) {
            return new ObjectActionDialog(m_ctx, obj(u"Nacht"_qs), obj(name), old, name);
        };
    }
    // With no value given, only the action is picked; "gleich wie" and "fahren auf" also need a
    // value.
    static Fill chooseAction(const QString &action, const QString &value = {})
    {
        return [action, value](QDialog &d) {
            pick(child<QComboBox>(d, "actionList"), action);
            if (!value.isEmpty())
                pick(child<QComboBox>(d, "valueList"), value);
        };
    }
    static Fill switchOnFor(const QString &digits)
    {
        // Digits are hhmmss: "010005" is 1 h 0 min 5 s, which the expected statement writes as a
        // quoted clock time, not in minutes.
        return [digits](QDialog &d) {
            pick(child<QComboBox>(d, "actionList"), u"einschalten"_qs);
            typeTime(d, "durationInput", digits);
        };
    }
    static Fill setTo(const QString &value)
    {
        // Picks only the value, for objects whose set face hides the action list, as the heating
        // check in objectActionFaces shows.
        return [value](QDialog &d) { pick(child<QComboBox>(d, "valueList"), value); };
    }

    static Fill clickItem(const QString &name)
    {
        return [name](QDialog &d) {
            auto *list = child<QListWidget>(d, "macroList");
            const auto hits = list->findItems(name, Qt::MatchExactly);
            // Exactly one exact match is required, so a duplicate name fails the row instead of
            // clicking the wrong entry.
            QCOMPARE(hits.size(), 1);
            // The click lands on the item's centre in the viewport, as a mouse would, which both
            // selects it and makes it current.
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, {}, list->visualItemRect(hits.first()).center());
        };
    }

    // Created in initTestCase; the audio case's chooser stub returns it.
    QString wavePath() const { return m_dir.filePath(u"Gong.wav"_qs); }

    // Rebuilt on every call. The data function and the test both index the list by row, so the
    // order of the entries must stay fixed.
    QList<Case> cases()
    {
        // Every macro-selection case opens with the same last argument, "Alles", and differs only
        // in mode.
        const auto macro = [this](MacroSelectMode mode) -> Open {
            return [this, mode](const QString &old) {
                return new MacroSelectDialog(m_ctx, mode, old, u"Alles"_qs);
            };
        };
        return {
            { u"on for 5 minutes"_qs, action(u"Flurlicht"_qs), switchOnFor(u"000500"_qs),
                u"Flurlicht einschalten für 5 Minuten"_qs },
            { u"on for 01:00:05"_qs, action(u"Flurlicht"_qs), switchOnFor(u"010005"_qs),
                u"Flurlicht einschalten für "_qs + q(u"01:00:05"_qs) },
            { u"off"_qs, action(u"Flurlicht"_qs), chooseAction(u"ausschalten"_qs),
                u"Flurlicht ausschalten"_qs },
            { u"toggle"_qs, action(u"Lampe"_qs), chooseAction(u"umschalten"_qs),
                u"Lampe umschalten"_qs },
            { u"same as"_qs, action(u"Lampe"_qs), chooseAction(u"gleich wie"_qs, u"Flurlicht"_qs),
                u"Lampe gleich wie  Flurlicht"_qs },
            { u"drive to"_qs, action(u"Rollo"_qs), chooseAction(u"fahren auf"_qs, q(u"halb"_qs)),
                u"Rollo fahren auf "_qs + q(u"halb"_qs) },
            { u"close"_qs, action(u"Rollo"_qs), chooseAction(u"schliessen"_qs),
                u"Rollo schliessen"_qs },
            { u"open"_qs, action(u"Tuer"_qs), chooseAction(u"öffnen"_qs), u"Tuer öffnen"_qs },
            { u"set a state"_qs, action(u"Klingel"_qs), setTo(q(u"an"_qs)),
                u"Klingel setzen auf "_qs + q(u"an"_qs) },
            { u"set a text"_qs, action(u"Anzeige"_qs),
                [](QDialog &d) {
                    auto *text = child<QPlainTextEdit>(d, "textField");
                    text->setFocus();
                    QTest::keyClicks(text, u"Guten"_qs);
                    // Return splits the text into two lines; the expected statement shows them
                    // joined by kBel.
                    QTest::keyClick(text, Qt::Key_Return);
                    QTest::keyClicks(text, u"Morgen"_qs);
                },
                u"Anzeige setzen auf "_qs + q(u"Guten"_qs + kBel + u"Morgen"_qs) },
            { u"dimmer"_qs, action(u"Dimmer"_qs), setTo(u"40"_qs), u"Dimmer setzen auf 40"_qs },
            { u"dimmer with speed"_qs, action(u"Dimmer"_qs),
                [](QDialog &d) {
                    pick(child<QComboBox>(d, "valueList"), u"75"_qs);
                    // "3x" is typed, but the expected statement reads "Geschwindigkeit 3", so the
                    // field must drop the letter.
                    QTest::keyClicks(child<QLineEdit>(d, "speedField"), u"3x"_qs);
                },
                u"Dimmer setzen auf 75 Geschwindigkeit 3"_qs },
            { u"setpoint"_qs, action(u"Heizung"_qs), setTo(u"21,5"_qs),
                u"Heizung setzen auf 21,5"_qs },
            { u"message number"_qs, action(u"Melder"_qs), setTo(u"Meldung 2"_qs),
                u"Melder setzen auf 2"_qs },
            { u"typed number"_qs, action(u"Zaehler"_qs),
                [](QDialog &d) {
                    auto *value = child<QComboBox>(d, "valueList");
                    value->setFocus();
                    // Typed into the editable value combo rather than picked, so the value need
                    // not be among its entries.
                    QTest::keyClicks(value, u"17"_qs);
                },
                u"Zaehler setzen auf 17"_qs },
            { u"wait seconds"_qs,
                [this](const QString &old) { return new WaitStatementDialog(m_ctx, old); },
                [](QDialog &d) { typeTime(d, "durationInput", u"000005"_qs); },
                u"warte 5 Sekunden"_qs },
            { u"wait an hour"_qs,
                [this](const QString &old) { return new WaitStatementDialog(m_ctx, old); },
                [](QDialog &d) { typeTime(d, "durationInput", u"010000"_qs); },
                u"warte 01:00:00"_qs },
            { u"audio file chosen"_qs,
                [this](const QString &old) {
                    auto *d = new FileStatementDialog(m_ctx, FileMode::Audio, old);
                    // Replaces the real file chooser. The stub hands back the wave path only if
                    // the chooser was prepared in the project folder, with the single audio filter
                    // and the non-native dialog; otherwise it returns empty and the row's
                    // statement comparison fails.
                    d->setFileDialogRunner([this](QFileDialog &chooser) {
                        // The chooser opens in the project folder, on the audio files.
                        if (chooser.directory().absolutePath()
                                != QDir(m_p.EinstData.projectDir()).absolutePath()
                            || chooser.nameFilters()
                                != QStringList { u"Audio-File (*.WAV *.MP3)"_qs }
                            || !chooser.testOption(QFileDialog::DontUseNativeDialog))
                            return QString();
                        return wavePath();
                    });
                    return d;
                },
                [](QDialog &d) {
                    // The browse button runs the stub above and takes the path it returns.
                    QTest::mouseClick(child<QPushButton>(d, "browseButton"), Qt::LeftButton);
                },
                u"Wave-Datei abspielen ("_qs + q(m_dir.filePath(u"Gong.wav"_qs)) + u")"_qs },
            { u"program typed"_qs,
                [this](const QString &old) {
                    return new FileStatementDialog(m_ctx, FileMode::Program, old);
                },
                [](QDialog &d) {
                    auto *path = child<QLineEdit>(d, "pathField");
                    path->setFocus();
                    // The path contains a space, and the expected statement quotes it; no such
                    // file exists, which is why this row answers one question with Yes on each OK.
                    QTest::keyClicks(path, u"/opt/haus/licht an"_qs);
                },
                u"Starte Windows-Programm ("_qs + q(u"/opt/haus/licht an"_qs) + u")"_qs, 1 },
            { u"call a macro"_qs, macro(MacroSelectMode::Call), clickItem(u"Nacht"_qs),
                u"Makro aufrufen Nacht"_qs },
            { u"start a macro by double click"_qs, macro(MacroSelectMode::Start),
                [](QDialog &d) {
                    auto *list = child<QListWidget>(d, "macroList");
                    const auto hits = list->findItems(u"Nacht"_qs, Qt::MatchExactly);
                    QCOMPARE(hits.size(), 1);
                    const QPoint at = list->visualItemRect(hits.first()).center();
                    // The single click makes the item current before the double click chooses it.
                    // The double click closes the dialog, so run() finds it hidden and presses no
                    // OK.
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                },
                u"Makro starten Nacht"_qs },
            { u"do not send"_qs, macro(MacroSelectMode::NoSend), clickItem(u"Lampe"_qs),
                u"NOSEND Lampe"_qs },
            { u"e-mail"_qs,
                [this](const QString &old) { return new EMailStatementDialog(m_ctx, old); },
                [](QDialog &d) {
                    // Address and text end up in one quoted argument, joined by a comma, with kBel
                    // between the text lines.
                    QTest::keyClicks(child<QLineEdit>(d, "addressField"), u"x@y.de"_qs);
                    auto *text = child<QPlainTextEdit>(d, "textField");
                    QTest::keyClicks(text, u"l1"_qs);
                    QTest::keyClick(text, Qt::Key_Return);
                    QTest::keyClicks(text, u"l2"_qs);
                },
                u"e-mail senden ("_qs + q(u"x@y.de,l1"_qs + kBel + u"l2"_qs) + u")"_qs },
        };
    }

    // Shows the dialog, lets fill act, presses OK; the dialog when it closed.
    std::unique_ptr<QDialog> run(const Case &c, const QString &oldLine, const Fill &fill)
    {
        // The caller owns the dialog; it is deleted when the returned pointer goes out of scope.
        std::unique_ptr<QDialog> d(c.open(oldLine));
        d->show();
        // Returns null when the window never gets exposed; the caller's QVERIFY then fails.
        if (!QTest::qWaitForWindowExposed(d.get()))
            return nullptr;
        if (fill)
            fill(*d);
        // Answers are queued before OK because the dialog asks its question synchronously inside
        // the OK handler.
        for (int i = 0; i < c.yesPerOk; ++i)
            m_prompter.queueAnswer(Prompter::Answer::Yes);
        if (d->isVisible()) // a double click has chosen already
            clickOk(*d);
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Expected texts are German and use a decimal comma ("21,5"), so the locale is fixed
        // before any dialog is built.
        testsupport::pinGermanLocale();
        QVERIFY(m_dir.isValid());
        buildHouse(m_p);
        // Points the project's SysLibDAT at the temporary folder.
        m_p.EinstData.SysLibDAT = m_dir.path();
        QFile wave(wavePath());
        QVERIFY(wave.open(QIODevice::WriteOnly));
        // Only four bytes are written; the file merely has to exist.
        wave.write("RIFF");
    }
    void init() { m_prompter.clear(); }

    void everyFormThroughItsDialog_data()
    {
        // Rows carry an index rather than the Case itself, since a std::function cannot be a test
        // data column; each row is named after its case.
        QTest::addColumn<int>("row");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].name)) << i;
    }
    void everyFormThroughItsDialog()
    {
        QFETCH(int, row);
        const Case c = cases().at(row);

        // (a) typed and clicked in: the exact text.
        const std::unique_ptr<QDialog> built = run(c, QString(), c.fill);
        QVERIFY(built);
        // A hidden dialog after OK means it closed; the result must be Accepted.
        QVERIFY(!built->isVisible());
        QCOMPARE(built->result(), int(QDialog::Accepted));
        QCOMPARE(statementOf(*built), c.expected);
        // Recorded so the second opening can be compared against the same choices.
        const QStringList shown = shownChoices(*built);

        // (b) opened on that line: the same choices, and OK unchanged gives the same line.
        const std::unique_ptr<QDialog> again = run(
            c, u"    "_qs + c.expected, [&](QDialog &d) { QCOMPARE(shownChoices(d), shown); });
        QVERIFY(again);
        QCOMPARE(statementOf(*again), c.expected);
        // Two runs, each queuing yesPerOk answers, so any extra or missing question changes this
        // count.
        QCOMPARE(m_prompter.messages().size(), 2 * c.yesPerOk);
        // Reached only when every check above passed, so a failed row leaves its line out and the
        // compiler test's count check fails.
        m_lines << c.expected;
    }

    // (c) a macro of every line the dialogs built compiles.
    void compilerAcceptsEveryLine()
    {
        // Fails if any row of the data-driven test failed or did not run.
        QCOMPARE(m_lines.size(), cases().size());
        TPSObj *macro = house::add(m_p, u"Anweisungen"_qs, u"Makro"_qs);
        // The object is marked with 'M' before its lines are added; house::menu wraps each
        // statement line for the macro's list.
        macro->ObjArt = QLatin1Char('M');
        for (const QString &l : std::as_const(m_lines))
            macro->AnwList << house::menu(l);
        // Writing in Compile mode must leave the work file Act_File.$$$ in the folder, which the
        // next check requires.
        QVERIFY(WriteProject(m_p, m_dir.filePath(u"Haus.SPG"_qs), WriteMode::Compile));
        const QString work = m_dir.filePath(u"Act_File.$$$"_qs);
        QVERIFY(QFile::exists(work));
        QProcess proc;
        // The compiler gets the work file and its own folder, with a trailing slash, and writes
        // Act_File.LST beside the work file.
        proc.start(QStringLiteral(DOMOVIA_PROGRAM_DIR "/DYCompile"),
            { work, QStringLiteral(DOMOVIA_PROGRAM_DIR "/") });
        // Waits up to 120 seconds; on a timeout the test fails here.
        QVERIFY(proc.waitForFinished(120000));
        QFile listing(m_dir.filePath(u"Act_File.LST"_qs));
        QVERIFY(listing.open(QIODevice::ReadOnly));
        // The listing is ANSI text with CRLF line ends; its first line must read SUCCESS.
        const QString text = ansi::decode(listing.readAll());
        QCOMPARE(proc.exitCode(), 0);
        QCOMPARE(text.split(u"\r\n"_qs).value(0), u"SUCCESS"_qs);
        // Runs only when every check above passed, since a failing check returns from the test
        // first.
        m_p.deleteObject(macro);
    }

    void incompleteActionAsksOrStaysOpen()
    {
        // " gleich wie " without an object: asked; No keeps the dialog, Yes closes it empty.
        ObjectActionDialog same(m_ctx, obj(u"Nacht"_qs), obj(u"Lampe"_qs), {}, u"Lampe"_qs);
        same.show();
        QVERIFY(QTest::qWaitForWindowExposed(&same));
        pick(child<QComboBox>(same, "actionList"), u"gleich wie"_qs);
        // No is queued before the first OK, so the incompleteness question is answered No and the
        // dialog must stay open.
        m_prompter.queueAnswer(Prompter::Answer::No);
        clickOk(same);
        const QString question = u"Diese Anweisung ist unvollständig und wird nicht übernommen.\n"
                                 "Soll das Fenster trotzdem geschlossen werden?"_qs;
        QCOMPARE(m_prompter.texts(), QStringList { question });
        QVERIFY(same.isVisible());
        // The second OK asks the same question again; Yes closes the dialog as Rejected with no
        // statement.
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        clickOk(same);
        QCOMPARE(m_prompter.texts(), (QStringList { question, question }));
        QVERIFY(!same.isVisible());
        QCOMPARE(same.result(), int(QDialog::Rejected));
        QCOMPARE(same.statement(), QString());

        // A dimmer (hardware kind 1200) without a value just stays open.
        m_prompter.clear();
        ObjectActionDialog dimmer(m_ctx, obj(u"Nacht"_qs), obj(u"Dimmer"_qs), {}, u"Dimmer"_qs);
        dimmer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dimmer));
        clickOk(dimmer);
        QVERIFY(dimmer.isVisible());
        QVERIFY(m_prompter.texts().isEmpty());
    }

    void objectActionFaces()
    {
        // The duration only for " einschalten"; the value list only where a value is taken.
        ObjectActionDialog light(m_ctx, obj(u"Nacht"_qs), obj(u"Flurlicht"_qs),
            u"Flurlicht einschalten für 30 Sekunden"_qs, u"Flurlicht"_qs);
        light.show();
        QVERIFY(QTest::qWaitForWindowExposed(&light));
        auto *duration = child<TClockInpE>(light, "durationInput");
        auto *values = child<QComboBox>(light, "valueList");
        // The old line's 30 seconds reappear both as the clock text and as the label beside it.
        QCOMPARE(duration->timeText(), u"00:00:30"_qs);
        QCOMPARE(child<QLabel>(light, "durationText")->text(), u"für 30 Sekunden"_qs);
        QVERIFY(duration->isVisible());
        QVERIFY(!values->isVisible());
        // Switching the action swaps which controls are visible: the duration hides and the value
        // list appears.
        pick(child<QComboBox>(light, "actionList"), u"gleich wie"_qs);
        QVERIFY(!duration->isVisible());
        QVERIFY(values->isVisible());
        // The value list offers other objects but not the target itself.
        QVERIFY(values->findText(u"Lampe"_qs) >= 0);
        QVERIFY(values->findText(u"Flurlicht"_qs) < 0);
        QVERIFY(shot(light, u"stmt_object_action"_qs));

        // A shutter on another device has no " fahren auf".
        TPSObj *markise = house::add(m_p, u"Markise"_qs, u"Markise"_qs);
        // Never shown: the action list is already filled when construction ends.
        ObjectActionDialog shutter(m_ctx, obj(u"Nacht"_qs), *markise, {}, u"Markise"_qs);
        QCOMPARE(child<QComboBox>(shutter, "actionList")->findText(u"fahren auf"_qs), -1);
        m_p.deleteObject(markise);

        // The set face of a heating setpoint: 49 values, choose only.
        ObjectActionDialog heat(m_ctx, obj(u"Nacht"_qs), obj(u"Heizung"_qs), {}, u"Heizung"_qs);
        heat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&heat));
        auto *setpoints = child<QComboBox>(heat, "valueList");
        // 49 setpoints, choose only: the combo is not editable and the action list is hidden.
        QCOMPARE(setpoints->count(), 49);
        QVERIFY(!setpoints->isEditable());
        QVERIFY(!child<QComboBox>(heat, "actionList")->isVisible());
        QVERIFY(shot(heat, u"stmt_object_set"_qs));

        ObjectActionDialog text(m_ctx, obj(u"Nacht"_qs), obj(u"Anzeige"_qs),
            BuildSetText(u"Anzeige"_qs, { u"Guten"_qs, u"Morgen"_qs }), u"Anzeige"_qs);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        QCOMPARE(child<QPlainTextEdit>(text, "textField")->toPlainText(), u"Guten\nMorgen"_qs);
        QVERIFY(shot(text, u"stmt_object_text"_qs));

        // An object without a row: nothing to choose and a hint why.
        ObjectActionDialog none(m_ctx, obj(u"Nacht"_qs), obj(u"Alarm"_qs), {}, u"Alarm"_qs);
        QCOMPARE(child<QComboBox>(none, "actionList")->count(), 0);
        QVERIFY(!child<QLabel>(none, "hintLabel")->text().isEmpty());
    }

    void waitCorrectsTimesAndPreviews()
    {
        WaitStatementDialog wait(m_ctx, {});
        wait.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wait));
        // Only three digits go into an empty field. The 7 lands on the tens of minutes, is out of
        // range and is replaced by 5, so the field reads "00:5 :  " and the preview "warte 50
        // Minuten".
        typeTime(wait, "durationInput", u"007"_qs);
        QCOMPARE(child<TClockInpE>(wait, "durationInput")->timeText(), u"00:5 :  "_qs);
        QCOMPARE(child<QLabel>(wait, "statusLine")->text(),
            u"Diese Eingabe entspricht keiner gültigen Zeit und wurde automatisch verändert"_qs);
        QCOMPARE(child<QLabel>(wait, "preview")->text(), u"warte 50 Minuten"_qs);
        QVERIFY(shot(wait, u"stmt_wait"_qs));

        // A zero duration gives no statement.
        WaitStatementDialog zero(m_ctx, {});
        zero.show();
        QVERIFY(QTest::qWaitForWindowExposed(&zero));
        // All zeros: OK still accepts, but the statement stays empty.
        typeTime(zero, "durationInput", u"000000"_qs);
        clickOk(zero);
        QCOMPARE(zero.result(), int(QDialog::Accepted));
        QCOMPARE(zero.statement(), QString());
    }

    void missingFileAsked()
    {
        FileStatementDialog file(m_ctx, FileMode::Audio, {});
        file.show();
        QVERIFY(QTest::qWaitForWindowExposed(&file));
        QCOMPARE(file.windowTitle(), u"Audio-Datei abspielen"_qs);
        QTest::keyClicks(child<QLineEdit>(file, "pathField"), m_dir.filePath(u"fehlt.wav"_qs));
        QVERIFY(shot(file, u"stmt_file"_qs));
        // The typed file does not exist; answering No leaves the statement empty.
        m_prompter.queueAnswer(Prompter::Answer::No);
        clickOk(file);
        QCOMPARE(m_prompter.texts(),
            QStringList {
                u"Die Datei existiert nicht, soll die Anweisung trotzdem erstellt werden?"_qs });
        QCOMPARE(file.statement(), QString());

        // The chooser opens in the folder of the path typed so far.
        QVERIFY(QDir(m_dir.path()).mkpath(u"Klang"_qs));
        // The chooser is created without a parent and owned here. In program mode it offers an
        // all-files filter besides the program filter, and it opens in the folder of the typed
        // path, Klang.
        const std::unique_ptr<QFileDialog> chooser(CreateStatementFileDialog(
            m_p, FileMode::Program, m_dir.filePath(u"Klang/prog"_qs), nullptr));
        QCOMPARE(
            chooser->directory().absolutePath(), QDir(m_dir.filePath(u"Klang"_qs)).absolutePath());
        QCOMPARE(chooser->nameFilters(),
            (QStringList { u"Programm (*.EXE)"_qs, u"Alle Dateien (*)"_qs }));
    }

    void macroSelectionShowsItsMode()
    {
        // The old line preselects Nacht in the list.
        MacroSelectDialog call(m_ctx, MacroSelectMode::Call, u"Makro aufrufen Nacht"_qs, {});
        call.show();
        QVERIFY(QTest::qWaitForWindowExposed(&call));
        QCOMPARE(call.windowTitle(), u"Makro aufrufen"_qs);
        QCOMPARE(child<QLabel>(call, "promptLabel")->text(),
            u"Das ausgewählte Makro wird sofort ausgeführt,\ndanach wird die Ausführung des aktuellen Makros fortgesetzt"_qs);
        QCOMPARE(child<QListWidget>(call, "macroList")->currentItem()->text(), u"Nacht"_qs);
        QVERIFY(shot(call, u"stmt_macro_select"_qs));

        // Nothing to choose: the prompt says so, list and Cancel are hidden.
        MacroSelectDialog empty(m_ctx, MacroSelectMode::NoSend, {}, u"Lampe"_qs);
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        QCOMPARE(
            child<QLabel>(empty, "promptLabel")->text(), u"Kein Makro zur Auswahl vorhanden"_qs);
        QVERIFY(!child<QListWidget>(empty, "macroList")->isVisible());
        QVERIFY(!child<QPushButton>(empty, "cancelButton")->isVisible());
        clickOk(empty);
        QCOMPARE(empty.result(), int(QDialog::Accepted));
        QCOMPARE(empty.statement(), QString());
        QVERIFY(shot(empty, u"stmt_macro_empty"_qs));
    }

    void mailAddressWarnedWhenLeft()
    {
        EMailStatementDialog mail(m_ctx, {});
        mail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mail));
        auto *address = child<QLineEdit>(mail, "addressField");
        address->setFocus();
        QTest::keyClicks(address, u"haus.de"_qs);
        // Leaving the field by Tab raises the warning; the address is kept as typed and focus
        // moves to the text field.
        QTest::keyClick(address, Qt::Key_Tab);
        QCOMPARE(m_prompter.texts(),
            QStringList {
                u"Die e-mail-Adresse ist wahrscheinlich nicht korrekt, bitte kontrollieren Sie diese."_qs });
        QCOMPARE(address->text(), u"haus.de"_qs);

        // The text holds at most 950 characters.
        auto *text = child<QPlainTextEdit>(mail, "textField");
        QVERIFY(text->hasFocus());
        // 949 characters plus typed "bcd": only the "b" fits, ending at the 950-character limit.
        text->setPlainText(QString(949, u'a'));
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, u"bcd"_qs);
        QCOMPARE(text->toPlainText(), QString(949, u'a') + u'b');
        text->setPlainText(u"Hallo"_qs);
        QVERIFY(shot(mail, u"stmt_email"_qs));
    }

    // The free function runs the dialog modally and hands back its text.
    void modalFunctionReturnsTheText()
    {
        // A zero-time timer fires once Wait's modal loop is running and presses OK on the active
        // modal dialog.
        QTimer::singleShot(0, this, [] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            clickOk(*modal);
        });
        // OK without changes returns the old statement unchanged.
        QCOMPARE(Wait(m_ctx, u"warte 5 Minuten"_qs), u"warte 5 Minuten"_qs);
        QTimer::singleShot(0, this, [] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            // Cancel makes SelectMacro return an empty string even though the old line named a
            // macro.
            QTest::mouseClick(child<QPushButton>(*modal, "cancelButton"), Qt::LeftButton);
        });
        QCOMPARE(
            SelectMacro(m_ctx, MacroSelectMode::Call, u"Makro aufrufen Nacht"_qs, {}), QString());
    }
};

QTEST_MAIN(TestStatementDialogs)
#include "test_statement_dialogs.moc"
