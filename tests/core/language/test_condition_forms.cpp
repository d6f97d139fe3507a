/*
 * Checks the condition helpers in the cond namespace against one house project: the offered
 * operands and their order, the operators, value lists and fields each operand gets, the number
 * check on typed values, and the conversion between a Condition and its "wenn … dann" text in both
 * directions. initTestCase pins the German locale and then builds m_p once. Every slot works on
 * that shared project, and the data rows rely on the extra objects buildHouse adds. roundTrip ties
 * build and parse together: parsing a line and building it again must give back the same text.
 */
#include "core/language/condition_forms.h"
#include "house_project.h"
#include "test_support.h"

#include <QtTest>

using cond::Comparison;
using cond::Condition;
using cond::ValueField;
using cond::ValueRule;

// QTest columns and QFETCH need these types registered with the meta-type system, or the addColumn
// and QFETCH lines below do not compile.
Q_DECLARE_METATYPE(cond::Comparison)
Q_DECLARE_METATYPE(cond::Condition)
Q_DECLARE_METATYPE(cond::ValueRule)
Q_DECLARE_METATYPE(cond::ValueField)

namespace {

// The double quote that marks a fixed value, as opposed to an object name, inside value lists and
// built lines.
const QString kQ = u"\""_qs;

// Wraps text in kQ, so q("an") gives "an" with its quotes, the form that state words, days, times
// and dates take in the expectations.
QString q(const QString &text)
{
    return kQ + text + kQ;
}

// The house with a few more objects: names given with a blank (held with "_"), an umlaut and "und"
// inside, an unused one, a second room thermostat and a number object with a small range.
void buildHouse(Project &p)
{
    house::build(p);
    house::add(p, u"Grundlicht"_qs, u"Licht"_qs);
    house::add(p, u"Licht Bad"_qs, u"Licht"_qs);
    house::add(p, u"Ölpumpe"_qs, u"Schalter"_qs);
    // Marked unused, so operandList must leave it out.
    house::add(p, u"Alt"_qs, u"Licht"_qs)->Used = false;
    // A second thermostat whose SysVars name two components, Temperatur and Solltemperatur, so
    // both Bad_Heizung.Temperatur and Bad_Heizung.Solltemperatur appear as operands.
    TPSObj *bad = house::add(p, u"Bad Heizung"_qs, u"Raumthermostat"_qs);
    bad->ObjArt = QLatin1Char('N');
    bad->SysVars = u"Temperatur&-2&0.0&144&51;Solltemperatur&-2&0&144&;"_qs;
    // This gives numberCheck its bound: 15 and 0 pass, 16 and -1 fail.
    p.ObjList.find(u"Zaehler"_qs)->maxVal = 15;
    TPSObj *meter = house::add(p, u"Aussentemperatur"_qs, u"Zahl"_qs);
    // With one decimal place and a maximum of 60, the number check accepts 20,5 but rejects 20,55
    // and 60,5.
    meter->Format = 1; // one decimal place
    meter->maxVal = 60;
}

// Fields follow the declaration order operand, op, value, time, date, and the ones left out stay
// empty, so cmp("Lampe") is a comparison with an operand only.
Comparison cmp(const QString &operand, const QString &op = {}, const QString &value = {},
    const QString &time = {}, const QDate &date = {})
{
    return Comparison { operand, op, value, time, date };
}

} // namespace

// The project built in initTestCase is held in m_p and shared by every slot and data row below.
class TestConditionForms : public QObject
{
    Q_OBJECT

    Project m_p;

private Q_SLOTS:
    void initTestCase()
    {
        // The locale is pinned before anything else, because the expected sort order (Ölpumpe
        // among the O names) and the decimal comma in values such as 20,5 depend on the German
        // locale.
        testsupport::pinGermanLocale();
        buildHouse(m_p);
    }

