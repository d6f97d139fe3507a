#pragma once
// The central editor's changes to the views and the object groups, each one undo command.
// A view command keeps the view list and the placements it touches as they were before and
// after; undo and redo put the whole of them back, so the order, the pictures and the
// placements' view names always match.

#include <QString>
#include <QtGlobal>

class ProjectDocument;

namespace projectcmd {

/// "Ansicht anlegen": appends a view of the given size at 100/100, white, without picture.
/// False when the name is empty or a view has it (ignoring case).
bool createView(ProjectDocument &doc, const QString &name, int width, int height);
/// "Ansicht umbenennen": the view and every placement naming it exactly. False when the new
/// name is empty or another view has it.
bool renameView(ProjectDocument &doc, const QString &oldName, const QString &newName);
/// "Ansicht löschen": the view; placements naming it keep their object with no view name.
bool deleteView(ProjectDocument &doc, const QString &name);
/// "Ansicht verschieben": the view at from goes to row to.
bool moveView(ProjectDocument &doc, qsizetype from, qsizetype to);
/// "Hintergrundbild": the picture of a view (bare name in the picture folder when stdDir is
/// 1, otherwise a full path; empty for none).
bool setViewPicture(
    ProjectDocument &doc, const QString &name, const QString &bitmapNam, quint8 stdDir);
/// "Hintergrundfarbe".
bool setViewColor(ProjectDocument &doc, const QString &name, quint32 color);

/// "Gruppe anlegen": false when the name is empty or the list has it (ignoring case).
bool addGroup(ProjectDocument &doc, const QString &name);
/// "Gruppe löschen": objects naming the group keep the name.
bool deleteGroup(ProjectDocument &doc, const QString &name);

} // namespace projectcmd
