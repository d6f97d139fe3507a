#pragma once
// "Audio-Datei abspielen" / "Programm starten": a path, typed or chosen with "&Durchsuchen".
// The chooser is a non-native QFileDialog shown through a runner that tests replace.

#include "core/language/statement_forms.h"
#include "ui/editor/editor_context.h"

#include <QDialog>

#include <functional>

class QFileDialog;
class QLineEdit;

/// The chooser of "&Durchsuchen", set up but not shown: start folder, filters, suffix.
QFileDialog *CreateStatementFileDialog(
    const Project &project, FileMode mode, const QString &typedPath, QWidget *parent);

/// Shows a set-up chooser and returns the chosen file, empty when cancelled.
using FileDialogRunner = std::function<QString(QFileDialog &)>;

class FileStatementDialog : public QDialog
{
    Q_OBJECT

public:
    FileStatementDialog(const EditorContext &ctx, FileMode mode, const QString &oldLine);

    /// The statement after OK; empty when there is none.
    QString statement() const { return m_statement; }
    void setFileDialogRunner(FileDialogRunner runner) { m_runner = std::move(runner); }

    void accept() override;

private:
    void browse();

    EditorContext m_ctx;
    FileMode m_mode;
    QLineEdit *m_path = nullptr;
    FileDialogRunner m_runner;
    QString m_statement;
};

/// Runs the dialog modally; the statement, or an empty text.
QString FileStatement(const EditorContext &ctx, FileMode mode, const QString &oldLine);
