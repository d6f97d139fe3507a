/*
 * Reads and writes the stored form of program lines, in which a marker character comes first and a
 * kind character second, and builds the shared texts the editors use. Range sections are written
 * by BuildRangeSection and found again by FindRangeSection and ListRangeSections; all three pass
 * bounds through RangeBound, so matching is purely textual. FormatDuration and ParseDuration
 * convert between "hh:mm:ss" and the German duration texts. The keyword and week-day lists are
 * built once, in function-local statics.
 */
#include "core/language/statement_language.h"

#include "core/model/project.h"

#include <algorithm>

namespace {

// A position at or past the end gives false, so callers need not check the length first.
bool startsWithBlank(const QString &text, qsizetype from)
{
    return from < text.size() && text.at(from) == QLatin1Char(' ');
}

QString stripLeadingBlanks(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// Two-digit field of a time text; blanks count as zeros.
QString timeField(const QStringList &parts, int i)
{
    // A missing field counts as empty and becomes "00". Blanks turn into zeros and a single digit
    // gets a leading zero, so "5" and " 5" both give "05".
    QString f = i < parts.size() ? parts.at(i) : QString();
    f.replace(QLatin1Char(' '), QLatin1Char('0'));
    if (f.isEmpty())
        f = QStringLiteral("00");
    if (f.size() < 2)
        f.prepend(QLatin1Char('0'));
    return f;
}

QString withoutLeadingZeros(const QString &digits)
{
    qsizetype i = 0;
    // The last character is always kept, so "00" gives "0" and "07" gives "7".
    while (i + 1 < digits.size() && digits.at(i) == QLatin1Char('0'))
        ++i;
    return digits.mid(i);
}

QString padTwo(const QString &number)
{
    // Texts shorter than two characters are zero-filled on the left: "5" gives "05" and "" gives
    // "00". Longer texts pass unchanged.
    return number.size() < 2 ? QString(2 - number.size(), QLatin1Char('0')) + number : number;
}

} // namespace

LineKind LineKindOf(const QString &line)
{
    // Position 0 holds the live or held marker, so the kind is read from positions 1 and 2.
    if (line.size() < 2)
        return LineKind::Manual;
    if (line.at(1) == stmt::kMenu)
        return line.size() > 2 && line.at(2) == stmt::kSection ? LineKind::SectionMarker
                                                               : LineKind::Menu;
    if (line.at(1) == stmt::kGenerated)
        return LineKind::Generated;
    return LineKind::Manual;
}

QString ManualLineToStored(const QString &text)
{
    // With the marker in front, the text's first character lands at position 1. A leading
    // kGenerated there would make LineKindOf read the line as generated, so it is stored as
    // kSectionSign and swapped back by ManualLineFromStored.
    QString line = QString(stmt::kLive) + text;
    if (line.size() > 1 && line.at(1) == stmt::kGenerated)
        line[1] = stmt::kSectionSign;
    return line;
}

QString ManualLineFromStored(const QString &line)
{
    QString text = line.mid(1);
    if (!text.isEmpty() && text.at(0) == stmt::kSectionSign)
        text[0] = stmt::kGenerated;
    return text;
}

StatementKind ClassifyLine(const QString &text)
{
    struct Prefix
    {
        const char16_t *text;
        StatementKind kind;
    };
    // The first matching prefix wins. "wenn" also matches "wenn-Block-Ende", and any text matching
    // none of the prefixes counts as an object statement.
    static const Prefix prefixes[] = {
        { u"wenn", StatementKind::Condition },
        { u"warte", StatementKind::Wait },
        { u"Wave-Datei abspielen", StatementKind::PlayWave },
        { u"Makro aufrufen", StatementKind::CallMacro },
        { u"Makro starten", StatementKind::StartMacro },
        { u"e-mail senden", StatementKind::SendMail },
        { u"e-mails holen", StatementKind::FetchMail },
        { u"Starte Windows-Programm", StatementKind::StartProgram },
        { u"NOSEND", StatementKind::NoSend },
    };
    const QString t = text.trimmed();
    for (const Prefix &p : prefixes)
        if (t.startsWith(QStringView(p.text)))
            return p.kind;
    return StatementKind::Object;
}

QString ObjectNameOfStatement(const QString &text)
{
    // Menu lines carry their indentation; the name starts after it.
    const QString t = stripLeadingBlanks(text);
    // Example: "Licht.Wert:=5" has no blank, so the name ends at ":=", giving "Licht.Wert", and
    // the dot then cuts it to "Licht". For "  Lampe einschalten" the result is "Lampe".
    qsizetype end = t.indexOf(QLatin1Char(' '));
    if (end < 0)
        end = t.indexOf(QLatin1String(":="));
    QString name = end < 0 ? t : t.left(end);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

TPSObj *ObjectOfStatement(const Project &project, const QString &text)
{
    const QString name = ObjectNameOfStatement(text);
    // An empty name skips the lookup and gives null.
    return name.isEmpty() ? nullptr : project.ObjList.find(name);
}

void Reindent(QStringList &lines)
{
    // depth counts the open "wenn " blocks. Trace of "wenn A", "x", "sonst", "y",
    // "wenn-Block-Ende": indents of 0, 2, 0, 2 and 0 blanks. "wenn-Block-Ende" opens no block
    // because its fifth character is '-' and not a blank. qMax keeps an unmatched end from driving
    // depth below zero.
    int depth = 0;
    for (QString &line : lines) {
        // A one-character line is kept whole instead of being stripped.
        QString text = line.size() == 1 ? line : stripLeadingBlanks(line);
        if (text.startsWith(QLatin1String("sonst"))) {
            line = QString(2 * qMax(0, depth - 1), QLatin1Char(' ')) + text;
            continue;
        }
        if (text.startsWith(QLatin1String("wenn-Block-Ende")))
            depth = qMax(0, depth - 1);
        line = QString(2 * depth, QLatin1Char(' ')) + text;
        if (text.startsWith(QLatin1String("wenn")) && startsWithBlank(text, 4))
            ++depth;
    }
}

QString RangeBound(const QString &bound)
{
    // Examples: "12.5" gives "12,5" and "7" gives "7,0". "123456789" is cut to "12345678" and then
    // gets ",0".
    QString b = bound.left(8);
    b.replace(QLatin1Char('.'), QLatin1Char(','));
    if (!b.contains(QLatin1Char(',')))
        b += QLatin1String(",0");
    return b;
}

QString RangeHeaderText(const QString &low, const QString &high)
{
    return QStringLiteral("SA;VW:") + RangeBound(low) + QStringLiteral(";BW:") + RangeBound(high);
}

QString RangeHeaderLine(const QString &low, const QString &high)
{
    return QString(stmt::kLive) + stmt::kMenu + stmt::kSection + RangeHeaderText(low, high);
}

QStringList BuildRangeSection(
    const QString &name, const QString &low, const QString &high, const QStringList &statements)
{
    if (statements.isEmpty())
        return {};
    const QString lo = RangeBound(low);
    const QString hi = RangeBound(high);
    // Generated lines carry kGenerated at position 1, and FindRangeSection leaves such lines out
    // of its statements.
    const QString generated = QString(stmt::kLive) + stmt::kGenerated;
    QStringList out;
    // The output is the header, the generated WENN line, one menu line per statement, the
    // generated ENDEWENN line and the 'E' end marker.
    out << RangeHeaderLine(lo, hi);
    out << generated + QStringLiteral("WENN ") + name + QStringLiteral(" ZWISCHEN ") + lo
            + QStringLiteral(" UND ") + hi + QStringLiteral(" DANN");
    for (const QString &s : statements)
        out << QString(stmt::kLive) + stmt::kMenu + s;
    out << generated + QStringLiteral("ENDEWENN");
    out << QString(stmt::kLive) + stmt::kMenu + stmt::kSection + QLatin1Char('E');
    return out;
}

RangeSection FindRangeSection(const QStringList &lines, const QString &low, const QString &high)
{
    RangeSection section;
    const QString header = RangeHeaderLine(low, high);
    // The whole header line must match exactly, live marker included.
    section.first = lines.indexOf(header);
    if (section.first < 0)
        return section;
    // Without an end marker, the section runs to the last line.
    section.last = lines.size() - 1;
    for (qsizetype i = section.first + 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // A following header has 'S' at position 3, so it is not taken for an end marker.
        const bool endMarker
            = line.size() > 3 && line.at(2) == stmt::kSection && line.at(3) == QLatin1Char('E');
        if (endMarker) {
            section.last = i;
            break;
        }
        // The generated WENN and ENDEWENN lines are skipped. Every other line loses its marker and
        // kind characters.
        if (line.size() < 2 || line.at(1) != stmt::kGenerated)
            section.statements << line.mid(2);
    }
    return section;
}

QList<RangeBounds> ListRangeSections(const QStringList &lines)
{
    const QString prefix
        = QString(stmt::kLive) + stmt::kMenu + stmt::kSection + QStringLiteral("SA;VW:");
    QList<RangeBounds> out;
    for (const QString &line : lines) {
        if (!line.startsWith(prefix))
            continue;
        // mid(3) drops the marker, menu and section characters, leaving "SA;VW:low;BW:high".
        const QStringList parts = line.mid(3).split(QLatin1Char(';'));
        RangeBounds b;
        for (const QString &part : parts) {
            if (part.startsWith(QLatin1String("VW:")))
                b.low = part.mid(3);
            else if (part.startsWith(QLatin1String("BW:")))
                b.high = part.mid(3);
        }
        out << b;
    }
    auto number = [](const QString &bound) {
        QString t = bound.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    };
    // stable_sort keeps sections with equal lower bounds in list order.
    std::stable_sort(out.begin(), out.end(),
        [&](const RangeBounds &a, const RangeBounds &b) { return number(a.low) < number(b.low); });
    return out;
}

QString FormatDuration(const QString &time, DurationUse use)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    const QString h = timeField(parts, 0);
    const QString m = timeField(parts, 1);
    const QString s = timeField(parts, 2);
    const QString zero = QStringLiteral("00");
    QString result;
    if (time.trimmed().isEmpty() || (h == zero && m == zero && s == zero))
        return result;
    // Examples: "00:00:05" gives "5 Sekunden" and "00:10:00" gives "10 Minuten". "01:30:00" stays
    // as it is, and is quoted for DurationUse::For.
    if (h == zero && m == zero)
        result = withoutLeadingZeros(s) + QStringLiteral(" Sekunden");
    else if (h == zero && s == zero)
        result = withoutLeadingZeros(m) + QStringLiteral(" Minuten");
    else {
        const QString t = h + QLatin1Char(':') + m + QLatin1Char(':') + s;
        result = use == DurationUse::For ? QLatin1Char('"') + t + QLatin1Char('"') : t;
    }
    // The result is capped at 32 characters.
    return result.left(32);
}

QString ParseDuration(const QString &text)
{
    // Takes at most the first two characters of the text, ending before the blank in front of the
    // unit. "5 Sekunden" (unit at 2) gives "5", then "05", then "00:00:05". "10 Minuten" gives
    // "00:10:00". Only two digits are read.
    const auto number = [&text](qsizetype unitAt) {
        return padTwo(text.left(qMax<qsizetype>(0, unitAt - 1)).left(2).trimmed());
    };
    qsizetype at = text.indexOf(QLatin1String("Sekunden"));
    if (at >= 0)
        return QStringLiteral("00:00:") + number(at);
    at = text.indexOf(QLatin1String("Minuten"));
    if (at >= 0)
        return QStringLiteral("00:") + number(at) + QStringLiteral(":00");
    // Text without either unit is taken to be a time, possibly quoted.
    QString t = text.trimmed();
    // After "für" the time stands in quotes; the time input holds it without them.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        t = t.mid(1, t.size() - 2);
    return t;
}

const QStringList &KeywordTemplates()
{
    // Each shape adds a blank before the word, a blank after it, or a "(" after it, as the switch
    // below shows. For example, "einschalten" (BW) gives " einschalten" and "aktivieren" (WP)
    // gives "aktivieren(".
    enum Built { BW, WB, BWB, WP, BWP, W };
    struct Row
    {
        const char16_t *word;
        Built built;
    };
    static const Row rows[] = {
        { u"einschalten", BW },
        { u"einschalten für \"00:01:00\"", BW },
        { u"ausschalten", BW },
        { u"umschalten", BW },
        { u"öffnen", BW },
        { u"schliessen", BW },
        { u"runterfahren", BW },
        { u"rauffahren", BW },
        { u"aktivieren", WP },
        { u"deaktivieren", WP },
        { u"Starte", WP },
        { u"Aufrufen", WP },
        { u"Startuhr", WP },
        { u"sichtbar", WP },
        { u"unsichtbar", WP },
        { u"verlassen", W },
        { u"erledigt", W },
        { u"eingeschaltet", BWB },
        { u"ausgeschaltet", BWB },
        { u"geöffnet", BWB },
        { u"geschlossen", BWB },
        { u"wenn", WB },
        { u"dann", BW },
        { u"sonst", W },
        { u"endewenn", W },
        { u"aktiviert", BWP },
        { u"geschaltet", BWP },
        { u"Schaltdauer", BWP },
        { u"Stoppzeit", BWP },
        { u"Uhrzeit", BWB },
        { u"Datum", BWB },
        { u"Sonnenuntergang", BWB },
        { u"Sonnenaufgang", BWB },
        { u"Tag", BW },
        { u"Monatstag", BW },
        { u"Stunde", BW },
        { u"Minute", BW },
        { u"Sekunde", BW },
        { u"Sprachausgabe", WP },
        { u"Anzeigen", WP },
        { u"LöscheAnzeige", WP },
        { u"entriegeln", BW },
        { u"verriegeln", BW },
        { u"entriegelt", BWB },
        { u"verriegelt", BWB },
    };
    // Built once, on the first call, and then returned by reference.
    static const QStringList list = [] {
        QStringList out;
        for (const Row &r : rows) {
            const QString w = QString::fromUtf16(r.word);
            switch (r.built) {
            case BW:
                out << QLatin1Char(' ') + w;
                break;
            case WB:
                out << w + QLatin1Char(' ');
                break;
            case BWB:
                out << QLatin1Char(' ') + w + QLatin1Char(' ');
                break;
            case WP:
                out << w + QLatin1Char('(');
                break;
            case BWP:
                out << QLatin1Char(' ') + w + QLatin1Char('(');
                break;
            case W:
                out << w;
                break;
            }
        }
        return out;
    }();
    return list;
}

const QStringList &WeekDayNames()
{
    static const QStringList names = { QStringLiteral("Sonntag"), QStringLiteral("Montag"),
        QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
        QStringLiteral("Freitag"), QStringLiteral("Samstag") };
    return names;
}

QString ProgramSummary(const QStringList &lines)
{
    // An empty program is shown as "frei".
    if (lines.isEmpty())
        return QStringLiteral("frei");
    const QString phrase = QStringLiteral("Makro aufrufen");
    if (lines.size() == 1) {
        // mid(2) drops the marker and kind characters. The name starts one character after the
        // phrase, so "Makro aufrufen Haupt" gives "Haupt".
        const QString text = lines.first().mid(2);
        if (text.startsWith(phrase))
            return text.mid(phrase.size() + 1);
    }
    // Every other program, including a single line with another statement, is shown as "ja".
    return QStringLiteral("ja");
}