    // Filtered (no push button, macro, internal or unused object), thermostat components
    // present in their variables only, German order with the umlaut beside its vowel.
    void operandList()
    {
        // The list begins with an empty entry. Names with a blank come out with "_", and Alt
        // (unused) is missing. Heizung shows only Solltemperatur, the one component its variables
        // hold.
        QCOMPARE(cond::OperandList(m_p),
            QStringList({ u""_qs, u"Alarm"_qs, u"Anzeige"_qs, u"AnzeigeSA"_qs,
                u"Aussentemperatur"_qs, u"Bad_Heizung"_qs, u"Bad_Heizung.Solltemperatur"_qs,
                u"Bad_Heizung.Temperatur"_qs, u"Datum"_qs, u"Dimmer"_qs, u"Flurlicht"_qs,
                u"Grundlicht"_qs, u"Heizung"_qs, u"Heizung.Solltemperatur"_qs, u"Lampe"_qs,
                u"Licht_Bad"_qs, u"Ölpumpe"_qs, u"Rollo"_qs, u"Schaltdauer"_qs, u"Schloss"_qs,
                u"Tag"_qs, u"Temp"_qs, u"Tuer"_qs, u"Uhrzeit"_qs, u"Zaehler"_qs }));
    }

    void insertOperandKeepsOrder()
    {
        QStringList ops = cond::OperandList(m_p);
        const qsizetype n = ops.size();
        // SwitchTimeOperand turns the name into "Schaltdauer(Licht_Bad)". It is sorted in between
        // Schaltdauer and Schloss, and InsertOperand returns the index where it landed.
        const qsizetype at = cond::InsertOperand(ops, cond::SwitchTimeOperand(u"Licht Bad"_qs));
        QCOMPARE(ops.at(at), u"Schaltdauer(Licht_Bad)"_qs);
        QCOMPARE(ops.at(at - 1), u"Schaltdauer"_qs);
        QCOMPARE(ops.at(at + 1), u"Schloss"_qs);
        // Inserting the same name again in other letter case finds the entry already there and
        // returns its index, so the list grows by one entry in total.
        QCOMPARE(cond::InsertOperand(ops, u"schaltdauer(licht_bad)"_qs), at);
        QCOMPARE(ops.size(), n + 1);
        QCOMPARE(ops.first(), QString());
    }

