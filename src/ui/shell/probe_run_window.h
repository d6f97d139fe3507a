#pragma once
// The dry-run window: the current project compiled as the compile command does it, then run
// on a virtual clock over a chosen period with inputs at their moments; every state change is
// listed with its reason and can be saved as the text the command-line tool prints.
// The run itself happens on a worker thread with its own copy of the code, so the window
// keeps painting during a long period; the window holds its controls back meanwhile.

#include "core/workflow/simulation_list.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class Project;
class Prompter;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;

class ProbeRunWindow : public QDialog
{
    Q_OBJECT
public:
    /// compile builds the code of the current project and returns the code file, or an empty
    /// text after it showed why it failed.
    ProbeRunWindow(const Project &project, Prompter &prompter, std::function<QString()> compile,
        QWidget *parent = nullptr);

    /// Where "Speichern unter..." asks for a file name; empty means cancelled.
    void setSaveFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

    void setPeriod(const QDateTime &from, const QDateTime &to);
    /// Appends an input row; an object the project lacks is offered as typed.
    void addInput(const QDateTime &at, const QString &object, const QString &value);
    void setSeed(int seed);
    /// Objects the list leaves out, by name, separated by commas.
    void setLeftOut(const QString &names);

    /// Compile and run; false when the run did not take place.
    bool start();
    /// Writes the list; false after a shown error or when no file was chosen.
    bool saveList();

    const SimulationListModel &results() const { return m_results; }
    bool running() const { return m_running; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void removeInput();
    void setBusy(bool busy);

    const Project &m_project;
    Prompter &m_prompter;
    std::function<QString()> m_compile;
    std::function<QString()> m_chooseFile;
    SimulationListModel m_results;
    bool m_running = false;

    QDateTimeEdit *m_from = nullptr;
    QDateTimeEdit *m_to = nullptr;
    QTableWidget *m_inputs = nullptr;
    QSpinBox *m_seed = nullptr;
    QLineEdit *m_leftOut = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_summary = nullptr;
    QPlainTextEdit *m_messages = nullptr;
};
