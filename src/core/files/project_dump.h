#pragma once
// The project as readable text: one block per record, one value per line, German keys, lists
// in project order. Users keep it in version control and compare backups with it, so it holds
// nothing that changes from one save to the next (no coding, checksum, header characters or
// time stamp) and nothing the workstation owns rather than the project (its settings, radio
// interfaces, sun and mail data, kind tables, the file name and the changed flag).

#include <QList>
#include <QString>
#include <QStringList>

class Project;

/// One value of a record. A nested record (a placement, a font, a list panel) adds a part to
/// the path; a list holds one entry per line.
struct DumpField
{
    QStringList path; // {"Platzierung 1", "Links"}
    QString value; // as shown: text in quotes, numbers bare, "ja"/"nein"
    QStringList entries; // the entries of a list, each as shown
    bool isList = false;
    bool isCount = false; // number (or presence) of nested records: the diff names the records
};

struct DumpBlock
{
    QString kind; // "Objekt", "Modul", ...
    QString name; // the record's name; the project block has none
    bool named = true;
    QString identity; // what still identifies a renamed record (an object's OrdNo), or empty
    QList<DumpField> fields;

    /// The block's first line: kind and quoted name, `Objekt "Lampe"`.
    QString header() const;
};

/// The blocks of the whole project in dump order: project values, objects, modules, device
/// channels, views, users, picture definitions.
QList<DumpBlock> ProjectDumpBlocks(const Project &project);

/// DumpProject: the readable text of project; the same project always gives the same text,
/// whatever the time, the machine or the locale.
QString DumpProject(const Project &project);

/// A text value as the dump shows it: in double quotes, control characters as their visible
/// symbols (U+2400 and on), which the project file's code page cannot hold.
QString DumpQuoted(const QString &text);
