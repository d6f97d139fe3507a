#pragma once
// "Makro-Anweisungen über Menü erstellen": the menu-driven editor of an object's program. It
// works on the object record it is given (the caller's copy) and changes it only on OK; the
// list rules are MacroEditList's, the statement texts come from the statement dialogs. A
// read-only pane shows the whole program as the compiler will read it.

#include "core/language/macro_edit_list.h"
#include "ui/editor/editor_context.h"

#include <QDialog>

class ProjectDocument;
class ProgramHighlighter;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStatusBar;
class QStringListModel;
class QToolButton;
class StatementDialogs;
class TExtInpEdt;
struct TPSObj;

/// A fault the last compile reported in this object's program: a manual line by its row
/// (counted over manual lines from 1), any other line by its text.
struct ReportedLine
{
    int row = 0;
    QString text;
    QString message;
};

class MacroEditorDialog : public QDialog
{
    Q_OBJECT

public:
    MacroEditorDialog(const EditorContext &context, StatementDialogs &dialogs);
    ~MacroEditorDialog() override;

    /// Whole-program mode on obj, shown modally; obj is changed only on OK. False without
    /// showing anything when the program holds range sections.
    bool OpenWholeProgram(TPSObj &obj);
    /// Range mode on the section of the two bounds; on OK low and high hold the bounds as
    /// stored.
    bool OpenRange(TPSObj &obj, QString &low, QString &high);
    /// Removes the section of the two bounds from obj without showing anything.
    static void RemoveRange(TPSObj &obj, const QString &low, const QString &high);

    /// Preparing without showing, for callers that show the window themselves (and tests).
    bool prepareWholeProgram(TPSObj &obj);
    void prepareRange(TPSObj &obj, const QString &low, const QString &high);
    /// The bounds after OK in range mode.
    QString low() const { return m_low; }
    QString high() const { return m_high; }

    /// Marks the line the last compile reported in the program pane.
    void setReportedLine(const ReportedLine &line);
    /// The program as it would be stored now, in display form, and the reported line's index
    /// in it (-1 when it is not found).
    QStringList programText() const;
    int reportedIndex() const { return m_reportedIndex; }

    const MacroEditList &list() const { return m_list; }
    QString statusText() const;

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void prepareCommon(TPSObj &obj);
    void showList();
    void takeSelectionFromView();
    void updateProgramPane();
    QStringList composedStatements() const;
    bool manualEditing() const;

    void objectChosen(int row);
    void statementChosen(int row);
    void newCondition();
    void insertLine();
    void changeLine();
    void deleteLines();
    void moveLines(int step);
    void openLineEditor(int index);
    void closeLineEditor();
    void toggleOptions();
    void finish();

    EditorContext m_ctx;
    StatementDialogs &m_dialogs;
    TPSObj *m_obj = nullptr;
    QString m_kindBefore;
    QString m_descrBefore;
    bool m_rangeMode = false;
    QString m_low;
    QString m_high;
    MacroEditList m_list;
    QStringList m_heldAside;
    bool m_okPressed = false;
    bool m_syncing = false;
    ReportedLine m_reported;
    int m_reportedIndex = -1;

    QLabel *m_head;
    QLabel *m_rangeFrom;
    TExtInpEdt *m_lowEdit;
    QLabel *m_rangeTo;
    TExtInpEdt *m_highEdit;
    QListView *m_objects;
    QStringListModel *m_objectModel;
    QListWidget *m_statements;
    QListWidget *m_lines;
    QPushButton *m_conditionButton;
    QPushButton *m_insertButton;
    QPushButton *m_changeButton;
    QPushButton *m_deleteButton;
    QToolButton *m_upButton;
    QToolButton *m_downButton;
    QPushButton *m_optionsButton;
    QGroupBox *m_optionsPanel;
    QCheckBox *m_asButton;
    QLineEdit *m_buttonCaption;
    QCheckBox *m_lockBox;
    QCheckBox *m_programToggle;
    QPlainTextEdit *m_program;
    QSplitter *m_splitter;
    ProgramHighlighter *m_highlighter;
    QLineEdit *m_lineEditor = nullptr;
    int m_lineEditorIndex = -1;
    QStatusBar *m_status;
};

/// Opens obj's whole program in the editor and, on OK, hands the changed record to the
/// document as one undo command. False when nothing changed or the editor was cancelled.
bool EditObjectProgram(ProjectDocument &document, TPSObj &obj, const EditorContext &context,
    StatementDialogs &dialogs, const ReportedLine &reported = {});
