#include "ui/editor/time_grid.h"

#include "core/files/input_rules.h"
#include "core/model/prompter.h"
#include "core/time/time_rows.h"
#include "ui/widgets/clock_inp_e_widget.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>

TimeGrid::Column TimeGrid::choice(const QString &heading, Choices choices, int width)
{
    Column c;
    c.heading = heading;
    c.kind = Kind::Choice;
    c.choices = std::move(choices);
    c.width = width;
    return c;
}

TimeGrid::Column TimeGrid::clock(const QString &heading, bool sunWords, int width)
{
    Column c;
    c.heading = heading;
    c.kind = Kind::Clock;
    c.sunWords = sunWords;
    c.width = width;
    return c;
}

TimeGrid::Column TimeGrid::duration(const QString &heading, int width)
{
    Column c;
    c.heading = heading;
    c.kind = Kind::Duration;
    c.width = width;
    return c;
}

TimeGrid::Column TimeGrid::readOnly(const QString &heading, int width)
{
    Column c;
    c.heading = heading;
    c.width = width;
    return c;
}

TimeGrid::TimeGrid(Prompter &prompter, QList<Column> columns, QWidget *parent)
    : QTableWidget(parent)
    , m_prompter(prompter)
    , m_columns(std::move(columns))
{
    setColumnCount(int(m_columns.size()));
    QStringList headings;
    for (const Column &c : m_columns)
        headings.append(c.heading);
    setHorizontalHeaderLabels(headings);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).width > 0)
            setColumnWidth(i, m_columns.at(i).width);
    horizontalHeader()->setStretchLastSection(true);
    // Editors are ours: the rules of leaving one cannot live in a delegate's commit.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setRowCount(m_minimumRows);
    ensureRows(m_minimumRows);

    connect(this, &QTableWidget::currentCellChanged, this,
        [this](int row, int column) { openEditor(row, column); });
    connect(this, &QTableWidget::cellClicked, this,
        [this](int row, int column) { openEditor(row, column); });
}

void TimeGrid::setMinimumRows(int rows)
{
    m_minimumRows = std::max(1, rows);
    if (rowCount() < m_minimumRows) {
        const int old = rowCount();
        setRowCount(m_minimumRows);
        for (int r = old; r < m_minimumRows; ++r)
            for (int c = 0; c < columnCount(); ++c)
                itemAt(r, c);
    }
}

void TimeGrid::setRows(const QList<QStringList> &rows)
{
    endEditing(false);
    const QSignalBlocker block(this);
    clearContents();
    const int n = int(rows.size());
    setRowCount(
        m_growsAtEnd ? timerows::GridRowCount(n, m_minimumRows) : std::max(n, m_minimumRows));
    ensureRows(rowCount());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columnCount() && c < rows.at(r).size(); ++c)
            setCell(r, c, rows.at(r).at(c));
    setCurrentCell(-1, -1);
}

QList<QStringList> TimeGrid::rows()
{
    leaveEditor();
    QList<QStringList> out;
    for (int r = 0; r < rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columnCount(); ++c)
            row.append(cell(r, c));
        out.append(row);
    }
    return out;
}

QString TimeGrid::cell(int row, int column) const
{
    const QTableWidgetItem *it = item(row, column);
    return it ? it->text() : QString();
}

void TimeGrid::setCell(int row, int column, const QString &text)
{
    if (QTableWidgetItem *it = itemAt(row, column))
        it->setText(text);
}

