#pragma once
// The built-in text tables of object kinds, state pictures and pictures, kept as the
// program carries them: one row per line, blank lines skipped. KindTables::build parses
// the kind tables; KindTables::pictureList the picture list.

#include <QString>

/// The text of the built-in table called name (names compare ignoring case, like resource
/// names); a null string when the program does not carry such a table.
QString kindTableResource(const QString &name);
