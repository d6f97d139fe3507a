#pragma once
// "e-mail senden": an address and a text of up to 950 characters.

#include "ui/editor/editor_context.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

class EMailStatementDialog : public QDialog
{
    Q_OBJECT

public:
    EMailStatementDialog(const EditorContext &ctx, const QString &oldLine);

    /// The statement after OK; empty when address and text are both empty.
    QString statement() const { return m_statement; }

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void limitText();

    EditorContext m_ctx;
    QLineEdit *m_address = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QString m_statement;
};

/// Runs the dialog modally; the statement, or an empty text.
QString EMail(const EditorContext &ctx, const QString &oldLine);
