// The condition dialog driven through its widgets: every kind of comparison built by
// clicking and typing, read back from its own line, and accepted by the real compiler.

#include "core/files/ansi_codec.h"
#include "core/files/project_writer.h"
#include "core/model/prompter.h"
#include "house_project.h"
#include "test_support.h"
#include "ui/editor/condition_dialog.h"
#include "ui/widgets/clock_inp_e_widget.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The double quote that values, day names and times are wrapped in inside a condition line.
const QString kQ = u"\""_qs;

// For example, q("an") gives "an" with a double quote on each side.
QString q(const QString &text)
{
    return kQ + text + kQ;
}

// One user action on the dialog.
struct Step
{
    // Operand, Operator, Choose and Join take an entry from a combo box's list. Type types into
    // the editable value field, Time types digits into the time field, Sun triggers a context-menu
    // action of the time field, and Date types into the date field.
    enum Kind { Operand, Operator, Choose, Type, Time, Sun, Date, Join } kind;
    // Join has no row and is given 0.
    int row; // 1 or 2
    QString text;
};

// name becomes the data tag and part of the screenshot name, and line is the text the dialog must
// give on OK.
struct Case
{
    const char *name;
    QList<Step> steps;
    QString line;
};

// The same cases feed everyComparison and compilerAcceptsEveryLine, so every line the dialog
// builds is also compiled.
QList<Case> cases()
{
    using S = Step;
    // Worth noting in the expected lines: the contact operator keeps its surrounding blanks, which
    // gives double spaces; chosen and typed days appear quoted, as does time "063000" as
    // "06:30:00"; sun times appear unquoted; and Schaltdauer becomes Schaltdauer(Lampe) because
    // pickLampe answers the device question.
    return {
        { "switch", { { S::Operand, 1, u"Lampe"_qs }, { S::Operator, 1, u"eingeschaltet"_qs } },
            u"wenn Lampe eingeschaltet dann"_qs },
        { "switch to state",
            { { S::Operand, 1, u"Lampe"_qs }, { S::Operator, 1, u"ist gleich"_qs },
                { S::Choose, 1, q(u"an"_qs) } },
            u"wenn Lampe ist gleich "_qs + q(u"an"_qs) + u" dann"_qs },
        { "contact", { { S::Operand, 1, u"Tuer"_qs }, { S::Operator, 1, u" geöffnet "_qs } },
            u"wenn Tuer  geöffnet  dann"_qs },
        { "switch to object",
            { { S::Operand, 1, u"Lampe"_qs }, { S::Operator, 1, u"ist ungleich"_qs },
                { S::Choose, 1, u"Flurlicht"_qs } },
            u"wenn Lampe ist ungleich Flurlicht dann"_qs },
        { "state",
            { { S::Operand, 1, u"Alarm"_qs }, { S::Operator, 1, u"ist ungleich"_qs },
                { S::Choose, 1, q(u"OK"_qs) } },
            u"wenn Alarm ist ungleich "_qs + q(u"OK"_qs) + u" dann"_qs },
        { "variable",
            { { S::Operand, 1, u"Zaehler"_qs }, { S::Operator, 1, u"groesser"_qs },
                { S::Type, 1, u"12"_qs } },
            u"wenn Zaehler groesser 12 dann"_qs },
        { "thermostat component",
            { { S::Operand, 1, u"Heizung.Solltemperatur"_qs }, { S::Operator, 1, u"<="_qs },
                { S::Type, 1, u"21,5"_qs } },
            u"wenn Heizung.Solltemperatur <= 21,5 dann"_qs },
        { "day",
            { { S::Operand, 1, u"Tag"_qs }, { S::Operator, 1, u"ist nicht"_qs },
                { S::Choose, 1, u"Sonntag"_qs } },
            u"wenn Tag ist nicht "_qs + q(u"Sonntag"_qs) + u" dann"_qs },
        { "time",
            { { S::Operand, 1, u"Uhrzeit"_qs }, { S::Operator, 1, u"kleiner"_qs },
                { S::Time, 1, u"063000"_qs } },
            u"wenn Uhrzeit kleiner "_qs + q(u"06:30:00"_qs) + u" dann"_qs },
        { "sun time",
            { { S::Operand, 1, u"Uhrzeit"_qs }, { S::Operator, 1, u"groesser"_qs },
                { S::Sun, 1, u"Sonnenuntergang"_qs } },
            u"wenn Uhrzeit groesser Sonnenuntergang dann"_qs },
        { "switching time",
            { { S::Operand, 1, u"Schaltdauer"_qs }, { S::Operator, 1, u">="_qs },
                { S::Time, 1, u"001000"_qs } },
            u"wenn Schaltdauer(Lampe) >= "_qs + q(u"00:10:00"_qs) + u" dann"_qs },
        { "date",
            { { S::Operand, 1, u"Datum"_qs }, { S::Operator, 1, u"ist gleich"_qs },
                { S::Date, 1, u"24.12.2024"_qs } },
            u"wenn Datum ist gleich "_qs + q(u"24.12.2024"_qs) + u" dann"_qs },
        { "und",
            { { S::Operand, 1, u"Lampe"_qs }, { S::Operator, 1, u"eingeschaltet"_qs },
                { S::Join, 0, u"und"_qs }, { S::Operand, 2, u"Uhrzeit"_qs },
                { S::Operator, 2, u"kleiner"_qs }, { S::Sun, 2, u"Sonnenaufgang"_qs } },
            u"wenn Lampe eingeschaltet und Uhrzeit kleiner Sonnenaufgang dann"_qs },
        { "oder",
            { { S::Operand, 1, u"Tag"_qs }, { S::Operator, 1, u"ist"_qs },
                { S::Type, 1, u"Montag"_qs }, { S::Join, 0, u"oder"_qs },
                { S::Operand, 2, u"Temp"_qs }, { S::Operator, 2, u"groesser"_qs },
                { S::Type, 2, u"20"_qs } },
            u"wenn Tag ist "_qs + q(u"Montag"_qs) + u" oder Temp groesser 20 dann"_qs },
    };
}