    void rules_data()
    {
        QTest::addColumn<QString>("operand");
        QTest::addColumn<ValueRule>("rule");
        QTest::addColumn<QStringList>("operators");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<bool>("typed");
        const QStringList compare = { u"ist gleich"_qs, u"ist ungleich"_qs, u"groesser"_qs,
            u"kleiner"_qs, u"<="_qs, u">="_qs };
        // These are the switch-like objects offered as values after the quoted states. Each row's
        // list leaves out its own operand: Lampe for "switch", Tuer for "state".
        const QStringList otherU = { u"Alarm"_qs, u"Flurlicht"_qs, u"Grundlicht"_qs,
            u"Licht_Bad"_qs, u"Ölpumpe"_qs, u"Rollo"_qs, u"Schloss"_qs, u"Tuer"_qs };
        QTest::newRow("switch") << u"Lampe"_qs << ValueRule::Switch
                                << QStringList({ u"eingeschaltet"_qs, u"ausgeschaltet"_qs,
                                       u"ist gleich"_qs, u"ist ungleich"_qs })
                                << QStringList({ q(u"aus"_qs), q(u"an"_qs) }) + otherU << false;
        // The contact operators carry a blank on each side. These blanks show up again as double
        // blanks in built lines.
        QTest::newRow("contact") << u"Tuer"_qs << ValueRule::Contact
                                 << QStringList({ u" geöffnet "_qs, u" geschlossen "_qs,
                                        u"ist gleich"_qs, u"ist ungleich"_qs })
                                 << QStringList({ q(u"geschlossen"_qs), q(u"offen"_qs), u"Alarm"_qs,
                                        u"Flurlicht"_qs, u"Grundlicht"_qs, u"Lampe"_qs,
                                        u"Licht_Bad"_qs, u"Ölpumpe"_qs, u"Rollo"_qs,
                                        u"Schloss"_qs })
                                 << false;
        QTest::newRow("state") << u"Alarm"_qs << ValueRule::State << compare
                               << QStringList({ q(u"OK"_qs), q(u"Alarm"_qs), u"Flurlicht"_qs,
                                      u"Grundlicht"_qs, u"Lampe"_qs, u"Licht_Bad"_qs, u"Ölpumpe"_qs,
                                      u"Rollo"_qs, u"Schloss"_qs, u"Tuer"_qs })
                               << true;
        // Variables offer no value list. The value is typed by hand, and text variables are
        // treated the same way.
        QTest::newRow("variable") << u"Temp"_qs << ValueRule::Variable << compare << QStringList()
                                  << true;
        QTest::newRow("text variable")
            << u"Anzeige"_qs << ValueRule::Variable << compare << QStringList() << true;
        // A component offers its own object and the same component of the other thermostat, but
        // not itself.
        QTest::newRow("component")
            << u"Heizung.Solltemperatur"_qs << ValueRule::Component << compare
            << QStringList({ u"Heizung"_qs, u"Bad_Heizung.Solltemperatur"_qs }) << true;
        QTest::newRow("day") << u"Tag"_qs << ValueRule::Day
                             << QStringList({ u"ist"_qs, u"ist nicht"_qs })
                             << QStringList(
                                    { u"Sonntag"_qs, u"Montag"_qs, u"Dienstag"_qs, u"Mittwoch"_qs,
                                        u"Donnerstag"_qs, u"Freitag"_qs, u"Samstag"_qs })
                             << true;
        QTest::newRow("time") << u"Uhrzeit"_qs << ValueRule::Time << compare << QStringList()
                              << true;
        QTest::newRow("own switching time")
            << u"Schaltdauer"_qs << ValueRule::Time << compare << QStringList() << true;
        // A device's switching time gets the same Time rule as the clock and the own switching
        // time.
        QTest::newRow("device switching time")
            << u"Schaltdauer(Lampe)"_qs << ValueRule::Time << compare << QStringList() << true;
        QTest::newRow("date") << u"Datum"_qs << ValueRule::Date << compare << QStringList() << true;
        QTest::newRow("none") << QString() << ValueRule::None << QStringList() << QStringList()
                              << true;
        // Unknown names, and components that the object's variables do not hold, fall back to None
        // with empty lists.
        QTest::newRow("unknown") << u"Keller"_qs << ValueRule::None << QStringList()
                                 << QStringList() << true;
        QTest::newRow("missing component") << u"Heizung.Temperatur"_qs << ValueRule::None
                                           << QStringList() << QStringList() << true;
    }
    void rules()
    {
        QFETCH(QString, operand);
        QFETCH(ValueRule, rule);
        QFETCH(QStringList, operators);
        QFETCH(QStringList, values);
        QFETCH(bool, typed);
        const cond::OperandInfo info = cond::DescribeOperand(m_p, operand);
        // The rules are compared as int so that a failure prints a number without needing a string
        // form for the enum.
        QCOMPARE(int(info.rule), int(rule));
        QCOMPARE(cond::OperatorList(info.rule), operators);
        QCOMPARE(cond::ValueList(m_p, info), values);
        QCOMPARE(cond::ValueTyped(info.rule), typed);
    }

    // "eingeschaltet" hides the value, "ist gleich" shows the list; the other rules show
    // their field whatever the operator.
    void shownField_data()
    {
        QTest::addColumn<ValueRule>("rule");
        QTest::addColumn<int>("operatorIndex");
        QTest::addColumn<ValueField>("field");
        QTest::newRow("eingeschaltet") << ValueRule::Switch << 0 << ValueField::None;
        QTest::newRow("ausgeschaltet") << ValueRule::Switch << 1 << ValueField::None;
        QTest::newRow("switch, ist gleich") << ValueRule::Switch << 2 << ValueField::List;
        QTest::newRow("switch, ist ungleich") << ValueRule::Switch << 3 << ValueField::List;
        // An index of -1 means no operator has been chosen. Switch then shows nothing, while State
        // shows its list whatever the operator.
        QTest::newRow("switch, nothing") << ValueRule::Switch << -1 << ValueField::None;
        QTest::newRow("geöffnet") << ValueRule::Contact << 0 << ValueField::None;
        QTest::newRow("contact, ist gleich") << ValueRule::Contact << 2 << ValueField::List;
        QTest::newRow("state, nothing") << ValueRule::State << -1 << ValueField::List;
        QTest::newRow("variable") << ValueRule::Variable << 4 << ValueField::List;
        QTest::newRow("day") << ValueRule::Day << 1 << ValueField::List;
        QTest::newRow("time") << ValueRule::Time << -1 << ValueField::Time;
        QTest::newRow("date") << ValueRule::Date << 0 << ValueField::Date;
        QTest::newRow("none") << ValueRule::None << -1 << ValueField::None;
    }
    void shownField()
    {
        QFETCH(ValueRule, rule);
        QFETCH(int, operatorIndex);
        QFETCH(ValueField, field);
        QCOMPARE(int(cond::FieldOf(rule, operatorIndex)), int(field));
    }

