#pragma once
// The object values a running engine keeps across a restart: by object name, so that a
// recompiled project with objects added or moved still finds them, in a small JSON file
// beside the code file.

#include <QHash>
#include <QString>

namespace engine {

class Engine;

/// "<Projekt>.ZST" beside the code file "<Projekt>.CEP".
QString KeptValuesFile(const QString &codeFile);

/// Which objects keep their value: those with a value (state, number, text) whose code names
/// no start value, except those whose program only sets them from the clock.
QHash<QString, QString> KeptValuesOf(const Engine &engine);

/// Writes durably (write, flush, sync, rename). False with a German error.
bool WriteKeptValues(const QString &path, const QHash<QString, QString> &values, QString &error);
/// The values by object name; empty and no error when there is no file yet. A damaged file
/// gives an error and nothing.
QHash<QString, QString> ReadKeptValues(const QString &path, QString &error);

/// Hands the values the engine's objects can take to the engine (before it starts); returns
/// how many it took. Names no longer known and values no longer valid are left out.
int RestoreKeptValues(Engine &engine, const QHash<QString, QString> &values);

} // namespace engine
