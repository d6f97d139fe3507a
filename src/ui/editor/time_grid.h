#pragma once
// The grid of the time tables: rows of text cells, edited one cell at a time. Clicking a cell
// opens the editor its column declares (a list, a time of day, a duration); leaving the editor
// stores its text under the rules of core/time/time_rows.h. The grid knows nothing of the
// project: dialogs fill it with rows, read rows back and react to cellStored.
//
// Usage:
//   TimeGrid grid(prompter, { TimeGrid::choice(u"Tag"_qs, [&](int) { return days; }),
//                             TimeGrid::clock(u"Uhrzeit"_qs, true), ... });
//   grid.setMinimumRows(11);
//   grid.setRows(timerows::SplitRows(list, 3));
//   ...
//   list = timerows::JoinFilledRows(grid.rows(), { 0, 1, 2 });

#include <QStringList>
#include <QTableWidget>

#include <functional>

class Prompter;

class TimeGrid : public QTableWidget
{
    Q_OBJECT

public:
    enum class Kind {
        Choice, ///< a list; its entries come from Column::choices, none means no editor
        Clock, ///< a time of day, seconds in steps of 5
        Duration, ///< a duration
        ReadOnly, ///< shown only
    };
    /// Entries of a list for a row; may depend on the row's other cells.
    using Choices = std::function<QStringList(int row)>;
    /// The entry a list opens on for a cell's text; unset: the cell's text, else the first.
    using Preselect = std::function<QString(const QString &cell)>;

    struct Column
    {
        QString heading;
        Kind kind = Kind::ReadOnly;
        Choices choices;
        Preselect preselect; ///< Choice only
        /// Clock only: "Sonnen&aufgang" / "Sonnen&untergang" in the input's pop-up menu; an
        /// input beginning with "SA" / "SU" stores the sun word.
        bool sunWords = false;
        /// Time field flags (inputrules::ClockFlag); -1 takes the kind's own.
        int flags = -1;
        int width = 0; ///< pixels; 0 leaves the header's default
    };

    static Column choice(const QString &heading, Choices choices, int width = 0);
    static Column clock(const QString &heading, bool sunWords = false, int width = 0);
    static Column duration(const QString &heading, int width = 0);
    static Column readOnly(const QString &heading, int width = 0);

    TimeGrid(Prompter &prompter, QList<Column> columns, QWidget *parent = nullptr);

    /// The grid never shows fewer rows than this.
    void setMinimumRows(int rows);
    int minimumRows() const { return m_minimumRows; }
    /// Whether clicking into the last row adds a row (default on).
    void setGrowsAtEnd(bool grows) { m_growsAtEnd = grows; }

    /// Replaces every row; the grid shows timerows::GridRowCount(rows, minimumRows()) rows,
    /// or just enough for rows and the minimum when it does not grow at the end.
    void setRows(const QList<QStringList> &rows);
    /// Every row of the grid, one cell per column; an open editor is left (stored) first.
    QList<QStringList> rows();

    QString cell(int row, int column) const;
    /// Sets a cell without editing rules and without cellStored.
    void setCell(int row, int column, const QString &text);

    /// "Zeile löschen": empties row and moves the rows below it up; an open editor is
    /// stored first.
    void deleteRow(int row);
    /// "&Alle löschen": after the user confirmed, every row goes; false when not confirmed.
    bool clearAllConfirmed();

    /// Opens the editor of a cell as a click does (none for read-only cells and empty lists).
    void editCell(int row, int column);
    /// Leaves the open editor as the user does: stores its text by the column's rules (a
    /// rejected time shows "Ungültige Uhrzeit" and keeps the cell). Nothing when none is open.
    void leaveEditor();
    /// The open editor (a QComboBox or a TClockInpE), or null.
    QWidget *editor() const { return m_editor; }

Q_SIGNALS:
    /// A cell was stored by leaving its editor (also when the text stayed the same).
    void cellStored(int row, int column, const QString &oldValue);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openEditor(int row, int column);
    void endEditing(bool store);
    void ensureRows(int count);
    QTableWidgetItem *itemAt(int row, int column);

    Prompter &m_prompter;
    QList<Column> m_columns;
    int m_minimumRows = 1;
    bool m_growsAtEnd = true;
    QWidget *m_editor = nullptr;
    int m_editRow = -1;
    int m_editColumn = -1;
    bool m_leaving = false;
};
