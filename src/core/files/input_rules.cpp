/*
 * Checks typed text against the rules of the validating input fields, without any widget.
 * isValidChar decides single characters per field mode; checkTextChange uses it and removes at
 * most one wrong character per change. The time functions pad the text to the "  :  :  " layout
 * and let Corrector apply the hour, tens, five-second and 'S' rules, counting each changed place;
 * CheckInp and oldClockLeaveBeeps only test and never change. The number, mask and kind helpers
 * map field settings to Qt and locale checks.
 */
#include "core/files/input_rules.h"

#include "core/files/ansi_codec.h"

#include <QLocale>

namespace inputrules {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The rules speak of the code page's character codes, not of Unicode.
int ansiCode(QChar c)
{
    // ASCII maps straight through; other characters go through the code page, and a result that is
    // not one byte, or is '?', counts as no code (-1).
    if (c.unicode() < 128)
        return c.unicode();
    const QByteArray b = ansi::encode(QStringView(&c, 1));
    if (b.size() != 1 || b[0] == '?')
        return -1;
    return static_cast<unsigned char>(b[0]);
}

bool hasFirstLetterRule(int mode)
{
    return mode == 1 || mode == 4 || mode == 5 || mode == 10;
}

bool refusesFirstDigit(int mode)
{
    return mode >= 1 && mode <= 5;
}

// Both places must be digits; blanks and letters are not a number.
bool readTwoDigits(const QString &text, int pos, int &value)
{
    if (pos + 1 >= text.size() || !isAsciiDigit(text[pos]) || !isAsciiDigit(text[pos + 1]))
        return false;
    // Example: "12:..." at pos 0 gives 1 * 10 + 2 = 12.
    value = (text[pos].unicode() - u'0') * 10 + (text[pos + 1].unicode() - u'0');
    return true;
}

QString padded(const QString &text)
{
    QString t = text;
    const QString empty = emptyTime();
    // Appends the missing tail of the empty time, so "12" becomes "12:  :  "; longer texts stay as
    // they are.
    for (qsizetype i = t.size(); i < empty.size(); ++i)
        t.append(empty[i]);
    return t;
}

class Corrector
{
public:
    explicit Corrector(const QString &text) { m_out.text = padded(text); }

    // Counts only places that really change and keeps the leftmost of them as firstPlace.
    void set(int pos, QChar c)
    {
        if (m_out.text[pos] == c)
            return;
        m_out.text[pos] = c;
        ++m_out.corrections;
        if (m_out.firstPlace < 0 || pos < m_out.firstPlace)
            m_out.firstPlace = pos;
    }
    QChar at(int pos) const { return m_out.text[pos]; }

    void hours()
    {
        // 'S' at place 0 is left for the sun texts. Example: "35" becomes "25", then "23": two
        // corrections, firstPlace 0.
        if (at(0) > u'2' && at(0) != u'S')
            set(0, u'2');
        if (at(0) == u'2' && at(1) > u'3')
            set(1, u'3');
    }
    void tens()
    {
        // Places 3 and 6 hold the tens of minutes and seconds, so any digit above 5 there becomes
        // 5.
        if (at(3) > u'5')
            set(3, u'5');
        if (at(6) > u'5')
            set(6, u'5');
    }
    void fiveSeconds()
    {
        // The last second digit is set to 0, not rounded: "47" becomes "40".
        if (isAsciiDigit(at(7)) && at(7) != u'0' && at(7) != u'5')
            set(7, u'0');
    }
    void sunRule()
    {
        // After an 'S' only 'A', 'U' or a blank may follow; anything else becomes a blank.
        if (at(0) == u'S' && at(1) != u'A' && at(1) != u'U' && at(1) != u' ')
            set(1, u' ');
    }

    ClockChange result() const { return m_out; }

private:
    ClockChange m_out;
};

} // namespace

