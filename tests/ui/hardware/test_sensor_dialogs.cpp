// The push-button sensor and measuring-sensor dialogs on real widgets: the key table's macro
// column and buttons, the address column, the FS20 key assignment, the value ranges with their
// units; and the hubs and I/O dialogs on modules built from the shipped catalogue.

#include "core/files/definition_files.h"
#include "core/hardware/module_builder.h"
#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/model/records.h"
#include "device_fixture.h"
#include "ui/editor/macro_editor_dialog.h"
#include "ui/hardware/key_sensor_dialog.h"
#include "ui/hardware/measuring_dialog.h"
#include "ui/hardware/module_hub_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// kProgramDir comes from a compile definition. The hub and I/O tests read the module catalogue
// from this directory, so they depend on the build pointing it at the definition files.
const QString kProgramDir = QStringLiteral(DOMOVIA_PROGRAM_DIR);

// Every statement stored in AnwList in these tests carries this fixed prefix, so expected AnwList
// contents must be wrapped the same way before comparing.
QString menu(const QString &text)
{
    return QStringLiteral("-\x1C") + text;
}

// Aborts the whole run through qFatal when no descendant of type W has the given object name. A
// renamed widget then fails at once instead of crashing later on a null pointer.
template <typename W> W *child(QWidget &w, const char *name)
{
    W *found = w.findChild<W *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Reads the text of column c in every row. item(r, c) is used without a check, so each row must
// have an item in that column or this dereferences null.
QStringList column(QTableWidget *table, int c)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out << table->item(r, c)->text();
    return out;
}

} // namespace