// What the dialog shows for one comparison.
struct Shown
{
    // field is "value", "time", "date" or "more than one", depending on which input is visible,
    // and value is that input's text. Both stay empty when none is visible.
    QString operand, op, field, value;
};

// The whole dialog: both comparisons and the join word.
struct DialogState
{
    // rows[0] holds comparison 1 and rows[1] holds comparison 2.
    Shown rows[2];
    QString join;
};

} // namespace

// The declaration lets QList<Step> be used as a QTest data column and with QFETCH.
Q_DECLARE_METATYPE(QList<Step>)

class TestConditionDialog : public QObject
{
    Q_OBJECT

    Project m_p;
    // Records every text the dialog asked or reported. init clears it before each test.
    ScriptedPrompter m_prompter;
    // Counts the calls of the device picker that the dialogs are given.
    int m_picks = 0;

    // Every dialog works on the same house project and prompter. The third member is left null.
    EditorContext ctx() { return EditorContext { m_p, m_prompter, nullptr }; }
    // A device picker that always picks Lampe and counts how often it was called.
    std::function<QString()> pickLampe()
    {
        return [this] {
            ++m_picks;
            return u"Lampe"_qs;
        };
    }

    template <typename T> static T *child(QDialog &d, const QString &name)
    {
        T *w = d.findChild<T *>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }

    // Opens the combo's list, moves to the entry and takes it with Enter, as the user does.
    static void choose(QComboBox *combo, const QString &text)
    {
        // findText matches exactly and with case. A missing entry fails the test, but QVERIFY2
        // only leaves choose, which is why build checks currentTestFailed.
        const int i = combo->findText(text);
        QVERIFY2(i >= 0, qPrintable(u"no entry "_qs + text));
        // The popup is opened, and its window waited for, so the key press goes to the real list
        // as it would from a user.
        combo->showPopup();
        QAbstractItemView *view = combo->view();
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        view->setCurrentIndex(view->model()->index(i, 0));
        QTest::keyClick(view, Qt::Key_Return);
        // The next step starts only after the popup has closed.
        QTRY_VERIFY(!view->isVisible());
    }

