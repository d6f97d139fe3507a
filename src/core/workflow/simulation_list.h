#pragma once
// The printed list of a dry run as a table (time, object, value, reason) and as the text file
// the command-line tool prints. The lines stay as they came; columns are cut on demand, so a
// week of a large house costs one string list, not a row of cells per change.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

/// One line "YYYY-MM-DD HH:MM:SS OBJEKT = WERT (Grund)" cut into its four parts.
struct SimulationLineParts
{
    QString time;
    QString object;
    QString value;
    QString reason;
};

/// Cuts a line; the reason is the last bracketed group, so brackets inside it are kept. A line
/// of another shape lands whole in value.
SimulationLineParts SplitSimulationLine(const QString &line);

/// Writes the lines as UTF-8, one per line, through a safe write. False with error set.
bool SaveSimulationList(const QString &path, const QStringList &lines, QString &error);

class SimulationListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { TimeColumn, ObjectColumn, ValueColumn, ReasonColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setLines(QStringList lines);
    const QStringList &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_lines;
};