    void numberCheck_data()
    {
        QTest::addColumn<QString>("operand");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("max") << u"Zaehler"_qs << u"15"_qs << true;
        QTest::newRow("zero") << u"Zaehler"_qs << u"0"_qs << true;
        QTest::newRow("above") << u"Zaehler"_qs << u"16"_qs << false;
        QTest::newRow("negative") << u"Zaehler"_qs << u"-1"_qs << false;
        QTest::newRow("fraction") << u"Zaehler"_qs << u"1,5"_qs << false;
        QTest::newRow("word") << u"Zaehler"_qs << u"zehn"_qs << false;
        // A number too large to parse is rejected rather than wrapped.
        QTest::newRow("huge") << u"Zaehler"_qs << u"99999999999999999999"_qs << false;
        // An empty text is accepted; an empty value is caught when the line is built, not here.
        QTest::newRow("empty is not checked") << u"Zaehler"_qs << QString() << true;
        QTest::newRow("one decimal place") << u"Aussentemperatur"_qs << u"20,5"_qs << true;
        QTest::newRow("two places on one") << u"Aussentemperatur"_qs << u"20,55"_qs << false;
        QTest::newRow("decimal above max") << u"Aussentemperatur"_qs << u"60,5"_qs << false;
        QTest::newRow("dimmer 100") << u"Dimmer"_qs << u"100"_qs << true;
        QTest::newRow("dimmer 101") << u"Dimmer"_qs << u"101"_qs << false;
        // Text, state and component operands accept these texts even though they are not whole
        // numbers within 0..15, for example -7 on Alarm.
        QTest::newRow("text object") << u"Anzeige"_qs << u"hallo"_qs << true;
        QTest::newRow("state object") << u"Alarm"_qs << u"-7"_qs << true;
        QTest::newRow("thermostat component") << u"Heizung.Solltemperatur"_qs << u"21,5"_qs << true;
    }
    void numberCheck()
    {
        QFETCH(QString, operand);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // The range and the decimal places come from the object found by DescribeOperand, so the
        // same text can pass for one operand and fail for another.
        QCOMPARE(cond::NumberAccepted(cond::DescribeOperand(m_p, operand), text), accepted);
    }

