#pragma once
// What changed between two projects, record by record and field by field, in German. It
// works on the blocks of the readable dump, so it compares exactly what the dump shows.

#include "core/files/project_dump.h"

#include <QStringList>

class Project;

/// DiffProjects: one line per difference from before to after ("Objekt "A" hinzugefügt",
/// "Objekt "A": Zeit-Tabelle Zeile 3: "…" -> "…""); empty when both dump the same. A record
/// under a new name counts as renamed when it is otherwise the same, and an object also when
/// it kept its ordinal number; its other changes follow the rename line.
QStringList DiffProjects(const Project &before, const Project &after);

/// The same for blocks that ProjectDumpBlocks gave.
QStringList DiffDumpBlocks(const QList<DumpBlock> &before, const QList<DumpBlock> &after);
