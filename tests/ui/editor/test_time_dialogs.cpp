// The presence simulation and the heating profiles on real widgets: the lists each cell
// offers, the rules on leaving a cell, and storing as one undo step (or not at all).

#include "core/files/input_rules.h"
#include "core/files/project_dump.h"
#include "core/model/kind_tables.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "test_support.h"
#include "ui/editor/heating_profiles_dialog.h"
#include "ui/editor/presence_simulation_dialog.h"
#include "ui/editor/time_grid.h"
#include "ui/widgets/clock_inp_e_widget.h"

#include <QComboBox>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

namespace {

enum { Day, From, To, Device, Action, MinDur, MaxDur };

struct Fixture
{
    ProjectDocument doc;
    ScriptedPrompter prompter;
    Project &p = DocumentAccess::writable(doc);

    Fixture()
    {
        testsupport::pinGermanLocale();
        p.setPrompter(&prompter);
        p.Kinds.build(kDefaultHardwareFamilies, nullptr);
        BuildKindLists(p);
        device(QStringLiteral("Stehlampe"), QStringLiteral("Schalter"));
        device(QStringLiteral("Rollo"), QStringLiteral("Schalter"))->DevCode = 1300;
        device(QStringLiteral("Dimmer16"), QStringLiteral("Dimmer"))->ValCode = 40016;
        device(QStringLiteral("Dimmer"), QStringLiteral("Dimmer"))->ValCode = 40;
        device(QStringLiteral("Gong"), QStringLiteral("Schalter"), 301);
        p.AnwSimList
            = { QStringLiteral("Täglich;19:00:00;21:00:00;Stehlampe;an;00:30:00;01:00:00") };
        p.HeatProfiles = QStringLiteral("-0,5/+0,3;/;/;/;/;/;/;");
    }
    TPSObj *device(const QString &name, const QString &kind, int devId = 1)
    {
        TPSObj *o = p.CreateObject(name, true, false);
        o->ObjTyp = kind;
        o->TypInfo = TypInfoOf(p, kind);
        ApplyKindDefaults(*o);
        o->HdwTyp = 1;
        auto *channel = p.DevList.append(name + QStringLiteral("_K"), std::make_unique<TDevice>());
        channel->DevID = quint32(devId);
        o->DeviceP = channel;
        channel->ObjP = o;
        return o;
    }
};

void show(QDialog &dlg)
{
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
}

void clickCell(TimeGrid *grid, int row, int column)
{
    grid->scrollToItem(grid->item(row, column));
    const QRect r = grid->visualItemRect(grid->item(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

QStringList entries(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Opens the list of a cell, picks text and leaves the list.
void choose(TimeGrid *grid, int row, int column, const QString &text)
{
    clickCell(grid, row, column);
    auto *box = qobject_cast<QComboBox *>(grid->editor());
    QVERIFY2(box, qPrintable(QStringLiteral("no list in %1/%2").arg(row).arg(column)));
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
    grid->leaveEditor();
}

void type(TimeGrid *grid, int row, int column, const QString &text)
{
    clickCell(grid, row, column);
    auto *time = qobject_cast<TClockInpE *>(grid->editor());
    QVERIFY(time);
    time->setText(text);
    grid->leaveEditor();
}

void clickButton(QWidget *root, const QString &name)
{
    auto *b = root->findChild<QPushButton *>(name);
    QVERIFY2(b && b->isVisible() && b->isEnabled(), qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestTimeDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presenceCellsOfferTheirLists()
    {
        Fixture f;
        PresenceSimulationDialog dlg(f.doc, f.prompter);
        show(dlg);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Anwesenheitssimulation"));
        QVERIFY(testsupport::screenshot(dlg, QStringLiteral("Anwesenheitssimulation")));
        TimeGrid *grid = dlg.grid();
        QCOMPARE(grid->rowCount(), 15);
        QCOMPARE(grid->horizontalHeaderItem(MaxDur)->text(), QStringLiteral("bis"));
        QCOMPARE(grid->cell(0, MinDur), QStringLiteral("00:30:00"));

        clickCell(grid, 0, Device);
        auto *box = qobject_cast<QComboBox *>(grid->editor());
        QVERIFY(box);
        QCOMPARE(entries(box), QStringList({ "Dimmer", "Dimmer16", "Rollo", "Stehlampe" }));
        QCOMPARE(box->currentText(), QStringLiteral("Stehlampe"));

        clickCell(grid, 0, Action);
        box = qobject_cast<QComboBox *>(grid->editor());
        QVERIFY(box);
        QCOMPARE(entries(box), QStringList({ "aus", "an" }));
        QCOMPARE(box->currentText(), QStringLiteral("an"));

        clickCell(grid, 0, From);
        QCOMPARE(qobject_cast<TClockInpE *>(grid->editor())->flags(),
            inputrules::Sec5 | inputrules::OnlyClock);
        QVERIFY(grid->editor()->actions().isEmpty()); // no sun words here
        clickCell(grid, 0, MaxDur);
        QCOMPARE(qobject_cast<TClockInpE *>(grid->editor())->flags(), int(inputrules::TimeVal));

        // No device, no values: nothing opens on "Aktion".
        clickCell(grid, 3, Action);
        QVERIFY(!grid->editor());

        // Dimmer ranges follow the value code.
        choose(grid, 1, Device, QStringLiteral("Dimmer16"));
        clickCell(grid, 1, Action);
        box = qobject_cast<QComboBox *>(grid->editor());
        QVERIFY(box);
        QCOMPARE(box->count(), 17);
        QCOMPARE(box->itemText(16), QStringLiteral("16"));
        choose(grid, 1, Device, QStringLiteral("Dimmer"));
        clickCell(grid, 1, Action);
        box = qobject_cast<QComboBox *>(grid->editor());
        QVERIFY(box);
        QCOMPARE(box->count(), 101);
        QCOMPARE(box->itemText(100), QStringLiteral("100"));
        grid->leaveEditor();

        // Clicking into the last row adds one.
        clickCell(grid, 15 - 1, Day);
        QCOMPARE(grid->rowCount(), 16);
        QVERIFY(f.prompter.texts().isEmpty());
    }

    void presenceDeviceAndTimeRules()
    {
        Fixture f;
        PresenceSimulationDialog dlg(f.doc, f.prompter);
        show(dlg);
        TimeGrid *grid = dlg.grid();

        choose(grid, 0, Device, QStringLiteral("Stehlampe")); // the same device keeps the row
        QCOMPARE(grid->cell(0, Action), QStringLiteral("an"));
        choose(grid, 0, Device, QStringLiteral("Dimmer"));
        QCOMPARE(grid->cell(0, Action), QString());
        QCOMPARE(grid->cell(0, MinDur), QStringLiteral("00:30:00"));
        choose(grid, 0, Action, QStringLiteral("40"));
        choose(grid, 0, Device, QStringLiteral("Rollo")); // a shutter loses its durations
        QCOMPARE(grid->rows().at(0),
            QStringList({ "Täglich", "19:00:00", "21:00:00", "Rollo", "", "", "" }));

        type(grid, 0, From, QStringLiteral("18:4"));
        QCOMPARE(f.prompter.texts(), QStringList({ "Ungültige Uhrzeit" }));
        QCOMPARE(f.prompter.messages().first().kind, Prompter::Kind::Error);
        QCOMPARE(grid->cell(0, From), QStringLiteral("19:00:00"));
        type(grid, 0, To, QString());
        QCOMPARE(grid->cell(0, To), QString());
        type(grid, 0, MaxDur, QStringLiteral("00:75:00")); // corrected while typing
        QCOMPARE(grid->cell(0, MaxDur), QStringLiteral("00:55:00"));
        QCOMPARE(f.prompter.texts().size(), 1);
    }

    void presenceClosesAsOneStep()
    {
        Fixture f;
        const QString before = DumpProject(f.p);
        PresenceSimulationDialog dlg(f.doc, f.prompter);
        show(dlg);
        TimeGrid *grid = dlg.grid();
        // Row 2 complete without "und" and "bis"; row 3 lacks "zwischen" and is dropped.
        choose(grid, 1, Day, QStringLiteral("Montag"));
        type(grid, 1, From, QStringLiteral("07:00:00"));
        choose(grid, 1, Device, QStringLiteral("Dimmer16"));
        choose(grid, 1, Action, QStringLiteral("12"));
        choose(grid, 2, Day, QStringLiteral("Sonntag"));
        choose(grid, 2, Device, QStringLiteral("Stehlampe"));
        choose(grid, 2, Action, QStringLiteral("an"));
        // Deleting the first row moves the others up.
        clickCell(grid, 0, Day);
        clickButton(&dlg, QStringLiteral("DeleteRowBtn"));
        QCOMPARE(grid->cell(0, Device), QStringLiteral("Dimmer16"));
        QCOMPARE(grid->cell(1, Device), QStringLiteral("Stehlampe"));

        clickButton(&dlg, QStringLiteral("CloseBtn"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(f.p.AnwSimList, QStringList({ "Montag;07:00:00;;Dimmer16;12;;" }));
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().undoText(), QStringLiteral("Anwesenheitssimulation ändern"));
        QVERIFY(f.doc.isChanged());
        // The rows need their switch; it came with the same step.
        TPSObj *sw = f.p.ObjList.find(QStringLiteral("Anwesenheitssimulation"));
        QVERIFY(sw);
        QCOMPARE(f.p.AnwSimSwitch, sw);
        QCOMPARE(sw->ObjArt, QLatin1Char('U'));
        QCOMPARE(sw->InternObj, quint8(1));

        f.doc.undoStack().undo();
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());
    }

    void presenceCloseBoxAsks()
    {
        Fixture f;
        const QString before = DumpProject(f.p);
        {
            // Clicks alone change nothing: no question, no step, no changed flag.
            PresenceSimulationDialog dlg(f.doc, f.prompter);
            show(dlg);
            clickCell(dlg.grid(), 0, Action);
            clickCell(dlg.grid(), 4, From);
            QTest::keyClick(&dlg, Qt::Key_Escape);
            QVERIFY(!dlg.isVisible());
            QVERIFY(f.prompter.texts().isEmpty());
        }
        QCOMPARE(DumpProject(f.p), before);
        QCOMPARE(f.doc.undoStack().count(), 0);
        QVERIFY(!f.doc.isChanged());
    }

    void presenceCloseBoxWithEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("stored");
        QTest::newRow("yes") << int(Prompter::Answer::Yes) << false << true;
        QTest::newRow("no") << int(Prompter::Answer::No) << false << false;
        QTest::newRow("cancel") << int(Prompter::Answer::Cancel) << true << false;
    }

    void presenceCloseBoxWithEdits()
    {
        QFETCH(int, answer);
        QFETCH(bool, open);
        QFETCH(bool, stored);
        Fixture f;
        const QString before = DumpProject(f.p);
        PresenceSimulationDialog dlg(f.doc, f.prompter);
        show(dlg);
        type(dlg.grid(), 0, From, QStringLiteral("20:00:00"));
        f.prompter.queueAnswer(Prompter::Answer(answer));
        dlg.close();
        QCOMPARE(f.prompter.texts(), QStringList({ "Änderungen übernehmen?" }));
        QCOMPARE(f.prompter.messages().first().kind, Prompter::Kind::Question);
        QCOMPARE(dlg.isVisible(), open);
        QCOMPARE(f.doc.isChanged(), stored);
        QCOMPARE(f.doc.undoStack().count(), stored ? 1 : 0);
        if (stored)
            QCOMPARE(f.p.AnwSimList.first(),
                QStringLiteral("Täglich;20:00:00;21:00:00;Stehlampe;an;00:30:00;01:00:00"));
        else
            QCOMPARE(DumpProject(f.p), before);
    }

    void heatingEmptyProjectStoresSevenEmptyProfiles()
    {
        Fixture f;
        f.p.HeatProfiles.clear();
        HeatingProfilesDialog dlg(f.doc);
        show(dlg);
        QCOMPARE(dlg.windowTitle(),
            QStringLiteral("Profile für Temperatursteuerung über Schaltaktoren "));
        QVERIFY(testsupport::screenshot(dlg, QStringLiteral("Heizprofile")));
        TimeGrid *grid = dlg.grid();
        QCOMPARE(grid->rowCount(), 7);
        QCOMPARE(grid->rows().at(6), QStringList({ "7", "", "" }));
        clickCell(grid, 6, 0); // the last row does not grow here
        QCOMPARE(grid->rowCount(), 7);
        clickButton(&dlg, QStringLiteral("ok"));
        QCOMPARE(f.p.HeatProfiles, QStringLiteral("/;/;/;/;/;/;/;"));
        QCOMPARE(f.doc.undoStack().count(), 1);
        QCOMPARE(f.doc.undoStack().undoText(), QStringLiteral("Heizprofile ändern"));
    }

    void heatingCellsAndOk()
    {
        Fixture f;
        const QString before = DumpProject(f.p);
        HeatingProfilesDialog dlg(f.doc);
        show(dlg);
        TimeGrid *grid = dlg.grid();
        QCOMPARE(grid->rows().at(0), QStringList({ "1", "-0,5", "+0,3" }));

        clickCell(grid, 0, 1);
        auto *box = qobject_cast<QComboBox *>(grid->editor());
        QVERIFY(box);
        QCOMPARE(box->count(), 62);
        QCOMPARE(box->currentText(), QStringLiteral("-0,5"));
        clickCell(grid, 1, 2); // an empty cell opens on zero
        box = qobject_cast<QComboBox *>(grid->editor());
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("0,0"));
        grid->leaveEditor();
        grid->setCell(1, 2, QStringLiteral("+9,9")); // neither does a value off the list
        grid->editCell(1, 2);
        box = qobject_cast<QComboBox *>(grid->editor());
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("0,0"));
        grid->leaveEditor();

        choose(grid, 1, 1, QStringLiteral("-0,3"));
        choose(grid, 1, 2, QStringLiteral("+0,2"));
        choose(grid, 0, 1, QStringLiteral(" ")); // the blank entry empties the cell
        QCOMPARE(dlg.profiles(), QStringLiteral("/+0,3;-0,3/+0,2;/;/;/;/;/;"));

        clickButton(&dlg, QStringLiteral("ok"));
        QCOMPARE(f.p.HeatProfiles, QStringLiteral("/+0,3;-0,3/+0,2;/;/;/;/;/;"));
        QCOMPARE(f.doc.undoStack().count(), 1);
        f.doc.undoStack().undo();
        QCOMPARE(DumpProject(f.p), before);
        QVERIFY(!f.doc.isChanged());
    }

    void heatingCancelChangesNothing()
    {
        Fixture f;
        f.doc.markChanged();
        const QString before = DumpProject(f.p);
        HeatingProfilesDialog dlg(f.doc);
        show(dlg);
        choose(dlg.grid(), 3, 1, QStringLiteral("-1,0"));
        clickButton(&dlg, QStringLiteral("cancel"));
        QCOMPARE(DumpProject(f.p), before);
        QCOMPARE(f.doc.undoStack().count(), 0);
        QVERIFY(f.doc.isChanged()); // left as it was
    }
};

QTEST_MAIN(TestTimeDialogs)
#include "test_time_dialogs.moc"