    void build_data()
    {
        QTest::addColumn<Condition>("condition");
        QTest::addColumn<QString>("line");
        const QDate xmas(2024, 12, 24);
        // Builds a condition from its first comparison alone, with an empty join word and an empty
        // second comparison.
        const auto one = [](const Comparison &c) { return Condition { c, {}, {} }; };
        QTest::newRow("switch") << one(cmp(u"Lampe"_qs, u"eingeschaltet"_qs))
                                << u"wenn Lampe eingeschaltet dann"_qs;
        // The value "an" is ignored because "ausgeschaltet" hides the value field.
        QTest::newRow("switch, value not shown")
            << one(cmp(u"Lampe"_qs, u"ausgeschaltet"_qs, q(u"an"_qs)))
            << u"wenn Lampe ausgeschaltet dann"_qs;
        QTest::newRow("switch to state")
            << one(cmp(u"Lampe"_qs, u"ist gleich"_qs, q(u"an"_qs)))
            << u"wenn Lampe ist gleich "_qs + q(u"an"_qs) + u" dann"_qs;
        QTest::newRow("switch to object")
            << one(cmp(u"Lampe"_qs, u"ist ungleich"_qs, u"Licht Bad"_qs))
            << u"wenn Lampe ist ungleich Licht_Bad dann"_qs;
        // The separating blanks plus the blanks inside the operator give two blanks on each side
        // of "geöffnet".
        QTest::newRow("contact, two blanks")
            << one(cmp(u"Tuer"_qs, u" geöffnet "_qs)) << u"wenn Tuer  geöffnet  dann"_qs;
        QTest::newRow("name with blank") << one(cmp(u"Licht Bad"_qs, u"eingeschaltet"_qs))
                                         << u"wenn Licht_Bad eingeschaltet dann"_qs;
        QTest::newRow("state") << one(cmp(u"Alarm"_qs, u"ist gleich"_qs, q(u"Alarm"_qs)))
                               << u"wenn Alarm ist gleich "_qs + q(u"Alarm"_qs) + u" dann"_qs;
        // A typed value is written without quotes, with its blanks turned into "_".
        QTest::newRow("typed value, blanks")
            << one(cmp(u"Anzeige"_qs, u"ist gleich"_qs, u"guten morgen"_qs))
            << u"wenn Anzeige ist gleich guten_morgen dann"_qs;
        QTest::newRow("day") << one(cmp(u"Tag"_qs, u"ist"_qs, u"Montag"_qs))
                             << u"wenn Tag ist "_qs + q(u"Montag"_qs) + u" dann"_qs;
        QTest::newRow("time") << one(cmp(u"Uhrzeit"_qs, u"groesser"_qs, {}, u"22:00:00"_qs))
                              << u"wenn Uhrzeit groesser "_qs + q(u"22:00:00"_qs) + u" dann"_qs;
        // Empty places in the time are filled with 0, so "07:3 :  " becomes 07:30:00.
        QTest::newRow("time, open places")
            << one(cmp(u"Uhrzeit"_qs, u"<="_qs, {}, u"07:3 :  "_qs))
            << u"wenn Uhrzeit <= "_qs + q(u"07:30:00"_qs) + u" dann"_qs;
        // A time starting with SU is written as Sonnenuntergang and one starting with SA as
        // Sonnenaufgang, both without quotes.
        QTest::newRow("sunset") << one(cmp(u"Uhrzeit"_qs, u"groesser"_qs, {}, u"SU:  :  "_qs))
                                << u"wenn Uhrzeit groesser Sonnenuntergang dann"_qs;
        QTest::newRow("sunrise") << one(cmp(u"Uhrzeit"_qs, u"kleiner"_qs, {}, u"SA"_qs))
                                 << u"wenn Uhrzeit kleiner Sonnenaufgang dann"_qs;
        QTest::newRow("switching time")
            << one(cmp(u"Schaltdauer(Licht_Bad)"_qs, u"groesser"_qs, {}, u"00:10:00"_qs))
            << u"wenn Schaltdauer(Licht_Bad) groesser "_qs + q(u"00:10:00"_qs) + u" dann"_qs;
        // Dates are written quoted as dd.MM.yyyy, so 24 Dec 2024 becomes "24.12.2024".
        QTest::newRow("date") << one(cmp(u"Datum"_qs, u"ist gleich"_qs, {}, {}, xmas))
                              << u"wenn Datum ist gleich "_qs + q(u"24.12.2024"_qs) + u" dann"_qs;
        QTest::newRow("und") << Condition {
            cmp(u"Lampe"_qs, u"eingeschaltet"_qs), u"und"_qs,
            cmp(u"Uhrzeit"_qs, u"kleiner"_qs, {}, u"SA"_qs)
        } << u"wenn Lampe eingeschaltet und Uhrzeit kleiner Sonnenaufgang dann"_qs;
        QTest::newRow("oder after contact")
            << Condition { cmp(u"Tuer"_qs, u" geschlossen "_qs), u"oder"_qs,
                   cmp(u"Tag"_qs, u"ist nicht"_qs, u"Sonntag"_qs) }
            << u"wenn Tuer  geschlossen  oder Tag ist nicht "_qs + q(u"Sonntag"_qs) + u" dann"_qs;

        // Incomplete lines give no text.
        QTest::newRow("no operand") << Condition {} << QString();
        QTest::newRow("no operator") << one(cmp(u"Temp"_qs, {}, u"20"_qs)) << QString();
        QTest::newRow("operator not in the list")
            << one(cmp(u"Lampe"_qs, u"groesser"_qs)) << QString();
        // A value made only of blanks counts as empty, so the line is incomplete.
        QTest::newRow("shown value empty")
            << one(cmp(u"Lampe"_qs, u"ist gleich"_qs, u"  "_qs)) << QString();
        QTest::newRow("time empty")
            << one(cmp(u"Uhrzeit"_qs, u"groesser"_qs, {}, u"  :  :  "_qs)) << QString();
        // The second comparison needs both a join word and its own complete operator and value.
        // Each row here lacks one of them and yields an empty string.
        QTest::newRow("second without join word")
            << Condition { cmp(u"Lampe"_qs, u"eingeschaltet"_qs), {}, cmp(u"Tuer"_qs) }
            << QString();
        QTest::newRow("join word without second")
            << Condition { cmp(u"Lampe"_qs, u"eingeschaltet"_qs), u"und"_qs, {} } << QString();
        QTest::newRow("second without operator")
            << Condition { cmp(u"Lampe"_qs, u"eingeschaltet"_qs), u"oder"_qs, cmp(u"Tag"_qs) }
            << QString();
        QTest::newRow("second without value") << Condition { cmp(u"Lampe"_qs, u"eingeschaltet"_qs),
            u"oder"_qs, cmp(u"Temp"_qs, u"groesser"_qs) }
                                              << QString();
    }
    void build()
    {
        QFETCH(Condition, condition);
        QFETCH(QString, line);
        QCOMPARE(cond::BuildConditionLine(m_p, condition), line);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Condition>("condition");
        const auto one = [](const Comparison &c) { return Condition { c, {}, {} }; };
        // The "und" inside Grundlicht is not taken as a join word.
        QTest::newRow("und inside a name is no join word")
            << u"wenn Grundlicht eingeschaltet dann"_qs
            << one(cmp(u"Grundlicht"_qs, u"eingeschaltet"_qs));
        // Leading indentation is skipped, and the contact operator keeps its blanks.
        QTest::newRow("indented, contact with its blanks")
            << u"    wenn Tuer  geöffnet  dann"_qs << one(cmp(u"Tuer"_qs, u" geöffnet "_qs));
        // Names and values written with "_" are kept as they stand, not turned back into blanks.
        QTest::newRow("name written with _")
            << u"wenn Licht_Bad ist gleich Flurlicht dann"_qs
            << one(cmp(u"Licht_Bad"_qs, u"ist gleich"_qs, u"Flurlicht"_qs));
        QTest::newRow("value written with _")
            << u"wenn Lampe ist gleich Licht_Bad dann"_qs
            << one(cmp(u"Lampe"_qs, u"ist gleich"_qs, u"Licht_Bad"_qs));
        // The quotes around a day are removed from the parsed value.
        QTest::newRow("day without quotes") << u"wenn Tag ist nicht "_qs + q(u"Sonntag"_qs)
                + u" dann"_qs << one(cmp(u"Tag"_qs, u"ist nicht"_qs, u"Sonntag"_qs));
        // Sonnenuntergang parses back to the short time form SU.
        QTest::newRow("sunset") << u"wenn Uhrzeit groesser Sonnenuntergang dann"_qs
                                << one(cmp(u"Uhrzeit"_qs, u"groesser"_qs, {}, u"SU"_qs));
        QTest::newRow("time") << u"wenn Uhrzeit >= "_qs + q(u"06:30:00"_qs) + u" dann"_qs
                              << one(cmp(u"Uhrzeit"_qs, u">="_qs, {}, u"06:30:00"_qs));
        // A date with single-digit day and month is read as well, here 1 May 2025.
        QTest::newRow("date") << u"wenn Datum kleiner "_qs + q(u"1.5.2025"_qs) + u" dann"_qs
                              << one(cmp(u"Datum"_qs, u"kleiner"_qs, {}, {}, QDate(2025, 5, 1)));
        QTest::newRow("switching time taken as it stands")
            << u"wenn Schaltdauer(Licht_Bad) groesser "_qs + q(u"00:10:00"_qs) + u" dann"_qs
            << one(cmp(u"Schaltdauer(Licht_Bad)"_qs, u"groesser"_qs, {}, u"00:10:00"_qs));
        // The line is split at "und" even though "oder" comes first. The left part then keeps only
        // the operand Lampe, because "eingeschaltet oder Tuer geöffnet" does not match a known
        // operator.
        QTest::newRow("und before oder")
            << u"wenn Lampe eingeschaltet oder Tuer  geöffnet  und Temp groesser 20 dann"_qs
            << Condition { cmp(u"Lampe"_qs), u"und"_qs, cmp(u"Temp"_qs, u"groesser"_qs, u"20"_qs) };
        QTest::newRow("oder") << u"wenn Tag ist "_qs + q(u"Montag"_qs)
                + u" oder Lampe ausgeschaltet dann"_qs
                              << Condition { cmp(u"Tag"_qs, u"ist"_qs, u"Montag"_qs), u"oder"_qs,
                                     cmp(u"Lampe"_qs, u"ausgeschaltet"_qs) };
        // Operands that are not offered leave both comparisons empty, but the join word is still
        // kept.
        QTest::newRow("operand not offered stays empty")
            << u"wenn Knopf eingeschaltet und Nacht eingeschaltet dann"_qs
            << Condition { {}, u"und"_qs, {} };
        // An operator that is not in the list leaves op and value empty while keeping the operand.
        QTest::newRow("unknown operator leaves the value out")
            << u"wenn Lampe ist etwa "_qs + q(u"an"_qs) + u" dann"_qs << one(cmp(u"Lampe"_qs));
    }
    void parse()
    {
        QFETCH(QString, line);
        QFETCH(Condition, condition);
        const Condition got = cond::ParseConditionLine(m_p, line);
        QCOMPARE(got.join, condition.join);
        // Both comparisons are checked field by field, so a failure names the field that differs.
        for (const auto &[g, e] : { std::pair { got.first, condition.first },
                 std::pair { got.second, condition.second } }) {
            QCOMPARE(g.operand, e.operand);
            QCOMPARE(g.op, e.op);
            QCOMPARE(g.value, e.value);
            QCOMPARE(g.time, e.time);
            QCOMPARE(g.date, e.date);
        }
    }