bool isValidChar(int mode, QChar c, bool first)
{
    // In modes 1, 4, 5 and 10 the first place takes only ASCII letters, before the mode's own rule
    // is looked at.
    if (first && hasFirstLetterRule(mode))
        return isAsciiLetter(c);
    const bool letter = isAsciiLetter(c);
    const bool digit = isAsciiDigit(c);
    const bool upper = c >= u'A' && c <= u'Z';
    switch (mode) {
    case 1:
        return c == u' ' || digit || letter;
    case 2:
        return digit || letter || QStringView(u"ÄÖÜßäöü").contains(c);
    case 3:
        return digit || letter;
    case 4:
    case 5: {
        if (c == u' ' || digit || upper || c == u'_' || (mode == 5 && c == u'-'))
            return true;
        // Besides the cases above, any code-page code from 97 to 255 passes: the ASCII lower-case
        // letters and the code page's characters above 127.
        const int code = ansiCode(c);
        return code >= 97 && code <= 255;
    }
    case 6:
        return c == u'-' || digit;
    case 9:
        return c == u',' || c == u'-' || c == u'.' || digit;
    case 10:
        return digit || letter || c == u'_';
    default:
        return true;
    }
}

TextChange checkTextChange(int mode, int maxcnt, const QString &text, int caret, bool aktError)
{
    TextChange out;
    out.text = text;
    out.caret = caret;
    out.aktError = aktError;
    // A shown error is cleared and reported as cleared on every change; the first-letter refusal
    // below sets it again.
    if (out.aktError) {
        out.reportCleared = true;
        out.aktError = false;
    }
    auto refuse = [&out](QString corrected, int newCaret, int report) {
        out.text = std::move(corrected);
        out.caret = newCaret;
        out.corrected = true;
        out.report = report;
        out.beep = true;
    };
    // Too long: the text is cut to maxcnt with the caret at its end, and nothing else is checked
    // in this change.
    if (maxcnt > 0 && text.size() > maxcnt) {
        refuse(text.left(maxcnt), maxcnt, ReportTooLong);
        return out;
    }
    if (text.isEmpty())
        return out;
    // A leading digit is dropped without setting aktError; the first-letter rule below does set
    // it.
    if (refusesFirstDigit(mode) && isAsciiDigit(text[0])) {
        refuse(text.size() < 2 ? QString() : text.mid(1), 0, ReportInvalidChar);
        return out;
    }
    if (hasFirstLetterRule(mode) && !isAsciiLetter(text[0])) {
        refuse(text.size() < 2 ? QString() : text.mid(1), 0, ReportInvalidChar);
        out.aktError = true;
        return out;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isValidChar(mode, text[i], i == 0)) {
            // Only the first wrong character goes, with the caret at its place: mode 6 with "12a4"
            // gives "124" and caret 2.
            refuse(text.left(i) + text.mid(i + 1), int(i), ReportInvalidChar);
            break;
        }
    }
    return out;
}

QString emptyTime()
{
    return QStringLiteral("  :  :  ");
}

ClockChange correctClockText(const QString &text, int flags)
{
    Corrector c(text);
    const QString t = padded(text);
    // The result still holds the padded text, so even an unchanged short text comes back padded.
    if (t == emptyTime() || t.startsWith(QLatin1String("SA")) || t.startsWith(QLatin1String("SU")))
        return c.result();
    if (flags & OnlyClock)
        c.hours();
    if (flags & (OnlyClock | TimeVal))
        c.tens();
    if (flags & Sec5)
        c.fiveSeconds();
    c.sunRule();
    return c.result();
}

ClockChange correctOldClockText(const QString &text)
{
    Corrector c(text);
    c.hours();
    c.tens();
    c.fiveSeconds();
    c.sunRule();
    return c.result();
}

