// The channel frame and the HomeMatic actuator dialog on real widgets: stepping through the
// channels of a live module, renaming a channel object everywhere, refused names, the time
// table, the address change and the module name.

#include "core/model/recorded_edit.h"
#include "core/model/records.h"
#include "device_fixture.h"
#include "ui/editor/obj_def_dialog.h"
#include "ui/editor/time_grid.h"
#include "ui/hardware/actuator_dialog.h"
#include "ui/widgets/ext_inp_edt_widget.h"
#include "ui/widgets/fs20_addr_inp_widget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {

// Finds a named child of type W; a missing child aborts the whole test run through qFatal.
template <typename W> W *child(QWidget &w, const char *name)
{
    W *found = w.findChild<W *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

const QString kInvalidName = QStringLiteral(
    "Der Objektname ist ungültig - Es sind nur Buchstaben (ohne Sonderzeichen), Zahlen und "
    "Leerzeichen erlaubt.\nDas erste Zeichen muss ein Buchstabe sein.");

} // namespace

class TestActuatorDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A rename made in the dialog reaches the object and device lists, macro statements, the
    // simulation list and the macro time list.
    void renameReachesEveryReference()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004, { QStringLiteral("Licht_Flur"), QStringLiteral("Licht_Bad") });
        TPSObj *macro = f.p.CreateObject(QStringLiteral("Abends"), true, false);
        macro->ObjArt = QLatin1Char('M');
        macro->AnwList = { QStringLiteral("-\x1CLicht_Flur:=an"),
            QStringLiteral("-wenn Licht_Flur=an dann Licht_Bad:=aus endewenn") };
        // The object name is the fourth field here, at index 3.
        f.p.AnwSimList = { QStringLiteral("täglich;18:00:00;22:00:00;Licht_Flur;an;;") };
        // The object name is the third field here, at index 2.
        f.p.MakroTimeList = { QStringLiteral("täglich;07:00:00;Licht_Flur;an") };
        TPSObj *lamp = mod->DeviceList.at(0)->ObjP;

        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        // The field shows underscores as spaces, so "Licht Keller" is stored as Licht_Keller.
        child<QLineEdit>(dlg, "objectName")->setText(QStringLiteral("Licht Keller"));
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        QCOMPARE(lamp->ObjNam, QStringLiteral("Licht_Keller"));
        QCOMPARE(f.p.ObjList.find(QStringLiteral("Licht_Keller")), lamp);
        QVERIFY(!f.p.ObjList.find(QStringLiteral("Licht_Flur")));
        QCOMPARE(mod->DeviceList.at(0)->DevNam, QStringLiteral("Licht_Keller"));
        QCOMPARE(f.p.DevList.find(QStringLiteral("Licht_Keller")), mod->DeviceList.at(0));
        QCOMPARE(macro->AnwList.at(0), QStringLiteral("-\x1CLicht_Keller:=an"));
        QVERIFY(macro->AnwList.at(1).contains(QStringLiteral("wenn Licht_Keller=an")));
        QCOMPARE(
            f.p.AnwSimList.at(0).split(QLatin1Char(';')).at(3), QStringLiteral("Licht_Keller"));
        QCOMPARE(
            f.p.MakroTimeList.at(0).split(QLatin1Char(';')).at(2), QStringLiteral("Licht_Keller"));
        QVERIFY(f.prompter.texts().isEmpty());
    }

    // Opened from the module selection, the dialog's changes are one undo step: undone, the
    // old names are back everywhere, redone the new ones.
    void renameIsOneUndoStep()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004, { QStringLiteral("Licht_Flur"), QStringLiteral("Licht_Bad") });
        TPSObj *macro = f.p.CreateObject(QStringLiteral("Abends"), true, false);
        macro->ObjArt = QLatin1Char('M');
        macro->AnwList = { QStringLiteral("-\x1CLicht_Flur:=an") };
        TPSObj *lamp = mod->DeviceList.at(0)->ObjP;
        QVERIFY(!f.doc.isChanged());

        // The edit is opened before the dialog, so everything the dialog changes lands in one
        // command on commit.
        RecordedEdit edit(f.doc);
        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        child<QLineEdit>(dlg, "objectName")->setText(QStringLiteral("Licht Keller"));
        child<QLineEdit>(dlg, "moduleName")->setText(QStringLiteral("Aktor Keller"));
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Commit returns true here because the dialog changed the project.
        QVERIFY(edit.commit(QStringLiteral("Modul bearbeiten")));
        QVERIFY(f.doc.isChanged());
        QCOMPARE(f.doc.undoStack().count(), 1);

        // Reads list keys through indexOfRecord as well as the fields, so a key left behind by a
        // rename shows up.
        const auto names = [&] {
            return QStringList { f.p.ObjList.keyAt(f.p.ObjList.indexOfRecord(lamp)), lamp->ObjNam,
                f.p.DevList.keyAt(f.p.DevList.indexOfRecord(mod->DeviceList.at(0))),
                f.p.ModulList.keyAt(f.p.ModulList.indexOfRecord(mod)), mod->Name,
                macro->AnwList.at(0) };
        };
        const QStringList renamed { QStringLiteral("Licht_Keller"), QStringLiteral("Licht_Keller"),
            QStringLiteral("Licht_Keller"), QStringLiteral("Aktor Keller"),
            QStringLiteral("Aktor Keller"), QStringLiteral("-\x1CLicht_Keller:=an") };
        QCOMPARE(names(), renamed);
        f.doc.undoStack().undo();
        QCOMPARE(names(),
            QStringList({ QStringLiteral("Licht_Flur"), QStringLiteral("Licht_Flur"),
                QStringLiteral("Licht_Flur"), QStringLiteral("Schaltaktor"),
                QStringLiteral("Schaltaktor"), QStringLiteral("-\x1CLicht_Flur:=an") }));
        // Undo returns the document to its unchanged state.
        QVERIFY(!f.doc.isChanged());
        f.doc.undoStack().redo();
        QCOMPARE(names(), renamed);
        QVERIFY(f.prompter.texts().isEmpty());
    }

    void objectDialogEditsTheLiveObject()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004, { QStringLiteral("Licht_Flur"), QStringLiteral("Licht_Bad") });
        TPSObj *macro = f.p.CreateObject(QStringLiteral("Abends"), true, false);
        macro->ObjArt = QLatin1Char('M');
        macro->AnwList = { QStringLiteral("-\x1CLicht_Flur:=an") };
        TPSObj *lamp = mod->DeviceList.at(0)->ObjP;
        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        // Typed but not yet saved: the object dialog sees it.
        child<QLineEdit>(dlg, "location")->setText(QStringLiteral("Flur"));
        QString page;
        // The rename button asks for the new name through the asker, which answers with this text.
        f.asker.answers << QStringLiteral("Licht Keller");
        // Queued before the click, because the click opens the object dialog modally and returns
        // only after it closes.
        onModal<TObjDefF>([&](TObjDefF &def) {
            auto *pages = def.findChild<QTabWidget *>(QStringLiteral("pages"));
            page = pages->tabText(pages->currentIndex());
            def.findChild<QPushButton *>(QStringLiteral("renameButton"))->click();
            def.findChild<QLineEdit *>(QStringLiteral("description"))
                ->setText(QStringLiteral("Kellerlicht"));
            def.accept();
        });
        child<QPushButton>(dlg, "macro")->click();
        // The macro button opens the object dialog on its "Makro" page.
        QCOMPARE(page, QStringLiteral("Makro"));
        QCOMPARE(lamp->ObjNam, QStringLiteral("Licht_Keller"));
        QCOMPARE(f.p.ObjList.find(QStringLiteral("Licht_Keller")), lamp);
        QCOMPARE(lamp->DeviceP, mod->DeviceList.at(0));
        QCOMPARE(f.p.DevList.find(QStringLiteral("Licht_Keller")), mod->DeviceList.at(0));
        QCOMPARE(macro->AnwList.at(0), QStringLiteral("-\x1CLicht_Keller:=an"));
        QCOMPARE(mod->DeviceList.at(0)->Location, QStringLiteral("Flur"));
        // The channel is shown again as the object dialog left it.
        QCOMPARE(child<QLineEdit>(dlg, "objectName")->text(), QStringLiteral("Licht Keller"));
        QCOMPARE(child<QLineEdit>(dlg, "description")->text(), QStringLiteral("Kellerlicht"));

        // Cancelled, it changes nothing.
        onModal<TObjDefF>([](TObjDefF &def) { def.reject(); });
        child<QPushButton>(dlg, "visualisation")->click();
        QCOMPARE(lamp->ObjDescr, QStringLiteral("Kellerlicht"));
    }

    void refusedNamesKeepTheChannel()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004, { QStringLiteral("Licht_Flur"), QStringLiteral("Licht_Bad") });
        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        auto *name = child<QLineEdit>(dlg, "objectName");
        auto *selector = child<QSpinBox>(dlg, "channel");

        // The stored Licht_Flur is shown with a space.
        QCOMPARE(name->text(), QStringLiteral("Licht Flur"));

        // The field itself refuses what no name may hold and says why.
        name->setText(QStringLiteral("1Flur"));
        // A leading digit is cut, so "1Flur" becomes "Flur".
        QCOMPARE(name->text(), QStringLiteral("Flur"));
        QCOMPARE(dlg.statusText(),
            QStringLiteral("Objektnamen können aus Buchstaben (ohne landesspezifische "
                           "Sonderzeichen), Zahlen und Leerzeichen bestehen"));
        name->setText(QStringLiteral("A").repeated(33));
        // Thirty-three characters are cut to thirty-two.
        QCOMPARE(name->text().size(), 32);
        QCOMPARE(dlg.statusText(), QStringLiteral("maxinmale Anzahl Zeichen erreicht"));

        // A paste with more than one wrong character gets past the field, not the check.
        name->setText(QStringLiteral("Fl-ur+"));
        // Switching the channel checks the name first and refuses, so channel 1 stays.
        QVERIFY(!dlg.selectChannel(2));
        QCOMPARE(f.prompter.texts(), QStringList { kInvalidName });
        QCOMPARE(dlg.channel(), 1);

        // A name another object holds keeps the old channel.
        f.prompter.clear();
        // The name matches Licht_Bad apart from case and spaces, and is refused as taken.
        name->setText(QStringLiteral("licht bad"));
        selector->setValue(2);
        // The spin box is set back to the channel it came from.
        QCOMPARE(selector->value(), 1);
        QCOMPARE(dlg.channel(), 1);
        QCOMPARE(f.prompter.texts(),
            QStringList { QStringLiteral("Es gibt schon ein Objekt mit diesem Namen") });
        // The name is selected for correction, and the stored object keeps its old name.
        QCOMPARE(name->selectedText(), QStringLiteral("licht bad"));
        QCOMPARE(mod->DeviceList.at(0)->ObjP->ObjNam, QStringLiteral("Licht_Flur"));
        dlg.accept();
        // With the name still taken, accepting leaves the dialog rejected.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));

        // An emptied name is refilled and passes.
        f.prompter.clear();
        name->setText(QString());
        QVERIFY(dlg.selectChannel(2));
        // The field now shows channel 2's name, and channel 1's object keeps its old one.
        QCOMPARE(name->text(), QStringLiteral("Licht Bad"));
        QCOMPARE(mod->DeviceList.at(0)->ObjP->ObjNam, QStringLiteral("Licht_Flur"));
        QVERIFY(f.prompter.texts().isEmpty());
    }

    void channelChangeSavesAndCancelKeepsIt()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004, { QStringLiteral("Licht_Flur"), QStringLiteral("Licht_Bad") });
        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        child<QLineEdit>(dlg, "description")->setText(QStringLiteral("Deckenlampe"));
        child<QLineEdit>(dlg, "location")->setText(QStringLiteral("Flur oben"));
        child<QPlainTextEdit>(dlg, "note")->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
        // Moving to channel 2 stores channel 1's fields first.
        child<QSpinBox>(dlg, "channel")->setValue(2);
        QCOMPARE(child<QLineEdit>(dlg, "objectName")->text(), QStringLiteral("Licht Bad"));
        // This edit is on channel 2 and is dropped by the reject below.
        child<QLineEdit>(dlg, "location")->setText(QStringLiteral("Bad"));
        dlg.reject();

        const TPSObj *first = mod->DeviceList.at(0)->ObjP;
        QCOMPARE(first->ObjDescr, QStringLiteral("Deckenlampe"));
        QCOMPARE(
            first->Note, QStringList({ QStringLiteral("Zeile 1"), QStringLiteral("Zeile 2") }));
        QCOMPARE(mod->DeviceList.at(0)->Location, QStringLiteral("Flur oben"));
        // The second channel was never saved.
        QVERIFY(mod->DeviceList.at(1)->Location.isEmpty());
    }

    void timeTableKeepsCompleteRows()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schalter"), QStringLiteral("HM-LC-Sw1-FM"), 6001,
            { QStringLiteral("Licht_Flur") });
        TPSObj *lamp = mod->DeviceList.at(0)->ObjP;
        // A stored row in lowercase "täglich" is read as it stands.
        lamp->timeTable() = { QStringLiteral("an;täglich;06:30:00;") };
        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        TimeGrid *grid = dlg.grid();
        // The grid's row count plus one comes to fourteen.
        QCOMPARE(grid->rowCount() + 1, 14);
        QCOMPARE(grid->cell(0, 2), QStringLiteral("06:30:00"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Tag"));

        // Value and day without a time: dropped on save.
        grid->setCell(1, 0, QStringLiteral("aus"));
        grid->setCell(1, 1, QStringLiteral("Montag"));
        // Row 2 is complete with a sun word, so it is kept.
        grid->setCell(2, 0, QStringLiteral("aus"));
        grid->setCell(2, 1, QStringLiteral("Sonntag"));
        grid->setCell(2, 2, QStringLiteral("Sonnenuntergang"));

        // A duration on an "aus" row is refused with its message.
        grid->editCell(2, 3);
        auto *editor = qobject_cast<QLineEdit *>(grid->editor());
        QVERIFY(editor);
        editor->setText(QStringLiteral("00:10:00"));
        grid->leaveEditor();
        QCOMPARE(f.prompter.texts(),
            QStringList {
                QStringLiteral("Ausschalten für eine bestimmte Dauer wird nicht unterstützt") });
        QVERIFY(grid->cell(2, 3).isEmpty());

        // A time the field had to correct is told in the status bar.
        grid->editCell(3, 2);
        auto *time = qobject_cast<QLineEdit *>(grid->editor());
        QVERIFY(time);
        // A time past 23 is corrected by the field, which says so in the status bar.
        time->setText(QStringLiteral("25:00:00"));
        QCOMPARE(dlg.statusText(),
            QStringLiteral(
                "Diese Eingabe entspricht keiner gültigen Zeit und wurde automatisch verändert"));
        grid->leaveEditor();
        // Row 3 is emptied again, so it is not stored.
        grid->setCell(3, 2, QString());

        // Unlike the object dialog, accepting here writes straight into the lamp.
        dlg.accept();
        QCOMPARE(*lamp->TimeTabList,
            QStringList({ QStringLiteral("an;täglich;06:30:00;"),
                QStringLiteral("aus;Sonntag;Sonnenuntergang;") }));
        QVERIFY(lamp->SysVars.contains(QStringLiteral("Zeittabelle&4&1&0&1&")));
    }

    void deleteButtonsKeepFourteenRows()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schalter"), QStringLiteral("HM-LC-Sw1-FM"), 6001,
            { QStringLiteral("Licht_Flur") });
        QStringList rows;
        // Fifteen rows at 05:00:00 through 19:00:00; the hour is padded to two digits.
        for (int i = 0; i < 15; ++i)
            rows << QStringLiteral("an;täglich;%1:00:00;").arg(i + 5, 2, 10, QLatin1Char('0'));
        mod->DeviceList.at(0)->ObjP->timeTable() = rows;
        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        TimeGrid *grid = dlg.grid();
        const int shown = grid->rowCount();
        // All fifteen rows are shown, more than the usual fourteen.
        QVERIFY(shown + 1 > 14);
        grid->setCurrentCell(0, 1);
        // Removes the current row 0, so 06:00:00 moves up to the top.
        dlg.deleteEntry();
        QCOMPARE(grid->rowCount(), shown - 1);
        QCOMPARE(grid->cell(0, 2), QStringLiteral("06:00:00"));

        f.prompter.queueAnswer(Prompter::Answer::Cancel);
        dlg.deleteAll();
        QCOMPARE(grid->cell(0, 2), QStringLiteral("06:00:00"));
        f.prompter.queueAnswer(Prompter::Answer::Ok);
        dlg.deleteAll();
        // Clearing goes back to the usual size.
        QCOMPARE(grid->rowCount() + 1, 14);
        QVERIFY(grid->cell(0, 2).isEmpty());
        QCOMPARE(f.prompter.texts().last(),
            QStringLiteral(
                "Wenn Sie jetzt auf OK klicken werden alle Einträge gelöscht.\nist das richtig?"));
    }

    void addressChangeMovesAllChannels()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004,
            { QStringLiteral("Licht_1"), QStringLiteral("Licht_2"), QStringLiteral("Licht_3") });
        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        // On channel 2, so the address field shows that channel's address.
        dlg.selectChannel(2);

        // "No" changes nothing and asks for no address.
        f.prompter.queueAnswer(Prompter::Answer::No);
        // Answering No to the warning leaves every address as it was and asks for nothing.
        dlg.changeAddress();
        QVERIFY(f.asker.asked.isEmpty());
        QCOMPARE(mod->DeviceList.at(0)->AdrS, QStringLiteral("ABC0000001:1"));

        f.prompter.queueAnswer(Prompter::Answer::Yes);
        f.asker.answers << QStringLiteral("ABC0000002");
        dlg.changeAddress();
        QCOMPARE(
            f.asker.asked, QStringList { QStringLiteral("Neue Adresse|Adresse|10|ABC0000001") });
        QVERIFY(f.prompter.texts().last().startsWith(
            QStringLiteral("Die Funktion zur Adressänderung sollte nur benutzt werden")));
        // The field shows the new serial with the current channel's number.
        QCOMPARE(child<QLineEdit>(dlg, "address")->text(), QStringLiteral("ABC0000002:2"));
        dlg.accept();
        // Accepting rewrites every channel's serial and keeps each channel's own number.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(mod->DeviceList.at(i)->AdrS, QStringLiteral("ABC0000002:%1").arg(i + 1));
        QCOMPARE(mod->AdrS, QStringLiteral("ABC0000002"));
        QCOMPARE(mod->SerNo, QStringLiteral("ABC0000002"));
    }

    void moduleNames()
    {
        DeviceFixture f;
        TPSModul *single = f.module(QStringLiteral("Schalter"), QStringLiteral("HM-LC-Sw1-FM"),
            6001, { QStringLiteral("Licht_Flur") });
        TPSModul *other = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004, { QStringLiteral("Licht_1"), QStringLiteral("Licht_2") }, QStringLiteral("Licht"),
            QStringLiteral("DEF0000001"));
        {
            // A single-channel module has no name field and is named like its object.
            ActuatorDialog dlg(f.ctx, *single, {});
            dlg.Init();
            QVERIFY(child<QLineEdit>(dlg, "moduleName")->isHidden());
            // The module of a single channel takes its object's name.
            child<QLineEdit>(dlg, "objectName")->setText(QStringLiteral("Stehlampe"));
            dlg.accept();
            QCOMPARE(single->Name, QStringLiteral("Stehlampe"));
            QCOMPARE(f.p.ModulList.find(QStringLiteral("Stehlampe")), single);
            QVERIFY(!f.p.ModulList.find(QStringLiteral("Schalter")));
        }
        {
            // An object name that another module carries keeps the module's name.
            ActuatorDialog dlg(f.ctx, *single, {});
            dlg.Init();
            // The object is renamed, but the module may not take a name another module holds.
            child<QLineEdit>(dlg, "objectName")->setText(QStringLiteral("Schaltaktor"));
            dlg.accept();
            QCOMPARE(single->DeviceList.at(0)->ObjP->ObjNam, QStringLiteral("Schaltaktor"));
            QCOMPARE(single->Name, QStringLiteral("Stehlampe"));
            QCOMPARE(f.prompter.texts().last(),
                QStringLiteral("Der neue Modulname existiert schon und kann daher nicht "
                               "verwendet werden."));
        }
        {
            // The name field of a module with channels: a taken name is refused on leaving.
            f.prompter.clear();
            ActuatorDialog dlg(f.ctx, *other, {});
            dlg.Init();
            auto *moduleName = child<QLineEdit>(dlg, "moduleName");
            QVERIFY(!moduleName->isHidden());
            // Differs only in case from the module Stehlampe, and is still refused.
            moduleName->setText(QStringLiteral("stehlampe"));
            dlg.moduleNameLeft();
            // A refused name is set back to the module's current name, with one message.
            QCOMPARE(moduleName->text(), QStringLiteral("Schaltaktor"));
            QCOMPARE(f.prompter.texts().size(), 1);
            // Surrounding spaces are trimmed before the name is stored.
            moduleName->setText(QStringLiteral("  Aktor Keller "));
            dlg.accept();
            QCOMPARE(other->Name, QStringLiteral("Aktor Keller"));
            QCOMPARE(f.p.ModulList.find(QStringLiteral("Aktor Keller")), other);
        }
    }

    void heatingPanel()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Thermostat"), QStringLiteral("HM-LC-Sw1-FM"), 6001,
            { QStringLiteral("Heizung_Bad") }, QStringLiteral("Raumthermostat"));
        f.module(QStringLiteral("Aktoren"), QStringLiteral("HM-LC-Sw4-DR"), 6004,
            { QStringLiteral("Ventil_Bad"), QStringLiteral("Klima_Bad") },
            QStringLiteral("Schalter"), QStringLiteral("DEF0000001"));
        TPSObj *thermostat = mod->DeviceList.at(0)->ObjP;
        // Set before Init, which the test expects to show the heating panel.
        thermostat->DevCode = 10010;
        thermostat->ValCode = 10010;
        // Fields go heating actor;heating profile;cooling actor;cooling profile; the unreadable
        // "x" shows as profile 0.
        mod->DeviceList.at(0)->ExtHdwInfo = QStringLiteral("Ventil_Bad;2;;x");

        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        QVERIFY(dlg.heatingShown());
        auto *heating = child<QComboBox>(dlg, "heatingActor");
        QCOMPARE(heating->currentText(), QStringLiteral("Ventil_Bad"));
        QVERIFY(heating->findText(QStringLiteral("Klima_Bad")) > 0);
        // Entry 0 is empty, so no actor at all can be chosen.
        QCOMPARE(heating->itemText(0), QString());
        QCOMPARE(child<QSpinBox>(dlg, "heatingProfile")->value(), 2);
        QCOMPARE(child<QSpinBox>(dlg, "coolingProfile")->value(), 0);
        auto *cooling = child<QComboBox>(dlg, "coolingActor");
        cooling->setCurrentIndex(cooling->findText(QStringLiteral("Klima_Bad")));
        child<QSpinBox>(dlg, "coolingProfile")->setValue(4);
        // The value column offers temperatures.
        dlg.grid()->editCell(0, 0);
        auto *values = qobject_cast<QComboBox *>(dlg.grid()->editor());
        QVERIFY(values);
        // The first temperature is written with a decimal comma.
        QCOMPARE(values->itemText(0), QStringLiteral("6,0"));
        dlg.grid()->leaveEditor();
        dlg.accept();
        // Accepting writes all four fields back in the same order.
        QCOMPARE(mod->DeviceList.at(0)->ExtHdwInfo, QStringLiteral("Ventil_Bad;2;Klima_Bad;4"));
    }

    void permissionsLockControls()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004, { QStringLiteral("Licht_1"), QStringLiteral("Licht_2") });
        // With these bits the address, object name, grid and delete button are locked, while the
        // description stays editable.
        f.ctx.permissions = (1u << 1) | (1u << 7);
        ActuatorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        QVERIFY(!child<QLineEdit>(dlg, "address")->isEnabled());
        QVERIFY(!child<QLineEdit>(dlg, "objectName")->isEnabled());
        QVERIFY(!child<QPushButton>(dlg, "changeAddress")->isEnabled());
        QVERIFY(child<QLineEdit>(dlg, "description")->isEnabled());
        QVERIFY(!dlg.grid()->isEnabled());
        QVERIFY(!child<QPushButton>(dlg, "deleteEntry")->isEnabled());
        // A locked address field is not written back.
        dlg.accept();
        QCOMPARE(mod->DeviceList.at(0)->AdrS, QStringLiteral("ABC0000001:1"));
    }

    void fs20HouseCodeReachesEveryChannel()
    {
        DeviceFixture f;
        f.type(QStringLiteral("FS20AS4"), 2004, 2001, 2000);
        for (const char *name : { "FHZ_Keller", "FHZ_Dach" }) {
            auto *i = f.p.FHZInterfList.append(
                QString::fromLatin1(name), std::make_unique<THdwInterface>());
            i->Name = QString::fromLatin1(name);
        }
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("FS20AS4"), 2004,
            { QStringLiteral("Licht_1"), QStringLiteral("Licht_2"), QStringLiteral("Licht_3") });
        const QStringList before
            = { QStringLiteral("1B1B00"), QStringLiteral("1B1B01"), QStringLiteral("1B1B02") };
        for (int i = 0; i < 3; ++i)
            mod->DeviceList.at(i)->AdrS = before.at(i);
        mod->DeviceList.at(1)->HdwInterf = QStringLiteral("FHZ_Dach");

        // The family decides the window title, the address field and the interface list.
        ActuatorDialog dlg(f.ctx, *mod, {}, ActuatorDialog::Family::Fhz);
        dlg.Init();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Aktoren FHZ"));
        TFs20AddrInp *address = dlg.addressField();
        QCOMPARE(address->addressText(), QStringLiteral("1234 1234 - 1111"));
        // Channel 1 has no interface of its own, and the first interface is shown.
        QCOMPARE(dlg.interfaces()->currentText(), QStringLiteral("FHZ_Keller"));
        QVERIFY(dlg.selectChannel(2));
        QCOMPARE(dlg.interfaces()->currentText(), QStringLiteral("FHZ_Dach"));

        // An incomplete address keeps the channel and the stored addresses.
        address->setAddressText(QStringLiteral("4444 44"));
        // A partial address refuses the channel change with one message, and nothing is stored.
        QVERIFY(!dlg.selectChannel(1));
        QCOMPARE(dlg.channel(), 2);
        QCOMPARE(f.prompter.texts().size(), 1);
        QCOMPARE(mod->DeviceList.at(1)->AdrS, QStringLiteral("1B1B01"));

        // A new house code goes to every channel; each keeps its own device address.
        address->setAddressText(QStringLiteral("4444 4444 - 1114"));
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(mod->DeviceList.at(0)->AdrS, QStringLiteral("FFFF00"));
        QCOMPARE(mod->DeviceList.at(1)->AdrS, QStringLiteral("FFFF03"));
        QCOMPARE(mod->DeviceList.at(2)->AdrS, QStringLiteral("FFFF02"));
        // The interface of the channel shown last goes to every channel and to the module.
        for (const TDevice *d : mod->DeviceList)
            QCOMPARE(d->HdwInterf, QStringLiteral("FHZ_Dach"));
        QCOMPARE(mod->HdwInterf, QStringLiteral("FHZ_Dach"));
    }

    void shutterRunningTimes()
    {
        DeviceFixture f;
        f.type(QStringLiteral("FS20RSU"), 2201, 2201, 2000);
        TPSModul *mod = f.module(QStringLiteral("Rollladen"), QStringLiteral("FS20RSU"), 2201,
            { QStringLiteral("Rollo_Bad") });
        TPSObj *shutter = mod->DeviceList.at(0)->ObjP;
        shutter->DevCode = 1300;
        shutter->TypInfo
            = QStringLiteral("Rolllade;1Z:oben;1V:B30;2Z:halb;2V:B12;3Z:dreiviertel;4Z:unten");
        mod->DeviceList.at(0)->AdrS = QStringLiteral("1B1B00");
        ActuatorDialog dlg(f.ctx, *mod, {}, ActuatorDialog::Family::Fhz);
        dlg.Init();
        const QList<QSpinBox *> times = dlg.shutterTimes();
        QCOMPARE(times.size(), 4);
        QCOMPARE(times.at(0)->value(), 30);
        QCOMPARE(times.at(1)->value(), 12);
        // Positions without a stored time show 5 and 10.
        QCOMPARE(times.at(2)->value(), 5);
        QCOMPARE(times.at(3)->value(), 10);
        times.at(3)->setValue(25);
        dlg.accept();
        // Written back, each missing time entry is inserted after its position, and the changed
        // one holds 25.
        QCOMPARE(shutter->TypInfo,
            QStringLiteral("Rolllade;1Z:oben;1V:B30;2Z:halb;2V:B12;3Z:dreiviertel;3V:B5;4Z:unten;"
                           "4V:B25"));
    }

    void addressFieldWarnsAndTheLedDisplayLocksIt()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004, { QStringLiteral("Licht_1"), QStringLiteral("Licht_2") });
        {
            ActuatorDialog dlg(f.ctx, *mod, {});
            dlg.Init();
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            auto *address = child<QLineEdit>(dlg, "address");
            // The first focus in a channel shows the manual address warning once.
            address->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QCOMPARE(f.prompter.texts().size(), 1);
            QVERIFY(f.prompter.texts().first().startsWith(
                QStringLiteral("Achtung! Die Adresse darf nur in Ausnahmefälle manuell geändert "
                               "werden!")));
            // Once per channel, not on every return to the field.
            child<QLineEdit>(dlg, "location")->setFocus(Qt::TabFocusReason);
            address->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QCOMPARE(f.prompter.texts().size(), 1);
            // A manually typed address is stored as typed.
            address->setText(QStringLiteral("XYZ0000009:1"));
            dlg.accept();
            QCOMPARE(mod->DeviceList.at(0)->AdrS, QStringLiteral("XYZ0000009:1"));
        }
        QStringList names;
        for (int i = 1; i <= 17; ++i)
            names << QStringLiteral("LED_%1").arg(i);
        f.type(QStringLiteral("HM-OU-LED16"), 6320, 6301, 6000);
        TPSModul *led = f.module(QStringLiteral("LED"), QStringLiteral("HM-OU-LED16"), 6320, names,
            QStringLiteral("Licht"), QStringLiteral("LED0000001"));
        // The seventeenth device, at index 16, carries the first channel's address.
        led->DeviceList.at(16)->AdrS = QStringLiteral("LED0000001:1");
        ActuatorDialog dlg(f.ctx, *led, { 16, 31 });
        dlg.Init();
        // The dialog shows one channel for this module.
        QCOMPARE(dlg.channelCount(), 1);
        QVERIFY(!child<QLineEdit>(dlg, "address")->isEnabled());
        QVERIFY(child<QPushButton>(dlg, "changeAddress")->isHidden());
        // The locked field shows the address with a leading '@', and accepting stores it without
        // one.
        QCOMPARE(child<QLineEdit>(dlg, "address")->text(), QStringLiteral("@LED0000001:1"));
        dlg.accept();
        QCOMPARE(led->DeviceList.at(16)->AdrS, QStringLiteral("LED0000001:1"));
    }

    void entryOpensTheDialogOfTheType()
    {
        DeviceFixture f;
        TPSModul *mod = f.module(QStringLiteral("Schaltaktor"), QStringLiteral("HM-LC-Sw4-DR"),
            6004, { QStringLiteral("Licht_1"), QStringLiteral("Licht_2") });
        QString caption;
        // Queued before the call, since EditModuleDevices opens the dialog modally and returns
        // after it closes.
        onModal<ActuatorDialog>([&](ActuatorDialog &d) {
            caption = d.windowTitle();
            // Saves a picture of the open dialog under the given name.
            QVERIFY(testsupport::screenshot(d, QStringLiteral("hm-actuator")));
            d.findChild<QLineEdit *>(QStringLiteral("description"))->setText(QStringLiteral("x"));
            d.accept();
        });
        // Returns true when the dialog is accepted.
        QVERIFY(EditModuleDevices(f.ctx, *mod));
        QCOMPARE(caption, QStringLiteral("Aktoren HomeMatic"));
        QCOMPARE(mod->DeviceList.at(0)->ObjP->ObjDescr, QStringLiteral("x"));

        onModal<ActuatorDialog>([](ActuatorDialog &d) { d.reject(); });
        // A rejected dialog makes it return false.
        QVERIFY(!EditModuleDevices(f.ctx, *mod));

        // A module type missing from the catalogue makes it return false.
        mod->ModTyp = QStringLiteral("unbekannt");
        mod->ModID = 1;
        QVERIFY(!EditModuleDevices(f.ctx, *mod));
    }
};

QTEST_MAIN(TestActuatorDialog)
#include "test_actuator_dialog.moc"
