#pragma once
// The execution code file (format in docs/ausfuehrungscode.md): record tags, the text and
// number forms of its fields, and the writer the compiler fills. The engine reads the same
// format, so the tags live here and nowhere else. The writer only formats: what goes into
// the file (object numbers, coded values, the lines of a program) the compiler decides.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class Project;
struct TPSObj;
struct TDevice;

namespace execcode {

/// Version written in the first line; a reader refuses versions it does not know. Code
/// with heating lines is version 2; all other code stays version 1, byte for byte as before.
inline constexpr int kFormatVersion = 1;
inline constexpr int kHeatingFormatVersion = 2;
inline constexpr int kNewestFormatVersion = kHeatingFormatVersion;

/// First field of each record, in the order the records stand in the file.
namespace tag {
inline constexpr QStringView kCode = u"DYCODE";
inline constexpr QStringView kPlant = u"ANLAGE";
inline constexpr QStringView kTypes = u"TYPEN";
inline constexpr QStringView kType = u"TYP";
inline constexpr QStringView kObjects = u"OBJEKTE";
inline constexpr QStringView kObject = u"OBJ";
inline constexpr QStringView kStates = u"ZST";
inline constexpr QStringView kHardware = u"HDW";
inline constexpr QStringView kVariable = u"VAR";
inline constexpr QStringView kSystemVariable = u"SYS";
inline constexpr QStringView kGroup = u"GRP";
inline constexpr QStringView kTimeRow = u"ZT";
inline constexpr QStringView kPrograms = u"PROGRAMME";
inline constexpr QStringView kProgram = u"PRG";
inline constexpr QStringView kMacroTimes = u"MAKROZEITEN";
inline constexpr QStringView kMacroTime = u"MZ";
inline constexpr QStringView kPresence = u"ANWESENHEIT";
inline constexpr QStringView kPresenceRow = u"AW";
inline constexpr QStringView kHeatingProfile = u"HPROFIL";
inline constexpr QStringView kHeating = u"HEIZ";
inline constexpr QStringView kSun = u"SONNE";
inline constexpr QStringView kMail = u"MAIL";
inline constexpr QStringView kProjectSetting = u"PRJ";
inline constexpr QStringView kEnd = u"ENDE";
} // namespace tag

/// Free text as a field: "%" and two hex digits for "%", ";", blank, '"', DEL and every
/// character below 32.
QString encodeText(const QString &text);
/// A number as a field: "." as decimal point, at most 15 significant digits, 0 as "0".
QString formatNumber(double value);

/// Lines of a program: its head, then one line per instruction (pc from 0, row the source
/// line's position from 1, the instruction and its operands).
QString programLine(int object, qsizetype instructions);
QString instructionLine(int pc, int row, const QStringList &fields);
/// A row of an object's time table: coded value, day mask, start, duration in seconds.
QString timeRowLine(int object, const QString &value, int days, int start, int seconds);
QString macroTimeLine(int days, int start, int macro);
QString presenceLine(int days, int from, int to, int device, int value, int shortest, int longest);
/// A heating profile: its number (1 to 7) and the differences "AUS" and "EIN" in degrees.
QString heatingProfileLine(int profile, double off, double on);
/// A heating ('H') or cooling ('K') assignment: where the measured temperature and the
/// setpoint are read (references as in expressions), the actuator's object number and the
/// profile's number.
QString heatingLine(
    QChar kind, const QString &actual, const QString &setpoint, int actuator, int profile);
/// A project setting naming a value or an object number.
QString projectSettingLine(QStringView key, const QString &value);

/// A type definition as the file lists it.
struct CodeType
{
    QString name;
    QStringList states;
};

/// Builds the code file line by line, in the order of the format; the caller calls the
/// parts in that order. Object numbers are positions in the project's object list.
class ExecutionCodeWriter
{
public:
    explicit ExecutionCodeWriter(const Project &project);

    /// "DYCODE" and "ANLAGE" (hardware: the work file's "HDWIP=" value).
    void header(const QString &hardware, int version = kFormatVersion);
    void types(const QList<CodeType> &types);
    /// "OBJEKTE" with the count of the project's objects.
    void objectsHead();
    /// "OBJ" of object index with its states and device channel.
    void object(int index);
    void variable(int object, const QString &name, const QString &typeName, const QString &start);
    /// The rest of the object's lines: system variables, groups, its coded time rows.
    void objectTail(int index, const QStringList &timeRows);
    void programs(int instructions, const QStringList &programLines);
    void macroTimes(const QStringList &lines);
    void presence(const QStringList &lines);
    /// The heating profiles, then the assignments (version 2 only).
    void heating(const QStringList &profiles, const QStringList &assignments);
    /// "SONNE" from the work file's "@SUN" lines, "MAIL" from its mail block.
    void sun(const QStringList &sunSection);
    void mail(const QStringList &mailSection);
    void settings(const QStringList &lines);

    /// The lines so far, without the closing line (see CodeEndLine).
    QStringList takeLines() { return std::move(m_lines); }

private:
    QString objectLine(int index, const TPSObj &o) const;
    QString deviceLine(int index, const TDevice &d) const;

    const Project &m_p;
    QStringList m_lines;
    QHash<const TPSObj *, int> m_objectNumbers;
};

} // namespace execcode

/// The code file's closing line over the lines before it: "ENDE;count;sum".
QString CodeEndLine(const QStringList &code);
