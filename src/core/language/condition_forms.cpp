/*
 * Decides what the condition dialog offers and turns comparisons into "wenn ... dann" lines and
 * back. OperandList gathers the usable objects, thermostat components and four fixed operands.
 * DescribeOperand classifies an operand into a ValueRule, from which OperatorList, FieldOf and
 * ValueList derive the operators, the value input and the value choices. BuildConditionLine writes
 * each comparison with buildComparison and joins the two. ParseConditionLine splits a line at its
 * join word, and parseComparison maps each word back to a list entry by its StatementName. One
 * German collator orders every list.
 */
#include "core/language/condition_forms.h"

#include "core/language/statement_builders.h"
#include "core/language/statement_language.h"
#include "core/model/fields.h"
#include "core/model/project.h"
#include "core/model/state_strings.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace cond {

namespace {

// The ObjTyp of room thermostats; componentsOf returns nothing for any other type.
const QString kThermostatKind = QStringLiteral("Raumthermostat");

// One collator for every list of the dialog, so that operands and values sort alike.
const QCollator &collator()
{
    // Built once on first use: German locale, case ignored.
    static const QCollator c = [] {
        QCollator german(QLocale(QLocale::German, QLocale::Germany));
        german.setCaseSensitivity(Qt::CaseInsensitive);
        return german;
    }();
    return c;
}

void sortNames(QStringList &names)
{
    // stable_sort keeps the input order of names the collator finds equal, such as names differing
    // only in case.
    std::stable_sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return collator().compare(a, b) < 0; });
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString unquoted(const QString &text)
{
    // Strips only when both ends are quotes and there are at least two characters, so a lone '"'
    // stays as it is.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// Names in a line carry "_" for blanks; an object keyed by the name as it was given (with its
// blanks) is found by its ObjNam then.
const TPSObj *findObject(const Project &project, const QString &name)
{
    // The exact key lookup runs first; the fallback walks every entry and returns the first whose
    // ObjNam matches, ignoring case.
    if (const TPSObj *o = project.ObjList.find(name))
        return o;
    for (const auto &entry : project.ObjList)
        if (entry.rec->ObjNam.compare(name, Qt::CaseInsensitive) == 0)
            return entry.rec.get();
    return nullptr;
}

bool mayStandInCondition(const TPSObj &o)
{
    // Unused objects, art 'B', type "Makro" and objects with the 2 bit of InternObj set are left
    // out of the operand list.
    return o.Used && o.ObjArt != QLatin1Char('B') && o.ObjTyp != QLatin1String("Makro")
        && (o.InternObj & 2) == 0;
}

// maxVal of a state object is the number of its states; the writer stores it so, but an
// object made or changed since the last save may still carry the default.
double effectiveMaxVal(const TPSObj &o)
{
    return o.ObjArt == QLatin1Char('U') ? double(StateCount(o.TypInfo)) : o.maxVal;
}

QStringList statesOf(const TPSObj &o)
{
    QStringList states;
    // Reads "1Z:", "2Z:", ... from TypInfo and stops at the first number whose lookup is null.
    // With only 1Z and 3Z present, just the first state is returned.
    for (int n = 1;; ++n) {
        const QString s = fields::keyed(o.TypInfo, QString::number(n) + QLatin1String("Z:"));
        if (s.isNull())
            break;
        states << s;
    }
    return states;
}

// The thermostat components the object carries, as its system or local variables.
QStringList componentsOf(const TPSObj &o)
{
    QStringList out;
    if (o.ObjTyp != kThermostatKind)
        return out;
    QStringList names;
    // SysVars entries are ';'-separated with the name before '&'; VarList entries carry the name
    // before ';'. The result follows the order of ThermostatComponents, not the object's.
    for (const QString &entry : o.SysVars.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char('&'), 0, 0).trimmed();
    for (const QString &var : o.VarList)
        names << var.section(QLatin1Char(';'), 0, 0).trimmed();
    for (const QString &c : ThermostatComponents())
        if (names.contains(c, Qt::CaseInsensitive))
            out << c;
    return out;
}

qsizetype operatorIndex(const QStringList &ops, const QString &op)
{
    // Both sides are trimmed because the contact operators carry blanks, so "geöffnet" finds "
    // geöffnet ".
    const QString wanted = op.trimmed();
    if (wanted.isEmpty())
        return -1;
    for (qsizetype i = 0; i < ops.size(); ++i)
        if (ops.at(i).trimmed() == wanted)
            return i;
    return -1;
}

bool timeIsEmpty(const QString &time)
{
    // An empty string, or one of only blanks, ':' and '_', counts as an empty time field.
    for (const QChar c : time)
        if (c != QLatin1Char(' ') && c != QLatin1Char(':') && c != QLatin1Char('_'))
            return false;
    return true;
}

// The text of one comparison; false when it is incomplete.
bool buildComparison(const Project &project, const Comparison &c, QString &out)
{
    if (c.operand.trimmed().isEmpty())
        return false;
    const OperandInfo info = DescribeOperand(project, c.operand);
    out = StatementName(c.operand);
    const QStringList ops = OperatorList(info.rule);
    // opIndex is -1 for a missing or unknown operator. Only rule None has an empty list, so an
    // operand not found in the project yields just its name and counts as complete.
    const qsizetype opIndex = operatorIndex(ops, c.op);
    if (!ops.isEmpty()) {
        if (opIndex < 0)
            return false;
        out += QLatin1Char(' ') + ops.at(opIndex);
    }
    switch (FieldOf(info.rule, opIndex)) {
    case ValueField::None:
        break;
    case ValueField::Time: {
        if (timeIsEmpty(c.time))
            return false;
        if (c.time.startsWith(QLatin1String("SA"))) {
            out += QStringLiteral(" Sonnenaufgang");
        } else if (c.time.startsWith(QLatin1String("SU"))) {
            out += QStringLiteral(" Sonnenuntergang");
        } else {
            // A place left open counts as zero rather than giving a time nobody can read.
            QString t = c.time;
            // A time such as "1 :3_:00" becomes "10:30:00". left(16) caps the quoted text, quotes
            // included, at 16 characters.
            t.replace(QLatin1Char(' '), QLatin1Char('0'))
                .replace(QLatin1Char('_'), QLatin1Char('0'));
            out += QLatin1Char(' ') + quoted(t).left(16);
        }
        break;
    }
    case ValueField::Date:
        if (!c.date.isValid())
            return false;
        out += QLatin1Char(' ') + quoted(DateText(c.date));
        break;
    case ValueField::List: {
        const QString v = c.value.trimmed();
        if (v.isEmpty())
            return false;
        // Week days go in quotes; object names go through StatementName, which writes their blanks
        // as "_".
        out += QLatin1Char(' ') + (info.rule == ValueRule::Day ? quoted(v) : StatementName(v));
        break;
    }
    }
    return true;
}

Comparison parseComparison(const Project &project, const QStringList &operands, QString text)
{
    Comparison c;
    text = text.trimmed();
    // "wenn" and "dann" are stripped only as whole words, so a line of "wenn" alone leaves nothing
    // to parse.
    if (text == QLatin1String("wenn") || text.startsWith(QLatin1String("wenn ")))
        text = text.mid(4).trimmed();
    if (text == QLatin1String("dann") || text.endsWith(QLatin1String(" dann")))
        text = text.left(text.size() - 4).trimmed();
    if (text.isEmpty())
        return c;

    // The first word is the operand, the last the value and everything between the operator. "Tag
    // ist nicht Montag" gives "Tag", "ist nicht" and "Montag". With two words, as in "Licht
    // eingeschaltet", the middle is empty, so the last word becomes the operator and there is no
    // value.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString written = blank < 0 ? text : text.left(blank);
    QString op;
    QString value;
    if (blank >= 0) {
        const qsizetype last = text.lastIndexOf(QLatin1Char(' '));
        value = text.mid(last + 1);
        op = text.mid(blank, last - blank).trimmed();
        if (op.isEmpty()) {
            op = value;
            value.clear();
        }
        // "im" takes the last word into the operator and leaves no value.
        if (op == QLatin1String("im")) {
            op += QLatin1Char(' ') + value;
            value.clear();
        }
    }

    // An operand neither in the list nor starting with "Schaltdauer" returns a comparison with
    // every field empty, even when the rest of the text parses.
    const qsizetype at = FindOperand(operands, written);
    if (at >= 0)
        c.operand = operands.at(at);
    else if (written.startsWith(SwitchTimeOperand()))
        c.operand = written;
    else
        return c;

    const OperandInfo info = DescribeOperand(project, c.operand);
    const QStringList ops = OperatorList(info.rule);
    const qsizetype opIndex = operatorIndex(ops, op);
    // An unknown operator leaves op empty. FieldOf then gets -1, which for Switch and Contact
    // means no value, so the written value is dropped.
    if (opIndex >= 0)
        c.op = ops.at(opIndex);

    switch (FieldOf(info.rule, opIndex)) {
    case ValueField::None:
        break;
    case ValueField::Time:
        if (value == QLatin1String("Sonnenaufgang"))
            c.time = QStringLiteral("SA");
        else if (value == QLatin1String("Sonnenuntergang"))
            c.time = QStringLiteral("SU");
        else
            c.time = unquoted(value);
        break;
    case ValueField::Date:
        c.date = ParseDate(unquoted(value));
        break;
    case ValueField::List:
        if (info.rule == ValueRule::Day) {
            c.value = unquoted(value);
        } else {
            // The written value is kept unless a list entry's StatementName equals it exactly
            // (case counts); then the entry with its blanks replaces it.
            c.value = value;
            // A name whose blanks the line wrote as "_" is the list's entry.
            for (const QString &entry : ValueList(project, info))
                if (StatementName(entry) == value) {
                    c.value = entry;
                    break;
                }
        }
        break;
    }
    return c;
}

} // namespace

