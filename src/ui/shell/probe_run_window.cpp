/*
 * Runs a dry run of the project. The user picks a period, a seed, objects to leave out of the list
 * and timed inputs. start then compiles through the caller's compile function, reads the resulting
 * code file and simulates it on a worker thread. While the worker runs, a local event loop that
 * excludes user input keeps the window painted, setBusy disables the controls, and closeEvent and
 * reject refuse to close. The changes go into m_results, the model the table shows. saveList
 * writes them to a file chosen through m_chooseFile, which the constructor sets to a save dialog.
 */
#include "ui/shell/probe_run_window.h"

#include "core/engine/code_reader.h"
#include "core/engine/simulation.h"
#include "core/model/project.h"
#include "core/model/prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// One format for the period editors, the input editors and the moments named in error messages.
const QString kEditFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

QDateTimeEdit *makeMoment(const QDateTime &at, QWidget *parent)
{
    auto *edit = new QDateTimeEdit(at, parent);
    edit->setDisplayFormat(kEditFormat);
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

ProbeRunWindow::ProbeRunWindow(
    const Project &project, Prompter &prompter, std::function<QString()> compile, QWidget *parent)
    : QDialog(parent)
    , m_project(project)
    , m_prompter(prompter)
    , m_compile(std::move(compile))
    , m_results(this)
{
    setWindowTitle(QStringLiteral("Probelauf"));
    setObjectName(QStringLiteral("ProbeRunWindow"));
    setSizeGripEnabled(true);

    // The default period runs from today's midnight to the next one.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    m_from = makeMoment(today, this);
    m_from->setObjectName(QStringLiteral("VonEdit"));
    m_to = makeMoment(today.addDays(1), this);
    m_to->setObjectName(QStringLiteral("BisEdit"));
    m_seed = new QSpinBox(this);
    m_seed->setObjectName(QStringLiteral("SeedEdit"));
    // Any non-negative int; start passes it on as quint32.
    m_seed->setRange(0, std::numeric_limits<int>::max());
    m_seed->setToolTip(
        QStringLiteral("Derselbe Startwert zieht bei der Anwesenheitssimulation dieselben Zeiten"));

    m_leftOut = new QLineEdit(this);
    m_leftOut->setObjectName(QStringLiteral("AusblendenEdit"));
    m_leftOut->setPlaceholderText(QStringLiteral("Namen durch Komma getrennt"));
    m_leftOut->setToolTip(QStringLiteral(
        "Diese Objekte laufen mit, ihre Änderungen stehen aber nicht in der Liste, etwa die "
        "alle paar Sekunden gestellte Uhr"));

    auto *period = new QFormLayout;
    period->addRow(QStringLiteral("&Von:"), m_from);
    period->addRow(QStringLiteral("&Bis:"), m_to);
    period->addRow(QStringLiteral("Start&wert:"), m_seed);
    period->addRow(QStringLiteral("Objekte &ausblenden:"), m_leftOut);

    m_inputs = new QTableWidget(0, 3, this);
    m_inputs->setObjectName(QStringLiteral("EingabenTable"));
    m_inputs->setHorizontalHeaderLabels(
        { QStringLiteral("Zeit"), QStringLiteral("Objekt"), QStringLiteral("Wert") });
    m_inputs->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_inputs->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_inputs->verticalHeader()->hide();
    m_inputs->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *add = new QPushButton(QStringLiteral("Eingabe &hinzufügen"), this);
    add->setObjectName(QStringLiteral("AddInputBt"));
    connect(add, &QPushButton::clicked, this, [this] {
        // With an empty object list the new row has no object selected, and start refuses it until
        // one is chosen.
        const QString first = m_project.ObjList.count() ? m_project.ObjList.keyAt(0) : QString();
        addInput(m_from->dateTime(), first, QString());
    });
    auto *remove = new QPushButton(QStringLiteral("Eingabe &entfernen"), this);
    remove->setObjectName(QStringLiteral("RemoveInputBt"));
    connect(remove, &QPushButton::clicked, this, &ProbeRunWindow::removeInput);
    auto *inputButtons = new QVBoxLayout;
    inputButtons->addWidget(add);
    inputButtons->addWidget(remove);
    inputButtons->addStretch();
    auto *inputs = new QHBoxLayout;
    inputs->addWidget(m_inputs, 1);
    inputs->addLayout(inputButtons);

    m_start = new QPushButton(QStringLiteral("&Starten"), this);
    m_start->setObjectName(QStringLiteral("StartBt"));
    m_start->setDefault(true);
    connect(m_start, &QPushButton::clicked, this, &ProbeRunWindow::start);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("ResultView"));
    m_view->setModel(&m_results);
    m_view->verticalHeader()->hide();
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setWordWrap(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    // Fixed widths: measuring a hundred thousand rows for their contents would stall.
    m_view->setColumnWidth(SimulationListModel::TimeColumn,
        m_view->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
    m_view->setColumnWidth(SimulationListModel::ObjectColumn, 160);
    m_view->setColumnWidth(SimulationListModel::ValueColumn, 100);
    // Fixed row height, set once, so rows need not be measured.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("SummaryLabel"));
    m_messages = new QPlainTextEdit(this);
    m_messages->setObjectName(QStringLiteral("MessagesText"));
    m_messages->setReadOnly(true);
    // About five text lines high; stays hidden until a run reports messages.
    m_messages->setMaximumHeight(m_messages->fontMetrics().height() * 5);
    m_messages->hide();

    m_save = new QPushButton(QStringLiteral("Speichern &unter..."), this);
    m_save->setObjectName(QStringLiteral("SaveBt"));
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &ProbeRunWindow::saveList);
    m_close = new QPushButton(QStringLiteral("&Schliessen"), this);
    m_close->setObjectName(QStringLiteral("CloseBt"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    auto *top = new QHBoxLayout;
    top->addLayout(period);
    top->addSpacing(12);
    top->addLayout(inputs, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_summary);
    layout->addWidget(m_messages);
    layout->addLayout(buttons);
    resize(860, 560);

    // An empty path means the dialog was cancelled, and saveList then writes nothing.
    m_chooseFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Probelauf speichern unter"),
            QString(), QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)"));
    };
}

void ProbeRunWindow::setPeriod(const QDateTime &from, const QDateTime &to)
{
    m_from->setDateTime(from);
    m_to->setDateTime(to);
}

void ProbeRunWindow::setSeed(int seed)
{
    m_seed->setValue(seed);
}

void ProbeRunWindow::setLeftOut(const QString &names)
{
    m_leftOut->setText(names);
}

void ProbeRunWindow::addInput(const QDateTime &at, const QString &object, const QString &value)
{
    const int row = m_inputs->rowCount();
    m_inputs->insertRow(row);
    QDateTimeEdit *moment = makeMoment(at, m_inputs);
    m_inputs->setCellWidget(row, 0, moment);
    // The header does not measure cell widgets.
    m_inputs->setColumnWidth(0, std::max(m_inputs->columnWidth(0), moment->sizeHint().width()));
    auto *objects = new QComboBox(m_inputs);
    // All object names come first, then the derived ".Temperatur" entries.
    for (qsizetype i = 0; i < m_project.ObjList.count(); ++i)
        objects->addItem(m_project.ObjList.keyAt(i));
    // A room thermostat's reading, which its heating and cooling actuators follow.
    for (qsizetype i = 0; i < m_project.ObjList.count(); ++i) {
        const TPSObj &o = *m_project.ObjList.at(i);
        // The leading ';' lets the first entry of SysVars match ";Temperatur&" like any later one.
        // The test ignores case and applies only to DevCode 10010 or 10020.
        const bool reading = (o.DevCode == 10010 || o.DevCode == 10020)
            && (QLatin1Char(';') + o.SysVars)
                   .contains(QLatin1String(";Temperatur&"), Qt::CaseInsensitive);
        if (reading)
            objects->addItem(m_project.ObjList.keyAt(i) + QStringLiteral(".Temperatur"));
    }
    // MatchFixedString compares without case. A name not in the list is added as its own entry, so
    // the row keeps the caller's object.
    int found = objects->findText(object, Qt::MatchFixedString);
    if (found < 0 && !object.isEmpty()) {
        objects->addItem(object);
        found = objects->count() - 1;
    }
    // -1 when object is empty and was not found, which leaves the combo with no current text.
    objects->setCurrentIndex(found);
    m_inputs->setCellWidget(row, 1, objects);
    m_inputs->setItem(row, 2, new QTableWidgetItem(value));
    // Puts the cursor on the value cell so the value can be typed next.
    m_inputs->setCurrentCell(row, 2);
}

void ProbeRunWindow::removeInput()
{
    const int row = m_inputs->currentRow();
    if (row >= 0)
        m_inputs->removeRow(row);
}

void ProbeRunWindow::setBusy(bool busy)
{
    m_running = busy;
    // m_close is in the list, so the window cannot be closed by button while busy.
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_from, m_to, m_inputs, m_seed, m_leftOut, m_start, m_save, m_close })
        w->setEnabled(!busy);
    if (!busy)
        m_save->setEnabled(m_results.rowCount() > 0);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool ProbeRunWindow::start()
{
    // Guards against a second start while one runs, for example from a click the nested event loop
    // delivers.
    if (m_running)
        return false;
    const QDateTime from = m_from->dateTime();
    const QDateTime to = m_to->dateTime();
    // Inputs must lie in the period, both ends included.
    if (to <= from) {
        m_prompter.error(QStringLiteral("Das Ende des Zeitraums muss nach seinem Anfang liegen."));
        return false;
    }
    QList<engine::SimulatedInput> inputs;
    for (int row = 0; row < m_inputs->rowCount(); ++row) {
        // Each row addInput made carries a date editor in column 0 and a combo box in column 1.
        const auto *at = qobject_cast<QDateTimeEdit *>(m_inputs->cellWidget(row, 0));
        const auto *object = qobject_cast<QComboBox *>(m_inputs->cellWidget(row, 1));
        const QTableWidgetItem *value = m_inputs->item(row, 2);
        const QString moment = at->dateTime().toString(kEditFormat);
        if (at->dateTime() < from || at->dateTime() > to) {
            m_prompter.error(
                QStringLiteral("Die Eingabe um %1 liegt außerhalb des Zeitraums.").arg(moment));
            return false;
        }
        if (object->currentText().isEmpty()) {
            m_prompter.error(QStringLiteral("Die Eingabe um %1 nennt kein Objekt.").arg(moment));
            return false;
        }
        // A row without a value item gets an empty value.
        inputs.append({ at->dateTime(), object->currentText(), value ? value->text() : QString() });
    }

    QStringList leftOut;
    // "Uhr, ,Licht" gives Uhr and Licht: names are trimmed, and empty or blank pieces are dropped.
    for (const QString &name : m_leftOut->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            leftOut << name.trimmed();

    // Old results are cleared before compiling, so a failed run leaves an empty list and Save
    // disabled.
    m_results.setLines({});
    m_messages->clear();
    m_messages->hide();
    m_summary->clear();
    m_save->setEnabled(false);

    // An empty path means no code was produced; here only the summary line reports it.
    const QString codeFile = m_compile();
    if (codeFile.isEmpty()) {
        m_summary->setText(QStringLiteral("Der Ausführungscode konnte nicht erstellt werden."));
        return false;
    }
    QString error;
    std::optional<engine::ExecutionProgram> program
        = engine::ReadExecutionCodeFile(codeFile, error);
    if (!program) {
        m_prompter.error(error);
        return false;
    }

    // The worker owns its copy of the code; the window only waits for it to finish.
    auto result = std::make_shared<engine::SimulationResult>();
    const quint32 seed = quint32(m_seed->value());
    // Everything the thread needs is captured by value or moved in, so it reads no widget.
    QThread *worker = QThread::create(
        [result, code = std::move(*program), from, to, inputs = std::move(inputs), seed, leftOut] {
            *result = engine::Simulate(code, from, to, inputs, seed, leftOut);
        });
    QEventLoop wait;
    // Connected before start, so a quick finish cannot be missed.
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    setBusy(true);
    worker->start();
    // Keeps painting and timers going while clicks and keys are held back from every window.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // wait() blocks until the thread has really ended, which deleting a QThread requires.
    worker->wait();
    delete worker;
    setBusy(false);

    // A simulation error discards its changes, and the list stays empty.
    if (!result->error.isEmpty()) {
        m_prompter.error(result->error);
        return false;
    }
    m_results.setLines(std::move(result->changes));
    m_save->setEnabled(m_results.rowCount() > 0);
    // Singular for exactly one row: 1 Zustandsänderung, but 3 Zustandsänderungen.
    m_summary->setText(m_results.rowCount() == 1
            ? QStringLiteral("1 Zustandsänderung")
            : QStringLiteral("%1 Zustandsänderungen").arg(m_results.rowCount()));
    if (!result->messages.isEmpty()) {
        m_messages->setPlainText(result->messages.join(QLatin1Char('\n')));
        m_messages->show();
    }
    return true;
}

bool ProbeRunWindow::saveList()
{
    const QString path = m_chooseFile();
    // An empty path means the choice was cancelled.
    if (path.isEmpty())
        return false;
    QString error;
    if (!SaveSimulationList(path, m_results.lines(), error)) {
        m_prompter.error(
            QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2").arg(path, error));
        return false;
    }
    return true;
}

void ProbeRunWindow::closeEvent(QCloseEvent *event)
{
    // The worker still runs on this window's inputs.
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ProbeRunWindow::reject()
{
    // Escape goes through reject rather than closeEvent, so it is blocked here too during a run.
    if (!m_running)
        QDialog::reject();
}
