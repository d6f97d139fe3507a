#pragma once
// The compiler's listing, written by the compiler and read by the workstation: one message
// per line, "SUCCESS" first when the compile succeeded, faults as an error code with the
// fields "OBJECT:", "ROW:", "TEXT:" and "EXP:". Writing and reading live together so that
// the forms cannot drift apart.

#include <QString>
#include <QStringList>

/// One fault. A located fault belongs to a statement line of an object: the workstation
/// opens that object at row (the program text's line number of a manual line, 0 for menu
/// and generated lines).
struct CompileMessage
{
    int code = 0;
    QString object; // name as in the project; the listing writes it in upper case
    int row = -1; // -1: no row
    QString text;
    QString exp;
    bool located = false;
};

/// The listing line of one fault, in the forms the workstation reads.
QString ListingLine(const CompileMessage &message);

/// One listing line as the workstation reads it.
struct ListingLineForm
{
    QString display; // what the error-log list shows
    QString description; // German description of the error code, empty when none
    QString asRead; // the line as read; cut before "EXP:" for some codes
};

/// Builds the display form of a listing line and finds its description.
ListingLineForm ReadListingLine(const QString &line);

/// The value of "KEY:" in a listing line, up to the next ";"; null when absent.
QString ListingField(const QString &line, const QString &key);

/// Index in lines of the listing line that located a syntax error in the object objName:
/// the newest "SYNTAX ERROR" line whose "Objekt:" value is that name ignoring case, else
/// the newest line; -1 for no lines.
qsizetype LocatedErrorLine(const QStringList &lines, const QString &objName);