// Each slot builds its own fixture or project, so the tests share no state and can run in any
// order.
class TestSensorDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Key 1 has no statements, key 2 has one macro call and key 3 has two plain statements. Column
    // 1 of the table shows these three cases as "frei", the macro's name and "ja".
    void macroColumnAndButtons()
    {
        DeviceFixture f;
        f.type(QStringLiteral("HM-RC-4"), 6406, 6401, 6000);
        TPSModul *mod = f.module(QStringLiteral("Handsender"), QStringLiteral("HM-RC-4"), 6406,
            { QStringLiteral("Taste_1"), QStringLiteral("Taste_2"), QStringLiteral("Taste_3") },
            QStringLiteral("Taster2"));
        // The three object names given to f.module become DeviceList entries 0, 1 and 2 in that
        // order, and the table rows follow the same order.
        TPSObj *key1 = mod->DeviceList.at(0)->ObjP;
        TPSObj *key2 = mod->DeviceList.at(1)->ObjP;
        TPSObj *key3 = mod->DeviceList.at(2)->ObjP;
        key2->AnwList = { menu(BuildCallMacro(QStringLiteral("Licht_an"))) };
        key3->AnwList
            = { menu(QStringLiteral("Licht:=an")), menu(QStringLiteral("warte 5 Sekunden")) };

        KeySensorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Tast- und Schaltsensoren  HomeMatic"));
        QCOMPARE(column(dlg.keys(), 0),
            QStringList({ QStringLiteral("Taste 1"), QStringLiteral("Taste 2"),
                QStringLiteral("Taste 3") }));
        QCOMPARE(column(dlg.keys(), 1),
            QStringList(
                { QStringLiteral("frei"), QStringLiteral("Licht_an"), QStringLiteral("ja") }));

        // A key with a program of its own gets no macro.
        QVERIFY(dlg.selectChannel(3));
        // selectChannel counts from 1, so 3 selects key 3, which is table row 2. Because that key
        // already has statements, chooseMacro only prompts and never reaches the macro choice
        // dialog.
        dlg.chooseMacro();
        QCOMPARE(f.prompter.texts(),
            QStringList { QStringLiteral("Es kann nur ein Makro ausgewählt werden, wenn keine "
                                         "Anweisungen vorhanden sind") });
        QVERIFY(f.dialogs.calls.isEmpty());
        QCOMPARE(key3->AnwList.size(), 2);

        // A key calling a macro has it replaced; the key's own object is left out of the choice.
        f.dialogs.answers << QStringLiteral("Alles_aus");
        QVERIFY(dlg.selectChannel(2));
        dlg.chooseMacro();
        // The recorded call holds the select mode's number, the macro currently called
        // ("Licht_an") and the key's own object name ("Taste_2"). The scripted dialogs then answer
        // with the queued "Alles_aus".
        QCOMPARE(f.dialogs.calls,
            QStringList {
                QStringLiteral("macro %1|Licht_an|Taste_2").arg(int(MacroSelectMode::Choose)) });
        // The old call is replaced by exactly one wrapped call statement, and the table cell is
        // refreshed to show the new name.
        QCOMPARE(key2->AnwList, QStringList { menu(QStringLiteral("Makro aufrufen Alles_aus")) });
        QCOMPARE(dlg.keys()->item(1, 1)->text(), QStringLiteral("Alles_aus"));

        // Nothing chosen leaves the free key free.
        QVERIFY(dlg.selectChannel(1));
        // The answer queue is empty now, so nothing is chosen and key 1 gets no statements.
        dlg.chooseMacro();
        QVERIFY(key1->AnwList.isEmpty());

        // Removing: none, one without asking, several after asking.
        f.prompter.clear();
        // Channel 1 is still selected and key 1 has no statements, so removing only reports that
        // there is nothing to remove.
        dlg.removeMacro();
        QCOMPARE(
            f.prompter.texts(), QStringList { QStringLiteral("Kein Makro zur Auswahl vorhanden") });
        QVERIFY(dlg.selectChannel(3));
        f.prompter.clear();
        // The question includes the statement count (2). Answering No leaves both statements in
        // place.
        f.prompter.queueAnswer(Prompter::Answer::No);
        dlg.removeMacro();
        QCOMPARE(f.prompter.texts(),
            QStringList {
                QStringLiteral("Das Makro hat 2 Anweisungen, soll es wirklich gelöscht werden?") });
        QCOMPARE(key3->AnwList.size(), 2);
        f.prompter.queueAnswer(Prompter::Answer::Yes);
        dlg.removeMacro();
        QVERIFY(key3->AnwList.isEmpty());
        QCOMPARE(dlg.keys()->item(2, 1)->text(), QStringLiteral("frei"));
        QVERIFY(dlg.selectChannel(2));
        f.prompter.clear();
        // Key 2 holds a single macro call, so it is removed without any question.
        dlg.removeMacro();
        QVERIFY(f.prompter.texts().isEmpty());
        QVERIFY(key2->AnwList.isEmpty());
    }

    void keyRowsFollowTheModule()
    {
        DeviceFixture f;
        f.type(QStringLiteral("HM-SCI-3-FM"), 6415, 6401, 6000);
        TPSModul *mod = f.module(QStringLiteral("Kontakte"), QStringLiteral("HM-SCI-3-FM"), 6415,
            { QStringLiteral("Kontakt_1"), QStringLiteral("Kontakt_2") },
            QStringLiteral("Taster2"));
        // With ValueType "SENSOR" the dialog labels its rows and its column header "Schalter"
        // instead of "Taste".
        for (TDevice *d : mod->DeviceList)
            d->ValueType = QStringLiteral("SENSOR");
        KeySensorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        QCOMPARE(dlg.keys()->horizontalHeaderItem(0)->text(), QStringLiteral("Schalter"));
        QCOMPARE(dlg.keys()->item(1, 0)->text(), QStringLiteral("Schalter 2"));
        // Choosing a row moves the channel.
        dlg.keys()->setCurrentCell(1, 1);
        QCOMPARE(dlg.channel(), 2);
        // The name field shows the object name with the underscore as a space, "Kontakt_2"
        // becoming "Kontakt 2", as the key rows do for "Taste_1".
        QCOMPARE(child<QLineEdit>(dlg, "objectName")->text(), QStringLiteral("Kontakt 2"));
    }

    void addressColumn()
    {
        DeviceFixture f;
        f.type(QStringLiteral("HM-RC-4"), 6406, 6401, 6000);
        // With module address "OLD0000001", each channel address is the module address plus ":"
        // and the channel's number from 1, as the "OLD0000001:1" check below shows.
        TPSModul *mod = f.module(QStringLiteral("Handsender"), QStringLiteral("HM-RC-4"), 6406,
            { QStringLiteral("Taste_1"), QStringLiteral("Taste_2"), QStringLiteral("Taste_3") },
            QStringLiteral("Taster2"), QStringLiteral("OLD0000001"));
        KeySensorDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        QTableWidget *keys = dlg.keys();
        // Address cells stay read-only until unlockAddresses is checked. A click on a locked cell
        // only shows the hint.
        QVERIFY(!(keys->item(0, 2)->flags() & Qt::ItemIsEditable));
        emit keys->cellClicked(0, 2);
        QCOMPARE(f.prompter.texts(),
            QStringList {
                QStringLiteral("Die Adresse sollte nur in Ausnahmefällen manuell geändert "
                               "werden.\nUm dieses Feld ändern zu können müssen Sie die "
                               "Adressfelder freigeben") });
        child<QCheckBox>(dlg, "unlockAddresses")->setChecked(true);
        QVERIFY(keys->item(0, 2)->flags() & Qt::ItemIsEditable);

        // Without ":" only the one key changes.
        keys->item(2, 2)->setText(QStringLiteral("SOLO"));
        QCOMPARE(mod->DeviceList.at(2)->AdrS, QStringLiteral("SOLO"));
        QCOMPARE(mod->DeviceList.at(0)->AdrS, QStringLiteral("OLD0000001:1"));
        // A new serial part moves the module and every channel.
        keys->item(1, 2)->setText(QStringLiteral("NEW0000002:2"));
        // The part before ":" becomes the module's AdrS, and every row is rewritten with its own
        // channel number. "NEW0000002:2" typed in row 1 gives ":1", ":2" and ":3".
        QCOMPARE(mod->AdrS, QStringLiteral("NEW0000002"));
        QCOMPARE(column(keys, 2),
            QStringList({ QStringLiteral("NEW0000002:1"), QStringLiteral("NEW0000002:2"),
                QStringLiteral("NEW0000002:3") }));
        // Accepting keeps the addresses already written to the devices by the cell edits.
        dlg.accept();
        QCOMPARE(mod->DeviceList.at(0)->AdrS, QStringLiteral("NEW0000002:1"));
    }

    // Three dialogs run in turn on one module. After each one closes, ZInfo holds the key
    // assignment: 1 after Pairs, 2 after Single, and 0 once the keys no longer report presses.
    void fs20KeyAssignment()
    {
        DeviceFixture f;
        f.type(QStringLiteral("FS20S4"), 2401, 2401, 2000);
        TPSModul *mod = f.module(QStringLiteral("Handsender"), QStringLiteral("FS20S4"), 2401,
            { QStringLiteral("Taste_1"), QStringLiteral("Taste_2") }, QStringLiteral("Taster2"),
            QStringLiteral("1B1B"));
        for (TDevice *d : mod->DeviceList)
            d->ValueType = QStringLiteral("PRESS");
        // Channel addresses are stored as hexadecimal text, and the FS20 dialog shows them in its
        // digit form: "1B1B00" appears as "1234 1234 - 1111".
        mod->DeviceList.at(0)->AdrS = QStringLiteral("1B1B00");
        mod->DeviceList.at(1)->AdrS = QStringLiteral("1B1B01");
        {
            KeySensorDialog dlg(f.ctx, *mod, {}, KeySensorDialog::Family::Fs20);
            dlg.Init();
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Sensoren FHZ"));
            // Addresses in FS20 digits; a typed one is stored in hexadecimal, a short one refused.
            QCOMPARE(column(dlg.keys(), 2),
                QStringList(
                    { QStringLiteral("1234 1234 - 1111"), QStringLiteral("1234 1234 - 1112") }));
            child<QCheckBox>(dlg, "unlockAddresses")->setChecked(true);
            dlg.keys()->item(1, 2)->setText(QStringLiteral("4444 4444 - 4444"));
            // Worked example: "4444 4444 - 4444" typed in row 1 is stored as "FFFFFF".
            QCOMPARE(mod->DeviceList.at(1)->AdrS, QStringLiteral("FFFFFF"));
            // Text that is too short is refused with one prompt. The stored address is kept and
            // the cell goes back to the old digits.
            dlg.keys()->item(0, 2)->setText(QStringLiteral("4444 44"));
            QCOMPARE(f.prompter.texts().size(), 1);
            QCOMPARE(mod->DeviceList.at(0)->AdrS, QStringLiteral("1B1B00"));
            QCOMPARE(dlg.keys()->item(0, 2)->text(), QStringLiteral("1234 1234 - 1111"));
            auto *assignment = child<QComboBox>(dlg, "keyAssignment");
            QVERIFY(!assignment->parentWidget()->isHidden());
            QCOMPARE(assignment->currentText(), QStringLiteral("Auto (nach Empfang)"));
            // Pairs sets DevCode 2 on every device and its object, makes the object a "Schalter"
            // with AllVal 0, and takes TypInfo from the project's entry for "Schalter".
            dlg.assignKeys(devrules::KeyAssignment::Pairs);
            for (const TDevice *d : mod->DeviceList) {
                QCOMPARE(d->DevCode, 2);
                QCOMPARE(d->ObjP->DevCode, 2);
                QCOMPARE(d->ObjP->ObjTyp, QStringLiteral("Schalter"));
                QCOMPARE(d->ObjP->AllVal, 0.0);
                QCOMPARE(d->ObjP->TypInfo, TypInfoOf(f.p, QStringLiteral("Schalter")));
            }
            // ZInfo is already 1 after reject, so this rejection does not undo what assignKeys
            // stored in ZInfo.
            dlg.reject();
            QCOMPARE(mod->ZInfo, 1);
        }
        {
            KeySensorDialog dlg(f.ctx, *mod, {}, KeySensorDialog::Family::Fs20);
            dlg.Init();
            // The combo reopens at index 1, matching the ZInfo of 1 left by the first dialog. At
            // ZInfo 0 it showed "Auto (nach Empfang)".
            QCOMPARE(child<QComboBox>(dlg, "keyAssignment")->currentIndex(), 1);
            // Single turns device 1's object back into "Taster2" with AllVal 3 and sets DevCode 1
            // on the device.
            dlg.assignKeys(devrules::KeyAssignment::Single);
            QCOMPARE(mod->DeviceList.at(1)->ObjP->ObjTyp, QStringLiteral("Taster2"));
            QCOMPARE(mod->DeviceList.at(1)->ObjP->AllVal, 3.0);
            QCOMPARE(mod->DeviceList.at(1)->DevCode, 1);
            // The button empties the address of every channel, not only the selected one.
            child<QPushButton>(dlg, "clearAddresses")->click();
            for (const TDevice *d : mod->DeviceList)
                QVERIFY(d->AdrS.isEmpty());
            dlg.accept();
            QCOMPARE(mod->ZInfo, 2);
        }
        // Keys that report no presses hide the choice and count as automatic.
        for (TDevice *d : mod->DeviceList)
            d->ValueType = QStringLiteral("STATE");
        KeySensorDialog dlg(f.ctx, *mod, {}, KeySensorDialog::Family::Fs20);
        dlg.Init();
        QVERIFY(child<QComboBox>(dlg, "keyAssignment")->parentWidget()->isHidden());
        dlg.accept();
        QCOMPARE(mod->ZInfo, 0);
    }

    void valueRanges()
    {
        DeviceFixture f;
        f.type(QStringLiteral("HM-WDS10-TH-O"), 6601, 6601, 6000);
        TPSModul *mod = f.module(QStringLiteral("Klima"), QStringLiteral("HM-WDS10-TH-O"), 6601,
            { QStringLiteral("Temp_aussen"), QStringLiteral("Regen") },
            QStringLiteral("Temperatur"));
        mod->DeviceList.at(0)->ValueType = QStringLiteral("TEMPERATURE");
        mod->DeviceList.at(1)->ValueType = QStringLiteral("RAIN_COUNTER");
        TPSObj *temp = mod->DeviceList.at(0)->ObjP;
        // Two range sections are put on the temperature object, the 20..40 one first. The table
        // lists them by low bound, so -10 comes before 20.
        temp->AnwList = BuildRangeSection(temp->ObjNam, QStringLiteral("20"), QStringLiteral("40"),
                            { QStringLiteral("Markise:=aus") })
            + BuildRangeSection(temp->ObjNam, QStringLiteral("-10"), QStringLiteral("2,5"),
                { QStringLiteral("Heizung:=an") });

        MeasuringDialog dlg(f.ctx, *mod, {});
        dlg.Init();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Sensoren HomeMatic"));
        QCOMPARE(dlg.unitText(), QStringLiteral("Werte in °C"));
        // Bounds are shown with a decimal comma and at least one decimal: "20" becomes "20,0",
        // while "2,5" stays as it is.
        QCOMPARE(column(dlg.ranges(), 0),
            QStringList({ QStringLiteral("-10,0"), QStringLiteral("20,0") }));
        QCOMPARE(column(dlg.ranges(), 1),
            QStringList({ QStringLiteral("2,5"), QStringLiteral("40,0") }));
        // The millilitres field is hidden while a temperature channel is shown.
        QVERIFY(child<QWidget>(dlg, "rainMl")->parentWidget()->isHidden());

        // A bound that is no number is refused.
        child<QLineEdit>(dlg, "newLow")->setText(QStringLiteral("-"));
        child<QLineEdit>(dlg, "newHigh")->setText(QStringLiteral("5"));
        // The low bound "-" is no number, so only the format prompt appears.
        dlg.newRange();
        QCOMPARE(f.prompter.texts(),
            QStringList { QStringLiteral("Ungültiges Zahlenformat in Spalte") });

        // A new range gets its statements in the macro editor.
        child<QLineEdit>(dlg, "newLow")->setText(QStringLiteral("40"));
        child<QLineEdit>(dlg, "newHigh")->setText(QStringLiteral("60"));
        // The queued BuildWait answer ends up as the first statement of the new section, as the
        // FindRangeSection check below shows. The editor handler clicks the first entry of
        // statementList before accepting.
        f.dialogs.answers << BuildWait(QStringLiteral("00:00:05"));
        QString shownBounds;
        // onModal catches the next modal MacroEditorDialog. The handler records the bounds the
        // editor was given.
        onModal<MacroEditorDialog>([&](MacroEditorDialog &editor) {
            shownBounds = editor.findChild<QLineEdit *>(QStringLiteral("lowBound"))->text()
                + QLatin1Char('|')
                + editor.findChild<QLineEdit *>(QStringLiteral("highBound"))->text();
            auto *statements = editor.findChild<QListWidget *>(QStringLiteral("statementList"));
            QTest::mouseClick(statements->viewport(), Qt::LeftButton, {},
                statements->visualItemRect(statements->item(0)).center());
            editor.accept();
        });
        dlg.newRange();
        // The editor gets the bounds as they were typed ("40|60"), while the table shows "40,0".
        QCOMPARE(shownBounds, QStringLiteral("40|60"));
        QCOMPARE(column(dlg.ranges(), 0),
            QStringList(
                { QStringLiteral("-10,0"), QStringLiteral("20,0"), QStringLiteral("40,0") }));
        QVERIFY(FindRangeSection(temp->AnwList, QStringLiteral("40"), QStringLiteral("60"))
                    .statements.first()
                    .contains(QStringLiteral("warte 5 Sekunden")));

        // Deleting the selected range removes its section and nothing else.
        dlg.ranges()->setCurrentCell(1, 0);
        // After sorting, row 1 holds the 20..40 range. Its section disappears from AnwList
        // (FindRangeSection gives -1), while the -10..2,5 section is still found.
        dlg.deleteRange();
        QCOMPARE(column(dlg.ranges(), 0),
            QStringList({ QStringLiteral("-10,0"), QStringLiteral("40,0") }));
        QCOMPARE(
            FindRangeSection(temp->AnwList, QStringLiteral("20"), QStringLiteral("40")).first, -1);
        QVERIFY(FindRangeSection(temp->AnwList, QStringLiteral("-10"), QStringLiteral("2,5")).first
            >= 0);

        // The rain counter: litres and the millilitres per count, 295 unless set.
        QVERIFY(dlg.selectChannel(2));
        // Channel 2 has ValueType RAIN_COUNTER, so the unit text switches to l/m2 and the
        // millilitres field appears.
        QCOMPARE(dlg.unitText(), QStringLiteral("Werte in l/m2"));
        auto *ml = child<QLineEdit>(dlg, "rainMl");
        QVERIFY(!ml->parentWidget()->isHidden());
        QCOMPARE(ml->text(), QStringLiteral("295"));
        ml->setText(QStringLiteral("300"));
        // Accepting writes the typed value into IData at index 0 of the rain device.
        dlg.accept();
        QCOMPARE(mod->DeviceList.at(1)->IData.value(0), 300);
    }

    void fhzSensorAddresses()
    {
        DeviceFixture f;
        f.type(QStringLiteral("S300TH"), 2920, 2702, 2000);
        f.type(QStringLiteral("HMS100TF"), 2700, 2701, 2000);
        TPSModul *weather = f.module(QStringLiteral("Klima"), QStringLiteral("S300TH"), 2920,
            { QStringLiteral("Temp_Garten"), QStringLiteral("Feuchte_Garten") },
            QStringLiteral("Temperatur"));
        // Both channels share the address "WS13". The Fhz dialog shows it as the choice "3" out of
        // 8 entries.
        for (TDevice *d : weather->DeviceList)
            d->AdrS = QStringLiteral("WS13");
        {
            MeasuringDialog dlg(f.ctx, *weather, {}, MeasuringDialog::Family::Fhz);
            dlg.Init();
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Sensoren FHZ"));
            auto *choice = qobject_cast<QComboBox *>(dlg.sensorAddressField());
            QVERIFY(choice);
            QCOMPARE(choice->count(), 8);
            QCOMPARE(choice->currentText(), QStringLiteral("3"));
            // Worked example: choosing index 6 and accepting writes "WS17" into every channel of
            // the module, not only the selected one.
            choice->setCurrentIndex(6);
            dlg.accept();
            for (const TDevice *d : weather->DeviceList)
                QCOMPARE(d->AdrS, QStringLiteral("WS17"));
        }
        TPSModul *hms = f.module(QStringLiteral("HMS"), QStringLiteral("HMS100TF"), 2700,
            { QStringLiteral("Temp_Keller"), QStringLiteral("Feuchte_Keller") },
            QStringLiteral("Temperatur"), QStringLiteral("x"));
        MeasuringDialog dlg(f.ctx, *hms, {}, MeasuringDialog::Family::Fhz);
        dlg.Init();
        // For this module type the address field is a line edit rather than a combo, which is why
        // the two qobject_cast results are checked.
        auto *number = qobject_cast<QLineEdit *>(dlg.sensorAddressField());
        QVERIFY(number);
        number->setText(QStringLiteral("4711"));
        // Switching channels already stores the typed "4711" in every device, before any accept.
        QVERIFY(dlg.selectChannel(2));
        for (const TDevice *d : hms->DeviceList)
            QCOMPARE(d->AdrS, QStringLiteral("4711"));
        QCOMPARE(number->text().trimmed(), QStringLiteral("4711"));
    }

    void hubsOpenTheirRanges()
    {
        // A real project is built from the catalogue files on disk, with a scripted prompter that
        // records every message.
        ScriptedPrompter prompter;
        Project p;
        p.setPrompter(&prompter);
        p.EinstData.ProgramDir = kProgramDir;
        p.Kinds.build(QStringLiteral("FHZ;HM;"), &prompter);
        BuildKindLists(p);
        ModuleCatalogue catalogue;
        ReadCatalogueFiles(catalogue, kProgramDir, QStringLiteral("FHZ;HM;"), prompter);
        TPSModul *siren = AddModuleOfType(
            p, catalogue, QStringLiteral("HM-Sec-SFA-SM"), QStringLiteral("Sirene"), prompter);
        QVERIFY(siren);
        // Loading the catalogue and adding the module must not produce any prompt. Any texts are
        // printed if the check fails.
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
        DeviceDialogContext ctx { p, catalogue, prompter };

        QStringList opened;
        // The hub handler registers the KeySensorDialog handler before clicking, so the sensor
        // dialog opened by button 1 is caught. It records the title, the channel count (3) and the
        // object of device 2.
        onModal<ModuleHubDialog>([&](ModuleHubDialog &hub) {
            QCOMPARE(hub.windowTitle(), QStringLiteral("Sirenen- und Blitzansteuerung"));
            QCOMPARE(hub.buttons().size(), 2);
            onModal<KeySensorDialog>([&](KeySensorDialog &d) {
                opened << d.windowTitle() + QLatin1Char('|') + QString::number(d.channelCount())
                        + QLatin1Char('|') + d.currentObject()->ObjNam;
                d.reject();
            });
            hub.buttons().at(1)->click();
            hub.findChild<QLineEdit *>(QStringLiteral("moduleName"))
                ->setText(QStringLiteral("Alarm"));
            // The module is renamed in the hub and accepted, so EditModuleDevices returns true and
            // the project list finds the module under its new name.
            hub.accept();
        });
        QVERIFY(EditModuleDevices(ctx, *siren));
        QCOMPARE(opened,
            QStringList { QStringLiteral("Tast- und Schaltsensoren  HomeMatic|3|")
                + siren->DeviceList.at(2)->ObjP->ObjNam });
        QCOMPARE(siren->Name, QStringLiteral("Alarm"));
        QCOMPARE(p.ModulList.find(QStringLiteral("Alarm")), siren);
    }

    void ioChannelsSwitch()
    {
        ScriptedPrompter prompter;
        Project p;
        p.setPrompter(&prompter);
        p.EinstData.ProgramDir = kProgramDir;
        p.Kinds.build(QStringLiteral("FHZ;HM;"), &prompter);
        BuildKindLists(p);
        ModuleCatalogue catalogue;
        ReadCatalogueFiles(catalogue, kProgramDir, QStringLiteral("FHZ;HM;"), prompter);
        TPSModul *io = AddModuleOfType(
            p, catalogue, QStringLiteral("HMW-IO-4-FM"), QStringLiteral("EA"), prompter);
        TPSModul *multi = AddModuleOfType(
            p, catalogue, QStringLiteral("HMW-IO-12-Sw14-DR"), QStringLiteral("Multi"), prompter);
        QVERIFY(io && multi);
        DeviceDialogContext ctx { p, catalogue, prompter };
        {
            // Each list row reads "<object name> - Aktor" or " - Sensor". Clicking "sensor"
            // changes the label, sets HdwTyp to 2 and keeps the same row selected.
            IoModuleDialog dlg(ctx, *io, IoModuleDialog::Kind::SensorActuator);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Ein/Ausgabe-Modul"));
            QListWidget *list = dlg.channels();
            QCOMPARE(list->count(), 4);
            const QString name = io->DeviceList.at(1)->ObjP->ObjNam;
            QCOMPARE(list->item(1)->text(), name + QStringLiteral(" - Aktor"));
            list->setCurrentRow(1);
            QVERIFY(child<QRadioButton>(dlg, "actuator")->isChecked());
            child<QRadioButton>(dlg, "sensor")->click();
            QCOMPARE(list->item(1)->text(), name + QStringLiteral(" - Sensor"));
            QCOMPARE(io->DeviceList.at(1)->ObjP->HdwTyp, 2);
            QCOMPARE(list->currentRow(), 1);

            // "Bearbeiten" opens the sensor dialog on that one channel.
            QString shown;
            onModal<KeySensorDialog>([&](KeySensorDialog &d) {
                shown = QString::number(d.channelCount()) + QLatin1Char('|')
                    + d.currentObject()->ObjNam;
                d.reject();
            });
            // editChannel opens the key sensor dialog on the selected channel alone, so
            // channelCount is 1.
            dlg.editChannel();
            QCOMPARE(shown, QStringLiteral("1|") + name);
        }
        {
            IoModuleDialog dlg(ctx, *multi, IoModuleDialog::Kind::MultiIo);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Multi-IO-Modul"));
            QListWidget *list = dlg.channels();
            // The row is found by its label prefix instead of assuming device 14 sits at list row
            // 14.
            int row = -1;
            const QString name = multi->DeviceList.at(14)->ObjP->ObjNam;
            for (int r = 0; r < list->count(); ++r)
                if (list->item(r)->text().startsWith(name + QStringLiteral(" - ")))
                    row = r;
            QVERIFY(row >= 0);
            list->setCurrentRow(row);
            auto *kinds = child<QComboBox>(dlg, "kind");
            QCOMPARE(kinds->count(), 2);
            QCOMPARE(kinds->itemText(1), QStringLiteral("Analogeingang"));
            // setKind('V') stores 'V' in HdwDetail and relabels the row "Analogeingang".
            // editChannel then opens a MeasuringDialog instead of the key dialog.
            dlg.setKind(QLatin1Char('V'));
            QCOMPARE(multi->DeviceList.at(14)->HdwDetail, QLatin1Char('V'));
            QCOMPARE(list->item(row)->text(), name + QStringLiteral(" - Analogeingang"));
            QString shown;
            onModal<MeasuringDialog>([&](MeasuringDialog &d) {
                shown = d.currentObject()->ObjNam;
                d.reject();
            });
            dlg.editChannel();
            QCOMPARE(shown, name);
        }
        // Neither I/O dialog may have prompted anything.
        QVERIFY2(prompter.texts().isEmpty(), qPrintable(prompter.texts().join(u'\n')));

        // A channel whose definition has no sensor variant stays an actuator, and says why.
        TPSModul *light = AddModuleOfType(
            p, catalogue, QStringLiteral("HM-LC-Sw1-FM"), QStringLiteral("Licht"), prompter);
        IoModuleDialog dlg(ctx, *light, IoModuleDialog::Kind::SensorActuator);
        const QString before = dlg.channels()->item(0)->text();
        // The sensor switch fails with one "Error reading device data: " prompt. The label, the
        // checked "actuator" button and HdwTyp 1 all stay as they were.
        child<QRadioButton>(dlg, "sensor")->click();
        QCOMPARE(prompter.texts().size(), 1);
        QVERIFY(prompter.texts().first().startsWith(QStringLiteral("Error reading device data: ")));
        QCOMPARE(dlg.channels()->item(0)->text(), before);
        QVERIFY(child<QRadioButton>(dlg, "actuator")->isChecked());
        QCOMPARE(light->DeviceList.at(0)->ObjP->HdwTyp, 1);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSensorDialogs)
#include "test_sensor_dialogs.moc"
