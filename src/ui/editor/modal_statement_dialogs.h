#pragma once
// The statement dialogs as the workstation shows them: each call opens the real dialog
// modally over the given window.

#include "ui/editor/editor_context.h"
#include "ui/editor/statement_dialogs.h"

class ModalStatementDialogs : public StatementDialogs
{
public:
    explicit ModalStatementDialogs(const EditorContext &context)
        : m_ctx(context)
    {
    }

    QString objectAction(const TPSObj &parentObj, const TPSObj &obj, const QString &oldLine,
        const QString &shownName) override;
    QString wait(const QString &oldLine) override;
    QString fileStatement(FileMode mode, const QString &oldLine) override;
    QString selectMacro(
        MacroSelectMode mode, const QString &oldLine, const QString &leaveOut) override;
    QString eMail(const QString &oldLine) override;
    /// The device of a switching-time comparison is picked with the macro selection.
    QString editCondition(const QString &oldLine) override;

private:
    EditorContext m_ctx;
};