    static void perform(QDialog &d, const Step &s)
    {
        // The row becomes the suffix of the widget names, for example Operand1 or Value2.
        const QString n = QString::number(s.row);
        switch (s.kind) {
        case Step::Operand: {
            // "Schaltdauer" turns into the picked device's switching time.
            auto *operand = child<QComboBox>(d, u"Operand"_qs + n);
            choose(operand, s.text);
            // The check uses startsWith because choosing Schaltdauer can leave Schaltdauer(Lampe)
            // as the text.
            QVERIFY(operand->currentText().startsWith(s.text));
            break;
        }
        case Step::Operator:
        case Step::Choose:
        case Step::Join: {
            // Join has a single combo without a row suffix. Choose picks from the Value combo's
            // list.
            const QString name = s.kind == Step::Join ? u"Join"_qs
                : s.kind == Step::Operator            ? u"Operator"_qs + n
                                                      : u"Value"_qs + n;
            auto *combo = child<QComboBox>(d, name);
            choose(combo, s.text);
            QCOMPARE(combo->currentText(), s.text);
            break;
        }
        case Step::Type: {
            QComboBox *value = child<QComboBox>(d, u"Value"_qs + n);
            // Typing needs the value field to be visible and editable. The text is typed into a
            // fresh dialog's empty field.
            QVERIFY(value->isVisible() && value->isEditable());
            value->setFocus();
            QTest::keyClicks(value, s.text);
            QCOMPARE(value->currentText(), s.text);
            break;
        }
        case Step::Time: {
            TClockInpE *time = child<TClockInpE>(d, u"Time"_qs + n);
            QVERIFY(time->isVisible());
            time->setFocus();
            // Home puts the cursor at the start of the mask, so the six digits fill hours, minutes
            // and seconds, and the separators are skipped.
            QTest::keyClick(time, Qt::Key_Home);
            QTest::keyClicks(time, s.text);
            break;
        }
        case Step::Sun: {
            TClockInpE *time = child<TClockInpE>(d, u"Time"_qs + n);
            QVERIFY(time->isVisible());
            // Sun times are offered only through the time field's context-menu actions. The
            // matching action is triggered directly rather than through an opened menu.
            QCOMPARE(time->contextMenuPolicy(), Qt::ActionsContextMenu);
            bool found = false;
            for (QAction *a : time->actions())
                if (a->text() == s.text) {
                    a->trigger();
                    found = true;
                }
            QVERIFY(found);
            break;
        }
        case Step::Date: {
            QDateEdit *date = child<QDateEdit>(d, u"Date"_qs + n);
            QVERIFY(date->isVisible());
            date->setFocus();
            // With the day section selected, the digits without dots, for example "24122024", move
            // on through the sections. The result is compared with the parsed date.
            date->setSelectedSection(QDateTimeEdit::DaySection);
            QTest::keyClicks(date, QString(s.text).remove(u'.'));
            QCOMPARE(date->date(), QDate::fromString(s.text, u"dd.MM.yyyy"_qs));
            break;
        }
        }
    }

    static Shown shown(QDialog &d, int row)
    {
        const QString n = QString::number(row);
        Shown s;
        s.operand = child<QComboBox>(d, u"Operand"_qs + n)->currentText();
        s.op = child<QComboBox>(d, u"Operator"_qs + n)->currentText();
        auto *value = child<QComboBox>(d, u"Value"_qs + n);
        auto *time = child<TClockInpE>(d, u"Time"_qs + n);
        auto *date = child<QDateEdit>(d, u"Date"_qs + n);
        // Counting the visible inputs catches a row that shows more than one at the same time.
        const int visible
            = int(value->isVisible()) + int(time->isVisible()) + int(date->isVisible());
        if (visible > 1)
            s.field = u"more than one"_qs;
        else if (value->isVisible())
            s.field = u"value"_qs, s.value = value->currentText();
        else if (time->isVisible())
            s.field = u"time"_qs, s.value = time->timeText();
        else if (date->isVisible())
            s.field = u"date"_qs, s.value = date->date().toString(Qt::ISODate);
        return s;
    }

