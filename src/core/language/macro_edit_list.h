#pragma once
// The macro editor's rules without the window: the shown list of menu lines with its current
// line and selection, and how statements are inserted, condition blocks wrapped, lines deleted
// and moved so that blocks stay whole; and how an object's statement list is split into the
// shown lines and put back together, for the whole program or for one range section.

#include <QList>
#include <QString>
#include <QStringList>

class MacroEditList
{
public:
    /// The deepest nesting of condition blocks the editor creates.
    static constexpr int kMaxDepth = 3;

    MacroEditList() = default;
    /// Takes lines as shown; the first line becomes current and selected.
    explicit MacroEditList(const QStringList &lines);

    const QStringList &lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    /// The current line, -1 when there is none.
    int current() const { return m_current; }
    /// Selected line indices, ascending.
    const QList<int> &selection() const { return m_selection; }
    bool isSelected(int index) const { return m_selection.contains(index); }

    /// Makes index current; the selection becomes that line alone when single is set,
    /// otherwise index is added to it.
    void setCurrent(int index, bool single = true);
    /// Replaces the selection (out-of-range indices are dropped); current stays.
    void setSelection(const QList<int> &indices);

    /// A statement a dialog returned: replaces an empty current line, goes below a current
    /// line that is not the last, or is appended. It becomes current and the only selected
    /// line. Empty texts are ignored.
    void insertStatement(const QString &text);
    /// An empty line at the current position (at the top when none is current), current and
    /// selected; returns its index.
    int insertEmptyLine();
    /// Replaces one line's text (the line editor, a changed statement) and re-indents; an
    /// all-blank text removes the line instead.
    void replaceLine(int index, const QString &text);

    /// Whether a new condition block around the selection stays within kMaxDepth. Makes the
    /// last line current when none is.
    bool canWrapInCondition();
    /// Wraps the selected lines (line 0 when none is selected) in conditionLine and
    /// "wenn-Block-Ende"; the last body line becomes current, its partner is selected.
    void wrapInCondition(const QString &conditionLine);

    enum class DeleteCheck { Nothing, Unbalanced, One, Several };
    /// Whether the selection may be deleted: block starts and ends must come in equal
    /// numbers; Several asks for a confirmation first.
    DeleteCheck checkDelete() const;
    /// Deletes the selected lines; the line after them becomes current (the last when none
    /// follows).
    void deleteSelected();

    enum class MoveResult { NotMoved, Moved, BlockCollision };
    /// Moves the selected range one line up or down, line by line. A block line never passes
    /// another block line: the move stops there with BlockCollision, exchanges already made
    /// stay. Moved when at least one exchange was made.
    MoveResult moveUp();
    MoveResult moveDown();

    /// When exactly one line is selected and the current line opens or closes a block, also
    /// selects the line at the block's other end.
    void selectBlockPartner();
    /// Index of the line at the other end of the block that line index opens or closes; -1
    /// for other lines or an unclosed block.
    int blockPartner(int index) const;

    void reindent();

private:
    MoveResult move(int step);
    void selectOnly(int index);

    QStringList m_lines;
    int m_current = -1;
    QList<int> m_selection;
};

/// True when the text (leading blanks ignored) opens a condition block: "wenn" and a blank.
bool IsBlockStart(const QString &text);
/// True when the text (leading blanks ignored) begins with "wenn-Block-Ende".
bool IsBlockEnd(const QString &text);

/// The shown list and the held-aside lines of a whole-program opening.
struct WholeProgramLines
{
    QStringList shown; // menu texts, without "-" and U+001C
    QStringList heldAside; // every other stored line, whole, in order
};

/// True when the statement list holds range sections: such a program is not opened whole.
bool HasRangeSections(const QStringList &statements);
/// Splits an object's statement list for the editor.
WholeProgramLines SplitWholeProgram(const QStringList &statements);
/// The statement list the editor writes back: the non-empty shown lines as menu lines, then
/// the held-aside lines.
QStringList JoinWholeProgram(const QStringList &shown, const QStringList &heldAside);

/// Opening a range: marks the section of the bounds in statements (U+0018 in front of each
/// of its lines) and returns its statement texts; empty when there is no such section.
QStringList MarkRangeSection(QStringList &statements, const QString &low, const QString &high);
/// Closing without OK: the marked lines become live again.
void UnmarkRangeSection(QStringList &statements);
/// OK in range mode: removes the marked lines and, when shown holds statements, appends the
/// section of name with the bounds (normalised; returned through low and high).
void CommitRangeSection(QStringList &statements, const QString &name, QString &low, QString &high,
    const QStringList &shown);
/// Removes the section of the bounds without showing anything.
void RemoveRangeSection(QStringList &statements, const QString &low, const QString &high);

class Project;

/// The objects the macro editor offers to switch or set: neither macros nor views, not of
/// hardware type 2, used, and not internal with bit value 2; sorted by name.
QStringList MacroEditorObjectNames(const Project &project);
