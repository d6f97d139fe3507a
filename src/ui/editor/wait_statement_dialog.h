#pragma once
// "warten": a duration and the preview of the "warte" statement it gives.

#include "ui/editor/editor_context.h"

#include <QDialog>

class QLabel;
class TClockInpE;

class WaitStatementDialog : public QDialog
{
    Q_OBJECT

public:
    WaitStatementDialog(const EditorContext &ctx, const QString &oldLine);

    /// The statement after OK; empty for a zero duration.
    QString statement() const { return m_statement; }

    void accept() override;

private:
    void durationChanged();

    TClockInpE *m_duration = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QString m_statement;
};

/// Runs the dialog modally; the statement, or an empty text.
QString Wait(const EditorContext &ctx, const QString &oldLine);