void TimeGrid::deleteRow(int row)
{
    QList<QStringList> all = rows();
    if (row < 0 || row >= all.size())
        return;
    timerows::DeleteGridRow(all, row);
    for (int r = row; r < all.size(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            setCell(r, c, all.at(r).at(c));
}

void TimeGrid::editCell(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (currentRow() != row || currentColumn() != column)
        setCurrentCell(row, column); // opens the editor through currentCellChanged
    else
        openEditor(row, column);
}

void TimeGrid::leaveEditor()
{
    endEditing(true);
}

void TimeGrid::openEditor(int row, int column)
{
    if (m_editor && m_editRow == row && m_editColumn == column)
        return;
    endEditing(true);
    if (row < 0 || column < 0 || row >= rowCount() || column >= m_columns.size())
        return;
    if (m_growsAtEnd && row == rowCount() - 1) {
        insertRow(rowCount());
        ensureRows(rowCount());
    }
    const Column &col = m_columns.at(column);
    const QString text = cell(row, column);
    QWidget *editor = nullptr;
    switch (col.kind) {
    case Kind::ReadOnly:
        return;
    case Kind::Choice: {
        const QStringList entries = col.choices ? col.choices(row) : QStringList();
        if (entries.isEmpty())
            return;
        auto *box = new QComboBox;
        box->addItems(entries);
        const QString wanted = col.preselect ? col.preselect(text) : text;
        box->setCurrentIndex(std::max(0, int(entries.indexOf(wanted))));
        connect(box, &QComboBox::activated, this, &TimeGrid::leaveEditor);
        editor = box;
        break;
    }
    case Kind::Clock:
    case Kind::Duration: {
        auto *time = new TClockInpE;
        time->setEditMask(
            col.sunWords ? QStringLiteral("aa:99:99;1;_") : QStringLiteral("99:99:99;1;_"));
        const int ownFlags = col.kind == Kind::Clock ? inputrules::Sec5 | inputrules::OnlyClock
                                                     : inputrules::TimeVal;
        time->setFlags(col.flags >= 0 ? col.flags : ownFlags);
        time->InpID = column;
        if (col.kind == Kind::Clock && col.sunWords) {
            time->setContextMenuPolicy(Qt::ActionsContextMenu);
            const std::pair<QString, QString> words[]
                = { { QStringLiteral("Sonnen&aufgang"), QStringLiteral("SA") },
                      { QStringLiteral("Sonnen&untergang"), QStringLiteral("SU") } };
            for (const auto &[caption, code] : words) {
                auto *action = new QAction(caption, time);
                action->setObjectName(code);
                connect(action, &QAction::triggered, time,
                    [time, text = code] { time->setText(text); });
                time->addAction(action);
            }
        }
        time->setText(timerows::TimeInputText(text));
        time->setCursorPosition(0);
        editor = time;
        break;
    }
    }
    editor->setObjectName(QStringLiteral("cellEditor"));
    m_editor = editor;
    m_editRow = row;
    m_editColumn = column;
    setCellWidget(row, column, editor);
    editor->installEventFilter(this);
    editor->setFocus(Qt::MouseFocusReason);
}

void TimeGrid::endEditing(bool store)
{
    if (!m_editor || m_leaving)
        return;
    m_leaving = true;
    QWidget *editor = m_editor;
    const int row = m_editRow;
    const int column = m_editColumn;
    const Column &col = m_columns.at(column);
    bool accepted = true;
    QString text;
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        text = box->currentText();
    } else if (auto *time = qobject_cast<TClockInpE *>(editor)) {
        const timerows::TimeLeave leave
            = timerows::LeaveTimeInput(time->timeText(), time->flags(), col.sunWords);
        accepted = leave.accepted;
        text = leave.cell;
    }
    const bool refocus = editor->hasFocus();
    editor->removeEventFilter(this);
    m_editor = nullptr;
    m_editRow = m_editColumn = -1;
    removeCellWidget(row, column);
    if (refocus)
        setFocus(Qt::OtherFocusReason);
    m_leaving = false;
    if (!store)
        return;
    if (!accepted) {
        m_prompter.error(timerows::InvalidTimeMessage());
        return;
    }
    const QString old = cell(row, column);
    setCell(row, column, text);
    Q_EMIT cellStored(row, column, old);
}

bool TimeGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A pop-up (list, sun-word menu) or another window does not leave the cell.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                leaveEditor();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                leaveEditor();
                return true;
            }
            if (key == Qt::Key_Escape) {
                endEditing(false);
                return true;
            }
        }
    }
    return QTableWidget::eventFilter(watched, event);
}

void TimeGrid::ensureRows(int count)
{
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < columnCount(); ++c)
            itemAt(r, c);
}

QTableWidgetItem *TimeGrid::itemAt(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    QTableWidgetItem *it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, it);
    }
    return it;
}

bool TimeGrid::clearAllConfirmed()
{
    const Prompter::Answer answer = m_prompter.question(
        QStringLiteral("Wenn Sie jetzt auf OK klicken werden alle Einträge gelöscht.\nist das "
                       "richtig?"),
        Prompter::Buttons::OkCancel);
    if (answer != Prompter::Answer::Ok)
        return false;
    setRows({});
    return true;
}
