#pragma once
// Statement lines of object programs as the workstation holds them: the marker and kind
// characters in front of every line, and the operations that the macro editor, the object
// dialog and the device dialogs share. Nothing here checks program text: that is the
// compiler's job (statement_parser.h, program_compiler.h).

#include <QChar>
#include <QString>
#include <QStringList>

class Project;
struct TPSObj;

namespace stmt {

inline constexpr QChar kLive = u'-'; // first character of a live line
inline constexpr QChar kHeld = QChar(0x18); // first character while a range is being edited
inline constexpr QChar kMenu = QChar(0x1C); // second character of menu lines and markers
inline constexpr QChar kSection = QChar(0x19); // third character of a section marker
inline constexpr QChar kGenerated = QChar(0x17); // second character of a generated line
inline constexpr QChar kSectionSign = QChar(0xA7); // stands in for kGenerated in manual lines
inline constexpr QChar kBel = QChar(0x07); // joins the lines of a multi-line text

} // namespace stmt

enum class LineKind { SectionMarker, Menu, Generated, Manual };

/// The kind of a stored line (with its first character), read from its second and third
/// characters. A line shorter than two characters counts as manual.
LineKind LineKindOf(const QString &line);

/// The stored form of a manual text line: "-" in front, a leading U+0017 held as "§".
QString ManualLineToStored(const QString &text);
/// The text a stored manual line shows: without its first character, "§" back to U+0017.
QString ManualLineFromStored(const QString &line);

enum class StatementKind {
    Condition,
    Wait,
    PlayWave,
    CallMacro,
    StartMacro,
    SendMail,
    FetchMail,
    StartProgram,
    NoSend,
    Object,
};

/// ClassifyLine: the kind of a menu line's text by its first matching prefix, after leading
/// and trailing blanks are removed ("wenn-Block-Ende" counts as a condition).
StatementKind ClassifyLine(const QString &text);

/// The object name part of a statement text: up to the first blank (or, without a blank,
/// up to the first ":="), then up to the first ".". Leading blanks are skipped.
QString ObjectNameOfStatement(const QString &text);
/// ObjectOfStatement: the object the statement acts on, or null when the name part is no
/// object of the project.
TPSObj *ObjectOfStatement(const Project &project, const QString &text);

/// Reindent: two blanks per open condition block in front of every line; "sonst" stands
/// at the level of its "wenn".
void Reindent(QStringList &lines);

/// A range bound as stored: at most 8 characters, "." as ",", ",0" added without comma.
QString RangeBound(const QString &bound);
/// The text of a section header line (from its fourth character on): "SA;VW:low;BW:high".
QString RangeHeaderText(const QString &low, const QString &high);
/// The whole header line, "-" U+001C U+0019 and the header text.
QString RangeHeaderLine(const QString &low, const QString &high);

/// BuildRangeSection: the five kinds of line of one range section of object name, bounds
/// normalised; statements are menu texts with their indentation. No statements, no lines.
QStringList BuildRangeSection(
    const QString &name, const QString &low, const QString &high, const QStringList &statements);

struct RangeSection
{
    qsizetype first = -1; // index of the header line, -1 when the section does not exist
    qsizetype last = -1; // index of the end marker (or the last line when it is missing)
    QStringList statements; // the menu texts inside, without their first two characters
};

/// FindRangeSection: the section of the given bounds in a statement list (bounds are
/// normalised first).
RangeSection FindRangeSection(const QStringList &lines, const QString &low, const QString &high);

struct RangeBounds
{
    QString low;
    QString high;
    bool operator==(const RangeBounds &) const = default;
};

/// The bounds of every range section in a statement list, by lower bound ascending (equal
/// lower bounds in list order).
QList<RangeBounds> ListRangeSections(const QStringList &lines);

enum class DurationUse { Wait, For };

/// FormatDuration: a time "hh:mm:ss" as "n Sekunden", "n Minuten" or the time itself (bare
/// for "warte", quoted after "für"). Empty for an empty or all-zero time.
QString FormatDuration(const QString &time, DurationUse use);
/// ParseDuration: the time "hh:mm:ss" that a duration text stands for.
QString ParseDuration(const QString &text);

/// The 45 texts of the keyword template list, in order.
const QStringList &KeywordTemplates();
/// The week-day names, Sunday first.
const QStringList &WeekDayNames();

/// One-cell summary of a program: "frei", the single called macro's name, or "ja".
QString ProgramSummary(const QStringList &lines);