    // Taking a line apart and building it again gives the same text for every form.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("line");
        // Each entry is the text between "wenn" and "dann", and its text also names the row. The
        // list covers every form: switch, contact, state, number, component, day, sun time, clock,
        // switching time, date and both join words.
        for (const QString &c :
            { u"Grundlicht eingeschaltet"_qs, u"Tuer  geöffnet "_qs,
                u"Rollo ist ungleich "_qs + q(u"oben"_qs), u"Alarm ist gleich "_qs + q(u"Alarm"_qs),
                u"Alarm ist gleich Lampe"_qs, u"Temp groesser 20,5"_qs,
                u"Heizung.Solltemperatur kleiner Bad_Heizung.Solltemperatur"_qs,
                u"Tag ist "_qs + q(u"Montag"_qs), u"Uhrzeit groesser Sonnenuntergang"_qs,
                u"Uhrzeit <= "_qs + q(u"23:59:55"_qs),
                u"Schaltdauer(Lampe) ist gleich "_qs + q(u"00:00:30"_qs),
                u"Datum >= "_qs + q(u"01.01.2025"_qs),
                u"Lampe eingeschaltet und Uhrzeit kleiner Sonnenaufgang"_qs,
                u"Tuer  geschlossen  oder Licht_Bad ist gleich "_qs + q(u"an"_qs) })
            QTest::newRow(qPrintable(c)) << BuildCondition(c);
    }
    void roundTrip()
    {
        QFETCH(QString, line);
        // Parsing and then building must give the line back unchanged, blanks and quotes included.
        QCOMPARE(cond::BuildConditionLine(m_p, cond::ParseConditionLine(m_p, line)), line);
    }
};

QTEST_GUILESS_MAIN(TestConditionForms)
#include "test_condition_forms.moc"