QString TimeOperand()
{
    return QStringLiteral("Uhrzeit");
}

QString DayOperand()
{
    return QStringLiteral("Tag");
}

QString DateOperand()
{
    return QStringLiteral("Datum");
}

// Also the prefix of every "Schaltdauer(name)" operand, which DescribeOperand and parseComparison
// match with startsWith.
QString SwitchTimeOperand()
{
    return QStringLiteral("Schaltdauer");
}

QString SwitchTimeOperand(const QString &device)
{
    return SwitchTimeOperand() + QLatin1Char('(') + StatementName(device) + QLatin1Char(')');
}

const QStringList &ThermostatComponents()
{
    static const QStringList components
        = { QStringLiteral("Temperatur"), QStringLiteral("Solltemperatur") };
    return components;
}

QStringList OperandList(const Project &project)
{
    QStringList names;
    for (const auto &entry : project.ObjList) {
        const TPSObj &o = *entry.rec;
        if (!mayStandInCondition(o))
            continue;
        names << o.ObjNam;
        for (const QString &c : componentsOf(o))
            names << o.ObjNam + QLatin1Char('.') + c;
    }
    // The fixed operands are sorted in among the object names; the empty entry is prepended after
    // sorting so it always stays first.
    names << TimeOperand() << DayOperand() << DateOperand() << SwitchTimeOperand();
    sortNames(names);
    names.prepend(QString());
    return names;
}

