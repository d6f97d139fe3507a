/*
 * Cuts dry-run lines into time, object, value and reason, serves them as a four-column table, and
 * saves them as UTF-8 text. The model stores only the raw lines. data() splits a line each time a
 * display cell is asked for, and the tooltip shows the line whole.
 */
#include "core/workflow/simulation_list.h"

#include "core/files/safe_file.h"

SimulationLineParts SplitSimulationLine(const QString &line)
{
    SimulationLineParts parts;
    const qsizetype eq = line.indexOf(QLatin1String(" = "), 20);
    // The time must fill the first 19 characters with a space after it, and the object starts at
    // 20 and ends at the first " = " found from there.
    if (line.size() < 21 || line.at(19) != QLatin1Char(' ') || eq < 0) {
        parts.value = line;
        return parts;
    }
    parts.time = line.left(19);
    parts.object = line.mid(20, eq - 20);
    QString rest = line.mid(eq + 3);
    if (rest.endsWith(QLatin1Char(')'))) {
        int depth = 0;
        // Scans backward, counting ")", to the "(" that balances the last one. For rest "on (timer
        // (2))" the match is at index 3, so reason becomes "timer (2)" and value becomes "on".
        for (qsizetype i = rest.size() - 1; i >= 0; --i) {
            if (rest.at(i) == QLatin1Char(')'))
                ++depth;
            else if (rest.at(i) == QLatin1Char('(') && --depth == 0) {
                // A bracket not preceded by a space stays in the value, so "f(x)" is kept whole.
                if (i > 0 && rest.at(i - 1) == QLatin1Char(' ')) {
                    parts.reason = rest.mid(i + 1, rest.size() - i - 2);
                    rest.truncate(i - 1);
                }
                break;
            }
        }
    }
    parts.value = rest;
    return parts;
}

bool SaveSimulationList(const QString &path, const QStringList &lines, QString &error)
{
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + '\n';
    SafeFileWriter writer(path);
    if (!writer.open() || !writer.write(text) || !writer.commit()) {
        error = writer.errorString();
        return false;
    }
    return true;
}

void SimulationListModel::setLines(QStringList lines)
{
    // Every row is replaced at once, so the views get a reset instead of row signals.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int SimulationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int SimulationListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SimulationListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the list and roles other than display and tooltip give an empty variant.
    if (!index.isValid() || index.row() >= m_lines.size()
        || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (role == Qt::ToolTipRole)
        return m_lines.at(index.row());
    const SimulationLineParts parts = SplitSimulationLine(m_lines.at(index.row()));
    switch (index.column()) {
    case TimeColumn:
        return parts.time;
    case ObjectColumn:
        return parts.object;
    case ValueColumn:
        return parts.value;
    case ReasonColumn:
        return parts.reason;
    default:
        return {};
    }
}

QVariant SimulationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TimeColumn:
        return QStringLiteral("Zeit");
    case ObjectColumn:
        return QStringLiteral("Objekt");
    case ValueColumn:
        return QStringLiteral("Wert");
    case ReasonColumn:
        return QStringLiteral("Grund");
    default:
        return {};
    }
}