    static void pressOk(QDialog &d)
    {
        QTest::mouseClick(child<QPushButton>(d, u"OKBtn"_qs), Qt::LeftButton);
    }

    // Runs the steps on a new dialog; the line built on OK.
    QString build(const QList<Step> &steps, DialogState &state)
    {
        ConditionDialog d(ctx(), QString(), pickLampe());
        d.show();
        // Returns marker texts instead of failing, so the QCOMPARE in the caller shows what went
        // wrong.
        if (!QTest::qWaitForWindowActive(&d))
            return u"<window not active>"_qs;
        for (const Step &s : steps) {
            perform(d, s);
            // A failed check inside perform only leaves perform, so the steps are stopped here.
            if (QTest::currentTestFailed())
                return u"<step failed>"_qs;
        }
        // The widgets' state is read before OK, because OK closes the dialog.
        state.rows[0] = shown(d, 1);
        state.rows[1] = shown(d, 2);
        state.join = child<QComboBox>(d, u"Join"_qs)->currentText();
        pressOk(d);
        // Only an accepted dialog gives its line. Otherwise a marker makes the comparison fail
        // with a readable reason.
        return d.result() == QDialog::Accepted ? d.statement() : u"<not accepted>"_qs;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // German locale, so "21,5" is read with a decimal comma and dates appear as dd.MM.yyyy.
        testsupport::pinGermanLocale();
        house::build(m_p);
        // Gives Zaehler an upper limit of 15. numberRange relies on this limit, and the value 12
        // used in the variable case lies within it.
        m_p.ObjList.find(u"Zaehler"_qs)->maxVal = 15;
    }
    void init()
    {
        m_prompter.clear();
        m_picks = 0;
    }