bool CheckInp(const QString &text, int flags)
{
    const QString t = padded(text);
    if (t == emptyTime())
        return true;
    if (flags & Sec5) {
        // Place 7 must be a digit from 0 to 5 here; unlike fiveSeconds, 1 to 4 also pass.
        if (!isAsciiDigit(t[7]) || t[7] > u'5')
            return false;
    }
    if (flags & (OnlyClock | TimeVal)) {
        int minutes = 0;
        int seconds = 0;
        if (!readTwoDigits(t, 3, minutes) || minutes >= 60)
            return false;
        // Seconds above 55 fail: "23:59:55" passes, "23:59:56" does not.
        if (!readTwoDigits(t, 6, seconds) || seconds > 55)
            return false;
    }
    if (flags & OnlyClock) {
        int hours = 0;
        if (!readTwoDigits(t, 0, hours) || hours > 23)
            return false;
    }
    return true;
}

bool oldClockLeaveBeeps(const QString &text)
{
    const QString t = padded(text);
    if (t == QLatin1String("SA:  :  ") || t == QLatin1String("SU:  :  "))
        return false;
    int hours = 0;
    int minutes = 0;
    // Places that are not two digits never beep; only a number out of range does.
    if (readTwoDigits(t, 0, hours) && hours > 23)
        return true;
    if (readTwoDigits(t, 3, minutes) && minutes >= 60)
        return true;
    return isAsciiDigit(t[6]) && t[6] > u'5';
}

QString qtInputMask(const QString &editMask)
{
    const qsizetype sep = editMask.indexOf(u';');
    const QString mask = sep < 0 ? editMask : editMask.left(sep);
    QChar blank = u' ';
    const qsizetype last = editMask.lastIndexOf(u';');
    // A blank character is taken only when a second ';' is followed by a character; "99:99;1;_"
    // gives ">00:00;_", and with one ';' the blank stays a space.
    if (last > sep && last + 1 < editMask.size())
        blank = editMask[last + 1];
    QString out = QStringLiteral(">");
    for (QChar c : mask) {
        if (c == u'9')
            out += u'0'; // Qt's optional digit
        else if (c == u'a')
            out += u'n'; // Qt's optional letter or digit
        else if (c == u':' || c == u'.' || c == u'/' || c == u'-' || c == u' ')
            out += c;
        else
            out += QString(u'\\') + c;
    }
    return out + u';' + blank;
}

bool isLocalNumber(const QString &text)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // Uses the default QLocale, so the decimal separator follows the program's locale.
    loc.toDouble(text, &ok);
    return ok;
}

QString correctNumberText(const QString &text)
{
    QString t = text.toUpper();
    if (t == QLatin1String("-"))
        return t;
    // Example with a comma separator: "1,5x" becomes "1,5X", which is no number, so one character
    // goes and "1,5" remains.
    while (!t.isEmpty() && !isLocalNumber(t))
        t.chop(1);
    return t;
}

FieldSetting fieldForKind(int kind, int inpAnz)
{
    // Kinds 11, 20 and 31 have a fixed limit of 32 characters; the others take inpAnz, and unknown
    // kinds get mode 0, which isValidChar treats as accepting everything.
    switch (kind) {
    case 11:
        return { 3, 32 };
    case 20:
        return { 6, 32 };
    case 30:
        return { 9, inpAnz };
    case 31:
        return { 10, 32 };
    case 32:
        return { 2, inpAnz };
    case 35:
        return { 5, inpAnz };
    case 39:
        return { 11, inpAnz };
    case 42:
        return { 12, inpAnz };
    default:
        return { 0, inpAnz };
    }
}

bool isListKind(int kind)
{
    return kind >= 90;
}

int inputKindForShort(int shortKind)
{
    switch (shortKind) {
    case 1:
        return 11;
    case 2:
        return 31;
    case 3:
        return 32;
    case 5:
        return 35;
    case 9:
        return 39;
    case 12:
        return 42;
    default:
        return shortKind;
    }
}

QString invalidInputText(int kind)
{
    return kind == 31 ? QStringLiteral("Ungültiges Zeichen für Objektname")
                      : QStringLiteral("Ungültiges Zeichen eingegeben");
}

} // namespace inputrules
