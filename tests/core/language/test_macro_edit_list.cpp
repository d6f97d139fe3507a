/*
 * Exercises MacroEditList, the line list behind the macro editor, together with the free functions
 * that split a stored program into shown and held-aside lines and that build, mark, commit and
 * remove range sections. Each case builds a list from plain strings, picks a current line and a
 * selection, runs one edit and then checks the lines, the current index and the selection. Cases
 * that need block indentation go through listOf, which reindents before selecting, so block
 * contents carry the two-blank indent the editor itself produces. The range-section cases chain
 * several calls on one string list, so each step starts from the state the previous one left.
 */
#include "core/language/macro_edit_list.h"
#include "core/language/statement_language.h"
#include "house_project.h"

#include <QtTest>

#include <algorithm>

namespace {

// The closing line of a condition block and a condition that opens one; the cases use them as the
// two ends of a block.
const QString kEnd = QStringLiteral("wenn-Block-Ende");
const QString kCond = QStringLiteral("wenn Tag ist \"Montag\" dann");

// The first selected index becomes current. setSelection runs after setCurrent, so the case sees
// exactly the given selection and not any partner line that setCurrent might add. An empty
// selection leaves current as the constructor set it.
MacroEditList listOf(const QStringList &lines, const QList<int> &selection)
{
    MacroEditList l(lines);
    l.reindent();
    if (!selection.isEmpty()) {
        l.setCurrent(selection.first());
        l.setSelection(selection);
    }
    return l;
}

} // namespace

