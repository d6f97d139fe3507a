#pragma once
// The macro selection: a prompt, the names the mode allows and OK; a double click chooses.

#include "core/language/statement_forms.h"
#include "ui/editor/editor_context.h"

#include <QDialog>

class QListWidget;

class MacroSelectDialog : public QDialog
{
    Q_OBJECT

public:
    MacroSelectDialog(const EditorContext &ctx, MacroSelectMode mode, const QString &oldLine,
        const QString &leaveOut);

    /// The result after OK: the mode's statement or the bare name; empty when nothing was
    /// chosen.
    QString statement() const { return m_statement; }

    void accept() override;

private:
    MacroSelectMode m_mode;
    QListWidget *m_list = nullptr;
    QString m_statement;
};

/// Runs the dialog modally; the result, or an empty text.
QString SelectMacro(const EditorContext &ctx, MacroSelectMode mode, const QString &oldLine,
    const QString &leaveOut);
