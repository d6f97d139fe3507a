#pragma once
// Character, length, time and number rules of the validating input fields and of the input
// window. Widget-free: the fields and every dialog that checks a typed text call these, and
// the tests call them directly.

#include <QString>

namespace inputrules {

/// Values of the text field's owner notification (input error).
enum TextReport { ReportCleared = 0, ReportInvalidChar = 1, ReportTooLong = 2 };

/// Whether c may stand in the text of a field of the given mode; first = first place.
/// Unknown modes accept everything.
bool isValidChar(int mode, QChar c, bool first);

/// Outcome of one change of a validating text field.
struct TextChange
{
    QString text;
    int caret = 0;
    bool aktError = false;
    bool corrected = false; ///< text differs from the typed one
    bool reportCleared = false; ///< a shown error is reported as cleared
    int report = -1; ///< ReportInvalidChar or ReportTooLong, -1 for none
    bool beep = false;
};

/// Checks a changed text (caret where the user left it; aktError whether an error is shown).
/// At most one wrong character is removed per change; maxcnt 0 means no length limit.
TextChange checkTextChange(int mode, int maxcnt, const QString &text, int caret, bool aktError);

/// Flags of the time field.
enum ClockFlag { Sec5 = 1, OnlyClock = 2, TimeVal = 4 };

/// The time text with no place filled (blanks as spaces).
QString emptyTime();

/// A time text after the field's corrections; firstPlace is the leftmost corrected place
/// (-1 when nothing changed), corrections how many places changed.
struct ClockChange
{
    QString text;
    int firstPlace = -1;
    int corrections = 0;
};

/// Corrections of the time field with flags; texts shorter than "HH:MM:SS" are padded with
/// blanks first. The empty time and texts beginning with "SA"/"SU" stay as they are.
ClockChange correctClockText(const QString &text, int flags);
/// Corrections of the older time field: every rule, no flags, also after "SA"/"SU".
ClockChange correctOldClockText(const QString &text);
/// True when the time text may be taken: the empty time, or every test the flags ask for
/// passes (a place that is not a number fails the test that reads it).
bool CheckInp(const QString &text, int flags);
/// True when the older time field must beep on being left.
bool oldClockLeaveBeeps(const QString &text);

/// Qt's input mask for an edit mask of the form "mask;keepLiterals;blank" ('9' optional
/// digit, 'a' optional letter or digit), upper case.
QString qtInputMask(const QString &editMask);

/// True when text is a number in the program's locale (decimal separator, optional sign and
/// exponent, no group separators).
bool isLocalNumber(const QString &text);
/// The number field's text after a change: upper case; a lone "-" and the empty text stay;
/// otherwise the last character goes until the rest is a number.
QString correctNumberText(const QString &text);

/// Field setting of an input kind of the input window's text mode.
struct FieldSetting
{
    int mode = 0;
    int maxcnt = 0;
};
FieldSetting fieldForKind(int kind, int inpAnz);
/// Kinds from 90 on let the user pick an entry of a list.
bool isListKind(int kind);
/// Maps AskText's short kinds to input kinds; other values pass unchanged.
int inputKindForShort(int shortKind);
/// The input window's status text for an input error reported while asking for kind.
QString invalidInputText(int kind);

} // namespace inputrules