class TestMacroEditList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Worked row: {"A","B","C"} with current 1 puts X below B at index 2 and shifts C to 3. An
    // empty current line is overwritten instead of getting a new line after it, and current -1 on
    // an empty list gives the single line X at 0.
    void insertionRule_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("newCurrent");
        QTest::newRow("empty list") << QStringList() << -1 << QStringList { "X" } << 0;
        QTest::newRow("empty current line replaced")
            << QStringList { "A", "", "C" } << 1 << QStringList { "A", "X", "C" } << 1;
        QTest::newRow("middle line: below it")
            << QStringList { "A", "B", "C" } << 1 << QStringList { "A", "B", "X", "C" } << 2;
        QTest::newRow("last line: appended")
            << QStringList { "A", "B" } << 1 << QStringList { "A", "B", "X" } << 2;
        // The list is not reindented here, so the "  X" indent comes from insertStatement itself,
        // which copies the indent of the block the new line lands in.
        QTest::newRow("inside a block: indented") << QStringList { kCond, "  A", kEnd } << 1
                                                  << QStringList { kCond, "  A", "  X", kEnd } << 2;
    }
    // Whatever the row, the selection afterwards holds only the new current line.
    void insertionRule()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, current);
        QFETCH(QStringList, expected);
        QFETCH(int, newCurrent);
        MacroEditList l(lines);
        l.setCurrent(current);
        l.insertStatement(QStringLiteral("X"));
        QCOMPARE(l.lines(), expected);
        QCOMPARE(l.current(), newCurrent);
        QCOMPARE(l.selection(), QList<int> { newCurrent });
    }

    // Even an empty list may be wrapped: the result is the condition line and its end, and both
    // are selected.
    void wrapInCondition()
    {
        MacroEditList empty;
        QVERIFY(empty.canWrapInCondition());
        empty.wrapInCondition(kCond);
        QCOMPARE(empty.lines(), (QStringList { kCond, kEnd }));
        QCOMPARE(empty.selection(), (QList<int> { 0, 1 }));

        // With B and C selected, the condition goes before B and the end after C, and both wrapped
        // lines gain two blanks. Current ends on the last wrapped line, index 3.
        MacroEditList l = listOf({ "A", "B", "C" }, { 1, 2 });
        QVERIFY(l.canWrapInCondition());
        l.wrapInCondition(kCond);
        QCOMPARE(l.lines(), (QStringList { "A", kCond, "  B", "  C", kEnd }));
        QCOMPARE(l.current(), 3);
        QCOMPARE(l.selection(), QList<int> { 3 }); // C is no block line: no partner

        // When the wrapped line is the last one, the block end is appended after it.
        MacroEditList last = listOf({ "A", "B" }, { 1 });
        last.wrapInCondition(kCond);
        QCOMPARE(last.lines(), (QStringList { "A", kCond, "  B", kEnd }));
    }

    // Each pass finds A again through a regex that allows any leading blanks, because every wrap
    // indents it two more. After kMaxDepth passes, A sits at index 3 under three conditions.
    void nestingStopsAtThreeLevels()
    {
        MacroEditList l({ "A" });
        for (int level = 1; level <= MacroEditList::kMaxDepth; ++level) {
            // Select the innermost statement and wrap it once more.
            const int a = int(l.lines().indexOf(QRegularExpression(QStringLiteral("^ *A$"))));
            l.setCurrent(a);
            QVERIFY2(l.canWrapInCondition(), qPrintable(QString::number(level)));
            l.wrapInCondition(
                QStringLiteral("wenn Uhrzeit groesser \"0%1:00:00\" dann").arg(level));
        }
        QCOMPARE(l.lines(),
            (QStringList { "wenn Uhrzeit groesser \"01:00:00\" dann",
                "  wenn Uhrzeit groesser \"02:00:00\" dann",
                "    wenn Uhrzeit groesser \"03:00:00\" dann", "      A", "    " + kEnd,
                "  " + kEnd, kEnd }));
        // One level more is refused, on the line itself and on the block around it.
        for (int index : { 3, 2 }) {
            // Index 3 is A at the deepest level and index 2 is the innermost condition; wrapping
            // either would make a fourth level.
            l.setCurrent(index);
            QVERIFY2(!l.canWrapInCondition(), qPrintable(QString::number(index)));
        }
        // Even with all seven lines selected the wrap is refused, and the lines stay exactly as
        // before.
        const QStringList before = l.lines();
        l.setCurrent(0);
        l.setSelection({ 0, 1, 2, 3, 4, 5, 6 });
        QVERIFY(!l.canWrapInCondition());
        QCOMPARE(l.lines(), before);
    }

    // Selecting only the condition line is Unbalanced, because its end would be left behind.
    // Selecting the condition together with its end gives Several.
    void deleteKeepsBlocksWhole()
    {
        MacroEditList l = listOf({ "A", kCond, "B", "C", kEnd, "D" }, { 1 });
        QCOMPARE(l.checkDelete(), MacroEditList::DeleteCheck::Unbalanced);
        l.setSelection({ 1, 4 });
        QCOMPARE(l.checkDelete(), MacroEditList::DeleteCheck::Several);
        l.deleteSelected();
        // B and C lose their indent, so deletion reindents the remaining lines.
        QCOMPARE(l.lines(), (QStringList { "A", "B", "C", "D" }));
        QCOMPARE(l.current(), 3); // the line after the last deleted one
        l.setCurrent(2);
        QCOMPARE(l.checkDelete(), MacroEditList::DeleteCheck::One);
        l.deleteSelected();
        QCOMPARE(l.lines(), (QStringList { "A", "B", "D" }));
        // Deleting C at index 2 moves D into index 2, so current stays at 2.
        QCOMPARE(l.current(), 2);
        l.setCurrent(2);
        l.deleteSelected();
        QCOMPARE(l.current(), 1); // nothing follows: the last line
    }

    void moveRules()
    {
        // The block end moves down over a statement and pulls it into the block.
        MacroEditList l = listOf(
            { kCond, "A", kEnd, "B", "wenn Uhrzeit kleiner Sonnenaufgang dann", "C", kEnd }, { 2 });
        // The block end at index 2 swaps with B, and B is reindented as part of the block.
        QCOMPARE(l.moveDown(), MacroEditList::MoveResult::Moved);
        QCOMPARE(l.lines().mid(0, 4), (QStringList { kCond, "  A", "  B", kEnd }));
        QCOMPARE(l.current(), 3);
        // ... but never over the next condition line.
        QCOMPARE(l.moveDown(), MacroEditList::MoveResult::BlockCollision);
        QCOMPARE(l.lines().at(3), kEnd);

        // A whole block moves up past a statement, and stops at another block's end.
        MacroEditList b = listOf(
            { kCond, "A", kEnd, "B", "wenn Uhrzeit kleiner Sonnenaufgang dann", "C", kEnd },
            { 4, 5, 6 });
        // The selected block 4..6 moves up past B as a whole, B lands after it, and the selection
        // follows to 3..5.
        QCOMPARE(b.moveUp(), MacroEditList::MoveResult::Moved);
        QCOMPARE(b.lines(),
            (QStringList {
                kCond, "  A", kEnd, "wenn Uhrzeit kleiner Sonnenaufgang dann", "  C", kEnd, "B" }));
        QCOMPARE(b.selection(), (QList<int> { 3, 4, 5 }));
        // The line above is the first block's end, so the block stays where it is.
        QCOMPARE(b.moveUp(), MacroEditList::MoveResult::BlockCollision);
        QCOMPARE(b.lines().at(2), kEnd);

        // Nothing to move at the edges.
        MacroEditList edge = listOf({ "A", "B" }, { 0 });
        QCOMPARE(edge.moveUp(), MacroEditList::MoveResult::NotMoved);
        edge.setCurrent(1);
        QCOMPARE(edge.moveDown(), MacroEditList::MoveResult::NotMoved);
        QCOMPARE(edge.moveUp(), MacroEditList::MoveResult::Moved);
        QCOMPARE(edge.lines(), (QStringList { "B", "A" }));
    }

    // The ends are paired innermost first: the inner condition at 2 takes the first end at 4, and
    // the outer one at 0 takes the last end at 5. A plain statement has no partner, so it gives
    // -1.
    void blockPartner()
    {
        const QStringList lines { kCond, "A", "wenn Uhrzeit kleiner Sonnenaufgang dann", "B", kEnd,
            kEnd };
        MacroEditList l(lines);
        l.reindent();
        QCOMPARE(l.blockPartner(0), 5);
        QCOMPARE(l.blockPartner(5), 0);
        QCOMPARE(l.blockPartner(2), 4);
        QCOMPARE(l.blockPartner(1), -1);
        QCOMPARE(l.selection(), (QList<int> { 0, 5 })); // opening selects the partner
    }

    // SplitWholeProgram puts the text of the menu lines into shown and keeps the manual and
    // generated lines in heldAside, unchanged and in their order.
    void wholeProgramSplitAndJoin()
    {
        const QStringList stored { house::menu("A"), house::manual("x:=1"), house::menu(kCond),
            house::menu("  B"), house::menu(kEnd), house::generated("ENDEWENN") };
        const WholeProgramLines split = SplitWholeProgram(stored);
        QCOMPARE(split.shown, (QStringList { "A", kCond, "  B", kEnd }));
        QCOMPARE(
            split.heldAside, (QStringList { house::manual("x:=1"), house::generated("ENDEWENN") }));
        // The empty and blank-only lines appended to shown are dropped. The rest are stored again
        // as menu lines, followed by the held-aside lines.
        QCOMPARE(JoinWholeProgram(split.shown + QStringList { "", "  " }, split.heldAside),
            (QStringList { house::menu("A"), house::menu(kCond), house::menu("  B"),
                house::menu(kEnd), house::manual("x:=1"), house::generated("ENDEWENN") }));
        QVERIFY(!HasRangeSections(stored));
        QVERIFY(HasRangeSections(BuildRangeSection("Temp", "1", "2", { "A" })));
    }

    void rangeSections()
    {
        const QStringList before = QStringList { house::manual("vorher") }
            + BuildRangeSection("Temp", "20", "25.5", { "Lampe einschalten" })
            + BuildRangeSection("Temp", "30", "40", { "Lampe ausschalten" })
            + QStringList { house::manual("nachher") };

        // Cancel: the list is as before.
        QStringList s = before;
        // The bound "25,5" with a decimal comma finds the section built with "25.5". Marking puts
        // kHeld first on every line of that one-statement section, five lines in all, and leaves
        // the other section unmarked.
        QCOMPARE(MarkRangeSection(s, "20", "25,5"), QStringList { "Lampe einschalten" });
        QCOMPARE(std::count_if(
                     s.cbegin(), s.cend(), [](const QString &l) { return l.at(0) == stmt::kHeld; }),
            5);
        // Unmarking brings back exactly the lines that existed before the mark.
        UnmarkRangeSection(s);
        QCOMPARE(s, before);

        // OK with new bounds and statements: the section moves to the end.
        MarkRangeSection(s, "20", "25,5");
        QString low = QStringLiteral("21");
        QString high = QStringLiteral("26.5");
        // low and high are written back in comma form with one decimal: "21" becomes "21,0" and
        // "26.5" becomes "26,5". The empty statement is dropped, so the new section has 4 + 2 = 6
        // lines.
        CommitRangeSection(s, "Temp", low, high, { "Lampe einschalten", "", "warte 10 Sekunden" });
        QCOMPARE(low, QStringLiteral("21,0"));
        QCOMPARE(high, QStringLiteral("26,5"));
        // The committed section is moved to the end of the list. BuildRangeSection given "21"
        // yields the same lines, so it formats bounds the same way.
        QCOMPARE(s.last(6),
            BuildRangeSection("Temp", "21", "26,5", { "Lampe einschalten", "warte 10 Sekunden" }));
        QCOMPARE(s.first(), house::manual("vorher"));
        QVERIFY(s.contains(house::manual("nachher")));
        QCOMPARE(FindRangeSection(s, "30", "40").statements, QStringList { "Lampe ausschalten" });

        // No statements left: the section is gone.
        MarkRangeSection(s, "30", "40");
        low = "30";
        high = "40";
        // Committing with no statements removes the section, so FindRangeSection then reports
        // first -1.
        CommitRangeSection(s, "Temp", low, high, {});
        QCOMPARE(FindRangeSection(s, "30", "40").first, -1);
        RemoveRangeSection(s, "21", "26,5");
        QCOMPARE(s, (QStringList { house::manual("vorher"), house::manual("nachher") }));

        // A section whose end marker was lost keeps the manual lines after it out of reach.
        QStringList damaged = BuildRangeSection("Temp", "1", "2", { "A" });
        // Removing a section whose last line was dropped still removes what is left of it, and the
        // manual line that followed stays.
        damaged.removeLast();
        damaged << house::manual("bleibt");
        RemoveRangeSection(damaged, "1", "2");
        QCOMPARE(damaged, QStringList { house::manual("bleibt") });
    }
};

QTEST_GUILESS_MAIN(TestMacroEditList)
#include "test_macro_edit_list.moc"