qsizetype InsertOperand(QStringList &operands, const QString &operand)
{
    // An entry already present, ignoring case, is returned unchanged. Otherwise the new one goes
    // after the empty entry and after every entry collating at or below it. Inserting "Licht" into
    // ["", "Datum", "Tag"] gives index 2.
    for (qsizetype i = 0; i < operands.size(); ++i)
        if (operands.at(i).compare(operand, Qt::CaseInsensitive) == 0)
            return i;
    qsizetype at = 0;
    while (at < operands.size()
        && (operands.at(at).isEmpty() || collator().compare(operands.at(at), operand) <= 0))
        ++at;
    operands.insert(at, operand);
    return at;
}

qsizetype FindOperand(const QStringList &operands, const QString &written)
{
    if (written.isEmpty())
        return -1;
    for (qsizetype i = 0; i < operands.size(); ++i)
        if (StatementName(operands.at(i)).compare(written, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

OperandInfo DescribeOperand(const Project &project, const QString &operand)
{
    OperandInfo info;
    const QString name = operand.trimmed();
    if (name.isEmpty())
        return info;
    // Fixed operands are tested before objects, so an object named "Uhrzeit", "Tag", "Datum" or
    // starting with "Schaltdauer" is treated as the fixed operand.
    if (name == TimeOperand() || name.startsWith(SwitchTimeOperand())) {
        info.rule = ValueRule::Time;
        return info;
    }
    if (name == DayOperand()) {
        info.rule = ValueRule::Day;
        return info;
    }
    if (name == DateOperand()) {
        info.rule = ValueRule::Date;
        return info;
    }
    const TPSObj *o = findObject(project, name);
    if (!o) {
        // An unknown name with a dot is tried as "Thermostat.Component"; anything else stays rule
        // None with no object.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const TPSObj *thermostat = dot > 0 ? findObject(project, name.left(dot)) : nullptr;
        if (thermostat) {
            const QString component = name.mid(dot + 1);
            for (const QString &c : componentsOf(*thermostat))
                if (c.compare(component, Qt::CaseInsensitive) == 0) {
                    info.rule = ValueRule::Component;
                    info.object = thermostat;
                    info.component = c;
                }
        }
        return info;
    }
    info.object = o;
    // The tests run in order: a ValCode up to 4 with fewer than 3 states or maxVal makes Switch,
    // even for art U. ValCode 5 or 6 makes Contact, other art U objects State, and the rest
    // Variable.
    if (o->ValCode <= 4 && effectiveMaxVal(*o) < 3)
        info.rule = ValueRule::Switch;
    else if (o->ValCode == 5 || o->ValCode == 6)
        info.rule = ValueRule::Contact;
    else if (o->ObjArt == QLatin1Char('U'))
        info.rule = ValueRule::State;
    else
        info.rule = ValueRule::Variable;
    return info;
}

QStringList OperatorList(ValueRule rule)
{
    static const QStringList compare = { QStringLiteral("ist gleich"),
        QStringLiteral("ist ungleich"), QStringLiteral("groesser"), QStringLiteral("kleiner"),
        QStringLiteral("<="), QStringLiteral(">=") };
    switch (rule) {
    case ValueRule::None:
        return {};
    case ValueRule::Switch:
        return { QStringLiteral("eingeschaltet"), QStringLiteral("ausgeschaltet"),
            QStringLiteral("ist gleich"), QStringLiteral("ist ungleich") };
    case ValueRule::Contact:
        return { QStringLiteral(" geöffnet "), QStringLiteral(" geschlossen "),
            QStringLiteral("ist gleich"), QStringLiteral("ist ungleich") };
    case ValueRule::Day:
        return { QStringLiteral("ist"), QStringLiteral("ist nicht") };
    case ValueRule::State:
    case ValueRule::Variable:
    case ValueRule::Component:
    case ValueRule::Time:
    case ValueRule::Date:
        return compare;
    }
    return {};
}

ValueField FieldOf(ValueRule rule, qsizetype operatorIndex)
{
    switch (rule) {
    case ValueRule::None:
        return ValueField::None;
    case ValueRule::Switch:
    case ValueRule::Contact:
        // Indices 0 and 1 are the on/off or open/closed words, which need no value; 2 and 3 ("ist
        // gleich", "ist ungleich") compare with a list value. -1 gives no value field.
        return operatorIndex >= 2 ? ValueField::List : ValueField::None;
    case ValueRule::State:
    case ValueRule::Variable:
    case ValueRule::Component:
    case ValueRule::Day:
        return ValueField::List;
    case ValueRule::Time:
        return ValueField::Time;
    case ValueRule::Date:
        return ValueField::Date;
    }
    return ValueField::None;
}

bool ValueTyped(ValueRule rule)
{
    return rule != ValueRule::Switch && rule != ValueRule::Contact;
}

QStringList ValueList(const Project &project, const OperandInfo &operand)
{
    QStringList values;
    switch (operand.rule) {
    case ValueRule::Switch:
    case ValueRule::Contact:
    case ValueRule::State: {
        // Switch, Contact and State always come from DescribeOperand with an object set; an
        // OperandInfo built otherwise must carry one. Only art U objects add their own states,
        // quoted, ahead of the sorted other used objects of the same art.
        const TPSObj &self = *operand.object;
        if (self.ObjArt == QLatin1Char('U'))
            for (const QString &s : statesOf(self))
                values << quoted(s);
        QStringList others;
        for (const auto &entry : project.ObjList) {
            const TPSObj &o = *entry.rec;
            if (&o != &self && o.Used && o.ObjArt == self.ObjArt)
                others << o.ObjNam;
        }
        sortNames(others);
        values << others;
        break;
    }
    case ValueRule::Component: {
        // The thermostat itself stays first, unsorted; only the "Name.Component" entries of the
        // other thermostats are sorted.
        values << operand.object->ObjNam;
        QStringList others;
        for (const auto &entry : project.ObjList) {
            const TPSObj &o = *entry.rec;
            if (&o != operand.object && o.Used && componentsOf(o).contains(operand.component))
                others << o.ObjNam + QLatin1Char('.') + operand.component;
        }
        sortNames(others);
        values << others;
        break;
    }
    case ValueRule::Day:
        values = WeekDayNames();
        break;
    case ValueRule::None:
    case ValueRule::Variable:
    case ValueRule::Time:
    case ValueRule::Date:
        break;
    }
    return values;
}

bool NumberChecked(const OperandInfo &operand)
{
    return operand.rule == ValueRule::Variable && operand.object
        && operand.object->ObjArt == QLatin1Char('N') && operand.object->maxVal >= 1;
}

bool NumberAccepted(const OperandInfo &operand, const QString &text)
{
    if (!NumberChecked(operand))
        return true;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    // Objects with decimal places (temperatures, meters) take as many after the comma; all
    // others whole numbers only.
    const int places = operand.object->Format;
    // Format gives the decimal places allowed after the comma. With Format 2, "21,5" and "21,55"
    // pass and "21,555" fails; with Format 0 only whole numbers pass.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    const QRegularExpression decimal(
        QStringLiteral("^-?[0-9]+(,[0-9]{1,%1})?$").arg(qMax(1, places)));
    if (!(places > 0 ? decimal : whole).match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = QLocale(QLocale::German).toDouble(t, &ok);
    // The German locale reads the comma as the decimal point. A leading '-' passes the pattern,
    // but the range from 0 to maxVal refuses it.
    return ok && v >= 0 && v <= operand.object->maxVal;
}

QString DateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QDate ParseDate(const QString &text)
{
    const QString t = text.trimmed();
    // A four-digit year is tried first. A two-digit year is read in the 1900s and moved up a
    // century, so "1.2.24" gives 2024 and "3.4.99" gives 2099.
    QDate d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    if (!d.isValid()) {
        d = QDate::fromString(t, QStringLiteral("d.M.yy"));
        if (d.isValid() && d.year() < 2000)
            d = d.addYears(100);
    }
    return d;
}

QStringList JoinWords()
{
    return { QString(), QStringLiteral("und"), QStringLiteral("oder") };
}

QString BuildConditionLine(const Project &project, const Condition &condition)
{
    QString text;
    if (!buildComparison(project, condition.first, text))
        return {};
    const Comparison &second = condition.second;
    // Without a join word, any operand, operator or value left in the second comparison makes the
    // whole line incomplete; its time and date are not checked.
    if (condition.join.isEmpty()) {
        if (!second.operand.trimmed().isEmpty() || !second.op.trimmed().isEmpty()
            || !second.value.trimmed().isEmpty())
            return {};
    } else {
        QString secondText;
        if (!buildComparison(project, second, secondText))
            return {};
        text += QLatin1Char(' ') + condition.join + QLatin1Char(' ') + secondText;
    }
    return BuildCondition(text);
}

Condition ParseConditionLine(
    const Project &project, const QStringList &operands, const QString &line)
{
    Condition c;
    const QString t = line.trimmed();
    // " und " is searched first, so a line holding both words splits at " und " even when " oder "
    // comes earlier.
    qsizetype at = t.indexOf(QLatin1String(" und "));
    if (at >= 0) {
        c.join = QStringLiteral("und");
    } else {
        at = t.indexOf(QLatin1String(" oder "));
        if (at >= 0)
            c.join = QStringLiteral("oder");
    }
    if (at < 0) {
        c.first = parseComparison(project, operands, t);
        return c;
    }
    c.first = parseComparison(project, operands, t.left(at));
    // The second part starts after the join word and its two blanks. In "A eingeschaltet und B
    // ausgeschaltet", at is 15 and the second part begins at 15 + 3 + 2 = 20.
    c.second = parseComparison(project, operands, t.mid(at + c.join.size() + 2));
    return c;
}

Condition ParseConditionLine(const Project &project, const QString &line)
{
    // Builds the full operand list on every call, so a line is parsed against every operand of the
    // project.
    return ParseConditionLine(project, OperandList(project), line);
}

QString IncompleteQuestion()
{
    // Two lines joined by "\n": the statement is incomplete and will not be kept, then whether to
    // close the window anyway.
    return QStringLiteral("Diese Anweisung ist unvollständig und wird nicht übernommen.\n"
                          "Soll das Fenster trotzdem geschlossen werden?");
}

QString NumberRangeMessage()
{
    return QStringLiteral("Ungültiger Zahlenbereich für dieses Gerät");
}

QString TimeCorrectedMessage()
{
    return QStringLiteral(
        "Diese Eingabe entspricht keiner gültigen Zeit und wurde automatisch verändert");
}

} // namespace cond
