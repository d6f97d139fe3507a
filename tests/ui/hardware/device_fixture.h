/*
 * Builds a writable project inside a document, with two module types in a catalogue and scripted
 * prompter, text asker and statement dialogs, so device dialog tests run without a user.
 * DeviceFixture wires the asker and the statement dialogs into its DeviceDialogContext after
 * construction. module() adds a module with one bound object and device per channel, linking
 * module, device and object in both directions. onModal queues an action for the next modal
 * dialog, so a test calls it before the click or call that opens that dialog.
 */
#pragma once
// A small house for the device dialog tests: modules with bound channels built by hand, a
// catalogue of their types, a scripted prompter and a scripted input window.

#include "core/model/kind_table_data.h"
#include "core/model/kind_tables.h"
#include "core/model/module_catalogue.h"
#include "core/model/project.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/state_strings.h"
#include "core/model/text_asker.h"
#include "test_support.h"
#include "ui/editor/statement_dialogs.h"
#include "ui/hardware/device_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

class ScriptedAsker : public TextAsker
{
public:
    // Records each call as caption|label|maxLength|initial, for example "Neue
    // Adresse|Adresse|10|ABC0000001", and hands back queued answers in order.
    std::optional<QString> askText(const QString &caption, const QString &label, int maxLength,
        const QString &initial) override
    {
        asked << caption + QLatin1Char('|') + label + QLatin1Char('|') + QString::number(maxLength)
                + QLatin1Char('|') + initial;
        // With no answer left it returns nullopt, that is no text at all.
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
    // Answers queued by the test, taken first in, first out.
    QStringList answers;
    // One entry per call, in call order.
    QStringList asked;
};

/// Statement dialogs that answer from a list and note each call.
class ScriptedDialogs : public StatementDialogs
{
public:
    QStringList answers;
    QStringList calls;

    // Only the name of the second object goes into the record.
    QString objectAction(
        const TPSObj &, const TPSObj &obj, const QString &, const QString &) override
    {
        return next(QStringLiteral("objectAction ") + obj.ObjNam);
    }
    QString wait(const QString &) override { return next(QStringLiteral("wait")); }
    QString fileStatement(FileMode, const QString &) override
    {
        return next(QStringLiteral("file"));
    }
    QString selectMacro(
        MacroSelectMode mode, const QString &oldLine, const QString &leaveOut) override
    {
        // The mode as a number, the old line and the left-out text, joined with '|'.
        return next(QStringLiteral("macro ") + QString::number(int(mode)) + QLatin1Char('|')
            + oldLine + QLatin1Char('|') + leaveOut);
    }
    QString eMail(const QString &) override { return next(QStringLiteral("mail")); }
    QString editCondition(const QString &) override { return next(QStringLiteral("condition")); }

private:
    // Notes the call, then returns the next queued answer or an empty string when none is left.
    QString next(const QString &call)
    {
        calls << call;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

struct DeviceFixture
{
    // The dialogs work on the live project of a document, inside a recorded edit, as the
    // module selection opens them.
    ProjectDocument doc;
    // Declared after doc, since it binds to it during member initialisation.
    Project &p = DocumentAccess::writable(doc);
    ModuleCatalogue catalogue;
    ScriptedPrompter prompter;
    ScriptedAsker asker;
    ScriptedDialogs dialogs;
    // Initialised from p, catalogue and prompter, which are declared above it and so exist
    // already.
    DeviceDialogContext ctx { p, catalogue, prompter };

    DeviceFixture()
    {
        testsupport::pinGermanLocale();
        p.setPrompter(&prompter);
        p.Kinds.build(kDefaultHardwareFamilies, nullptr);
        BuildKindLists(p);
        // Asker and statement dialogs are set after construction; the context keeps them for
        // dialogs opened later.
        ctx.asker = &asker;
        ctx.statementDialogs = &dialogs;
        // Two catalogue types; the arguments are ModID, EditPgm and SysID.
        type(QStringLiteral("HM-LC-Sw4-DR"), 6004, 6004, 6000);
        type(QStringLiteral("HM-LC-Sw1-FM"), 6001, 6001, 6000);
    }

    // Adds a catalogue entry; EditPgm and SysID are narrowed to qint16.
    void type(const QString &typ, quint32 modID, int editPgm, int sysID)
    {
        TModuleRec rec;
        rec.ModulTyp = typ;
        rec.ModID = modID;
        rec.EditPgm = qint16(editPgm);
        rec.SysID = qint16(sysID);
        catalogue.append(rec);
    }

    /// A module of typ with one channel per object name, addresses serial:1 ...
    TPSModul *module(const QString &name, const QString &typ, quint32 modID,
        const QStringList &objects, const QString &kind = QStringLiteral("Licht"),
        const QString &serial = QStringLiteral("ABC0000001"))
    {
        // The module list takes ownership under the name; the returned pointer stays with the
        // list.
        auto *mod = p.ModulList.append(name, std::make_unique<TPSModul>());
        mod->Name = name;
        mod->ModTyp = typ;
        mod->ModID = modID;
        // The system id follows the module id: 2004 gives 2000, 6004 gives 6000.
        mod->SysID = modID < 6000 ? 2000 : 6000;
        mod->AdrS = serial;
        // Channels count from 1, so the second object gets the address serial:2, for example
        // ABC0000001:2.
        int n = 0;
        for (const QString &objName : objects) {
            ++n;
            TPSObj *o = p.CreateObject(objName, true, false);
            o->ObjArt = QLatin1Char('U');
            o->ObjTyp = kind;
            o->TypInfo = TypInfoOf(p, kind);
            ApplyKindDefaults(*o);
            o->HdwTyp = 1;
            // Each device is keyed by its object's name and points both to its module and to its
            // object, which points back.
            auto *dev = p.DevList.append(objName, std::make_unique<TDevice>());
            dev->DevNam = objName;
            dev->AdrS = serial + QLatin1Char(':') + QString::number(n);
            dev->ModulP = mod;
            dev->ObjP = o;
            o->DeviceP = dev;
            mod->DeviceList.append(dev);
        }
        return mod;
    }
};

/// Runs action on the modal dialog of type D that the next event loop opens.
template <typename D> void onModal(std::function<void(D &)> action)
{
    // A zero timeout fires once an event loop runs, which is inside the modal dialog's own loop,
    // so the dialog is open by then.
    QTimer::singleShot(0, [action] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        // Fails and skips the action when no modal dialog of type D is active.
        QVERIFY2(d, "no modal dialog of the expected kind");
        action(*d);
    });
}
