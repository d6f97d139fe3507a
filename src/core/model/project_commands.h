#pragma once
// Every change to the project's objects and modules as one undo command on the document's
// stack. Each function checks its arguments first and pushes nothing when it refuses; the
// command's text is its German name for the Edit menu. Undo puts the project back exactly,
// records and the pointers between them included: a removed record lives on in its command,
// unreachable from the project, and comes back at its old place.

#include "core/model/object_references.h"
#include "core/model/records.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class ProjectDocument;

namespace projectcmd {

/// "Objekt anlegen": creates an object with an ordinal number. Null when the name is empty
/// or exists ignoring case (with the warning "Es gibt schon ein Objekt mit diesem Namen").
TPSObj *createObject(ProjectDocument &doc, const QString &name);

/// "Objekt umbenennen": key, ObjNam and every reference in programs, presence-simulation and
/// macro-time rows together. False when the name is empty or taken by another object.
bool renameObject(ProjectDocument &doc, TPSObj *obj, const QString &newName);

/// "Objekt kopieren": a new object with the source's definition under newName, with its own
/// ordinal number and bound to no channel. Null when refused as for createObject.
TPSObj *copyObject(ProjectDocument &doc, const TPSObj *source, const QString &newName);

/// "Objekt löschen": removes obj with its macro-time rows and clears every pointer to it.
void deleteObject(ProjectDocument &doc, TPSObj *obj);

/// "Modul hinzufügen": adds module with its channels in order (channel 1 first). Null when
/// the module's name or a channel's name is taken or empty.
TPSModul *addModule(ProjectDocument &doc, std::unique_ptr<TPSModul> module,
    std::vector<std::unique_ptr<TDevice>> channels);

/// "Modul löschen": the module, its channels and the objects bound to them, with their
/// macro-time rows. False when the project holds no such module.
bool deleteModule(ProjectDocument &doc, const QString &name);

/// "Objekt zuordnen": binds obj and channel (the channel takes the object's ordinal number);
/// a null obj unbinds the channel. Earlier partners of both are unbound.
void bindObject(ProjectDocument &doc, TPSObj *obj, TDevice *channel);

/// "Objekt bearbeiten": obj takes every field of edited, a copy a dialog worked on; its
/// channel binding stays (bindObject changes that). A changed ObjNam becomes the key; false
/// when another object has that name.
bool setObjectRecord(ProjectDocument &doc, TPSObj *obj, const TPSObj &edited);

/// "Neues Objekt anlegen": appends record, made whole by the new-object dialog, under key.
/// Null when the key is empty or exists ignoring case.
TPSObj *addNewObject(ProjectDocument &doc, const QString &key, std::unique_ptr<TPSObj> record);

/// One copied object: the record and the key it goes under.
struct ObjectCopy
{
    QString key;
    std::unique_ptr<TPSObj> record;
};

/// "Objekte kopieren": appends the copies in order, gives each target its new record
/// (channel bindings stay) and appends macroTimes to MakroTimeList, all in one step. False
/// and nothing pushed when there is nothing to do, a key is empty or taken (by the project or
/// an earlier copy) or a target is not in the project.
bool copyObjects(ProjectDocument &doc, std::vector<ObjectCopy> copies,
    const QList<std::pair<TPSObj *, TPSObj>> &targets = {}, const QStringList &macroTimes = {});

/// "Spezielle Objekte festlegen": the project-wide values take data. False and nothing
/// pushed when nothing differs.
bool setProjectData(ProjectDocument &doc, const TProjectData &data);
/// "Typdefinitionen ändern": the user kinds of the type lists become kinds; false when they
/// are the same already.
bool setUserKinds(ProjectDocument &doc, const QList<UserKind> &kinds);

} // namespace projectcmd
