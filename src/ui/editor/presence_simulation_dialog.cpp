#include "ui/editor/presence_simulation_dialog.h"

#include "core/model/project.h"
#include "core/model/project_commands.h"
#include "core/model/project_document.h"
#include "core/model/prompter.h"
#include "core/model/recorded_edit.h"
#include "core/model/time_commands.h"
#include "core/time/time_rows.h"
#include "ui/editor/time_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

const QString kCommandText = QStringLiteral("Anwesenheitssimulation ändern");

// The rows and, when rows remain, the switch object that turns the simulation on, as one
// step: undoing it takes a switch it created away again.
bool storePresence(ProjectDocument &doc, const QStringList &rows)
{
    RecordedEdit edit(doc);
    Project &p = edit.project();
    p.AnwSimList = rows;
    if (!rows.isEmpty())
        p.EnsurePresenceSwitch();
    return edit.commit(kCommandText);
}

} // namespace

PresenceSimulationDialog::PresenceSimulationDialog(
    ProjectDocument &doc, Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_doc(doc)
    , m_prompter(prompter)
{
    setWindowTitle(QStringLiteral("Anwesenheitssimulation"));
    const Project &p = doc.project();
    m_devices = timerows::PresenceDevices(p);
    const QStringList days = p.DayNameList;

    auto *layout = new QVBoxLayout(this);
    auto *explanation = new QLabel(QStringLiteral(
        "In dieser Tabelle können Sie angeben, in welchem Zeitraum ein Gerät eingeschaltet "
        "werden soll. Das Gerät wird dann innerhalb des Zeitraums zu einer von einem "
        "Zufallsgenerator ermittelten Zeit eingeschaltet. Die Einschaltdauer wird ebenfalls "
        "durch einen Zufallsgenerator innerhalb der angegebenen Grenzen ermittelt."));
    explanation->setObjectName(QStringLiteral("Explanation"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    using timerows::PresenceColumn;
    m_grid = new TimeGrid(prompter,
        { TimeGrid::choice(
              QStringLiteral("Tag"), [days](int) { return days; }, 120),
            TimeGrid::clock(QStringLiteral("zwischen"), false, 80),
            TimeGrid::clock(QStringLiteral("und"), false, 80),
            TimeGrid::choice(
                QStringLiteral("Gerät"), [this](int) { return m_devices; }, 200),
            TimeGrid::choice(
                QStringLiteral("Aktion"),
                [this](int row) {
                    return timerows::PresenceActions(
                        m_doc.project(), m_grid->cell(row, timerows::PDevice));
                },
                110),
            TimeGrid::duration(QStringLiteral("für"), 80),
            TimeGrid::duration(QStringLiteral("bis"), 80) },
        this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_grid->setMinimumRows(15);
    m_grid->setRows(timerows::SplitRows(p.AnwSimList, timerows::PColumns));
    connect(m_grid, &TimeGrid::cellStored, this, &PresenceSimulationDialog::deviceStored);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    m_deleteRow = new QPushButton(QStringLiteral("Zeile &löschen"), this);
    m_deleteRow->setObjectName(QStringLiteral("DeleteRowBtn"));
    m_deleteRow->setEnabled(m_grid->rowCount() >= 3);
    connect(m_deleteRow, &QPushButton::clicked, this,
        [this] { m_grid->deleteRow(m_grid->currentRow()); });
    connect(m_grid->model(), &QAbstractItemModel::rowsInserted, this,
        [this] { m_deleteRow->setEnabled(m_grid->rowCount() >= 3); });
    auto *close = new QPushButton(QStringLiteral("&Schließen"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setAutoDefault(false);
    m_deleteRow->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_deleteRow);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(820, 520);
}

QStringList PresenceSimulationDialog::rowsToStore()
{
    return timerows::PresenceRowsToStore(m_grid->rows());
}

void PresenceSimulationDialog::accept()
{
    storePresence(m_doc, rowsToStore());
    QDialog::accept();
}

void PresenceSimulationDialog::reject()
{
    const QStringList rows = rowsToStore();
    if (rows == m_doc.project().AnwSimList) {
        QDialog::reject();
        return;
    }
    switch (m_prompter.question(
        QStringLiteral("Änderungen übernehmen?"), Prompter::Buttons::YesNoCancel)) {
    case Prompter::Answer::Yes:
        accept();
        break;
    case Prompter::Answer::No:
        QDialog::reject();
        break;
    default:
        break;
    }
}

void PresenceSimulationDialog::deviceStored(int row, int column, const QString &oldValue)
{
    if (column != timerows::PDevice)
        return;
    QStringList cells;
    for (int c = 0; c < timerows::PColumns; ++c)
        cells.append(m_grid->cell(row, c));
    const QStringList changed = timerows::PresenceDeviceChanged(m_doc.project(), cells, oldValue);
    for (int c = 0; c < timerows::PColumns; ++c)
        m_grid->setCell(row, c, changed.at(c));
}

bool EditPresenceSimulation(ProjectDocument &doc, Prompter &prompter, QWidget *parent)
{
    const int before = doc.undoStack().index();
    PresenceSimulationDialog dlg(doc, prompter, parent);
    dlg.exec();
    return doc.undoStack().index() != before;
}
