#pragma once
// The global definitions file: user types, the standard look of the visualisation
// controls and the FHZ interfaces. It belongs to the workstation, not to one project.

#include <QString>

class Project;

/// Full name of the global definitions file in the project directory.
QString GlobalDefinitionsFile(const Project &project);

/// WriteGlobalDefinitions: writes the file with a fresh random key. False after telling the
/// user through the project's prompter; the previous file then stays as it was.
bool WriteGlobalDefinitions(const Project &project, const QString &path);
bool WriteGlobalDefinitions(const Project &project);

/// ReadGlobalDefinitions: reads the file when it exists. A missing or unreadable file
/// leaves defaults and lists as they are, without a message; true when it was read.
bool ReadGlobalDefinitions(Project &project, const QString &path);
bool ReadGlobalDefinitions(Project &project);

namespace globaldefs {
/// The range of keys a write picks from, and the key used instead of one that would turn
/// 'O' or 'B' into a control character.
inline constexpr int kKeyLow = 33;
inline constexpr int kKeyHigh = 63; // inclusive: 31 values
inline constexpr quint8 kReplacementKey = 0x2B;
quint8 usableKey(int candidate);
} // namespace globaldefs