    void everyComparison_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("line");
        // One data row per case, tagged with its name.
        for (const Case &c : cases())
            QTest::newRow(c.name) << c.steps << c.line;
    }
    void everyComparison()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QString, line);
        DialogState built;
        QCOMPARE(build(steps, built), line);
        // Building a complete line from scratch must not ask or report anything.
        QCOMPARE(m_prompter.texts(), QStringList());

        // Opened on its own line the dialog shows the same choices, and OK gives the line.
        ConditionDialog again(ctx(), u"  "_qs + line, pickLampe());
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        for (int row : { 1, 2 }) {
            const Shown s = shown(again, row);
            const Shown &b = built.rows[row - 1];
            QCOMPARE(s.operand, b.operand);
            QCOMPARE(s.op, b.op);
            QCOMPARE(s.field, b.field);
            QCOMPARE(s.value, b.value);
        }
        QCOMPARE(child<QComboBox>(again, u"Join"_qs)->currentText(), built.join);
        pressOk(again);
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(again.statement(), line);
        // The picker was called once, and only while building: reopening a line with
        // Schaltdauer(Lampe) reads the device from the line without asking.
        QCOMPARE(m_picks, line.contains(u"Schaltdauer"_qs) ? 1 : 0);
        QVERIFY(testsupport::screenshot(
            again, u"cond_"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')));
    }

    // A macro made of every line above, each opening a block, is compiled without a fault.
    void compilerAcceptsEveryLine()
    {
        // A separate project, so the added macro does not change the one the other tests use.
        Project p;
        house::build(p);
        p.ObjList.find(u"Zaehler"_qs)->maxVal = 15;
        TPSObj *macro = house::add(p, u"Bedingungen"_qs, u"Makro"_qs);
        macro->ObjArt = QLatin1Char('M');
        for (const Case &c : cases()) {
            // Each condition line is followed by an action and by wenn-Block-Ende, so every
            // condition opens a block and closes it again.
            macro->AnwList << house::menu(c.line) << house::menu(u"  Lampe einschalten"_qs)
                           << house::menu(u"wenn-Block-Ende"_qs);
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The project is written for the compiler, which is then run on Act_File.$$$ in the same
        // folder, with the program folder as its second argument.
        QVERIFY(WriteProject(p, dir.filePath(u"Haus.SPG"_qs), WriteMode::Compile));
        QProcess proc;
        proc.start(QStringLiteral(DOMOVIA_PROGRAM_DIR "/DYCompile"),
            { dir.filePath(u"Act_File.$$$"_qs), QStringLiteral(DOMOVIA_PROGRAM_DIR "/") });
        QVERIFY(proc.waitForFinished(120000));
        QFile listing(dir.filePath(u"Act_File.LST"_qs));
        QVERIFY(listing.open(QIODevice::ReadOnly));
        // The listing is read in the ANSI coding. On success it starts with SUCCESS and CRLF, and
        // otherwise its whole text is shown as the failure message.
        const QString text = ansi::decode(listing.readAll());
        QVERIFY2(text.startsWith(u"SUCCESS\r\n"_qs), qPrintable(text));
        // The exit code is checked after the listing, so a failure shows the compiler's own
        // message first.
        QCOMPARE(proc.exitCode(), 0);
    }

    void choosingSwitchTime()
    {
        // No device picked: the comparison is the own object's switching time.
        ConditionDialog d(ctx(), QString(), [this] {
            ++m_picks;
            return QString();
        });
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto *operand1 = child<QComboBox>(d, u"Operand1"_qs);
        const int entries = operand1->count();
        choose(operand1, u"Schaltdauer"_qs);
        QCOMPARE(m_picks, 1);
        // With no device picked, no entry is added to the operand list, and the time field still
        // appears.
        QCOMPARE(operand1->count(), entries);
        QVERIFY(child<TClockInpE>(d, u"Time1"_qs)->isVisible());

        // A picked device becomes an operand of both lists, in its sorted place.
        ConditionDialog e(ctx(), QString(), pickLampe());
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        choose(child<QComboBox>(e, u"Operand2"_qs), u"Schaltdauer"_qs);
        QCOMPARE(child<QComboBox>(e, u"Operand2"_qs)->currentText(), u"Schaltdauer(Lampe)"_qs);
        auto *first = child<QComboBox>(e, u"Operand1"_qs);
        const int at = first->findText(u"Schaltdauer(Lampe)"_qs);
        // The new entry is sorted between Schaltdauer and Schloss.
        QCOMPARE(first->itemText(at - 1), u"Schaltdauer"_qs);
        QCOMPARE(first->itemText(at + 1), u"Schloss"_qs);
        QVERIFY(child<TClockInpE>(e, u"Time2"_qs)->isVisible());
    }

    void valueFieldFollowsOperator()
    {
        ConditionDialog d(ctx(), QString(), pickLampe());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto *value = child<QComboBox>(d, u"Value1"_qs);
        choose(child<QComboBox>(d, u"Operand1"_qs), u"Flurlicht"_qs);
        choose(child<QComboBox>(d, u"Operator1"_qs), u"ist gleich"_qs);
        QVERIFY(value->isVisible());
        // Flurlicht's states are a fixed, non-editable list, starting with "aus" in quotes.
        QVERIFY(!value->isEditable());
        QCOMPARE(value->itemText(0), q(u"aus"_qs));
        choose(child<QComboBox>(d, u"Operator1"_qs), u"eingeschaltet"_qs);
        // eingeschaltet needs no value, so the value field is hidden.
        QVERIFY(!value->isVisible());
        // Another operand starts over: new operators, no value.
        choose(child<QComboBox>(d, u"Operand1"_qs), u"Tag"_qs);
        // After the operand changes, no operator is selected and the value field is empty,
        // editable and holds 7 entries.
        QCOMPARE(child<QComboBox>(d, u"Operator1"_qs)->currentIndex(), -1);
        QVERIFY(value->isVisible() && value->isEditable());
        QCOMPARE(value->currentText(), QString());
        QCOMPARE(value->count(), 7);
        choose(child<QComboBox>(d, u"Operand1"_qs), u"Datum"_qs);
        QVERIFY(!value->isVisible());
        // Choosing Datum shows the date field set to today in place of the value field.
        QCOMPARE(child<QDateEdit>(d, u"Date1"_qs)->date(), QDate::currentDate());
    }

    // Incomplete lines ask before closing: No keeps the dialog, Yes closes it without text.
    void incompleteAsks_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        using S = Step;
        // Each row leaves the line incomplete in a different way, including a join word without a
        // second comparison and a second comparison without a join word.
        QTest::newRow("nothing") << QList<Step>();
        QTest::newRow("no operator") << QList<Step>({ { S::Operand, 1, u"Temp"_qs } });
        QTest::newRow("value missing") << QList<Step>(
            { { S::Operand, 1, u"Lampe"_qs }, { S::Operator, 1, u"ist gleich"_qs } });
        QTest::newRow("time missing") << QList<Step>(
            { { S::Operand, 1, u"Uhrzeit"_qs }, { S::Operator, 1, u"groesser"_qs } });
        QTest::newRow("second without join word") << QList<Step>(
            { { S::Operand, 1, u"Lampe"_qs }, { S::Operator, 1, u"eingeschaltet"_qs },
                { S::Operand, 2, u"Tuer"_qs }, { S::Operator, 2, u" geöffnet "_qs } });
        QTest::newRow("join word without second") << QList<Step>({ { S::Operand, 1, u"Lampe"_qs },
            { S::Operator, 1, u"eingeschaltet"_qs }, { S::Join, 0, u"oder"_qs } });
    }
    void incompleteAsks()
    {
        QFETCH(QList<Step>, steps);
        ConditionDialog d(ctx(), QString(), pickLampe());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        for (const Step &s : steps)
            perform(d, s);
        const QString question = u"Diese Anweisung ist unvollständig und wird nicht übernommen.\n"
                                 u"Soll das Fenster trotzdem geschlossen werden?"_qs;
        // The first OK is answered No, and the dialog stays open. The second OK is answered Yes,
        // and the dialog closes as rejected with no line.
        m_prompter.queueAnswer(Prompter::Answer::No);
        pressOk(d);
        QCOMPARE(m_prompter.texts(), QStringList({ question }));
        QVERIFY(d.isVisible());
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        pressOk(d);
        QCOMPARE(m_prompter.texts(), QStringList({ question, question }));
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.statement(), QString());
    }

    // Zaehler counts to 15: 16 and -1 are refused when the field is left, 15 is taken.
    void numberRange()
    {
        // Opened on an existing line, the value field shows its number 3.
        ConditionDialog d(ctx(), u"wenn Zaehler ist gleich 3 dann"_qs, pickLampe());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto *value = child<QComboBox>(d, u"Value1"_qs);
        QCOMPARE(value->currentText(), u"3"_qs);
        const QString message = u"Ungültiger Zahlenbereich für dieses Gerät"_qs;
        for (const QString &wrong : { u"16"_qs, u"-1"_qs }) {
            // The prompter is cleared on each pass, so each wrong number must give exactly one
            // error message.
            m_prompter.clear();
            value->setFocus();
            value->lineEdit()->selectAll();
            QTest::keyClicks(value, wrong);
            // Leaving the field with Tab is what triggers the range check.
            QTest::keyClick(value, Qt::Key_Tab);
            QCOMPARE(m_prompter.messages().size(), 1);
            QCOMPARE(m_prompter.messages().at(0).kind, Prompter::Kind::Error);
            QCOMPARE(m_prompter.messages().at(0).text, message);
            // Focus returns to the value field only afterwards, which is why the check waits for
            // it.
            QTRY_VERIFY(value->hasFocus());
        }
        // Enter on a refused number keeps the dialog open without a second message.
        QTest::keyClick(value, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(m_prompter.texts(), QStringList({ message }));

        m_prompter.clear();
        value->lineEdit()->selectAll();
        QTest::keyClicks(value, u"15"_qs);
        QTest::keyClick(value, Qt::Key_Tab);
        // 15 is within range and passes without any message.
        pressOk(d);
        QCOMPARE(m_prompter.texts(), QStringList());
        QCOMPARE(d.statement(), u"wenn Zaehler ist gleich 15 dann"_qs);

        // Cancel takes the dialog away without judging the number.
        ConditionDialog e(ctx(), u"wenn Zaehler ist gleich 3 dann"_qs, pickLampe());
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        auto *other = child<QComboBox>(e, u"Value1"_qs);
        other->setFocus();
        other->lineEdit()->selectAll();
        QTest::keyClicks(other, u"99"_qs);
        // The cancel button closes the dialog without checking 99, so the prompter stays silent.
        QTest::mouseClick(child<QPushButton>(e, u"CancelBtn"_qs), Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList());
        QCOMPARE(e.result(), int(QDialog::Rejected));
    }

    void timeCorrectionShowsInStatusLine()
    {
        ConditionDialog d(ctx(), QString(), pickLampe());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        choose(child<QComboBox>(d, u"Operand1"_qs), u"Uhrzeit"_qs);
        auto *time = child<TClockInpE>(d, u"Time1"_qs);
        QCOMPARE(time->editMask(), u"aa:99:99;1;_"_qs);
        time->setFocus();
        QTest::keyClick(time, Qt::Key_Home);
        // The digits are not kept as typed: timeText shows the corrected time, and the status line
        // says that it was changed.
        QTest::keyClicks(time, u"123457"_qs);
        QCOMPARE(time->timeText(), u"12:34:50"_qs);
        auto *status = child<QStatusBar>(d, u"StatusBar"_qs);
        QCOMPARE(status->currentMessage(),
            u"Diese Eingabe entspricht keiner gültigen Zeit und wurde automatisch verändert"_qs);
        // Leaving the field clears the status message.
        QTest::keyClick(time, Qt::Key_Tab);
        QCOMPARE(status->currentMessage(), QString());
    }

    // Lines the dialog cannot show leave the comparison empty instead of guessing.
    void foreignOperandStaysEmpty()
    {
        // The dialog is not shown here; the line is read while the dialog is being built. Knopf is
        // not shown, so row 1 stays empty with no operators, while the join word and row 2 are
        // still read.
        ConditionDialog d(
            ctx(), u"wenn Knopf eingeschaltet und Lampe ausgeschaltet dann"_qs, pickLampe());
        QCOMPARE(child<QComboBox>(d, u"Operand1"_qs)->currentText(), QString());
        QCOMPARE(child<QComboBox>(d, u"Operator1"_qs)->count(), 0);
        QCOMPARE(child<QComboBox>(d, u"Join"_qs)->currentText(), u"und"_qs);
        QCOMPARE(child<QComboBox>(d, u"Operand2"_qs)->currentText(), u"Lampe"_qs);
        QCOMPARE(child<QComboBox>(d, u"Operator2"_qs)->currentText(), u"ausgeschaltet"_qs);
    }

    void cancelGivesNoText()
    {
        ConditionDialog d(ctx(), u"wenn Lampe eingeschaltet dann"_qs, pickLampe());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::mouseClick(child<QPushButton>(d, u"CancelBtn"_qs), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.statement(), QString());
        QCOMPARE(m_prompter.texts(), QStringList());
    }

    // Tab walks the comparisons left to right, the join word between them, then the buttons.
    void tabOrder()
    {
        ConditionDialog d(ctx(),
            u"wenn Uhrzeit groesser Sonnenuntergang oder Tag ist "_qs + q(u"Montag"_qs)
                + u" dann"_qs,
            pickLampe());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Focus starts on the first operand.
        QVERIFY(child<QComboBox>(d, u"Operand1"_qs)->hasFocus());
        QStringList visited;
        // Eight Tab presses, each recording the name of the widget that has focus. Row 1 shows its
        // time field and row 2 its value field, so the hidden inputs are skipped.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited,
            QStringList({ u"Operator1"_qs, u"Time1"_qs, u"Join"_qs, u"Operand2"_qs, u"Operator2"_qs,
                u"Value2"_qs, u"OKBtn"_qs, u"CancelBtn"_qs }));
        QVERIFY(testsupport::screenshot(d, u"cond_joined"_qs));
    }
};

QTEST_MAIN(TestConditionDialog)
#include "test_condition_dialog.moc"
